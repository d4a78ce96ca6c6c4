#include "engine/frame/scrolling/scrollbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/dom/nodes/hold_repeat_timer.h"
#include "engine/layout/hit_test_result.h"
#include "runtime_base/ui/gesture_event_record.h"

namespace engine {
namespace {

// An area that takes every scroll its scrollbar asks for and tells the scrollbar back, as a view
// does after clamping.
class RecordingArea final : public ScrollableArea {
 public:
  void ScrollFromScrollbar(ScrollbarOrientation orientation, float position) override {
    positions.push_back(position);
    if (bar != nullptr) bar->OffsetDidChange(position);
  }
  void ScrollbarNeedsRepaint(const Scrollbar& scrollbar) override { ++repaints; }
  Scrollbar* bar = nullptr;
  std::vector<float> positions;
  int32_t repaints = 0;
};

// A vertical scrollbar 15 x 630 showing 600 of 2400 pixels: its arrow buttons take 15 pixels at
// each end, so the thumb is a quarter of the 600 track, 150 long, and travels 450 pixels for a
// range of 1800.
class ScrollbarTest : public testing::Test {
 protected:
  void SetUp() override {
    bar_ = CreateRegularScrollbar(&area_, ScrollbarOrientation::kVertical,
                                  ScrollbarThickness::kRegular, nullptr);
    bar_->SetFrameRect({785, 0, 15, 630});
    bar_->SetProportion(600, 2400);
    area_.bar = bar_.get();
  }
  RecordingArea area_;
  std::unique_ptr<Scrollbar> bar_;
};

TEST_F(ScrollbarTest, PartsFollowTheThumb) {
  ASSERT_EQ(bar_->ThumbRect(), (IntRect{0, 15, 15, 150}));
  bar_->OffsetDidChange(900);
  ASSERT_EQ(bar_->ThumbRect(), (IntRect{0, 240, 15, 150}));
  const struct {
    IntPoint point;
    ScrollbarPart part;
  } kCases[] = {
      {{7, 14}, ScrollbarPart::kBackButton},    {{7, 15}, ScrollbarPart::kBackTrack},
      {{7, 239}, ScrollbarPart::kBackTrack},    {{7, 240}, ScrollbarPart::kThumb},
      {{7, 389}, ScrollbarPart::kThumb},        {{7, 390}, ScrollbarPart::kForwardTrack},
      {{7, 614}, ScrollbarPart::kForwardTrack}, {{7, 615}, ScrollbarPart::kForwardButton},
      {{15, 300}, ScrollbarPart::kNone},        {{-1, 300}, ScrollbarPart::kNone},
      {{7, 630}, ScrollbarPart::kNone},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
    EXPECT_EQ(bar_->PartAt(c.point), c.part);
  }
  // Everything visible: no thumb and no track to page, only the arrows.
  bar_->SetProportion(600, 600);
  EXPECT_EQ(bar_->PartAt({7, 100}), ScrollbarPart::kNone);
  EXPECT_EQ(bar_->ThumbRect(), IntRect());
}

TEST_F(ScrollbarTest, DraggingTheThumbScrollsByTheRangeOverTheTravel) {
  bar_->MouseDown({7, 50});
  ASSERT_EQ(bar_->pressed_part(), ScrollbarPart::kThumb);
  EXPECT_TRUE(area_.positions.empty()) << "taking hold of the thumb does not scroll";
  bar_->MouseMoved({7, 80});    // 30 px of thumb: 120 px of contents
  bar_->MouseMoved({300, 20});  // off the bar, above the start: back to 0 and below
  ASSERT_EQ(area_.positions.size(), 2u);
  EXPECT_FLOAT_EQ(area_.positions[0], 120);
  EXPECT_FLOAT_EQ(area_.positions[1], -120) << "the area clamps, not the scrollbar";
  bar_->MouseUp();
  bar_->MouseMoved({7, 400});
  EXPECT_EQ(area_.positions.size(), 2u) << "a move after the release drags nothing";
  EXPECT_EQ(bar_->hovered_part(), ScrollbarPart::kForwardTrack);
}

// Each row is one gesture sequence on a fresh bar at position 0; `taken` and `kept` spell the
// answers to each gesture in turn (y/n), `scrolled` the positions the area was asked for.
TEST_F(ScrollbarTest, AFingerDragsTheThumbAndTapsPageOrStep) {
  namespace rb = runtime_base;
  struct Step {
    int32_t kind;
    int32_t y;
  };
  const struct {
    const char* name;
    bool touchscreen;
    bool enabled;
    std::vector<Step> steps;
    const char* taken;
    const char* kept;
    std::vector<float> scrolled;
  } kCases[] = {
      {"thumb drag",
       true,
       true,
       {{rb::kGestureScrollBegin, 50}, {rb::kGestureScrollUpdate, 80}, {rb::kGestureScrollEnd, 80}},
       "yyy",
       "yyn",
       {120}},
      {"begin on the track is the contents'",
       true,
       true,
       {{rb::kGestureScrollBegin, 300}},
       "n",
       "n",
       {}},
      {"no finger: a wheel's scroll is the contents'",
       false,
       true,
       {{rb::kGestureScrollBegin, 50}, {rb::kGestureScrollUpdate, 80}},
       "nn",
       "nn",
       {}},
      {"updates without a held thumb", true, true, {{rb::kGestureScrollUpdate, 80}}, "n", "n", {}},
      // Another gesture ends the drag untaken: later updates move nothing.
      {"drag cut short",
       true,
       true,
       {{rb::kGestureScrollBegin, 50}, {rb::kGestureLongPress, 50}, {rb::kGestureScrollUpdate, 80}},
       "ynn",
       "ynn",
       {}},
      {"tap on the track", true, true, {{rb::kGestureTap, 300}}, "y", "n", {525}},
      {"tap on the back arrow", true, true, {{rb::kGestureTap, 5}}, "y", "n", {-40}},
      {"tap on the thumb", true, true, {{rb::kGestureTap, 50}}, "y", "n", {}},
      {"tap down and cancel",
       true,
       true,
       {{rb::kGestureTapDown, 300}, {rb::kGestureTapCancel, 300}},
       "yy",
       "nn",
       {}},
      {"tap beside the bar", true, true, {{rb::kGestureTap, 700}}, "n", "n", {}},
      {"long press", true, true, {{rb::kGestureLongPress, 300}}, "n", "n", {}},
      {"disabled",
       true,
       false,
       {{rb::kGestureScrollBegin, 50}, {rb::kGestureTap, 300}},
       "nn",
       "nn",
       {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    area_.positions.clear();
    bar_->SetEnabled(c.enabled);
    std::string taken;
    std::string kept;
    for (const Step& step : c.steps) {
      bool keep = true;
      taken += bar_->HandleGesture(step.kind, {7, step.y}, c.touchscreen, &keep) ? 'y' : 'n';
      kept += keep ? 'y' : 'n';
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(area_.positions, c.scrolled);
    // Every row ends with the thumb let go.
    EXPECT_FALSE(bar_->gesture_dragging());
    EXPECT_NE(bar_->pressed_part(), ScrollbarPart::kThumb);
  }
}

TEST_F(ScrollbarTest, TrackPressesPageArrowPressesScrollALine) {
  bar_->MouseDown({7, 500});
  bar_->MouseUp();
  bar_->MouseDown({7, 20});
  bar_->MouseUp();
  bar_->MouseDown({7, 620});
  bar_->MouseUp();
  bar_->MouseDown({7, 5});
  ASSERT_EQ(area_.positions.size(), 4u);
  EXPECT_FLOAT_EQ(area_.positions[0], 525);  // seven eighths of the visible 600
  EXPECT_FLOAT_EQ(area_.positions[1], 0);
  EXPECT_FLOAT_EQ(area_.positions[2], kScrollbarLineStep);
  EXPECT_FLOAT_EQ(area_.positions[3], 0);
  EXPECT_EQ(bar_->pressed_part(), ScrollbarPart::kBackButton);
  // Only the left button of an enabled bar is taken.
  EXPECT_TRUE(bar_->AcceptsMousePress(0));
  EXPECT_FALSE(bar_->AcceptsMousePress(1));
  EXPECT_FALSE(bar_->AcceptsMousePress(2));
  bar_->SetEnabled(false);
  EXPECT_FALSE(bar_->AcceptsMousePress(0));
}

// Held, an arrow scrolls a line again after the initial delay and then at the steady rate while
// the pointer stays on it; off it the press waits, back on it goes on, and the release ends it.
// Held on the track, it pages until the thumb comes under the pointer.
TEST_F(ScrollbarTest, HoldingAnArrowOrTheTrackRepeatsOnTheThreadsTimers) {
  auto runner = base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle;
  handle.Install(runner);
  const base::Duration kDelay = HoldRepeatTimer::kInitialDelay;
  const base::Duration kRate = HoldRepeatTimer::kRepeatInterval;
  const base::Duration kTick = base::Duration::FromMilliseconds(1);
  const auto last = [&] { return area_.positions.empty() ? -1.0f : area_.positions.back(); };

  bar_->MouseDown({7, 620});
  ASSERT_EQ(area_.positions.size(), 1u);
  runner->AdvanceBy(kDelay - kTick);
  EXPECT_EQ(area_.positions.size(), 1u) << "nothing repeats before the initial delay";
  runner->AdvanceBy(kTick);
  EXPECT_EQ(area_.positions.size(), 2u);
  runner->AdvanceBy(kRate * 3);
  EXPECT_EQ(area_.positions.size(), 5u);
  EXPECT_FLOAT_EQ(last(), 5 * kScrollbarLineStep);
  bar_->MouseMoved({300, 620});  // off the bar: the press waits
  runner->AdvanceBy(kRate * 4);
  EXPECT_EQ(area_.positions.size(), 5u);
  bar_->MouseMoved({7, 625});  // back on the arrow
  runner->AdvanceBy(kRate);
  EXPECT_EQ(area_.positions.size(), 6u);
  bar_->MouseUp();
  runner->AdvanceBy(kDelay * 4);
  EXPECT_EQ(area_.positions.size(), 6u) << "the release stops the repeats";

  // The track below the thumb (240 down of 1800 puts the thumb at 75..225) pages towards a press
  // at 560 until the thumb covers it.
  area_.positions.clear();
  bar_->MouseDown({7, 560});
  runner->AdvanceBy(kDelay + kRate * 20);
  ASSERT_GE(area_.positions.size(), 2u);
  const IntRect thumb = bar_->ThumbRect();
  EXPECT_TRUE(thumb.y <= 560 && 560 < thumb.y + thumb.height)
      << "the thumb at " << thumb.y << " after " << area_.positions.size() << " pages";
  EXPECT_EQ(bar_->hovered_part(), ScrollbarPart::kThumb);
  const size_t pages = area_.positions.size();
  runner->AdvanceBy(kRate * 10);
  EXPECT_EQ(area_.positions.size(), pages);
  bar_->MouseUp();

  // A press on the thumb drags and never repeats; a scrollbar gone while held leaves its task
  // with nothing to do.
  bar_->MouseDown({7, thumb.y + 5});
  runner->AdvanceBy(kDelay * 2);
  EXPECT_EQ(area_.positions.size(), pages);
  bar_->MouseUp();
  bar_->MouseDown({7, 5});
  area_.bar = nullptr;
  bar_.reset();
  runner->AdvanceBy(kDelay * 2);
  EXPECT_EQ(area_.positions.size(), pages + 1);
}

TEST_F(ScrollbarTest, OnlyChangesOfTheHoveredOrPressedPartAskForARepaint) {
  bar_->MouseEntered();
  bar_->MouseMoved({7, 5});
  bar_->MouseMoved({7, 6});  // still the back button
  EXPECT_EQ(area_.repaints, 1);
  bar_->MouseMoved({7, 100});  // the thumb
  bar_->MouseDown({7, 100});
  bar_->MouseUp();
  EXPECT_EQ(area_.repaints, 4);  // the thumb hovered, pressed, let go
  bar_->MouseExited();
  EXPECT_EQ(area_.repaints, 5);
  EXPECT_EQ(bar_->hovered_part(), ScrollbarPart::kNone);
  const runtime_base::ScrollbarState state = bar_->ThemeState();
  EXPECT_TRUE(state.vertical);
  EXPECT_EQ(state.total_size, 2400);
}

TEST_F(ScrollbarTest, WeakLinksReadAsNullOnceTheScrollbarIsGone) {
  base::WeakLink<Scrollbar> link = bar_->GetWeakLink();
  EXPECT_EQ(link.get(), bar_.get());
  bar_.reset();
  EXPECT_EQ(link.get(), nullptr);
}

TEST_F(ScrollbarTest, HitTestResultsCarryTheScrollbarThroughCopiesAndAppends) {
  HitTestResult result(HitTestPoint::FromLayoutPoint({}), kHitTestActive);
  result.SetScrollbar(bar_->GetWeakLink());
  HitTestResult copy(result);
  EXPECT_EQ(copy.scrollbar(), bar_.get());
  // Append takes the other's scrollbar only where it has none.
  std::unique_ptr<Scrollbar> other = CreateRegularScrollbar(
      &area_, ScrollbarOrientation::kHorizontal, ScrollbarThickness::kRegular, nullptr);
  HitTestResult with_other(HitTestPoint::FromLayoutPoint({}), kHitTestActive);
  with_other.SetScrollbar(other->GetWeakLink());
  copy.Append(with_other);
  EXPECT_EQ(copy.scrollbar(), bar_.get());
  HitTestResult empty(HitTestPoint::FromLayoutPoint({}), kHitTestActive);
  empty.Append(with_other);
  EXPECT_EQ(empty.scrollbar(), other.get());
  // A result outliving its scrollbar names none.
  other.reset();
  EXPECT_EQ(empty.scrollbar(), nullptr);
}

}  // namespace
}  // namespace engine
