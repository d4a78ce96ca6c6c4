#include "runtime_base/layout/box_effects.h"

#include <cmath>
#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "runtime_base/style/style_filter_data.h"
#include "runtime_base/style/style_transform_data.h"

namespace runtime_base {
namespace {

// A style of its own for each test, released at the end.
class BoxEffectsTest : public ::testing::Test {
 protected:
  ~BoxEffectsTest() override { ComputedStyle::Release(style_); }
  ComputedStyle& style() { return *style_; }
  TransformData& transform() {
    return *TransformData::MutableAccess(&style_->MutableExtra()->transform);
  }

 private:
  ComputedStyle* style_ = ComputedStyle::Create();
};

TEST_F(BoxEffectsTest, RadiiResolveAgainstTheBoxAndShrinkTogetherWhereTheyOverlap) {
  const gfx2d::Rect box = gfx2d::Rect::MakeXYWH(10, 20, 100, 40);
  EXPECT_TRUE(BorderBoxRounding(style(), box).IsRect());
  EXPECT_FALSE(HasRoundedCorners(style()));
  // 50% of each side, and a fixed radius beside them: percentages of the width and height.
  LengthPair* corners = style().MutableBox()->edges.corners;
  corners[0] = {Length::Percent(50), Length::Percent(50)};
  corners[1] = {Length::Fixed(10), Length::Fixed(10)};
  gfx2d::RoundedRectangle rounded = BorderBoxRounding(style(), box);
  EXPECT_EQ(rounded.rect(), box);
  EXPECT_EQ(rounded.radii(gfx2d::RoundedRectangle::kUpperLeft), (gfx2d::Point{50, 20}));
  EXPECT_EQ(rounded.radii(gfx2d::RoundedRectangle::kUpperRight), (gfx2d::Point{10, 10}));
  // A bottom-right radius too large for the right side shrinks every radius by one factor.
  corners[3] = {Length::Fixed(40), Length::Fixed(40)};
  rounded = BorderBoxRounding(style(), box);
  const gfx2d::Point ul = rounded.radii(gfx2d::RoundedRectangle::kUpperLeft);
  const gfx2d::Point ur = rounded.radii(gfx2d::RoundedRectangle::kUpperRight);
  const gfx2d::Point lr = rounded.radii(gfx2d::RoundedRectangle::kLowerRight);
  EXPECT_NEAR(ur.y + lr.y, 40, 1e-3);
  EXPECT_NEAR(ul.x / 50, lr.x / 40, 1e-4);
  // A border 4 px wide and 6 px at the top: the padding box's corner radii shrink by each.
  const float insets[4] = {6, 4, 4, 4};
  const gfx2d::RoundedRectangle inner = InsetRounding(rounded, insets);
  EXPECT_EQ(inner.rect(), gfx2d::Rect::MakeLTRB(14, 26, 106, 56));
  EXPECT_FLOAT_EQ(inner.radii(gfx2d::RoundedRectangle::kUpperLeft).x, ul.x - 4);
  EXPECT_FLOAT_EQ(inner.radii(gfx2d::RoundedRectangle::kUpperLeft).y, ul.y - 6);
  // A square corner stays square when the shape grows by a spread.
  const float grow[4] = {-5, -5, -5, -5};
  EXPECT_FLOAT_EQ(InsetRounding(rounded, grow).radii(gfx2d::RoundedRectangle::kLowerLeft).x, 0);
  // Insets that cross leave nothing.
  const float crossing[4] = {30, 0, 30, 0};
  EXPECT_TRUE(InsetRounding(rounded, crossing).IsEmpty());
}

TEST_F(BoxEffectsTest, TheTransformTurnsAboutItsOriginAndHidesWhenItCannotShow) {
  const gfx2d::Rect box = gfx2d::Rect::MakeXYWH(100, 50, 80, 40);
  gfx2d::Matrix matrix;
  EXPECT_EQ(BoxTransformOf(style(), box, &matrix), TransformUse::kNone);
  // A quarter turn about the centre (140, 70) carries the top-left corner to (160, 30).
  transform().operations.push_back(
      TransformOperation::Rotate(TransformOperationKind::kRotate, 0, 0, 1, 90));
  ASSERT_EQ(BoxTransformOf(style(), box, &matrix), TransformUse::kApplies);
  gfx2d::Point corner = matrix.MapPoint({100, 50});
  EXPECT_NEAR(corner.x, 160, 1e-3);
  EXPECT_NEAR(corner.y, 30, 1e-3);
  // The translate property applies before the list, and its percentages are of the box.
  transform().translate = TranslateRecord{Length::Percent(50), Length::Fixed(0), 0};
  transform().origin_x = Length::Fixed(0);
  transform().origin_y = Length::Fixed(0);
  ASSERT_EQ(BoxTransformOf(style(), box, &matrix), TransformUse::kApplies);
  corner = matrix.MapPoint({100, 50});
  EXPECT_NEAR(corner.x, 140, 1e-3);
  EXPECT_NEAR(corner.y, 50, 1e-3);

  struct Case {
    const char* what;
    double numbers[6];
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case hidden[] = {
      {"singular", {1, 2, 2, 4, 0, 0}},
      {"zero", {0, 0, 0, 0, 0, 0}},
      {"not a number", {1, 0, 0, nan, 0, 0}},
      {"infinite move", {1, 0, 0, 1, inf, 0}},
      {"beyond any canvas", {1e30, 0, 0, 1e30, 0, 0}},
  };
  for (const Case& c : hidden) {
    SCOPED_TRACE(c.what);
    transform().translate.reset();
    transform().operations.clear();
    transform().operations.push_back(
        TransformOperation::Matrix(TransformOperationKind::kMatrix, c.numbers));
    EXPECT_EQ(BoxTransformOf(style(), box, &matrix), TransformUse::kHides);
  }
}

TEST_F(BoxEffectsTest, FilterKindsBecomeTheLibrarysNumberedAndBoundedOperations) {
  style().MutableExtra()->filter = StyleGroupRef<FilterOperationList>::Create();
  FilterOperationList& list = *FilterOperationList::MutableAccess(&style().MutableExtra()->filter);
  using Kind = FilterOperation::Kind;
  using Type = gfx2d::FilterOperationType;
  struct Case {
    Kind kind;
    double amount;
    Type type;
    float expected;
  };
  // The style numbers opacity, brightness and contrast apart from the library.
  const Case cases[] = {
      {FilterOperation::kGrayscale, 0.5, Type::kGrayscale, 0.5f},
      {FilterOperation::kSepia, 3, Type::kSepia, 1},
      {FilterOperation::kSaturate, -2, Type::kSaturate, 0},
      {FilterOperation::kHueRotate, 450, Type::kHueRotate, 90},
      {FilterOperation::kInvert, 1, Type::kInvert, 1},
      {FilterOperation::kOpacity, 0.25, Type::kOpacity, 0.25f},
      {FilterOperation::kBrightness, 2, Type::kBrightness, 2},
      {FilterOperation::kContrast, 1e9, Type::kContrast, 1e4f},
      {FilterOperation::kBlur, 100000, Type::kBlur, kMaxShadowBlur},
  };
  for (const Case& c : cases) list.operations.push_back(FilterOperation::Amount(c.kind, c.amount));
  list.operations.push_back(FilterOperation::Amount(FilterOperation::kBlur, 0));
  const std::vector<gfx2d::FilterOperation> ops = BoxFilterOperations(style());
  // The blur of 0 adds nothing.
  ASSERT_EQ(ops.size(), std::size(cases));
  for (size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ops[i].type, cases[i].type);
    EXPECT_FLOAT_EQ(ops[i].amount, cases[i].expected);
  }
  // The blur's reach is bounded by its bound: three deviations and a pixel.
  EXPECT_LE(FilterReach(ops), 3 * kMaxShadowBlur + 1);
}

TEST_F(BoxEffectsTest, ShadowsReachAsFarAsTheirOffsetSpreadAndBlurWithinTheBound) {
  float reach[4];
  OuterShadowReach(style(), reach);
  EXPECT_EQ(reach[0] + reach[1] + reach[2] + reach[3], 0);
  style().MutableExtra()->box_shadows = StyleGroupRef<ShadowRecordList>::Create();
  ShadowRecordList& list = *ShadowRecordList::MutableAccess(&style().MutableExtra()->box_shadows);
  list.shadows.push_back({4, -2, 6, 1, StyleColor::FromArgb(0xFF000000), false});
  // An inset shadow and a transparent one reach nothing outside.
  list.shadows.push_back({50, 50, 0, 0, StyleColor::FromArgb(0xFF000000), true});
  list.shadows.push_back({90, 90, 0, 0, StyleColor::FromArgb(0x00000000), false});
  OuterShadowReach(style(), reach);
  // Spread 1 plus three deviations of half the blur (9) and a pixel: 11 about the offset.
  EXPECT_FLOAT_EQ(reach[0], 13);
  EXPECT_FLOAT_EQ(reach[1], 15);
  EXPECT_FLOAT_EQ(reach[2], 9);
  EXPECT_FLOAT_EQ(reach[3], 7);
  // Values no page should give are held at the bound; ones that are not finite draw nothing.
  list.shadows = {{0, 0, 1e30f, 1e9f, StyleColor::FromArgb(0xFF000000), false},
                  {std::nanf(""), 0, 0, 0, StyleColor::FromArgb(0xFF000000), false}};
  OuterShadowReach(style(), reach);
  for (float side : reach) {
    EXPECT_LE(side, kMaxEffectReach + 3 * kMaxShadowBlur / 2 + 1);
    EXPECT_GT(side, kMaxEffectReach);
  }
}

}  // namespace
}  // namespace runtime_base
