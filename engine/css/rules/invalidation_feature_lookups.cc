// The lookups of InvalidationFeatureSet for element changes: which sets a changed class, id,
// attribute or pseudo-class state of an element schedules, and which sibling sets reach an
// element inserted or removed a given number of siblings away.

#include <memory>
#include <string>

#include "base/check/check.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/css/rules/invalidation_features.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"

namespace engine {

namespace {

constexpr char kScheduleEventName[] = "InvalidationSetScheduled";

// The values index kReasonTexts and are the high part of Code, so the order here must match that
// table.
enum Reason : int32_t { kClassChange = 0, kIdChange = 1, kAttributeOrStateChange = 2 };
constexpr const char* kReasonTexts[] = {"class changed", "id changed",
                                        "attribute or pseudo-class state changed"};
// The key of the changed feature's name, per lookup kind.
enum NameKey : int32_t { kClassKey = 0, kIdKey = 1, kAttributeKey = 2, kPseudoKey = 3 };
// Indexed by NameKey. Code leaves room for four keys, so a fifth would run into the next reason.
constexpr const char* kNameKeys[] = {"changedClass", "changedId", "changedAttribute",
                                     "changedPseudo"};

// Reasons and keys travel together in one number: reason * 4 + key.
int32_t Code(Reason reason, NameKey key) { return reason * 4 + key; }

// Turns each code unit from 0x80 up into a question mark, so the result is plain ASCII with one
// byte for each unit of the input.
std::string Ascii(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  }
  return out;
}

// The span is built from the string's own pointer and length, so callers keep the string in a
// named local while the span is in use.
base::StringSpan SpanOf(const std::string& text) {
  return base::StringSpan(text.data(), text.size());
}

// Writes one trace event that tells which element had which set scheduled and why. The code
// argument carries both the reason and the key under which the name is written.
void RecordScheduled(Element& element, const InvalidationSet& set, int32_t code,
                     const RefString& name) {
  // The category is looked up on the first call and kept; whether it is enabled is asked again on
  // each call.
  static const base::TraceCategory* category =
      base::GetCategoryEnabled(InvalidationSet::kTraceCategory);
  // Leaving here spares an untraced run the string building below, as this function runs for each
  // set that is appended.
  if (!category->IsEnabledForScope()) return;
  auto value = std::make_unique<base::TracedValue>();
  std::string tag = Ascii(element.localName().string());
  value->SetString("nodeName", SpanOf(tag));
  // Undoes Code: a pseudo-class change is 2 * 4 + 3 = 11, so 11 / 4 = 2 picks the reason here and
  // 11 % 4 = 3 picks "changedPseudo" below.
  std::string reason = kReasonTexts[code / 4];
  value->SetString("reason", SpanOf(reason));
  set.WriteTraceDescription(value.get(), "invalidationSet");
  std::string changed = Ascii(name);
  value->SetString(kNameKeys[code % 4], SpanOf(changed));
  // The four arrays run in parallel with one entry each. The plain value stays empty because the
  // argument is an object, whose ownership moves into the last array.
  const char* names[] = {"data"};
  uint8_t types[] = {base::kTraceArgObject};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue()};
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(value)};
  base::GetTraceRecorder()->AddTraceEventNow('I', category, kScheduleEventName, nullptr, 0, 1,
                                             names, types, values, objects, 0);
}

}  // namespace

// Takes a reference for the list, which holds raw pointers. The destructor of InvalidationBundle
// gives it back, so a set appended without AddRef would be released once too often.
void InvalidationFeatureSet::AppendFound(BufferVector<InvalidationSet*>* list, InvalidationSet* set,
                                         Element& element, int32_t code, const RefString& name) {
  RecordScheduled(element, *set, code, name);
  set->AddRef();
  list->Append(set);
}

// Sorts a found set into the bundle. A sibling set can add two entries, its own descendant part to
// the descendants and itself to the siblings, and then two trace events are written.
void InvalidationFeatureSet::CollectPlain(InvalidationBundle* lists, const InvalidationSet* found,
                                          Element& element, int32_t code, const RefString& name) {
  if (found == nullptr) return;
  KILN_CHECK(found->IsAlive(), "a destroyed invalidation set was found");
  // The lists hold mutable pointers and taking a reference changes the count, so the const of the
  // lookup is dropped here.
  auto* set = const_cast<InvalidationSet*>(found);
  if (!set->IsSibling()) {
    AppendFound(&lists->descendants, set, element, code, name);
    return;
  }
  if (InvalidationSet* own = set->own_descendants()) {
    AppendFound(&lists->descendants, own, element, code, name);
  }
  AppendFound(&lists->siblings, set, element, code, name);
}

void InvalidationFeatureSet::CollectSibling(InvalidationBundle* lists, const InvalidationSet* found,
                                            Element& element, int32_t code, const RefString& name,
                                            uint32_t distance) {
  if (found == nullptr) return;
  // Note: the sibling lookups check the set too; scheduling a destroyed set would read freed
  // names later.
  KILN_CHECK(found->IsAlive(), "a destroyed invalidation set was found");
  if (!found->IsSibling() || found->max_direct_adjacent() < distance) return;
  AppendFound(&lists->siblings, const_cast<InvalidationSet*>(found), element, code, name);
}

void InvalidationFeatureSet::CollectForClass(InvalidationBundle* lists, Element& element,
                                             const InternedString& class_name) const {
  CollectPlain(lists, FindIn(classes_, class_name), element, Code(kClassChange, kClassKey),
               class_name.string());
}

void InvalidationFeatureSet::CollectForId(InvalidationBundle* lists, Element& element,
                                          const InternedString& id) const {
  CollectPlain(lists, FindIn(ids_, id), element, Code(kIdChange, kIdKey), id.string());
}

void InvalidationFeatureSet::CollectForAttribute(InvalidationBundle* lists, Element& element,
                                                 const QualifiedName& attribute) const {
  // The map is keyed by local name alone, so attributes that differ in their namespace share one
  // set; the trace gets the text of the full name.
  const InvalidationSet* found = FindIn(attributes_, attribute.local_name());
  // CollectPlain would accept null too; returning first avoids building the attribute's text for
  // nothing.
  if (found == nullptr) return;
  CollectPlain(lists, found, element, Code(kAttributeOrStateChange, kAttributeKey),
               attribute.ToString());
}

void InvalidationFeatureSet::CollectInvalidationSetsForKey(InvalidationBundle* lists,
                                                           Element& element,
                                                           uint32_t pseudo_type) const {
  // PseudoSet answers null for a type without a set as well as for the key values its hash table
  // reserves.
  const InvalidationSet* found = PseudoSet(pseudo_type);
  if (found == nullptr) return;
  // FIXME: the trace names the pseudo-class by its number; the selector tables have no
  // reverse lookup from type to name yet.
  std::string number = std::to_string(pseudo_type);
  CollectPlain(lists, found, element, Code(kAttributeOrStateChange, kPseudoKey),
               InternedString(number.c_str()).string());
}

// The sibling lookups read the same maps as the plain ones, because one slot serves both kinds;
// CollectSibling then drops sets of the wrong kind or with too short a reach.
void InvalidationFeatureSet::CollectSiblingForClass(InvalidationBundle* lists, Element& element,
                                                    const InternedString& class_name,
                                                    uint32_t distance) const {
  CollectSibling(lists, FindIn(classes_, class_name), element, Code(kClassChange, kClassKey),
                 class_name.string(), distance);
}

void InvalidationFeatureSet::CollectSiblingForId(InvalidationBundle* lists, Element& element,
                                                 const InternedString& id,
                                                 uint32_t distance) const {
  CollectSibling(lists, FindIn(ids_, id), element, Code(kIdChange, kIdKey), id.string(), distance);
}

void InvalidationFeatureSet::CollectSiblingForAttribute(InvalidationBundle* lists, Element& element,
                                                        const QualifiedName& attribute,
                                                        uint32_t distance) const {
  const InvalidationSet* found = FindIn(attributes_, attribute.local_name());
  if (found == nullptr) return;
  CollectSibling(lists, found, element, Code(kAttributeOrStateChange, kAttributeKey),
                 attribute.ToString(), distance);
}

}  // namespace engine
