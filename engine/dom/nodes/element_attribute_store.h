// ElementAttributeStore: where an element keeps its attributes and the values derived from them,
// in one of two forms: a shared form (immutable, its entries inline, shared by every element with
// the same attribute list until one of them writes) and a unique form (one element's, writable,
// its entries in a vector with room for four inside the store); and SharedAttributeStoreCache,
// the document's cache that gives parsed elements with equal attribute lists one shared store.
//
//   engine::ElementAttributeStore* store = element->EnsureUniqueAttributeStore();  // copy on write
//   engine::AttributeVector::Append(store->unique_entries(), name, value);
//   for (const engine::AttributeEntry& entry : element->AttributeEntries()) ...
//
// Header word: bit 0 unique form; bits 1-28 the entry count of the shared form; bit 29 the
// presentation-attribute style is stale; bit 30 the style attribute's value is stale (the inline
// style changed); bit 31 lazily computed attribute values are stale. The derived fields (class
// tokens, style id) and the stale bits are written in whatever store an element holds, shared or
// not, since all sharers have the same attributes. Entries keep their insertion order, at most one
// per attribute name (QualifiedName::SameAttributeName); values are never the null string. The
// presentation-attribute style (the declarations the element's presentation attributes make) is
// kept in the store it was built for and carried over by copies; it is rebuilt, in a unique
// store, while bit 29 is set. An
// index at or past the count is a fatal trap in every access. Stores live on the collected heap
// of their element's thread.

#ifndef ENGINE_DOM_NODES_ELEMENT_ATTRIBUTE_STORE_H_
#define ENGINE_DOM_NODES_ELEMENT_ATTRIBUTE_STORE_H_

#include <stdint.h>

#include "engine/dom/names/qualified_name.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class PropertySet;
class SharedTokenSet;

// How the style layer traces its property sets (the presentation and inline styles), registered by
// the code that builds them before the first one exists.
void SetPresentationStyleTraceCallback(runtime_base::GcTraceCallback callback);

// One attribute: its name (counted unless static) and its value.
struct AttributeEntry {
  QualifiedNameRef name;
  RefString value;
};
static_assert(sizeof(AttributeEntry) == 16, "entries are two words");

// A run of entries: the shared form's inline array or the unique form's vector.
struct AttributeSpan {
  const AttributeEntry* entries = nullptr;
  uint32_t count = 0;

  const AttributeEntry* begin() const { return entries; }
  const AttributeEntry* end() const { return entries + count; }
  // Entry i; i at or past the count is a fatal trap.
  const AttributeEntry& At(uint32_t i) const;
  // The index of the entry with the same attribute name as `name`, or -1.
  int32_t Find(const QualifiedName* name) const;
};

using AttributeList = InlineVector<AttributeEntry, 4>;

// The routines of attribute vectors.
struct AttributeVector {
  // Appends an entry (references added).
  static void Append(AttributeList* list, QualifiedName* name, const RefString& value);
  // Removes entry `index` (at or past the size: a fatal trap); later entries move down in order.
  static void RemoveAt(AttributeList* list, uint32_t index);
};

inline constexpr uint32_t kStoreUnique = 0x1;
inline constexpr uint32_t kStoreCountShift = 1;
inline constexpr uint32_t kStoreCountMask = 0x1FFFFFFE;
inline constexpr uint32_t kStorePresentationStyleStale = 0x20000000;
inline constexpr uint32_t kStoreStyleTextStale = 0x40000000;
inline constexpr uint32_t kStoreLazyValuesStale = 0x80000000;
inline constexpr uint32_t kStoreStaleBits = 0xE0000000;

class ElementAttributeStore {
 public:
  ElementAttributeStore(const ElementAttributeStore&) = delete;
  ElementAttributeStore& operator=(const ElementAttributeStore&) = delete;

  // A new empty unique store.
  static ElementAttributeStore* CreateUnique();
  // A shared store holding copies of `entries` (references added).
  static ElementAttributeStore* CreateShared(AttributeSpan entries);
  // A unique copy: the stale bits, class tokens and style id carried over, the entries copied.
  static ElementAttributeStore* MakeUniqueCopy(const ElementAttributeStore* source);
  // A shared copy of a unique store, with the same derived fields and stale bits.
  static ElementAttributeStore* MakeSharedCopy(const ElementAttributeStore* source);

  void Trace(runtime_base::GcTracer* tracer) const;

  uint32_t header() const { return header_; }
  bool IsUnique() const { return (header_ & kStoreUnique) != 0; }
  bool HasFlag(uint32_t flag) const { return (header_ & flag) != 0; }
  void SetFlag(uint32_t flag) { header_ |= flag; }
  void ClearFlag(uint32_t flag) { header_ &= ~flag; }

  AttributeSpan Entries() const;
  uint32_t Count() const { return Entries().count; }
  // The unique form's vector (a shared store has none: a fatal trap).
  AttributeList* unique_entries();

  SharedTokenSet* class_tokens() const { return class_tokens_; }
  SharedTokenSet** class_tokens_holder() { return &class_tokens_; }
  const RefString& style_id() const { return style_id_; }
  void set_style_id(const RefString& id) { style_id_ = id; }
  // The presentation-attribute style; null until built (or when the element has none).
  const PropertySet* presentation_style() const { return presentation_style_; }
  void set_presentation_style(const PropertySet* style) { presentation_style_ = style; }
  // The inline style (the parsed form of the style attribute); null when the element has none.
  // A shared store holds an immutable set; only a unique store holds a mutable one, which no
  // other store shares (a copy takes an immutable copy of it).
  PropertySet* inline_style() const { return inline_style_; }
  void set_inline_style(PropertySet* style) {
    inline_style_ = style;
    HeapWriteBarrier(this, style);
  }

 protected:
  explicit ElementAttributeStore(uint32_t header) : header_(header) {}
  ~ElementAttributeStore();
  // Shares the class tokens, style id and presentation style of `source` and takes its stale
  // bits.
  void CopyDerivedFieldsFrom(const ElementAttributeStore* source);

 private:
  uint32_t header_;
  SharedTokenSet* class_tokens_ = nullptr;
  RefString style_id_;
  const PropertySet* presentation_style_ = nullptr;
  PropertySet* inline_style_ = nullptr;
};

class UniqueAttributeStore final : public ElementAttributeStore {
 public:
  UniqueAttributeStore() : ElementAttributeStore(kStoreUnique) {}
  AttributeList& entries() { return entries_; }
  const AttributeList& entries() const { return entries_; }

 private:
  AttributeList entries_;
};

// The shared form: its entries follow the record.
class SharedAttributeStore final : public ElementAttributeStore {
 public:
  explicit SharedAttributeStore(AttributeSpan entries);
  ~SharedAttributeStore();
  AttributeEntry* entries() { return reinterpret_cast<AttributeEntry*>(this + 1); }
  const AttributeEntry* entries() const {
    return reinterpret_cast<const AttributeEntry*>(this + 1);
  }
  uint32_t count() const { return (header() & kStoreCountMask) >> kStoreCountShift; }
};

// A document's shared stores by the hash of their entry list's bytes (names and value pointers,
// so equal names with the same interned values hash alike). A hash met with other entries gives
// a new uncached store. Part of its document, which traces it.
class SharedAttributeStoreCache {
 public:
  ElementAttributeStore* StoreForAttributes(AttributeSpan entries);
  void Trace(runtime_base::GcTracer* tracer) const;
  uint32_t size() const { return table_.size(); }

 private:
  GcOpenHashTable<IntegerKeyTraits<uint32_t>, ElementAttributeStore*> table_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_ELEMENT_ATTRIBUTE_STORE_H_
