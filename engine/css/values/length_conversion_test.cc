/*
 * Checks the conversion of each kind of length unit, the style flags it sets, the use of font
 * metrics and the clamping of the zoom. The fixture removes the process-wide metrics provider
 * before each test, so the fallbacks apply unless a test installs its own, and puts the earlier
 * one back afterwards. Tests build a record with Init from the fixture's two styles or from fresh
 * ones, then compare what ToPixels returns or what it left on the style.
 */
#include "engine/css/values/length_conversion.h"

#include <cmath>
#include <limits>

#include "engine/css/values/numeric_style_value.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::PrimaryFaceMetrics;

class LengthConversionTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without a provider, fonts report no metrics; the text layer's one is put back at the end.
    previous_provider_ = runtime_base::SetPrimaryFontMetricsProvider(nullptr);
    style_ = ComputedStyle::Create();
    // The style's size of 16 differs from the root's 20, so a mix-up of em and rem shows in the
    // results: 2em is 32 and 2rem is 40.
    style_->MutableFont()->font.computed_size = 16;
    root_ = ComputedStyle::Create();
    root_->MutableFont()->font.computed_size = 20;
  }
  void TearDown() override {
    // This also removes a provider that a test installed itself, so no later test sees it.
    runtime_base::SetPrimaryFontMetricsProvider(previous_provider_);
    ComputedStyle::Release(root_);
    ComputedStyle::Release(style_);
  }

  runtime_base::PrimaryFontMetricsProvider previous_provider_ = nullptr;
  ComputedStyle* style_ = nullptr;
  ComputedStyle* root_ = nullptr;
};

TEST_F(LengthConversionTest, UsageExample) {
  ViewportSizeForUnits viewport{800, 600};
  LengthConversionData data = LengthConversionData::Init(style_, root_, &viewport, 1);
  EXPECT_DOUBLE_EQ(data.ToPixels(50, kUnitViewportWidth), 400);
  EXPECT_TRUE(style_->UsesViewportUnits());
  EXPECT_FALSE(style_->UsesRootFontUnits());
}

TEST_F(LengthConversionTest, Units) {
  ViewportSizeForUnits viewport{800, 600};
  LengthConversionData data = LengthConversionData::Init(style_, root_, &viewport, 2);
  struct Case {
    int32_t unit;
    double number;
    double pixels;
  };
  // Zoom 2 shows which units are zoomed. For example, 50vw is 800 / 100 * 50 * 2 = 800, and 10vmin
  // takes the smaller side, 600 / 100 * 10 * 2 = 120. The last row is a unit number that ToPixels
  // has no case for, which must give 0.
  const Case cases[] = {
      {kUnitPixels, 10, 20},
      {kUnitUserUnits, 10, 20},
      {kUnitEms, 2, 32},  // font-relative units are not zoomed
      {kUnitQuirkyEms, 2, 32},
      {kUnitRems, 2, 40},
      {kUnitExs, 2, 16},  // no metrics: half the font size
      {kUnitChs, 2, 0},   // no metrics
      {kUnitInches, 1, 192},
      {kUnitCentimeters, 2.54, 192},
      {kUnitMillimeters, 25.4, 192},
      {kUnitPoints, 72, 192},
      {kUnitPicas, 6, 192},
      {kUnitViewportWidth, 50, 800},
      {kUnitViewportHeight, 50, 600},
      {kUnitViewportMin, 10, 120},
      {kUnitViewportMax, 10, 160},
      {kUnitPercentage, 50, 0},  // no row of its own
      {kUnitNumber, 50, 0},
      {kUnitDegrees, 50, 0},
      {kUnitCalculated, 50, 0},
      {99, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // A tolerance is needed because values such as 2.54 have no exact binary form, so the products
    // may be off in the last digits.
    EXPECT_NEAR(data.ToPixels(c.number, c.unit), c.pixels, 1e-9);
  }
}

// Only viewport units and the root-font unit mark the style, and each its own flag.
TEST_F(LengthConversionTest, FlagsSetByTheirUnitsOnly) {
  struct Case {
    int32_t unit;
    bool viewport;
    bool root_font;
  };
  const Case cases[] = {
      {kUnitViewportWidth, true, false}, {kUnitViewportHeight, true, false},
      {kUnitViewportMin, true, false},   {kUnitViewportMax, true, false},
      {kUnitRems, false, true},          {kUnitEms, false, false},
      {kUnitPercentage, false, false},   {kUnitPixels, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // A fresh style for each row, since a flag set by one unit would otherwise still be set when
    // the next is checked.
    ComputedStyle* style = ComputedStyle::Create();
    // Without a frame the viewport is 0 by 0, yet the flag is still set.
    LengthConversionData data = LengthConversionData::Init(style, nullptr, nullptr, 1);
    // The conversion is called for its effect on the flags. Multiplying by 0 accepts any finite
    // result, whereas infinity or NaN would give NaN and fail.
    EXPECT_DOUBLE_EQ(data.ToPixels(50, c.unit) * 0, 0);
    EXPECT_EQ(style->UsesViewportUnits(), c.viewport);
    EXPECT_EQ(style->UsesRootFontUnits(), c.root_font);
    // Apart from bits 13 and 10, nothing in this word of the style may be set by a conversion.
    EXPECT_EQ(style->word(3) & ~((1u << 13) | (1u << 10)), 0u);
    ComputedStyle::Release(style);
  }
  LengthConversionData data = LengthConversionData::Init(style_, nullptr, nullptr, 1);
  EXPECT_DOUBLE_EQ(data.ToPixels(50, kUnitViewportWidth), 0);
  EXPECT_DOUBLE_EQ(data.ToPixels(2, kUnitRems), 2 * runtime_base::kDefaultFontSize);
}

TEST_F(LengthConversionTest, PrimaryFontMetrics) {
  // Static so that the lambda below can count without a capture, which it needs to convert to a
  // plain function pointer. It outlives a run of the test, hence the reset that follows.
  static int calls = 0;
  calls = 0;
  runtime_base::SetPrimaryFontMetricsProvider(
      [](const runtime_base::FontSelectionSpec& spec, PrimaryFaceMetrics* metrics) {
        ++calls;
        // Size 16 reports an x-height and size 8 does not, so one provider serves both halves of
        // the test.
        metrics->has_x_height = spec.computed_size > 10;
        metrics->x_height = 7;
        metrics->zero_width = 9;
        return true;
      });
  LengthConversionData data = LengthConversionData::Init(style_, root_, nullptr, 1);
  // The metrics replace the font size here: 7 * 2 = 14 for ex, and 9 * 2 = 18 for ch.
  EXPECT_DOUBLE_EQ(data.ToPixels(2, kUnitExs), 14);
  EXPECT_DOUBLE_EQ(data.ToPixels(2, kUnitChs), 18);
  EXPECT_EQ(calls, 1);  // kept in the font description

  // A copy of the group is made to change it: it asks again.
  style_->MutableFont();
  ComputedStyle* small = ComputedStyle::CreateCopy(*style_);
  // The size must be set before Init, which copies it into the record.
  small->MutableFont()->font.computed_size = 8;
  LengthConversionData small_data = LengthConversionData::Init(small, root_, nullptr, 1);
  // The x-height of 7 is still filled in but must be ignored without its flag, so the result is 8
  // * 0.5 * 2 = 8.
  EXPECT_DOUBLE_EQ(small_data.ToPixels(2, kUnitExs), 8);  // no x-height: the fallback
  EXPECT_EQ(calls, 2);
  ComputedStyle::Release(small);
}

TEST_F(LengthConversionTest, ZoomIsClamped) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  struct Case {
    float zoom;
    float stored;
  };
  const Case cases[] = {
      {std::numeric_limits<float>::infinity(), kLargest},
      {kLargest, kLargest},
      {0, kMinimumZoom},
      {-3, kMinimumZoom},
      {1.5f, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    EXPECT_EQ(LengthConversionData::Init(style_, nullptr, nullptr, c.zoom).zoom, c.stored);
  }
  // Tested apart from the table because NaN is not equal to itself, so EXPECT_EQ could not pass.
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(LengthConversionData::Init(style_, nullptr, nullptr, nan).zoom));
}

}  // namespace
}  // namespace engine
