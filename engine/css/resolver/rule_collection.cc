#include "engine/css/resolver/rule_collection.h"

#include "engine/css/default_style_sheets.h"
#include "engine/css/property_set.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/rule_index.h"
#include "engine/css/scoped_rule_data.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/element.h"

namespace engine {

void CollectFromRuleSet(DeclarationCollector* collector, const RuleIndex& rules) {
  collector->ClearBatch();
  if (rules.HasPendingRules()) const_cast<RuleIndex&>(rules).CompactRules();
  collector->CollectMatchingRules(rules, 0, 0);
  collector->SortAndTransfer();
}

void CollectDefaultDeclarations(DeclarationCollector* collector) {
  collector->matching_default_rules = true;
  // FIXME: printing uses the printed-output sheet and compatibility mode adds its sheet once
  // they exist; the screen sheet serves every document until then.
  if (const RuleIndex* rules = DefaultStyleSheets::Get().HtmlRules()) {
    CollectFromRuleSet(collector, *rules);
  }
  collector->list()->SetAuthorStartIndex();
  collector->matching_default_rules = false;
}

void CollectAuthorDeclarations(const ScopedRuleData* data, const PropertySet* inline_style,
                               DeclarationCollector* collector) {
  // FIXME: host, slot and boundary-crossing rules of shadow trees join here once shadow-tree
  // styling exists; the element's own scope is all there is until then.
  if (data != nullptr) {
    collector->ClearBatch();
    data->CollectMatchingRules(collector, 0);
    collector->SortAndTransfer();
  }
  if (inline_style != nullptr) {
    collector->AddDeclarations(inline_style, !inline_style->is_mutable());
  }
  collector->list()->AddOriginBoundary();
}

void CollectAllDeclarations(StyleEngineState* state, const PropertySet* inline_style,
                            DeclarationCollector* collector) {
  CollectDefaultDeclarations(collector);
  // FIXME: presentational attribute sets and the automatic-direction set are added here, as
  // author entries, once elements keep them in their attribute stores.
  const ScopedRuleData* data =
      state != nullptr ? state->RuleDataForScope(collector->element().scope()) : nullptr;
  CollectAuthorDeclarations(data, inline_style, collector);
}

StyleRule* LookupKeyframesRule(StyleEngineState* state, const Element& element,
                               const InternedString& name) {
  if (state == nullptr) return nullptr;
  ScopedRuleData* data = state->RuleDataForScope(element.scope());
  if (data == nullptr) return nullptr;
  if (StyleRule* rule = data->FindKeyframesRule(name)) return rule;
  data->set_unresolved_keyframes(true);
  return nullptr;
}

}  // namespace engine
