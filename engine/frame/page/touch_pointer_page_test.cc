// Touch in a page: each changed point becomes a pointer event (pointerType touch, implicitly
// captured where it went down) followed by the touch events; a captured touch moved over another
// node still goes to the capture target; stationary points produce nothing; a touch-scroll start
// cancels each touch pointer once; a cancelled primary pointerdown is remembered by record id.

#include "engine/frame/input/pointer_input_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/focus_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/host_touch_event.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"

namespace engine {
namespace {

HostTouchPoint Point(int32_t raw_id, int32_t state, float x, float y) {
  HostTouchPoint point;
  point.pointer.raw_id = raw_id;
  point.pointer.pointer_type = kPointerTypeTouch;
  point.state = state;
  point.widget_x = point.screen_x = x;
  point.widget_y = point.screen_y = y;
  return point;
}

HostTouchEvent Touch(int32_t kind, std::vector<HostTouchPoint> points, uint32_t id = 0) {
  HostTouchEvent event;
  event.kind = kind;
  event.touch_point_count = static_cast<uint32_t>(points.size());
  for (size_t i = 0; i < points.size(); ++i) event.touch_points[i] = points[i];
  event.unique_touch_event_id = id;
  return event;
}

class TouchPointerPageTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit(
        "<style>body { margin: 0 } div { height: 50px }</style><div id=a></div><div id=b></div>"
        "<script>var heard = [];"
        "for (const t of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel',"
        "    'gotpointercapture', 'lostpointercapture', 'touchstart', 'touchmove', 'touchend'])"
        "  document.addEventListener(t, (e) => heard.push(e.type + '@' + e.target.id +"
        "      (e.pointerType ? '/' + e.pointerType : '') +"
        "      (e.changedTouches ? '/' + e.changedTouches.length + 'of' + e.touches.length : '')),"
        "      true);</script>");
    ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  }
  std::string Run(const char* source) { return RunInFrame(MainInProcessFrame(), source); }
  int32_t Send(const HostTouchEvent& event) {
    return MainInProcessFrame()->event_handler().HandleTouchEvent(event, {});
  }
  std::string Heard() { return Run("var h = heard.join(); heard = []; h"); }
  PointerInputHandler& pointers() { return MainInProcessFrame()->event_handler().pointer(); }
};

TEST_F(TouchPointerPageTest, ACapturedTouchGoesToItsTargetAndTouchEventsFollow) {
  Send(Touch(kHostTouchStart, {Point(7, kTouchStatePressed, 10, 10)}));
  EXPECT_EQ(Heard(), "pointerdown@a/touch,touchstart@a/1of1");
  // Moved over b, the finger's pointer stays captured at a.
  Send(Touch(kHostTouchMove, {Point(7, kTouchStateMoved, 10, 70)}));
  EXPECT_EQ(Heard(), "gotpointercapture@a/touch,pointermove@a/touch,touchmove@a/1of1");
  // A second finger on b, the first one still: no event for the stationary point.
  Send(Touch(kHostTouchStart,
             {Point(7, kTouchStateStationary, 10, 70), Point(8, kTouchStatePressed, 10, 70)}));
  EXPECT_EQ(Heard(), "pointerdown@b/touch,touchstart@b/1of2");
  Send(Touch(kHostTouchEnd,
             {Point(7, kTouchStateReleased, 10, 70), Point(8, kTouchStateReleased, 10, 70)}));
  EXPECT_EQ(Heard(),
            "pointerup@a/touch,lostpointercapture@a/touch,gotpointercapture@b/touch,"
            "pointerup@b/touch,lostpointercapture@b/touch,touchend@a/1of0,touchend@b/1of0");
  EXPECT_TRUE(pointers().builder().PointerIdsOfType(kPointerTypeTouch).empty());
}

TEST_F(TouchPointerPageTest, TwoTouchScrollStartsCancelEachPointerOnce) {
  Send(Touch(kHostTouchStart, {Point(1, kTouchStatePressed, 10, 10)}));
  Send(Touch(kHostTouchStart,
             {Point(1, kTouchStateStationary, 10, 10), Point(2, kTouchStatePressed, 10, 70)}));
  Heard();
  EXPECT_EQ(Send(Touch(kHostTouchScrollStarted, {})), kInputHandledByEngine);
  EXPECT_EQ(Send(Touch(kHostTouchScrollStarted, {})), kInputHandledByEngine);
  EXPECT_EQ(Run("heard.filter((x) => x.startsWith('pointercancel')).join()"),
            "pointercancel@a/touch,pointercancel@b/touch");
  EXPECT_TRUE(pointers().touch_cancelled());
  // While cancelled, moves send touch events only; a new sequence lifts it.
  Heard();
  Send(Touch(kHostTouchMove,
             {Point(1, kTouchStateMoved, 10, 20), Point(2, kTouchStateStationary, 10, 70)}));
  EXPECT_EQ(Heard(), "touchmove@a/1of2");
  Send(Touch(kHostTouchStart, {Point(3, kTouchStatePressed, 10, 10)}));
  EXPECT_FALSE(pointers().touch_cancelled());
}

TEST_F(TouchPointerPageTest, ACancelledPrimaryPointerdownIsRememberedByRecordId) {
  Run("document.getElementById('a').addEventListener('pointerdown', (e) => e.preventDefault())");
  EXPECT_EQ(Send(Touch(kHostTouchStart, {Point(4, kTouchStatePressed, 10, 10)}, 42)), 0);
  ASSERT_EQ(pointers().cancelled_press_ids().size(), 1u);
  EXPECT_EQ(pointers().cancelled_press_ids().front(), 42u);
}

// Capture asked for in a child frame goes to the local root's pointer handler when that tracks the
// touch pointer over the child's document; a pointer it does not track stays with the child.
TEST_F(EnginePageTest, CaptureInAChildFrameGoesToTheLocalRootWhileItTracksThePointer) {
  Commit("<iframe srcdoc='<div id=c>inside</div>'></iframe>");
  InProcessFrame* root = MainInProcessFrame();
  InProcessFrame* child = root->first_child();
  ASSERT_NE(child, nullptr);
  Element* inside = child->document()->GetElementById(InternedString("c"));
  ASSERT_NE(inside, nullptr);
  PointerInputHandler& root_pointers = root->event_handler().pointer();
  // The root tracks touch pointer 9 over the child's element, a finger held down.
  PointerEvent* down = root_pointers.builder().CreateFromTouchPoint(
      Point(9, kTouchStatePressed, 5, 5), {}, 0, root, nullptr);
  root_pointers.SetPointerTarget(down, inside);
  const int32_t id = down->pointer_id();
  EXPECT_FALSE(root->event_handler().PointerActiveInLocalRoot(id));
  EXPECT_TRUE(child->event_handler().PointerActiveInLocalRoot(id));
  child->event_handler().SetPointerCapture(id, inside);
  EXPECT_EQ(root_pointers.pending_capture_target(id), inside);
  EXPECT_EQ(child->event_handler().pointer().pending_capture_target(id), nullptr);
  child->event_handler().ReleasePointerCapture(id, inside);
  EXPECT_EQ(root_pointers.pending_capture_target(id), nullptr);
  // The mouse is no touch pointer: its capture stays in the child (ignored without buttons).
  EXPECT_FALSE(child->event_handler().PointerActiveInLocalRoot(kMousePointerId));
}

}  // namespace
}  // namespace engine
