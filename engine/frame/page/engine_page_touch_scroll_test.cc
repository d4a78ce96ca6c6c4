// A finger dragged over a running page scrolls it (or the scrolling box under the finger) by as
// far as the finger went, unless the page cancelled the touch or its touch-action forbids panning.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "runtime_base/ui/gesture_event_record.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

class EnginePageTouchScrollTest : public EnginePageTest {
 protected:
  // One record: finger `id` changes by `kind` at (x, y); `others` stand still.
  void Touch(int32_t kind, int32_t id, float x, float y,
             std::initializer_list<std::pair<int32_t, std::pair<float, float>>> others = {}) {
    runtime_base::TouchEventRecord record = runtime_base::MakeTouchEventRecord();
    record.header.kind = kind;
    auto add = [&](int32_t finger, float fx, float fy, int32_t state) {
      runtime_base::TouchPointRecord& point = record.touch_points[record.touch_point_count++];
      point.id = finger;
      point.x = point.screen_x = fx;
      point.y = point.screen_y = fy;
      point.radius_x = point.radius_y = 1;
      point.state = state;
    };
    for (const auto& [finger, at] : others) {
      add(finger, at.first, at.second, runtime_base::kTouchPointStationary);
    }
    add(id, x, y,
        kind == runtime_base::kInputTouchBegin  ? runtime_base::kTouchPointPressed
        : kind == runtime_base::kInputTouchMove ? runtime_base::kTouchPointMoved
                                                : runtime_base::kTouchPointReleased);
    record.unique_touch_event_id = ++last_id_;
    (void)view_->HandleTouchInput(record);
  }
  std::string Run(const std::string& script) { return RunInFrame(MainInProcessFrame(), script); }

  uint32_t last_id_ = 0;
};

TEST_F(EnginePageTouchScrollTest, ADragThePageLetsThroughScrollsWhatLiesUnderTheFinger) {
  Commit(
      "<!doctype html><style>body { margin: 0 } div { height: 100px }"
      " #box { overflow: auto; height: 100px } #inner { height: 1000px }"
      " #still { touch-action: none } #across { touch-action: pan-x }"
      " #up { touch-action: pan-y } body { width: 3000px }</style>"
      "<div id=plain></div><div id=still></div><div id=stop></div><div id=box>"
      "<div id=inner></div></div><div id=across></div><div id=up></div>"
      "<div style='height: 3000px'></div>"
      "<script>var log = []; stop.addEventListener('touchmove', e => e.preventDefault(),"
      " {passive: false}); document.addEventListener('pointercancel', e => log.push(e.type));"
      " var startStop = false; document.addEventListener('touchstart', e => {"
      " if (startStop) e.preventDefault(); }, {passive: false});</script>");
  struct Case {
    const char* name;
    float x, y;         // where the finger goes down
    float to_x, to_y;   // where it is dragged to (in three moves)
    const char* setup;  // script run before the drag
    const char* page;   // scrollX and scrollY afterwards
    const char* box;    // the box's scrollTop afterwards
    const char* log;    // pointer cancels heard
  } cases[] = {
      {"page", 50, 50, 50, -10, "", "0 60", "0", "pointercancel"},
      {"within the slop", 50, 50, 50, 47, "", "0 0", "0", ""},
      {"touch-action none", 50, 150, 50, 90, "", "0 0", "0", ""},
      {"touchmove cancelled", 50, 250, 50, 190, "", "0 0", "0", ""},
      {"touchstart cancelled", 50, 50, 50, -10, "startStop = true", "0 0", "0", ""},
      {"scrolling box", 50, 350, 50, 290, "", "0 0", "60", "pointercancel"},
      // pan-x: a drag mostly down scrolls nothing; one mostly across scrolls only across.
      {"pan-x down", 50, 450, 60, 390, "", "0 0", "0", ""},
      {"pan-x across", 200, 450, 140, 420, "", "60 0", "0", "pointercancel"},
      // pan-y: the other way round.
      {"pan-y across", 200, 550, 140, 540, "", "0 0", "0", ""},
      {"pan-y down", 200, 550, 170, 490, "", "0 60", "0", "pointercancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(std::string("scrollTo(0, 0); box.scrollTop = 0; log.length = 0; startStop = false; ") +
        c.setup);
    Touch(runtime_base::kInputTouchBegin, 1, c.x, c.y);
    for (int step = 1; step <= 3; ++step) {
      Touch(runtime_base::kInputTouchMove, 1, c.x + (c.to_x - c.x) * step / 3,
            c.y + (c.to_y - c.y) * step / 3);
    }
    Touch(runtime_base::kInputTouchFinish, 1, c.to_x, c.to_y);
    EXPECT_EQ(Run("scrollX + ' ' + scrollY"), c.page);
    EXPECT_EQ(Run("String(box.scrollTop)"), c.box);
    EXPECT_EQ(Run("log.join(' ')"), c.log);
  }
}

// Two fingers down are no drag: moving one of them scrolls nothing, and neither does the other
// finger moving on after the first lifted.
TEST_F(EnginePageTouchScrollTest, ASecondFingerEndsTheDrag) {
  Commit("<!doctype html><style>body { margin: 0 }</style><div style='height: 3000px'></div>");
  Touch(runtime_base::kInputTouchBegin, 1, 50, 200);
  Touch(runtime_base::kInputTouchMove, 1, 50, 150);
  ASSERT_EQ(Run("String(scrollY)"), "50");
  Touch(runtime_base::kInputTouchBegin, 2, 100, 200, {{1, {50, 150}}});
  Touch(runtime_base::kInputTouchMove, 1, 50, 100, {{2, {100, 200}}});
  Touch(runtime_base::kInputTouchFinish, 1, 50, 100, {{2, {100, 200}}});
  Touch(runtime_base::kInputTouchMove, 2, 100, 100);
  Touch(runtime_base::kInputTouchFinish, 2, 100, 100);
  EXPECT_EQ(Run("String(scrollY)"), "50");
}

// A finger on the page's scrollbar works the scrollbar, not the contents: dragged from the thumb
// it drags the thumb (the page moves the way the finger goes, by the thumb's ratio), a tap on the
// track pages and one on an arrow scrolls a line; a drag that starts on the track and a wheel over
// the thumb still scroll the contents. None of it reaches the page as a click.
TEST_F(EnginePageTouchScrollTest, AFingerOnTheScrollbarWorksTheScrollbar) {
  Commit(
      "<!doctype html><style>body { margin: 0 }</style><div style='height: 6000px'></div>"
      "<script>var clicks = 0; addEventListener('click', () => ++clicks);</script>");
  MainInProcessFrame()->view()->UpdateLifecycleToState(kLifecycleCompositingClean);
  FrameEventHandler& handler = MainInProcessFrame()->event_handler();
  auto gesture = [&](int32_t kind, float x, float y) {
    return handler.HandleGestureEvent(
        runtime_base::MakeGestureEventRecord(kind, x, y, runtime_base::kGestureSourceTouchscreen));
  };
  // The view is 800 wide: its vertical bar is the last 15 pixels, the thumb at its top while the
  // page is at its top, the down arrow at the bottom.
  constexpr float kBar = 792;
  struct Case {
    const char* name;
    float x, y, to_y;  // a drag from (x, y) down or up to to_y; no drag when y == to_y
    int32_t tap;       // a gesture sent at (x, y) instead of the drag (0: none)
    const char* scroll_y;
  } cases[] = {
      // 60 pixels of thumb are 60 times the page's range over the thumb's travel.
      {"thumb dragged down", kBar, 30, 90, 0, "632"},
      {"thumb dragged up at the top", kBar, 30, 0, 0, "0"},
      // Not on the thumb: the finger moves the contents as anywhere else.
      {"track dragged up", kBar, 400, 340, 0, "60"},
      {"tap on the track", kBar, 400, 400, runtime_base::kGestureTap, "525"},
      {"tap on the thumb", kBar, 30, 30, runtime_base::kGestureTap, "0"},
      {"tap on the down arrow", kBar, 595, 595, runtime_base::kGestureTap, "40"},
      {"tap down on the track", kBar, 400, 400, runtime_base::kGestureTapDown, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run("scrollTo(0, 0); clicks = 0");
    if (c.tap != 0) {
      EXPECT_EQ(gesture(c.tap, c.x, c.y), kInputHandledSuppressed);
    } else {
      Touch(runtime_base::kInputTouchBegin, 1, c.x, c.y);
      for (int step = 1; step <= 3; ++step) {
        Touch(runtime_base::kInputTouchMove, 1, c.x, c.y + (c.to_y - c.y) * step / 3);
      }
      Touch(runtime_base::kInputTouchFinish, 1, c.x, c.to_y);
    }
    EXPECT_EQ(Run("String(Math.round(scrollY))"), c.scroll_y);
    EXPECT_EQ(Run("String(clicks)"), "0");
    EXPECT_EQ(handler.scroll().scrollbar_handling_scroll_gesture(), nullptr);
    EXPECT_FALSE(handler.IsScrollGestureInProgress());
  }

  // A wheel over the thumb is no finger: it scrolls the contents by its own delta.
  runtime_base::WheelEventRecord wheel = runtime_base::MakeWheelEventRecord();
  wheel.mouse.header.kind = runtime_base::kInputWheel;
  wheel.mouse.x = wheel.mouse.screen_x = kBar;
  wheel.mouse.y = wheel.mouse.screen_y = 30;
  wheel.delta_y = -40;
  Run("scrollTo(0, 0)");
  EXPECT_EQ(view_->HandleWheelInput(wheel), kInputHandledByEngine);
  EXPECT_EQ(Run("String(scrollY)"), "40");
}

// While a finger holds the thumb the bar keeps the sequence, and a scrollbar that goes meanwhile
// (its page grew short enough to need none) is let go of without being reached.
TEST_F(EnginePageTouchScrollTest, AScrollbarGoneDuringItsDragIsLetGo) {
  Commit(
      "<!doctype html><style>body { margin: 0 }</style><div id=tall style='height: 6000px'>"
      "</div>");
  MainInProcessFrame()->view()->UpdateLifecycleToState(kLifecycleCompositingClean);
  FrameEventHandler& handler = MainInProcessFrame()->event_handler();
  Touch(runtime_base::kInputTouchBegin, 1, 792, 30);
  Touch(runtime_base::kInputTouchMove, 1, 792, 40);
  ASSERT_NE(handler.scroll().scrollbar_handling_scroll_gesture(), nullptr);
  Run("tall.style.height = '10px'");
  MainInProcessFrame()->view()->UpdateLifecycleToState(kLifecycleCompositingClean);
  EXPECT_EQ(handler.scroll().scrollbar_handling_scroll_gesture(), nullptr);
  Touch(runtime_base::kInputTouchMove, 1, 792, 80);
  Touch(runtime_base::kInputTouchFinish, 1, 792, 80);
  EXPECT_EQ(Run("String(scrollY)"), "0");
}

}  // namespace
}  // namespace engine
