/*
 * Keeps one client's registered entries together with its running time, and supplies the two clock
 * readings behind that time. The running time is live, measured from the start time to the call,
 * until a dump request fixes it; from then on readers get the stored figure. The start time and
 * "now" must come from the same boot clock, otherwise their difference means nothing.
 */
#include "crashlib/client_record.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace crashlib {

ClientRecord::ClientRecord(uint32_t process_id, std::vector<CustomInfoEntry> entries,
                           int64_t start_ms)
    : process_id_(process_id), entries_(std::move(entries)), start_ms_(start_ms) {}

int64_t ClientRecord::RunningTimeUntilNow() const {
  const int64_t running = BootClockMilliseconds() - start_ms_;
  // Clamping at zero also keeps the result apart from -1, which marks the running time as not yet
  // fixed.
  return running < 0 ? 0 : running;
}

int64_t ClientRecord::RunningTimeMilliseconds() const {
  const int64_t fixed = running_time_ms_.load(std::memory_order_acquire);
  return fixed >= 0 ? fixed : RunningTimeUntilNow();
}

void ClientRecord::NoteDumpRequested() {
  int64_t unset = -1;
  // The exchange succeeds only while the field still holds -1, so the first request wins even when
  // several threads race.
  running_time_ms_.compare_exchange_strong(unset, RunningTimeUntilNow(), std::memory_order_acq_rel);
}

std::vector<CustomInfoEntry> ClientRecord::CustomEntries() const {
  // Works on a copy, so repeated calls do not pile up running-time entries in the record.
  std::vector<CustomInfoEntry> entries = entries_;
  const std::string digits = std::to_string(RunningTimeMilliseconds());
  entries.push_back(
      MakeCustomInfoEntry(kRunningTimeEntryName, std::u16string(digits.begin(), digits.end())));
  return entries;
}

int64_t BootClockMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool ReadProcessStartMilliseconds(pid_t pid, int64_t* start_ms) {
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat_file, line)) return false;
  // The command name may hold spaces and parentheses; the fields after it start past the last
  // ')'. The start time is field 22, the 20th after the name.
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return false;
  std::istringstream fields(line.substr(name_end + 1));
  std::string field;
  // The first pass reads field 3 and the twentieth field 22, which is left in `field` when the
  // loop ends.
  for (int i = 0; i < 20; ++i) {
    if (!(fields >> field)) return false;
  }
  char* end = nullptr;
  const unsigned long long ticks = strtoull(field.c_str(), &end, 10);
  if (end == field.c_str() || *end != '\0') return false;
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  if (ticks_per_second <= 0) return false;
  *start_ms =
      static_cast<int64_t>(ticks * 1000 / static_cast<unsigned long long>(ticks_per_second));
  return true;
}

}  // namespace crashlib
