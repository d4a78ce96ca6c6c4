/*
 * Keeps lists of items in which each stored item points back to its list, and lets tear-offs edit
 * those lists. AppendItem and ReplaceItem first refuse read-only lists, then have
 * TakeItemForInsertion choose between the item and a copy, store the result, notify the context
 * object and wrap the stored item. The owner pointer drives these choices, so list operations
 * update it together with the slots.
 */
#include "engine/bindings/conversions/owned_item_list.h"

#include <string.h>

#include <algorithm>

namespace engine {
namespace {

constexpr int32_t kIndexSizeErrorCode = 1;

void ThrowIndexError(uint32_t index, uint32_t count, BindingErrorState& errors) {
  errors.ThrowDomException(kIndexSizeErrorCode, BuildIndexBoundMessage(index, count));
}

}  // namespace

void OwnedItemList::Clear() {
  // Owners are reset while the items can still be reached through the vector. A removed item that
  // kept its owner would be copied, not stored, at its next insertion.
  for (ListItem* item : items_) item->set_owner(nullptr);
  items_.Clear();
}

ListItem* OwnedItemList::Initialize(ListItem* item) {
  Clear();
  Append(item);
  return item;
}

void OwnedItemList::Append(ListItem* item) {
  items_.Append(item);
  item->set_owner(this);
}

ListItem* OwnedItemList::Insert(ListItem* item, uint32_t index) {
  // Index 99 in a list of 2 becomes 2, which makes the insertion an append.
  index = std::min(index, items_.size());
  // The list grows first, and the slot pointer is read afterwards because growing may move the
  // backing. The size then includes the new slot, so inserting at 0 into 3 items moves 4 - 1 - 0 =
  // 3 pointers.
  items_.Append(nullptr);
  ListItem** slots = items_.data();
  memmove(&slots[index + 1], &slots[index], (items_.size() - 1 - index) * sizeof(ListItem*));
  slots[index] = item;
  item->set_owner(this);
  return item;
}

ListItem* OwnedItemList::Remove(uint32_t index, BindingErrorState& errors) {
  if (index >= items_.size()) {
    ThrowIndexError(index, items_.size(), errors);
    return nullptr;
  }
  ListItem** slots = items_.data();
  ListItem* item = slots[index];
  // Closes the gap: removing index 1 of 4 moves 4 - 1 - 1 = 2 pointers down.
  memmove(&slots[index], &slots[index + 1], (items_.size() - 1 - index) * sizeof(ListItem*));
  // The freed last slot is cleared so tracing never sees a stale pointer.
  slots[items_.size() - 1] = nullptr;
  items_.RemoveLast();
  item->set_owner(nullptr);
  return item;
}

ListItem* OwnedItemList::Replace(ListItem* item, uint32_t index, BindingErrorState& errors) {
  if (index >= items_.size()) {
    ThrowIndexError(index, items_.size(), errors);
    return nullptr;
  }
  // The old item is released before the new one is claimed, so replacing an item with itself still
  // leaves it owned.
  items_.At(index)->set_owner(nullptr);
  items_.At(index) = item;
  item->set_owner(this);
  return item;
}

ListItem* ListTearOff::TakeItemForInsertion(ListTearOff* item_tear_off) {
  ListItem* item = item_tear_off->item_;
  if (item_tear_off->mode_ == kReadOnly) {
    if (item_tear_off->context_object_ != nullptr)
      item_tear_off->context_object_->OnReadOnlyAccess();
    return item->Clone();
  }
  // Both tests matter: an item in no list may still be bound to an object through its tear-off,
  // and then it is copied.
  if (item->owner() == nullptr && item_tear_off->context_object_ == nullptr) {
    // A free item is stored itself; its tear-off now edits the stored item.
    item_tear_off->context_object_ = context_object_;
    item_tear_off->property_token_ = property_token_;
    return item;
  }
  return item->Clone();
}

ListTearOff* ListTearOff::WrapItem(ListItem* item) const {
  if (item == nullptr) return nullptr;
  if (mode_ == kReadOnly && context_object_ != nullptr) context_object_->OnReadOnlyAccess();
  // An item that is not in this list is wrapped without an object, so if it also has no owner it
  // counts as free when inserted again.
  if (item->owner() == list_) return MakeItemTearOff(item, context_object_, mode_, property_token_);
  return MakeItemTearOff(item, nullptr, 0, 0);
}

ListTearOff* ListTearOff::AppendItem(ListTearOff* item_tear_off, BindingErrorState& errors) {
  if (mode_ == kReadOnly) {
    ThrowReadOnlyError(errors);
    return nullptr;
  }
  // Taken only after the read-only check, since taking a free item rebinds the caller's tear-off.
  ListItem* item = TakeItemForInsertion(item_tear_off);
  list_->Append(item);
  // Sent after the list has changed, so the hook sees the new contents. A list bound to no object
  // has nobody to notify.
  if (change_target() != nullptr) change_target()->OnListChanged();
  return WrapItem(item);
}

ListTearOff* ListTearOff::ReplaceItem(ListTearOff* item_tear_off, uint32_t index,
                                      BindingErrorState& errors) {
  if (mode_ == kReadOnly) {
    ThrowReadOnlyError(errors);
    return nullptr;
  }
  if (index >= list_->size()) {
    // Checked before the item is taken, so a refused replacement changes nothing.
    ThrowIndexError(index, list_->size(), errors);
    return nullptr;
  }
  ListItem* item = TakeItemForInsertion(item_tear_off);
  if (list_->Replace(item, index, errors) == nullptr) return nullptr;
  if (change_target() != nullptr) change_target()->OnListChanged();
  return WrapItem(item);
}

}  // namespace engine
