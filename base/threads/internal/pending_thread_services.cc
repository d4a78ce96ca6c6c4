/*
 * Keeps one flag per thread, set by the first call there and never cleared; the name is ignored.
 */
#include "base/threads/internal/pending_thread_services.h"

namespace base::internal {
namespace {
thread_local bool g_has_task_stats = false;
}  // namespace

void InitializeThreadTaskStats(const std::string&) { g_has_task_stats = true; }

bool HasThreadTaskStats() { return g_has_task_stats; }

}  // namespace base::internal
