/*
 * Constant initialization lets other static initializers call the accessor before this file's
 * dynamic initialization.
 */
#include "base/tasks/worker_marker_slot.h"

#include "base/tasks/internal/lazy_thread_slot.h"

namespace base {

namespace {

constinit internal::LazyThreadSlot g_worker_marker;

}  // namespace

ThreadSlot* GetWorkerMarkerSlot() { return g_worker_marker.Get(); }

}  // namespace base
