// The attribute operations of elements that scripts call by name and by namespace, and the
// qualified-name operations element classes call beside SetAttribute. Every change ends in
// Element::SetAttribute or Element::RemoveAttributeAt (element.cc), which keep the order of the
// notifications.

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/heap/string_concatenation.h"

namespace engine {
namespace {

// Whether `entry`'s qualified name text (prefix, colon, local name) is `name`.
bool PrefixedNameIs(const QualifiedName* entry, const RefString& name) {
  const RefString& prefix = entry->prefix().string();
  const RefString& local = entry->local_name().string();
  // With the lengths known to match, the loops below can index name without further bounds checks.
  // For prefix "p" and local name "local" the text must have 1 + 1 + 5 = 7 characters.
  if (name.Length() != prefix.Length() + 1 + local.Length()) return false;
  uint32_t i = 0;
  for (uint32_t j = 0; j < prefix.Length(); ++j, ++i) {
    if (name[i] != prefix[j]) return false;
  }
  if (name[i++] != u':') return false;
  for (uint32_t j = 0; j < local.Length(); ++j, ++i) {
    if (name[i] != local[j]) return false;
  }
  return true;
}

void ReportNameError(BindingErrorState* errors, int32_t code, const char* before,
                     const RefString& name, const char* after) {
  RefString message;
  MakeConcatenatedString(CStringPart{before} + name + after, &message);
  errors->ThrowDomException(code, message);
}

}  // namespace

// Finds an attribute by the text scripts use, whatever its namespace. Entries without a prefix are
// tried first, by interned local name, so such an entry wins over a prefixed one that spells the
// same text, even if it comes later in the list. The caller adjusts the letter case beforehand.
int32_t Element::FindAttributeIndexByName(const RefString& name) const {
  AttributeSpan entries = StoredAttributeEntries();
  if (entries.count == 0 || name.IsNull()) return -1;
  InternedString local(name);
  bool any_prefixed = false;
  for (uint32_t i = 0; i < entries.count; ++i) {
    const QualifiedName* entry = entries.At(i).name.get();
    if (!entry->prefix().IsNull()) {
      any_prefixed = true;
      // A prefixed entry must not match by its local name alone: "local" doesn't find p:local.
      continue;
    }
    if (entry->local_name() == local) return static_cast<int32_t>(i);
  }
  // The text pass runs only when some entry has a prefix.
  if (!any_prefixed) return -1;
  for (uint32_t i = 0; i < entries.count; ++i) {
    const QualifiedName* entry = entries.At(i).name.get();
    if (!entry->prefix().IsNull() && PrefixedNameIs(entry, name)) return static_cast<int32_t>(i);
  }
  return -1;
}

RefString Element::GetAttributeByName(const RefString& name) {
  // The inline style lives in the store too, so without a store there is nothing to synchronise or
  // find.
  if (attribute_store() == nullptr) return RefString();
  // Must come before the lookup: stored text can lag behind the values it stands for, and
  // synchronising may add an entry.
  SynchronizeAttributeStore();
  int32_t index = FindAttributeIndexByName(AdjustAttributeNameCase(name));
  return index < 0 ? RefString() : AttributeAt(static_cast<uint32_t>(index)).value;
}

bool Element::HasAttributeByName(const RefString& name) {
  if (attribute_store() == nullptr) return false;
  SynchronizeAttributeStore();
  return FindAttributeIndexByName(AdjustAttributeNameCase(name)) >= 0;
}

// Sets an attribute by its text, reusing the name of an entry that already spells it. A null value
// creates no attribute when none is found.
void Element::SetAttributeByName(const RefString& name, const RefString& value,
                                 BindingErrorState* errors) {
  // The name is checked as given, before its case is adjusted and before anything is written, so a
  // rejected name leaves the element as it was.
  if (!Document::IsValidName(name)) {
    ReportNameError(errors, kInvalidCharacterErrorCode, "The attribute name '", name,
                    "' is not a valid name.");
    return;
  }
  SynchronizeAttributeStore();
  RefString adjusted = AdjustAttributeNameCase(name);
  int32_t index = FindAttributeIndexByName(adjusted);
  if (index >= 0) {
    // The found entry's own name: a prefixed attribute keeps its prefix and namespace.
    QualifiedNameRef entry_name = AttributeAt(static_cast<uint32_t>(index)).name;
    // The local reference keeps the name alive through the call, whose notifications may remove
    // the entry it came from.
    SetAttribute(entry_name.get(), value);
    return;
  }
  if (value.IsNull()) return;
  // The whole text becomes the local name, with no prefix or namespace, so a new "p:b" isn't split
  // at its colon.
  QualifiedNameRef new_name = QualifiedNameRef::Adopt(
      QualifiedName::Create(InternedString(), InternedString(adjusted), InternedString()));
  SetAttribute(new_name.get(), value);
}

// Looks at the stored entries without synchronising them first; the style attribute, which may
// have no entry yet, gets its own treatment below.
void Element::RemoveAttributeByName(const RefString& name) {
  if (attribute_store() == nullptr) return;
  int32_t index = FindAttributeIndexByName(AdjustAttributeNameCase(name));
  if (index >= 0) return RemoveAttributeAt(static_cast<uint32_t>(index));
  // An inline style set from script and not yet serialised has no entry to remove, yet removing
  // the attribute still clears it.
  PropertySet* inline_style = InlineStyle();
  // All three must hold: there is an inline style, its text hasn't been written back, and the name
  // asked for is the style attribute.
  if (inline_style != nullptr && attribute_store()->HasFlag(kStoreStyleTextStale) &&
      AdjustAttributeNameCase(name) == GetDomNames().style_attr->local_name().string()) {
    // The set in the store may be an immutable shared one, so a mutable set is ensured before
    // clearing. The change is announced only if ClearPropertySet reports one.
    if (DomServices::Current().style->ClearPropertySet(EnsureMutableInlineStyle())) {
      InlineStyleChanged();
    }
  }
}

bool Element::HasAttributeNS(const RefString& namespace_uri, const RefString& local_name) {
  // The prefix stays null because it plays no part in matching: namespace urn:x and local name
  // "local" find p:local. Unlike the lookups by name, this one doesn't adjust letter case.
  QualifiedNameRef name = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), InternedString(local_name), InternedString(namespace_uri)));
  return HasAttribute(name.get());
}

RefString Element::GetAttributeNS(const RefString& namespace_uri, const RefString& local_name) {
  QualifiedNameRef name = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), InternedString(local_name), InternedString(namespace_uri)));
  return GetAttributeByQualifiedName(name.get());
}

void Element::SetAttributeNS(const RefString& namespace_uri, const RefString& qualified_name,
                             const RefString& value, BindingErrorState* errors) {
  QualifiedNameRef name =
      QualifiedNameRef::Adopt(ValidateAndExtractName(namespace_uri, qualified_name, errors));
  // A null name means that validation refused it, and the element is left unchanged.
  if (name.get() == nullptr) return;
  SetAttribute(name.get(), value);
}

void Element::RemoveAttributeNS(const RefString& namespace_uri, const RefString& local_name) {
  QualifiedNameRef name = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), InternedString(local_name), InternedString(namespace_uri)));
  RemoveAttributeByQualifiedName(name.get());
}

RefString Element::GetAttributeByQualifiedName(const QualifiedName* name) {
  if (attribute_store() == nullptr) return RefString();
  SynchronizeAttributeStore();
  return GetStoredAttribute(name);
}

bool Element::HasAttribute(const QualifiedName* name) {
  if (attribute_store() == nullptr) return false;
  SynchronizeAttributeStore();
  return StoredAttributeEntries().Find(name) >= 0;
}

void Element::RemoveAttributeByQualifiedName(const QualifiedName* name) {
  if (attribute_store() == nullptr) return;
  int32_t index = StoredAttributeEntries().Find(name);
  if (index >= 0) RemoveAttributeAt(static_cast<uint32_t>(index));
}

void Element::SetBooleanAttribute(QualifiedName* name, bool on) {
  if (!on) return RemoveAttributeByQualifiedName(name);
  // On is stored as empty text and not as the null string, since null stands for no attribute.
  SetAttribute(name, InternedString("").string());
}

// Writes to the store directly instead of going through SetAttribute, and tells RemoveAttributeAt
// that the removal belongs to synchronisation. A null value removes the entry, if there is one.
void Element::SetAttributeInternal(QualifiedName* name, const RefString& value) {
  int32_t index = StoredAttributeEntries().Find(name);
  if (value.IsNull()) {
    if (index >= 0) RemoveAttributeAt(static_cast<uint32_t>(index), /*in_synchronization=*/true);
    return;
  }
  // Appending only after a failed lookup keeps the list at one entry per name.
  if (index < 0) return AppendAttribute(name, value);
  // Returning on an equal value avoids EnsureUniqueAttributeStore, so a shared store isn't copied
  // for nothing. When a copy is made it keeps the order of the entries, and the index found above
  // still fits.
  if (AttributeAt(static_cast<uint32_t>(index)).value == value) return;
  (*EnsureUniqueAttributeStore()->unique_entries())[static_cast<uint32_t>(index)].value = value;
}

QualifiedName* Element::ValidateAndExtractName(const RefString& namespace_uri,
                                               const RefString& qualified_name,
                                               BindingErrorState* errors) {
  return Document::ValidateQualifiedNameForNamespace(namespace_uri, qualified_name, errors);
}

}  // namespace engine
