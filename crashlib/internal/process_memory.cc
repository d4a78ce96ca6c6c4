/*
 * Copies memory out of another process and turns its mapping table into Mapping values.
 * ReadMappings feeds each line to ParseMappingLine, and FindMapping searches the result; the
 * copying functions take plain addresses and do not consult the table. Nothing here stops the
 * process, so table and memory are sure to match only while the caller keeps its threads
 * suspended.
 */
#include "crashlib/internal/process_memory.h"

#include <stdio.h>
#include <sys/uio.h>

#include <cerrno>
#include <cinttypes>
#include <fstream>

namespace crashlib::internal {

size_t ReadProcessMemory(pid_t pid, uint64_t address, void* buffer, size_t size) {
  size_t done = 0;
  // A read stops at the first page that cannot be read; the next round then fails and ends the
  // copy there.
  while (done < size) {
    iovec local = {static_cast<char*>(buffer) + done, size - done};
    iovec remote = {reinterpret_cast<void*>(address + done), size - done};
    const ssize_t got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

bool ReadProcessMemoryExactly(pid_t pid, uint64_t address, void* buffer, size_t size) {
  return ReadProcessMemory(pid, address, buffer, size) == size;
}

bool ParseMappingLine(const std::string& line, Mapping* mapping) {
  unsigned long long start = 0, end = 0, offset = 0, inode = 0;
  char permissions[5] = {};
  char device[32] = {};
  int path_start = 0;
  // The result does not count %n, so 6 means every field up to the inode was read. The space
  // before %n skips the padding, and the path is then taken by position, which keeps names with
  // spaces whole.
  if (sscanf(line.c_str(), "%llx-%llx %4s %llx %31s %llu %n", &start, &end, permissions, &offset,
             device, &inode, &path_start) < 6) {
    return false;
  }
  if (end < start) return false;
  mapping->start = start;
  mapping->end = end;
  mapping->readable = permissions[0] == 'r';
  mapping->executable = permissions[2] == 'x';
  mapping->file_offset = offset;
  mapping->inode = inode;
  mapping->device = device;
  mapping->path = path_start > 0 && static_cast<size_t>(path_start) <= line.size()
                      ? line.substr(static_cast<size_t>(path_start))
                      : std::string();
  return true;
}

bool ReadMappings(pid_t pid, std::vector<Mapping>* mappings) {
  std::ifstream table("/proc/" + std::to_string(pid) + "/maps");
  if (!table) return false;
  mappings->clear();
  std::string line;
  while (std::getline(table, line)) {
    Mapping mapping;
    if (ParseMappingLine(line, &mapping)) mappings->push_back(std::move(mapping));
  }
  // A table that opens but yields no mapping counts as a failure.
  return !mappings->empty();
}

const Mapping* FindMapping(const std::vector<Mapping>& mappings, uint64_t address) {
  for (const Mapping& mapping : mappings) {
    // The end is exclusive: 0x2000 is not part of 0x1000-0x2000.
    if (address >= mapping.start && address < mapping.end) return &mapping;
  }
  return nullptr;
}

}  // namespace crashlib::internal
