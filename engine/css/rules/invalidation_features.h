// InvalidationFeatureSet: what the style engine knows about a group of style rules for style
// invalidation. For every class, id, attribute name and pseudo-class that a rule's selector
// names, it holds the InvalidationSet of the elements to restyle when that feature changes on an
// element; beside the maps, a universal sibling set (sibling features behind compounds with no
// key), the position set (the structural pseudo-classes share one), the sheet invalidation set
// (tags of subject compounds without class, id or attribute) and summary data: sibling-sensitive
// rules, rules with uncommon attribute selectors, media-query results and a few flags.
//
//   InvalidationFeatureSet features;                      // valid from construction
//   if (!features.AddRule(indexed_rule)) ...              // refused: the rule is not indexed
//   InvalidationBundle lists;
//   features.CollectForClass(&lists, element, InternedString("item"));
//   ... schedule lists.descendants and lists.siblings ...
//
// A rule index's set grows while its rules are added and is then read; a merged set (document or
// scope) is refilled with Reset and MergeFrom. The set owns one reference to each of its
// InvalidationSets; an InvalidationBundle owns one reference to each set it holds. The rule
// references point into the collected heap and are traced by the owner (Trace). AddRule,
// MergeFrom, Reset and Destroy trap on a destroyed set; merging a set into itself, null or empty
// names, and a dead set met by any lookup trap too. Main thread only.

#ifndef ENGINE_CSS_RULES_INVALIDATION_FEATURES_H_
#define ENGINE_CSS_RULES_INVALIDATION_FEATURES_H_

#include <stdint.h>

#include "engine/css/media/media_query.h"
#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/rules/invalidation_set.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class Element;
class QualifiedName;
class Selector;
class StyleRuleStyle;
struct IndexedRule;
struct SelectorFeatures;

// A rule the feature set remembers: the rule, its selector's first record, the add flag of its
// indexed record.
struct RuleReference {
  StyleRuleStyle* rule = nullptr;
  uint32_t selector_index = 0;
  uint8_t flags = 0;
};

// The sets a lookup found (descendant sets, then sibling sets), each holding one reference
// released with the bundle.
struct InvalidationBundle {
  InvalidationBundle() = default;
  InvalidationBundle(const InvalidationBundle&) = delete;
  InvalidationBundle& operator=(const InvalidationBundle&) = delete;
  ~InvalidationBundle();

  BufferVector<InvalidationSet*> descendants;
  BufferVector<InvalidationSet*> siblings;
};

class InvalidationFeatureSet {
 public:
  InvalidationFeatureSet() = default;
  InvalidationFeatureSet(const InvalidationFeatureSet&) = delete;
  InvalidationFeatureSet& operator=(const InvalidationFeatureSet&) = delete;
  ~InvalidationFeatureSet();

  // Collects the features of one indexed selector; false when its :host or :host-context stands
  // where it can never match (the rule index then leaves the rule out).
  [[nodiscard]] bool AddRule(const IndexedRule& rule);
  // Folds `source`'s maps, sets, flags, rule lists and media results into this set; the sheet
  // invalidation data is not merged.
  void MergeFrom(const InvalidationFeatureSet& source);
  // Empties the set for refilling (the sheet invalidation data stays).
  void Reset();
  // Releases everything; the set is dead afterwards (the destructor calls it when needed).
  void Destroy();
  bool IsValid() const { return valid_; }

  // The set of a simple selector's feature, created when missing, of the sibling kind when
  // `sibling`; null for selectors that have no set (tags, most pseudo-elements and -classes).
  InvalidationSet* EnsureSetForSimpleSelector(const Selector& entry, bool sibling);

  // What changes of one feature of `element` invalidate. A sibling set found by a plain lookup
  // goes to the sibling list, its own-descendants set (when present) to the descendant list.
  void CollectForClass(InvalidationBundle* lists, Element& element,
                       const InternedString& class_name) const;
  void CollectForId(InvalidationBundle* lists, Element& element, const InternedString& id) const;
  // Found by the attribute's local name, whatever its prefix and namespace.
  void CollectForAttribute(InvalidationBundle* lists, Element& element,
                           const QualifiedName& attribute) const;
  void CollectInvalidationSetsForKey(InvalidationBundle* lists, Element& element,
                                     uint32_t pseudo_type) const;
  // The sibling sets that reach `distance` siblings (an unbounded set reaches every one).
  void CollectSiblingForClass(InvalidationBundle* lists, Element& element,
                              const InternedString& class_name, uint32_t distance) const;
  void CollectSiblingForId(InvalidationBundle* lists, Element& element, const InternedString& id,
                           uint32_t distance) const;
  void CollectSiblingForAttribute(InvalidationBundle* lists, Element& element,
                                  const QualifiedName& attribute, uint32_t distance) const;

  // Read access (null when absent).
  const InvalidationSet* ClassSet(const InternedString& name) const;
  const InvalidationSet* IdSet(const InternedString& id) const;
  const InvalidationSet* AttributeSet(const InternedString& local_name) const;
  const InvalidationSet* PseudoSet(uint32_t pseudo_type) const;
  const InvalidationSet* universal_sibling_set() const { return universal_sibling_set_; }
  const InvalidationSet* position_set() const { return position_set_; }
  const InvalidationSet* sheet_invalidation_set() const { return sheet_invalidation_set_; }
  uint32_t class_count() const { return classes_.size(); }
  uint32_t id_count() const { return ids_.size(); }
  uint32_t attribute_count() const { return attributes_.size(); }
  uint32_t pseudo_count() const { return pseudos_.size(); }
  // Some rule uses ::first-line; some rule uses :window-inactive.
  bool uses_first_line_rules() const { return uses_first_line_; }
  bool uses_window_inactive_selector() const { return uses_window_inactive_; }
  // Some rule's subject compound gives no feature a sheet change could be limited to.
  bool needs_full_recalc_for_sheet_change() const { return needs_full_recalc_; }
  uint32_t max_direct_adjacent_selectors() const { return max_direct_adjacent_; }
  const BufferVector<RuleReference>& sibling_rules() const { return sibling_rules_; }
  const BufferVector<RuleReference>& uncommon_attribute_rules() const {
    return uncommon_attribute_rules_;
  }
  const BufferVector<MediaQueryResult>& viewport_dependent_results() const {
    return viewport_results_;
  }
  const BufferVector<MediaQueryResult>& device_dependent_results() const { return device_results_; }
  void AddViewportDependentResult(const MediaQueryResult& result);
  void AddDeviceDependentResult(const MediaQueryResult& result);
  // The lists media query evaluation records into (ParsedMediaQueryList::Evaluate).
  BufferVector<MediaQueryResult>* mutable_viewport_dependent_results() {
    return &viewport_results_;
  }
  BufferVector<MediaQueryResult>* mutable_device_dependent_results() { return &device_results_; }

  // Traces the rules of both rule lists.
  void Trace(GcTracer* tracer) const;

 private:
  // Values are holder slots owning one reference each.
  using NameMap = InternedStringHashMap<InvalidationSet*>;
  // Note: bucket arrays start zeroed, so 0 is the empty key; pseudo type 0 (unknown) never has a
  // set.
  using PseudoMap = OpenHashTable<IntegerKeyTraits<uint32_t>, InvalidationSet*>;
  struct SelectorMetadata;

  void CheckValid() const;
  static InvalidationSet** EnsureNameSlot(NameMap* map, const InternedString& name);
  static const InvalidationSet* FindIn(const NameMap& map, const InternedString& name);
  template <typename Map>
  static void ReleaseMap(Map* map);
  InvalidationSet** EnsurePseudoSlot(uint32_t pseudo_type);
  void ReleaseMaps();

  bool CollectSelectorMetadata(const Selector* first, SelectorMetadata* metadata) const;
  void CollectInvalidationFeatures(const IndexedRule& rule);
  bool ExtractNestedFeatures(const Selector& entry, SelectorFeatures* features, bool subject);
  bool ExtractNestedCompoundFeatures(const Selector* first, SelectorFeatures* features,
                                     bool subject, uint32_t outer_pseudo_type);
  // Walks one compound as the subject walk does (the sibling features of a sibling combinator);
  // returns the compound's last record or null when a forcing record ended the walk.
  const Selector* ExtractCompoundFeatures(const Selector* first, SelectorFeatures* features,
                                          bool subject);
  void AddFeaturesToSets(const Selector* first, SelectorFeatures* siblings,
                         SelectorFeatures* descendants);
  const Selector* AddFeaturesForCompound(const Selector* first, SelectorFeatures* siblings,
                                         SelectorFeatures* descendants);
  void AddFeaturesForSimpleSelector(const Selector& entry, SelectorFeatures* siblings,
                                    SelectorFeatures* descendants);
  void AddFeaturesForNestedLists(const Selector& entry, SelectorFeatures* siblings,
                                 SelectorFeatures* descendants);
  void UpdateFeaturesForCombinator(const Selector& last, const Selector* compound,
                                   SelectorFeatures* local, SelectorFeatures** siblings,
                                   SelectorFeatures* descendants);
  static void AddFeaturesToSet(InvalidationSet* set, const SelectorFeatures& features);
  void AddFeaturesToUniversalSiblingSet(SelectorFeatures* siblings, SelectorFeatures* descendants);
  void AddSheetInvalidationFeatures(const SelectorFeatures& features);
  void AddContentAttributeFeatures(const StyleRuleStyle& rule);

  // Lookup workers.
  static void AppendFound(BufferVector<InvalidationSet*>* list, InvalidationSet* set,
                          Element& element, int32_t reason, const RefString& name);
  static void CollectPlain(InvalidationBundle* lists, const InvalidationSet* set, Element& element,
                           int32_t reason, const RefString& name);
  static void CollectSibling(InvalidationBundle* lists, const InvalidationSet* set,
                             Element& element, int32_t reason, const RefString& name,
                             uint32_t distance);

  bool uses_first_line_ = false;
  bool uses_window_inactive_ = false;
  bool needs_full_recalc_ = false;
  uint32_t max_direct_adjacent_ = 0;
  NameMap classes_;
  NameMap attributes_;
  NameMap ids_;
  PseudoMap pseudos_;
  InvalidationSet* universal_sibling_set_ = nullptr;
  InvalidationSet* position_set_ = nullptr;
  InvalidationSet* sheet_invalidation_set_ = nullptr;
  BufferVector<RuleReference> sibling_rules_;
  BufferVector<RuleReference> uncommon_attribute_rules_;
  BufferVector<MediaQueryResult> viewport_results_;
  BufferVector<MediaQueryResult> device_results_;
  bool valid_ = true;
};

}  // namespace engine

#endif  // ENGINE_CSS_RULES_INVALIDATION_FEATURES_H_
