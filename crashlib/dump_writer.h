// Writing a crash dump of another process (the format is crashlib/dump_format.h).
//
//   crashlib::CrashDescription crash;
//   crash.process_id = client_pid;
//   crash.crashing_thread_id = faulting_tid;
//   crash.signal_number = SIGSEGV;
//   std::string error;
//   if (!crashlib::WriteProcessDump(crash, annotations, "/dumps/1234.dmp", &error)) Log(error);
//
// The writer stops every thread of the process with ptrace (seize and interrupt, so no signal
// is sent to it), reads each thread's registers and the stack above its stack pointer (at most
// kMaximumStackBytes, within the mapping that holds it) with process_vm_readv, lists the mapped
// ELF files with their build ids read from the process's memory, adds the annotations, and lets
// the threads go again before it writes the file. The caller must be allowed to trace the
// process (same user; under a restricting ptrace policy the process must have named the caller
// as its tracer). Every ptrace call of one dump is made by the calling thread, so one thread
// writes one dump at a time; several threads may write dumps of different processes at once.

#ifndef CRASHLIB_DUMP_WRITER_H_
#define CRASHLIB_DUMP_WRITER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "crashlib/thread_registers.h"

namespace crashlib {

// Stack bytes kept per thread.
inline constexpr size_t kMaximumStackBytes = 256 * 1024;

struct DumpAnnotation {
  std::string key;  // UTF-8
  std::string value;
};

struct CrashDescription {
  int32_t process_id = 0;
  int32_t crashing_thread_id = 0;  // 0: no thread crashed (a dump on request)
  int32_t signal_number = 0;
  int32_t signal_code = 0;
  uint64_t fault_address = 0;
  // The crashing thread's registers at the fault, from its signal context; they replace the
  // registers of the stopped thread, which is inside its signal handler by then.
  bool has_context = false;
  ThreadRegisters context = {};
};

// Writes the dump as a new file at `path` (mode 0600; an existing file is not replaced). False
// with `*error` naming the first failure: the process cannot be stopped or read, or the file
// cannot be written (a partly written file is removed).
bool WriteProcessDump(const CrashDescription& crash, const std::vector<DumpAnnotation>& annotations,
                      const std::string& path, std::string* error);

}  // namespace crashlib

#endif  // CRASHLIB_DUMP_WRITER_H_
