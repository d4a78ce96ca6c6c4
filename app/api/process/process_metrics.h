// ProcessMetrics: the memory and processor figures of one process, read from /proc.
//
//   app::ProcessMetrics meter(getpid());
//   app::ProcessMemoryFigures memory;
//   if (meter.ReadMemory(&memory)) ...      // kilobytes
//   double percent = meter.ProcessorUsage();  // since the previous call (0 the first time)
//
// A process that has gone, or a /proc file that cannot be read, fails the query. One thread uses
// one meter.

#ifndef APP_API_PROCESS_PROCESS_METRICS_H_
#define APP_API_PROCESS_PROCESS_METRICS_H_

#include <stdint.h>
#include <sys/types.h>

namespace app {

struct ProcessMemoryFigures {
  // Resident and peak resident size.
  uint64_t working_set_kb = 0;
  uint64_t peak_working_set_kb = 0;
  // Private and shared resident pages; known only when `has_page_figures`.
  bool has_page_figures = false;
  uint64_t private_kb = 0;
  uint64_t shared_kb = 0;
};

class ProcessMetrics {
 public:
  explicit ProcessMetrics(pid_t pid) : pid_(pid) {}

  pid_t pid() const { return pid_; }
  // False when the process's status cannot be read; the page figures may be missing alone.
  bool ReadMemory(ProcessMemoryFigures* out) const;
  // The processor time the process used since the previous call, as a percentage of one
  // processor's wall time; 0 on the first call or when the figures cannot be read.
  double ProcessorUsage();

 private:
  pid_t pid_;
  bool has_previous_ = false;
  uint64_t previous_ticks_ = 0;
  int64_t previous_wall_us_ = 0;
};

}  // namespace app

#endif  // APP_API_PROCESS_PROCESS_METRICS_H_
