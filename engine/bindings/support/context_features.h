// Context feature switches and element mutations: whether an optional feature is exposed in a
// context (its process-wide runtime flag, else a trial granted to the context), and the
// application of element mutations that arrive keyed by element id.
//
//   engine::SetRuntimeFeatureFlag(engine::ContextFeature::kIdleCallbacks, false);
//   if (engine::IsContextFeatureEnabled(engine::ContextFeature::kIdleCallbacks, owner)) install();
//   engine::ApplyElementMutations(mutations);     // ids of removed nodes and non-elements skipped
//
// A context's granted trials live in its TrialContext, a supplement of the execution context that
// the document layer reaches through ContextFeatureHooks; the same hooks find nodes by id (the
// node-id registry) and hand an element its mutation. Without hooks no context has trials and no
// id names a node. Flags are process-wide bytes set at start-up; everything else runs on the
// context's thread.

#ifndef ENGINE_BINDINGS_SUPPORT_CONTEXT_FEATURES_H_
#define ENGINE_BINDINGS_SUPPORT_CONTEXT_FEATURES_H_

#include <stdint.h>

#include <unordered_set>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ExecutionContext;

// The optional features a context may expose.
enum class ContextFeature : int32_t {
  kIdleCallbacks = 0,
  kIdleDeadlineTiming = 1,  // shares its trial with kIdleCallbacks
  kBadgeApi = 2,
  kFileHandling = 3,
  kFileHandlingIcons = 4,  // shares its trial with kFileHandling
  kWindowControls = 5,
  kRenderBlockingLinks = 6,  // link elements support the "expect" link type
};
inline constexpr int32_t kContextFeatureCount = 7;

// The trial names granted to one context (interned, compared by record).
class TrialContext {
 public:
  void EnableTrial(const RefString& name);
  bool IsTrialEnabled(const RefString& name) const;

 private:
  std::unordered_set<RefStringRecord*> enabled_;
  std::vector<RefString> held_;  // keeps the records of `enabled_` alive
};

// An element mutation; bits 0 and 3 of `flags` are the ones elements apply.
struct ElementMutation {
  uint8_t flags = 0;
};
inline constexpr uint8_t kElementMutationApplied = 0x09;

using ElementMutationMap = IntHashMap<ElementMutation>;

struct ContextFeatureHooks {
  // The context's trial record, or null.
  TrialContext* (*trial_context_of)(const ExecutionContext* owner) = nullptr;
  // The node registered under `id`, or null; whether it is an element (node flag 0x8); the
  // element's application of a mutation.
  void* (*node_for_id)(int32_t id) = nullptr;
  bool (*is_element)(const void* node) = nullptr;
  void (*apply_mutation)(void* element, const ElementMutation& mutation) = nullptr;
};

// Installs the hooks (null restores the empty answers).
void SetContextFeatureHooks(const ContextFeatureHooks* hooks);

// The process-wide switches.
void SetRuntimeFeatureFlag(ContextFeature feature, bool enabled);
bool IsRuntimeFeatureFlagSet(ContextFeature feature);
void SetTrialsEnabled(bool enabled);
// The trial name of `feature`.
const char* TrialNameOf(ContextFeature feature);

// True when the runtime flag is set, else when trials are enabled and `owner`'s trial record
// holds the feature's trial; false without an owner or a record.
bool IsContextFeatureEnabled(ContextFeature feature, const ExecutionContext* owner);

// Hands each mutation whose id names an element to that element, in table order.
void ApplyElementMutations(const ElementMutationMap& mutations);

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_CONTEXT_FEATURES_H_
