/*
 * Turns the rule tree of a parsed sheet into buckets for matching. AddRulesFromSheet walks the
 * imports, then the sheet's own rules, descends into media and supports blocks that apply, and
 * sends each selector either to a set-aside list or through AddRule, which numbers it, feeds the
 * invalidation features and files it by its subject compound. Records keyed by name wait in
 * pending vectors that lookups do not see until CompactPendingRules has run; the unkeyed lists are
 * filled directly. One position counter serves all sheets added to an index, so the order of the
 * calls decides the order of the rules.
 */
#include "engine/css/rules/rule_index.h"

#include "base/check/check.h"
#include "base/process/logging.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/selectors/ancestor_filter.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

// The subject compound: the records up to and including the first whose relation is not 0.
template <typename Visit>
void ForSubjectCompound(const Selector* first, const Visit& visit) {
  // Records run from the subject compound leftwards, so the walk stops at the first combinator or
  // at the end of the selector.
  for (const Selector* record = first;; ++record) {
    visit(*record);
    if (record->relation() != kRelationSubSelector || record->IsLastInComplexSelector()) return;
  }
}

bool IsUncommonAttribute(const Selector& record) {
  if (!record.IsAttributeSelector()) return false;
  // Only the local name counts, so [id] and [class] are common whatever value they test, while
  // [data-x] is not.
  const RefString& name = record.extra_data()->attribute()->local_name().string();
  return !name.EqualsCString("class") && !name.EqualsCString("id");
}

bool NestedHasAttribute(const Selector& record, bool uncommon_only);

// Combinators do not stop this walk. It and NestedHasAttribute call each other, so recursion goes
// only as deep as selector lists are nested, while a long chain of compounds costs loop steps.
bool ComplexHasAttribute(const Selector* first, bool uncommon_only) {
  for (const Selector* record = first;; ++record) {
    if (uncommon_only ? IsUncommonAttribute(*record) : record->IsAttributeSelector()) return true;
    if (NestedHasAttribute(*record, uncommon_only)) return true;
    if (record->IsLastInComplexSelector()) return false;
  }
}

bool NestedHasAttribute(const Selector& record, bool uncommon_only) {
  const SelectorList* nested = record.NestedList();
  if (nested == nullptr) return false;
  for (const Selector* s = nested->First(); s != nullptr; s = SelectorArray::NextComplex(s)) {
    if (ComplexHasAttribute(s, uncommon_only)) return true;
  }
  return false;
}

// Records copied from an earlier final array may still carry the bit, so it is cleared everywhere
// before the last record gets it; a stale bit would end a reader's walk too early.
void MarkLast(BufferVector<IndexedRule>* rules) {
  for (uint32_t i = 0; i < rules->size(); ++i) {
    (*rules)[i].selector_word &= ~IndexedRule::kLastInBucket;
  }
  if (rules->size() > 0) (*rules)[rules->size() - 1].selector_word |= IndexedRule::kLastInBucket;
}

// Copies the elements into storage reserved for their exact count and replaces the old vector, so
// pointers to elements must not be kept across the call.
template <typename T>
void ShrinkToFit(BufferVector<T>* vector) {
  BufferVector<T> fitted;
  fitted.ReserveCapacity(vector->size());
  for (uint32_t i = 0; i < vector->size(); ++i) fitted.Append((*vector)[i]);
  *vector = std::move(fitted);
}

}  // namespace

// The subject compound is tested for uncommon attributes only, the compounds left of it for any
// attribute: .a [class] gives false, [class] p gives true.
bool SelectorHasUncommonAttribute(const Selector* first) {
  const Selector* record = first;
  for (;; ++record) {
    if (IsUncommonAttribute(*record) || NestedHasAttribute(*record, true)) return true;
    // These records end the search before the wider test on the left is reached, so attributes
    // beyond them do not set the flag.
    if (record->HasRelationMark() || record->pseudo_type() == kPseudoSlotted) return false;
    if (record->IsLastInComplexSelector()) return false;
    // The end of the selector was ruled out just above, so another record follows and record + 1
    // stays inside the array.
    if (record->relation() != kRelationSubSelector) break;
  }
  // Further left every attribute counts.
  return ComplexHasAttribute(record + 1, false);
}

// The whole complex selector is scanned from the subject leftwards and the first hit decides;
// nested selector lists are not entered. The result has to fit the two bits that Init keeps for
// it.
uint32_t SelectorRestrictionKind(const Selector* first) {
  for (const Selector* record = first;; ++record) {
    if (record->pseudo_type() == kPseudoCue) return 1;
    // A pseudo-element spelled cue counts even when its type is not kPseudoCue.
    if (record->match() == kMatchPseudoElement && record->MatchingValue().EqualsCString("cue")) {
      return 1;
    }
    if (record->pseudo_type() == kPseudoFirstLetter) return 2;
    if (record->IsLastInComplexSelector()) return 0;
  }
}

// The index must be the first record of a complex selector, because everything computed here is
// read from that record onwards. Index 5 at position 3 packs to 5 | (3 << 14) = 49157, with bit 13
// left clear for MarkLast.
void IndexedRule::Init(StyleRuleStyle* style_rule, uint32_t index, uint32_t position_value,
                       uint32_t flags) {
  // A larger index would spill into bit 13 and the position, and a larger position would lose its
  // high bits in the shift.
  KILN_CHECK(index <= kMaxSelectorIndex && position_value <= kMaxPosition,
             "indexed rule fields out of range");
  rule = style_rule;
  selector_word = index | (position_value << kPositionShift);
  const Selector* first = &style_rule->selectors().First()[index];
  // Each part is confined to its own width so that it cannot disturb its neighbours; of the flags
  // only bit 0 is kept.
  property_word = (first->ComputeSpecificity() & 0xFFFFFF) |
                  (SelectorHasUncommonAttribute(first) ? 1u << 24 : 0u) |
                  ((first->LinkStateMask() & 3) << 25) | ((flags & 1) << 27) |
                  ((SelectorRestrictionKind(first) & 3) << 28);
  CollectSelectorIdentifierHashes(first, ancestor_hashes);
}

RuleIndex* RuleIndex::Create() { return MakeGarbageCollected<RuleIndex>(); }

bool RuleIndex::EvaluateRecording(const MediaQueryEvaluator& evaluator,
                                  const ParsedMediaQueryList& media) {
  return evaluator.Evaluate(media, features_.mutable_viewport_dependent_results(),
                            features_.mutable_device_dependent_results());
}

// Imports go first so that their rules get lower positions than the sheet's own, as the cascade
// orders them.
void RuleIndex::AddRulesFromSheet(const ParsedStyleSheet& sheet,
                                  const MediaQueryEvaluator& evaluator, uint32_t flags) {
  for (const StyleRuleImport* import : sheet.import_rules()) {
    // An import without a sheet is passed over before its media are evaluated, so it leaves no
    // dependent results either.
    if (import->imported_sheet() == nullptr) continue;
    if (import->media() == nullptr || EvaluateRecording(evaluator, *import->media())) {
      AddRulesFromSheet(*import->imported_sheet(), evaluator, flags);
    }
  }
  AddChildRules(sheet.child_rules(), evaluator, flags);
}

void RuleIndex::AddChildRules(const StyleRuleVector& rules, const MediaQueryEvaluator& evaluator,
                              uint32_t flags) {
  for (StyleRule* rule : const_cast<StyleRuleVector&>(rules)) {
    if (rule == nullptr) continue;
    switch (rule->type()) {
      case kRuleTypeStyle: {
        auto* style = static_cast<StyleRuleStyle*>(rule);
        const Selector* array = style->selectors().First();
        // Each selector of a comma-separated list is filed on its own, so "a, .b" takes two
        // positions and lands in two buckets.
        for (const Selector* s = array; s != nullptr; s = SelectorArray::NextComplex(s)) {
          uint32_t index = style->selectors().IndexOf(s);
          // The order of these tests matters: a selector that fits several goes to the first list,
          // and only one that fits none reaches AddRule and takes a position from position_.
          if (s->UsesDeepRelation()) {
            deep_rules_.Append({style, index, flags});
            // A selector past the limits stays in deep_rules_ alone, since Init would fail its
            // check. The record's position is its place in crossing_records_, unrelated to
            // position_.
            if (index <= IndexedRule::kMaxSelectorIndex &&
                crossing_records_.size() <= IndexedRule::kMaxPosition) {
              IndexedRule record;
              record.Init(style, index, crossing_records_.size(), flags);
              crossing_records_.Append(record);
            }
          } else if (s->AnyRelationMark()) {
            shadow_rules_.Append({style, index, flags});
          } else if (s->UsesPseudoType86()) {
            slotted_rules_.Append({style, index, flags});
            if (index <= IndexedRule::kMaxSelectorIndex &&
                slotted_records_.size() <= IndexedRule::kMaxPosition) {
              IndexedRule record;
              record.Init(style, index, slotted_records_.size(), flags);
              slotted_records_.Append(record);
            }
          } else {
            (void)AddRule(style, index, flags);
          }
        }
        break;
      }
      case kRuleTypeMedia: {
        auto* media = static_cast<StyleRuleMedia*>(rule);
        // A block whose media do not match adds no rules, but its results are still recorded.
        if (media->media() == nullptr || EvaluateRecording(evaluator, *media->media())) {
          AddChildRules(media->children(), evaluator, flags);
        }
        break;
      }
      case kRuleTypeSupports: {
        auto* supports = static_cast<StyleRuleSupports*>(rule);
        if (supports->supported()) AddChildRules(supports->children(), evaluator, flags);
        break;
      }
      case kRuleTypeFontFace:
        font_face_rules_.Append(rule);
        break;
      case kRuleTypePage:
        page_rules_.Append(rule);
        break;
      case kRuleTypeKeyframes:
        keyframes_rules_.Append(rule);
        break;
      default:
        break;
    }
  }
}

bool RuleIndex::AddRule(StyleRuleStyle* rule, uint32_t selector_index, uint32_t flags) {
  // The position is used up before any test, so a refused rule can leave a gap: positions give an
  // order, not a count.
  uint32_t position = position_++;
  // Note: both fields are narrow; a rule that does not fit is refused rather than given a
  // wrapped index or position, which would match the wrong selector or reorder the cascade.
  if (selector_index > IndexedRule::kMaxSelectorIndex) {
    ++refused_;
    KILN_LOG(base::kLogWarning) << "style rule skipped: its selector starts at record "
                                << selector_index << ", past the index limit of "
                                << IndexedRule::kMaxSelectorIndex;
    return false;
  }
  if (position > IndexedRule::kMaxPosition) {
    ++refused_;
    // Holds the counter just past the limit, so that further additions cannot run it round to 0
    // and be accepted again with low positions.
    position_ = IndexedRule::kMaxPosition + 1;
    KILN_LOG(base::kLogWarning) << "style rule skipped: the sheet has more than "
                                << IndexedRule::kMaxPosition + 1 << " indexed selectors";
    return false;
  }
  IndexedRule record;
  record.Init(rule, selector_index, position, flags);
  // The features come before the buckets, so a selector they refuse is never found by a lookup.
  // This refusal is not counted in refused_.
  if (!features_.AddRule(record)) return false;
  BucketRecord(record);
  return true;
}

// One key is enough, because an element must have every feature of the compound to match; the
// matcher tests the rest.
void RuleIndex::BucketRecord(const IndexedRule& record) {
  RefString id;
  RefString class_name;
  RefString tag;
  RefString pseudo_name;
  // A later record overwrites an earlier one of the same kind: .a.b is filed under b, and a lookup
  // of a does not find it.
  ForSubjectCompound(&record.selector(), [&](const Selector& s) {
    switch (s.match()) {
      case kMatchId:
        id = s.MatchingValue();
        break;
      case kMatchClass:
        class_name = s.MatchingValue();
        break;
      case kMatchTag:
        // Keyed in lower case: HTML elements match tag selectors without regard to case, and
        // the matcher still decides for the others.
        if (!s.TagName()->local_name().string().EqualsCString("*")) {
          // The universal selector does not get here, so its tag stays empty and the record can
          // fall through to universal_rules_.
          tag = AsciiLowerCase(s.TagName()->local_name().string());
        }
        break;
      default:
        break;
    }
    if (s.pseudo_type() == kPseudoVendorElement || s.pseudo_type() == kPseudoInternalElement) {
      pseudo_name = s.MatchingValue();
    }
  });
  if (!id.IsEmpty()) {
    // Only the keyed maps need a compaction before they can be read, so only they set this flag.
    has_pending_ = true;
    return AddToMap(&id_rules_, id, record);
  }
  if (!class_name.IsEmpty()) {
    has_pending_ = true;
    return AddToMap(&class_rules_, class_name, record);
  }
  if (!pseudo_name.IsEmpty()) {
    has_pending_ = true;
    return AddToMap(&pseudo_element_rules_, pseudo_name, record);
  }
  // Only the first record of the compound is looked at: a lone :focus goes to focus_rules_, but
  // span:focus starts with its tag and goes on to the tag bucket.
  switch (record.selector().pseudo_type()) {
    case kPseudoLink:
    case kPseudoVisited:
    case kPseudoAnyLink:
      return link_rules_.Append(record);
    case kPseudoCue:
      return cue_rules_.Append(record);
    case kPseudoFocus:
      return focus_rules_.Append(record);
    case kPseudoPlaceholder:
      return placeholder_rules_.Append(record);
    default:
      break;
  }
  if (!tag.IsEmpty()) {
    has_pending_ = true;
    return AddToMap(&tag_rules_, tag, record);
  }
  uint32_t first_type = record.selector().pseudo_type();
  if (first_type == kPseudoHost || first_type == kPseudoHostContext) {
    return host_rules_.Append(record);
  }
  universal_rules_.Append(record);
}

// Interning gives equal names one record, so the map can compare pointers and Find reaches the
// same bucket from another InternedString of the same text.
void RuleIndex::AddToMap(BucketMap* map, const RefString& key, const IndexedRule& record) {
  InternedString interned(key);
  auto [it, added] = map->try_emplace(interned.record());
  if (added) it->second.key = interned;
  it->second.pending.Append(record);
}

// A bucket with nothing but pending records yields null, just like a missing one, because it has
// no end-marked array yet.
const IndexedRule* RuleIndex::Find(const BucketMap& map, const InternedString& key) {
  auto it = map.find(key.record());
  if (it == map.end() || it->second.final_rules.size() == 0) return nullptr;
  return it->second.final_rules.data();
}

void RuleIndex::CompactMap(BucketMap* map) {
  for (auto& [record, bucket] : *map) {
    // An untouched bucket keeps its array. A rebuilt one gets a new array, so pointers from Find
    // have to be fetched again after a compaction.
    if (bucket.pending.size() == 0) continue;
    BufferVector<IndexedRule> rules;
    rules.ReserveCapacity(bucket.final_rules.size() + bucket.pending.size());
    for (uint32_t i = 0; i < bucket.final_rules.size(); ++i) rules.Append(bucket.final_rules[i]);
    // Reverses the batch: pending positions 0, 2, 3 become 3, 2, 0. The test comes before the
    // decrement, so the unsigned index still reaches 0 in the body and the loop ends.
    for (uint32_t i = bucket.pending.size(); i-- > 0;) rules.Append(bucket.pending[i]);
    MarkLast(&rules);
    bucket.final_rules = std::move(rules);
    bucket.pending = BufferVector<IndexedRule>();
  }
}

// With nothing pending the maps are passed over, but the lists are still copied, so references to
// their elements do not survive this call either.
void RuleIndex::CompactPendingRules() {
  CompactMap(&id_rules_);
  CompactMap(&class_rules_);
  CompactMap(&tag_rules_);
  CompactMap(&pseudo_element_rules_);
  has_pending_ = false;
  ShrinkToFit(&link_rules_);
  ShrinkToFit(&cue_rules_);
  ShrinkToFit(&focus_rules_);
  ShrinkToFit(&placeholder_rules_);
  ShrinkToFit(&universal_rules_);
  ShrinkToFit(&host_rules_);
  ShrinkToFit(&page_rules_);
  ShrinkToFit(&font_face_rules_);
  ShrinkToFit(&keyframes_rules_);
  ShrinkToFit(&deep_rules_);
  ShrinkToFit(&shadow_rules_);
  ShrinkToFit(&slotted_rules_);
  ShrinkToFit(&slotted_records_);
  ShrinkToFit(&crossing_records_);
}

// Both vectors are visited so that rules are kept alive before a compaction as well as after it.
void RuleIndex::TraceMap(const BucketMap& map, GcTracer* tracer) {
  for (const auto& [record, bucket] : map) {
    for (const IndexedRule& rule : bucket.final_rules) tracer->TraceMember(rule.rule);
    for (const IndexedRule& rule : bucket.pending) tracer->TraceMember(rule.rule);
  }
}

// Each container of rule pointers has to be visited, or a rule reachable only through it could be
// collected while the index still points at it. A new list must be added here too.
void RuleIndex::Trace(GcTracer* tracer) const {
  TraceMap(id_rules_, tracer);
  TraceMap(class_rules_, tracer);
  TraceMap(tag_rules_, tracer);
  TraceMap(pseudo_element_rules_, tracer);
  features_.Trace(tracer);
  for (const BufferVector<IndexedRule>* list :
       {&link_rules_, &cue_rules_, &focus_rules_, &placeholder_rules_, &universal_rules_,
        &host_rules_, &slotted_records_, &crossing_records_}) {
    for (const IndexedRule& rule : *list) tracer->TraceMember(rule.rule);
  }
  for (const BufferVector<StyleRule*>* list :
       {&page_rules_, &font_face_rules_, &keyframes_rules_}) {
    for (const StyleRule* rule : *list) tracer->TraceMember(rule);
  }
  for (const BufferVector<DeferredRuleEntry>* list :
       {&deep_rules_, &shadow_rules_, &slotted_rules_}) {
    for (const DeferredRuleEntry& entry : *list) tracer->TraceMember(entry.rule);
  }
}

}  // namespace engine
