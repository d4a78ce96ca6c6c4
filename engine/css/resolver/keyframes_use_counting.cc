/*
 * Works from an element's matched declarations to page counts in three steps: pick the winning
 * animation-name value, look up the keyframes rule of each name in it, and gather the property ids
 * those keyframes declare. Each step ends quietly when it finds nothing, so an element without
 * animations counts nothing. The first two functions only read; the last one does the counting.
 */
#include "engine/css/resolver/keyframes_use_counting.h"

#include <algorithm>

#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/document_resolution_state.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"

namespace engine {

const StyleValue* WinningAnimationNameValue(const MatchedDeclarationList& list) {
  // The list is in cascade order, so within each importance the last declaration wins, and an
  // important one beats every normal one.
  const StyleValue* normal = nullptr;
  // Kept apart from the normal winner, so a later normal declaration cannot replace it: "a
  // !important" followed by "b" gives a.
  const StyleValue* important = nullptr;
  for (const MatchedDeclarationEntry& entry : list) {
    if (entry.properties == nullptr) continue;
    const PropertySet& set = *entry.properties;
    for (uint32_t i = 0; i < set.size(); ++i) {
      PropertySetEntry declaration = set.EntryAt(i);
      if (declaration.id() != kPropertyAnimationName || declaration.value == nullptr) continue;
      (declaration.important() ? important : normal) = declaration.value;
    }
  }
  return important != nullptr ? important : normal;
}

std::vector<uint32_t> PropertiesAnimatedByNames(const Element& element, const StyleValue& names) {
  std::vector<uint32_t> properties;
  Document* document = element.document();
  // The names are read as list items, so a value that is no list yields no properties.
  if (document == nullptr || !names.IsA(StyleValueClass::kList)) return properties;
  const auto& list = To<StyleValueList>(names);
  for (uint32_t n = 0; n < list.size(); ++n) {
    const StyleValue* name = list.item(n);
    // "none" (a keyword) and CSS-wide keywords name no keyframes.
    if (name == nullptr || !name->IsA(StyleValueClass::kCustomIdent)) continue;
    StyleRule* rule = LookupKeyframesRule(DocumentResolutionState::Of(*document), element,
                                          To<CustomIdentStyleValue>(*name).text());
    // The type test has to come before the cast below, which checks nothing itself.
    if (rule == nullptr || rule->type() != kRuleTypeKeyframes) continue;
    for (StyleRule* keyframe : static_cast<StyleRuleKeyframes*>(rule)->keyframes()) {
      if (keyframe == nullptr || keyframe->type() != kRuleTypeKeyframe) continue;
      const PropertySet* set = static_cast<StyleRuleKeyframe*>(keyframe)->properties();
      if (set == nullptr) continue;
      for (uint32_t i = 0; i < set->size(); ++i) {
        uint32_t id = static_cast<uint32_t>(set->EntryAt(i).id());
        // One vector serves all names and keyframes, so a property is kept once: keyframes
        // declaring color and top, then top and left, give color, top, left. The linear search
        // keeps that first-seen order.
        if (std::find(properties.begin(), properties.end(), id) == properties.end()) {
          properties.push_back(id);
        }
      }
    }
  }
  return properties;
}

void CountAnimatedPropertiesOfKeyframes(const Element& element,
                                        const MatchedDeclarationList& list) {
  // Optimization: a document shown in no frame has no page to count on, so its declarations are
  // not searched.
  Document* document = element.document();
  if (document == nullptr || document->frame() == nullptr) return;
  const StyleValue* names = WinningAnimationNameValue(list);
  if (names == nullptr) return;
  for (uint32_t property : PropertiesAnimatedByNames(element, *names)) {
    document->CountAnimatedPropertyUseOnPage(property);
  }
}

}  // namespace engine
