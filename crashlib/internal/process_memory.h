// Reading another process's memory and its mapping table, for the dump writer.
//
// Reads go through process_vm_readv and may stop short where the memory is not mapped; the
// mapping table is /proc/<pid>/maps. Any thread may call.

#ifndef CRASHLIB_INTERNAL_PROCESS_MEMORY_H_
#define CRASHLIB_INTERNAL_PROCESS_MEMORY_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace crashlib::internal {

struct Mapping {
  uint64_t start = 0;
  uint64_t end = 0;
  bool readable = false;
  bool executable = false;
  uint64_t file_offset = 0;
  uint64_t inode = 0;
  std::string device;
  std::string path;  // empty for anonymous memory; "[stack]", "[vdso]" and the like for others
};

// Copies up to `size` bytes from `address`; gives the count copied (0 when nothing was
// readable).
size_t ReadProcessMemory(pid_t pid, uint64_t address, void* buffer, size_t size);

// Exactly `size` bytes, or false.
bool ReadProcessMemoryExactly(pid_t pid, uint64_t address, void* buffer, size_t size);

// The process's mappings in address order; false when the table cannot be read.
bool ReadMappings(pid_t pid, std::vector<Mapping>* mappings);

// Parses one line of the mapping table; false for a line of another shape.
bool ParseMappingLine(const std::string& line, Mapping* mapping);

// The mapping that holds `address`, or null.
const Mapping* FindMapping(const std::vector<Mapping>& mappings, uint64_t address);

}  // namespace crashlib::internal

#endif  // CRASHLIB_INTERNAL_PROCESS_MEMORY_H_
