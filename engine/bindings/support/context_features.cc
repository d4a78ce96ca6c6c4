/*
 * Answers whether a feature is on in a context and routes element mutations to their nodes. Flags
 * and the trial switch are process-wide atomics, while everything about contexts and nodes is
 * asked through the installed hooks. The hooks are kept by pointer, not copied, so the struct must
 * outlive its installation.
 */
#include "engine/bindings/support/context_features.h"

#include <atomic>

#include "base/trace/trace_scope.h"

namespace engine {

namespace {

const ContextFeatureHooks* g_hooks = nullptr;
std::atomic<uint8_t> g_runtime_flags[kContextFeatureCount] = {};
std::atomic<uint8_t> g_trials_enabled{1};

// Indexed by the ContextFeature value, so the order must follow the enum. A repeated name lets one
// trial turn on two features: "FileHandling" serves values 3 and 4.
constexpr const char* kTrialNames[kContextFeatureCount] = {
    "IdleCallbacks", "IdleCallbacks", "BadgeApi", "FileHandling", "FileHandling", "WindowControls",
    "RenderBlockingLinks",
};

int32_t IndexOf(ContextFeature feature) { return static_cast<int32_t>(feature); }

}  // namespace

void SetContextFeatureHooks(const ContextFeatureHooks* hooks) { g_hooks = hooks; }

void TrialContext::EnableTrial(const RefString& name) {
  // Interning makes equal names share one record, so the set can compare pointers. Only a first
  // insertion adds to `held_`, so granting a trial twice changes nothing.
  RefString interned = name.ToInterned();
  if (enabled_.insert(interned.record()).second) held_.push_back(interned);
}

bool TrialContext::IsTrialEnabled(const RefString& name) const {
  return enabled_.count(name.ToInterned().record()) != 0;
}

void SetRuntimeFeatureFlag(ContextFeature feature, bool enabled) {
  g_runtime_flags[IndexOf(feature)].store(enabled ? 1 : 0, std::memory_order_relaxed);
}

bool IsRuntimeFeatureFlagSet(ContextFeature feature) {
  return g_runtime_flags[IndexOf(feature)].load(std::memory_order_relaxed) != 0;
}

void SetTrialsEnabled(bool enabled) {
  g_trials_enabled.store(enabled ? 1 : 0, std::memory_order_relaxed);
}

const char* TrialNameOf(ContextFeature feature) { return kTrialNames[IndexOf(feature)]; }

bool IsContextFeatureEnabled(ContextFeature feature, const ExecutionContext* owner) {
  // The flag is tested first, so it turns a feature on even with a null owner or with trials
  // switched off.
  if (IsRuntimeFeatureFlagSet(feature)) return true;
  if (owner == nullptr || g_hooks == nullptr || g_hooks->trial_context_of == nullptr) return false;
  const TrialContext* trials = g_hooks->trial_context_of(owner);
  if (trials == nullptr) return false;
  RefString name;
  MakeRefString(&name, TrialNameOf(feature));
  if (g_trials_enabled.load(std::memory_order_relaxed) == 0) return false;
  return trials->IsTrialEnabled(name);
}

void ApplyElementMutations(const ElementMutationMap& mutations) {
  KILN_TRACE_SCOPE("kiln.engine", "ApplyElementMutations");
  // One missing hook drops the whole batch, since each is called unchecked in the loop.
  if (g_hooks == nullptr || g_hooks->node_for_id == nullptr || g_hooks->is_element == nullptr ||
      g_hooks->apply_mutation == nullptr || mutations.buckets() == nullptr) {
    return;
  }
  const auto* buckets = mutations.buckets();
  for (uint32_t i = 0; i < mutations.table_size(); ++i) {
    // The loop covers table slots rather than entries, so slots without a live entry must be
    // passed over before their key is read.
    if (!ElementMutationMap::IsLive(buckets[i])) continue;
    void* node = g_hooks->node_for_id(buckets[i].key);
    if (node == nullptr || !g_hooks->is_element(node)) continue;
    g_hooks->apply_mutation(node, buckets[i].value);
  }
}

}  // namespace engine
