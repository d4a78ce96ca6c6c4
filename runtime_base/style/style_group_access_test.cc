/*
 * Checks copy-on-write sharing between two styles, then the ownership and arithmetic of the small
 * length values. The sharing tests copy a style, write through the copy and compare record
 * addresses and counts with what the first style still holds. The calculation tests take the live
 * calculation count before an inner scope and compare it again after it, so a leaked or doubly
 * released calculation shows as a difference.
 */
#include "runtime_base/style/style_group_access.h"

#include "gtest/gtest.h"

namespace runtime_base {
namespace {

// Gives up its reference at scope end, also when a failed ASSERT leaves the test early.
struct GroupStyleHolder {
  ComputedStyle* style;
  explicit GroupStyleHolder(ComputedStyle* s) : style(s) {}
  ~GroupStyleHolder() { ComputedStyle::Release(style); }
};

// The count of a record (ColumnData has a member of that name too).
template <typename T>
int32_t CountOf(const StyleDataGroup<T>* record) {
  // The base-class parameter type makes this name the base's method and not the field that hides
  // it in ColumnData.
  return record->count();
}

// Every accessor: a record held once comes back as it is; a shared one is copied once, the copy
// stays with the writer on later calls, and the other holder keeps its record with one
// reference less.
TEST(StyleDataRefTest, SharedRecordsAreCopiedOnceAndUnsharedOnesNever) {
  GroupStyleHolder original(ComputedStyle::Create());
  GroupStyleHolder writer(ComputedStyle::CreateCopy(*original.style));

  // Both arguments are functions so that the record can be looked up again after the write. A
  // failed ASSERT returns from this lambda alone, and the checks after it still run.
  const auto check = [&](const char* name, auto shared_of, auto access) {
    SCOPED_TRACE(name);
    const auto* before = shared_of(*original.style);
    ASSERT_EQ(shared_of(*writer.style), before);
    // Only the drop by one is tested, so the number of other holders does not matter.
    const int32_t count = CountOf(before);
    auto* copy = access(writer.style);
    EXPECT_NE(copy, before);
    EXPECT_EQ(CountOf(copy), 1);
    EXPECT_EQ(shared_of(*original.style), before);
    EXPECT_EQ(CountOf(before), count - 1);
    EXPECT_EQ(access(writer.style), copy);
  };
  check(
      "group 1", [](const ComputedStyle& s) { return s.size_ref().get(); },
      [](ComputedStyle* s) { return StyleDataRef::Access68(s); });
  check(
      "group 2", [](const ComputedStyle& s) { return s.rect_ref().get(); },
      [](ComputedStyle* s) { return StyleDataRef::Access48(s); });
  check(
      "group 3", [](const ComputedStyle& s) { return s.layers_ref().get(); },
      [](ComputedStyle* s) { return StyleDataRef::Access80(s); });
  check(
      "group 4", [](const ComputedStyle& s) { return s.box_ref().get(); },
      [](ComputedStyle* s) { return StyleDataRef::Access208(s); });
  check(
      "group 6", [](const ComputedStyle& s) { return s.inherited_extra_ref().get(); },
      [](ComputedStyle* s) { return StyleDataRef::Access192(s); });
  // The writer's own groups 5 and 9 share their nested records with the original's.
  StyleDataRef::Access(writer.style);
  // Without these two calls the first access to a nested record would also copy its group, which
  // adds a holder to the record: a count of 1 would go to 2 and back to 1, and the expected count
  // - 1 would fail.
  StyleDataRef::Access72(writer.style);
  check(
      "record 5b", [](const ComputedStyle& s) { return s.extra().columns.get(); },
      [](ComputedStyle* s) { return StyleDataRef::AccessRecord5b(StyleDataRef::Access(s)); });
  check(
      "record 5c", [](const ComputedStyle& s) { return s.extra().transform.get(); },
      [](ComputedStyle* s) { return TransformDataGroup::Access(StyleDataRef::Access(s)); });
  check(
      "record 9d", [](const ComputedStyle& s) { return s.paint().filter_paint.get(); },
      [](ComputedStyle* s) { return StyleDataRef::AccessRecord9d(StyleDataRef::Access72(s)); });
  check(
      "geometry", [](const ComputedStyle& s) { return s.paint().geometry.get(); },
      [](ComputedStyle* s) { return StyleDataRef::AccessGeometry(StyleDataRef::Access72(s)); });
}

TEST(LengthVectorTest, AppendingAnOwnElementWhileFullAppendsItsValue) {
  const uint32_t calculations = LiveStyleCalculationCount();
  {
    LengthVector lengths;
    lengths.Append(Length::Calculated(5, 10, false));
    // The first append reserved 4, so these three fill the vector and the next append has to grow
    // it.
    for (float pixels : {1.0f, 2.0f, 3.0f}) lengths.Append(Length::Fixed(pixels));
    ASSERT_EQ(lengths.size(), lengths.capacity());
    lengths.Append(lengths[0]);  // the growth moves the element being appended
    ASSERT_EQ(lengths.size(), 5u);
    EXPECT_EQ(lengths[4], lengths[0]);
    EXPECT_EQ(lengths[4].Calculation().pixels, 5);
    EXPECT_EQ(lengths.capacity(), 6u);  // 4 + 4 / 4 + 1
    lengths.Clear();
    EXPECT_EQ(lengths.size(), 0u);
    // Elements 0 and 4 held the same calculation, and both have let go of it by now. The check
    // after the scope then shows that the destructor releases nothing more.
    EXPECT_EQ(LiveStyleCalculationCount(), calculations);  // each released exactly once
  }
  EXPECT_EQ(LiveStyleCalculationCount(), calculations);
}

TEST(LengthVectorTest, PairsAndTriplesAppendInOrder) {
  LengthVector lengths;
  lengths.AppendPairAndFloat(
      LengthPairAndFloat{LengthPair{Length::Percent(10), Length::Fixed(4)}, 7.5f});
  ASSERT_EQ(lengths.size(), 3u);
  EXPECT_EQ(lengths[2], Length::Fixed(7.5f));
  // The depth in third place does not affect the first pair.
  EXPECT_EQ(lengths.FirstPair(), (LengthPair{Length::Percent(10), Length::Fixed(4)}));
}

TEST(LengthVectorDeathTest, APairNeedsTwoLengths) {
  LengthVector lengths;
  lengths.Append(Length::Fixed(1));
  // One element falls short of the two that FirstPair() checks for before it indexes; the text is
  // matched against the check's message.
  EXPECT_DEATH((void)lengths.FirstPair(), "two lengths or more");
}

// A missing edge image record is made as the initial one of its image; a shared one is copied
// for the writer alone.
TEST(StyleDataRefTest, EdgeImageRecordsAreMadeWhenMissingAndCopiedWhenShared) {
  GroupStyleHolder original(ComputedStyle::Create());
  EdgeImageData* border =
      StyleDataRef::Access248(&StyleDataRef::Access208(original.style)->edges.image, false);
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(border->slices[kTopSide], Length::Percent(100));
  EXPECT_EQ(border->flags & 1u, 0u);
  EdgeImageData* mask =
      StyleDataRef::Access248(&StyleDataRef::Access(original.style)->mask_image, true);
  EXPECT_EQ(mask->slices[kTopSide], Length::Fixed(0));
  EXPECT_EQ(mask->flags & 1u, 1u) << "the mask box image fills its middle";

  GroupStyleHolder writer(ComputedStyle::CreateCopy(*original.style));
  EdgeImageData* copy =
      StyleDataRef::Access248(&StyleDataRef::Access208(writer.style)->edges.image, false);
  EXPECT_NE(copy, border);
  EXPECT_EQ(CountOf(copy), 1);
  // Copying the writer's box group raised this record's count to 2, and copying the record itself
  // brought it back to 1.
  EXPECT_EQ(CountOf(border), 1);
  EXPECT_EQ(&*original.style->box().edges.image, border);
  EXPECT_EQ(StyleDataRef::Access248(&StyleDataRef::Access208(writer.style)->edges.image, false),
            copy);
}

TEST(LengthEdgesTest, SidesAreStoredLeftRightTopBottom) {
  const LengthEdges box = LengthEdges::Create(Length::Fixed(1), Length::Fixed(2), Length::Fixed(3),
                                              Length::Fixed(4));  // top, right, bottom, left
  EXPECT_EQ(box[kTopSide], Length::Fixed(1));
  EXPECT_EQ(box[kRightSide], Length::Fixed(2));
  EXPECT_EQ(box[kBottomSide], Length::Fixed(3));
  EXPECT_EQ(box[kLeftSide], Length::Fixed(4));
  // Create() takes its arguments top first, but storage begins with the left side, the fourth
  // argument.
  EXPECT_EQ(box.sides[0], Length::Fixed(4));
  LengthEdges other = box;
  EXPECT_TRUE(LengthEdges::Equals(box, other));
  other[kLeftSide] = Length::Percent(4);
  EXPECT_FALSE(LengthEdges::Equals(box, other)) << "a percentage is no fixed length";
}

TEST(LengthEdgesTest, AssigningACalculatedBoxOntoItselfKeepsItsCalculations) {
  const uint32_t calculations = LiveStyleCalculationCount();
  {
    LengthEdges box = LengthEdges::Create(Length::Calculated(1, 50, false), Length::Fixed(2),
                                          Length::Fixed(3), Length::Calculated(4, 25, true));
    // Releasing the old calculations before retaining the new ones would free them here, where
    // both are the same box.
    LengthEdges::Assign(&box, box);
    EXPECT_EQ(box[kTopSide].Calculation().percent, 50);
    EXPECT_EQ(box[kLeftSide].Calculation().percent, 25);
    EXPECT_EQ(LiveStyleCalculationCount(), calculations + 2);
  }
  EXPECT_EQ(LiveStyleCalculationCount(), calculations);
}

TEST(LengthPairTest, AssigningACalculatedPairOntoItselfKeepsItsCalculations) {
  const uint32_t calculations = LiveStyleCalculationCount();
  {
    LengthPair pair{Length::Calculated(1, 50, false), Length::Calculated(2, 25, false)};
    LengthPair::Assign(&pair, pair);
    EXPECT_EQ(pair.first.Calculation().percent, 50);
    EXPECT_EQ(pair.second.Calculation().percent, 25);
    // Two calculated lengths were made, and the self-assignment neither added nor dropped one.
    EXPECT_EQ(LiveStyleCalculationCount(), calculations + 2);
  }
  EXPECT_EQ(LiveStyleCalculationCount(), calculations);
}

TEST(LengthPairAndFloatTest, DepthsCompareExactly) {
  const LengthPair pair{Length::Fixed(1), Length::Fixed(2)};
  EXPECT_TRUE(LengthPairAndFloat::Equals({pair, 3}, {pair, 3}));
  // No tolerance applies: a difference of 0.0001 already makes the depths unequal.
  EXPECT_FALSE(LengthPairAndFloat::Equals({pair, 3}, {pair, 3.0001f}));
  const float nan = __builtin_nanf("");
  EXPECT_FALSE(LengthPairAndFloat::Equals({pair, nan}, {pair, nan}));
}

TEST(LengthFromFarEdgeTest, MeasuresFromTheNearEdge) {
  const Length from_right = LengthFromFarEdge(Length::Fixed(10));
  ASSERT_TRUE(from_right.IsCalculated());
  EXPECT_FLOAT_EQ(ResolveLengthFloat(from_right, 200), 190);
  // 30% of 200 is 60, and 200 - 60 = 140.
  EXPECT_FLOAT_EQ(ResolveLengthFloat(LengthFromFarEdge(Length::Percent(30)), 200), 140);
  // The calculation gives 10 + 20% of 100 = 30, which leaves 70 from the near edge.
  EXPECT_FLOAT_EQ(ResolveLengthFloat(LengthFromFarEdge(Length::Calculated(10, 20, false)), 100),
                  70);
}

}  // namespace
}  // namespace runtime_base
