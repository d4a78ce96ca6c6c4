/*
 * Puts the collected-heap vector through growth, shrinking, clearing, moves and finalization, and
 * judges each by the capacity, the backing's address and the raw bytes of its slots. Integer
 * elements show where a backing goes, while counted strings show whether elements were really
 * released. Some tests place a block behind a backing or set flags in the thread's heap data to
 * force a path. The last one runs random operations against a standard vector.
 */
#include "engine/heap/gc_heap_vector.h"

#include "engine/heap/ref_string.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

class GcHeapVectorTest : public testing::Test {
 protected:
  void SetUp() override { runtime_base::SetUpEngineHeap(); }
};

RefString Make(const std::string& text) {
  RefString string;
  MakeRefString(&string, text.c_str());
  return string;
}

// Compares plain bytes, so slots past a vector's size can be checked without treating them as
// elements.
bool AllZero(const void* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (static_cast<const uint8_t*>(bytes)[i] != 0) return false;
  }
  return true;
}

TEST_F(GcHeapVectorTest, UsageExample) {
  int a = 1, b = 2;
  GcHeapVector<int*> children;
  children.Append(&a);
  children.Append(&b);
  // The first append asks for max(1, 4, 0 + 0 + 1) = 4 slots, and the second fits.
  EXPECT_EQ(children.capacity(), 4u);  // exactly the growth rule, no slot rounding
  EXPECT_EQ(*children[1], 2);
  int* backing_slots = reinterpret_cast<int*>(children.data() + 2);
  EXPECT_TRUE(AllZero(backing_slots, 2 * sizeof(int*)));
  children.ShrinkCapacity(0);
  EXPECT_EQ(children.capacity(), 0u);
}

TEST_F(GcHeapVectorTest, AFullVectorOfCapacity100GrowsTo126) {
  GcHeapVector<int64_t> numbers;
  numbers.ReserveCapacity(100);
  for (int i = 0; i < 100; ++i) numbers.Append(i);
  ASSERT_EQ(numbers.capacity(), 100u);
  numbers.Append(100);  // max(101, 4, 100 + 25 + 1)
  EXPECT_EQ(numbers.capacity(), 126u);
  for (int i = 0; i <= 100; ++i) ASSERT_EQ(numbers[i], i);
  numbers.Clear();
}

TEST_F(GcHeapVectorTest, ElementLimits) {
  GcHeapVector<void*> largest;
  largest.ReserveCapacity(16777216);
  EXPECT_EQ(largest.capacity(), 16777216u);
  largest.Clear();
  EXPECT_DEATH(GcHeapVector<void*>().ReserveCapacity(16777217), "overflows");
  struct Wide {
    void* a;
    void* b;
  };
  // Two pointers take 16 bytes, so the limit is 2^27 / 16 = 8,388,608 elements, and one more traps
  // before anything is allocated.
  EXPECT_DEATH(GcHeapVector<Wide>().ReserveCapacity(8388609), "overflows");
}

TEST_F(GcHeapVectorTest, GrowsInPlaceWhenTheBackingEndsTheArea) {
  GcHeapVector<int64_t> numbers;
  numbers.ReserveCapacity(4);
  int64_t* backing = numbers.data();
  for (int i = 0; i < 4; ++i) numbers.Append(i);
  numbers.Append(4);  // nothing allocated behind it: the heap expands it where it is
  EXPECT_EQ(numbers.data(), backing);
  EXPECT_EQ(numbers.capacity(), 6u);  // 4 + 1 + 1
  for (int i = 0; i < 5; ++i) EXPECT_EQ(numbers[i], i);
  numbers.Clear();
}

TEST_F(GcHeapVectorTest, ClearUnderTheForbidFlagKeepsAZeroedBacking) {
  RefString text = Make("kept");
  GcHeapVector<RefString> strings;
  for (int i = 0; i < 3; ++i) strings.Append(text);
  // One reference is held by `text` and one by each of the three copies.
  EXPECT_EQ(text.record()->count, 4);
  RefString* backing = strings.data();
  uint32_t capacity = strings.capacity();
  {
    GcBackingChangesForbiddenScope forbid;
    // The flag stops only the freeing: the elements are destroyed and their slots zeroed before
    // the thread is asked.
    strings.Clear();
    EXPECT_EQ(strings.size(), 0u);
    EXPECT_EQ(strings.capacity(), capacity);
    EXPECT_EQ(strings.data(), backing);
    EXPECT_TRUE(AllZero(backing, capacity * sizeof(RefString)));
    strings.ShrinkCapacity(0);  // kept as well
    EXPECT_EQ(strings.data(), backing);
  }
  EXPECT_EQ(text.record()->count, 1);  // the elements were released, not just overwritten
  // The size is 0 already, but Clear tests the capacity, so it goes on to free the kept backing.
  strings.Clear();
  EXPECT_EQ(strings.data(), nullptr);
}

TEST_F(GcHeapVectorTest, MovingUnderTheForbidFlagTraps) {
  // Growth in place is tried before the flag is checked, so without the extra block the
  // reservation could succeed and not trap.
  EXPECT_DEATH(
      {
        GcHeapVector<int64_t> numbers;
        numbers.ReserveCapacity(4);
        runtime_base::GcArenaOf(numbers.data())->BumpAllocate(16, 0);  // blocks growth in place
        GcBackingChangesForbiddenScope forbid;
        numbers.ReserveCapacity(64);
      },
      "may not move");
}

TEST_F(GcHeapVectorTest, MovedBackingsLeaveZeros) {
  GcHeapVector<int64_t> numbers;
  for (int i = 0; i < 4; ++i) numbers.Append(i + 1);
  int64_t* old = numbers.data();
  {
    // A block behind the backing keeps it from growing in place; forbidding frees keeps the old
    // backing readable after the move.
    runtime_base::GcArenaOf(old)->BumpAllocate(16, 0);
    // This count stops frees but not moves, whereas the scope class would make the append trap. It
    // must be 0 again before Clear, which would otherwise keep the new backing.
    CurrentGcThreadData()->backing_free_forbidden_count = 1;
    numbers.Append(5);
    CurrentGcThreadData()->backing_free_forbidden_count = 0;
  }
  EXPECT_NE(numbers.data(), old);
  EXPECT_TRUE(AllZero(old, 4 * sizeof(int64_t)));
  EXPECT_EQ(numbers[4], 5);
  numbers.Clear();
}

TEST_F(GcHeapVectorTest, FinalizeReleasesEveryLiveSlot) {
  RefString text = Make("finalized");
  // Allocated without a vector, so that an empty slot can lie between live ones; the finalizer
  // knows no size and visits the whole block.
  auto* backing = static_cast<RefString*>(
      GcAllocateVectorBacking<GcVectorBacking<RefString>>(4 * sizeof(RefString)));
  new (&backing[0]) RefString(text);
  new (&backing[2]) RefString(text);  // slots 1 and 3 stay zero
  EXPECT_EQ(text.record()->count, 3);
  const GcTypeInfo* info =
      runtime_base::GcTypeInfoAt(GcObjectHeader::FromPayload(backing)->TypeIndex());
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->finalize, nullptr);
  info->finalize(backing);
  EXPECT_EQ(text.record()->count, 1);
  // The sweep zeroes a finalized block; the unreachable backing must not release twice when a
  // later collection of this process finds it.
  memset(static_cast<void*>(backing), 0, 4 * sizeof(RefString));
}

TEST_F(GcHeapVectorTest, ModelAgainstStdVector) {
  std::mt19937 random(2703);
  GcHeapVector<RefString> vector;
  std::vector<std::string> model;
  for (int step = 0; step < 3000; ++step) {
    switch (random() % 5) {
      case 0:
      case 1: {
        std::string text = "s" + std::to_string(random() % 100);
        vector.Append(Make(text));
        model.push_back(text);
        break;
      }
      case 2:
        if (!model.empty()) {
          vector.RemoveLast();
          model.pop_back();
        }
        break;
      case 3:
        // The argument is 0 to 39: below the size it drops elements, from the size up to the
        // capacity it can only trim the backing, and beyond that it does nothing.
        vector.ShrinkCapacity(random() % 40);
        if (model.size() > vector.size()) model.resize(vector.size());
        break;
      case 4:
        if (!model.empty()) {
          // An element of the vector itself, which may have to move with the backing.
          uint32_t i = random() % model.size();
          std::string text = model[i];
          // When this append has to grow, it turns the reference into an index first and reads the
          // element from the new backing, since a move zeroes the old slots.
          vector.Append(vector[i]);
          model.push_back(text);
        }
        break;
    }
    ASSERT_EQ(vector.size(), model.size());
    for (uint32_t i = 0; i < model.size(); ++i) {
      ASSERT_TRUE(vector[i].EqualsCString(model[i].c_str())) << i;
    }
    // Reads through data() because indexing traps past the size.
    for (uint32_t i = vector.size(); i < vector.capacity(); ++i) {
      ASSERT_TRUE(vector.data()[i].IsNull()) << "slot past the size is not zero";
    }
  }
  vector.Clear();
}

}  // namespace
}  // namespace engine
