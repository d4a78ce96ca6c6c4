/*
 * Keeps the process's work scheduler in a global atomic pointer that owns it.
 */
#include "base/tasks/process_work_scheduler.h"

#include <atomic>

namespace base {

namespace {
std::atomic<ProcessWorkScheduler*> g_process_work_scheduler{nullptr};
}  // namespace

ProcessWorkScheduler* GetProcessWorkScheduler() {
  return g_process_work_scheduler.load(std::memory_order_acquire);
}

void SetProcessWorkScheduler(std::unique_ptr<ProcessWorkScheduler> scheduler) {
  // The exchange hands each old scheduler to one caller, so it is deleted once; passing null
  // empties the slot.
  delete g_process_work_scheduler.exchange(scheduler.release(), std::memory_order_acq_rel);
}

}  // namespace base
