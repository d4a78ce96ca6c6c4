/*
 * Keeps parameters in a locked map keyed by trial and group name. GetParams settles the trial,
 * looks in the map and then falls back to the trial's shared record.
 */
#include "base/trials/trial_params_registry.h"

#include "base/memory/lazy_instance.h"
#include "base/sync/held_lock.h"
#include "base/trials/trial_registry.h"

namespace base {
namespace {

constinit LazyInstance<TrialParamsRegistry> g_params;

}  // namespace

TrialParamsRegistry* TrialParamsRegistry::Instance() { return g_params.Get(); }

bool TrialParamsRegistry::SetParams(StringSpan trial_name, StringSpan group_name,
                                    const TrialParamMap& params) {
  HeldLock held(&lock_);
  // emplace leaves an existing pair alone, so the first parameters stored win.
  return params_.emplace(std::make_pair(trial_name.ToString(), group_name.ToString()), params)
      .second;
}

bool TrialParamsRegistry::GetParams(StringSpan trial_name, TrialParamMap* out) {
  RefPtr<Trial> trial = TrialRegistry::Find(trial_name);
  if (!trial) return false;
  // The group name is half of the key, so it must be settled first. Do this without holding lock_:
  // settling can publish the trial, which calls GetParamsWithoutFallback and takes lock_ under the
  // registry's lock.
  trial->SettleGroup(/*lock_held=*/false);
  if (trial->activated()) trial->MarkActive();
  if (GetParamsWithoutFallback(trial_name, trial->group_name(), out)) return true;
  return TrialRegistry::TrialParams(*trial, out);
}

bool TrialParamsRegistry::GetParamsWithoutFallback(StringSpan trial_name, StringSpan group_name,
                                                   TrialParamMap* out) {
  HeldLock held(&lock_);
  auto found = params_.find(std::make_pair(trial_name.ToString(), group_name.ToString()));
  if (found == params_.end()) return false;
  if (&found->second != out) *out = found->second;
  return true;
}

void TrialParamsRegistry::ClearForTesting() {
  HeldLock held(&lock_);
  params_.clear();
}

}  // namespace base
