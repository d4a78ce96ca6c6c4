/*
 * Checks how lengths resolve, compare and share their calculations. The counting tests record the
 * live total first, work in an inner scope and compare again after it, so a reference leaked or
 * released twice by a copy, move or assignment shows up.
 */
#include "runtime_base/style/style_length.h"

#include <utility>

#include "gtest/gtest.h"

namespace runtime_base {
namespace {

TEST(LengthTest, UsageExample) {
  uint32_t live = LiveStyleCalculationCount();
  {
    Length width = Length::Fixed(120);
    Length half = Length::Percent(50);
    Length mixed = Length::Calculated(10, 50, false);
    EXPECT_FLOAT_EQ(ResolveLengthFloat(width, 200), 120);
    EXPECT_FLOAT_EQ(ResolveLengthFloat(half, 200), 100);
    EXPECT_FLOAT_EQ(ResolveLengthFloat(mixed, 200), 110);
    Length copy = mixed;
    EXPECT_EQ(mixed.Calculation().count, 2);
    EXPECT_TRUE(copy == mixed);
    EXPECT_EQ(LiveStyleCalculationCount(), live + 1);
  }
  EXPECT_EQ(LiveStyleCalculationCount(), live);
}

// Copies, moves and assignments of calculated lengths keep the calculation's count exact.
TEST(LengthTest, CalculationCountsFollowCopiesMovesAndAssignments) {
  uint32_t live = LiveStyleCalculationCount();
  {
    Length a = Length::Calculated(-30, 10, true);
    EXPECT_FLOAT_EQ(ResolveLengthFloat(a, 100), 0);  // clamped at 0
    Length& alias = a;
    a = alias;  // to itself
    EXPECT_EQ(a.Calculation().count, 1);
    Length b = a;
    b = a;  // to a copy of itself
    EXPECT_EQ(a.Calculation().count, 2);
    // The move passes on b's reference, so the count stays at 2, now held by a and c.
    Length c = std::move(b);
    EXPECT_TRUE(b.IsAuto());
    EXPECT_EQ(a.Calculation().count, 2);
    c = Length::Fixed(1);  // releases
    EXPECT_EQ(a.Calculation().count, 1);
    // Same terms as a, but a calculation in a slot of its own, hence two live ones.
    Length d = Length::Calculated(-30, 10, true);
    EXPECT_TRUE(d == a);  // equal calculations, two of them
    EXPECT_EQ(LiveStyleCalculationCount(), live + 2);
    // Drops d's own calculation and takes over a's reference, which leaves one live.
    d = std::move(a);
    EXPECT_EQ(LiveStyleCalculationCount(), live + 1);
  }
  EXPECT_EQ(LiveStyleCalculationCount(), live);
}

TEST(LengthTest, Equality) {
  struct Case {
    Length a;
    Length b;
    bool equal;
  };
  // Differs from a plain 2px only in its flag byte, which is enough to make the two unequal.
  Length flagged = Length::Fixed(2);
  flagged.set_flags(1);
  const Case cases[] = {
      {Length::Fixed(2), Length::Fixed(2), true},
      {Length::Fixed(2), Length(2, LengthType::kFixed), true},  // integer and float values
      {Length::Fixed(2), Length::Percent(2), false},
      {Length::Fixed(2), flagged, false},
      {Length::None(), Length(5.0f, LengthType::kNone), true},  // absent: always equal
      {Length::Auto(), Length::Auto(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.a.type()));
    EXPECT_EQ(c.a == c.b, c.equal);
  }
}

TEST(LengthDeathTest, CalculationOfAPlainLengthTraps) {
  // The last argument has to match the check's message, so a crash for some other reason does not
  // pass.
  EXPECT_DEATH((void)Length::Fixed(1).Calculation(), "only a calculated length");
}

}  // namespace
}  // namespace runtime_base
