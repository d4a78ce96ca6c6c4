/*
 * Stores and edits an ordered list of style declarations in two layouts: a single block sized at
 * creation, and a vector that can grow. Lookups sit in the base class and reach either layout
 * through size and EntryAt, which choose the derived type by a header bit instead of a virtual
 * call. Single edits go through SetEntry, which overwrites a matching entry where it stands or
 * appends a new one. A shorthand may be present only as its longhands, so reading, testing and
 * removing one works over the list from ShorthandLonghands. Indices and entry pointers hold only
 * until the next append or removal.
 */
#include "engine/css/values/property_set.h"

#include <string.h>

#include "base/check/check.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/property_set_serializer.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

// At 16 bytes an entry this allows 128 MiB of entries, and it keeps indices far inside int32_t,
// where -1 means absent.
constexpr uint32_t kMaximumEntries = 0x800000;

// Ignores the other metadata bits: entries that differ only in their shorthand or implicit bits
// count as the same.
bool SameEntryValue(const PropertySetEntry& a, const PropertySetEntry& b) {
  return StyleValue::MembersEqual(a.value, b.value) && a.important() == b.important();
}

}  // namespace

const InternedString* CustomPropertyNameOf(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kCustomPropertyDeclaration)) return nullptr;
  return &To<CustomPropertyDeclarationValue>(*value).name();
}

uint32_t PropertySet::size() const {
  return is_mutable() ? static_cast<const MutablePropertySet*>(this)->count()
                      : static_cast<const ImmutablePropertySet*>(this)->count();
}

// The static casts are valid because each constructor fixes bit 3 of the header: the mutable one
// sets it, the immutable one leaves it clear. The index is not checked here.
PropertySetEntry PropertySet::EntryAt(uint32_t i) const {
  return is_mutable() ? static_cast<const MutablePropertySet*>(this)->entry(i)
                      : static_cast<const ImmutablePropertySet*>(this)->entry(i);
}

int32_t PropertySet::FindIndex(int32_t id) const {
  uint32_t n = size();
  if (is_mutable()) {
    for (uint32_t i = 0; i < n; ++i) {
      if (EntryAt(i).id() == id) return static_cast<int32_t>(i);
    }
    return -1;
  }
  // An immutable set may hold the same property twice, and the later declaration wins. For "color:
  // red; color: blue" this finds index 1. The loop tests before it decrements, so an empty set
  // ends at once without wrapping the unsigned index.
  for (uint32_t i = n; i-- > 0;) {
    if (EntryAt(i).id() == id) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t PropertySet::FindCustomPropertyIndex(const InternedString& name) const {
  uint32_t n = size();
  for (uint32_t k = 0; k < n; ++k) {
    // Walks in the same direction as FindIndex: forward for a mutable set, from the end for an
    // immutable one.
    uint32_t i = is_mutable() ? k : n - 1 - k;
    PropertySetEntry entry = EntryAt(i);
    if (entry.id() != kPropertyVariable) continue;
    const InternedString* entry_name = CustomPropertyNameOf(entry.value);
    if (entry_name != nullptr && *entry_name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

const StyleValue* PropertySet::GetPropertyValue(int32_t id) const {
  int32_t index = FindIndex(id);
  return index < 0 ? nullptr : EntryAt(index).value;
}

const StyleValue* PropertySet::GetCustomPropertyValue(const InternedString& name) const {
  int32_t index = FindCustomPropertyIndex(name);
  return index < 0 ? nullptr : EntryAt(index).value;
}

RefString PropertySet::GetPropertyText(int32_t id) const {
  const StyleValue* value = GetPropertyValue(id);
  if (value != nullptr) return value->ToText();
  // An absent longhand reads as a null text, whereas a shorthand gets at least an empty one.
  if (ShorthandLonghands(id).count == 0) return RefString();
  // A shorthand without an entry of its own reads as the text its longhands fold into.
  RefString text = PropertySetSerializer(*this).GetShorthandValue(id);
  if (text.IsNull()) MakeRefString(&text, "");
  return text;
}

RefString PropertySet::AsText() const { return PropertySetSerializer(*this).AsText(); }

bool PropertySet::IsImportant(int32_t id) const {
  int32_t index = FindIndex(id);
  if (index >= 0) return EntryAt(index).important();
  return ShorthandIsImportant(id);
}

bool PropertySet::ShorthandIsImportant(int32_t id) const {
  LonghandList longhands = ShorthandLonghands(id);
  if (longhands.count == 0) return false;
  for (uint32_t i = 0; i < longhands.count; ++i) {
    // IsImportant comes back to this method for a longhand without an entry, and its empty
    // longhand list then answers false. One missing longhand therefore makes the whole shorthand
    // not important.
    if (!IsImportant(longhands.longhands[i])) return false;
  }
  return true;
}

bool PropertySet::IsCustomPropertyImportant(const InternedString& name) const {
  int32_t index = FindCustomPropertyIndex(name);
  return index >= 0 && EntryAt(index).important();
}

bool PropertySet::HasValueWithFailedResource() const {
  uint32_t n = size();
  for (uint32_t i = 0; i < n; ++i) {
    const StyleValue* value = EntryAt(i).value;
    if (value != nullptr && value->HasFailedResource()) return true;
  }
  return false;
}

MutablePropertySet* PropertySet::CopySubset(const int32_t* ids, uint32_t count) const {
  KILN_CHECK(count <= kMaximumEntries, "too many properties");
  MutablePropertySet* subset = MutablePropertySet::Create(0);
  for (uint32_t i = 0; i < count; ++i) {
    const StyleValue* value = GetPropertyValue(ids[i]);
    if (value == nullptr) continue;
    // The metadata is rebuilt from the id rather than copied, which drops the important, implicit
    // and shorthand bits of the source entry.
    uint32_t metadata =
        static_cast<uint32_t>(ids[i]) | (IsInheritedProperty(ids[i]) ? kMetadataInherited : 0u);
    (void)subset->SetEntry(PropertySetEntry{metadata, value});
  }
  return subset;
}

void PropertySet::Trace(GcTracer* tracer) const {
  if (is_mutable()) {
    static_cast<const MutablePropertySet*>(this)->TraceEntries(tracer);
  } else {
    static_cast<const ImmutablePropertySet*>(this)->TraceEntries(tracer);
  }
}

// --- Immutable ---

ImmutablePropertySet* ImmutablePropertySet::Create(const PropertySetEntry* entries, uint32_t count,
                                                   int32_t mode) {
  // Checked before the size is computed. Three entries add room for two beyond the declared one,
  // 32 bytes.
  KILN_CHECK(count <= kMaximumEntries, "too many properties");
  // The declared array holds the first entry (which the constructor writes even for an empty
  // set); the block adds room for the others only.
  uint64_t size =
      sizeof(ImmutablePropertySet) + uint64_t{count > 1 ? count - 1 : 0} * sizeof(PropertySetEntry);
  void* memory = GcAllocateWithSize<ImmutablePropertySet>(size, false);
  return new (memory) ImmutablePropertySet(entries, count, mode);
}

// The header packs the mode in bits 0 to 2 and the count from bit 4 up: mode 1 with 3 entries
// gives 0x31. A count too large for those 28 bits is saturated there, while count_ keeps the full
// number that size returns.
ImmutablePropertySet::ImmutablePropertySet(const PropertySetEntry* entries, uint32_t count,
                                           int32_t mode)
    : PropertySet(static_cast<uint32_t>(mode & 7) |
                  (count < (1u << 28) ? count << 4 : 0xFFFFFFF0u)),
      count_(count) {
  // Copies past the declared array of one into the extra room Create allocated, so an object with
  // more than one entry must come from Create. The test allows a null `entries` when the count is
  // 0.
  if (count > 0) memcpy(static_cast<void*>(entries_), entries, count * sizeof(PropertySetEntry));
}

void ImmutablePropertySet::TraceEntries(GcTracer* tracer) const {
  for (uint32_t i = 0; i < count_; ++i) tracer->TraceMember(entries_[i].value);
}

// --- Mutable ---

MutablePropertySet* MutablePropertySet::Create(int32_t mode) {
  return MakeGarbageCollected<MutablePropertySet>(mode);
}

MutablePropertySet* MutablePropertySet::CreateCopy(const PropertySet& source) {
  MutablePropertySet* copy = Create(source.parser_mode());
  copy->InitCopy(source);
  return copy;
}

void MutablePropertySet::InitCopy(const PropertySet& source) {
  uint32_t n = source.size();
  // One reservation up front spares the appends below from regrowing the storage.
  entries_.ReserveCapacity(n);
  for (uint32_t i = 0; i < n; ++i) entries_.Append(source.EntryAt(i));
}

// The result points into the vector, so use it before anything is appended or removed. Without a
// name, id 2 matches the first custom property of any name.
PropertySetEntry* MutablePropertySet::FindEntry(int32_t id, const InternedString* name) {
  for (PropertySetEntry& entry : entries_) {
    if (entry.id() != id) continue;
    if (id == kPropertyVariable && name != nullptr) {
      const InternedString* entry_name = CustomPropertyNameOf(entry.value);
      if (entry_name == nullptr || !(*entry_name == *name)) continue;
    }
    return &entry;
  }
  return nullptr;
}

bool MutablePropertySet::SetEntry(const PropertySetEntry& entry, PropertySetEntry* slot) {
  // A caller that has already found the entry passes its slot and saves this search.
  if (slot == nullptr) slot = FindEntry(entry.id(), CustomPropertyNameOf(entry.value));
  if (slot == nullptr) {
    KILN_CHECK(entries_.size() < kMaximumEntries, "too many properties");
    entries_.Append(entry);
    return true;
  }
  if (SameEntryValue(*slot, entry)) return false;
  *slot = entry;
  return true;
}

bool MutablePropertySet::SetExpandingShorthand(int32_t id, const StyleValue* value,
                                               bool important) {
  LonghandList longhands = ShorthandLonghands(id);
  uint32_t flags = important ? kMetadataImportant : 0;
  if (longhands.count == 0) {
    uint32_t metadata =
        static_cast<uint32_t>(id) | flags | (IsInheritedProperty(id) ? kMetadataInherited : 0u);
    return SetEntry(PropertySetEntry{metadata, value});
  }
  // Removing first moves the longhands to the end of the set and lets the loop append without a
  // search. With five entries, two of them longhands of a four-part shorthand, three stay and four
  // are added, giving seven. The same value object is shared by all the longhands.
  RemoveProperties(longhands.longhands, longhands.count);
  for (uint32_t i = 0; i < longhands.count; ++i) {
    int32_t longhand = longhands.longhands[i];
    uint32_t metadata = static_cast<uint32_t>(longhand) | flags |
                        (IsInheritedProperty(longhand) ? kMetadataInherited : 0u);
    entries_.Append(PropertySetEntry{metadata, value});
  }
  return true;
}

// Stores the entry under `id` itself, without expanding a shorthand, and answers true even when
// the entry was already the same.
bool MutablePropertySet::SetIdentifierValue(int32_t id, int32_t keyword, bool important) {
  uint32_t metadata = static_cast<uint32_t>(id) | (important ? kMetadataImportant : 0u) |
                      (IsInheritedProperty(id) ? kMetadataInherited : 0u);
  (void)SetEntry(
      PropertySetEntry{metadata, StyleValuePool::Instance().GetIdentifierStyleValue(keyword)});
  return true;
}

bool MutablePropertySet::RemoveAt(int32_t index, RefString* text) {
  // A negative index is what FindIndex gives for an absent property, so its result can be passed
  // straight in.
  if (index < 0) {
    if (text != nullptr) MakeRefString(text, "");
    return false;
  }
  KILN_CHECK(static_cast<uint32_t>(index) < entries_.size(), "entry index out of range");
  if (text != nullptr) {
    const StyleValue* value = entries_[index].value;
    *text = value != nullptr ? value->ToText() : RefString();
  }
  entries_.RemoveAt(static_cast<uint32_t>(index));
  return true;
}

bool MutablePropertySet::RemoveProperty(int32_t id, RefString* text) {
  LonghandList longhands = ShorthandLonghands(id);
  // When no longhand was present, control falls through to an entry stored under the id itself.
  // Removed longhands have no single text, so `text` becomes empty.
  if (longhands.count != 0 && RemoveProperties(longhands.longhands, longhands.count)) {
    if (text != nullptr) MakeRefString(text, "");
    return true;
  }
  return RemoveAt(FindIndex(id), text);
}

void MutablePropertySet::RemoveEquivalentProperties(const PropertySet& other) {
  RemoveEntriesWhere([&](const PropertySetEntry& entry) {
    // A custom property is matched by its name, not by the id all of them share.
    const InternedString* name = CustomPropertyNameOf(entry.value);
    const StyleValue* theirs =
        name != nullptr ? other.GetCustomPropertyValue(*name) : other.GetPropertyValue(entry.id());
    return theirs != nullptr && entry.value != nullptr && StyleValue::Equals(*entry.value, *theirs);
  });
}

template <typename Predicate>
void MutablePropertySet::RemoveEntriesWhere(const Predicate& remove) {
  // The indices first, then removed from the last: removing while walking would skip entries.
  BufferVector<int32_t> indices;
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    if (remove(entries_[i])) indices.Append(static_cast<int32_t>(i));
  }
  // Removing index 1 before index 3 would shift the entry at 3 down to 2, and the next removal
  // would hit the wrong one.
  for (uint32_t i = indices.size(); i > 0; --i) RemoveAt(indices[i - 1], nullptr);
}

// Compacts in one pass and keeps the order: from A B C D with B and D listed, C moves to index 1
// and the size becomes 2. `kept` never passes `i`, so no unread entry is overwritten. Every entry
// with a listed id goes, duplicates included.
bool MutablePropertySet::RemoveProperties(const uint16_t* ids, uint32_t count) {
  if (count == 0) return false;
  uint32_t kept = 0;
  uint32_t n = entries_.size();
  for (uint32_t i = 0; i < n; ++i) {
    bool listed = false;
    for (uint32_t k = 0; k < count && !listed; ++k) listed = entries_[i].id() == ids[k];
    if (!listed) entries_[kept++] = entries_[i];
  }
  if (kept == n) return false;
  entries_.Resize(kept);
  return true;
}

// An entry with a matching id is overwritten in place and keeps its position; others are appended
// in the order of `other`. Importance gives no protection: an important red here is replaced by a
// plain blue from `other`.
void MutablePropertySet::MergeAndOverride(const PropertySet& other) {
  uint32_t n = other.size();
  for (uint32_t i = 0; i < n; ++i) {
    PropertySetEntry entry = other.EntryAt(i);
    PropertySetEntry* slot = nullptr;
    for (PropertySetEntry& mine : entries_) {
      if (mine.id() == entry.id()) {
        slot = &mine;
        break;
      }
    }
    if (slot != nullptr) {
      (void)SetEntry(entry, slot);
    } else {
      entries_.Append(entry);
    }
  }
}

void MutablePropertySet::ClearEntries() { entries_.ClearAndFree(); }

void MutablePropertySet::TraceEntries(GcTracer* tracer) const {
  for (const PropertySetEntry& entry : entries_) tracer->TraceMember(entry.value);
}

}  // namespace engine
