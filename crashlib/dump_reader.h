// Reading a crash dump (the format is crashlib/dump_format.h) into plain values.
//
//   crashlib::DumpContents dump;
//   std::string error;
//   if (!crashlib::ReadDump(bytes.data(), bytes.size(), &dump, &error)) Fail(error);
//   for (const crashlib::DumpThread& thread : dump.threads) ...
//
// A dump is outside input: every count, offset and size is checked against the file before it
// is used, and the first problem ends the read with a message that names the stream and the
// offset. Nothing in a dump can make the reader read outside the given bytes or allocate more
// than a small multiple of their size. Pure functions; any thread.

#ifndef CRASHLIB_DUMP_READER_H_
#define CRASHLIB_DUMP_READER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "crashlib/dump_format.h"

namespace crashlib {

struct DumpThread {
  uint32_t thread_id = 0;
  uint32_t flags = 0;
  std::string name;
  ThreadRegisters registers = {};
  uint64_t stack_address = 0;
  std::string stack;  // the stack bytes from stack_address upward
};

struct DumpModule {
  uint64_t start = 0;
  uint64_t end = 0;
  uint64_t load_bias = 0;
  std::string path;
  std::string build_id;  // raw bytes
};

struct DumpContents {
  bool has_crash = false;
  CrashRecord crash = {};
  std::vector<DumpThread> threads;
  std::vector<DumpModule> modules;
  std::vector<std::pair<std::string, std::string>> annotations;

  // The thread of the crash record, or null.
  const DumpThread* CrashingThread() const;
  // The value of the first annotation with this key, or null.
  const std::string* Annotation(const std::string& key) const;
};

// False with `*error` set when the bytes are not a dump of a version this reader knows or a
// record does not fit.
bool ReadDump(const uint8_t* data, size_t size, DumpContents* dump, std::string* error);

// Reads the whole file and then the dump; at most kMaximumDumpFileBytes.
bool ReadDumpFile(const std::string& path, DumpContents* dump, std::string* error);

inline constexpr size_t kMaximumDumpFileBytes = 512u * 1024 * 1024;

}  // namespace crashlib

#endif  // CRASHLIB_DUMP_READER_H_
