#include "engine/frame/scrolling/scale_limit_layers.h"

#include <cmath>

#include <gtest/gtest.h>

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::LengthType;

void ExpectLimits(const ScaleLimitSet& limits, float width, float height, float initial,
                  float minimum, float maximum) {
  EXPECT_FLOAT_EQ(limits.layout_width, width);
  EXPECT_FLOAT_EQ(limits.layout_height, height);
  EXPECT_FLOAT_EQ(limits.initial_scale, initial);
  EXPECT_FLOAT_EQ(limits.minimum_scale, minimum);
  EXPECT_FLOAT_EQ(limits.maximum_scale, maximum);
}

// A description that asks for a width of `type` (and `value` pixels when fixed).
ViewportDescription WidthDescription(LengthType type, float value = 0) {
  ViewportDescription description;
  description.max_width = Length(value, type);
  return description;
}

TEST(ScaleLimitLayersTest, DefaultLayerAloneGivesTheDefaultResult) {
  ScaleLimitLayers layers;
  ExpectLimits(layers.result(), 0, 0, kUnsetScale, 1, 1);
  EXPECT_FALSE(layers.dirty());
  EXPECT_FALSE(layers.needs_reset());
  layers.ComputeResult();
  ExpectLimits(layers.result(), 0, 0, kUnsetScale, 1, 1);
}

TEST(ScaleLimitLayersTest, LayersOverrideInOrder) {
  ScaleLimitLayers layers;
  layers.SetViewSize(400, 300);
  EXPECT_TRUE(layers.dirty());

  // A page asking for an initial scale below the default minimum lowers the minimum to it.
  ViewportDescription description = WidthDescription(LengthType::kFixed, 800);
  description.min_width = Length::Fixed(800);
  description.zoom = 0.5f;
  layers.SetPageLayerFromViewport(description, Length::Fixed(980));
  layers.ComputeResult();
  EXPECT_FALSE(layers.dirty());
  ExpectLimits(layers.result(), 800, 600, 0.5f, 0.5f, 1);

  // The override layer wins over the page's.
  layers.SetOverrideLayer(ScaleLimitSet(kUnsetScale, kUnsetScale, 3));
  layers.ComputeResult();
  EXPECT_FLOAT_EQ(layers.result().maximum_scale, 3);
  EXPECT_FLOAT_EQ(layers.result().minimum_scale, 0.5f);

  layers.ClearPageLayer();
  EXPECT_TRUE(layers.dirty());
  layers.ComputeResult();
  ExpectLimits(layers.result(), 0, 0, kUnsetScale, 1, 3);
}

TEST(ScaleLimitLayersTest, ViewSizeAndResetMarkDirtyOnlyOnChange) {
  ScaleLimitLayers layers;
  layers.SetViewSize(0, 0);
  EXPECT_FALSE(layers.dirty());
  layers.SetNeedsReset(false);
  EXPECT_FALSE(layers.dirty());
  layers.SetNeedsReset(true);
  EXPECT_TRUE(layers.dirty());
  EXPECT_TRUE(layers.needs_reset());
}

TEST(ScaleLimitLayersTest, GrowingContentsAtTheMinimumAskForAReset) {
  struct Case {
    const char* what;
    int32_t width;
    float page_scale;
    bool needs_reset;
  };
  // The result's minimum is 1 (the default); the fresh combination allows 0.5.
  const Case cases[] = {
      {"wider at the minimum", 2000, 1, true},
      {"narrower at the minimum", 500, 1, false},
      {"wider above the minimum", 2000, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScaleLimitLayers layers;
    layers.SetViewSize(400, 300);
    layers.DidChangeContentsWidth(1000, 1);
    layers.ComputeResult();
    // The stored result keeps minimum 1 until it is recombined.
    layers.SetOverrideLayer(ScaleLimitSet(kUnsetScale, 0.5f, kUnsetScale));
    layers.DidChangeContentsWidth(c.width, c.page_scale);
    EXPECT_EQ(layers.needs_reset(), c.needs_reset);
    EXPECT_TRUE(layers.dirty());
    EXPECT_EQ(layers.contents_width(), c.width);
  }
}

TEST(ScaleLimitLayersTest, ResultFitsTheContents) {
  ScaleLimitLayers layers;
  layers.SetViewSize(1000, 800);
  layers.SetOverrideLayer(ScaleLimitSet(kUnsetScale, 0.25f, 4));
  layers.ComputeResult();
  // Contents twice the view's width (less a 0-wide scrollbar) raise the minimum to 0.5; the
  // unset initial scale takes it.
  layers.AdjustResultForContents(2000, 0, true);
  ExpectLimits(layers.result(), 0, 0, 0.5f, 0.5f, 4);

  // Without fitting, only the initial scale is filled in.
  ScaleLimitLayers unfitted;
  unfitted.AdjustResultForContents(2000, 0, false);
  ExpectLimits(unfitted.result(), 0, 0, 1, 1, 1);
}

TEST(ScaleLimitLayersTest, FreshLayoutSizeRoundsDown) {
  ScaleLimitLayers layers;
  ScaleLimitSet sized;
  sized.layout_width = 980.7f;
  sized.layout_height = -0.5f;
  layers.SetOverrideLayer(sized);
  EXPECT_EQ(layers.FreshLayoutSize(), (IntPoint{980, -1}));
  // The stored result is untouched until recombined.
  EXPECT_FLOAT_EQ(layers.result().layout_width, 0);
}

TEST(ScaleLimitLayersTest, TargetDensityFactors) {
  struct Case {
    float density;
    float device_scale;
    float factor;
  };
  const Case cases[] = {
      {kTargetDensityDevice, 2, 0.5f},
      {kTargetDensityDevice, 0, 1},
      {kTargetDensityLow, 2, 160.0f / 120.0f},
      {kTargetDensityMedium, 2, 1},
      {kTargetDensityHigh, 2, 160.0f / 240.0f},
      {320, 2, 0.5f},
      {0, 2, 1},
      {kViewportAuto, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.density);
    ViewportDescription description;
    description.target_density = c.density;
    EXPECT_FLOAT_EQ(TargetDensityFactor(description, c.device_scale), c.factor);
  }
}

class LegacyModesTest : public ::testing::Test {
 protected:
  LegacyModesTest() { layers_.SetViewSize(400, 300); }
  // The page layer as `description` gives it, adapted to `modes`.
  const ScaleLimitSet& Adjust(const ViewportDescription& description, float fallback_width,
                              const LegacyViewportModes& modes) {
    layers_.SetPageLayerFromViewport(description, Length::Fixed(980));
    layers_.AdjustPageLayerForLegacyModes(description, fallback_width, 2, modes);
    return layers_.page_layer();
  }

  ScaleLimitLayers layers_;
};

TEST_F(LegacyModesTest, NeutralModesChangeNothing) {
  ViewportDescription description = WidthDescription(LengthType::kFixed, 800);
  description.target_density = kTargetDensityHigh;
  layers_.SetPageLayerFromViewport(description, Length::Fixed(980));
  const ScaleLimitSet before = layers_.page_layer();
  layers_.AdjustPageLayerForLegacyModes(description, 980, 2, LegacyViewportModes());
  EXPECT_TRUE(layers_.page_layer().Equals(before));
}

TEST_F(LegacyModesTest, FallbackWidthLaysOutAtIt) {
  LegacyViewportModes modes;
  modes.layout_adjustment = true;
  modes.fallback_width = true;
  // A page without a width of its own lays out at the fallback width, at the view's ratio.
  const ScaleLimitSet& fitted = Adjust(WidthDescription(LengthType::kAuto), 980, modes);
  EXPECT_FLOAT_EQ(fitted.layout_width, 980);
  EXPECT_FLOAT_EQ(fitted.layout_height, 735);

  // A zero fallback width keeps the layout width.
  const float before =
      ToScaleLimits(WidthDescription(LengthType::kAuto), 400, 300, Length::Fixed(980)).layout_width;
  const ScaleLimitSet& kept = Adjust(WidthDescription(LengthType::kAuto), 0, modes);
  EXPECT_FLOAT_EQ(kept.layout_width, before);
  EXPECT_FLOAT_EQ(kept.layout_height, before * 0.75f);
}

TEST_F(LegacyModesTest, OverviewOffStartsUnscaled) {
  LegacyViewportModes modes;
  modes.overview = false;
  const ScaleLimitSet& page = Adjust(WidthDescription(LengthType::kDeviceWidth), 0, modes);
  EXPECT_FLOAT_EQ(page.initial_scale, 1);
  // A page naming its own zoom keeps it.
  ViewportDescription zoomed = WidthDescription(LengthType::kDeviceWidth);
  zoomed.zoom = 2;
  EXPECT_FLOAT_EQ(Adjust(zoomed, 0, modes).initial_scale, 2);
}

TEST_F(LegacyModesTest, DensityScalingScalesTheSetScalesAndTheLayout) {
  LegacyViewportModes modes;
  modes.density_scaling = true;
  modes.layout_adjustment = true;
  ViewportDescription description = WidthDescription(LengthType::kDeviceWidth);
  description.zoom = 1;
  description.min_zoom = 0.5f;
  description.max_zoom = 4;
  description.target_density = kTargetDensityDevice;  // factor 1 / 2 on a 2x screen
  const ScaleLimitSet& page = Adjust(description, 0, modes);
  EXPECT_FLOAT_EQ(page.initial_scale, 0.5f);
  EXPECT_FLOAT_EQ(page.minimum_scale, 0.25f);
  EXPECT_FLOAT_EQ(page.maximum_scale, 2);
  // The layout is the view's width at the page's initial scale, over the factor.
  EXPECT_FLOAT_EQ(page.layout_width, 800);
  EXPECT_FLOAT_EQ(page.layout_height, 600);
}

TEST_F(LegacyModesTest, FixedScalePinsAPageTheUserMayNotZoom) {
  LegacyViewportModes modes;
  modes.fixed_scale = true;
  ViewportDescription description = WidthDescription(LengthType::kDeviceWidth);
  description.min_zoom = 0.5f;
  description.max_zoom = 4;
  description.user_zoom = 0;
  const ScaleLimitSet& page = Adjust(description, 0, modes);
  ExpectLimits(page, 400, 300, 1, 1, 1);

  // One the user may zoom keeps its limits.
  description.user_zoom = 1;
  const ScaleLimitSet& zoomable = Adjust(description, 0, modes);
  EXPECT_FLOAT_EQ(zoomable.minimum_scale, 0.5f);
  EXPECT_FLOAT_EQ(zoomable.maximum_scale, 4);
}

TEST_F(LegacyModesTest, AViewWithoutWidthGivesAFiniteLayout) {
  ScaleLimitLayers layers;
  layers.SetViewSize(0, 300);
  LegacyViewportModes modes;
  modes.layout_adjustment = true;
  ViewportDescription description = WidthDescription(LengthType::kDeviceWidth);
  layers.SetPageLayerFromViewport(description, Length::Fixed(980));
  layers.AdjustPageLayerForLegacyModes(description, 0, 1, modes);
  EXPECT_TRUE(std::isfinite(layers.page_layer().layout_height));
}

}  // namespace
}  // namespace engine
