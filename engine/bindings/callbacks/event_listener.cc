/*
 * Holds the process-wide pointer to the event access table, null until set; release and acquire
 * ordering lets a reader see the table's contents.
 */
#include "engine/bindings/callbacks/event_listener.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<const ScriptListenerEventAccess*> g_event_access{nullptr};

}  // namespace

void SetScriptListenerEventAccess(const ScriptListenerEventAccess* access) {
  g_event_access.store(access, std::memory_order_release);
}

const ScriptListenerEventAccess* GetScriptListenerEventAccess() {
  return g_event_access.load(std::memory_order_acquire);
}

}  // namespace engine
