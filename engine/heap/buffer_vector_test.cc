/*
 * Exercises the growable vectors of the engine heap: growth, shrinking, copying, self-insertion,
 * inline storage and bounds traps. Elements are either reference-counted strings, whose record
 * count shows how many copies exist, or Counted objects, which keep a shared live total. The
 * fixture zeroes that total before a test and expects zero after it, so an element that is leaked
 * fails the test that leaked it. The closing test drives vectors with random operations beside a
 * std::vector and compares the two after each step.
 */
#include "engine/heap/buffer_vector.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime_base/heap/partition_root.h"

namespace engine {
namespace {

// Counts live objects and catches use after destruction and double destruction.
struct Counted {
  static inline int live = 0;
  Counted() : Counted(0) {}
  explicit Counted(int v) : value(v), alive(kAlive) { ++live; }
  Counted(const Counted& other) : value(other.value), alive(kAlive) {
    EXPECT_EQ(other.alive, kAlive) << "copy of a destroyed element";
    ++live;
  }
  // The source gives up its value but stays alive: it still has to be destroyed once, so a move
  // raises the live total just as a copy does.
  Counted(Counted&& other) noexcept : value(other.value), alive(kAlive) {
    EXPECT_EQ(other.alive, kAlive) << "move of a destroyed element";
    other.value = -1;
    ++live;
  }
  Counted& operator=(const Counted& other) {
    EXPECT_EQ(alive, kAlive);
    EXPECT_EQ(other.alive, kAlive);
    value = other.value;
    return *this;
  }
  Counted& operator=(Counted&& other) noexcept {
    EXPECT_EQ(alive, kAlive);
    value = other.value;
    other.value = -1;
    return *this;
  }
  ~Counted() {
    EXPECT_EQ(alive, kAlive) << "double destruction";
    // Clearing the mark is what lets a later copy, move, assignment or second destructor call on
    // this storage fail its check.
    alive = 0;
    --live;
  }
  static constexpr uint32_t kAlive = 0xA11FE;
  int value;
  uint32_t alive;
};

class BufferVectorTest : public testing::Test {
 protected:
  void SetUp() override { Counted::live = 0; }
  void TearDown() override { EXPECT_EQ(Counted::live, 0) << "leaked elements"; }
};

TEST_F(BufferVectorTest, UsageExample) {
  RefString name;
  MakeRefString(&name, "node");
  {
    RefStringVector names;
    names.Append(name);
    names.Append(name);
    // One reference is held by `name` and one by each of the two elements.
    EXPECT_EQ(name.record()->count, 3);
    int seen = 0;
    for (const RefString& n : names) seen += n.EqualsCString("node");
    EXPECT_EQ(seen, 2);
    // Shrinking to zero destroys the elements and gives up the buffer, so both references are gone
    // while `names` is still in scope.
    names.ShrinkCapacity(0);
    EXPECT_EQ(names.capacity(), 0u);
    EXPECT_EQ(names.data(), nullptr);
    EXPECT_EQ(name.record()->count, 1);
  }
}

TEST_F(BufferVectorTest, AllocationSizeLimits) {
  // 268434943 x 8 is 2147479544 bytes, which rounds up to 2147479552. One element more asks for
  // exactly 2147479552 and dies: the limit applies to the bytes requested, before rounding.
  EXPECT_EQ(VectorAllocationSize<8>(268434943), 2147479552u);  // mapped: whole pages
  EXPECT_DEATH(VectorAllocationSize<8>(268434944), "overflows");
  EXPECT_EQ(VectorAllocationSize<1>(2147479551), 2147479552u);
  EXPECT_DEATH(VectorAllocationSize<1>(2147479552), "overflows");
  EXPECT_DEATH(VectorAllocationSize<16>(134217472), "overflows");
  // The largest count whose bytes stay below the limit: 89478314 x 24 = 2147479536, and another 24
  // would pass 2147479552.
  EXPECT_EQ(kVectorMaxElements<24>, 89478314u);
  EXPECT_EQ(kVectorMaxElements<48>, 44739157u);
  EXPECT_EQ(kVectorMaxElements<2>, 1073739775u);
  // Rounded to the buffer partition's slot sizes.
  EXPECT_EQ(VectorAllocationSize<8>(4), 32u);
  EXPECT_EQ(VectorAllocationSize<1>(17), 32u);
  EXPECT_EQ(VectorAllocationSize<8>(3), 32u);
}

TEST_F(BufferVectorTest, GrowthRule) {
  Int64Vector numbers;
  numbers.Append(1);
  EXPECT_EQ(numbers.capacity(), 4u);  // 4 elements, 32 bytes, the 32-byte slot
  numbers.ReserveCapacity(100);
  EXPECT_EQ(numbers.capacity(), VectorAllocationSize<8>(100) / 8);
  Int64Vector full;
  full.ReserveCapacity(100);
  full.ShrinkCapacity(100);
  // Filling up to the real capacity, which may exceed the 100 asked for, makes the next Append
  // grow the buffer.
  full.Resize(full.capacity());
  uint32_t capacity = full.capacity();
  full.Append(7);
  EXPECT_GE(full.capacity(), capacity + capacity / 4 + 1);
  Int64Vector hundred;
  hundred.ReserveCapacity(100);
  // A full vector of capacity 100 would grow to at least 126; the slot rounding gives at least
  // that.
  hundred.ExpandCapacity(101);
  EXPECT_GE(hundred.capacity(), 126u);
}

TEST_F(BufferVectorTest, AppendingItsOwnElementWhenFull) {
  BufferVector<Counted> values;
  for (int i = 0; i < 4; ++i) values.Append(Counted(i + 10));
  // Without a full vector the next Append would not reallocate, and the self-reference case would
  // go untested.
  ASSERT_EQ(values.size(), values.capacity());
  const Counted* old_buffer = values.data();
  values.Append(values[1]);  // the value lies in the buffer that is about to move
  EXPECT_NE(values.data(), old_buffer);
  // Element 1 was built from 1 + 10. Had the old buffer been destroyed before the copy, Counted's
  // alive check would fail.
  EXPECT_EQ(values[4].value, 11);
  RefStringVector strings;
  RefString s;
  MakeRefString(&s, "self");
  for (int i = 0; i < 4; ++i) strings.Append(s);
  ASSERT_EQ(strings.size(), strings.capacity());
  strings.Append(strings[0]);
  EXPECT_TRUE(strings[4].EqualsCString("self"));
  // Four appends, the self-append and `s` itself make six.
  EXPECT_EQ(s.record()->count, 6);
}

TEST_F(BufferVectorTest, AssignAndCopy) {
  BufferVector<Counted> small;
  small.Append(Counted(1));
  BufferVector<Counted> big;
  for (int i = 0; i < 40; ++i) big.Append(Counted(i));
  small = big;  // too little room: the old buffer goes first
  ASSERT_EQ(small.size(), 40u);
  for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(small[i].value, static_cast<int>(i));
  BufferVector<Counted>& same = small;
  small = same;  // to itself
  EXPECT_EQ(small.size(), 40u);
  BufferVector<Counted> shorter;
  shorter.Append(Counted(5));
  big = shorter;  // drops the tail
  EXPECT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0].value, 5);

  Int64Vector ten;
  ten.ReserveCapacity(10);
  for (int i = 0; i < 3; ++i) ten.Append(i);
  Int64Vector copy(ten);
  // A copy takes over the source's reserved room, not just space for its three elements.
  EXPECT_GE(copy.capacity(), 10u);
  EXPECT_EQ(copy.size(), 3u);
  Int64Vector none;
  Int64Vector copy_of_none(none);
  EXPECT_EQ(copy_of_none.data(), nullptr);
}

TEST_F(BufferVectorTest, ShrinkKeepsTheBufferWithinOneSlot) {
  Int64Vector numbers;
  numbers.ReserveCapacity(100);
  const int64_t* buffer = numbers.data();
  uint32_t capacity = numbers.capacity();
  // One element fewer still rounds up to the same slot, so a shrink to that size has nothing to
  // gain from moving.
  uint32_t same_slot = static_cast<uint32_t>(VectorAllocationSize<8>(capacity - 1) / 8);
  ASSERT_EQ(same_slot, capacity);
  numbers.ShrinkCapacity(capacity - 1);
  EXPECT_EQ(numbers.data(), buffer);
  EXPECT_EQ(numbers.capacity(), capacity);
  numbers.ShrinkCapacity(5);
  EXPECT_NE(numbers.data(), buffer);
  EXPECT_EQ(numbers.capacity(), VectorAllocationSize<8>(5) / 8);
}

TEST_F(BufferVectorTest, IndexTraps) {
  Int64Vector numbers;
  numbers.Append(1);
  // The bound is the size, not the capacity: index 1 traps although the buffer has room for four.
  EXPECT_DEATH(numbers.At(1), "out of range");
  EXPECT_DEATH(numbers[5], "out of range");
}

TEST_F(BufferVectorTest, InlineVectorOfCountedPairs) {
  struct Pair {
    RefString first;
    RefString second;
  };
  static_assert(sizeof(Pair) == 16);
  RefString a;
  MakeRefString(&a, "a");
  {
    InlineVector<Pair, 2> pairs;
    EXPECT_TRUE(pairs.IsOnInlineStorage());
    EXPECT_EQ(pairs.capacity(), 2u);
    pairs.Append(Pair{a, a});
    pairs.Append(Pair{a, a});
    EXPECT_TRUE(pairs.IsOnInlineStorage());
    pairs.Append(Pair{a, a});  // max(3, 4, 2 x 2) = 4, rounded to the slot
    EXPECT_FALSE(pairs.IsOnInlineStorage());
    EXPECT_GE(pairs.capacity(), 4u);
    // Three stored pairs hold two references each, plus `a`: 3 x 2 + 1 = 7. The temporaries have
    // already released theirs.
    EXPECT_EQ(a.record()->count, 7);
    // Drops the third pair and moves the other two back inline, leaving 2 x 2 + 1 = 5 references.
    pairs.ShrinkCapacity(2);
    EXPECT_TRUE(pairs.IsOnInlineStorage());
    EXPECT_EQ(a.record()->count, 5);
    InlineVector<Pair, 2> moved(std::move(pairs));
    EXPECT_EQ(moved.size(), 2u);
    // The count is unchanged while `pairs` still exists, so the move left no references behind in
    // it.
    EXPECT_EQ(a.record()->count, 5);
  }
  EXPECT_EQ(a.record()->count, 1);
}

TEST_F(BufferVectorTest, OwnedPointersMove) {
  OwnedPointerVector<Counted> owned;
  for (int i = 0; i < 10; ++i) owned.Append(std::make_unique<Counted>(i));
  EXPECT_EQ(Counted::live, 10);
  owned.RemoveAt(3);
  EXPECT_EQ(Counted::live, 9);
  // Removal closes the gap, so the object made with 4 now sits at index 3.
  EXPECT_EQ(owned[3]->value, 4);
}

// A fixed-seed run of random operations against std::vector.
template <typename Vector>
void RunModel(uint32_t seed) {
  std::mt19937 random(seed);
  Vector vector;
  std::vector<int> model;
  for (int step = 0; step < 4000; ++step) {
    switch (random() % 8) {
      case 0:
      case 1:
      case 2: {
        int value = static_cast<int>(random() % 1000);
        vector.Append(Counted(value));
        model.push_back(value);
        break;
      }
      case 3:
        if (!model.empty()) {
          vector.RemoveLast();
          model.pop_back();
        }
        break;
      case 4: {
        uint32_t n = random() % 64;
        vector.Resize(n);
        // Elements added by Resize are default-constructed, and a default Counted holds 0.
        model.resize(n, 0);
        break;
      }
      case 5:
        vector.ShrinkCapacity(random() % 80);
        // A request below the current size cuts elements off; the model takes its new length from
        // the vector.
        if (model.size() > vector.size()) model.resize(vector.size());
        break;
      case 6: {
        Vector copy(vector);
        vector = copy;
        break;
      }
      case 7:
        if (!model.empty()) {
          uint32_t i = random() % model.size();
          vector.RemoveAt(i);
          model.erase(model.begin() + i);
        }
        break;
    }
    // Comparing after every step stops the run at the first operation that diverges. A failed
    // ASSERT leaves only this helper, so the caller goes on to its next run.
    ASSERT_EQ(vector.size(), model.size());
    ASSERT_LE(vector.size(), vector.capacity());
    for (uint32_t i = 0; i < model.size(); ++i) ASSERT_EQ(vector[i].value, model[i]);
  }
}

TEST_F(BufferVectorTest, ModelAgainstStdVector) {
  RunModel<BufferVector<Counted>>(2701);
  // With two inline elements, the random sizes keep crossing between inline and heap storage.
  RunModel<InlineVector<Counted, 2>>(2702);
}

}  // namespace
}  // namespace engine
