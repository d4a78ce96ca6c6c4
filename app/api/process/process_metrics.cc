#include "app/api/process/process_metrics.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace app {

namespace {

std::string ProcPath(pid_t pid, const char* file) {
  return "/proc/" + std::to_string(pid) + "/" + file;
}

// The kilobytes of a "Name:   123 kB" line, when `line` starts with `name`.
bool ReadKilobytes(const std::string& line, const char* name, uint64_t* out) {
  if (line.rfind(name, 0) != 0) return false;
  std::istringstream in(line.substr(std::string(name).size()));
  uint64_t value = 0;
  if (!(in >> value)) return false;
  *out = value;
  return true;
}

int64_t NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

bool ProcessMetrics::ReadMemory(ProcessMemoryFigures* out) const {
  std::ifstream status(ProcPath(pid_, "status"));
  if (!status) return false;
  bool found_resident = false;
  std::string line;
  while (std::getline(status, line)) {
    found_resident |= ReadKilobytes(line, "VmRSS:", &out->working_set_kb);
    ReadKilobytes(line, "VmHWM:", &out->peak_working_set_kb);
  }
  if (!found_resident) return false;
  std::ifstream pages(ProcPath(pid_, "smaps_rollup"));
  if (!pages) return true;
  uint64_t value = 0;
  while (std::getline(pages, line)) {
    if (ReadKilobytes(line, "Private_Clean:", &value) ||
        ReadKilobytes(line, "Private_Dirty:", &value)) {
      out->private_kb += value;
      out->has_page_figures = true;
    } else if (ReadKilobytes(line, "Shared_Clean:", &value) ||
               ReadKilobytes(line, "Shared_Dirty:", &value)) {
      out->shared_kb += value;
    }
  }
  return true;
}

double ProcessMetrics::ProcessorUsage() {
  std::ifstream stat(ProcPath(pid_, "stat"));
  std::string text;
  if (!stat || !std::getline(stat, text)) return 0;
  // The fields after the command name (which may hold spaces) start past its closing ')'.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  uint64_t user = 0, system = 0;
  // Fields 3 to 15 of the record; user time is the 14th, system time the 15th.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) user = std::stoull(field);
    if (index == 15) system = std::stoull(field);
  }
  const uint64_t ticks = user + system;
  const int64_t wall = NowMicroseconds();
  double usage = 0;
  if (has_previous_ && wall > previous_wall_us_ && ticks >= previous_ticks_) {
    const double used_us = static_cast<double>(ticks - previous_ticks_) * 1e6 /
                           static_cast<double>(sysconf(_SC_CLK_TCK));
    usage = used_us * 100.0 / static_cast<double>(wall - previous_wall_us_);
  }
  has_previous_ = true;
  previous_ticks_ = ticks;
  previous_wall_us_ = wall;
  return usage;
}

}  // namespace app
