/*
 * Keeps the listeners in one heap-allocated registry, in the order they were added, and calls them
 * from Notify. The address of a listener is the handle for removing it. Nothing here locks, so
 * callers must stay on one thread.
 */
#include "base/memory/memory_pressure_registry.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace base {

struct MemoryPressureRegistry::Listener {
  Callback<void(int32_t)> callback;
};

namespace {

struct Registry {
  std::vector<std::unique_ptr<MemoryPressureRegistry::Listener>> listeners;
  bool suppressed = false;
};

Registry& GetRegistry() {
  // Never deleted, so the registry stays usable while static objects are destroyed at exit.
  static auto* registry = new Registry();
  return *registry;
}

bool IsListed(MemoryPressureRegistry::Listener* listener) {
  const auto& listeners = GetRegistry().listeners;
  return std::any_of(listeners.begin(), listeners.end(),
                     [listener](const auto& listed) { return listed.get() == listener; });
}

}  // namespace

MemoryPressureRegistry::Listener* MemoryPressureRegistry::AddListener(
    Callback<void(int32_t)> callback) {
  auto listener = std::make_unique<Listener>();
  listener->callback = std::move(callback);
  Listener* added = listener.get();
  GetRegistry().listeners.push_back(std::move(listener));
  return added;
}

// Frees the listener; a pointer that is not listed, null included, changes nothing.
void MemoryPressureRegistry::RemoveListener(Listener* listener) {
  auto& listeners = GetRegistry().listeners;
  listeners.erase(
      std::remove_if(listeners.begin(), listeners.end(),
                     [listener](const auto& listed) { return listed.get() == listener; }),
      listeners.end());
}

void MemoryPressureRegistry::Notify(int32_t level) {
  // Read once per notice: a listener that sets the flag does not stop the current round.
  if (GetRegistry().suppressed) return;
  // Callbacks may add or remove listeners, which would invalidate iterators into the live list.
  // Listeners added during the round wait for the next notice.
  std::vector<Listener*> snapshot;
  for (const auto& listener : GetRegistry().listeners) snapshot.push_back(listener.get());
  for (Listener* listener : snapshot) {
    if (!IsListed(listener)) continue;
    // A copy: the listener may remove itself while it runs.
    Callback<void(int32_t)> callback = listener->callback;
    callback.Run(level);
  }
}

void MemoryPressureRegistry::SetNotificationsSuppressed(bool suppressed) {
  GetRegistry().suppressed = suppressed;
}

bool MemoryPressureRegistry::AreNotificationsSuppressed() { return GetRegistry().suppressed; }

}  // namespace base
