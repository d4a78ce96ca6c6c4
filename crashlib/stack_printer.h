// Printing a crash dump as text: the crash, its annotations, and each thread's stack as
// symbolised frames. Behind the `kiln-dump` tool.
//
//   crashlib::DumpContents dump;
//   if (!crashlib::ReadDumpFile(path, &dump, &error)) ...
//   crashlib::PrintDumpReport(dump, std::cout);
//
// Frames are unwound from each thread's registers and saved stack with the call-frame
// information of the module files named in the dump, which must still be on this machine as
// regular files (a file whose build id differs from the dump's is reported and not used), and
// then named from
// the files' symbol tables and debug information (function, offset, source file and line where
// known). A thread without registers is listed without frames. Uses one symbol session per
// call; any thread.

#ifndef CRASHLIB_STACK_PRINTER_H_
#define CRASHLIB_STACK_PRINTER_H_

#include <stdint.h>

#include <iosfwd>
#include <string>
#include <vector>

#include "crashlib/dump_reader.h"

namespace crashlib {

struct SymbolizedFrame {
  uint64_t pc = 0;
  std::string function;  // demangled; empty when unknown
  uint64_t offset = 0;   // from the function's start
  std::string module;    // the module file's base name; empty when no module holds the pc
  std::string source;    // "file:line"; empty when unknown
};

struct ThreadStack {
  uint32_t thread_id = 0;
  std::vector<SymbolizedFrame> frames;
};

// Frames are cut after this many per thread.
inline constexpr size_t kMaximumPrintedFrames = 64;

// The stacks of every thread with registers, in the dump's thread order.
std::vector<ThreadStack> SymbolizeDump(const DumpContents& dump, std::vector<std::string>* notes);

// The whole report; the crashing thread first.
void PrintDumpReport(const DumpContents& dump, std::ostream& out);

// "SIGSEGV" and the like; "signal N" for others.
std::string SignalName(int signal_number);

}  // namespace crashlib

#endif  // CRASHLIB_STACK_PRINTER_H_
