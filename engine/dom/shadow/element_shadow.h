// ElementShadow: the record through which a host element reaches its shadow roots. It keeps the
// oldest root; legacy roots that follow are linked from it through the roots' younger fields
// (ShadowRoot::younger_shadow_root), so the youngest root is the end of that chain.
//
//   engine::ElementShadow* shadow = host->EnsureShadow();
//   engine::ShadowRoot* root = shadow->AddShadowRoot(host, engine::kShadowRootOpen);
//   engine::ShadowRoot* shown = shadow->YoungestShadowRoot();
//
// Roots are only added, never removed: a host keeps its roots for its life. The record lives on
// the collected heap, held by the host's extra data; main thread only.

#ifndef ENGINE_DOM_SHADOW_ELEMENT_SHADOW_H_
#define ENGINE_DOM_SHADOW_ELEMENT_SHADOW_H_

#include <stdint.h>

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;
class ElementShadowV0;
class ShadowRoot;

// Counted when a legacy root is added to a host that has a root already.
inline constexpr uint16_t kSecondLegacyShadowRootFeature = 779;

class ElementShadow {
 public:
  void Trace(runtime_base::GcTracer* tracer) const;

  // Makes a root of `kind` for `host` (whose record this is) and appends it: the host's older
  // roots give up their layout trees, the root is inserted into the host's tree scope and the
  // host is marked for a subtree style recalculation.
  ShadowRoot* AddShadowRoot(Element* host, int32_t kind);
  void AppendShadowRoot(ShadowRoot* root);
  ShadowRoot* OldestShadowRoot() const { return oldest_; }
  // From the oldest root through younger links while the current root is legacy.
  ShadowRoot* YoungestShadowRoot() const;
  // Distribution must be recomputed: marks the host's ancestors once until it is.
  void MarkDirty();
  bool needs_distribution_recalc() const { return needs_distribution_recalc_; }
  void ClearNeedsDistributionRecalc() { needs_distribution_recalc_ = false; }
  // Whether two hosts' shadow trees are styled alike: root by root from the youngest (through
  // older legacy roots), the same number of sheets with the same contents, and as many roots.
  static bool HasSameStyles(const ElementShadow* a, const ElementShadow* b);
  // The legacy distribution record, made with the first root when that is built-in or legacy.
  ElementShadowV0* legacy() const { return legacy_; }

 private:
  ElementShadowV0* legacy_ = nullptr;
  ShadowRoot* oldest_ = nullptr;
  bool needs_distribution_recalc_ = false;
};

// Recomputes what the host's shadow trees show: for an open or closed youngest root the slot
// assignment of its host children, otherwise the legacy distribution.
void DistributeShadowContent(ElementShadow* shadow);

}  // namespace engine

#endif  // ENGINE_DOM_SHADOW_ELEMENT_SHADOW_H_
