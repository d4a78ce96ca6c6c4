#include "base/windows/system_info.h"

#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <limits>

#include "base/text/format_string.h"
#include "base/values/value_dictionary.h"

namespace base {

namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
// The user half of the x86-64 address space, when the process has no limit of its own.
constexpr uint64_t kUserAddressSpace = uint64_t{1} << 47;

int64_t ClampToInt64(unsigned __int128 value) {
  return value > static_cast<unsigned __int128>(kInt64Max) ? kInt64Max
                                                           : static_cast<int64_t>(value);
}

// The named /proc/meminfo entries in KiB; false when the file or an entry is missing.
bool ReadMeminfo(std::initializer_list<std::pair<const char*, uint64_t*>> entries) {
  FILE* file = fopen("/proc/meminfo", "re");
  if (file == nullptr) return false;
  size_t found = 0;
  char line[256];
  while (fgets(line, sizeof(line), file) != nullptr) {
    for (const auto& [name, value] : entries) {
      const size_t length = strlen(name);
      unsigned long long number = 0;
      if (strncmp(line, name, length) == 0 && line[length] == ':' &&
          sscanf(line + length + 1, "%llu", &number) == 1) {
        *value = number;
        ++found;
      }
    }
  }
  fclose(file);
  return found == entries.size();
}

}  // namespace

int32_t SystemInfo::ProcessorCount() { return GetOsDescription().processor_count; }

uint32_t SystemInfo::AllocationGranularity() { return GetOsDescription().allocation_granularity; }

int32_t GetPageSize() { return 4096; }

int64_t SystemInfo::PhysicalMemoryBytes() {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return 0;
  return ClampToInt64(static_cast<unsigned __int128>(info.totalram) * info.mem_unit);
}

int64_t SystemInfo::VirtualMemoryBytes() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kUserAddressSpace) {
    return static_cast<int64_t>(kUserAddressSpace);
  }
  return ClampToInt64(limit.rlim_cur);
}

int64_t SystemInfo::FreeDiskBytes(const FilePath& path) {
  struct statvfs volume;
  if (statvfs(path.ToUtf8Text().c_str(), &volume) != 0) return -1;
  return ClampToInt64(static_cast<unsigned __int128>(volume.f_bavail) * volume.f_frsize);
}

int64_t SystemInfo::TotalDiskBytes(const FilePath& path) {
  struct statvfs volume;
  if (statvfs(path.ToUtf8Text().c_str(), &volume) != 0) return -1;
  return ClampToInt64(static_cast<unsigned __int128>(volume.f_blocks) * volume.f_frsize);
}

std::string SystemInfo::OsName() { return "Windows NT"; }

std::string SystemInfo::OsVersionText() { return OsVersionTextOf(GetOsDescription()); }

std::string SystemInfo::OsVersionTextOf(const OsDescription& os) {
  std::string text = FormatString("%d.%d.%d", os.major, os.minor, os.build);
  if (os.service_pack_major != 0) {
    AppendFormat(&text, " SP%d", os.service_pack_major);
    if (os.service_pack_minor != 0) AppendFormat(&text, ".%d", os.service_pack_minor);
  }
  return text;
}

std::string SystemInfo::OsArchitectureText() {
  switch (GetOsDescription().architecture) {
    case kArchitectureX86:
      return "x86";
    case kArchitectureX64:
      return "x86_64";
    case kArchitectureIa64:
      return "ia64";
    default:
      return "unknown";
  }
}

void SystemInfo::OsVersionNumbers(int32_t* major, int32_t* minor, int32_t* patch) {
  const OsDescription& os = GetOsDescription();
  *major = os.major;
  *minor = os.minor;
  *patch = 0;
}

bool ReadMemoryStatusKb(MemoryStatusKb* status) {
  uint64_t total = 0, available = 0, swap_total = 0, swap_free = 0;
  if (!ReadMeminfo({{"MemTotal", &total},
                    {"MemAvailable", &available},
                    {"SwapTotal", &swap_total},
                    {"SwapFree", &swap_free}})) {
    return false;
  }
  status->total_physical_kb = static_cast<uint32_t>(total);
  status->available_physical_kb = static_cast<uint32_t>(available);
  status->total_page_file_kb = static_cast<uint32_t>(total + swap_total);
  status->available_page_file_kb = static_cast<uint32_t>(available + swap_free);
  return true;
}

int32_t ReadCommittedMemoryKb() {
  uint64_t committed = 0;
  if (!ReadMeminfo({{"Committed_AS", &committed}})) return 0;
  return committed > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
             ? std::numeric_limits<int32_t>::max()
             : static_cast<int32_t>(committed);
}

std::unique_ptr<Value> CommitSnapshot::ToValue() const {
  auto dictionary = std::make_unique<ValueDictionary>();
  dictionary->StoreIntegerForKey(kCommittedKey, committed_kb);
  return dictionary;
}

}  // namespace base
