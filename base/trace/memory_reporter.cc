/*
 * Keeps the record of one registration and orders such records by two addresses, task runner first
 * and reporter second.
 */
#include "base/trace/memory_reporter.h"

#include <functional>
#include <utility>

namespace base {

ReporterEntry::ReporterEntry(MemoryReporter* reporter, const char* name,
                             RefPtr<TaskRunner> task_runner, const ReporterOptions& options,
                             bool background_allowed)
    : reporter(reporter),
      options(options),
      name(name),
      task_runner(std::move(task_runner)),
      background_allowed(background_allowed) {}

ReporterEntry::~ReporterEntry() = default;

bool ReporterEntryOrder::operator()(const RefPtr<ReporterEntry>& a,
                                    const RefPtr<ReporterEntry>& b) const {
  if (!a || !b) return std::less<const ReporterEntry*>()(a.get(), b.get());
  // std::greater and std::less order pointers to unrelated objects, which a plain comparison does
  // not promise. When both addresses are equal neither record comes first, so an ordered set
  // treats them as one.
  std::greater<const void*> larger;
  const void* runner_a = a->task_runner.get();
  const void* runner_b = b->task_runner.get();
  if (runner_a != runner_b) return larger(runner_a, runner_b);
  return larger(a->reporter, b->reporter);
}

}  // namespace base
