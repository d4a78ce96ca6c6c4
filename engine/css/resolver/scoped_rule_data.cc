/*
 * Builds and serves one tree scope's rule data for style matching. Appending filters the active
 * list down to entries with a rule set and feeds the keyframes map and, for a scope without a
 * parent, the font-face list. The collecting methods then walk the held sheets in order, set up a
 * shadow matching context around the walk and pass each sheet's position to the collector.
 * Refreshing swaps sheet objects in place without touching rules or positions, and clearing
 * empties the data so that sheets can be appended again from the start.
 */
#include "engine/css/resolver/scoped_rule_data.h"

#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/selector_matcher.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"

namespace engine {

// The sheet objects' class lies above the resolver: their pointers are traced through the trace
// their allocation registered.
KILN_DECLARE_DECLARED_MEMBER_TRACE(StyleSheet);

void ActiveSheetEntry::Trace(GcTracer* tracer) const {
  tracer->TraceMember(sheet);
  tracer->TraceMember(rules);
  TraceDeclaredMember(tracer, object);
}

ScopedRuleData* ScopedRuleData::Create(NodeScope* scope) {
  return MakeGarbageCollected<ScopedRuleData>(scope);
}

void ScopedRuleData::AppendActiveSheets(uint32_t first,
                                        const std::vector<ActiveSheetEntry>& entries) {
  // `first` is a position in `entries`, not in `sheets_`; the two drift apart once an entry is
  // skipped. With entries A, B (no rule set), C, the sheets held are A at 0 and C at 1, and a
  // later call with `first` 3 appends at 2.
  for (size_t i = first; i < entries.size(); ++i) {
    const ActiveSheetEntry& entry = entries[i];
    // This keeps every held entry's `rules` non-null, which the collecting methods rely on when
    // they dereference it unchecked.
    if (entry.rules == nullptr) continue;
    sheets_.push_back(entry);
    AddKeyframesRules(*entry.rules);
    // Font faces belong to the document: a shadow scope's font-face rules are ignored.
    if (scope_->parent_scope() == nullptr) {
      for (StyleRule* rule : entry.rules->font_face_rules()) font_face_rules_.push_back(rule);
    }
  }
}

void ScopedRuleData::AddKeyframesRules(const RuleIndex& rules) {
  // A copy: adding may not disturb the list walked.
  std::vector<StyleRule*> list(rules.keyframes_rules().begin(), rules.keyframes_rules().end());
  for (StyleRule* rule : list) AddKeyframesRule(rule);
}

void ScopedRuleData::AddKeyframesRule(StyleRule* rule) {
  // The cast is unchecked, so callers must pass keyframes rules only.
  auto* keyframes = static_cast<StyleRuleKeyframes*>(rule);
  const InternedString& name = keyframes->name();
  auto found = keyframes_.find(name.record());
  // Otherwise the later rule wins, so the order of the calls matters. An unprefixed "spin"
  // survives a later prefixed one, while a prefixed "spin" is replaced by any later "spin".
  if (keyframes->prefixed() && found != keyframes_.end() &&
      !static_cast<StyleRuleKeyframes*>(found->second.second)->prefixed()) {
    return;
  }
  keyframes_[name.record()] = {name, rule};
}

StyleRule* ScopedRuleData::FindKeyframesRule(const InternedString& name) const {
  auto found = keyframes_.find(name.record());
  return found == keyframes_.end() ? nullptr : found->second.second;
}

// Walks `entries` and `sheets_` in step, where `held` counts the entries with a rule set seen so
// far. For entries A, B (no rule set), C, entry C is compared with `sheets_[1]`.
void ScopedRuleData::RefreshSheetObjects(const std::vector<ActiveSheetEntry>& entries) {
  size_t held = 0;
  for (const ActiveSheetEntry& entry : entries) {
    // Must skip the same entries as AppendActiveSheets, or the two lists fall out of step.
    if (entry.rules == nullptr) continue;
    if (held == sheets_.size()) return;
    ActiveSheetEntry& mine = sheets_[held++];
    // A mismatch leaves the old object in place but still uses up the position, so later pairs
    // stay aligned.
    if (mine.sheet == entry.sheet && mine.rules == entry.rules) mine.object = entry.object;
  }
}

void ScopedRuleData::Clear() {
  sheets_.clear();
  // Clearing a vector keeps its capacity; this asks for the storage to be given back too.
  sheets_.shrink_to_fit();
  keyframes_.clear();
  font_face_rules_.clear();
  unresolved_keyframes_ = false;
  full_rebuild_ = false;
}

Element* ScopedRuleData::ScopeHost() const {
  Node* root = scope_->root_node();
  return root != nullptr && root->IsShadowRoot() ? static_cast<ShadowRoot*>(root)->host() : nullptr;
}

void ScopedRuleData::CollectMatchingRules(DeclarationCollector* collector,
                                          uint32_t cascade_order) const {
  // The named local lives until the function returns, so the context covers every collector call
  // below. The host is null when the scope's root is not a shadow root.
  ScopedShadowRuleMatching context(ScopeHost(), nullptr);
  for (uint32_t index = 0; index < sheets_.size(); ++index) {
    RuleIndex* rules = sheets_[index].rules;
    // Compacting changes the rule index itself, although this method is const: the entry holds
    // only a pointer to it.
    if (rules->HasPendingRules()) rules->CompactPendingRules();
    collector->CollectMatchingRules(*rules, cascade_order, index, sheets_[index].object);
  }
}

void ScopedRuleData::CollectMatchingHostRules(DeclarationCollector* collector,
                                              uint32_t cascade_order) const {
  Element* host = ScopeHost();
  // Without a host there is nothing for host rules to match, so a document's scope offers none.
  if (host == nullptr) return;
  ScopedShadowRuleMatching context(host, nullptr);
  for (uint32_t index = 0; index < sheets_.size(); ++index) {
    RuleIndex* rules = sheets_[index].rules;
    if (rules->HasPendingRules()) rules->CompactPendingRules();
    collector->CollectHostRules(*rules, cascade_order, index, sheets_[index].object);
  }
}

void ScopedRuleData::CollectMatchingSlottedRules(DeclarationCollector* collector,
                                                 uint32_t cascade_order,
                                                 const Element& slot) const {
  Element* host = ScopeHost();
  if (host == nullptr) return;
  // Unlike the other walks, this context also carries the slot.
  ScopedShadowRuleMatching context(host, &slot);
  for (uint32_t index = 0; index < sheets_.size(); ++index) {
    collector->CollectSlottedRules(*sheets_[index].rules, cascade_order, index,
                                   sheets_[index].object);
  }
}

void ScopedRuleData::CollectMatchingCrossingRules(DeclarationCollector* collector,
                                                  uint32_t cascade_order) const {
  ScopedShadowRuleMatching context(ScopeHost(), nullptr);
  for (uint32_t index = 0; index < sheets_.size(); ++index) {
    RuleIndex* rules = sheets_[index].rules;
    if (rules->HasPendingRules()) rules->CompactPendingRules();
    collector->CollectCrossingRules(*rules, cascade_order, index, sheets_[index].object);
  }
}

bool ScopedRuleData::HasCrossingRules() const {
  for (const ActiveSheetEntry& entry : sheets_) {
    if (!entry.rules->crossing_records().empty()) return true;
  }
  return false;
}

void ScopedRuleData::Trace(GcTracer* tracer) const {
  // The scope is reached through its root node; the scope pointer itself is not handed to the
  // tracer.
  tracer->TraceMember(scope_->root_node());
  for (const ActiveSheetEntry& entry : sheets_) {
    tracer->TraceMember(entry.sheet);
    tracer->TraceMember(entry.rules);
  }
  for (const auto& [key, value] : keyframes_) tracer->TraceMember(value.second);
  for (StyleRule* rule : font_face_rules_) tracer->TraceMember(rule);
}

}  // namespace engine
