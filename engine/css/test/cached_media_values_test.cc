#include "engine/css/media/cached_media_values.h"

#include <gtest/gtest.h>

#include "engine/css/style_dom_hooks.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

TEST(MediaValuesTest, WithoutAFrameViewTheDefaultsAnswer) {
  std::unique_ptr<MediaEnvironment> values = CreateMediaValues(nullptr);
  EXPECT_EQ(values->ViewportWidth(), 0);
  EXPECT_EQ(values->ViewportHeight(), 0);
  EXPECT_EQ(values->DevicePixelRatio(), 1.0f);
  EXPECT_EQ(values->ColorBitsPerComponent(), 24);
  EXPECT_TRUE(values->MediaType().IsNull());
  EXPECT_EQ(values->DisplayMode(), 1);
  EXPECT_EQ(values->ScreenShape(), 1);
  EXPECT_EQ(values->ColorGamut(), 0);
  EXPECT_FALSE(values->ThreeDEnabled());
  // Without a document the factory makes the cached kind, which this unchecked cast relies on.
  auto* cached = static_cast<CachedMediaValues*>(values.get());
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(cached->SettingsValue(i), 1);
  // A copy answers the same, and only the viewport of a cached record changes.
  std::unique_ptr<CachedMediaValues> copy = cached->Copy();
  copy->SetViewportSize(320, 200);
  EXPECT_EQ(copy->ViewportWidth(), 320);
  EXPECT_EQ(copy->ColorBitsPerComponent(), 24);
  EXPECT_EQ(values->ViewportWidth(), 0);
  double pixels = 0;
  ASSERT_TRUE(values->ComputeLength(2, kUnitEms, &pixels));
  EXPECT_EQ(pixels, 32);  // the default font size is 16
}

TEST(MediaValuesTest, LengthsConvertByUnitAndRefuseOtherUnits) {
  struct Case {
    int32_t unit;
    double expected;
  } cases[] = {
      {kUnitEms, 20},           {kUnitRems, 20},
      {kUnitExs, 10},           {kUnitChs, 10},
      {kUnitPixels, 2},         {kUnitUserUnits, 2},
      {kUnitInches, 192},       {kUnitPoints, 2 * 96.0 / 72},
      {kUnitViewportWidth, 16}, {kUnitViewportHeight, 12},
      {kUnitViewportMin, 12},   {kUnitViewportMax, 16},
  };
  // Each case converts 2 units with a 10 pixel font and an 800 x 600 viewport: ex and ch count as
  // half the font size (2 * 5 = 10), and kUnitViewportMin takes 2% of the smaller side, 600,
  // giving 12.
  for (const Case& c : cases) {
    double pixels = -1;
    ASSERT_TRUE(ComputeMediaLength(2, c.unit, 10, 800, 600, &pixels)) << c.unit;
    EXPECT_DOUBLE_EQ(pixels, c.expected) << c.unit;
  }
  // The -1 shows that a refused unit leaves the output unwritten.
  double untouched = -1;
  EXPECT_FALSE(ComputeMediaLength(2, kUnitDegrees, 10, 800, 600, &untouched));
  EXPECT_EQ(untouched, -1);
  // A huge product is clamped to a finite bound instead of being passed on.
  double huge = 0;
  ASSERT_TRUE(ComputeMediaLength(1e300, kUnitInches, 16, 0, 0, &huge));
  EXPECT_LT(huge, 1e10);
  // The integer form.
  int32_t whole = -1;
  ASSERT_TRUE(ComputeMediaLengthInt(3, kUnitRems, 10, 0, 0, &whole));
  EXPECT_EQ(whole, 30);
  // INT32_MAX * 96 does not fit the integer result; it must stay positive, not wrap.
  ASSERT_TRUE(ComputeMediaLengthInt(INT32_MAX, kUnitInches, 16, 0, 0, &whole));
  EXPECT_GT(whole, 0);
  EXPECT_FALSE(ComputeMediaLengthInt(1, 18, 10, 0, 0, &whole));  // past the length units
}

// A document shown in a stand-in frame whose view has an 800 x 600 viewport.
class LiveMediaValuesTest : public testing::Test {
 protected:
  // Members are built in declaration order, so the comma expression in heap_ sets up the engine
  // heap before the frames and services exist.
  LiveMediaValuesTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.style = GetStyleDomHooks(), .frame = &frames_}) {}
  // Frames are let go before the collection, which runs while services_ is still installed, as
  // members are destroyed only after TearDown.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  ScopedDomServices services_;
};

TEST_F(LiveMediaValuesTest, AnOverrideChangesTheViewportButNotLengths) {
  TestFrame* frame = frames_.NewFrame("a");
  std::unique_ptr<MediaEnvironment> values = CreateMediaValues(frame->document);
  auto* live = dynamic_cast<LiveMediaValues*>(values.get());
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->GetDocument(), frame->document);
  EXPECT_EQ(live->ViewportWidth(), 800);
  live->SetViewportSize(100, 50);
  EXPECT_EQ(live->ViewportWidth(), 100);
  EXPECT_EQ(live->ViewportHeight(), 50);
  double pixels = 0;
  ASSERT_TRUE(live->ComputeLength(10.0, kUnitViewportWidth, &pixels));
  EXPECT_EQ(pixels, 80);  // the frame's own 800 pixels
  int32_t whole = 0;
  // The int32_t argument picks the integer overload. 50% of the frame's 600 is 300; the override's
  // height of 50 would have given 25.
  ASSERT_TRUE(live->ComputeLength(int32_t{50}, kUnitViewportHeight, &whole));
  EXPECT_EQ(whole, 300);
  // Live: a resize of the view is seen at the next question; the copy keeps the override.
  frame->viewport_width = 1000;
  std::unique_ptr<LiveMediaValues> copy = live->Copy();
  // The two 100s differ in origin: this one is the copied override, the one below is 10% of the
  // resized 1000 pixel view.
  EXPECT_EQ(copy->ViewportWidth(), 100);
  ASSERT_TRUE(copy->ComputeLength(10.0, kUnitViewportWidth, &pixels));
  EXPECT_EQ(pixels, 100);
}

}  // namespace
}  // namespace engine
