// PropertySet: a block of style declarations, an ordered list of (metadata, value) entries.
// ImmutablePropertySet is the compact form of rules; MutablePropertySet is the editable form of
// inline styles and script-edited declarations.
//
//   MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
//   set->ParseAndSetProperty(kPropertyColor, StyleText("red"), false, nullptr);
//   const StyleValue* color = set->GetPropertyValue(kPropertyColor);
//
// The metadata word (PropertySetEntry::metadata): bits 0..9 the property id (without the alias
// bit; 2 a custom property, named by its value), bit 10 set through a shorthand, bits 11..12
// which of the longhand's shorthands set it, bit 13 important, bit 14 implicit, bit 15 inherited.
// Sets never copy values; they hold references. Collected objects of the calling thread.

#ifndef ENGINE_CSS_VALUES_PROPERTY_SET_H_
#define ENGINE_CSS_VALUES_PROPERTY_SET_H_

#include <stddef.h>
#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <new>

#include "engine/css/values/style_value.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class PropertyRegistry;
class StyleParserContext;

inline constexpr uint32_t kMetadataIdMask = 0x3FF;
inline constexpr uint32_t kMetadataFromShorthand = 1u << 10;
inline constexpr uint32_t kMetadataShorthandIndexShift = 11;
inline constexpr uint32_t kMetadataImportant = 1u << 13;
inline constexpr uint32_t kMetadataImplicit = 1u << 14;
inline constexpr uint32_t kMetadataInherited = 1u << 15;

struct PropertySetEntry {
  uint32_t metadata = 0;
  const StyleValue* value = nullptr;

  int32_t id() const { return static_cast<int32_t>(metadata & kMetadataIdMask); }
  bool important() const { return (metadata & kMetadataImportant) != 0; }
  bool implicit() const { return (metadata & kMetadataImplicit) != 0; }
  bool from_shorthand() const { return (metadata & kMetadataFromShorthand) != 0; }
  uint32_t shorthand_index() const { return (metadata >> kMetadataShorthandIndexShift) & 3; }
};

using PropertySetEntryVector = InlineVector<PropertySetEntry, 256>;

// Appends an entry made of `metadata` and `value` to `entries`.
// Optimization: the entry is written with one 16-byte store. The parser reads whole entries back
// soon after it appends them (to sort out the survivors of a block); a load that spans two
// narrower stores still waiting to be written cannot take its data from them and waits for both.
inline void AppendPropertySetEntry(PropertySetEntryVector* entries, uint32_t metadata,
                                   const StyleValue* value) {
  static_assert(sizeof(PropertySetEntry) == 16 && offsetof(PropertySetEntry, value) == 8,
                "an entry is its metadata word, padding and the value pointer");
  PropertySetEntry* slot = entries->AppendUninitialized(1);
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(slot),
                   _mm_set_epi64x(static_cast<int64_t>(reinterpret_cast<uintptr_t>(value)),
                                  static_cast<int64_t>(metadata)));
#else
  new (slot) PropertySetEntry{metadata, value};
#endif
}

// The name of a custom property entry's value (null for other values).
const InternedString* CustomPropertyNameOf(const StyleValue* value);

class PropertySet {
 public:
  bool is_mutable() const { return (header_ & 8) != 0; }
  int32_t parser_mode() const { return static_cast<int32_t>(header_ & 7); }
  uint32_t size() const;
  PropertySetEntry EntryAt(uint32_t i) const;

  // The index of the entry of `id` (a mutable set's first, an immutable set's last), or -1.
  int32_t FindIndex(int32_t id) const;
  int32_t FindCustomPropertyIndex(const InternedString& name) const;
  const StyleValue* GetPropertyValue(int32_t id) const;
  const StyleValue* GetCustomPropertyValue(const InternedString& name) const;
  // The value's text; for a shorthand without an entry, the text its longhands fold into (empty
  // when they cannot be written as that shorthand).
  RefString GetPropertyText(int32_t id) const;
  // The declaration text of the whole set ("color: red; margin: 0px;").
  RefString AsText() const;
  // The entry's important bit; a shorthand without an entry is important when all its longhands
  // are.
  bool IsImportant(int32_t id) const;
  // A shorthand without an entry of its own is important when every one of its longhands is.
  bool ShorthandIsImportant(int32_t id) const;
  // Whether the custom property of that name is set important (false when it is absent).
  bool IsCustomPropertyImportant(const InternedString& name) const;
  bool HasValueWithFailedResource() const;
  // A new mutable set (mode 0) of the listed ids that this set has, without importance.
  class MutablePropertySet* CopySubset(const int32_t* ids, uint32_t count) const;

  void Trace(GcTracer* tracer) const;

 protected:
  explicit PropertySet(uint32_t header) : header_(header) {}
  uint32_t header_;
};

class ImmutablePropertySet : public PropertySet {
 public:
  static ImmutablePropertySet* Create(const PropertySetEntry* entries, uint32_t count,
                                      int32_t mode);
  ImmutablePropertySet(const PropertySetEntry* entries, uint32_t count, int32_t mode);
  uint32_t count() const { return count_; }
  const PropertySetEntry& entry(uint32_t i) const { return entries_[i]; }
  void TraceEntries(GcTracer* tracer) const;

 private:
  uint32_t count_;
  PropertySetEntry entries_[1];
};

class MutablePropertySet : public PropertySet {
 public:
  static MutablePropertySet* Create(int32_t mode);
  static MutablePropertySet* CreateCopy(const PropertySet& source);
  explicit MutablePropertySet(int32_t mode) : PropertySet(8 | (mode & 7)) {}

  uint32_t count() const { return entries_.size(); }
  const PropertySetEntry& entry(uint32_t i) const { return entries_[i]; }

  // For id 2 with a name the custom entry of that name; else the first entry of the id.
  PropertySetEntry* FindEntry(int32_t id, const InternedString* name);
  // Stores an entry: appended when absent; when present, overwritten in place unless the value
  // and importance are unchanged. Whether the set changed.
  [[nodiscard]] bool SetEntry(const PropertySetEntry& entry, PropertySetEntry* slot = nullptr);
  // A longhand's one entry, or a shorthand's longhands (removed, then appended in list order).
  bool SetExpandingShorthand(int32_t id, const StyleValue* value, bool important);
  bool SetIdentifierValue(int32_t id, int32_t keyword, bool important);
  // Index -1 removes nothing; an index past the count traps. `text` gets the removed value's text.
  bool RemoveAt(int32_t index, RefString* text);
  bool RemoveProperty(int32_t id, RefString* text);
  bool RemoveProperties(const uint16_t* ids, uint32_t count);
  // Removes every entry whose property `other` holds with an equal value (importance aside):
  // what an edit removes from the style it applies when the surrounding style says the same.
  void RemoveEquivalentProperties(const PropertySet& other);
  void MergeAndOverride(const PropertySet& other);
  void ClearEntries();
  void Reserve(uint32_t count) { entries_.ReserveCapacity(count); }
  bool IsOnInlineStorage() const { return entries_.IsOnInlineStorage(); }

  // Parsing text into the set. The result word: bit 0 the text parsed, bit 8 the set changed.
  // The two are defined with the property parser (engine/css/parser/property_set_parsing.cc).
  // `sheet_context` is the context of the sheet the set belongs to (null for none); the set's
  // parser mode applies.
  uint32_t ParseAndSetProperty(int32_t id, const RefString& text, bool important,
                               const StyleParserContext* sheet_context);
  // With a registry, a property registered there takes only values of its syntax.
  uint32_t ParseAndSetCustomProperty(const InternedString& name, const RefString& text,
                                     bool important, const StyleParserContext* sheet_context,
                                     const PropertyRegistry* registry = nullptr);
  // Replaces the entries with the declarations of `text`; whether the set changed. Defined with
  // the sheet parser that reads the declarations (engine/css/rules/style_sheet_parser.cc).
  bool ParseDeclarationList(const RefString& text, const StyleParserContext* sheet_context);

  void TraceEntries(GcTracer* tracer) const;

 private:
  // Removes the entries `remove` answers true for.
  template <typename Predicate>
  void RemoveEntriesWhere(const Predicate& remove);
  // Takes the entries of `source`, in their order.
  void InitCopy(const PropertySet& source);
  InlineVector<PropertySetEntry, 4> entries_;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_PROPERTY_SET_H_
