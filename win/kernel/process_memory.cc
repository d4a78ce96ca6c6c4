#include "win/kernel/process_memory.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "win/kernel/pidfd.h"

namespace win {

namespace {

constexpr std::uint64_t kPageSize = 4096;
constexpr std::uint64_t kSharedBit = 0x100;
constexpr int kShareCountShift = 5;

std::string ProcFile(DWORD process_id, const char* name) {
  return "/proc/" + std::to_string(process_id) + "/" + name;
}

// "Name:   123 kB" lines of /proc/<pid>/status, in KiB.
bool ReadStatusFields(DWORD process_id,
                      std::initializer_list<std::pair<const char*, std::uint64_t*>> fields) {
  FILE* file = fopen(ProcFile(process_id, "status").c_str(), "re");
  if (file == nullptr) return false;
  char line[256];
  while (fgets(line, sizeof(line), file) != nullptr) {
    for (const auto& [name, value] : fields) {
      const std::size_t length = strlen(name);
      unsigned long long number = 0;
      if (strncmp(line, name, length) == 0 && line[length] == ':' &&
          sscanf(line + length + 1, "%llu", &number) == 1) {
        *value = number;
      }
    }
  }
  fclose(file);
  return true;
}

// The fields after the command name of /proc/<pid>/stat (field 3 first).
bool ReadStatFields(DWORD process_id, std::vector<unsigned long long>* fields) {
  FILE* file = fopen(ProcFile(process_id, "stat").c_str(), "re");
  if (file == nullptr) return false;
  char text[1024];
  const std::size_t length = fread(text, 1, sizeof(text) - 1, file);
  fclose(file);
  text[length] = '\0';
  const char* after_name = strrchr(text, ')');
  if (after_name == nullptr) return false;
  fields->clear();
  const char* at = after_name + 2;  // past ") "
  at = strchr(at, ' ');             // the state letter (field 3) is skipped
  while (at != nullptr && *at == ' ') {
    char* end = nullptr;
    fields->push_back(strtoull(at + 1, &end, 10));
    at = end;
  }
  return fields->size() > 20;
}

struct Mapping {
  std::uint64_t start = 0;
  std::uint64_t protection = 0;
  std::uint64_t private_kb = 0;
  std::uint64_t shared_kb = 0;
  std::uint64_t proportional_kb = 0;
};

bool ReadMappings(DWORD process_id, std::vector<Mapping>* mappings) {
  FILE* file = fopen(ProcFile(process_id, "smaps").c_str(), "re");
  if (file == nullptr) return false;
  char line[512];
  while (fgets(line, sizeof(line), file) != nullptr) {
    unsigned long long start = 0, end = 0, kb = 0;
    char permissions[8] = {};
    if (sscanf(line, "%llx-%llx %7s", &start, &end, permissions) == 3) {
      Mapping mapping;
      mapping.start = start;
      // Read, write and execute rights in the system's protection numbering.
      const bool write = permissions[1] == 'w';
      const bool execute = permissions[2] == 'x';
      mapping.protection = execute ? (write ? 6 : 3) : (write ? 4 : 1);
      mappings->push_back(mapping);
      continue;
    }
    if (mappings->empty()) continue;
    Mapping& current = mappings->back();
    if (sscanf(line, "Private_Clean: %llu kB", &kb) == 1 ||
        sscanf(line, "Private_Dirty: %llu kB", &kb) == 1) {
      current.private_kb += kb;
    } else if (sscanf(line, "Shared_Clean: %llu kB", &kb) == 1 ||
               sscanf(line, "Shared_Dirty: %llu kB", &kb) == 1) {
      current.shared_kb += kb;
    } else if (sscanf(line, "Pss: %llu kB", &kb) == 1) {
      current.proportional_kb = kb;
    }
  }
  fclose(file);
  return true;
}

std::uint64_t BootTimeSeconds() {
  FILE* file = fopen("/proc/stat", "re");
  if (file == nullptr) return 0;
  char line[256];
  unsigned long long boot = 0;
  while (fgets(line, sizeof(line), file) != nullptr) {
    if (sscanf(line, "btime %llu", &boot) == 1) break;
  }
  fclose(file);
  return boot;
}

FILETIME Units(std::uint64_t units) {
  return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

}  // namespace

DWORD GetProcessId(HANDLE process) {
  if (process == kCurrentProcessPseudoHandle) return static_cast<DWORD>(getpid());
  const std::int32_t id = base::internal::ProcessIdOfPidfd(process);
  if (id <= 0) SetLastError(kErrorInvalidHandle);
  return id > 0 ? static_cast<DWORD>(id) : 0;
}

BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size) {
  if (counters == nullptr ||
      (size != sizeof(PROCESS_MEMORY_COUNTERS) && size != sizeof(PROCESS_MEMORY_COUNTERS_EX))) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const DWORD process_id = GetProcessId(process);
  std::uint64_t resident = 0, peak = 0, anonymous = 0, swapped = 0;
  if (process_id == 0 || !ReadStatusFields(process_id, {{"VmRSS", &resident},
                                                        {"VmHWM", &peak},
                                                        {"RssAnon", &anonymous},
                                                        {"VmSwap", &swapped}})) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  std::vector<unsigned long long> stat;
  const DWORD faults = ReadStatFields(process_id, &stat) ? static_cast<DWORD>(stat[6] + stat[8])
                                                         : 0;  // minor and major faults
  memset(counters, 0, size);
  counters->cb = size;
  counters->PageFaultCount = faults;
  counters->PeakWorkingSetSize = peak * 1024;
  counters->WorkingSetSize = resident * 1024;
  counters->PagefileUsage = (anonymous + swapped) * 1024;
  counters->PeakPagefileUsage = counters->PagefileUsage;
  if (size == sizeof(PROCESS_MEMORY_COUNTERS_EX)) {
    static_cast<PROCESS_MEMORY_COUNTERS_EX*>(counters)->PrivateUsage = counters->PagefileUsage;
  }
  return 1;
}

BOOL QueryWorkingSet(HANDLE process, void* buffer, DWORD size) {
  const DWORD process_id = GetProcessId(process);
  std::vector<Mapping> mappings;
  if (process_id == 0 || buffer == nullptr || !ReadMappings(process_id, &mappings)) {
    SetLastError(process_id == 0 ? kErrorInvalidHandle : kErrorInvalidParameter);
    return 0;
  }
  std::uint64_t total = 0;
  for (const Mapping& mapping : mappings) total += (mapping.private_kb + mapping.shared_kb) / 4;
  auto* block = static_cast<std::uint64_t*>(buffer);
  if (size < sizeof(std::uint64_t)) {
    SetLastError(kErrorBadLength);
    return 0;
  }
  block[0] = total;
  const std::uint64_t capacity = (size - sizeof(std::uint64_t)) / sizeof(std::uint64_t);
  if (capacity < total) {
    SetLastError(kErrorBadLength);
    return 0;
  }
  std::uint64_t* entry = block + 1;
  for (const Mapping& mapping : mappings) {
    std::uint64_t page = mapping.start;
    for (std::uint64_t i = 0; i < mapping.private_kb / 4; ++i, page += kPageSize) {
      *entry++ = page | mapping.protection;
    }
    // The mapping's shared pages count as shared by as many processes as its proportional size
    // says on average.
    const std::uint64_t shared_pages = mapping.shared_kb / 4;
    const std::uint64_t proportional_shared = mapping.proportional_kb > mapping.private_kb
                                                  ? mapping.proportional_kb - mapping.private_kb
                                                  : 0;
    std::uint64_t share_count =
        proportional_shared == 0
            ? 7
            : (mapping.shared_kb + proportional_shared / 2) / proportional_shared;
    share_count = share_count < 2 ? 2 : (share_count > 7 ? 7 : share_count);
    for (std::uint64_t i = 0; i < shared_pages; ++i, page += kPageSize) {
      *entry++ = page | mapping.protection | kSharedBit | (share_count << kShareCountShift);
    }
  }
  return 1;
}

BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel,
                     FILETIME* user) {
  const DWORD process_id = GetProcessId(process);
  std::vector<unsigned long long> stat;
  if (process_id == 0 || !ReadStatFields(process_id, &stat)) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  // Fields 14 (user), 15 (system) and 22 (start) in clock ticks; the vector starts at field 4.
  const std::uint64_t ticks_per_second = static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
  const std::uint64_t units_per_tick = 10000000 / ticks_per_second;
  if (user != nullptr) *user = Units(stat[10] * units_per_tick);
  if (kernel != nullptr) *kernel = Units(stat[11] * units_per_tick);
  if (exit != nullptr) *exit = Units(0);
  if (creation != nullptr) {
    *creation =
        FileTimeFromUnix(static_cast<std::int64_t>(BootTimeSeconds() + stat[18] / ticks_per_second),
                         static_cast<std::int64_t>(stat[18] % ticks_per_second) *
                             (1000000000 / static_cast<std::int64_t>(ticks_per_second)));
  }
  return 1;
}

}  // namespace win
