#include "engine/css/resolver/declaration_collector.h"

#include <algorithm>

#include "engine/css/rules/rule_index.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/ancestor_filter.h"
#include "engine/css/selectors/selector_matcher.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/heap/ascii_case.h"

namespace engine {

DeclarationCollector::DeclarationCollector(const Element& element, const AncestorFilter* filter,
                                           MatchedDeclarationList* list)
    : element_(element), filter_(filter), list_(list) {}

void DeclarationCollector::CollectBucket(const IndexedRule* rules, uint32_t count,
                                         uint32_t cascade_order, uint32_t sheet_index,
                                         StyleSheet* sheet) {
  if (rules == nullptr) return;
  // count 0: a bucket array that ends at its last-in-bucket record.
  for (uint32_t i = 0;; ++i) {
    if (count != 0 && i == count) return;
    const IndexedRule& rule = rules[i];
    if (filter_ != nullptr && !filter_->MayMatch(rule.ancestor_hashes)) {
      ++rejected_;
    } else {
      ++matcher_runs_;
      if (SelectorMatcher::Match(&rule.selector(), element_) == kSelectorMatches) {
        ++matched_count_;
        batch_.push_back({&rule, cascade_order, sheet_index, sheet});
      }
    }
    if (count == 0 && rule.IsLastInBucket()) return;
  }
}

void DeclarationCollector::CollectMatchingRules(const RuleIndex& rules, uint32_t cascade_order,
                                                uint32_t sheet_index, StyleSheet* sheet) {
  if (ElementAttributeStore* store = element_.attribute_store()) {
    if (!store->style_id().IsEmpty()) {
      CollectBucket(rules.IdRules(InternedString(store->style_id())), 0, cascade_order, sheet_index,
                    sheet);
    }
    if (SharedTokenSet* classes = store->class_tokens()) {
      for (uint32_t i = 0; i < classes->size(); ++i) {
        CollectBucket(rules.ClassRules((*classes)[i]), 0, cascade_order, sheet_index, sheet);
      }
    }
  }
  // An element of a built-in shadow tree is styled by the rules that name its part, which match
  // through its host; the ancestor filter, which sees the element's own tree, has no say.
  RefString part = element_.ShadowPartName();
  if (!part.IsEmpty()) {
    const AncestorFilter* filter = filter_;
    filter_ = nullptr;
    CollectBucket(rules.PseudoElementRules(InternedString(part)), 0, cascade_order, sheet_index,
                  sheet);
    filter_ = filter;
  }
  // Tag buckets are keyed in lower case (see RuleIndex); the matcher decides on case.
  CollectBucket(rules.TagRules(InternedString(AsciiLowerCase(element_.localName().string()))), 0,
                cascade_order, sheet_index, sheet);
  auto run = [&](const BufferVector<IndexedRule>& records) {
    if (!records.empty())
      CollectBucket(records.data(), records.size(), cascade_order, sheet_index, sheet);
  };
  if (SelectorMatcher::IsLink(element_)) run(rules.link_rules());
  run(rules.focus_rules());
  run(rules.universal_rules());
}

void DeclarationCollector::CollectHostRules(const RuleIndex& rules, uint32_t cascade_order,
                                            uint32_t sheet_index, StyleSheet* sheet) {
  const BufferVector<IndexedRule>& records = rules.host_rules();
  if (!records.empty())
    CollectBucket(records.data(), records.size(), cascade_order, sheet_index, sheet);
}

void DeclarationCollector::CollectSlottedRules(const RuleIndex& rules, uint32_t cascade_order,
                                               uint32_t sheet_index, StyleSheet* sheet) {
  const BufferVector<IndexedRule>& records = rules.slotted_records();
  if (records.empty()) return;
  const AncestorFilter* filter = filter_;
  filter_ = nullptr;
  CollectBucket(records.data(), records.size(), cascade_order, sheet_index, sheet);
  filter_ = filter;
}

void DeclarationCollector::CollectCrossingRules(const RuleIndex& rules, uint32_t cascade_order,
                                                uint32_t sheet_index, StyleSheet* sheet) {
  const BufferVector<IndexedRule>& records = rules.crossing_records();
  if (records.empty()) return;
  const AncestorFilter* filter = filter_;
  filter_ = nullptr;
  CollectBucket(records.data(), records.size(), cascade_order, sheet_index, sheet);
  filter_ = filter;
}

void DeclarationCollector::SortBatch() {
  std::sort(batch_.begin(), batch_.end(), [](const MatchedRule& a, const MatchedRule& b) {
    if (a.cascade_order != b.cascade_order) return a.cascade_order < b.cascade_order;
    if (a.rule->specificity() != b.rule->specificity()) {
      return a.rule->specificity() < b.rule->specificity();
    }
    if (a.sheet_index != b.sheet_index) return a.sheet_index < b.sheet_index;
    return a.rule->position() < b.rule->position();
  });
}

void DeclarationCollector::SortAndTakeRules(std::vector<const StyleRuleStyle*>* rules) {
  SortBatch();
  for (const MatchedRule& matched : batch_) {
    // A rule whose list has several matching selectors is taken once, where it first matched.
    if (std::find(rules->begin(), rules->end(), matched.rule->rule) == rules->end()) {
      rules->push_back(matched.rule->rule);
    }
  }
  batch_.clear();
}

void DeclarationCollector::SortAndTransfer() {
  SortBatch();
  for (const MatchedRule& matched : batch_) {
    // Links keep the link states their selector allows (the cascade applies a visited-only
    // rule to the visited colours alone). Another element has one style for both: a rule that
    // only a visited link above it would make (`:visited span`) is left out, since applying it
    // would style the element as if every link were visited.
    uint32_t link_kind = kLinkMatchAll;
    const uint32_t allowed = matched.rule->link_match_kind();
    if (SelectorMatcher::IsLink(element_) && allowed != 0) {
      link_kind = allowed;
    } else if (allowed == kLinkMatchVisited) {
      continue;
    }
    list_->Append(matched.rule->rule->properties(), link_kind, kAllowedAllProperties);
    if (records_matched_rules_) matched_rules_.push_back({matched.rule->rule, matched.sheet});
  }
  batch_.clear();
}

}  // namespace engine
