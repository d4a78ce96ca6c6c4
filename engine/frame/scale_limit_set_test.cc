#include "engine/frame/scrolling/scale_limit_set.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/frame/page.h"
#include "engine/frame/page_client.h"
#include "engine/frame/top_bar_state.h"

namespace engine {
namespace {

TEST(ScaleLimitSetTest, MergingAndResolving) {
  // An initial scale of 0.5 merged into a minimum of 1 lowers the minimum to it.
  ScaleLimitSet limits(kUnsetScale, 1, kUnsetScale);
  limits.OverrideWith(ScaleLimitSet(0.5f, kUnsetScale, kUnsetScale));
  EXPECT_EQ(limits.minimum_scale, 0.5f);
  EXPECT_EQ(limits.initial_scale, 0.5f);

  // A maximum below the minimum is raised to it; the initial scale lies between them.
  ScaleLimitSet inverted(5, 2, 1);
  inverted.Resolve();
  EXPECT_EQ(inverted.maximum_scale, 2);
  EXPECT_EQ(inverted.initial_scale, 2);

  // A layout size is taken only when the other has one.
  ScaleLimitSet sized;
  sized.layout_width = 980;
  sized.OverrideWith(ScaleLimitSet());
  EXPECT_EQ(sized.layout_width, 980);

  ScaleLimitSet clamp(kUnsetScale, 0.25f, 4);
  EXPECT_EQ(clamp.ClampScale(kUnsetScale), kUnsetScale);
  EXPECT_EQ(clamp.ClampScale(0.1f), 0.25f);
  EXPECT_EQ(clamp.ClampScale(8), 4);

  EXPECT_TRUE(ScaleLimitSet(1, 1, 1).Equals(ScaleLimitSet(1, 1, 1)));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(ScaleLimitSet(nan, 1, 1).Equals(ScaleLimitSet(nan, 1, 1)));
}

TEST(ScaleLimitSetTest, FittingTheContentsWidth) {
  ScaleLimitSet unset;
  unset.FitToContentsWidth(2000, 1000);
  EXPECT_EQ(unset.minimum_scale, 0.5f);
  ScaleLimitSet set(0.2f, 0.1f, 0.3f);
  set.FitToContentsWidth(2000, 1000);
  EXPECT_EQ(set.minimum_scale, 0.5f);
  EXPECT_EQ(set.maximum_scale, 0.5f);
  EXPECT_EQ(set.initial_scale, 0.5f);
  ScaleLimitSet untouched(1, 1, 1);
  untouched.FitToContentsWidth(0, 1000);
  untouched.FitToContentsWidth(2000, 0);
  EXPECT_TRUE(untouched.Equals(ScaleLimitSet(1, 1, 1)));
}

class CountingPageClient : public PageClient {
 public:
  void DidUpdateTopBar() override { ++updates; }
  int32_t updates = 0;
};

TEST(TopBarStateTest, ScrollingHidesAndShowsTheStripBeforeTheContent) {
  CountingPageClient client;
  Page page(&client);
  TopBarState bar(&page);
  bar.SetHeight(50, true);
  bar.SetHeight(50, true);
  EXPECT_EQ(client.updates, 1);
  EXPECT_EQ(bar.LayoutHeight(), 50);

  // Scrolling up shows the strip first and passes on the rest.
  TopBarState::Delta rest = bar.ScrollBy(0, -60);
  EXPECT_EQ(rest.y, -10);
  EXPECT_EQ(bar.shown_ratio(), 1);
  EXPECT_EQ(bar.ContentOffset(), 50);

  // Permitted to stay shown only: scrolling down consumes nothing.
  bar.UpdateConstraintsAndState(kTopBarShown, kTopBarShown, true);
  rest = bar.ScrollBy(0, 20);
  EXPECT_EQ(rest.y, 20);
  EXPECT_EQ(bar.shown_ratio(), 1);

  // Both permitted: the strip hides until none of it shows, the rest goes to the content.
  bar.UpdateConstraintsAndState(kTopBarBoth, kTopBarBoth, false);
  rest = bar.ScrollBy(0, 30);
  EXPECT_EQ(rest.y, 0);
  EXPECT_FLOAT_EQ(bar.shown_ratio(), 0.4f);
  rest = bar.ScrollBy(0, 30);
  EXPECT_FLOAT_EQ(rest.y, 10);
  EXPECT_EQ(bar.shown_ratio(), 0);

  // Hidden by constraint, then shown again.
  bar.UpdateConstraintsAndState(kTopBarBoth, kTopBarShown, false);
  EXPECT_EQ(bar.shown_ratio(), 1);
  bar.UpdateConstraintsAndState(kTopBarHidden, kTopBarBoth, false);
  EXPECT_EQ(bar.shown_ratio(), 0);
}

}  // namespace
}  // namespace engine
