// The crash dump file format: what the dump writer (crashlib/dump_writer.h) writes and the dump
// reader (crashlib/dump_reader.h) reads.
//
// A dump is one file of little-endian binary records. Offsets count from the start of the file;
// a Location names a byte range of the file (offset, size), and every Location a reader takes
// must lie inside the file.
//
//   offset 0               FileHeader: magic "KILNDUMP", version 1, stream count, the offset of
//                          the stream directory, the file's size
//   directory offset       StreamEntry[stream count]: type, Location of the stream
//   anywhere else          the streams and the byte ranges their records name
//
// Streams, each type at most once (a reader skips types it does not know):
//   kCrashStream        CrashRecord: process and crashing thread ids, signal number and code,
//                       fault address, the dump's time, the machine (62, x86-64)
//   kThreadStream       ListHeader, then ThreadRecord per thread: id, flags, name, the 27
//                       general registers (crashlib/thread_registers.h), the stack's lowest
//                       address and the Location of the stack bytes copied from there upward
//   kModuleStream       ListHeader, then ModuleRecord per mapped ELF file: its address range,
//                       load bias, the Location of its path (UTF-8) and of its build id
//   kAnnotationStream   ListHeader, then AnnotationRecord per annotation: the Locations of the
//                       key and the value (UTF-8)
// A ListHeader gives the record count and the size of one record; a reader takes records at
// least as large as the ones it knows (reading the fields it knows from each) and refuses
// smaller ones. Texts are not zero-terminated.

#ifndef CRASHLIB_DUMP_FORMAT_H_
#define CRASHLIB_DUMP_FORMAT_H_

#include <stddef.h>
#include <stdint.h>

#include "crashlib/thread_registers.h"

namespace crashlib {

inline constexpr char kDumpMagic[8] = {'K', 'I', 'L', 'N', 'D', 'U', 'M', 'P'};
inline constexpr uint32_t kDumpVersion = 1;
inline constexpr uint32_t kMachineX86_64 = 62;

// The file name extension of dumps.
inline constexpr char kDumpFileExtension[] = ".dmp";

enum StreamType : uint32_t {
  kCrashStream = 1,
  kThreadStream = 2,
  kModuleStream = 3,
  kAnnotationStream = 4,
};

struct Location {
  uint64_t offset;
  uint64_t size;
};

struct FileHeader {
  char magic[8];
  uint32_t version;
  uint32_t stream_count;
  uint64_t directory_offset;
  uint64_t file_size;
};

struct StreamEntry {
  uint32_t type;
  uint32_t reserved;
  Location location;
};

struct CrashRecord {
  uint32_t process_id;
  uint32_t crashing_thread_id;
  int32_t signal_number;
  int32_t signal_code;
  uint64_t fault_address;
  int64_t dump_time_unix_ms;
  uint32_t machine;
  uint32_t flags;  // kCrashContextFromSignal
  uint64_t reserved;
};
// The crashing thread's registers are those of its signal context, not of the stopped thread.
inline constexpr uint32_t kCrashContextFromSignal = 1;

struct ListHeader {
  uint32_t count;
  uint32_t record_size;
};

struct ThreadRecord {
  uint32_t thread_id;
  uint32_t flags;  // kThreadRegistersValid, kThreadCrashed
  char name[16];   // zero-padded
  ThreadRegisters registers;
  uint64_t stack_address;
  Location stack;
};
inline constexpr uint32_t kThreadRegistersValid = 1;
inline constexpr uint32_t kThreadCrashed = 2;

struct ModuleRecord {
  uint64_t start;
  uint64_t end;
  uint64_t load_bias;
  Location path;
  Location build_id;
};

struct AnnotationRecord {
  Location key;
  Location value;
};

static_assert(sizeof(Location) == 16);
static_assert(sizeof(FileHeader) == 32);
static_assert(sizeof(StreamEntry) == 24);
static_assert(sizeof(CrashRecord) == 48);
static_assert(sizeof(ListHeader) == 8);
static_assert(sizeof(ThreadRecord) == 264);
static_assert(sizeof(ModuleRecord) == 56);
static_assert(sizeof(AnnotationRecord) == 32);

}  // namespace crashlib

#endif  // CRASHLIB_DUMP_FORMAT_H_
