/*
 * Reads and edits a property set by the text of a property name. Functions that take a name first
 * turn it into an id and then split three ways: 0 is a name of no property, kPropertyVariable is a
 * custom property and is looked up by the name itself, and any other id stands for a known
 * property. Reads and removals clear the alias bit of a known id, while setting hands the id on
 * with the bit kept. Reads accept a null set; edits need a real one.
 */
#include "engine/css/cssom/declaration_operations.h"

#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/property_set_serializer.h"
#include "engine/css/values/style_value.h"

namespace engine {
namespace {

// Result bit of the set's parse operations: the set changed.
inline constexpr uint32_t kParseChangedSet = 0x100;

RefString Text(const char* literal) {
  RefString text;
  MakeRefString(&text, literal);
  return text;
}

// In the value and priority reads null is kept for names of no property, so a known property
// without text has to answer with the empty text.
RefString OrEmpty(RefString text) { return text.IsNull() ? Text("") : text; }

}  // namespace

int32_t DeclarationPropertyId(const RefString& name) {
  RefStringRecord* record = name.record();
  // A null name has no record and gives 0, the same as an unknown name.
  if (record == nullptr) return 0;
  return record->Is8Bit()
             ? StylePropertyIdFromName(reinterpret_cast<const char*>(record->Characters8()),
                                       record->length)
             : StylePropertyIdFromName(record->Characters16(), record->length);
}

RefString DeclarationItem(const PropertySet* set, uint32_t index) {
  if (set == nullptr || index >= set->size()) return Text("");
  PropertySetEntry entry = set->EntryAt(index);
  // All custom properties share this one id, so the entry's value has to supply the name.
  if (entry.id() == kPropertyVariable) {
    const InternedString* name = CustomPropertyNameOf(entry.value);
    return name != nullptr ? name->string() : Text("");
  }
  if (entry.id() == kPropertyApplyAtRule) return Text("@apply");
  return PropertyNameString(entry.id());
}

RefString DeclarationPropertyValue(const PropertySet* set, const RefString& name) {
  int32_t id = DeclarationPropertyId(name);
  if (id == 0) return RefString();
  // Tested after the id, so an unknown name answers null even when there is no set.
  if (set == nullptr) return Text("");
  if (id == kPropertyVariable) {
    const StyleValue* value = set->GetCustomPropertyValue(InternedString(name));
    return value != nullptr ? OrEmpty(value->ToText()) : Text("");
  }
  return OrEmpty(set->GetPropertyText(id & ~kPropertyIdAliasBit));
}

RefString DeclarationPropertyPriority(const PropertySet* set, const RefString& name) {
  int32_t id = DeclarationPropertyId(name);
  if (id == 0) return RefString();
  bool important = false;
  if (set != nullptr && id == kPropertyVariable) {
    important = set->IsCustomPropertyImportant(InternedString(name));
  } else if (set != nullptr) {
    important = set->IsImportant(id & ~kPropertyIdAliasBit);
  }
  return Text(important ? "important" : "");
}

RefString DeclarationPropertyShorthand(const PropertySet* set, const RefString& name) {
  int32_t id = DeclarationPropertyId(name) & ~kPropertyIdAliasBit;
  if (set == nullptr || id == 0 || id == kPropertyVariable) return RefString();
  if (ShorthandLonghands(id).count != 0) return RefString();
  int32_t index = set->FindIndex(id);
  if (index < 0) return RefString();
  // The entry's metadata tells which shorthand it was set through: after "margin: 1px", margin-top
  // answers "margin", while a color set on its own gives 0 and so null.
  int32_t shorthand = ShorthandIdOfEntry(set->EntryAt(index).metadata);
  return shorthand != 0 ? PropertyNameString(shorthand) : RefString();
}

bool DeclarationIsPropertyImplicit(const PropertySet* set, const RefString& name) {
  int32_t id = DeclarationPropertyId(name) & ~kPropertyIdAliasBit;
  if (set == nullptr || id == 0 || id == kPropertyVariable) return false;
  int32_t index = set->FindIndex(id);
  // The index is negative for an absent property, so it is tested before EntryAt.
  return index >= 0 && set->EntryAt(index).implicit();
}

bool ParseDeclarationPriority(const RefString& priority, bool* important) {
  static constexpr char kImportant[] = "important";
  *important = false;
  if (priority.IsNull() || priority.IsEmpty()) return true;
  // sizeof counts the terminating zero, so the length wanted is 10 - 1 = 9. "!important" and
  // "important " have 10 characters and fail here, and the equal length keeps kImportant[i] inside
  // the word.
  if (priority.Length() != sizeof(kImportant) - 1) return false;
  for (uint32_t i = 0; i < priority.Length(); ++i) {
    char16_t c = priority[i];
    // Folds A to Z only, so "ImPoRtAnT" matches while letters outside ASCII are compared as they
    // are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c - 'A' + 'a');
    if (c != kImportant[i]) return false;
  }
  *important = true;
  return true;
}

bool DeclarationSetProperty(MutablePropertySet* set, const RefString& name, const RefString& value,
                            bool important, const StyleParserContext* context,
                            const PropertyRegistry* registry) {
  int32_t id = DeclarationPropertyId(name);
  if (id == 0) return false;
  // An empty value never reaches the parser. The result then tells whether there was anything to
  // remove, and `important` plays no part.
  if (value.IsNull() || value.IsEmpty()) return DeclarationRemoveProperty(set, name, nullptr);
  uint32_t result = id == kPropertyVariable
                        ? set->ParseAndSetCustomProperty(InternedString(name), value, important,
                                                         context, registry)
                        : set->ParseAndSetProperty(id, value, important, context);
  // Only this bit of the result counts: setting --gap to 3px gives true the first time and false
  // the second, when the set already holds that value.
  return (result & kParseChangedSet) != 0;
}

bool DeclarationRemoveProperty(MutablePropertySet* set, const RefString& name, RefString* removed) {
  RefString text;
  bool changed = false;
  int32_t id = DeclarationPropertyId(name);
  if (id == kPropertyVariable) {
    // An absent custom property needs no test here: RemoveAt then reports no change and the answer
    // is false.
    changed = set->RemoveAt(set->FindCustomPropertyIndex(InternedString(name)), &text);
  } else if (id != 0) {
    // Read first: a shorthand's text is what its longhands fold into before they go.
    text = set->GetPropertyText(id & ~kPropertyIdAliasBit);
    changed = set->RemoveProperty(id & ~kPropertyIdAliasBit, nullptr);
  }
  // `removed` is written for an unknown name as well, as the empty text. DeclarationSetProperty
  // passes null because it has no use for the text.
  if (removed != nullptr) *removed = OrEmpty(text);
  return changed;
}

}  // namespace engine
