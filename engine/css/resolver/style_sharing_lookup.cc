/*
 * Finds an already computed style that an element can reuse, by walking the engine's ring for the
 * current depth and returning the first candidate that passes the checks. The checks compare
 * parent, tag and attributes, then look at flags on the candidate's style. Along the way the
 * engine's statistics are bumped, so a counted lookup ends as either found or missed.
 */
#include "engine/css/resolver/style_sharing_lookup.h"

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_statistics.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"

namespace engine {

// Equal counts plus a match for each left entry is enough, because an element holds an attribute
// name once: {id, class} equals {class, id}. A differing value ends the search at once, as the
// name cannot occur again.
bool HaveSameAttributes(const Element& a, const Element& b) {
  AttributeSpan left = a.StoredAttributeEntries();
  AttributeSpan right = b.StoredAttributeEntries();
  if (left.count != right.count) return false;
  for (uint32_t i = 0; i < left.count; ++i) {
    const AttributeEntry& entry = left.At(i);
    bool found = false;
    for (uint32_t j = 0; j < right.count && !found; ++j) {
      const AttributeEntry& other = right.At(j);
      if (QualifiedName::SameAttributeName(entry.name.get(), other.name.get())) {
        if (!(entry.value == other.value)) return false;
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

namespace {

bool SameTag(const Element& a, const Element& b) {
  const QualifiedName* x = a.TagQName();
  const QualifiedName* y = b.TagQName();
  return x == y || QualifiedName::SameAttributeName(x, y);
}

// A ring is chosen by depth, so it can hold cousins; the parent test drops them. Only three kinds
// of rejection are counted, so those counters need not add up to the misses.
bool CanShareWith(StyleResolutionEngine& engine, Element& element, Element& candidate) {
  if (&candidate == &element) return false;
  if (candidate.parentNode() != element.parentNode()) {
    engine.Count(StyleStatistics::kSharedStyleRejectedByParent);
    return false;
  }
  // A candidate awaiting a restyle may still hold a style from outdated inputs.
  if (candidate.StyleChangeType() != 0 || !candidate.QualifiesForStyleSharing()) return false;
  if (!SameTag(element, candidate)) return false;
  if (!HaveSameAttributes(element, candidate)) {
    engine.Count(StyleStatistics::kSharedStyleRejectedByUncommonAttributes);
    return false;
  }
  const ComputedStyle* style = candidate.CurrentComputedStyle();
  if (style == nullptr || StyleResolutionEngine::IsPlaceholderStyle(style)) return false;
  if (HasStyleFlag(*style, kContextDependentMatchFlag)) {
    // Matched by its siblings, its position or its state: another element's may differ.
    engine.Count(StyleStatistics::kSharedStyleRejectedBySiblingRules);
    return false;
  }
  return !HasStyleFlag(*style, kUniqueStyleFlag);
}

}  // namespace

ComputedStyle* FindSharedStyle(StyleResolutionEngine& engine, Element& element) {
  if (!element.QualifiesForStyleSharing()) return nullptr;
  engine.Count(StyleStatistics::kSharedStyleLookups);
  SharingRing& ring = engine.SharingRingForDepth();
  for (uint32_t i = 0; i < ring.size(); ++i) {
    Element* candidate = ring.at(i);
    if (candidate == nullptr) continue;
    // Counted before the checks, so rejected candidates are included; empty slots are not.
    engine.Count(StyleStatistics::kSharedStyleCandidatesLookedAt);
    if (CanShareWith(engine, element, *candidate)) {
      engine.Count(StyleStatistics::kSharedStyleFound);
      return candidate->CurrentComputedStyle();
    }
  }
  engine.Count(StyleStatistics::kSharedStyleMissed);
  return nullptr;
}

}  // namespace engine
