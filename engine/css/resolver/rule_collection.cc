#include "engine/css/resolver/rule_collection.h"

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/document_resolution_state.h"
#include "engine/css/resolver/scoped_rule_data.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/rules/matched_rule_recorder.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/selector_matcher.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/shadow/shadow_slot_table.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Slots assigned to slots: more nested shadow trees than this are not followed.
constexpr int32_t kMaximumSlotChain = 1024;

}  // namespace

void CollectFromRuleSet(DeclarationCollector* collector, const RuleIndex& rules) {
  collector->ClearBatch();
  if (rules.HasPendingRules()) const_cast<RuleIndex&>(rules).CompactPendingRules();
  collector->CollectMatchingRules(rules, 0, 0);
  collector->SortAndTransfer();
}

void CollectDefaultDeclarations(DeclarationCollector* collector) {
  collector->matching_default_rules = true;
  const DefaultStyleSheets& sheets = DefaultStyleSheets::Get();
  const RuleIndex* rules = collector->print_media ? sheets.PrintRules() : sheets.HtmlRules();
  if (rules != nullptr) CollectFromRuleSet(collector, *rules);
  // A document in quirks mode adds the rules of that mode, in print as on screen.
  const Document* document = collector->element().document();
  if (document != nullptr && document->InQuirksMode() && sheets.QuirksModeRules() != nullptr) {
    CollectFromRuleSet(collector, *sheets.QuirksModeRules());
  }
  collector->list()->SetAuthorStartIndex();
  collector->matching_default_rules = false;
}

void CollectElementScopeDeclarations(const ScopedRuleData* data, const PropertySet* inline_style,
                                     DeclarationCollector* collector) {
  if (data != nullptr) {
    collector->ClearBatch();
    data->CollectMatchingRules(collector, 0);
    data->CollectMatchingCrossingRules(collector, 0);
    collector->SortAndTransfer();
  }
  if (inline_style != nullptr) {
    collector->AddDeclarations(inline_style, !inline_style->is_mutable());
  }
  collector->list()->AddOriginBoundary();
}

void CollectHostDeclarations(DocumentResolutionState* state, const Element& element,
                             DeclarationCollector* collector) {
  // A host's legacy roots are walked from the first, younger ones after it; the first root of
  // another kind is the last.
  for (ShadowRoot* root = element.FirstShadowRoot(); root != nullptr;
       root = root->younger_shadow_root()) {
    if (const ScopedRuleData* data = state->RuleDataForScope(root)) {
      collector->ClearBatch();
      data->CollectMatchingHostRules(collector, 0);
      collector->SortAndTransfer();
      collector->list()->AddOriginBoundary();
    }
    if (root->kind() != kShadowRootLegacy) break;
  }
}

void CollectSlotDeclarations(DocumentResolutionState* state, const Element& element,
                             DeclarationCollector* collector) {
  // The slots the element is shown through, innermost first: its own slot, then the slot that
  // slot is assigned to in the next shadow tree out, and so on.
  std::vector<std::pair<const Element*, const ScopedRuleData*>> slots;
  const Node* slottable = &element;
  for (int32_t depth = 0; depth < kMaximumSlotChain; ++depth) {
    Node* parent = slottable->parentNode();
    if (parent == nullptr || !parent->IsElementNode()) break;
    const Element* slot = FindSlotForNode(slottable);
    if (slot == nullptr) break;
    slots.emplace_back(slot, state->RuleDataForScope(slot->scope()));
    slottable = slot;
  }
  // Outermost first, so that the innermost tree's rules win among them.
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
    if (it->second == nullptr) continue;
    collector->ClearBatch();
    it->second->CollectMatchingSlottedRules(collector, 0, *it->first);
    collector->SortAndTransfer();
    collector->list()->AddOriginBoundary();
  }
}

bool IsInclusiveAncestorScope(const NodeScope* ancestor, const NodeScope* scope) {
  for (const NodeScope* up = scope; up != nullptr; up = up->parent_scope()) {
    if (up == ancestor) return true;
  }
  return false;
}

const ScopedRuleData* ScopedDataForElement(DocumentResolutionState* state, const Element& element) {
  // FIXME: an element of a scope without rules of its own takes its parent scope's rules when
  // it has a part name; part names do not exist yet.
  return state != nullptr ? state->RuleDataForScope(element.scope()) : nullptr;
}

bool ScopeRuleAppliesTo(DocumentResolutionState* state, const Element& element, NodeScope* scoping,
                        bool inner) {
  NodeScope* own = element.scope();
  if (scoping == nullptr || own == nullptr) return false;
  if (inner && scoping != own) {
    // The tree of `scoping` sits in a host of the element's scope: its rules reach the element
    // only when the element is inside that host.
    NodeScope* below = scoping;
    while (below->parent_scope() != nullptr && below->parent_scope() != own) {
      below = below->parent_scope();
    }
    if (below->parent_scope() != own) return false;
    const Node* root = below->root_node();
    if (root == nullptr || !root->IsShadowRoot()) return false;
    const Element* host = static_cast<const ShadowRoot*>(root)->host();
    return host != nullptr && element.IsDescendantOf(host);
  }
  if (!inner && scoping->root_node() != nullptr && own->root_node() != nullptr &&
      scoping->root_node()->ParentOrShadowHostNode() != nullptr &&
      scoping->root_node()->ParentOrShadowHostNode() ==
          own->root_node()->ParentOrShadowHostNode()) {
    return true;
  }
  // Note: a crossing rule reaches only the trees below its own scope; a tree beside the
  // element's (or inside a tree beside it) has no way into the element's.
  if (!inner && !IsInclusiveAncestorScope(scoping, own)) return false;
  const ScopedRuleData* data = state != nullptr ? state->RuleDataForScope(scoping) : nullptr;
  return data != nullptr && data->HasCrossingRules();
}

std::vector<const ScopedRuleData*> CollectHostScopedData(DocumentResolutionState* state,
                                                         const Element& element) {
  std::vector<const ScopedRuleData*> found;
  found.reserve(8);
  ShadowRoot* root = element.FirstShadowRoot();
  if (root == nullptr || state == nullptr) return found;
  // To the youngest of the legacy roots, then from it back to the oldest; the first root of
  // another kind is taken and ends the walk.
  while (root->kind() == kShadowRootLegacy && root->younger_shadow_root() != nullptr) {
    root = root->younger_shadow_root();
  }
  for (; root != nullptr; root = root->older_shadow_root()) {
    if (const ScopedRuleData* data = state->RuleDataForScope(root)) found.push_back(data);
    if (root->kind() != kShadowRootLegacy) break;
  }
  return found;
}

void CollectBoundaryCrossingDeclarationsLegacy(DocumentResolutionState* state,
                                               const Element& element,
                                               DeclarationCollector* collector) {
  if (state == nullptr) return;
  std::vector<NodeScope*> scopes = state->BoundaryCrossingScopeList();
  if (scopes.empty()) return;
  // Crossing rules of trees within the element's scope count up from n, those of the trees
  // around it count down from 2n: the closer tree out wins.
  const uint32_t count = static_cast<uint32_t>(scopes.size());
  uint32_t inner_order = count;
  uint32_t outer_order = 2 * count;
  for (NodeScope* scope : scopes) {
    const bool inner = IsInclusiveAncestorScope(element.scope(), scope);
    if (ScopeRuleAppliesTo(state, element, scope, inner)) {
      state->RuleDataForScope(scope)->CollectMatchingCrossingRules(
          collector, inner ? inner_order : outer_order);
    }
    ++inner_order;
    --outer_order;
  }
}

void CollectAuthorDeclarationsLegacy(DocumentResolutionState* state,
                                     DeclarationCollector* collector) {
  const Element& element = collector->element();
  collector->ClearBatch();
  // Host rules of the oldest tree first, so that a younger tree's win.
  std::vector<const ScopedRuleData*> hosts = CollectHostScopedData(state, element);
  uint32_t order = 1;
  for (auto it = hosts.rbegin(); it != hosts.rend(); ++it) {
    (*it)->CollectMatchingHostRules(collector, order++);
  }
  if (const ScopedRuleData* data = ScopedDataForElement(state, element)) {
    data->CollectMatchingRules(collector, static_cast<uint32_t>(hosts.size()) + 1);
  }
  CollectBoundaryCrossingDeclarationsLegacy(state, element, collector);
  collector->SortAndTransfer();
}

void CollectScopedDeclarations(DocumentResolutionState* state, const PropertySet* inline_style,
                               DeclarationCollector* collector) {
  const Element& element = collector->element();
  const ScopedRuleData* data = ScopedDataForElement(state, element);
  Document* document = element.document();
  if (state == nullptr || document == nullptr || !document->may_contain_legacy_roots()) {
    if (state != nullptr) CollectSlotDeclarations(state, element, collector);
    CollectElementScopeDeclarations(data, inline_style, collector);
    return;
  }
  // Legacy trees in the document: the crossing rules of every scope that reaches the element,
  // innermost first, with the element's own scope where the walk reaches the scopes around it.
  bool element_scope_done = data == nullptr && inline_style == nullptr;
  std::vector<NodeScope*> scopes = state->BoundaryCrossingScopeList();
  for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
    NodeScope* scope = *it;
    const bool inner = IsInclusiveAncestorScope(element.scope(), scope);
    if (!ScopeRuleAppliesTo(state, element, scope, inner)) continue;
    const ScopedRuleData* scope_data = state->RuleDataForScope(scope);
    if (!element_scope_done && IsInclusiveAncestorScope(scope, element.scope())) {
      element_scope_done = true;
      CollectElementScopeDeclarations(data, inline_style, collector);
      // The own scope's crossing rules came with it.
      if (scope_data == data) continue;
    }
    collector->ClearBatch();
    scope_data->CollectMatchingCrossingRules(collector, 0);
    collector->SortAndTransfer();
    collector->list()->AddOriginBoundary();
  }
  if (!element_scope_done) CollectElementScopeDeclarations(data, inline_style, collector);
}

void CollectAuthorDeclarations(DocumentResolutionState* state, const PropertySet* inline_style,
                               DeclarationCollector* collector) {
  const Element& element = collector->element();
  Document* document = element.document();
  if (document == nullptr || document->shadow_cascade_order() != 2) {
    // One author scope for host, own and crossing rules, then the inline style.
    CollectAuthorDeclarationsLegacy(state, collector);
    if (inline_style != nullptr) {
      collector->AddDeclarations(inline_style, !inline_style->is_mutable());
    }
    collector->list()->AddOriginBoundary();
    return;
  }
  if (state != nullptr) CollectHostDeclarations(state, element, collector);
  CollectScopedDeclarations(state, inline_style, collector);
}

namespace {

MutablePropertySet* MakeDirectionSet(int32_t keyword) {
  MutablePropertySet* set = MutablePropertySet::Create(kQuirksParserMode);
  (void)set->SetExpandingShorthand(
      kPropertyDirection, StyleValuePool::Instance().GetIdentifierStyleValue(keyword), false);
  return set;
}

}  // namespace

const PropertySet* PresentationalHintStyle(Element& element) {
  ElementAttributeStore* store = element.attribute_store();
  if (store == nullptr) return nullptr;
  if (store->HasFlag(kStorePresentationStyleStale)) {
    element.RecomputePresentationStyle();
    store = element.attribute_store();
  }
  return store->IsUnique() ? store->presentation_style() : nullptr;
}

const PropertySet* AutoDirectionPropertySet(int32_t direction) {
  // Kept to the end of the process, like the sets they root.
  static thread_local GcRootHandle<MutablePropertySet>* const left_to_right =
      new GcRootHandle<MutablePropertySet>(MakeDirectionSet(kKeywordLtr));
  static thread_local GcRootHandle<MutablePropertySet>* const right_to_left =
      new GcRootHandle<MutablePropertySet>(MakeDirectionSet(kKeywordRtl));
  return direction == 1 ? left_to_right->Get() : right_to_left->Get();
}

void CollectPresentationalDeclarations(DeclarationCollector* collector) {
  // The collector's element is the one being styled; building its presentation style writes
  // only the element's own attribute store.
  auto& element = const_cast<Element&>(collector->element());
  if (!element.IsStyledElement()) return;
  MatchedDeclarationList* list = collector->list();
  list->Append(PresentationalHintStyle(element), kLinkMatchAll, kAllowedAllProperties);
  list->Append(element.AdditionalStyle(), kLinkMatchAll, kAllowedAllProperties);
  if (element.HasDirAuto()) {
    collector->auto_direction = true;
    collector->AddDeclarations(AutoDirectionPropertySet(element.AutoDirectionality()), true);
  }
}

void CollectAllDeclarations(DocumentResolutionState* state, const PropertySet* inline_style,
                            DeclarationCollector* collector) {
  CollectDefaultDeclarations(collector);
  CollectPresentationalDeclarations(collector);
  // Only HTML and vector-graphics elements have an inline style.
  if (!collector->element().IsStyledElement()) inline_style = nullptr;
  CollectAuthorDeclarations(state, inline_style, collector);
}

StyleRule* LookupKeyframesRule(DocumentResolutionState* state, const Element& element,
                               const InternedString& name) {
  if (state == nullptr) return nullptr;
  // The element's shadow trees (a host's animations may name their keyframes), then its own
  // scope.
  std::vector<ScopedRuleData*> searched;
  for (ShadowRoot* root = element.FirstShadowRoot(); root != nullptr;
       root = root->younger_shadow_root()) {
    if (ScopedRuleData* data = state->RuleDataForScope(root)) searched.push_back(data);
    if (root->kind() != kShadowRootLegacy) break;
  }
  if (ScopedRuleData* data = state->RuleDataForScope(element.scope())) searched.push_back(data);
  for (ScopedRuleData* data : searched) {
    if (StyleRule* rule = data->FindKeyframesRule(name)) return rule;
  }
  // A rule of that name added to any of them later restyles its scope.
  for (ScopedRuleData* data : searched) data->set_unresolved_keyframes(true);
  return nullptr;
}

std::vector<std::string> MatchWatchedSelectors(DocumentResolutionState* state,
                                               const Element& element) {
  RuleIndex* rules = state->watched_selector_rules();
  if (rules == nullptr) return {};
  if (rules->HasPendingRules()) rules->CompactPendingRules();
  MatchedDeclarationList unused;
  DeclarationCollector collector(element, nullptr, &unused);
  collector.CollectMatchingRules(*rules, 0, 0);
  std::vector<const StyleRuleStyle*> matched;
  collector.SortAndTakeRules(&matched);
  std::vector<std::string> texts;
  texts.reserve(matched.size());
  for (const StyleRuleStyle* rule : matched) {
    texts.push_back(RefStringToUtf8(rule->selectors().ToText()));
  }
  return texts;
}

namespace {

std::vector<MatchedRuleRecord> CollectMatchedRules(DocumentResolutionState* state, Element& element,
                                                   uint32_t origins) {
  MatchedDeclarationList list;
  DeclarationCollector collector(element, nullptr, &list);
  collector.set_records_matched_rules(true);
  if ((origins & kMatchedRulesDefaultOrigin) != 0) CollectDefaultDeclarations(&collector);
  if ((origins & kMatchedRulesAuthorOrigin) != 0) {
    CollectAuthorDeclarations(state, nullptr, &collector);
  }
  std::vector<MatchedRuleRecord> records;
  for (const MatchedRuleRecord& record : collector.matched_rules()) {
    if ((origins & kMatchedRulesIncludeEmpty) == 0) {
      const PropertySet* properties = record.rule != nullptr ? record.rule->properties() : nullptr;
      if (properties == nullptr || properties->size() == 0) continue;
    }
    records.push_back(record);
  }
  return records;
}

}  // namespace

std::vector<MatchedRuleRecord> MatchedRulesForElement(DocumentResolutionState* state,
                                                      Element* element, uint32_t origins) {
  if (element == nullptr) return {};
  return CollectMatchedRules(state, *element, origins);
}

std::vector<MatchedRuleRecord> MatchedRuleObjectsForPseudo(DocumentResolutionState* state,
                                                           Element* element, int32_t pseudo_kind,
                                                           uint32_t origins,
                                                           MatchedRuleRecorder* recorder) {
  if (element == nullptr) return {};
  uint32_t pseudo_type = 0;
  if (pseudo_kind != 0) {
    pseudo_type = SelectorTypeForPseudoKind(pseudo_kind);
    if (pseudo_type == 0) return {};
  }
  std::vector<MatchedRuleRecord> records;
  {
    ScopedPseudoElementMatching matching(pseudo_type);
    records = CollectMatchedRules(state, *element, origins);
  }
  if (recorder != nullptr) {
    for (const MatchedRuleRecord& record : records) recorder->Track(record.sheet, record.rule);
  }
  return records;
}

}  // namespace engine
