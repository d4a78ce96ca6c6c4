/*
 * Turns the selectors of rules into invalidation sets, found by the class, id, attribute or
 * pseudo-class whose change can alter a match. AddRule first vets and measures a selector, then
 * gathers the names of its subject compound into a SelectorFeatures and writes them into the sets
 * of the compounds to the left. A selector is an array of records with the subject compound first,
 * walked by increment up to the record marked last. The maps own references to their sets until
 * Reset or Destroy, and after Destroy the object can no longer be filled or merged.
 */
#include "engine/css/rules/invalidation_features.h"

#include <utility>

#include "base/check/check.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/names/qualified_name.h"

namespace engine {

namespace {

constexpr uint32_t kUnbounded = InvalidationSet::kUnboundedDistance;

// Flag bit 21 of a record: the relation to its right crosses into a shadow tree's slots.
bool HasMark(const Selector& entry) { return entry.HasRelationMark(); }

// A record's relation tells how it joins the next record, and kRelationSubSelector means that both
// are in one compound. In .a.b > .c the walk ends a compound at .c, whose relation is the child
// combinator, then takes both classes as the second one.
bool EndsCompound(const Selector& entry) {
  return entry.IsLastInComplexSelector() || entry.relation() != kRelationSubSelector;
}

// ::first-line, ::first-letter and :host-context() make the whole subtree depend on the feature.
bool IsForcing(const Selector& entry) {
  if (entry.match() != kMatchPseudoClass && entry.match() != kMatchPseudoElement) return false;
  uint32_t pseudo = entry.pseudo_type();
  return pseudo == kPseudoFirstLine || pseudo == kPseudoFirstLetter || pseudo == kPseudoHostContext;
}

// The last test is a range over the pseudo type values, so their order matters: a type placed
// between kPseudoNthChild and kPseudoNthLastOfType would count as positional too.
bool IsPositionPseudo(uint32_t pseudo) {
  return pseudo == kPseudoFirstOfType || pseudo == kPseudoLastOfType ||
         pseudo == kPseudoOnlyOfType ||
         (pseudo >= kPseudoNthChild && pseudo <= kPseudoNthLastOfType);
}

// The pseudo-classes whose state changes are looked up by type.
bool IsKeyedPseudo(uint32_t pseudo) {
  // A type that gets false here has no set of its own, and its nested selector list, if any, is
  // looked at instead. The default arm tests ranges of values, so a type added inside one of them
  // becomes keyed without an edit here.
  switch (pseudo) {
    case kPseudoEmpty:
    case kPseudoFirstChild:
    case kPseudoLastChild:
    case kPseudoOnlyChild:
    case kPseudoLink:
    case kPseudoVisited:
    case kPseudoLang:
    case kPseudoUnresolved:
    case kPseudoDefined:
    case kPseudoPlaying:
    case kPseudoPaused:
    case kPseudoModal:
      return true;
    default:
      return (pseudo >= kPseudoAnyLink && pseudo <= kPseudoEnabled) ||
             (pseudo >= kPseudoDefault && pseudo <= kPseudoTarget) ||
             (pseudo >= kPseudoInRange && pseudo <= kPseudoFullScreenAncestor);
  }
}

// Steps the sibling distance over one more combinator. Starting from 0, one + gives 1 and a second
// gives 2, while ~ gives kUnbounded, which a further + leaves as it is.
uint32_t AdvanceDistance(uint32_t distance, uint32_t relation) {
  if (distance == kUnbounded) return kUnbounded;
  return relation == kRelationDirectAdjacent ? distance + 1 : kUnbounded;
}

// These names become map keys and set entries, so a null or empty one stops the program here
// instead of getting into the tables.
InternedString CheckedName(const RefString& name, const char* what) {
  KILN_CHECK(!name.IsNull() && name.Length() != 0, what);
  return InternedString(name);
}

// Only the local name is used, which matches the lookups: they search by local name as well.
InternedString AttributeLocalName(const Selector& entry) {
  return CheckedName(entry.extra_data()->attribute()->local_name().string(),
                     "attribute selector without a name");
}

}  // namespace

// What a walk over a compound (or a run of them) collected.
struct SelectorFeatures {
  // Names an element can be recognised by. They are alternatives that widen a set: both .x and .y
  // end up in it when a nested list offers the two.
  BufferVector<InternedString> classes;
  BufferVector<InternedString> attributes;
  BufferVector<InternedString> ids;
  BufferVector<InternedString> tag_names;
  uint32_t distance = 0;       // sibling distance; kUnbounded for a subsequent-sibling combinator
  bool tree_boundary = false;  // a vendor or internal pseudo-element
  bool scan_declarations = false;  // ::before or ::after: content may read attributes
  bool insertion_point = false;
  bool slotted = false;
  // Names cannot narrow the search; AddFeaturesToSet then marks the set for the whole subtree and
  // leaves the names out.
  bool whole_subtree = false;
  // Holds back the names and the tree boundary flag in AddFeaturesToSet, while its other flags are
  // still recorded.
  bool no_names = false;
  bool part = false;
  // A positional pseudo-class was met, so position_set_ exists and must receive the subject's
  // features.
  bool position = false;
  // Tells whether a class, id or attribute leads to this rule. If it is still false when the
  // selector is done, AddSheetInvalidationFeatures has to cover the rule.
  bool keyed = false;

  // Tag names do not count, because there is no map of sets by tag and so no lookup could start
  // from one.
  bool HasKeyedNames() const {
    return classes.size() != 0 || attributes.size() != 0 || ids.size() != 0;
  }
  bool HasNames() const { return HasKeyedNames() || tag_names.size() != 0; }

  void Clear() { *this = SelectorFeatures(); }

  // Neither this method nor OrFlagsOf carries the distance over; ExtractNestedFeatures combines it
  // separately, by maximum.
  void AppendNamesOf(const SelectorFeatures& other) {
    for (const InternedString& name : other.classes) classes.Append(name);
    for (const InternedString& name : other.attributes) attributes.Append(name);
    for (const InternedString& name : other.ids) ids.Append(name);
    for (const InternedString& name : other.tag_names) tag_names.Append(name);
  }
  void OrFlagsOf(const SelectorFeatures& other) {
    tree_boundary |= other.tree_boundary;
    scan_declarations |= other.scan_declarations;
    insertion_point |= other.insertion_point;
    slotted |= other.slotted;
    whole_subtree |= other.whole_subtree;
    no_names |= other.no_names;
    part |= other.part;
    position |= other.position;
    keyed |= other.keyed;
  }

  void ExtractFromSimpleSelector(const Selector& entry) {
    switch (entry.match()) {
      case kMatchTag: {
        const InternedString& name = entry.TagName()->local_name();
        // The universal selector names nothing. A compound made of it alone ends without names,
        // and its users then fall back to the whole subtree.
        if (name.string().EqualsCString("*")) return;
        tag_names.Append(CheckedName(name.string(), "tag selector without a name"));
        // In an HTML document the name is lower-cased for the HTML elements; the elements of
        // other namespaces match the name as written, so the set holds that one too.
        const InternedString& written = entry.WrittenTagName()->local_name();
        if (written != name) tag_names.Append(written);
        return;
      }
      case kMatchId:
        ids.Append(CheckedName(entry.MatchingValue(), "id selector without a name"));
        return;
      case kMatchClass:
        classes.Append(CheckedName(entry.MatchingValue(), "class selector without a name"));
        return;
      default:
        break;
    }
    if (entry.IsAttributeSelector()) {
      attributes.Append(AttributeLocalName(entry));
      return;
    }
    switch (entry.pseudo_type()) {
      case kPseudoBefore:
      case kPseudoAfter:
        scan_declarations = true;
        break;
      case kPseudoVendorElement:
      case kPseudoInternalElement:
        tree_boundary = true;
        break;
      case kPseudoSlotted:
        part = true;
        break;
      default:
        break;
    }
  }
};

// What one pass over a selector finds out, shared with the passes over its nested lists. It is
// kept apart from the feature set so that a refused selector changes nothing there.
struct InvalidationFeatureSet::SelectorMetadata {
  bool uses_first_line = false;
  bool uses_window_inactive = false;
  bool sibling_rule = false;
  // Once set it stays set, and records visited later no longer make the rule a sibling rule.
  bool suppress = false;
  // The longest unbroken run of + combinators: 2 for .a + .b + .c, and 1 for .a + .b ~ .c.
  uint32_t max_direct_adjacent = 0;
};

// Gives back the references that AppendFound took for the two lists.
InvalidationBundle::~InvalidationBundle() {
  InvalidationSet::ReleaseRange(descendants.begin(), descendants.end());
  InvalidationSet::ReleaseRange(siblings.begin(), siblings.end());
}

// Destroy checks that the set is valid, so it must not run a second time after an explicit call.
InvalidationFeatureSet::~InvalidationFeatureSet() {
  if (valid_) Destroy();
}

void InvalidationFeatureSet::CheckValid() const {
  KILN_CHECK(valid_, "use of a destroyed invalidation feature set");
}

// Returns the address of the value and not the value, so that EnsureOfKind can put a new set
// straight into the map.
InvalidationSet** InvalidationFeatureSet::EnsureNameSlot(NameMap* map, const InternedString& name) {
  // Note: the slot lives in the bucket array, valid until the next insertion.
  return &map->Add(name.record(), nullptr).first->value;
}

InvalidationSet** InvalidationFeatureSet::EnsurePseudoSlot(uint32_t pseudo_type) {
  return &pseudos_.Add(pseudo_type, nullptr).first->value;
}

const InvalidationSet* InvalidationFeatureSet::FindIn(const NameMap& map,
                                                      const InternedString& name) {
  // A null name has no record to search by, so it answers like a name without a set.
  if (name.IsNull()) return nullptr;
  const NameMap::Bucket* bucket = map.Find(name.record());
  return bucket == nullptr ? nullptr : bucket->value;
}

// The buckets hold raw pointers, so each reference must be given up before Clear; clearing alone
// would leak the sets.
template <typename Map>
void InvalidationFeatureSet::ReleaseMap(Map* map) {
  map->ForEach([](typename Map::Bucket& bucket) { InvalidationSet::Reset(&bucket.value); });
  map->Clear();
}

void InvalidationFeatureSet::ReleaseMaps() {
  ReleaseMap(&classes_);
  ReleaseMap(&attributes_);
  ReleaseMap(&ids_);
  ReleaseMap(&pseudos_);
  InvalidationSet::Reset(&universal_sibling_set_);
  InvalidationSet::Reset(&position_set_);
}

// Returns false for a selector that puts :host or :host-context() in a wrong place. That check
// comes before the first change to a member, so a refused rule leaves the feature set as it was.
bool InvalidationFeatureSet::AddRule(const IndexedRule& rule) {
  CheckValid();
  SelectorMetadata metadata;
  if (!CollectSelectorMetadata(&rule.selector(), &metadata)) return false;
  uses_first_line_ |= metadata.uses_first_line;
  uses_window_inactive_ |= metadata.uses_window_inactive;
  if (metadata.max_direct_adjacent > max_direct_adjacent_) {
    max_direct_adjacent_ = metadata.max_direct_adjacent;
  }
  RuleReference reference{rule.rule, rule.selector_index(),
                          static_cast<uint8_t>((rule.property_word >> 27) & 1)};
  if (metadata.sibling_rule) sibling_rules_.Append(reference);
  if (rule.has_uncommon_attribute()) uncommon_attribute_rules_.Append(reference);
  CollectInvalidationFeatures(rule);
  return true;
}

// Walks the records from the subject leftwards, fills the metadata, and returns false when a host
// pseudo-class is misplaced. Nested lists are walked by recursion into the same metadata, each
// with its own run count and host state.
bool InvalidationFeatureSet::CollectSelectorMetadata(const Selector* first,
                                                     SelectorMetadata* metadata) const {
  bool seen_host = false;
  // Starting with a real combinator makes the first record count as the start of a compound, so a
  // lone :host is accepted.
  uint32_t previous_relation = kRelationDescendant;
  uint32_t run = 0;
  for (const Selector* entry = first;; ++entry) {
    uint32_t pseudo = entry->pseudo_type();
    bool nested = true;
    if ((pseudo >= kPseudoEmpty && pseudo <= kPseudoOnlyOfType) ||
        (pseudo >= kPseudoNthChild && pseudo <= kPseudoNthLastOfType)) {
      if (!metadata->suppress) metadata->sibling_rule = true;
      // The list inside such a pseudo-class, if it has one, is not walked for metadata.
      nested = false;
    } else if (pseudo == kPseudoFirstLine) {
      metadata->uses_first_line = true;
      nested = false;
    } else if (pseudo == kPseudoWindowInactive) {
      metadata->uses_window_inactive = true;
      nested = false;
    } else if (pseudo == kPseudoHost || pseudo == kPseudoHostContext) {
      // :host and :host-context() only match at the left end of a selector, alone in their
      // compound or followed by a pseudo-element or another of them.
      bool left_allowed = seen_host || previous_relation != kRelationSubSelector;
      // The test for the last record must come first: it keeps entry[1] from being read past the
      // end of the selector.
      bool right_allowed =
          entry->IsLastInComplexSelector() || entry[1].match() == kMatchPseudoElement ||
          entry[1].pseudo_type() == kPseudoHost || entry[1].pseudo_type() == kPseudoHostContext;
      if (!left_allowed || !right_allowed) return false;
      seen_host = true;
    }
    if (nested) {
      if (const SelectorList* list = entry->NestedList()) {
        for (const Selector* complex = list->First(); complex != nullptr;
             complex = SelectorArray::NextComplex(complex)) {
          // A nested list that refuses itself does not refuse the rule.
          (void)CollectSelectorMetadata(complex, metadata);
        }
      }
    }
    if (HasMark(*entry) || pseudo == kPseudoSlotted) metadata->suppress = true;
    uint32_t relation = entry->relation();
    // A host compound must be the leftmost one. In :host :host the first record passes the
    // neighbour test above, but its descendant relation refuses the selector here.
    if (seen_host && relation != kRelationSubSelector) return false;
    // Counts + combinators in a row. Further records of the same compound leave the run alone, so
    // .a + .b.x + .c still reaches 2; another combinator or the last record ends the run and keeps
    // its length if it is the longest.
    if (relation == kRelationDirectAdjacent) {
      ++run;
    } else if (run != 0 && (relation != kRelationSubSelector || entry->IsLastInComplexSelector())) {
      if (run > metadata->max_direct_adjacent) metadata->max_direct_adjacent = run;
      run = 0;
    }
    if (!metadata->suppress &&
        (relation == kRelationDirectAdjacent || relation == kRelationIndirectAdjacent)) {
      metadata->sibling_rule = true;
    }
    previous_relation = relation;
    if (entry->IsLastInComplexSelector()) return true;
  }
}

// Finds or makes the set to consult when this simple selector's feature changes. Null means that
// there is no such key, as for a tag or a pseudo-element, and callers must then do without a set.
InvalidationSet* InvalidationFeatureSet::EnsureSetForSimpleSelector(const Selector& entry,
                                                                    bool sibling) {
  switch (entry.match()) {
    case kMatchClass:
      return InvalidationSet::EnsureOfKind(
          EnsureNameSlot(&classes_,
                         CheckedName(entry.MatchingValue(), "class selector without a name")),
          sibling);
    case kMatchId:
      return InvalidationSet::EnsureOfKind(
          EnsureNameSlot(&ids_, CheckedName(entry.MatchingValue(), "id selector without a name")),
          sibling);
    case kMatchPseudoClass: {
      uint32_t pseudo = entry.pseudo_type();
      // Note: the structural pseudo-classes share one descendant set whatever kind is asked.
      if (IsPositionPseudo(pseudo)) return InvalidationSet::EnsureOfKind(&position_set_, false);
      if (!IsKeyedPseudo(pseudo)) return nullptr;
      return InvalidationSet::EnsureOfKind(EnsurePseudoSlot(pseudo), sibling);
    }
    default:
      break;
  }
  if (entry.IsAttributeSelector()) {
    return InvalidationSet::EnsureOfKind(EnsureNameSlot(&attributes_, AttributeLocalName(entry)),
                                         sibling);
  }
  return nullptr;
}

// Collects one compound's names and makes sure its features have sets. Returns the compound's last
// record, from which the caller reads the combinator, or null when a forcing pseudo made names
// useless.
const Selector* InvalidationFeatureSet::ExtractCompoundFeatures(const Selector* first,
                                                                SelectorFeatures* features,
                                                                bool subject) {
  for (const Selector* entry = first;; ++entry) {
    if (IsForcing(*entry)) {
      features->whole_subtree = true;
      features->keyed = false;
      return nullptr;
    }
    features->ExtractFromSimpleSelector(*entry);
    if (InvalidationSet* set = EnsureSetForSimpleSelector(*entry, false)) {
      if (set == position_set_) {
        features->position = true;
      } else if (subject) {
        // A change of a feature in the subject compound can alter the match of the element that
        // has it, so that element must be restyled too. In .a .c this holds for c and not for a.
        set->SetInvalidatesSelf();
      }
    }
    // A forcing pseudo inside a nested list has the same effect as one in the compound itself.
    if (ExtractNestedFeatures(*entry, features, subject)) return nullptr;
    if (EndsCompound(*entry)) {
      if (features->HasKeyedNames()) features->keyed = true;
      return entry;
    }
  }
}

// Builds the sets for one rule. For .a .c the subject gives class c, whose own set invalidates the
// element itself, and then the set of class a receives c, so a change of a restyles the
// descendants with class c.
void InvalidationFeatureSet::CollectInvalidationFeatures(const IndexedRule& rule) {
  SelectorFeatures features;
  const Selector* start = &rule.selector();
  // The subject compound: its features are what a change must find in the element itself.
  const Selector* current = ExtractCompoundFeatures(start, &features, /*subject=*/true);
  if (features.whole_subtree) {
    features.keyed = false;
  } else if (!features.HasNames() && !features.tree_boundary) {
    // A subject such as * offers nothing to search for, so the sets to its left must cover
    // everything below.
    features.whole_subtree = true;
  }
  // The position flag is raised only where the set returned was position_set_, so the pointer is
  // not null here.
  if (features.position) AddFeaturesToSet(position_set_, features);
  if (features.scan_declarations) AddContentAttributeFeatures(*rule.rule);

  // The compounds to the left get the subject's features in their sets.
  const Selector* next = current == nullptr                   ? start
                         : current->IsLastInComplexSelector() ? nullptr
                                                              : current + 1;
  // When a forcing pseudo ended the first walk, next is the subject itself, so the sets of its own
  // features get the whole-subtree mark too. When the subject is the leftmost compound, next is
  // null and no further set is touched.
  if (next != nullptr) {
    SelectorFeatures* siblings = nullptr;
    if (current != nullptr) {
      uint32_t relation = current->relation();
      if (relation == kRelationDirectAdjacent || relation == kRelationIndirectAdjacent) {
        features.distance = AdvanceDistance(features.distance, relation);
        // Passing the same object as siblings and descendants is a signal: the subject itself is
        // the sibling to restyle. AddFeaturesForSimpleSelector compares the two pointers for it.
        siblings = &features;
      } else {
        if (relation == kRelationShadowPiercing || relation == kRelationDeep ||
            relation == kRelationImplicitPseudo) {
          features.insertion_point = true;
        }
        if (relation == kRelationImplicitSlotted || HasMark(*current)) features.slotted = true;
        if (HasMark(*current)) features.no_names = true;
      }
    }
    AddFeaturesToSets(next, siblings, &features);
  }
  // The call above may have set keyed on this object. For .a div the class a does so, and nothing
  // is left to add; for div span no compound has a key, and the tag span goes to the sheet's set.
  if (!features.keyed) AddSheetInvalidationFeatures(features);
}

// Adds the names from a nested selector list, but only if each alternative has some. Returns true
// when an alternative forces the whole subtree, which ends the caller's walk as well.
bool InvalidationFeatureSet::ExtractNestedFeatures(const Selector& entry,
                                                   SelectorFeatures* features, bool subject) {
  const SelectorList* list = entry.NestedList();
  if (list == nullptr) return false;
  SelectorFeatures merged;
  // With alternatives .x and * an element can match without class x, so listing x alone would miss
  // elements; one alternative without names therefore discards the names of them all.
  bool all_gave_features = true;
  for (const Selector* complex = list->First(); complex != nullptr;
       complex = SelectorArray::NextComplex(complex)) {
    SelectorFeatures nested;
    if (ExtractNestedCompoundFeatures(complex, &nested, subject, entry.pseudo_type())) {
      features->whole_subtree = true;
      return true;
    }
    if (nested.position) features->position = true;
    // Even when the names are already lost the loop goes on, because walking an alternative is
    // what creates and marks its sets.
    if (!all_gave_features) continue;
    if (nested.HasNames() || nested.tree_boundary) {
      merged.AppendNamesOf(nested);
      merged.OrFlagsOf(nested);
      // The farthest alternative decides, so that the reach is long enough for each of them.
      if (nested.distance > merged.distance) merged.distance = nested.distance;
    } else {
      all_gave_features = false;
    }
  }
  if (all_gave_features) {
    features->AppendNamesOf(merged);
    if (merged.distance > features->distance) features->distance = merged.distance;
    features->OrFlagsOf(merged);
  }
  return false;
}

// Like ExtractCompoundFeatures, for the rightmost compound of one alternative in a nested list.
// The outer pseudo-class is needed to treat :not() differently: its names are left out, yet sets
// for them are still made, since their change can alter the match.
bool InvalidationFeatureSet::ExtractNestedCompoundFeatures(const Selector* first,
                                                           SelectorFeatures* features, bool subject,
                                                           uint32_t outer_pseudo_type) {
  for (const Selector* entry = first;; ++entry) {
    if (IsForcing(*entry)) {
      features->whole_subtree = true;
      return true;
    }
    // The names under :not() are ones the element lacks; they cannot narrow the invalidation.
    if (outer_pseudo_type != kPseudoNot) features->ExtractFromSimpleSelector(*entry);
    if (InvalidationSet* set = EnsureSetForSimpleSelector(*entry, false)) {
      if (set == position_set_) {
        features->position = true;
      } else if (subject) {
        set->SetInvalidatesSelf();
      }
    }
    if (ExtractNestedFeatures(*entry, features, subject)) return true;
    if (EndsCompound(*entry)) break;
  }
  features->keyed = features->HasKeyedNames();
  return false;
}

// Walks the remaining compounds leftwards. The siblings pointer is null while the next compound is
// joined by a combinator that is not a sibling one.
void InvalidationFeatureSet::AddFeaturesToSets(const Selector* first, SelectorFeatures* siblings,
                                               SelectorFeatures* descendants) {
  // Holds the names of a sibling compound that is not the subject. It must outlive the loop steps,
  // because current_siblings may point to it from one compound to the next.
  SelectorFeatures local;
  SelectorFeatures* current_siblings = siblings;
  for (const Selector* compound = first; compound != nullptr;) {
    const Selector* last = AddFeaturesForCompound(compound, current_siblings, descendants);
    // This comes after the compound's own sets are filled, since the combinator read here is the
    // one to its left and matters for the next compound only.
    UpdateFeaturesForCombinator(*last, compound, &local, &current_siblings, descendants);
    compound = last->IsLastInComplexSelector() ? nullptr : last + 1;
  }
}

// Writes the gathered features into the sets of one compound and returns its last record.
// Pseudo-classes with sets of their own do not make the compound keyed here; a class, an id or an
// attribute does.
const Selector* InvalidationFeatureSet::AddFeaturesForCompound(const Selector* first,
                                                               SelectorFeatures* siblings,
                                                               SelectorFeatures* descendants) {
  bool keyed = false;
  const Selector* entry = first;
  for (;; ++entry) {
    AddFeaturesForSimpleSelector(*entry, siblings, descendants);
    if (entry->match() == kMatchClass || entry->match() == kMatchId ||
        entry->IsAttributeSelector()) {
      keyed = true;
    }
    if (EndsCompound(*entry)) break;
  }
  if (keyed) {
    descendants->keyed = true;
  } else if (siblings != nullptr) {
    // In div + .c the left compound has no key to look up, so c is recorded with distance 1 in the
    // set that stands for a sibling of whatever kind.
    AddFeaturesToUniversalSiblingSet(siblings, descendants);
  }
  return entry;
}

void InvalidationFeatureSet::AddFeaturesForSimpleSelector(const Selector& entry,
                                                          SelectorFeatures* siblings,
                                                          SelectorFeatures* descendants) {
  InvalidationSet* set = EnsureSetForSimpleSelector(entry, siblings != nullptr);
  // No set belongs to this selector. It can still affect which trees are crossed, and the
  // selectors in its nested list may have sets that need the features.
  if (set == nullptr) {
    uint32_t pseudo = entry.pseudo_type();
    if (pseudo == kPseudoHost || pseudo == kPseudoHostContext) descendants->insertion_point = true;
    if (pseudo == kPseudoShadow || pseudo == kPseudoHostContext) descendants->slotted = true;
    AddFeaturesForNestedLists(entry, siblings, descendants);
    return;
  }
  // position_set_ is a descendant set even when a sibling set is asked for, so it skips the
  // sibling part and takes the descendant features below.
  if (siblings != nullptr && set != position_set_) {
    // Several rules share the set, so its reach may only grow; lowering it would hide siblings
    // that an earlier rule needs.
    if (siblings->distance > set->max_direct_adjacent()) {
      set->set_max_direct_adjacent(siblings->distance);
    }
    AddFeaturesToSet(set, *siblings);
    if (siblings == descendants) {
      set->SetInvalidatesSelf();
      return;
    }
    // For .a + .b .c the sibling set of a now names b, and this nested set names c: first the
    // sibling is found, then the descendants below it.
    set = &set->EnsureSiblingDescendants();
  }
  AddFeaturesToSet(set, *descendants);
}

// Passes the features on to the first compound of each alternative. The list makes the selector
// keyed only if each alternative is keyed: .x with .y does, .x with div does not, because a match
// through div would have no key.
void InvalidationFeatureSet::AddFeaturesForNestedLists(const Selector& entry,
                                                       SelectorFeatures* siblings,
                                                       SelectorFeatures* descendants) {
  const SelectorList* list = entry.NestedList();
  if (list == nullptr) return;
  bool was_keyed = descendants->keyed;
  // These two start as unkeyed, so their lists do not make the selector keyed, whatever they
  // contain.
  bool unkeyed = entry.pseudo_type() == kPseudoNot || entry.pseudo_type() == kPseudoHostContext;
  for (const Selector* complex = list->First(); complex != nullptr;
       complex = SelectorArray::NextComplex(complex)) {
    // Cleared before each alternative so that its own result can be read afterwards; the value
    // from before the list is put back into the final answer.
    descendants->keyed = false;
    AddFeaturesForCompound(complex, siblings, descendants);
    if (!descendants->keyed) unkeyed = true;
  }
  descendants->keyed = was_keyed || !unkeyed;
}

// Prepares the state for the compound to the left, according to the combinator in between. A
// sibling combinator starts or extends a run of siblings, and another one ends it.
void InvalidationFeatureSet::UpdateFeaturesForCombinator(const Selector& last,
                                                         const Selector* compound,
                                                         SelectorFeatures* local,
                                                         SelectorFeatures** siblings,
                                                         SelectorFeatures* descendants) {
  uint32_t relation = last.relation();
  if (relation == kRelationDirectAdjacent || relation == kRelationIndirectAdjacent) {
    // An existing run keeps its names and only its distance grows: in .a + .b + .c the sets of b
    // and a both name c, with distances 1 and 2.
    if (*siblings == nullptr) {
      // The compound left of a sibling combinator names what a later sibling must have.
      *siblings = local;
      ExtractCompoundFeatures(compound, local, /*subject=*/false);
      // The sibling compound has nothing to be found by, so the sibling search may not be
      // narrowed.
      if (!local->HasNames() && !local->tree_boundary) local->whole_subtree = true;
    }
    (*siblings)->distance = AdvanceDistance((*siblings)->distance, relation);
    return;
  }
  // The run of siblings is over. A distance other than 0 shows that local was used, and it is
  // emptied so that a later run does not inherit its names or its distance.
  if (*siblings != nullptr && local->distance != 0) local->Clear();
  *siblings = nullptr;
  if (relation == kRelationShadowPiercing || relation == kRelationDeep ||
      relation == kRelationImplicitPseudo) {
    descendants->insertion_point = true;
  }
  if (relation == kRelationImplicitSlotted || HasMark(last)) descendants->slotted = true;
  if (HasMark(last)) descendants->no_names = true;
}

// Copies the features into one set. The flags are recorded before the early return, so that a set
// for the whole subtree still knows which tree borders to cross.
void InvalidationFeatureSet::AddFeaturesToSet(InvalidationSet* set,
                                              const SelectorFeatures& features) {
  uint32_t recorded = (features.insertion_point ? InvalidationSet::kInsertionPointCrossing : 0) |
                      (features.slotted ? InvalidationSet::kSlottedContent : 0) |
                      (features.part ? InvalidationSet::kPartContent : 0);
  if (recorded != 0) set->SetRecordedFlags(recorded);
  if (features.whole_subtree) set->MarkWholeSubtree();
  if (features.no_names || features.whole_subtree) return;
  for (const InternedString& id : features.ids) set->AddId(id);
  for (const InternedString& tag : features.tag_names) set->AddTagName(tag);
  for (const InternedString& name : features.classes) set->AddClass(name);
  for (const InternedString& name : features.attributes) set->AddAttribute(name);
  if (features.tree_boundary) set->SetRecordedFlags(InvalidationSet::kTreeBoundaryCrossing);
}

// Does for a compound without a key what AddFeaturesForSimpleSelector does for a sibling set: the
// reach only grows, and the subject is either the sibling itself or lies below it.
void InvalidationFeatureSet::AddFeaturesToUniversalSiblingSet(SelectorFeatures* siblings,
                                                              SelectorFeatures* descendants) {
  InvalidationSet* set = InvalidationSet::EnsureOfKind(&universal_sibling_set_, true);
  AddFeaturesToSet(set, *siblings);
  if (siblings->distance > set->max_direct_adjacent()) {
    set->set_max_direct_adjacent(siblings->distance);
  }
  if (siblings == descendants) {
    set->SetInvalidatesSelf();
  } else {
    AddFeaturesToSet(&set->EnsureSiblingDescendants(), *descendants);
  }
}

// Covers a rule that no class, id or attribute leads to. With a tag or a tree boundary to go by
// the shared sheet set is enough; otherwise the rule can match anywhere, and a full recalculation
// is requested.
void InvalidationFeatureSet::AddSheetInvalidationFeatures(const SelectorFeatures& features) {
  if (features.whole_subtree || (!features.tree_boundary && features.tag_names.size() == 0)) {
    needs_full_recalc_ = true;
    return;
  }
  InvalidationSet* set = InvalidationSet::EnsureOfKind(&sheet_invalidation_set_, false);
  if (features.tree_boundary) {
    set->SetRecordedFlags(InvalidationSet::kTreeBoundaryCrossing |
                          InvalidationSet::kInsertionPointCrossing);
  }
  for (const InternedString& tag : features.tag_names) set->AddTagName(tag);
}

void InvalidationFeatureSet::AddContentAttributeFeatures(const StyleRuleStyle& rule) {
  // Generated content that shows attr(name) must follow changes of that attribute on the
  // element itself.
  const PropertySet* properties = rule.properties();
  if (properties == nullptr) return;
  const StyleValue* content = properties->GetPropertyValue(kPropertyContent);
  if (content == nullptr || !content->IsA(StyleValueClass::kList)) return;
  const auto* list = static_cast<const StyleValueList*>(content);
  for (uint32_t i = 0; i < list->size(); ++i) {
    const StyleValue* item = list->item(i);
    if (item == nullptr || !item->IsA(StyleValueClass::kFunction)) continue;
    const auto* function = static_cast<const FunctionStyleValue*>(item);
    // Other functions in the content list do not read an attribute through this path and need no
    // set.
    if (function->function() != kKeywordAttr) continue;
    KILN_CHECK(function->size() != 0 && function->item(0) != nullptr, "attr() without an argument");
    RefString name = function->item(0)->ToText();
    InternedString attribute = CheckedName(name, "attr() with an empty name");
    InvalidationSet** slot = EnsureNameSlot(&attributes_, attribute);
    // The mark must land in a descendant set, because it is about the element itself. If the slot
    // already holds a sibling set, its own descendant part is used, which CollectPlain hands out
    // with the descendants.
    InvalidationSet* set = *slot == nullptr       ? InvalidationSet::EnsureOfKind(slot, false)
                           : (*slot)->IsSibling() ? &(*slot)->EnsureOwnDescendants()
                                                  : *slot;
    set->SetInvalidatesSelf();
  }
}

// Adds the sets, rule lists and media results of another feature set to this one. The source keeps
// its contents; its sets are merged into sets that this object holds in its own slots.
void InvalidationFeatureSet::MergeFrom(const InvalidationFeatureSet& source) {
  CheckValid();
  source.CheckValid();
  // Merging into itself would append to the rule lists while the loops below are iterating over
  // them.
  KILN_CHECK(this != &source, "merging an invalidation feature set into itself");
  // ForEach is called on a non-const map, hence the cast; the callback only reads the source's
  // buckets.
  auto merge_map = [](NameMap* target, const NameMap& from) {
    const_cast<NameMap&>(from).ForEach([&](const NameMap::Bucket& bucket) {
      if (bucket.value == nullptr) return;
      InternedString key(RefString(bucket.key));
      // The slot is requested in the kind of the source's set, so that the reach and descendants
      // of a sibling set have a place to go.
      InvalidationSet::EnsureOfKind(EnsureNameSlot(target, key), bucket.value->IsSibling())
          ->MergeFrom(*bucket.value);
    });
  };
  merge_map(&classes_, source.classes_);
  merge_map(&attributes_, source.attributes_);
  merge_map(&ids_, source.ids_);
  const_cast<PseudoMap&>(source.pseudos_).ForEach([&](const PseudoMap::Bucket& bucket) {
    if (bucket.value == nullptr) return;
    InvalidationSet::EnsureOfKind(EnsurePseudoSlot(bucket.key), bucket.value->IsSibling())
        ->MergeFrom(*bucket.value);
  });
  if (source.universal_sibling_set_ != nullptr) {
    InvalidationSet::EnsureOfKind(&universal_sibling_set_, true)
        ->MergeFrom(*source.universal_sibling_set_);
  }
  if (source.position_set_ != nullptr) {
    InvalidationSet::EnsureOfKind(&position_set_, false)->MergeFrom(*source.position_set_);
  }
  uses_first_line_ |= source.uses_first_line_;
  uses_window_inactive_ |= source.uses_window_inactive_;
  // The longest reach wins and the two are not added up, since a run of + combinators lies within
  // one selector.
  if (source.max_direct_adjacent_ > max_direct_adjacent_) {
    max_direct_adjacent_ = source.max_direct_adjacent_;
  }
  for (const RuleReference& rule : source.sibling_rules_) sibling_rules_.Append(rule);
  for (const RuleReference& rule : source.uncommon_attribute_rules_) {
    uncommon_attribute_rules_.Append(rule);
  }
  for (const MediaQueryResult& result : source.viewport_results_) viewport_results_.Append(result);
  for (const MediaQueryResult& result : source.device_results_) device_results_.Append(result);
}

// Empties the rule data but leaves valid_ set, so rules can be added again afterwards.
void InvalidationFeatureSet::Reset() {
  CheckValid();
  sibling_rules_.ClearAndFree();
  uncommon_attribute_rules_.ClearAndFree();
  uses_first_line_ = false;
  uses_window_inactive_ = false;
  needs_full_recalc_ = false;
  max_direct_adjacent_ = 0;
  ReleaseMaps();
  viewport_results_.ClearAndFree();
  device_results_.ClearAndFree();
}

// Ends the use of the object. With valid_ cleared the destructor does nothing more here, and a
// second call fails the check at the top.
void InvalidationFeatureSet::Destroy() {
  CheckValid();
  uses_first_line_ = false;
  uses_window_inactive_ = false;
  needs_full_recalc_ = false;
  max_direct_adjacent_ = 0;
  ReleaseMaps();
  valid_ = false;
  viewport_results_.ClearAndFree();
  device_results_.ClearAndFree();
  InvalidationSet::Reset(&sheet_invalidation_set_);
}

void InvalidationFeatureSet::AddViewportDependentResult(const MediaQueryResult& result) {
  viewport_results_.Append(result);
}

void InvalidationFeatureSet::AddDeviceDependentResult(const MediaQueryResult& result) {
  device_results_.Append(result);
}

// The result is borrowed from the map, without a new reference; whoever keeps it longer must take
// one, as AppendFound does.
const InvalidationSet* InvalidationFeatureSet::ClassSet(const InternedString& name) const {
  return FindIn(classes_, name);
}

const InvalidationSet* InvalidationFeatureSet::IdSet(const InternedString& id) const {
  return FindIn(ids_, id);
}

const InvalidationSet* InvalidationFeatureSet::AttributeSet(
    const InternedString& local_name) const {
  return FindIn(attributes_, local_name);
}

const InvalidationSet* InvalidationFeatureSet::PseudoSet(uint32_t pseudo_type) const {
  // The hash table uses two key values to mark its empty and deleted buckets, so these are
  // answered before Find and never searched for.
  if (PseudoMap::IsEmptyKey(pseudo_type) || PseudoMap::IsDeletedKey(pseudo_type)) return nullptr;
  const PseudoMap::Bucket* bucket = pseudos_.Find(pseudo_type);
  return bucket == nullptr ? nullptr : bucket->value;
}

// Reports the rules in the two lists to the garbage collector, which could otherwise free a rule
// that is still listed here. The invalidation sets are counted by reference and do not take part.
void InvalidationFeatureSet::Trace(GcTracer* tracer) const {
  for (const RuleReference& rule : sibling_rules_) tracer->TraceMember(rule.rule);
  for (const RuleReference& rule : uncommon_attribute_rules_) tracer->TraceMember(rule.rule);
}

}  // namespace engine
