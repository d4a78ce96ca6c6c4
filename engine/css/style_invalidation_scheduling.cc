// The style state's invalidation scheduling: what a change of a class, an id, an attribute, a
// pseudo-class state, the siblings around an element or the rule sets of a scope reaches, looked
// up in the rule features and handed to the pending invalidations. Each operation fills one
// InvalidationBundle, schedules it and lets it release its references.

#include <algorithm>
#include <vector>

#include "base/check/check.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/rules/invalidation_features.h"
#include "engine/css/rules/invalidation_set.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/shadow_distribution_notes.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/shadow/shadow_slot_table.h"
#include "engine/dom/shadow/slot_element.h"

namespace engine {

namespace {

// Note: a shadow root's own mark does not restyle its tree; only an element's or the document's
// does.
bool IsSubtreeMarked(const Node& node) {
  return node.StyleChangeType() >= kNodeSubtreeStyleChange && !node.IsShadowRoot();
}

// Old classes seen again among the new ones: one bit per old class, on the stack for up to 63.
class SeenBits {
 public:
  // The bits start clear and the storage is settled here once: 63 old classes fit in the inline
  // word, while 64 switch to the heap vector.
  explicit SeenBits(uint32_t count) {
    if (count > kInlineBits) heap_.assign(count, false);
  }
  void Set(uint32_t i) {
    // An empty heap_ is the sign that the inline word is in use, so indexes here stay below 63 and
    // the shift is within the 64-bit word. An index must be below the count given to the
    // constructor.
    if (heap_.empty()) {
      inline_ |= uint64_t{1} << i;
    } else {
      heap_[i] = true;
    }
  }
  bool Get(uint32_t i) const { return heap_.empty() ? ((inline_ >> i) & 1) != 0 : heap_[i]; }

 private:
  static constexpr uint32_t kInlineBits = 63;
  uint64_t inline_ = 0;
  std::vector<bool> heap_;
};

// The element's id as the rules see it (null when it has none).
InternedString StyleIdOf(const Element& element) {
  // Elements without attributes to keep may have no store, so a null store is read as having no
  // id.
  ElementAttributeStore* store = element.attribute_store();
  if (store == nullptr || store->style_id().IsNull()) return InternedString();
  return InternedString(store->style_id());
}

// Returns a borrowed pointer to the element's own token set, or null when there is no store or no
// classes; callers must test it before reading the size.
const SharedTokenSet* ClassesOf(const Element& element) {
  ElementAttributeStore* store = element.attribute_store();
  return store != nullptr ? store->class_tokens() : nullptr;
}

// The next element after `node`'s subtree within `root`, never leaving a shadow tree.
Element* NextElementSkippingChildren(const Node& node, const Node& root) {
  // Text, comments and other non-element nodes are stepped over. Null, once the walk has run out
  // of `root`, passes through the cast unchanged.
  Node* next = TreeTraversal::NextSkippingChildren(&node, &root);
  while (next != nullptr && !next->IsElementNode()) {
    next = TreeTraversal::NextSkippingChildren(next, &root);
  }
  return static_cast<Element*>(next);
}

}  // namespace

// Merges the features of every active rule source into one set, lazily: the work is done on the
// first call after rule_features_dirty_ was set, and later calls return the cached member. The
// reference stays the same object across rebuilds, so its contents change in place at the next
// rebuild.
const InvalidationFeatureSet& StyleEngineState::RuleFeatures() {
  if (!rule_features_dirty_) return rule_features_;
  rule_features_dirty_ = false;
  // Merging only adds, so the old contents must go first; otherwise features of sheets that are no
  // longer active would linger.
  rule_features_.Reset();
  if (const RuleIndex* defaults = DefaultStyleSheets::Get().HtmlRules()) {
    rule_features_.MergeFrom(defaults->features());
  }
  auto merge_record = [this](const ScopeStyleRecord& record) {
    for (const ActiveSheetEntry& entry : record.active_sheets()) {
      // An active sheet entry can be without rules, and then contributes nothing.
      if (entry.rules != nullptr) rule_features_.MergeFrom(entry.rules->features());
    }
  };
  merge_record(*document_record_);
  for (const auto& [scope, record] : scope_records_) merge_record(*record);
  if (watched_selector_rules_ != nullptr) {
    rule_features_.MergeFrom(watched_selector_rules_->features());
  }
  return rule_features_;
}

// Answers true when scheduling for this element would be pointless: it is outside the live tree,
// the document is not in a state that takes invalidations, or a restyle that already covers the
// element is marked. The class, id, attribute and pseudo-state operations ask this before
// RuleFeatures(), so a skipped change does not pay for a rebuild.
bool StyleEngineState::ShouldSkipInvalidation(const Element& element) const {
  Document* document = element.document();
  if (document == nullptr || IsSubtreeMarked(*document)) return true;
  if (!element.IsConnected()) return true;
  int32_t state = document->lifecycle_state();
  // Both ends are inside the window: kLifecycleUpdatePending and kLifecyclePaintClean themselves
  // still allow scheduling.
  if (state < kLifecycleUpdatePending || state > kLifecyclePaintClean) return true;
  Node* parent = element.parentNode();
  if (element.IsShadowRoot() || parent == nullptr) return true;
  // Only the direct parent is looked at, not further ancestors, and the element's own mark does
  // not count. A child of a shadow root is never skipped here, since IsSubtreeMarked is false for
  // shadow roots.
  return IsSubtreeMarked(*parent);
}

void StyleEngineState::ScheduleInvalidationForPseudoState(uint32_t key, Element& element) {
  if (ShouldSkipInvalidation(element)) return;
  const InvalidationFeatureSet& features = RuleFeatures();
  KILN_CHECK(features.IsValid(), "invalidation scheduled from destroyed rule features");
  InvalidationBundle lists;
  features.CollectInvalidationSetsForKey(&lists, element, key);
  pending_invalidations_.ScheduleInvalidationSetsForNode(lists, element);
}

void StyleEngineState::ScheduleInvalidationsForClassList(const SharedTokenSet* classes,
                                                         Element& element) {
  // A null list means there are no classes to look up; ScheduleInvalidationsForClassChange relies
  // on this when it forwards new_classes unchecked.
  if (ShouldSkipInvalidation(element) || classes == nullptr) return;
  const InvalidationFeatureSet& features = RuleFeatures();
  KILN_CHECK(features.IsValid(), "invalidation scheduled from destroyed rule features");
  InvalidationBundle lists;
  for (uint32_t i = 0; i < classes->size(); ++i) {
    features.CollectForClass(&lists, element, (*classes)[i]);
  }
  pending_invalidations_.ScheduleInvalidationSetsForNode(lists, element);
}

// Looks up only the classes that differ. With old "a b" and new "b c", b matches old index 1 and
// sets that bit, c is not found and is collected, and then a is collected because bit 0 is still
// clear.
void StyleEngineState::ScheduleInvalidationsForClassChange(const SharedTokenSet* old_classes,
                                                           const SharedTokenSet* new_classes,
                                                           Element& element) {
  // With no old classes every new one is an addition, so the plain list version does the job
  // without comparing.
  if (old_classes == nullptr || old_classes->size() == 0) {
    return ScheduleInvalidationsForClassList(new_classes, element);
  }
  if (ShouldSkipInvalidation(element)) return;
  const InvalidationFeatureSet& features = RuleFeatures();
  KILN_CHECK(features.IsValid(), "invalidation scheduled from destroyed rule features");
  InvalidationBundle lists;
  // Classes in both lists change nothing: an added class is looked up, then every removed one.
  SeenBits seen(old_classes->size());
  // Null new classes count as zero, which leaves all bits clear and so treats every old class as
  // removed.
  uint32_t new_count = new_classes != nullptr ? new_classes->size() : 0;
  for (uint32_t i = 0; i < new_count; ++i) {
    const InternedString& name = (*new_classes)[i];
    bool found = false;
    // The scan goes on after a match, so each old entry equal to the name is marked and none of
    // them is later taken for a removed class.
    for (uint32_t j = 0; j < old_classes->size(); ++j) {
      if ((*old_classes)[j] != name) continue;
      seen.Set(j);
      found = true;
    }
    if (!found) features.CollectForClass(&lists, element, name);
  }
  for (uint32_t j = 0; j < old_classes->size(); ++j) {
    if (!seen.Get(j)) features.CollectForClass(&lists, element, (*old_classes)[j]);
  }
  pending_invalidations_.ScheduleInvalidationSetsForNode(lists, element);
}

void StyleEngineState::ScheduleInvalidationsForAttribute(const QualifiedName& name,
                                                         Element& element) {
  if (ShouldSkipInvalidation(element)) return;
  const InvalidationFeatureSet& features = RuleFeatures();
  KILN_CHECK(features.IsValid(), "invalidation scheduled from destroyed rule features");
  InvalidationBundle lists;
  // The lookup goes by the attribute's name alone; neither the old nor the new value is passed in,
  // so the result does not depend on them.
  features.CollectForAttribute(&lists, element, name);
  pending_invalidations_.ScheduleInvalidationSetsForNode(lists, element);
}

void StyleEngineState::ScheduleInvalidationsForIdChange(const InternedString& old_id,
                                                        const InternedString& new_id,
                                                        Element& element) {
  if (ShouldSkipInvalidation(element)) return;
  const InvalidationFeatureSet& features = RuleFeatures();
  KILN_CHECK(features.IsValid(), "invalidation scheduled from destroyed rule features");
  InvalidationBundle lists;
  // Both ids matter: rules naming the old one may stop matching and rules naming the new one may
  // start. A null or empty id names nothing and is left out, which covers adding and removing the
  // attribute.
  if (!old_id.IsNull() && !old_id.string().IsEmpty())
    features.CollectForId(&lists, element, old_id);
  if (!new_id.IsNull() && !new_id.string().IsEmpty())
    features.CollectForId(&lists, element, new_id);
  pending_invalidations_.ScheduleInvalidationSetsForNode(lists, element);
}

// Collects what the element's id, classes and attributes can affect among the siblings `distance`
// or more places after it, and hangs the result on the parent, since the affected siblings are the
// parent's children. It makes no check of its own on the parent or the lifecycle; the insertion
// and removal operations check the parent first.
void StyleEngineState::ScheduleSiblingInvalidationsForElement(Element& element, Node& parent,
                                                              uint32_t distance) {
  const InvalidationFeatureSet& features = RuleFeatures();
  InvalidationBundle lists;
  InternedString id = StyleIdOf(element);
  if (!id.IsNull() && !id.string().IsEmpty()) {
    features.CollectSiblingForId(&lists, element, id, distance);
  }
  if (const SharedTokenSet* classes = ClassesOf(element)) {
    for (uint32_t i = 0; i < classes->size(); ++i) {
      features.CollectSiblingForClass(&lists, element, (*classes)[i], distance);
    }
  }
  // AttributeEntries brings the lazily kept values (the style attribute first) up to date.
  for (const AttributeEntry& entry : element.AttributeEntries()) {
    features.CollectSiblingForAttribute(&lists, element, *entry.name.get(), distance);
  }
  if (const InvalidationSet* universal = features.universal_sibling_set()) {
    // A set that reaches two siblings is added for distances 1 and 2 and left out at 3.
    if (universal->max_direct_adjacent() >= distance) {
      auto* set = const_cast<InvalidationSet*>(universal);
      // The bundle releases a reference for each set it holds, so one is taken here. Without it,
      // that release would use up the reference that keeps the set alive in the features.
      set->AddRef();
      lists.siblings.Append(set);
    }
  }
  pending_invalidations_.ScheduleSiblingInvalidationsAsDescendants(lists, parent);
}

// Tells how many preceding siblings a child list change must look at. The flag on the parent marks
// children matched through indirect sibling rules, where any distance counts; otherwise the
// longest chain of direct adjacent selectors in the merged rules is the limit, and 0 means none.
uint32_t StyleEngineState::SiblingReach(const Node& parent) {
  NodeExtraData* extra = parent.ExtraData();
  if (extra != nullptr && extra->HasFlag(kExtraChildrenAffectedByIndirectAdjacentRules)) {
    return InvalidationSet::kUnboundedDistance;
  }
  const InvalidationFeatureSet& features = RuleFeatures();
  KILN_CHECK(features.IsValid(), "invalidation scheduled from destroyed rule features");
  return features.max_direct_adjacent_selectors();
}

namespace {

Element* PreviousElementSibling(const Element& element) {
  Node* node = element.previousSibling();
  while (node != nullptr && !node->IsElementNode()) node = node->previousSibling();
  return static_cast<Element*>(node);
}

// Children of a shadow root qualify as well as children of an element, but the document's own
// children do not. `reference` must not be null, while `parent` may be.
bool CanHoldSiblingRules(const Node* reference, const Node* parent) {
  if (reference->IsShadowRoot() || parent == nullptr) return false;
  return parent->IsElementNode() || parent->IsShadowRoot();
}

}  // namespace

// Call this once `inserted` is in the tree, as the parent is read from it. `preceding` is the
// closest element before it, or null when it comes first, and then only the inserted element's own
// features are scheduled.
void StyleEngineState::ScheduleInvalidationsForInsertion(Element* preceding, Element& inserted) {
  Node* parent = inserted.parentNode();
  if (!CanHoldSiblingRules(&inserted, parent)) return;
  uint32_t reach = SiblingReach(*parent);
  ScheduleSiblingInvalidationsForElement(inserted, *parent, 1);
  uint32_t distance = 1;
  // Each step back is one place further away. With a reach of 2, the nearest two preceding
  // elements are scheduled at distances 1 and 2 and the third ends the loop; with a reach of 0 the
  // loop does not run.
  for (Element* sibling = preceding; sibling != nullptr && distance <= reach;
       sibling = PreviousElementSibling(*sibling), ++distance) {
    ScheduleSiblingInvalidationsForElement(*sibling, *parent, distance);
    // Stops before a counted distance could equal kUnboundedDistance, which is a marker and not a
    // real number of places.
    if (distance == InvalidationSet::kUnboundedDistance - 1) break;
  }
}

void StyleEngineState::ScheduleInvalidationsForRemoval(Element* preceding, Element& removed,
                                                       Element& following) {
  // The parent comes from `following`, not from `removed`, so this also works after the removed
  // element has been unlinked.
  Node* parent = following.parentNode();
  if (!CanHoldSiblingRules(&following, parent)) return;
  uint32_t reach = SiblingReach(*parent);
  // The removed element stood directly before `following`, so its features are looked up at
  // distance 1, and those before it count from 1 too because they have moved one place closer.
  ScheduleSiblingInvalidationsForElement(removed, *parent, 1);
  uint32_t distance = 1;
  for (Element* sibling = preceding; sibling != nullptr && distance <= reach;
       sibling = PreviousElementSibling(*sibling), ++distance) {
    ScheduleSiblingInvalidationsForElement(*sibling, *parent, distance);
    if (distance == InvalidationSet::kUnboundedDistance - 1) break;
  }
}

// Adding or removing a child shifts the positions of others, so the set for position-dependent
// rules is scheduled on the parent as a descendant set. Without such rules the set is null and
// nothing is scheduled.
void StyleEngineState::ScheduleNthInvalidations(Node& parent) {
  const InvalidationFeatureSet& features = RuleFeatures();
  KILN_CHECK(features.IsValid(), "invalidation scheduled from destroyed rule features");
  const InvalidationSet* position = features.position_set();
  if (position == nullptr) return;
  InvalidationBundle lists;
  auto* set = const_cast<InvalidationSet*>(position);
  // This balances the release made by the bundle, as in the sibling case.
  set->AddRef();
  lists.descendants.Append(set);
  pending_invalidations_.ScheduleInvalidationSetsForNode(lists, parent);
}

// Reads each given rule set's own features instead of RuleFeatures(), so only the changed sheets
// are considered and the merged features are not rebuilt. Sets without type rules are passed over.
void StyleEngineState::ScheduleTypeRuleInvalidations(Node& root,
                                                     const std::vector<RuleIndex*>& rule_sets) {
  InvalidationBundle lists;
  for (RuleIndex* rules : rule_sets) {
    const InvalidationSet* type_rules = rules->features().sheet_invalidation_set();
    if (type_rules == nullptr) continue;
    // Note: the walk traces each element the type rules match when the category is on.
    auto* set = const_cast<InvalidationSet*>(type_rules);
    set->AddRef();
    lists.descendants.Append(set);
  }
  pending_invalidations_.ScheduleInvalidationSetsForNode(lists, root);
}

// Treats the element's id, classes and attributes as if all had just changed, but looks them up
// only in the given rule sets. The results from all of the sets go into one bundle and are
// scheduled together.
void StyleEngineState::ScheduleInvalidationsForRuleSets(Element& element,
                                                        const std::vector<RuleIndex*>& rule_sets) {
  InvalidationBundle lists;
  InternedString id = StyleIdOf(element);
  const SharedTokenSet* classes = ClassesOf(element);
  // The id, classes and attributes are fetched once and reused for each rule set, as they do not
  // depend on the rules.
  AttributeSpan attributes = element.AttributeEntries();
  for (RuleIndex* rules : rule_sets) {
    const InvalidationFeatureSet& features = rules->features();
    if (!id.IsNull() && !id.string().IsEmpty()) features.CollectForId(&lists, element, id);
    if (classes != nullptr) {
      for (uint32_t i = 0; i < classes->size(); ++i) {
        features.CollectForClass(&lists, element, (*classes)[i]);
      }
    }
    for (const AttributeEntry& entry : attributes) {
      features.CollectForAttribute(&lists, element, *entry.name.get());
    }
  }
  pending_invalidations_.ScheduleInvalidationSetsForNode(lists, element);
}

// Applies a change of sheets to one scope: type rules go on the root, then a shadow root's host is
// handled, then each element of the tree is matched by its own features. Callers can ask
// RuleSetChangesAreTargetable first, since rules of the kinds it refuses need the whole scope
// restyled.
void StyleEngineState::InvalidateForRuleSetChanges(NodeScope* scope,
                                                   const std::vector<RuleIndex*>& rule_sets) {
  Node* root = scope->root_node();
  if (root == nullptr) return;
  ScheduleTypeRuleInvalidations(*root, rule_sets);
  bool slotted_rules = false;
  if (root->IsShadowRoot()) {
    Element* host = static_cast<ShadowRoot*>(root)->host();
    if (host != nullptr) {
      // The host lies outside the tree walked below, yet rules in its shadow tree can style it, so
      // it is handled separately.
      ScheduleInvalidationsForRuleSets(*host, rule_sets);
      // The host's whole subtree, its shadow trees included, is restyled anyway.
      if (IsSubtreeMarked(*host)) return;
    }
    // Slotted rules are looked for only in shadow scopes; for a document the flag stays false and
    // the slot step below is skipped.
    for (RuleIndex* rules : rule_sets) slotted_rules |= rules->slotted_rules().size() != 0;
  }
  Node* node = root->firstChild();
  while (node != nullptr && !node->IsElementNode()) node = node->nextSibling();
  auto* element = static_cast<Element*>(node);
  while (element != nullptr) {
    ScheduleInvalidationsForRuleSets(*element, rule_sets);
    if (slotted_rules && IsSlotElement(element)) {
      if (SlotElement* slot = SlotElement::From(element)) {
        // Nodes assigned to a slot are not its descendants in this tree, so the walk would not
        // reach them and they are marked directly. Assigned text nodes are passed over, because
        // slotted rules match elements.
        for (Node* assigned : slot->assigned_nodes()) {
          if (assigned->IsElementNode()) {
            assigned->MarkForStyleRecalc(kNodeLocalStyleChange, "slotted rules changed");
          }
        }
      }
    }
    // Below an element already marked for a subtree restyle there is nothing to add, so the walk
    // jumps past its children. The mark is tested after the element has been handled, so a mark
    // set meanwhile counts too.
    element = IsSubtreeMarked(*element) ? NextElementSkippingChildren(*element, *root)
                                        : TreeTraversal::NextElementWithin(element, root);
  }
}

// Tells whether InvalidateForRuleSetChanges is precise enough for these sets. One set that fails a
// test decides for all of them, and an empty list gives true. Slotted rules are not among the
// tests, because that function marks the assigned elements itself.
bool StyleEngineState::RuleSetChangesAreTargetable(const std::vector<RuleIndex*>& rule_sets) {
  for (const RuleIndex* rules : rule_sets) {
    const InvalidationFeatureSet& features = rules->features();
    // Rules whose subjects give no feature, rules that reach across tree scopes and rules that
    // act other than by matching elements (animations, fonts, pages) restyle the scope whole.
    if (features.needs_full_recalc_for_sheet_change() || rules->HasPendingRules() ||
        rules->refused_rules() != 0 || rules->keyframes_rules().size() != 0 ||
        rules->font_face_rules().size() != 0 || rules->page_rules().size() != 0 ||
        rules->host_rules().size() != 0 || rules->deep_rules().size() != 0 ||
        rules->shadow_rules().size() != 0 || rules->crossing_records().size() != 0 ||
        rules->cue_rules().size() != 0 || features.uses_first_line_rules()) {
      return false;
    }
  }
  return true;
}

}  // namespace engine
