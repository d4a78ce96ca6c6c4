/*
 * Checks how lists of numbers are paired, merged and composited when their lengths differ. Each
 * list carries one numbered fixed part per item, so an expectation can tell which source entry a
 * result came from. The merge functor logs the pairs it is handed, which separates items that went
 * through the per-item rule from items filled in with zeros. The composite cases place a list in
 * an UnderlyingSlot first and read the outcome back through the slot.
 */
#include "engine/animation/interpolation/list_mixing.h"

#include <vector>

#include "engine/animation/interpolation/underlying_slot.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// A fixed part naming the list item it came from, so merges can be traced.
class ItemPart final : public FixedPart {
 public:
  explicit ItemPart(int id) : id(id) {}
  static const void* Tag() {
    static const char kMarker = 0;
    return &kMarker;
  }
  const void* KindTag() const override { return Tag(); }
  const int id;
};

// The cast is unchecked, so the part must be a non-null ItemPart, as in the lists NumberList
// builds.
int IdOf(const FixedPart* part) { return static_cast<const ItemPart*>(part)->id; }

// A list value of numbers whose parts carry `first_id`, `first_id` + 1, ...
ConvertedValue NumberList(std::vector<double> numbers, int first_id) {
  // The slots start empty and the loop fills each one, because MixList::Get stops the program on
  // an empty slot.
  auto list = std::make_unique<MixList>(numbers.size());
  std::vector<base::RefPtr<FixedPart>> parts;
  for (size_t i = 0; i < numbers.size(); ++i) {
    list->Set(i, std::make_unique<MixNumber>(numbers[i]));
    parts.push_back(base::MakeRefCounted<ItemPart>(first_id + static_cast<int>(i)));
  }
  return {std::move(list), FixedPartList::Create(std::move(parts))};
}

double At(const MixValue& list, size_t i) { return list.AsList().Get(i).AsNumber().value(); }

// Records the pairs it merges; refuses a pair whose start part id is `refuse`.
struct RecordingMerge {
  // A pointer, because std::function holds its own copy of the functor and the log must land in
  // the test's vector.
  std::vector<std::pair<double, double>>* seen;
  int refuse = -1;
  ConvertedPair operator()(ConvertedValue start, ConvertedValue end) const {
    // Logged before the refusal and before the moves below, so a refused pair is in the log too
    // and both numbers can still be read.
    seen->push_back({start.mix->AsNumber().value(), end.mix->AsNumber().value()});
    if (IdOf(start.fixed.get()) == refuse) return {};
    return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
  }
};

// The 4 and 6 case tells the least common multiple, 12, from the plain product, 24; 2 and 3 give 6
// either way.
TEST(ListMixingTest, MatchLength) {
  struct Case {
    size_t a, b;
    int32_t mode;
    size_t expected;
  } cases[] = {{2, 3, ListMixing::kRepeat, 6}, {4, 6, ListMixing::kRepeat, 12},
               {0, 3, ListMixing::kRepeat, 0}, {2, 3, ListMixing::kPad, 3},
               {0, 3, ListMixing::kPad, 3},   {5, 5, ListMixing::kRepeat, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(ListMixing::MatchLength(c.a, c.b, c.mode), c.expected) << c.a << "," << c.b;
  }
}

TEST(ListMixingTest, RepeatModeMergesTheLeastCommonMultiple) {
  std::vector<std::pair<double, double>> seen;
  ConvertedPair pair = ListMixing::MergeSingles(NumberList({0, 1}, 0), NumberList({10, 11, 12}, 0),
                                                ListMixing::kRepeat, RecordingMerge{&seen});
  ASSERT_TRUE(pair);
  std::vector<std::pair<double, double>> expected = {{0, 10}, {1, 11}, {0, 12},
                                                     {1, 10}, {0, 11}, {1, 12}};
  // Item i pairs start i % 2 with end i % 3: at i = 3 that is the second start item, 1, with the
  // first end item, 10.
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(pair.start->AsList().size(), 6u);
  EXPECT_EQ(static_cast<const FixedPartList*>(pair.fixed.get())->size(), 6u);
}

TEST(ListMixingTest, PadModeEndsMissingItemsAtZeroedCopies) {
  std::vector<std::pair<double, double>> seen;
  ConvertedPair pair = ListMixing::MergeSingles(NumberList({1, 2, 3}, 0), NumberList({10}, 7),
                                                ListMixing::kPad, RecordingMerge{&seen});
  ASSERT_TRUE(pair);
  // Index 0 alone has an entry on both sides, so the rule runs once, for 1 and 10.
  EXPECT_EQ(seen.size(), 1u);
  ASSERT_EQ(pair.end->AsList().size(), 3u);
  EXPECT_EQ(At(*pair.start, 1), 2);
  EXPECT_EQ(At(*pair.end, 1), 0);
  EXPECT_EQ(At(*pair.start, 2), 3);
  EXPECT_EQ(At(*pair.end, 2), 0);
  const auto* parts = static_cast<const FixedPartList*>(pair.fixed.get());
  // The filled-in items carry the parts of the longer list: ids 1 and 2 come from it, while the
  // shorter list's single part is 7.
  EXPECT_EQ(IdOf(parts->Get(1)), 1);
  EXPECT_EQ(IdOf(parts->Get(2)), 2);
}

TEST(ListMixingTest, EmptyListsAndRefusedItems) {
  std::vector<std::pair<double, double>> seen;
  for (int32_t mode : {ListMixing::kRepeat, ListMixing::kPad}) {
    // An empty list has nothing to repeat, so repeat mode too sets zeros against the other list,
    // although MatchLength gives 0 for these lengths.
    ConvertedPair pair = ListMixing::MergeSingles(NumberList({}, 0), NumberList({4, 5}, 0), mode,
                                                  RecordingMerge{&seen});
    ASSERT_TRUE(pair);
    EXPECT_EQ(At(*pair.start, 1), 0);
    EXPECT_EQ(At(*pair.end, 1), 5);
  }
  EXPECT_TRUE(seen.empty());
  // One pair that does not merge fails the whole list.
  ConvertedPair refused = ListMixing::MergeSingles(
      NumberList({1, 2}, 0), NumberList({3, 4}, 0), ListMixing::kPad, RecordingMerge{&seen, 1});
  EXPECT_FALSE(refused);
}

TEST(ListMixingTest, RepeatAndPadRewriteInPlace) {
  ConvertedValue value = NumberList({1, 2}, 0);
  ListMixing::RepeatToLength(value, 6);
  ASSERT_EQ(value.mix->AsList().size(), 6u);
  const auto* parts = static_cast<const FixedPartList*>(value.fixed.get());
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(At(*value.mix, i), 1 + i % 2);
    EXPECT_EQ(IdOf(parts->Get(i)), static_cast<int>(i % 2));
  }
  ConvertedValue shorter = NumberList({7}, 0);
  ListMixing::PadWithNeutral(shorter, NumberList({1, 2, 3}, 5));
  ASSERT_EQ(shorter.mix->AsList().size(), 3u);
  EXPECT_EQ(At(*shorter.mix, 0), 7);
  EXPECT_EQ(At(*shorter.mix, 2), 0);
  // 5 + 2 = 7: the padding takes part 2 of the longer list, while the shorter list's own part has
  // id 0.
  EXPECT_EQ(IdOf(static_cast<const FixedPartList*>(shorter.fixed.get())->Get(2)), 7);
}

void AddItems(std::unique_ptr<MixValue>& mix, base::RefPtr<FixedPart>&, double fraction,
              const MixValue& value, const FixedPart*) {
  // Computes fraction * underlying + value, so a fraction of 1 is plain addition; the fixed parts
  // play no role.
  mix->ScaleAndAdd(fraction, value);
}

// A null part matches nothing, not even another null.
bool SameKind(const FixedPart* a, const FixedPart* b) {
  return a != nullptr && b != nullptr && a->KindTag() == b->KindTag();
}

TEST(ListMixingTest, CompositeOntoTheSlot) {
  const auto* interpolator = reinterpret_cast<const PropertyInterpolator*>(0x10);
  // An empty underlying list takes the value.
  ConvertedValue value = NumberList({1, 2}, 0);
  {
    UnderlyingSlot slot;
    ConvertedValue empty = NumberList({}, 0);
    UnderlyingSlot::Replace(slot, interpolator, &empty);
    ListMixing::Composite(slot, 1, interpolator, value, ListMixing::kPad, SameKind, AddItems);
    // Compares addresses: the slot refers to `value` itself and not to a clone, so `value` has to
    // stay alive while the slot is read.
    EXPECT_EQ(&UnderlyingSlot::Value(slot), &value);
  }
  // An empty value scales the underlying list; the cached underlying value is left alone.
  {
    UnderlyingSlot slot;
    ConvertedValue underlying = NumberList({4, 6}, 0);
    UnderlyingSlot::Replace(slot, interpolator, &underlying);
    ConvertedValue empty = NumberList({}, 0);
    ListMixing::Composite(slot, 0.5, interpolator, empty, ListMixing::kPad, SameKind, AddItems);
    // 0.5 * 6 = 3 is seen through the slot, while the list that was handed to Replace still holds
    // 6.
    EXPECT_EQ(At(*UnderlyingSlot::Value(slot).mix, 1), 3);
    EXPECT_EQ(At(*underlying.mix, 1), 6);
  }
  // Pad mode: a longer value pads the underlying list; repeat mode repeats it.
  struct Case {
    int32_t mode;
    std::vector<double> expected;
  } cases[] = {{ListMixing::kPad, {11, 22, 3}}, {ListMixing::kRepeat, {11, 22, 13, 21, 12, 23}}};
  for (const Case& c : cases) {
    UnderlyingSlot slot;
    ConvertedValue underlying = NumberList({10, 20}, 0);
    ConvertedValue added = NumberList({1, 2, 3}, 0);
    UnderlyingSlot::Replace(slot, interpolator, &underlying);
    // Padding gives 10 + 1, 20 + 2 and 0 + 3. Repeating gives six items; index 3, for example,
    // adds 20 and 1 to make 21.
    ListMixing::Composite(slot, 1, interpolator, added, c.mode, SameKind, AddItems);
    const MixValue& result = *UnderlyingSlot::Value(slot).mix;
    ASSERT_EQ(result.AsList().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(At(result, i), c.expected[i]) << i;
  }
}

}  // namespace
}  // namespace engine
