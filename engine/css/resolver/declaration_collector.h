// DeclarationCollector: matches rule sets against one element and hands the matching rules'
// property sets to a MatchedDeclarationList in cascade order. Rules are gathered in batches: a
// batch collects from one or more rule sets (each request with a cascade order and the sheet's
// index), is sorted by cascade order, then specificity, then sheet index, then the rule's
// position in its set, and is transferred to the list in that order.
//
//   MatchedDeclarationList list;
//   DeclarationCollector collector(*element, &filter, &list);
//   collector.ClearBatch();
//   collector.CollectMatchingRules(*rules, /*cascade_order=*/0, /*sheet_index=*/0);
//   collector.SortAndTransfer();
//
// Only the buckets an element can hit are walked: its id, each of its classes, its tag, the link
// and focus rules and the universal rules. With an ancestor filter, a rule whose required
// ancestors are missing from the filter's path is skipped without running the matcher.
// Element matching never matches a pseudo-element (those rule buckets are not walked). Lives on
// the stack of one resolution; main thread.

#ifndef ENGINE_CSS_RESOLVER_DECLARATION_COLLECTOR_H_
#define ENGINE_CSS_RESOLVER_DECLARATION_COLLECTOR_H_

#include <stdint.h>

#include <vector>

#include "engine/css/resolver/matched_declaration_list.h"

namespace engine {

class AncestorFilter;
class Element;
class PropertySet;
class RuleIndex;
class StyleRuleStyle;
class StyleSheet;
struct IndexedRule;

// A rule the collector transferred, with the sheet object it came from (null for rules of no
// sheet object: the default sheet, injected sheets).
struct MatchedRuleRecord {
  const StyleRuleStyle* rule = nullptr;
  StyleSheet* sheet = nullptr;
};

class DeclarationCollector {
 public:
  // `filter` may be null (no fast rejection); it must describe the element's ancestors.
  DeclarationCollector(const Element& element, const AncestorFilter* filter,
                       MatchedDeclarationList* list);
  DeclarationCollector(const DeclarationCollector&) = delete;
  DeclarationCollector& operator=(const DeclarationCollector&) = delete;

  const Element& element() const { return element_; }
  MatchedDeclarationList* list() const { return list_; }

  void ClearBatch() { batch_.clear(); }
  // Adds the rules of `rules` that match the element to the batch. `sheet` is the sheet object
  // the rules came from (null: none), kept for the matched-rule records.
  void CollectMatchingRules(const RuleIndex& rules, uint32_t cascade_order, uint32_t sheet_index,
                            StyleSheet* sheet = nullptr);
  // Adds the host rules of `rules` (those whose subject compound starts with :host or
  // :host-context()) that match the element.
  void CollectHostRules(const RuleIndex& rules, uint32_t cascade_order, uint32_t sheet_index,
                        StyleSheet* sheet = nullptr);
  // Adds the ::slotted() rules of `rules` that match the element (inside a slotted-rule context,
  // see ScopedShadowRuleMatching). The ancestor filter is not asked: the rest of such a selector
  // matches from the slot, whose ancestors are not the element's.
  void CollectSlottedRules(const RuleIndex& rules, uint32_t cascade_order, uint32_t sheet_index,
                           StyleSheet* sheet = nullptr);
  // Adds the rules of `rules` that cross into shadow trees (deep and shadow-piercing
  // combinators) and match the element. The ancestor filter is not asked: such a selector's
  // ancestors may lie in trees further out.
  void CollectCrossingRules(const RuleIndex& rules, uint32_t cascade_order, uint32_t sheet_index,
                            StyleSheet* sheet = nullptr);
  void SortAndTransfer();
  // Sorts the batch like SortAndTransfer but appends its rules themselves to `rules` (each rule
  // once), leaving the list alone.
  void SortAndTakeRules(std::vector<const StyleRuleStyle*>* rules);
  // Appends one set directly; a set that is not cacheable makes the list uncacheable.
  void AddDeclarations(const PropertySet* properties, bool cacheable) {
    list_->AddDeclarations(properties, cacheable);
  }

  // With recording on, SortAndTransfer also appends each rule it transfers, with its sheet, to
  // the matched-rule records, in the order of the list.
  void set_records_matched_rules(bool on) { records_matched_rules_ = on; }
  const std::vector<MatchedRuleRecord>& matched_rules() const { return matched_rules_; }

  // Set while the default origin is collected.
  bool matching_default_rules = false;
  // The element is styled for printed output: the default origin takes the printed-output rules.
  bool print_media = false;
  // Set when the element's direction comes from its content (dir=auto).
  bool auto_direction = false;
  // How many rules the filter skipped and how many ran the matcher (for tests and statistics).
  uint32_t rejected_by_filter() const { return rejected_; }
  uint32_t matcher_runs() const { return matcher_runs_; }
  // How many of those runs matched.
  uint32_t matched_rules_count() const { return matched_count_; }

 private:
  struct MatchedRule {
    const IndexedRule* rule;
    uint32_t cascade_order;
    uint32_t sheet_index;
    StyleSheet* sheet;
  };
  // Walks one bucket array (ended by its last-in-bucket record) or one plain run of records.
  void SortBatch();
  void CollectBucket(const IndexedRule* rules, uint32_t count, uint32_t cascade_order,
                     uint32_t sheet_index, StyleSheet* sheet);

  const Element& element_;
  const AncestorFilter* filter_;
  MatchedDeclarationList* list_;
  std::vector<MatchedRule> batch_;
  std::vector<MatchedRuleRecord> matched_rules_;
  bool records_matched_rules_ = false;
  uint32_t rejected_ = 0;
  uint32_t matcher_runs_ = 0;
  uint32_t matched_count_ = 0;
};

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_DECLARATION_COLLECTOR_H_
