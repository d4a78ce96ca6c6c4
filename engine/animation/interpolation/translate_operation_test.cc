#include "engine/animation/interpolation/translate_operation.h"

#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::TransformOperationKind;

TEST(TranslateOperationTest, ResolvesAgainstTheBoxAndBlends) {
  const TranslateOperation move(TransformOperationKind::kTranslate, Length::Percent(50),
                                Length::Fixed(4), 0);
  EXPECT_TRUE(move.DependsOnBoxSize());
  EXPECT_FALSE(
      TranslateOperation(TransformOperationKind::kTranslate, Length::Fixed(1), Length::Fixed(2), 3)
          .DependsOnBoxSize());
  runtime_base::TransformMatrix matrix;
  move.Apply(&matrix, 200, 100);
  EXPECT_EQ(matrix.m[3][0], 100);
  EXPECT_EQ(matrix.m[3][1], 4);

  // From no translation half way: 25% and 2px; from a pixel length: a calculation.
  const TranslateOperation half = move.Blend(nullptr, 0.5);
  EXPECT_TRUE(half.Equals(TranslateOperation(
      TransformOperationKind::kTranslate, Length::Calculated(0, 25, false), Length::Fixed(2), 0)));
  const TranslateOperation from(TransformOperationKind::kTranslate, Length::Fixed(10),
                                Length::Fixed(0), 8);
  const TranslateOperation mixed = move.Blend(&from, 0.5);
  ASSERT_TRUE(mixed.x().IsCalculated());
  EXPECT_EQ(mixed.x().Calculation().pixels, 5);
  EXPECT_EQ(mixed.x().Calculation().percent, 25);
  EXPECT_EQ(mixed.z(), 4);
  EXPECT_FALSE(mixed.Equals(move));
}

}  // namespace
}  // namespace engine
