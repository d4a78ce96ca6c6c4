// Wheels, taps and context menus in a running page: what the page's listeners hear, in child
// frames too, and what the wheel's default scrolling does.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/settings/page_settings.h"
#include "runtime_base/ui/gesture_event_record.h"

namespace engine {
namespace {

// A 200 x 100 iframe at the top, a 50 px box under it, a box that cancels wheels and a tall
// filler so the page scrolls.
constexpr char kPage[] =
    "<!doctype html><style>body { margin: 0 } iframe { display: block; border: 0; width: 200px;"
    " height: 100px } div { height: 50px }</style>"
    "<script>var log = [];"
    "function note(e) { log.push(e.type + ' ' + (e.target.id || e.target.nodeName) +"
    " (e.type == 'wheel' ? ' ' + e.deltaY : ' ' + e.clientX + ',' + e.clientY)) }"
    "for (const t of ['wheel', 'contextmenu', 'mousemove', 'mousedown', 'mouseup', 'click'])"
    " addEventListener(t, note);</script>"
    "<iframe id=f srcdoc=\"<script>var log = []; addEventListener('wheel', e =>"
    " { log.push('wheel ' + e.target.nodeName + ' ' + e.deltaY); e.preventDefault() "
    "})</script><body style='margin: 0;"
    " height: 100px'>\"></iframe>"
    "<div id=box></div><div id=keep onwheel='event.preventDefault()'></div>"
    "<div style='height: 2000px'></div>";

class EnginePageWheelAndGesturesTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit(kPage);
    // The page has been shown: hit tests before a first layout find nothing.
    MainInProcessFrame()->view()->UpdateLifecycleToState(kLifecycleCompositingClean);
  }
  static runtime_base::WheelEventRecord Wheel(float x, float y, float delta_y) {
    runtime_base::WheelEventRecord wheel = runtime_base::MakeWheelEventRecord();
    wheel.mouse.header.kind = runtime_base::kInputWheel;
    wheel.mouse.x = wheel.mouse.screen_x = x;
    wheel.mouse.y = wheel.mouse.screen_y = y;
    wheel.delta_y = delta_y;
    return wheel;
  }
  std::string Log() { return RunInFrame(MainInProcessFrame(), "log.splice(0).join(' | ')"); }
  FrameEventHandler& handler() { return MainInProcessFrame()->event_handler(); }
};

TEST_F(EnginePageWheelAndGesturesTest, AWheelIsDispatchedUnderThePointerAndScrollsByDefault) {
  // The record's movement is the content's: -40 scrolls down by 40 (deltaY 40 for the page).
  EXPECT_EQ(view_->HandleWheelInput(Wheel(50, 120, -40)), kInputHandledByEngine);
  EXPECT_EQ(Log(), "wheel box 40");
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "scrollY"), "40");

  // A listener that cancels the wheel keeps the page where it is.
  EXPECT_EQ(view_->HandleWheelInput(Wheel(50, 120, -40)), kInputHandledByScript);
  EXPECT_EQ(Log(), "wheel keep 40");
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "scrollY"), "40");

  // Outside input that is no number reaches no listener.
  EXPECT_EQ(view_->HandleWheelInput(Wheel(50, 120, std::numeric_limits<float>::quiet_NaN())),
            kInputNotHandled);
  EXPECT_EQ(Log(), "");
}

// The child's listener cancels it: the parent notes that its child handled input and dispatches
// nothing itself.
TEST_F(EnginePageWheelAndGesturesTest, AWheelOverAnIframeIsDispatchedInTheChild) {
  EXPECT_FALSE(MainInProcessFrame()->loader().child_frame_handled_input);
  EXPECT_EQ(view_->HandleWheelInput(Wheel(50, 50, -10)), kInputHandledByScript);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "frames[0].log.join(' | ')"), "wheel BODY 10");
  EXPECT_TRUE(MainInProcessFrame()->loader().child_frame_handled_input);
}

TEST_F(EnginePageWheelAndGesturesTest, ATapSendsTheMouseEventsAndAClick) {
  runtime_base::GestureEventRecord tap = runtime_base::MakeGestureEventRecord(
      runtime_base::kGestureTap, 20, 130, runtime_base::kGestureSourceTouchscreen);
  EXPECT_EQ(handler().HandleGestureEvent(tap), kInputNotHandled);
  EXPECT_EQ(Log(),
            "mousemove box 20,130 | mousedown box 20,130 | mouseup box 20,130 | "
            "click box 20,130");

  // A page that cancelled the touch's pointer down gets no mouse events, but the tap still clicks.
  handler().gesture().set_suppress_mouse_events_from_gestures(true);
  EXPECT_EQ(handler().HandleGestureEvent(tap), kInputHandledSuppressed);
  EXPECT_EQ(Log(), "click box 20,130");
}

TEST_F(EnginePageWheelAndGesturesTest, ContextMenusFromGesturesAndTheKeyboard) {
  runtime_base::GestureEventRecord two_fingers = runtime_base::MakeGestureEventRecord(
      runtime_base::kGestureTwoFingerTap, 20, 130, runtime_base::kGestureSourceTouchscreen);
  EXPECT_EQ(handler().HandleGestureEvent(two_fingers), kInputNotHandled);
  EXPECT_EQ(Log(), "mousemove box 20,130 | contextmenu box 20,130");

  // The keyboard's menu with nothing focused opens one pixel inside the visible area, at what
  // lies there (the iframe's element).
  EXPECT_EQ(handler().ShowKeyboardContextMenu(nullptr), kInputNotHandled);
  EXPECT_EQ(Log(), "contextmenu f 1,1");
  // With an element given: at its centre (the box is as wide as the page less its scrollbar).
  Element* box = MainInProcessFrame()->document()->GetElementById(InternedString("box"));
  EXPECT_EQ(handler().ShowKeyboardContextMenu(box), kInputNotHandled);
  EXPECT_EQ(Log(), "contextmenu box 392,125");
}

// A long press on a link never starts a drag: it asks for the link's menu.
TEST_F(EnginePageWheelAndGesturesTest, ALongPressOnALinkOpensTheContextMenu) {
  RunInFrame(MainInProcessFrame(),
             "const a = document.createElement('a'); a.id = 'link'; a.href = '#x';"
             "a.style.display = 'block'; a.style.height = '20px';"
             "document.body.insertBefore(a, document.getElementById('box'))");
  runtime_base::GestureEventRecord press = runtime_base::MakeGestureEventRecord(
      runtime_base::kGestureLongPress, 10, 110, runtime_base::kGestureSourceTouchscreen);
  handler().HandleGestureEvent(press);
  EXPECT_EQ(Log(), "mousemove link 10,110 | contextmenu link 10,110");
  EXPECT_FALSE(handler().gesture().long_tap_should_invoke_context_menu());
}

// A tap soon after its show press turns the element active only once the minimum interval has
// passed.
TEST_F(EnginePageWheelAndGesturesTest, AQuickTapDefersTheActiveState) {
  runtime_base::GestureEventRecord show = runtime_base::MakeGestureEventRecord(
      runtime_base::kGestureShowPress, 20, 130, runtime_base::kGestureSourceTouchscreen);
  handler().HandleGestureEvent(show);
  ASSERT_TRUE(handler().gesture().has_last_show_press_time());
  runtime_base::GestureEventRecord tap = show;
  tap.header.kind = runtime_base::kGestureTap;
  TargetedGestureEvent targeted = handler().TargetGesture(tap, /*read_only=*/false);
  Element* box = MainInProcessFrame()->document()->GetElementById(InternedString("box"));
  EXPECT_EQ(handler().deferred_active_element(), box);
  runner_->AdvanceBy(base::Duration::FromSeconds(1));
  EXPECT_EQ(handler().deferred_active_element(), nullptr);
  EXPECT_EQ(targeted.result.inner_node(), static_cast<Node*>(box));
}

// A finger that lands near a small link, not on it: with touch adjustment on and a contact area
// that reaches the link, the tap is moved onto the link's nearest point and clicks it; otherwise
// it clicks what lies under the finger.
TEST_F(EnginePageWheelAndGesturesTest, ATapNearASmallLinkIsMovedOntoIt) {
  RunInFrame(MainInProcessFrame(),
             "const a = document.createElement('a'); a.id = 'small'; a.href = '#s';"
             "a.setAttribute('style', 'position: absolute; display: block; left: 300px; top: 120px;"
             " width: 8px; height: 8px'); document.body.append(a)");
  struct Case {
    const char* what;
    bool adjustment;
    float x;
    float contact;
    const char* clicked;
  };
  const Case kCases[] = {
      {"near, adjusted", true, 292, 20, "click small 300,124"},
      {"right of it, adjusted", true, 314, 20, "click small 307,124"},
      {"adjustment off", false, 292, 20, "click box 292,124"},
      {"no contact area", true, 292, 0, "click box 292,124"},
      {"contact area short of it", true, 285, 20, "click box 285,124"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MainInProcessFrame()->GetSettings()->SetTouchAdjustmentEnabled(c.adjustment);
    runtime_base::GestureEventRecord tap = runtime_base::MakeGestureEventRecord(
        runtime_base::kGestureTap, c.x, 124, runtime_base::kGestureSourceTouchscreen);
    tap.contact_width = tap.contact_height = c.contact;
    (void)handler().HandleGestureEvent(tap);
    const std::string log = Log();
    EXPECT_NE(log.find(c.clicked), std::string::npos) << log;
  }
}

// A long press near the small link opens the link's context menu, where the finger would
// otherwise have asked for the menu of the box under it.
TEST_F(EnginePageWheelAndGesturesTest, ALongPressNearALinkOpensItsContextMenu) {
  RunInFrame(MainInProcessFrame(),
             "const a = document.createElement('a'); a.id = 'small'; a.href = '#s';"
             "a.setAttribute('style', 'position: absolute; display: block; left: 300px; top: 120px;"
             " width: 8px; height: 8px'); document.body.append(a)");
  MainInProcessFrame()->GetSettings()->SetTouchAdjustmentEnabled(true);
  runtime_base::GestureEventRecord press = runtime_base::MakeGestureEventRecord(
      runtime_base::kGestureLongPress, 294, 130, runtime_base::kGestureSourceTouchscreen);
  press.contact_width = press.contact_height = 16;
  (void)handler().HandleGestureEvent(press);
  EXPECT_EQ(Log(), "mousemove small 300,127 | contextmenu small 300,127");
  // Without the contact area the menu is the box's.
  press.contact_width = press.contact_height = 0;
  (void)handler().HandleGestureEvent(press);
  EXPECT_EQ(Log(), "mousemove box 294,130 | contextmenu box 294,130");
}

// Inside a child frame: a tap near a small link of the iframe's document lands on that link, at
// the point of the child's contents under the adjusted root-frame point.
TEST_F(EnginePageWheelAndGesturesTest, ATapNearALinkInAChildFrameLandsOnIt) {
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  RunInFrame(child,
             "const a = document.createElement('a'); a.id = 'inner'; a.href = '#i';"
             "a.setAttribute('style', 'position: absolute; display: block; left: 50px; top: 40px;"
             " width: 6px; height: 6px'); document.body.append(a);"
             "a.addEventListener('click', e => { log.push('click ' + e.clientX + ',' + e.clientY);"
             " e.preventDefault() })");
  MainInProcessFrame()->GetSettings()->SetTouchAdjustmentEnabled(true);
  runtime_base::GestureEventRecord tap = runtime_base::MakeGestureEventRecord(
      runtime_base::kGestureTap, 44, 43, runtime_base::kGestureSourceTouchscreen);
  tap.contact_width = tap.contact_height = 20;
  (void)handler().HandleGestureEvent(tap);
  EXPECT_EQ(RunInFrame(child, "log.join(' | ')"), "click 50,43");
  // With the page scrolled the iframe shows higher up: the view maps between the owner's
  // content box and the parent's frame both ways, the parent's scroll taken off.
  RunInFrame(MainInProcessFrame(), "scrollTo(0, 20)");
  const FrameView& child_view = *child->view();
  EXPECT_EQ(child_view.MapOwnerPointToParent(IntPoint{50, 43}), (IntPoint{50, 23}));
  EXPECT_EQ(child_view.MapParentPointToOwner(IntPoint{50, 23}), (IntPoint{50, 43}));
}

// A still mouse over a cursor: pointer box, after the layout that put the box there, shows the
// hand: the page's client hears the host's "pointer" indicator.
TEST_F(EnginePageWheelAndGesturesTest, TheCursorUnderAStillMouseReachesTheFrameClient) {
  RunInFrame(MainInProcessFrame(), "document.getElementById('box').style.cursor = 'pointer'");
  handler().mouse().RememberMousePosition(
      runtime_base::MakeNativeMouseInput(runtime_base::kInputPointerMove, 20, 120, 20, 120,
                                         runtime_base::kMouseButtonNone, 0, 0, 1000.0));
  (void)view_->PaintContents(nullptr);
  runner_->AdvanceBy(base::Duration::FromSeconds(1));
  EXPECT_EQ(main_.indicators, std::vector<std::string>{"pointer"});
}

// A wheel across scrolls a wide page sideways as a turn scrolls it down: the record's movement is
// the content's, so a negative delta scrolls right (deltaX positive for the page), and both axes
// of one record move together.
TEST_F(EnginePageTest, AWheelAcrossScrollsAWidePageSideways) {
  Commit(
      "<!doctype html><style>body { margin: 0 } #strip { width: 4000px; height: 3000px }</style>"
      "<script>var log = []; addEventListener('wheel', e => log.push(e.deltaX + ',' + e.deltaY))"
      "</script><div id=strip></div>");
  MainInProcessFrame()->view()->UpdateLifecycleToState(kLifecycleCompositingClean);
  struct Case {
    float delta_x;
    float delta_y;
    const char* heard;
    const char* offset;
  };
  const Case cases[] = {
      {-200, 0, "200,0", "200,0"},
      {100, 0, "-100,0", "100,0"},
      {-30, -40, "30,40", "130,40"},
      // Past the left edge the page stops at it.
      {500, 0, "-500,0", "0,40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heard);
    runtime_base::WheelEventRecord wheel = runtime_base::MakeWheelEventRecord();
    wheel.mouse.header.kind = runtime_base::kInputWheel;
    wheel.mouse.x = wheel.mouse.screen_x = 50;
    wheel.mouse.y = wheel.mouse.screen_y = 50;
    wheel.delta_x = c.delta_x;
    wheel.delta_y = c.delta_y;
    EXPECT_EQ(view_->HandleWheelInput(wheel), kInputHandledByEngine);
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), "log.splice(0).join(' | ')"), c.heard);
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), "scrollX + ',' + scrollY"), c.offset);
  }
}

}  // namespace
}  // namespace engine
