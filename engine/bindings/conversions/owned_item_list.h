// OwnedItemList, ListItem and ListTearOff: lists of small value items (numbers, lengths, points)
// that scripts edit through tear-offs, the script-facing handles that remember the object and
// property a list or item belongs to and whether it is read-only.
//
//   ListTearOff* list = ...;                           // the native side of a script list object
//   ListTearOff* stored = list->AppendItem(item_tear_off, errors);
//   if (stored == nullptr) return;                     // read-only, or an index error
//
// Every item in a list has that list as its owner, and an item belongs to at most one list. A
// free item (no owner, its tear-off bound to no object) is stored itself when appended and its
// tear-off then edits the stored item; any other item is stored as a copy. The item family
// supplies the copy (ListItem::Clone), the item tear-offs (ListTearOff::MakeItemTearOff), the
// read-only error, and the hooks of the owning object (ListContextObject). Collected objects,
// main thread only.

#ifndef ENGINE_BINDINGS_CONVERSIONS_OWNED_ITEM_LIST_H_
#define ENGINE_BINDINGS_CONVERSIONS_OWNED_ITEM_LIST_H_

#include <stdint.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/gc_tracing.h"

namespace engine {

class OwnedItemList;

class ListItem {
 public:
  virtual ~ListItem() = default;
  // A new free item with the same value.
  virtual ListItem* Clone() const = 0;
  virtual void Trace(GcTracer* tracer) const { TraceGcElement(tracer, owner_); }

  OwnedItemList* owner() const { return owner_; }
  void set_owner(OwnedItemList* owner) { owner_ = owner; }

 private:
  OwnedItemList* owner_ = nullptr;
};

class OwnedItemList {
 public:
  uint32_t size() const { return items_.size(); }
  ListItem* At(uint32_t index) const { return const_cast<OwnedItemList*>(this)->items_.At(index); }

  // Detaches every item and empties the list (the backing is kept while backings may not be
  // freed, with its slots cleared).
  void Clear();
  ListItem* Initialize(ListItem* item);
  void Append(ListItem* item);
  // `index` is clamped to the count.
  ListItem* Insert(ListItem* item, uint32_t index);
  // The removed item (now free), or null with an index error (DOM code 1).
  ListItem* Remove(uint32_t index, BindingErrorState& errors);
  // The stored item, or null with an index error; the old item becomes free.
  ListItem* Replace(ListItem* item, uint32_t index, BindingErrorState& errors);

  void Trace(GcTracer* tracer) const { TraceVectorMember(items_, tracer); }

 private:
  GcHeapVector<ListItem*> items_;
};

// The object whose property a list is.
class ListContextObject {
 public:
  virtual ~ListContextObject() = default;
  // Runs after a modification through a tear-off.
  virtual void OnListChanged() {}
  // Runs when a read-only tear-off hands out or gives up an item.
  virtual void OnReadOnlyAccess() {}
  virtual void Trace(GcTracer*) const {}
};

class ListTearOff : public WrappableObject {
 public:
  static constexpr int32_t kReadOnly = 1;

  // A list tear-off (target: the list) or an item tear-off (target: the item).
  ListTearOff(ListContextObject* context_object, int32_t mode, int32_t property_token,
              OwnedItemList* list, ListItem* item)
      : context_object_(context_object),
        mode_(mode),
        property_token_(property_token),
        list_(list),
        item_(item) {}

  // Makes the item tear-off of `item` (an object of the item family's interface).
  virtual ListTearOff* MakeItemTearOff(ListItem* item, ListContextObject* context_object,
                                       int32_t mode, int32_t property_token) const = 0;
  // Records the family's read-only error.
  virtual void ThrowReadOnlyError(BindingErrorState& errors) const {
    errors.ThrowDomException(7, "The object is read-only.");
  }

  ListItem* TakeItemForInsertion(ListTearOff* item_tear_off);
  ListTearOff* WrapItem(ListItem* item) const;
  ListTearOff* AppendItem(ListTearOff* item_tear_off, BindingErrorState& errors);
  ListTearOff* ReplaceItem(ListTearOff* item_tear_off, uint32_t index, BindingErrorState& errors);

  ListContextObject* context_object() const { return context_object_; }
  int32_t mode() const { return mode_; }
  int32_t property_token() const { return property_token_; }
  OwnedItemList* list() const { return list_; }
  ListItem* item() const { return item_; }

  void Trace(GcTracer* tracer) const override {
    TraceGcElement(tracer, context_object_);
    TraceGcElement(tracer, list_);
    TraceGcElement(tracer, item_);
  }

 private:
  ListContextObject* change_target() const { return context_object_; }

  ListContextObject* context_object_;
  int32_t mode_;
  int32_t property_token_;
  OwnedItemList* list_;
  ListItem* item_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_OWNED_ITEM_LIST_H_
