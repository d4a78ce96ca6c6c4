/*
 * Checks how one joint scroller splits offsets between two viewports that each keep their own. The
 * fixture builds a root over two test viewports, one standing for the visual viewport and one for
 * the layout viewport. A test sets their ranges, flags or offsets, calls the root, and then reads
 * both viewports back to see which took how much. Since the root works on the same two objects the
 * test holds, an offset left by one call is the starting point of the next, and tests that need a
 * fresh start put both back to zero.
 */
#include "engine/frame/root_viewport.h"

#include <gtest/gtest.h>

#include <math.h>

namespace engine {
namespace {

// A viewport with a fixed range and visible size whose scroll rules the test sets.
class TestViewport final : public ScrollingAreaBase {
 public:
  // Range and size stay fixed after construction, so a test that needs other limits builds another
  // viewport instead of changing this one.
  TestViewport(IntPoint maximum, ViewSize visible) : maximum_(maximum), visible_(visible) {}

  FloatPoint GetScrollOffset() const override { return offset_; }
  IntPoint MaximumScrollOffsetInt() const override { return maximum_; }
  ViewSize VisibleContentSize(bool) const override { return visible_; }
  // Stores whatever arrives without clamping it to `maximum_`. Keeping within the range is left to
  // the code that calls this, so an overshoot would show up in the expectations.
  void UpdateScrollOffset(FloatPoint offset, ViewScrollType type) override {
    offset_ = offset;
    last_type = type;
  }
  bool UserInputScrollable(ScrollbarOrientation orientation) const override {
    return orientation == ScrollbarOrientation::kHorizontal ? user_scrolls_x : user_scrolls_y;
  }
  bool IsProgrammaticallyScrollable() const override { return programmatic; }
  // Null until `has_anchor` is set. The flag must be set before a root viewport takes this one on,
  // or there is no anchor to hand over at that moment.
  ScrollAnchor* GetScrollAnchor() override { return has_anchor ? &anchor : nullptr; }

  bool user_scrolls_x = true;
  bool user_scrolls_y = true;
  bool programmatic = true;
  bool has_anchor = false;
  ScrollAnchor anchor;
  // Starts as a type that no test here passes in, so finding `kUser` later proves that an update
  // arrived and carried its type along.
  ViewScrollType last_type = ViewScrollType::kClamping;

 private:
  IntPoint maximum_;
  ViewSize visible_;
  FloatPoint offset_;
};

// A page 1000 px taller than its 800 x 600 view, magnified twice: the visual viewport (400 x
// 300 of document pixels) moves 400 and 300 px inside the layout viewport.
class RootViewportTest : public testing::Test {
 protected:
  // Members are built in the order they are declared, so both viewports exist before `root_`
  // receives their addresses, and they are destroyed after it.
  TestViewport visual_{{400, 300}, {400, 300}};
  TestViewport layout_{{0, 1000}, {800, 600}};
  RootViewport root_{&visual_, &layout_};

  // Compares for exact equality, which suits the whole-number offsets passed to it.
  void Expect(FloatPoint layout, FloatPoint visual) {
    EXPECT_EQ(layout_.GetScrollOffset().x, layout.x);
    EXPECT_EQ(layout_.GetScrollOffset().y, layout.y);
    EXPECT_EQ(visual_.GetScrollOffset().x, visual.x);
    EXPECT_EQ(visual_.GetScrollOffset().y, visual.y);
  }
};

TEST_F(RootViewportTest, TheJointOffsetAndRangeAreTheViewportsSums) {
  layout_.SetScrollOffset({0, 250.5f}, ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
  visual_.SetScrollOffset({10, 20.75f}, ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
  // 250.5 + 20.75 = 271.25. The integer form floors that sum to 271; flooring each part first
  // would give 250 + 20 = 270.
  EXPECT_EQ(root_.GetScrollOffset().y, 271.25f);
  EXPECT_EQ(root_.ScrollOffsetInt(), (IntPoint{10, 271}));
  EXPECT_EQ(root_.MaximumScrollOffsetInt(), (IntPoint{400, 1300}));
  EXPECT_EQ(root_.ScrollSize(ScrollbarOrientation::kVertical), 1300);
  EXPECT_EQ(root_.VisibleContentRect(false), (IntRect{10, 271, 400, 300}));
  // One willing viewport is enough to make an axis scrollable; the answer turns false only once
  // both refuse.
  layout_.user_scrolls_x = false;
  EXPECT_TRUE(root_.UserInputScrollable(ScrollbarOrientation::kHorizontal));
  visual_.user_scrolls_x = false;
  EXPECT_FALSE(root_.UserInputScrollable(ScrollbarOrientation::kHorizontal));
}

TEST_F(RootViewportTest, AScrollGoesToOneViewportFirstAndTheRestToTheOther) {
  // In the first case the layout viewport has no horizontal range, so all 50 px across go to the
  // visual one. Of the 1200 px down, it takes 1000 and leaves 200.
  struct Case {
    const char* name;
    FloatPoint offset;
    ViewScrollType type;
    ScrollBehavior behavior;
    FloatPoint layout;
    FloatPoint visual;
  } cases[] = {
      // Layout first: what it cannot reach goes to the visual viewport.
      {"instant past the layout range",
       {50, 1200},
       ViewScrollType::kProgrammatic,
       ScrollBehavior::kInstant,
       {0, 1000},
       {50, 200}},
      // Beyond both ranges: clamped to the joint one.
      {"instant past both",
       {900, 9000},
       ViewScrollType::kUser,
       ScrollBehavior::kAuto,
       {0, 1000},
       {400, 300}},
      // Smooth scrolls go to the visual viewport first.
      {"smooth",
       {0, 100},
       ViewScrollType::kProgrammatic,
       ScrollBehavior::kSmooth,
       {0, 0},
       {0, 100}},
      {"smooth past the visual range",
       {0, 500},
       ViewScrollType::kUser,
       ScrollBehavior::kSmooth,
       {0, 200},
       {0, 300}},
      // Anchoring goes to the layout viewport first, whatever the behaviour.
      {"anchoring",
       {0, 100},
       ViewScrollType::kAnchoring,
       ScrollBehavior::kSmooth,
       {0, 100},
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A scroll is split as a change from the current offsets, so each case needs both viewports
    // back at zero for its expected split to hold.
    layout_.SetScrollOffset({0, 0}, ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
    visual_.SetScrollOffset({0, 0}, ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
    root_.SetScrollOffset(c.offset, c.type, c.behavior);
    Expect(c.layout, c.visual);
  }
  // The visual-first form.
  layout_.SetScrollOffset({0, 0}, ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
  // The visual viewport takes its full 300 of the 350 px and the layout viewport gets the
  // remaining 50.
  root_.SetScrollOffsetVisualFirst({0, 350}, ViewScrollType::kProgrammatic);
  Expect({0, 50}, {0, 300});
}

TEST_F(RootViewportTest, AProgrammaticScrollIsIgnoredWhenTheLayoutViewportRefusesIt) {
  // Only the layout viewport's flag is turned off; the visual one still permits scrolling, yet the
  // whole request is dropped.
  layout_.programmatic = false;
  root_.SetScrollOffset({0, 500}, ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
  Expect({0, 0}, {0, 0});
  // Other scroll types still move it.
  root_.SetScrollOffset({0, 500}, ViewScrollType::kUser, ScrollBehavior::kInstant);
  Expect({0, 500}, {0, 0});
  // A move back from 500 to 50, a change of -450, which the layout viewport can take whole.
  root_.SetScrollOffset({0, 50}, ViewScrollType::kAnchoring, ScrollBehavior::kInstant);
  Expect({0, 50}, {0, 0});
}

TEST_F(RootViewportTest, AUserScrollReportsTheAxisTheLayoutViewportRefusesAsUnused) {
  // With no range of its own, this visual viewport passes the whole delta on. The layout viewport
  // does have 500 px across, so the 30 px come back because of its flag, not for want of room.
  TestViewport unzoomed{{0, 0}, {800, 600}};
  TestViewport layout{{500, 1000}, {800, 600}};
  layout.user_scrolls_x = false;
  RootViewport root(&unzoomed, &layout);
  ScrollResult result = root.SplitViewportScroll(ScrollGranularity::kPixel, {30, 50});
  EXPECT_EQ(result.did_scroll_x, 0);
  EXPECT_EQ(result.did_scroll_y, 1);
  EXPECT_EQ(result.unused_delta_x, 30);
  EXPECT_EQ(result.unused_delta_y, 0);
  EXPECT_EQ(layout.GetScrollOffset().x, 0);
  EXPECT_EQ(layout.GetScrollOffset().y, 50);
  EXPECT_EQ(layout.last_type, ViewScrollType::kUser);

  // Lines scale by the step; past the end the rest is unused.
  result = root.SplitViewportScroll(ScrollGranularity::kLine, {0, 30});
  EXPECT_EQ(result.did_scroll_y, 1);
  // The layout viewport is at 50 of 1000, so it can take 950 px more. The figure holds only while
  // 30 line steps exceed that.
  EXPECT_EQ(result.unused_delta_y, 30 * kLineScrollStep - 950);
  // Nothing to scroll at all: the whole delta comes back.
  result = root.SplitViewportScroll(ScrollGranularity::kPixel, {0, 10});
  EXPECT_EQ(result.did_scroll_y, 0);
  EXPECT_EQ(result.unused_delta_y, 10);
}

TEST_F(RootViewportTest, AUserScrollMovesTheVisualViewportFirst) {
  ScrollResult result = root_.SplitViewportScroll(ScrollGranularity::kPixel, {0, 400});
  EXPECT_EQ(result.did_scroll_y, 1);
  EXPECT_EQ(result.unused_delta_y, 0);
  Expect({0, 100}, {0, 300});
  // Taken whole by the visual viewport: the layout viewport stays.
  result = root_.SplitViewportScroll(ScrollGranularity::kPixel, {0, -100});
  Expect({0, 100}, {0, 200});
}

TEST_F(RootViewportTest, RestoringToAnAnchorReachesAFractionalTargetExactly) {
  // The targets follow one another without a reset, so moves go both down and up. Quarters and
  // halves are exact in binary, which lets the sums be compared for equality.
  const FloatPoint targets[] = {{0, 412.5f}, {12.25f, 999.75f}, {0, 0.5f}, {399.5f, 1299.25f}};
  for (FloatPoint target : targets) {
    SCOPED_TRACE(target.y);
    root_.RestoreToAnchor(target);
    EXPECT_EQ(root_.GetScrollOffset().x, target.x);
    EXPECT_EQ(root_.GetScrollOffset().y, target.y);
    // The layout viewport moved by whole pixels; the fraction is the visual viewport's.
    EXPECT_EQ(layout_.GetScrollOffset().y, floorf(layout_.GetScrollOffset().y));
  }
}

TEST_F(RootViewportTest, ReplacingTheLayoutViewportMovesItsAnchorsScroller) {
  layout_.has_anchor = true;
  // The fixture's `root_` was built while the flag was still off, so a second root is needed to
  // take over the anchor.
  RootViewport root(&visual_, &layout_);
  EXPECT_EQ(layout_.anchor.scroller(), &root);
  TestViewport other{{0, 10}, {800, 600}};
  other.has_anchor = true;
  // Serves as a non-null address only. There is no layout node behind it, so it must not be read
  // through.
  auto* node = reinterpret_cast<LayoutNode*>(&other);
  layout_.anchor.SetAnchorObject(node);
  other.anchor.SetAnchorObject(node);
  root.SetLayoutViewport(&other);
  EXPECT_EQ(layout_.anchor.scroller(), &layout_);
  EXPECT_EQ(layout_.anchor.anchor_object(), nullptr);
  EXPECT_EQ(other.anchor.scroller(), &root);
  EXPECT_EQ(other.anchor.anchor_object(), nullptr);
  EXPECT_EQ(root.layout_viewport(), &other);
}

TEST_F(RootViewportTest, ScrollIntoViewMovesOnlyForARectangleOutOfView) {
  FloatRect in_view{10, 10, 50, 50};
  FloatRect returned = root_.ScrollIntoView(in_view, {});
  EXPECT_EQ(returned.y, in_view.y);
  Expect({0, 0}, {0, 0});
  // Below the visual viewport (300 px high): its bottom edge comes to the view's.
  root_.ScrollIntoView({0, 700, 20, 100}, {});
  // The rectangle ends at 700 + 100 = 800, and 800 - 300 = 500 puts that edge at the bottom of the
  // view.
  EXPECT_EQ(root_.GetScrollOffset().y, 500);
  Expect({0, 500}, {0, 0});
  // Centred.
  root_.ScrollIntoView({0, 1000, 20, 100},
                       {ScrollAlignment::kToEdgeIfNeeded, ScrollAlignment::kCenterAlways,
                        ViewScrollType::kProgrammatic});
  // The rectangle's middle is at 1050; half the view's height less gives 900.
  EXPECT_EQ(root_.GetScrollOffset().y, 900);
  // Refused programmatic scrolling leaves it.
  layout_.programmatic = false;
  root_.ScrollIntoView({0, 0, 20, 20}, {});
  EXPECT_EQ(root_.GetScrollOffset().y, 900);
}

TEST_F(RootViewportTest, AQuadMapsThroughTheLayoutViewportThenTheVisualViewport) {
  layout_.SetScrollOffset({0, 250}, ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
  visual_.SetScrollOffset({10, 20.5f}, ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
  const FloatQuad quad{{100, 300}, {150, 300}, {150, 340}, {100, 340}};
  const FloatQuad shown = root_.LocalToVisibleContentQuad(quad, nullptr, 0);
  // Each viewport subtracts its offset: 100 - 0 - 10 = 90 across and 300 - 250 - 20.5 = 29.5 down.
  EXPECT_EQ(shown.p1.x, 90);
  EXPECT_EQ(shown.p1.y, 29.5f);
  EXPECT_EQ(shown.p3.x, 140);
  EXPECT_EQ(shown.p3.y, 69.5f);
}

}  // namespace
}  // namespace engine
