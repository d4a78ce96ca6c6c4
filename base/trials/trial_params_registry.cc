#include "base/trials/trial_params_registry.h"

#include <atomic>

#include "app/api/binding/held_lock.h"
#include "base/threads/lazy_singleton_word.h"

namespace base {
namespace {

constinit LazySingletonWord g_registry;
std::atomic<const TrialParamsHooks*> g_hooks{nullptr};

}  // namespace

TrialParamsRegistry* TrialParamsRegistry::Instance() {
  if (void* existing = g_registry.Get()) return static_cast<TrialParamsRegistry*>(existing);
  if (g_registry.Claim()) g_registry.Publish(new TrialParamsRegistry());
  return static_cast<TrialParamsRegistry*>(g_registry.Get());
}

void TrialParamsRegistry::InstallHooks(const TrialParamsHooks* hooks) {
  g_hooks.store(hooks, std::memory_order_release);
}

bool TrialParamsRegistry::GetParams(const std::string& trial, TrialParams* params) {
  const TrialParamsHooks* hooks = g_hooks.load(std::memory_order_acquire);
  std::string group;
  if (hooks == nullptr || !hooks->find_group(trial, &group)) return false;
  if (GetParamsWithoutFallback(trial, group, params)) return true;
  return hooks->read_shared != nullptr && hooks->read_shared(trial, params);
}

bool TrialParamsRegistry::GetParamsWithoutFallback(const std::string& trial,
                                                   const std::string& group, TrialParams* params) {
  app::HeldLock held(&lock_);
  auto found = params_.find({trial, group});
  if (found == params_.end()) return false;
  if (&found->second != params) *params = found->second;
  return true;
}

bool TrialParamsRegistry::StoreParams(const std::string& trial, const std::string& group,
                                      const TrialParams& params) {
  app::HeldLock held(&lock_);
  return params_.emplace(std::make_pair(trial, group), params).second;
}

}  // namespace base
