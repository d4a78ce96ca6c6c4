#include "base/process/process_activity_hooks.h"

#include <atomic>

namespace base {
namespace {
std::atomic<const ProcessActivityHooks*> g_hooks{nullptr};
}  // namespace

void InstallProcessActivityHooks(const ProcessActivityHooks* hooks) {
  g_hooks.store(hooks, std::memory_order_release);
}

const ProcessActivityHooks* GetProcessActivityHooks() {
  return g_hooks.load(std::memory_order_acquire);
}

}  // namespace base
