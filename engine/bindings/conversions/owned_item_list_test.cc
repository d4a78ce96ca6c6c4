/*
 * Tests the list at two levels, with a number as the simplest possible item. ListOperations calls
 * OwnedItemList directly and follows positions and owners. The second test goes through tear-offs
 * and checks when an item is stored itself, when it is copied, and what a refused edit leaves
 * untouched.
 */
#include "engine/bindings/conversions/owned_item_list.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

class NumberItem : public ListItem {
 public:
  explicit NumberItem(double value) : value(value) {}
  // Only the number is passed on, so the copy starts with no owner.
  ListItem* Clone() const override { return MakeGarbageCollected<NumberItem>(value); }
  double value;
};

class Owner : public ListContextObject {
 public:
  // Counts notifications, which lets a test tell one edit from none or two.
  void OnListChanged() override { ++changes; }
  int changes = 0;
};

class NumberTearOff : public ListTearOff {
 public:
  using ListTearOff::ListTearOff;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override {
    return &TestWrappable::kWrapperTypeRecord;
  }
  ListTearOff* MakeItemTearOff(ListItem* item, ListContextObject* context_object, int32_t mode,
                               int32_t token) const override {
    // The list is null and the item set, which makes this an item tear-off; the list tear-offs in
    // the tests are the other way round.
    return MakeGarbageCollected<NumberTearOff>(context_object, mode, token, nullptr, item);
  }
};

double ValueOf(ListItem* item) { return static_cast<NumberItem*>(item)->value; }

using OwnedItemListTest = BindingTest;

TEST_F(OwnedItemListTest, ListOperations) {
  auto* list = MakeGarbageCollected<OwnedItemList>();
  auto* a = MakeGarbageCollected<NumberItem>(1);
  auto* b = MakeGarbageCollected<NumberItem>(2);
  auto* c = MakeGarbageCollected<NumberItem>(3);
  list->Initialize(a);
  list->Append(b);
  list->Insert(c, 99);  // clamped: appends
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(list->At(2), c);
  // Inserting at the front shifts the others up by one, so the list now holds 0, 1, 2, 3 and `a`
  // sits at index 1.
  list->Insert(MakeGarbageCollected<NumberItem>(0), 0);
  EXPECT_EQ(ValueOf(list->At(0)), 0);
  EXPECT_EQ(list->At(1), a);

  SilentBindingErrorState errors(isolate());
  // Index 4 equals the count, the smallest index that is out of range.
  EXPECT_EQ(list->Replace(MakeGarbageCollected<NumberItem>(9), 4, errors), nullptr);
  EXPECT_EQ(errors.code(), 1);
  EXPECT_EQ(list->size(), 4u);
  EXPECT_EQ(list->Remove(1, errors), a);
  EXPECT_EQ(a->owner(), nullptr);
  // `b` moved down from index 2 into the slot that `a` left.
  EXPECT_EQ(list->At(1), b);
  while (list->size() > 0) list->Remove(list->size() - 1, errors);
  EXPECT_EQ(b->owner(), nullptr);

  // Both items were freed by the removals above, so they can be put into the list again.
  list->Initialize(a);
  list->Append(b);
  list->Clear();
  EXPECT_EQ(list->size(), 0u);
  EXPECT_EQ(a->owner(), nullptr);
  EXPECT_EQ(b->owner(), nullptr);
}

TEST_F(OwnedItemListTest, FreeItemsAreStoredThemselvesOwnedOnesCopied) {
  auto* owner = MakeGarbageCollected<Owner>();
  auto* first = MakeGarbageCollected<OwnedItemList>();
  auto* second = MakeGarbageCollected<OwnedItemList>();
  // The two lists get different property tokens, 5 and 6, so a check on the token shows which list
  // an item was bound through.
  auto* first_tear_off = MakeGarbageCollected<NumberTearOff>(owner, 0, 5, first, nullptr);
  auto* second_tear_off = MakeGarbageCollected<NumberTearOff>(owner, 0, 6, second, nullptr);

  auto* free_item = MakeGarbageCollected<NumberItem>(4);
  // No object, no list and an item without owner: the one combination that is stored without
  // copying.
  auto* free_tear_off = MakeGarbageCollected<NumberTearOff>(nullptr, 0, 0, nullptr, free_item);
  SilentBindingErrorState errors(isolate());
  ListTearOff* stored = first_tear_off->AppendItem(free_tear_off, errors);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(first->At(0), free_item);  // the item itself
  // The append also rebinds the tear-off that was passed in, not just the one it returns.
  EXPECT_EQ(free_tear_off->context_object(), owner);
  EXPECT_EQ(stored->context_object(), owner);
  EXPECT_EQ(stored->property_token(), 5);
  EXPECT_EQ(owner->changes, 1);

  // The same item again, now owned: the second list gets a copy and the first is unchanged.
  ListTearOff* copied = second_tear_off->AppendItem(free_tear_off, errors);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(second->At(0), free_item);
  EXPECT_EQ(ValueOf(second->At(0)), 4);
  EXPECT_EQ(first->size(), 1u);
  // Copying for the second list leaves the original with its first owner.
  EXPECT_EQ(free_item->owner(), first);

  // Replacing at the count stores nothing.
  EXPECT_EQ(first_tear_off->ReplaceItem(free_tear_off, 1, errors), nullptr);
  EXPECT_EQ(errors.code(), 1);
  EXPECT_EQ(first->size(), 1u);

  // A read-only handle on the same list as `first_tear_off`: the mode belongs to the handle, not
  // to the list.
  auto* read_only =
      MakeGarbageCollected<NumberTearOff>(owner, ListTearOff::kReadOnly, 7, first, nullptr);
  // A new error state is needed, because `errors` already holds the index error and would hide
  // whether this call recorded one.
  SilentBindingErrorState refused(isolate());
  EXPECT_EQ(read_only->AppendItem(free_tear_off, refused), nullptr);
  EXPECT_NE(refused.code(), kNoError);
  EXPECT_EQ(first->size(), 1u);
}

}  // namespace
}  // namespace engine
