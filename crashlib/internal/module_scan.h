// The ELF files mapped into another process, with their load bias and build id, for the dump
// writer.
//
// A module starts at a mapping of a file's first page (file offset 0) that holds an ELF header,
// and takes in the mappings of the same file that follow it. Headers and notes are read from
// the process's memory (never from the file, which may have been replaced since). Any thread
// may call.

#ifndef CRASHLIB_INTERNAL_MODULE_SCAN_H_
#define CRASHLIB_INTERNAL_MODULE_SCAN_H_

#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "crashlib/internal/process_memory.h"

namespace crashlib::internal {

struct ScannedModule {
  uint64_t start = 0;
  uint64_t end = 0;
  uint64_t load_bias = 0;
  std::string path;
  std::string build_id;  // raw bytes; empty when the file has none
};

std::vector<ScannedModule> ScanModules(pid_t pid, const std::vector<Mapping>& mappings);

}  // namespace crashlib::internal

#endif  // CRASHLIB_INTERNAL_MODULE_SCAN_H_
