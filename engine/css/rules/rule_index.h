// RuleIndex: the style rules of a sheet (its imports and the media blocks that apply included)
// in buckets keyed by the most selective feature of each selector's subject compound (id, then
// class, then a named pseudo-element, then a few pseudo-classes, then the tag), so that style
// resolution runs the matcher only on rules whose key an element has. Every selector becomes an
// IndexedRule carrying what matching needs: specificity, order, classification bits.
//
//   RuleIndex* index = RuleIndex::Create();
//   index->AddRulesFromSheet(*sheet, evaluator, 0);
//   index->CompactPendingRules();                       // pending buckets become arrays
//   const IndexedRule* rules = index->ClassRules(name);   // ends at the record with bit 13
//
// Rules added after a compaction wait in pending lists until the next one. A selector that starts
// past the 13-bit index field, or a rule past the 18-bit position field, is refused (logged),
// never wrapped. Collected; main thread.

#ifndef ENGINE_CSS_RULES_RULE_INDEX_H_
#define ENGINE_CSS_RULES_RULE_INDEX_H_

#include <stdint.h>

#include <unordered_map>

#include "engine/css/rules/invalidation_features.h"
#include "engine/css/rules/style_rule.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class ParsedStyleSheet;
class ParsedMediaQueryList;

// Answers media queries for the medium being styled. The results of the viewport- and
// device-dependent expressions evaluated on the way are appended to the lists given (either may
// be null), so that a later change of the viewport or the device can be checked against them.
class MediaQueryEvaluator {
 public:
  virtual ~MediaQueryEvaluator() = default;
  virtual bool Evaluate(const ParsedMediaQueryList& list, BufferVector<MediaQueryResult>* viewport,
                        BufferVector<MediaQueryResult>* device) const = 0;
};

struct IndexedRule {
  static constexpr uint32_t kSelectorIndexBits = 13;
  static constexpr uint32_t kMaxSelectorIndex = (1u << kSelectorIndexBits) - 1;
  static constexpr uint32_t kLastInBucket = 1u << 13;
  static constexpr uint32_t kPositionShift = 14;
  static constexpr uint32_t kMaxPosition = (1u << 18) - 1;

  StyleRuleStyle* rule = nullptr;
  // Bits 0-12: the selector's first record in the rule's array; 13: last of its bucket; 14-31:
  // position (the order in which the index received it).
  uint32_t selector_word = 0;
  // Bits 0-23 specificity, 24 uncommon attribute, 25-26 link match kind, 27 bit 0 of the add
  // flags, 28-29 restriction kind.
  uint32_t property_word = 0;
  // Hashes of required ancestors for fast rejection, ended by 0.
  uint32_t ancestor_hashes[4] = {};

  void Init(StyleRuleStyle* rule, uint32_t selector_index, uint32_t position, uint32_t flags);
  uint32_t selector_index() const { return selector_word & kMaxSelectorIndex; }
  uint32_t position() const { return selector_word >> kPositionShift; }
  bool IsLastInBucket() const { return (selector_word & kLastInBucket) != 0; }
  uint32_t specificity() const { return property_word & 0xFFFFFF; }
  bool has_uncommon_attribute() const { return (property_word >> 24) & 1; }
  uint32_t link_match_kind() const { return (property_word >> 25) & 3; }
  uint32_t restriction_kind() const { return (property_word >> 28) & 3; }
  const Selector& selector() const { return rule->selectors().First()[selector_index()]; }
};
static_assert(sizeof(IndexedRule) == 32, "an indexed rule is 32 bytes");

struct DeferredRuleEntry {
  StyleRuleStyle* rule;
  uint32_t selector_index;
  uint32_t flags;
};

// Whether a selector's subject compound tests an attribute other than the common ones (or any
// attribute further left).
bool SelectorHasUncommonAttribute(const Selector* first);
// 1 for cue selectors, 2 for a first-letter subject, else 0.
uint32_t SelectorRestrictionKind(const Selector* first);

class RuleIndex {
 public:
  static RuleIndex* Create();

  void AddRulesFromSheet(const ParsedStyleSheet& sheet, const MediaQueryEvaluator& evaluator,
                         uint32_t flags);
  void AddChildRules(const StyleRuleVector& rules, const MediaQueryEvaluator& evaluator,
                     uint32_t flags);
  // False when the rule is refused (a selector index or position past its field, or a selector
  // the invalidation features refuse; that one still uses up its position).
  bool AddRule(StyleRuleStyle* rule, uint32_t selector_index, uint32_t flags);
  // Moves the pending buckets into the final arrays (most recently added first).
  void CompactPendingRules();

  // A bucket array (ends at the record with bit 13), or null. Tag buckets are keyed by the
  // lower-case name.
  const IndexedRule* IdRules(const InternedString& id) const { return Find(id_rules_, id); }
  const IndexedRule* ClassRules(const InternedString& name) const {
    return Find(class_rules_, name);
  }
  const IndexedRule* TagRules(const InternedString& name) const { return Find(tag_rules_, name); }
  const IndexedRule* PseudoElementRules(const InternedString& name) const {
    return Find(pseudo_element_rules_, name);
  }
  const BufferVector<IndexedRule>& link_rules() const { return link_rules_; }
  const BufferVector<IndexedRule>& cue_rules() const { return cue_rules_; }
  const BufferVector<IndexedRule>& focus_rules() const { return focus_rules_; }
  const BufferVector<IndexedRule>& placeholder_rules() const { return placeholder_rules_; }
  const BufferVector<IndexedRule>& universal_rules() const { return universal_rules_; }
  const BufferVector<IndexedRule>& host_rules() const { return host_rules_; }
  const BufferVector<StyleRule*>& page_rules() const { return page_rules_; }
  const BufferVector<StyleRule*>& font_face_rules() const { return font_face_rules_; }
  const BufferVector<StyleRule*>& keyframes_rules() const { return keyframes_rules_; }
  const BufferVector<DeferredRuleEntry>& deep_rules() const { return deep_rules_; }
  const BufferVector<DeferredRuleEntry>& shadow_rules() const { return shadow_rules_; }
  const BufferVector<DeferredRuleEntry>& slotted_rules() const { return slotted_rules_; }
  // The same ::slotted() selectors as records for matching, in their order (positions of their
  // own: they are only ever sorted among themselves).
  const BufferVector<IndexedRule>& slotted_records() const { return slotted_records_; }
  // The rules that cross into shadow trees below their scope (the deep and shadow-piercing
  // combinators) as records for matching, in their order.
  const BufferVector<IndexedRule>& crossing_records() const { return crossing_records_; }
  bool HasPendingRules() const { return has_pending_; }
  uint32_t position_counter() const { return position_; }
  // How many rules were refused for a field limit.
  uint32_t refused_rules() const { return refused_; }
  // The invalidation features of every indexed selector.
  const InvalidationFeatureSet& features() const { return features_; }
  InvalidationFeatureSet& features() { return features_; }

  void Trace(GcTracer* tracer) const;

  // Tests: where the next rule's position starts.
  void SetPositionForTesting(uint32_t position) { position_ = position; }

 private:
  struct Bucket {
    InternedString key;
    BufferVector<IndexedRule> final_rules;
    BufferVector<IndexedRule> pending;  // in the order added
  };
  using BucketMap = std::unordered_map<const RefStringRecord*, Bucket>;

  // Evaluates `media`, recording its dependent results in the feature set.
  bool EvaluateRecording(const MediaQueryEvaluator& evaluator, const ParsedMediaQueryList& media);
  static const IndexedRule* Find(const BucketMap& map, const InternedString& key);
  static void AddToMap(BucketMap* map, const RefString& key, const IndexedRule& record);
  static void CompactMap(BucketMap* map);
  static void TraceMap(const BucketMap& map, GcTracer* tracer);
  void BucketRecord(const IndexedRule& record);

  BucketMap id_rules_;
  BucketMap class_rules_;
  BucketMap tag_rules_;
  BucketMap pseudo_element_rules_;
  BufferVector<IndexedRule> link_rules_;
  BufferVector<IndexedRule> cue_rules_;
  BufferVector<IndexedRule> focus_rules_;
  BufferVector<IndexedRule> placeholder_rules_;
  BufferVector<IndexedRule> universal_rules_;
  BufferVector<IndexedRule> host_rules_;
  BufferVector<StyleRule*> page_rules_;
  BufferVector<StyleRule*> font_face_rules_;
  BufferVector<StyleRule*> keyframes_rules_;
  BufferVector<DeferredRuleEntry> deep_rules_;
  BufferVector<DeferredRuleEntry> shadow_rules_;
  BufferVector<DeferredRuleEntry> slotted_rules_;
  BufferVector<IndexedRule> slotted_records_;
  BufferVector<IndexedRule> crossing_records_;
  InvalidationFeatureSet features_;
  uint32_t position_ = 0;
  uint32_t refused_ = 0;
  bool has_pending_ = false;
};

}  // namespace engine

#endif  // ENGINE_CSS_RULES_RULE_INDEX_H_
