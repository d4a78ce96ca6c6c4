/*
 * Holds attribute lists and the values derived from them in garbage-collected stores that change
 * form by being copied. Lists that go through the cache's StoreForAttributes share one store when
 * their entries are equal byte for byte. Writing needs the unique form, which MakeUniqueCopy
 * builds and whose vector unique_entries() hands out. Copies in both directions go through
 * CopyDerivedFieldsFrom, so derived values and stale bits survive a change of form. The style
 * layer has to register its trace callback before a store that holds a style is traced.
 */
#include "engine/dom/nodes/element_attribute_store.h"

#include <string.h>

#include <new>

#include "base/check/check.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/text_hash.h"

namespace engine {

const AttributeEntry& AttributeSpan::At(uint32_t i) const {
  KILN_CHECK(i < count, "attribute index past the entry count");
  return entries[i];
}

// Compares with SameAttributeName and not by pointer, so a name made just for the lookup finds its
// entry, even when only the entry has a prefix.
int32_t AttributeSpan::Find(const QualifiedName* name) const {
  for (uint32_t i = 0; i < count; ++i) {
    if (QualifiedName::SameAttributeName(entries[i].name.get(), name))
      return static_cast<int32_t>(i);
  }
  return -1;
}

// Doesn't check whether the name is already there. Callers that need one entry per name must look
// it up first.
void AttributeVector::Append(AttributeList* list, QualifiedName* name, const RefString& value) {
  list->Append(AttributeEntry{QualifiedNameRef(name), value});
}

void AttributeVector::RemoveAt(AttributeList* list, uint32_t index) {
  KILN_CHECK(index < list->size(), "attribute index past the entry count");
  list->RemoveAt(index);
}

// ElementAttributeStore. --------------------------------------------------------------------------

namespace {
runtime_base::GcTraceCallback g_presentation_style_trace = nullptr;
}  // namespace

void SetPresentationStyleTraceCallback(runtime_base::GcTraceCallback callback) {
  g_presentation_style_trace = callback;
}

void ElementAttributeStore::Trace(runtime_base::GcTracer* tracer) const {
  // Both styles are property sets of the style layer, traced by the same callback.
  for (const PropertySet* style :
       {presentation_style_, const_cast<const PropertySet*>(inline_style_)}) {
    if (style == nullptr) continue;
    KILN_CHECK(g_presentation_style_trace != nullptr, "a property set without its tracer");
    tracer->MarkAndPush(style, g_presentation_style_trace);
  }
}

ElementAttributeStore::~ElementAttributeStore() { SharedTokenSet::Release(&class_tokens_); }

void ElementAttributeStore::CopyDerivedFieldsFrom(const ElementAttributeStore* source) {
  // Only the stale bits are taken over, since the form bit and the count describe this store
  // itself. For example, a unique source with header 0x40000001 copied into a shared store of
  // three entries (0x6) gives 0x40000006.
  header_ = (header_ & ~kStoreStaleBits) | (source->header_ & kStoreStaleBits);
  SharedTokenSet::Release(&class_tokens_);
  if (SharedTokenSet* tokens = source->class_tokens_) {
    // The destructor of every store releases its tokens, so the copy gets the set through its key
    // instead of just taking over the pointer.
    SharedTokenSet::Assign(&class_tokens_, SharedTokenSet::GetOrCreate(tokens->key()));
  }
  style_id_ = source->style_id_;
  presentation_style_ = source->presentation_style_;
  set_inline_style(source->inline_style_ != nullptr
                       ? DomServices::Current().style->ShareablePropertySet(source->inline_style_)
                       : nullptr);
}

// The span is a view into the store and not a copy. Appending to or removing from a unique store's
// vector can leave an earlier span out of date.
AttributeSpan ElementAttributeStore::Entries() const {
  if (IsUnique()) {
    const AttributeList& list = static_cast<const UniqueAttributeStore*>(this)->entries();
    return AttributeSpan{list.data(), list.size()};
  }
  auto* shared = static_cast<const SharedAttributeStore*>(this);
  return AttributeSpan{shared->entries(), shared->count()};
}

AttributeList* ElementAttributeStore::unique_entries() {
  // A shared store may serve many elements, and writing to it would change the attributes of all
  // of them.
  KILN_CHECK(IsUnique(), "a shared attribute store is written");
  return &static_cast<UniqueAttributeStore*>(this)->entries();
}

ElementAttributeStore* ElementAttributeStore::CreateUnique() {
  return MakeGarbageCollected<UniqueAttributeStore>();
}

ElementAttributeStore* ElementAttributeStore::CreateShared(AttributeSpan entries) {
  // Widening to 64 bits before multiplying keeps a large count from wrapping. Three entries of 16
  // bytes add 48 bytes behind the record.
  uint64_t payload =
      sizeof(SharedAttributeStore) + uint64_t{entries.count} * sizeof(AttributeEntry);
  void* memory = GcAllocateWithSize<SharedAttributeStore>(payload, /*eager_sweep=*/false);
  return new (memory) SharedAttributeStore(entries);
}

ElementAttributeStore* ElementAttributeStore::MakeUniqueCopy(const ElementAttributeStore* source) {
  auto* copy = MakeGarbageCollected<UniqueAttributeStore>();
  copy->CopyDerivedFieldsFrom(source);
  AttributeSpan entries = source->Entries();
  // Room for all entries is reserved up front, so the appends below don't have to grow the vector
  // step by step.
  copy->entries().ReserveCapacity(entries.count);
  for (const AttributeEntry& entry : entries) copy->entries().Append(entry);
  return copy;
}

ElementAttributeStore* ElementAttributeStore::MakeSharedCopy(const ElementAttributeStore* source) {
  ElementAttributeStore* copy = CreateShared(source->Entries());
  copy->CopyDerivedFieldsFrom(source);
  return copy;
}

SharedAttributeStore::SharedAttributeStore(AttributeSpan entries)
    : ElementAttributeStore(entries.count << kStoreCountShift) {
  // The count has 28 bits in the header. A count of 1 << 28, shifted by one, would land on bit 29
  // and read as a stale presentation style.
  KILN_CHECK(entries.count < (1u << 28), "too many attributes for a shared store");
  AttributeEntry* inline_entries = this->entries();
  // The space behind the record holds no constructed entries yet, so each one is copy-constructed
  // in place and not assigned.
  for (uint32_t i = 0; i < entries.count; ++i)
    new (&inline_entries[i]) AttributeEntry(entries.entries[i]);
}

SharedAttributeStore::~SharedAttributeStore() {
  // The entries aren't members, so the language doesn't destroy them; this loop gives back their
  // name and value references.
  AttributeEntry* inline_entries = entries();
  for (uint32_t i = 0, n = count(); i < n; ++i) inline_entries[i].~AttributeEntry();
}

// SharedAttributeStoreCache. ----------------------------------------------------------------------

ElementAttributeStore* SharedAttributeStoreCache::StoreForAttributes(AttributeSpan entries) {
  // Equal names with the same interned values are the same bytes.
  uint32_t hash =
      HashMemoryAsUtf16(entries.entries, uint64_t{entries.count} * sizeof(AttributeEntry));
  auto [bucket, is_new] = table_.Add(hash, nullptr);
  if (!is_new && bucket->value != nullptr) {
    ElementAttributeStore* cached = bucket->value;
    AttributeSpan cached_entries = cached->Entries();
    // An equal hash doesn't prove equal lists, so count and bytes are compared as well. The same
    // attributes in another order are a different list.
    if (cached_entries.count == entries.count &&
        memcmp(static_cast<const void*>(cached_entries.entries),
               static_cast<const void*>(entries.entries),
               uint64_t{entries.count} * sizeof(AttributeEntry)) == 0) {
      return cached;
    }
    // Another list with the same hash: a store of its own, not cached.
    return ElementAttributeStore::CreateShared(entries);
  }
  ElementAttributeStore* store = ElementAttributeStore::CreateShared(entries);
  // Creating the store allocates but never touches the table, so the bucket is still valid.
  bucket->value = store;
  return store;
}

void SharedAttributeStoreCache::Trace(GcTracer* tracer) const {
  TraceHashTableBacking(table_, tracer);
}

}  // namespace engine
