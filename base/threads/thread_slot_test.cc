/*
 * Checks slots on real threads, and the index search on a registry of the test's own, where the
 * indices are predictable. Slots share the process-wide registry, so those tests compare indices
 * instead of assuming them. Slot destructors are plain functions that receive only the value, so
 * the destructor tests pass the slots and the call log through globals, which they read after
 * joining the worker. The two death tests run their statement in a child process, whose slots do
 * not affect the other tests.
 */
#include "base/threads/thread_slot.h"

#include <stdio.h>
#include <stdlib.h>

#include <semaphore>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/threads/internal/thread_slot_registry.h"

namespace base {
namespace {

TEST(ThreadSlotTest, UsageExample) {
  ThreadSlot slot;
  slot.Allocate();
  EXPECT_TRUE(slot.initialized());
  EXPECT_EQ(slot.Get(), nullptr);
  int mine = 1;
  slot.Set(&mine);
  EXPECT_EQ(slot.Get(), &mine);
  std::thread([&] {
    EXPECT_EQ(slot.Get(), nullptr);
    int theirs = 2;
    slot.Set(&theirs);
    EXPECT_EQ(slot.Get(), &theirs);
  }).join();
  EXPECT_EQ(slot.Get(), &mine);
  slot.Free();
  EXPECT_FALSE(slot.initialized());
  EXPECT_EQ(slot.Get(), nullptr);
}

TEST(ThreadSlotTest, ReallocatedIndexReadsNullForValuesOfTheOldAllocation) {
  ThreadSlot old_slot, new_slot;
  old_slot.Allocate();
  int32_t index = old_slot.index();
  int value = 0;
  old_slot.Set(&value);
  std::binary_semaphore stored(0), reallocated(0);
  // Starts non-null, so the final null check proves that the worker really read null.
  void* other_reads = &value;
  std::thread other([&] {
    old_slot.Set(&value);
    stored.release();
    reallocated.acquire();
    other_reads = new_slot.Get();
  });
  stored.acquire();
  old_slot.Free();

  // The search moves on from the last allocated index, so walk it round to the freed one.
  for (int tries = 0; tries <= internal::kThreadSlotCount; ++tries) {
    // Freeing does not move the search back, so each round gets a later index, wrapping after 255.
    // If the wanted index never comes up, the last round frees the slot and the index check below
    // fails on -1.
    new_slot.Allocate();
    if (new_slot.index() == index) break;
    new_slot.Free();
  }
  EXPECT_EQ(new_slot.index(), index);
  EXPECT_EQ(new_slot.Get(), nullptr);
  reallocated.release();
  other.join();
  EXPECT_EQ(other_reads, nullptr);
  new_slot.Free();
}

TEST(ThreadSlotRegistryTest, SearchStartsAfterTheLastIndexAndWraps) {
  internal::ThreadSlotRegistry registry;
  int32_t index;
  uint32_t version;
  for (int expected = 1; expected < internal::kThreadSlotCount; ++expected) {
    // The first candidate is one past the last index, so a new registry hands out 1 first and
    // reaches 0 only after 255.
    ASSERT_TRUE(registry.AllocateIndex(nullptr, &index, &version));
    ASSERT_EQ(index, expected);
  }
  ASSERT_TRUE(registry.AllocateIndex(nullptr, &index, &version));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(registry.AllocateIndex(nullptr, &index, &version));

  registry.FreeIndex(7);
  // Freed in the order 7, 3 but handed out as 3, 7: the position of the search decides, not the
  // order of freeing.
  registry.FreeIndex(3);
  ASSERT_TRUE(registry.AllocateIndex(nullptr, &index, &version));
  EXPECT_EQ(index, 3);  // after 0 the first free one
  EXPECT_EQ(version, 1u);
  ASSERT_TRUE(registry.AllocateIndex(nullptr, &index, &version));
  EXPECT_EQ(index, 7);
}

TEST(ThreadSlotDeathTest, The257thLiveSlotTraps) {
  EXPECT_DEATH(
      {
        static ThreadSlot slots[internal::kThreadSlotCount + 1];
        // Slots of this process that are already live count against the limit.
        internal::ThreadSlotRegistry::Entry entries[internal::kThreadSlotCount];
        internal::ThreadSlotRegistry::Get().CopyEntries(entries);
        int allocated = 0;
        for (const auto& entry : entries) {
          // Fills each index the copy shows as free, so `allocated` ends at no more than 256 and
          // the array's extra slot is left for the call that must trap.
          if (!entry.in_use) slots[allocated++].Allocate();
        }
        fprintf(stderr, "all 256 live\n");
        slots[allocated].Allocate();
      },
      "all 256 live\n.*Check failed: .* more than 256 thread slots");
}

// What the slot destructors of one test saw, in order: which slot, which value.
std::vector<std::pair<const ThreadSlot*, void*>> g_calls;
ThreadSlot* g_x = nullptr;
ThreadSlot* g_y = nullptr;
bool g_refilled = false;
int g_tag_a = 0, g_tag_b = 0, g_tag_c = 0;

// The destructor of the higher-index of two slots stores once into the lower-index one, whose
// turn in the pass is already over.
void OnEither(ThreadSlot* self, ThreadSlot* other, void* value) {
  EXPECT_EQ(self->Get(), nullptr);  // the cell is cleared before its destructor runs
  g_calls.push_back({self, value});
  // Only a store into the lower index needs another pass; a higher cell would still be visited in
  // the current one. The flag limits this to one store, so the passes come to an end.
  if (other != nullptr && self->index() > other->index() && !g_refilled) {
    g_refilled = true;
    other->Set(&g_tag_c);
  }
}
void OnX(void* value) { OnEither(g_x, g_y, value); }
void OnY(void* value) { OnEither(g_y, g_x, value); }
void RefillX(void* value) {
  g_calls.push_back({g_x, value});
  // The cell was cleared before this call, so storing the value again gives the next pass work to
  // do.
  g_x->Set(value);
}

class ThreadSlotDestructorTest : public testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_refilled = false;
    g_x = &x_;
    g_y = &y_;
  }
  void TearDown() override {
    // Tests may leave a slot unallocated or free it themselves, and freeing index -1 would trap.
    if (x_.initialized()) x_.Free();
    if (y_.initialized()) y_.Free();
    g_x = g_y = nullptr;
  }

  ThreadSlot x_, y_;
};

TEST_F(ThreadSlotDestructorTest, RunAtThreadEndButNotForFreedSlots) {
  x_.Allocate(&OnX);
  y_.Allocate(&OnY);
  std::binary_semaphore stored(0), go_on(0);
  std::thread worker([&] {
    x_.Set(&g_tag_a);
    y_.Set(&g_tag_b);
    stored.release();
    go_on.acquire();
  });
  stored.acquire();
  y_.Free();
  // With `g_y` still set, OnX would find its index above the freed slot's -1 and call Set on it,
  // which traps.
  g_y = nullptr;
  go_on.release();
  worker.join();
  std::vector<std::pair<const ThreadSlot*, void*>> expected = {{&x_, &g_tag_a}};
  EXPECT_EQ(g_calls, expected);
}

TEST_F(ThreadSlotDestructorTest, ValueStoredIntoAVisitedSlotIsDestroyedInTheNextPass) {
  x_.Allocate(&OnX);
  y_.Allocate(&OnY);
  std::thread([&] {
    x_.Set(&g_tag_a);
    y_.Set(&g_tag_b);
  }).join();
  // The search may wrap between the two calls, for example giving x_ 255 and y_ 0, so the expected
  // order is worked out from the indices. With x_ at 4 and y_ at 5, pass one runs x_ with a and y_
  // with b, which stores c into x_; pass two runs x_ with c, and pass three finds nothing.
  bool x_low = x_.index() < y_.index();
  const ThreadSlot* low = x_low ? &x_ : &y_;
  const ThreadSlot* high = x_low ? &y_ : &x_;
  std::vector<std::pair<const ThreadSlot*, void*>> expected = {
      {low, x_low ? &g_tag_a : &g_tag_b}, {high, x_low ? &g_tag_b : &g_tag_a}, {low, &g_tag_c}};
  EXPECT_EQ(g_calls, expected);
}

TEST_F(ThreadSlotDestructorTest, DestructorThatKeepsStoringIsCutOffAfter256Passes) {
  x_.Allocate(&RefillX);
  std::thread([&] { x_.Set(&g_tag_a); }).join();
  // One call in each of the 256 passes; the value stored by the last call is dropped without a
  // destructor call.
  EXPECT_EQ(g_calls.size(), 256u);
}

void AnnounceMainThreadValue(void* value) {
  fprintf(stderr, "main thread value %s destroyed\n", static_cast<const char*>(value));
}

TEST(ThreadSlotDeathTest, MainThreadArrayIsTornDownAtExit) {
  // The text is static so that it still exists when the exit handler runs, and exit is called on
  // the thread that registered the teardown, the one thread for which the handler does anything.
  EXPECT_EXIT(
      {
        static ThreadSlot slot;
        slot.Allocate(&AnnounceMainThreadValue);
        static char text[] = "seven";
        slot.Set(text);
        RegisterMainThreadSlotTeardownAtExit();
        exit(0);
      },
      testing::ExitedWithCode(0), "main thread value seven destroyed");
}

}  // namespace
}  // namespace base
