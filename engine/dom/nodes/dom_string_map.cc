/*
 * Converts between data attribute names and camel-case property names, and serves an element's
 * dataset straight from its attributes. Lookups walk the attribute list and compare each name in
 * place, while writes and deletes first validate the property name and then build the attribute
 * name from it. The validation has to come first: "foo-bar" would otherwise convert to
 * "data-foo-bar", the attribute that belongs to "fooBar". The map object is made on the first
 * Dataset() call and kept in the element's extra data, so later calls return the same one.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/dom_string_map.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/string_accumulator.h"
#include "engine/heap/string_concatenation.h"

namespace engine {
namespace {

// Counts the characters of "data-" without the terminating zero that the kPrefix array also holds.
constexpr uint32_t kPrefixLength = 5;

bool IsAsciiLower(char16_t c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiUpper(char16_t c) { return c >= 'A' && c <= 'Z'; }

bool StartsWithDataPrefix(const RefString& name) {
  static constexpr char kPrefix[] = "data-";
  if (name.Length() < kPrefixLength) return false;
  for (uint32_t i = 0; i < kPrefixLength; ++i) {
    if (name[i] != static_cast<char16_t>(kPrefix[i])) return false;
  }
  return true;
}

const RefString& DataPrefix() {
  // Built on first use and never freed, so no destructor runs for it at exit.
  static const RefString* const prefix = new RefString(InternedString("data-").string());
  return *prefix;
}

// Each attribute of the element in order, the element's lazily kept attributes brought up to date.
template <typename Visit>
void ForEachAttribute(Element* element, Visit visit) {
  if (element->attribute_store() == nullptr) return;
  // Has to come before the entries are read: a stale style text is written back here, and the span
  // below views whatever the store holds afterwards.
  element->SynchronizeAttributeStore();
  for (const AttributeEntry& entry : element->StoredAttributeEntries()) {
    if (!visit(entry)) return;
  }
}

}  // namespace

bool IsValidDatasetAttributeName(const RefString& name) {
  if (!StartsWithDataPrefix(name)) return false;
  for (uint32_t i = kPrefixLength; i < name.Length(); ++i) {
    if (IsAsciiUpper(name[i])) return false;
  }
  return true;
}

RefString DatasetAttributeToPropertyName(const RefString& name) {
  StringAccumulator property;
  const uint32_t length = name.Length();
  for (uint32_t i = kPrefixLength; i < length; ++i) {
    char16_t c = name[i];
    // Only a hyphen before a-z is folded. "data-foo-1" keeps its hyphen, and in "data-foo--bar"
    // the first hyphen stays while the second merges with the b, giving "foo-Bar".
    if (c == '-' && i + 1 < length && IsAsciiLower(name[i + 1])) {
      // Clearing bit 0x20 turns 'b' (0x62) into 'B' (0x42). That works only for ASCII letters,
      // which the condition above ensures.
      property.AppendByte(static_cast<uint8_t>(name[i + 1] & ~0x20));
      ++i;
      continue;
    }
    property.AppendUnit16(c);
  }
  RefString result;
  property.ToString(&result);
  // The bare prefix "data-" appends nothing, and its property is the empty name rather than null.
  if (result.IsNull()) MakeRefString(&result, "");
  return result;
}

bool DatasetPropertyMatchesAttribute(const RefString& property, const RefString& attribute) {
  if (!StartsWithDataPrefix(attribute)) return false;
  const uint32_t attribute_length = attribute.Length();
  const uint32_t property_length = property.Length();
  uint32_t a = kPrefixLength;
  uint32_t p = 0;
  bool upper_next = false;
  // Walks both names at once, moving p only when a character is compared. For "fooBar" and
  // "data-foo-bar", "foo" matches directly, the hyphen at index 8 only sets upper_next, and the b
  // is then compared as 'B'.
  for (; a < attribute_length && p < property_length; ++a) {
    char16_t c = attribute[a];
    if (c == '-' && a + 1 < attribute_length && IsAsciiLower(attribute[a + 1])) {
      upper_next = true;
      continue;
    }
    if (upper_next) {
      c = static_cast<char16_t>(c & ~0x20);
      upper_next = false;
    }
    if (c != property[p++]) return false;
  }
  // Both names must be used up: "foo" against "data-foo-bar" stops with a at 8 of 12, and "fooBar"
  // against "data-foo" stops with p at 3 of 6.
  return a == attribute_length && p == property_length;
}

bool IsValidDatasetPropertyName(const RefString& name) {
  const uint32_t length = name.Length();
  // Written as i + 1 < length because length - 1 would wrap around for an empty name.
  for (uint32_t i = 0; i + 1 < length; ++i) {
    if (name[i] == '-' && IsAsciiLower(name[i + 1])) return false;
  }
  return true;
}

RefString DatasetPropertyToAttributeName(const RefString& name) {
  StringAccumulator attribute;
  attribute.AppendSpan(RefStringSpan::FromRefString(DataPrefix()));
  for (uint32_t i = 0; i < name.Length(); ++i) {
    char16_t c = name[i];
    // Undoes the folding of DatasetAttributeToPropertyName: the B of "fooBar" becomes "-b".
    // Hyphens already in the name are copied as they are.
    if (IsAsciiUpper(c)) {
      attribute.AppendByte('-');
      attribute.AppendByte(static_cast<uint8_t>(c | 0x20));
      continue;
    }
    attribute.AppendUnit16(c);
  }
  RefString result;
  attribute.ToString(&result);
  return result;
}

void DOMStringMap::Trace(GcTracer* tracer) const { tracer->TraceMember(element_); }

void DOMStringMap::GetNames(std::vector<RefString>* names) const {
  ForEachAttribute(element_, [names](const AttributeEntry& entry) {
    const RefString& local_name = entry.name->local_name().string();
    if (IsValidDatasetAttributeName(local_name)) {
      names->push_back(DatasetAttributeToPropertyName(local_name));
    }
    return true;
  });
}

RefString DOMStringMap::Item(const RefString& name) const {
  RefString value;
  ForEachAttribute(element_, [&](const AttributeEntry& entry) {
    if (!DatasetPropertyMatchesAttribute(name, entry.name->local_name().string())) return true;
    value = entry.value;
    // Ends the walk, so the first matching attribute in order wins.
    return false;
  });
  return value;
}

bool DOMStringMap::Contains(const RefString& name) const {
  bool found = false;
  ForEachAttribute(element_, [&](const AttributeEntry& entry) {
    // Overwritten on each visit, yet a match is not lost, because the walk stops as soon as it is
    // true.
    found = DatasetPropertyMatchesAttribute(name, entry.name->local_name().string());
    return !found;
  });
  return found;
}

void DOMStringMap::SetItem(const RefString& name, const RefString& value,
                           BindingErrorState* errors) const {
  if (!IsValidDatasetPropertyName(name)) {
    RefString message;
    MakeConcatenatedString(CStringPart{"The dataset name '"} + name +
                               "' has a '-' before a lowercase letter, which a dataset name may "
                               "not have.",
                           &message);
    errors->ThrowDomException(kSyntaxErrorCode, message);
    return;
  }
  RefString stored = value.ToInterned();
  // Element::SetAttribute takes a null value to mean removal, so null is stored as an empty string
  // instead.
  if (stored.IsNull()) stored = InternedString("").string();
  element_->SetAttributeByName(DatasetPropertyToAttributeName(name), stored, errors);
}

bool DOMStringMap::DeleteItem(const RefString& name) const {
  if (!IsValidDatasetPropertyName(name)) return false;
  RefString attribute = DatasetPropertyToAttributeName(name);
  // Looked up first so that the result can tell a real removal from a name with no attribute.
  if (!element_->HasAttributeByName(attribute)) return false;
  element_->RemoveAttributeByName(attribute);
  return true;
}

DOMStringMap* ElementExtraData::EnsureDataset(Element* element) {
  // The element is used only when the map is first made, so callers must pass the element that
  // owns this extra data.
  if (dataset_ == nullptr) set_dataset(MakeGarbageCollected<DOMStringMap>(element));
  return dataset_;
}

DOMStringMap* Element::Dataset() {
  return static_cast<ElementExtraData*>(EnsureExtraData())->EnsureDataset(this);
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord DOMStringMap::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "DOMStringMap", kWrapperClassIdOther << 1};

}  // namespace engine
