// Mouse presses and releases on a laid-out document: the events its handler attributes and
// listeners hear (order, target, position, detail), where a press outside every box goes, when
// a release makes a click, and what the handler keeps between the two.

#include "engine/frame/input/frame_event_handler.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/box_scrollbars.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/elements/html_style_element.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

using runtime_base::kInputButtonDown;
using runtime_base::kInputButtonUp;
using runtime_base::kMouseButtonLeft;
using runtime_base::kMouseButtonNone;
using runtime_base::NativeMouseInput;

// The body has no margin; the box is 100 x 50 at (20, 20), its centre (70, 45). Every handler
// logs into `log`.
constexpr char kPage[] =
    "<!doctype html><style>body { margin: 0 } #box { margin: 20px; width: 100px; height: 50px }"
    "</style><script>var log = [];"
    "function note(e) { log.push(e.type + ' ' + e.target.nodeName + ' ' +"
    " e.clientX + ',' + e.clientY + ' ' + e.detail) }"
    "document.addEventListener('mousedown', note); document.addEventListener('mouseup', note);"
    "document.addEventListener('click', note);</script>"
    "<div id=box onmousedown=\"log.push('box down ' + event.clientX + ',' + event.clientY + ' ' +"
    " event.detail)\" onclick=\"log.push('box click ' + event.detail)\"></div>";

class FrameEventHandlerTest : public FrameTest {
 protected:
  virtual const char* Markup() const { return kPage; }
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    ASSERT_TRUE(fonts_.Install());
    handle_.Install(runner_);
    frame_ = NewFrame("https", "a.example");
    frame_->LoadHtml("https://a.example/",
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0), Markup());
    runner_->RunUntilIdle();
    view_ = std::make_unique<FrameView>(frame_, frame_->document());
    view_->Resize({800, 600});
    // The document gets its layout tree once its frame has a view.
    frame_->document()->Initialize();
  }
  void TearDown() override {
    view_.reset();
    // The layout tree goes with the document's teardown, before the nodes are collected.
    Document* document = frame_->document();
    document->TearDown();
    for (Node* node = document; node != nullptr; node = TreeTraversal::Next(node)) {
      if (!node->IsElementNode()) continue;
      if (ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra()) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
    FrameTest::TearDown();
    SetStyleResolutionEngineHooks(nullptr);
    UninstallFrameHtmlHooks();
    fonts_.Restore();
    handle_.Remove();
  }

  static NativeMouseInput Mouse(int32_t kind, float x, float y, int32_t button = kMouseButtonLeft) {
    return runtime_base::MakeNativeMouseInput(
        kind, x, y, x + 100, y + 200, button, /*click_count=*/1,
        button == kMouseButtonNone ? 0 : runtime_base::kModifierLeftButton, 1000.0);
  }
  InputEventResult Press(float x, float y, int32_t button = kMouseButtonLeft) {
    return handler().HandleMouseInput(Mouse(kInputButtonDown, x, y, button));
  }
  InputEventResult Release(float x, float y, int32_t button = kMouseButtonLeft) {
    return handler().HandleMouseInput(Mouse(kInputButtonUp, x, y, button));
  }
  InputEventResult Move(float x, float y) {
    return handler().HandleMouseInput(Mouse(runtime_base::kInputPointerMove, x, y, kMouseButtonNone));
  }
  FrameEventHandler& handler() { return frame_->event_handler(); }
  std::string Log() { return RunInFrame(frame_, "log.splice(0).join(' | ')"); }

  runtime_base::TestFontFamilies fonts_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<FrameView> view_;
};

TEST_F(FrameEventHandlerTest, AClickAtABoxCentreSendsDownUpAndClickThereInOrder) {
  EXPECT_EQ(Press(70, 45), kInputNotHandled);
  EXPECT_EQ(Release(70, 45), kInputNotHandled);
  EXPECT_EQ(Log(),
            "box down 70,45 1 | mousedown DIV 70,45 1 | mouseup DIV 70,45 1 | box click 1 | "
            "click DIV 70,45 1");
}

TEST_F(FrameEventHandlerTest, APressOutsideEveryBoxReachesTheRootElement) {
  EXPECT_EQ(Press(400, 500), kInputNotHandled);
  EXPECT_EQ(Log(), "mousedown HTML 400,500 1");
}

TEST_F(FrameEventHandlerTest, AReleaseElsewhereClicksTheCommonAncestorNotTheBox) {
  Press(70, 45);
  Release(400, 500);
  EXPECT_EQ(Log(),
            "box down 70,45 1 | mousedown DIV 70,45 1 | mouseup HTML 400,500 1 | "
            "click HTML 400,500 1");
}

TEST_F(FrameEventHandlerTest, RemovingThePressedBoxBeforeTheReleaseSuppressesTheClick) {
  Press(70, 45);
  EXPECT_EQ(
      RunInFrame(frame_,
                 "var b = document.getElementById('box'); b.parentNode.removeChild(b).nodeName"),
      "DIV");
  Release(70, 45);
  EXPECT_EQ(Log(), "box down 70,45 1 | mousedown DIV 70,45 1 | mouseup HTML 70,45 1");
}

TEST_F(FrameEventHandlerTest, ACancelledPressIsHandledByScriptAndCapturesNoDrag) {
  RunInFrame(frame_, "document.addEventListener('mousedown', e => e.preventDefault())");
  EXPECT_EQ(Press(70, 45), kInputHandledByScript);
  EXPECT_EQ(handler().mouse().flags() & kMouseCapturesDragging, 0u);
  EXPECT_EQ(handler().mouse().flags() & kMousePressed, kMousePressed);
}

TEST_F(FrameEventHandlerTest, EveryReleaseEndsThePressEvenOneWithoutAButton) {
  constexpr uint32_t kPressState =
      kMousePressed | kMouseMayStartAutoscroll | kMouseCapturesDragging | kMouseMayStartDrag;
  EXPECT_EQ(Press(400, 500, kMouseButtonNone), kInputHandledSuppressed);
  EXPECT_EQ(Log(), "");
  Press(70, 45);
  ASSERT_NE(handler().mouse().flags() & kPressState, 0u);
  // A release without a button is suppressed, yet later moves must not act as drags.
  EXPECT_EQ(Release(70, 45, kMouseButtonNone), kInputHandledSuppressed);
  EXPECT_EQ(handler().mouse().flags() & kPressState, 0u);
}

TEST_F(FrameEventHandlerTest, FrameHitTestsStayInsideTheVisibleContent) {
  struct Case {
    int32_t x, y;
    const char* hit;
  } cases[] = {
      {0, 0, "HTML"},     {70, 45, "DIV"},    {799, 599, "HTML"},
      {800, 10, nullptr}, {10, 600, nullptr}, {-1, 10, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    HitTestResult result =
        HitTestFrameAtContentPoint(*frame_, SubpixelPair::FromInt(c.x, c.y), kHitTestReadOnly);
    if (c.hit == nullptr) {
      EXPECT_EQ(result.inner_node(), nullptr);
      continue;
    }
    ASSERT_NE(result.inner_node(), nullptr);
    EXPECT_EQ(Utf8(result.inner_node()->nodeName()), c.hit);
  }
}

TEST_F(FrameEventHandlerTest, DispatchResultsMapToInputResults) {
  // Not cancelled, cancelled by a listener, by default handling, before dispatch.
  const InputEventResult expected[] = {kInputNotHandled, kInputHandledByScript,
                                       kInputHandledByEngine, kInputHandledSuppressed};
  for (int32_t dispatch = 0; dispatch < 4; ++dispatch) {
    SCOPED_TRACE(dispatch);
    EXPECT_EQ(InputEventResultOfDispatch(dispatch), expected[dispatch]);
  }
}

TEST_F(FrameEventHandlerTest, RootFramePositionsSaturateBeyondTwoToTheTwentyFifthPixels) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    float x;
    int32_t raw;
  } cases[] = {
      {33554430.0f, 33554430 * 64}, {33554432.0f, kMax}, {1e20f, kMax},
      {-33554432.0f, -33554432 * 64}, {-33554433.0f * 2, kMin}, {2.75f, 2 * 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(ContentPointOfRootFramePosition(*frame_, c.x, 0).x().Raw(), c.raw);
  }
}

TEST_F(FrameEventHandlerTest, ThePressGestureIsKeptForItsReleaseAndClearDropsIt) {
  Press(70, 45);
  ASSERT_NE(handler().press_gesture_token(), nullptr);
  Release(70, 45);
  EXPECT_EQ(handler().press_gesture_token(), nullptr);
  Press(70, 45);
  ASSERT_NE(handler().press_gesture_token(), nullptr);
  handler().Clear();
  EXPECT_EQ(handler().press_gesture_token(), nullptr);
  // The release after a Clear runs under a gesture of its own.
  EXPECT_EQ(Release(70, 45), kInputNotHandled);
}

TEST_F(FrameEventHandlerTest, HoverRefreshesWaitForAKnownPositionAndStartOnce) {
  handler().ScheduleHoverRefresh();
  EXPECT_FALSE(handler().hover_refresh_pending());
  Move(70, 45);
  handler().ScheduleHoverRefresh();
  handler().ScheduleHoverRefresh();
  EXPECT_TRUE(handler().hover_refresh_pending());
  runner_->RunUntilIdle();
  EXPECT_FALSE(handler().hover_refresh_pending());
  handler().Clear();
  handler().ScheduleHoverRefresh();
  EXPECT_FALSE(handler().hover_refresh_pending());
  handler().ScheduleCursorRefresh();
  handler().ScheduleCursorRefresh();
  EXPECT_TRUE(handler().cursor_refresh_pending());
}

TEST_F(FrameEventHandlerTest, SyntheticMovesWaitForAPositionAndNeverRunWhilePressed) {
  MouseInputHandler& mouse = handler().mouse();
  mouse.ScheduleSyntheticMove();
  EXPECT_FALSE(mouse.synthetic_move_pending());
  Press(70, 45);
  mouse.ScheduleSyntheticMove();
  EXPECT_FALSE(mouse.synthetic_move_pending());
  Release(70, 45);
  Log();
  RunInFrame(frame_, "document.addEventListener('mousemove', note)");
  mouse.ScheduleSyntheticMove();
  ASSERT_TRUE(mouse.synthetic_move_pending());
  runner_->AdvanceBy(base::Duration::FromMilliseconds(500));
  EXPECT_EQ(Log(), "mousemove DIV 70,45 0");
}

// #outer holds #inner and #text (a span with text); #other is outer's sibling. A capturing
// listener on the document logs every boundary event and mousemove with its target and the
// related target.
constexpr char kBoundaryPage[] =
    "<!doctype html><style>body { margin: 0 } div { width: 100px; height: 50px }"
    " #outer { height: 150px } :hover { color: rgb(1, 2, 3) }</style>"
    "<div id=outer><div id=inner></div><div id=text>words</div></div><div id=other></div>"
    "<script>var log = [];"
    "function note(e) { log.push(e.type + ' ' + (e.target.id || e.target.nodeName) + "
    " (e.relatedTarget ? '<' + (e.relatedTarget.id || e.relatedTarget.nodeName) : '') +"
    " (e.type == 'mousemove' ? ' ' + e.detail : '')) }"
    "for (const t of ['mouseover', 'mouseout', 'mouseenter', 'mouseleave', 'mousemove'])"
    " document.addEventListener(t, note, true);</script>";

class MouseBoundaryTest : public FrameEventHandlerTest {
 protected:
  const char* Markup() const override { return kBoundaryPage; }
  Element* Find(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
};

TEST_F(MouseBoundaryTest, MovesSendBoundaryEventsInOrderAndHoverFollows) {
  EXPECT_EQ(Move(10, 10), kInputNotHandled);
  EXPECT_EQ(Log(),
            "mouseover inner | mouseenter HTML | mouseenter BODY | mouseenter outer | "
            "mouseenter inner | mousemove inner 0");
  EXPECT_TRUE(Find("inner")->IsHovered());
  EXPECT_TRUE(Find("outer")->IsHovered());
  // Within one element nothing but the move.
  Move(20, 20);
  EXPECT_EQ(Log(), "mousemove inner 0");
  // Onto the text of a sibling inside the same parent: the parent is neither left nor entered.
  Move(5, 60);
  EXPECT_EQ(Log(),
            "mouseout inner<text | mouseleave inner<text | mouseover text<inner | "
            "mouseenter text<inner | mousemove text 0");
  Move(10, 170);
  EXPECT_EQ(Log(),
            "mouseout text<other | mouseleave text<other | mouseleave outer<other | "
            "mouseover other<text | mouseenter other<text | mousemove other 0");
  EXPECT_FALSE(Find("outer")->IsHovered());
  EXPECT_TRUE(Find("other")->IsHovered());
  // Leaving the view clears the hover and leaves every element.
  handler().HandleMouseInput(Mouse(runtime_base::kInputPointerLeave, -1, -1, kMouseButtonNone));
  EXPECT_EQ(Log(),
            "mouseout other | mouseleave other | mouseleave BODY | mouseleave HTML");
  EXPECT_FALSE(Find("other")->IsHovered());
}

TEST_F(MouseBoundaryTest, AHoverRefreshFollowsContentMovedUnderAStillMouse) {
  Move(10, 10);
  Log();
  RunInFrame(frame_, "document.getElementById('inner').style.display = 'none'");
  handler().ScheduleHoverRefresh();
  runner_->RunUntilIdle();
  // The text box moved under the mouse: it is hovered, and no event went out.
  EXPECT_TRUE(Find("text")->IsHovered());
  EXPECT_FALSE(Find("inner")->IsHovered());
  EXPECT_EQ(Log(), "");
}

TEST_F(MouseBoundaryTest, AnAreaHitTestNeedsAWholePixelOfPadding) {
  const SubpixelPair point = SubpixelPair::FromInt(10, 10);
  // Before the first layout nothing is hit.
  EXPECT_EQ(handler().HitTestAtPoint(point, kHitTestReadOnly, SubpixelPair()).inner_node(), nullptr);
  view_->UpdateLifecycleToState(kLifecycleCompositingClean);
  struct Case {
    int32_t padding;
    bool rect_based;
  } cases[] = {{0, false}, {63, false}, {64, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.padding);
    HitTestResult result = handler().HitTestAtPoint(
        point, kHitTestReadOnly,
        SubpixelPair{SubpixelLength::FromRaw(c.padding), SubpixelLength::FromRaw(c.padding)});
    EXPECT_EQ(result.location().rect_based, c.rect_based);
    EXPECT_NE(result.inner_node(), nullptr);
  }
  // Read-only tests leave the hover alone; others move it.
  EXPECT_FALSE(Find("inner")->IsHovered());
  (void)handler().HitTestAtPoint(point, kHitTestMove, SubpixelPair());
  EXPECT_TRUE(Find("inner")->IsHovered());
}

// #plain has no focus of its own; #box (tabindex -1) holds a span; #host delegates focus to the
// input inside its shadow tree.
constexpr char kFocusPage[] =
    "<!doctype html><style>body { margin: 0 } div, input { display: block; width: 100px;"
    " height: 30px; margin: 0; padding: 0; border: 0 }</style>"
    "<div id=plain>plain</div><div id=box tabindex=-1><span id=span>in box</span></div>"
    "<input id=field><div id=host></div>"
    "<script>var log = []; const root = document.getElementById('host')"
    ".attachShadow({mode: 'open', delegatesFocus: true});"
    " root.innerHTML = '<div style=\"height: 10px\">label</div><input id=inner"
    " style=\"display: block; height: 20px\">';"
    "function focused() { const a = document.activeElement;"
    " return (a.id || a.nodeName) + (a.shadowRoot && a.shadowRoot.activeElement ?"
    " '/' + a.shadowRoot.activeElement.id : '') }</script>";

class FocusOnPressTest : public FrameEventHandlerTest {
 protected:
  const char* Markup() const override { return kFocusPage; }
  std::string Focused() { return RunInFrame(frame_, "focused()"); }
  void Click(float x, float y) {
    Press(x, y);
    Release(x, y);
  }
};

TEST_F(FocusOnPressTest, APressFocusesTheNearestFocusableAncestorOrClearsTheFocus) {
  Click(10, 45);  // the span's text inside #box
  EXPECT_EQ(Focused(), "box");
  Click(10, 75);
  EXPECT_EQ(Focused(), "field");
  // The field itself holds the focus, not the editor inside its built-in shadow tree.
  EXPECT_EQ(RunInFrame(frame_, "document.getElementById('field').matches(':focus')"), "true");
  // Pressing the focused element again keeps it.
  EXPECT_EQ(Press(10, 75), kInputNotHandled);
  Release(10, 75);
  EXPECT_EQ(Focused(), "field");
  Click(10, 15);  // #plain
  EXPECT_EQ(Focused(), "BODY");
}

TEST_F(FocusOnPressTest, ACancelledMousedownLeavesTheFocus) {
  Click(10, 75);
  ASSERT_EQ(Focused(), "field");
  RunInFrame(frame_, "document.addEventListener('mousedown', e => e.preventDefault())");
  EXPECT_EQ(Press(10, 45), kInputHandledByScript);
  Release(10, 45);
  EXPECT_EQ(Focused(), "field");
}

TEST_F(FocusOnPressTest, AHostThatDelegatesFocusKeepsTheFocusInside) {
  Click(10, 115);  // the input inside the host's shadow tree
  ASSERT_EQ(Focused(), "host/inner");
  // The label above it: the host settles the press (3) and the inner input keeps the focus.
  EXPECT_EQ(Press(10, 95), kInputHandledByEngine);
  Release(10, 95);
  EXPECT_EQ(Focused(), "host/inner");
  Click(10, 15);
  EXPECT_EQ(Focused(), "BODY");
  // From outside, a press on the label moves the focus to the delegate.
  EXPECT_EQ(Press(10, 95), kInputHandledByEngine);
  Release(10, 95);
  EXPECT_EQ(Focused(), "host/inner");
}

TEST_F(FrameEventHandlerTest, OtherButtonsClickWithAuxclickOnlyWithItsSwitch) {
  RunInFrame(frame_, "document.addEventListener('auxclick', note)");
  struct Case {
    int32_t button;
    bool auxiliary;
    const char* clicks;
  } cases[] = {
      {runtime_base::kMouseButtonRight, false, ""},
      {runtime_base::kMouseButtonRight, true, "auxclick DIV 70,45 1"},
      {runtime_base::kMouseButtonMiddle, true, "auxclick DIV 70,45 1"},
      {kMouseButtonLeft, true, "box click 1 | click DIV 70,45 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + (c.auxiliary ? " on" : " off"));
    FrameRuntimeSwitches::Current().auxiliary_click = c.auxiliary;
    Press(70, 45, c.button);
    Log();
    Release(70, 45, c.button);
    std::string log = Log();
    FrameRuntimeSwitches::Current().auxiliary_click = false;
    const std::string up = "mouseup DIV 70,45 1";
    ASSERT_EQ(log.substr(0, up.size()), up);
    EXPECT_EQ(log.size() > up.size() ? log.substr(up.size() + 3) : "", c.clicks);
  }
}

TEST_F(FrameEventHandlerTest, AReleaseAnswersTheLargerOfItsMouseupAndItsClick) {
  struct Case {
    const char* cancelled;
    InputEventResult result;
  } cases[] = {{"none", kInputNotHandled}, {"mouseup", kInputHandledByScript},
               {"click", kInputHandledByScript}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancelled);
    RunInFrame(frame_, std::string("window.cancelled = '") + c.cancelled + "';"
               "if (!window.canceller) { window.canceller = e => {"
               " if (e.type == window.cancelled) e.preventDefault() };"
               " document.addEventListener('mouseup', canceller);"
               " document.addEventListener('click', canceller) }");
    Press(70, 45);
    EXPECT_EQ(Release(70, 45), c.result);
  }
}

// #box (100 x 50 at (20, 20)) scrolls its overflow and may be resized; its corner is at (120, 70).
constexpr char kResizablePage[] =
    "<!doctype html><style>body { margin: 0 } #box { margin: 20px; width: 100px; height: 50px;"
    " overflow: auto; resize: both }</style><div id=box></div>"
    "<script>var log = []; document.addEventListener('mousedown', e => log.push(e.type))</script>";

class ResizeCornerPressTest : public FrameEventHandlerTest {
 protected:
  const char* Markup() const override { return kResizablePage; }
};

TEST_F(ResizeCornerPressTest, APressInTheResizeCornerStartsAResize) {
  // Inside the box but away from the corner: an ordinary press.
  EXPECT_EQ(Press(30, 30), kInputNotHandled);
  Release(30, 30);
  EXPECT_FALSE(handler().scroll().in_resize_mode());
  // In the corner: mousedown still goes out, then the engine takes the press for the resize.
  EXPECT_EQ(Press(117, 67), kInputHandledByEngine);
  EXPECT_EQ(Log(), "mousedown | mousedown");
  EXPECT_TRUE(handler().scroll().in_resize_mode());
  handler().HandleMouseInput(Mouse(runtime_base::kInputPointerMove, 157, 87));
  EXPECT_EQ(RunInFrame(frame_, "document.getElementById('box').style.width"), "140px");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A 100 x 100 box that scrolls a 400 x 400 sheet both ways: its vertical bar runs down x 85-99,
// y 0-84 (arrows 0-14 and 70-84), its horizontal bar along y 85-99, the corner at (85, 85).
constexpr char kScrollingBoxPage[] =
    "<!doctype html><style>body { margin: 0 } #box { width: 100px; height: 100px; overflow: "
    "scroll } #sheet { width: 400px; height: 400px }</style><script>var log = [];"
    "document.addEventListener('mousedown', (e) => log.push('down ' + e.target.id));</script>"
    "<div id=box><div id=sheet></div></div>";

class BoxScrollbarPressTest : public FrameEventHandlerTest {
 protected:
  const char* Markup() const override { return kScrollingBoxPage; }
  std::string Position() { return RunInFrame(frame_, "box.scrollLeft + ',' + box.scrollTop"); }
};

TEST_F(BoxScrollbarPressTest, APressOnABoxScrollbarWorksItBeforeTheContentUnderIt) {
  struct Case {
    const char* what;
    float x, y;          // the press
    float to_x, to_y;    // where the mouse is let go
    const char* position;  // the box's scrollLeft,scrollTop after the release
    bool engine;           // the engine took the press
  } cases[] = {
      // Seven eighths of the 85px the box shows.
      {"the vertical track below the thumb", 92, 60, 92, 60, "0,74.375", true},
      {"the horizontal track right of the thumb", 60, 92, 60, 92, "74.375,0", true},
      {"the down arrow", 92, 78, 92, 78, "0,40", true},
      {"the right arrow", 78, 92, 78, 92, "40,0", true},
      {"the contents", 50, 50, 50, 50, "0,0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunInFrame(frame_, "box.scrollTo(0, 0); log = []");
    view_->RunFullLifecycle();
    const InputEventResult pressed = Press(c.x, c.y);
    EXPECT_EQ(pressed == kInputHandledByEngine, c.engine);
    Release(c.to_x, c.to_y);
    EXPECT_EQ(Position(), c.position);
    // Script hears the press either way.
    EXPECT_EQ(Log(), c.engine ? "down box" : "down sheet");
  }
  // The thumb follows a drag: 10px of its travel along the track is that share of the range.
  RunInFrame(frame_, "box.scrollTo(0, 0)");
  view_->RunFullLifecycle();
  auto* box = static_cast<BoxLayoutNode*>(
      frame_->document()->GetElementById(InternedString("box"))->GetLayoutBox());
  auto* bars = static_cast<BoxScrollbars*>(box->scrollbar_set());
  ASSERT_NE(bars, nullptr);
  Scrollbar* vertical = bars->vertical();
  ASSERT_NE(vertical, nullptr);
  const IntRect thumb = vertical->ThumbRect();
  ASSERT_GT(thumb.height, 0);
  const float grab_y = static_cast<float>(thumb.y + thumb.height / 2);
  Move(92, grab_y);
  EXPECT_EQ(vertical->hovered_part(), ScrollbarPart::kThumb);
  EXPECT_EQ(Press(92, grab_y), kInputHandledByEngine);
  handler().HandleMouseInput(Mouse(runtime_base::kInputPointerMove, 92, grab_y + 10));
  Release(92, grab_y + 10);
  const int32_t travel = 55 - thumb.height;
  EXPECT_NEAR(std::stod(RunInFrame(frame_, "box.scrollTop")), 10.0 * 315 / travel, 0.5);
  // The bars go with the box; the handler's link to the one it worked reads as null.
  RunInFrame(frame_, "box.remove()");
  view_->RunFullLifecycle();
  Move(92, 40);
}


// Boxes of other layouts that scroll: a flex and a grid container of 100 x 100 with a 400px tall
// sheet (a vertical bar), and the cell of a 100px wide fixed table with a 400px wide sheet (the
// cell grows to the sheet's height, so only a horizontal bar).
constexpr char kOtherScrollingBoxesPage[] =
    "<!doctype html><style>body { margin: 0 } .box { position: absolute; top: 0; width: 100px; "
    "height: 100px; overflow: auto } .tall { width: 50px; height: 400px; flex: none }"
    "#flex { display: flex; left: 0 } #grid { display: grid; left: 200px }"
    "table { position: absolute; left: 400px; top: 0; border-spacing: 0; table-layout: fixed; "
    "width: 100px } #cell { padding: 0; overflow: auto } .wide { width: 400px; height: 50px }"
    "</style><script>var log = [];"
    "addEventListener('load', () => { for (const id of ['flex', 'grid', 'cell']) "
    "document.getElementById(id).addEventListener('scroll', (e) => log.push('scroll ' + "
    "e.target.id)); });</script>"
    "<div id=flex class=box><div class=tall></div></div>"
    "<div id=grid class=box><div class=tall></div></div>"
    "<table><tr><td id=cell><div class=wide></div></td></tr></table>";

class OtherBoxScrollbarsTest : public FrameEventHandlerTest {
 protected:
  const char* Markup() const override { return kOtherScrollingBoxesPage; }
};

TEST_F(OtherBoxScrollbarsTest, FlexGridAndTableCellBoxesGetBarsThatScrollThemAndTellScript) {
  view_->RunFullLifecycle();
  struct Case {
    const char* id;
    bool vertical;  // which bar the box gets (the other it does not)
  } cases[] = {{"flex", true}, {"grid", true}, {"cell", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Element* element = frame_->document()->GetElementById(InternedString(c.id));
    ASSERT_NE(element, nullptr);
    auto* box = static_cast<BoxLayoutNode*>(element->GetLayoutBox());
    ASSERT_NE(box, nullptr);
    auto* bars = static_cast<BoxScrollbars*>(box->scrollbar_set());
    ASSERT_NE(bars, nullptr);
    Scrollbar* bar = c.vertical ? bars->vertical() : bars->horizontal();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(c.vertical ? bars->horizontal() : bars->vertical(), nullptr);
    // A press on the track past the thumb (which shows a quarter of the sheet, at its start).
    const IntRect r = bar->frame_rect();
    const float x = c.vertical ? r.x + r.width / 2.0f : r.x + r.width * 0.7f;
    const float y = c.vertical ? r.y + r.height * 0.7f : r.y + r.height / 2.0f;
    RunInFrame(frame_, "log = []");
    EXPECT_EQ(Press(x, y), kInputHandledByEngine);
    Release(x, y);
    const std::string position = std::string(c.id) + (c.vertical ? ".scrollTop" : ".scrollLeft");
    EXPECT_GT(std::stod(RunInFrame(frame_, position)), 0.0);
    // The scroll event waits for the next animation frame.
    EXPECT_EQ(Log(), "");
    AnimationFrameQueue* queue = frame_->document()->animation_frame_queue();
    ASSERT_NE(queue, nullptr);
    queue->ServiceAnimationFrame();
    EXPECT_EQ(Log(), std::string("scroll ") + c.id);
  }
}

TEST_F(OtherBoxScrollbarsTest, OnlyTheBoxesWithBarsAreKeptForTheLifecycleUpdate) {
  view_->RunFullLifecycle();
  const Document& document = *frame_->document();
  EXPECT_EQ(BoxScrollbarSetCount(document), 3u);
  // A box whose content no longer overflows loses its bar and leaves the list; one removed goes
  // with its box; one that overflows again comes back.
  RunInFrame(frame_, "flex.firstChild.style.height = '10px'; grid.remove()");
  view_->RunFullLifecycle();
  EXPECT_EQ(BoxScrollbarSetCount(document), 1u);
  RunInFrame(frame_, "flex.firstChild.style.height = '400px'");
  view_->RunFullLifecycle();
  EXPECT_EQ(BoxScrollbarSetCount(document), 2u);
  auto* flex = static_cast<BoxLayoutNode*>(
      frame_->document()->GetElementById(InternedString("flex"))->GetLayoutBox());
  ASSERT_NE(flex->scrollbar_set(), nullptr);
  EXPECT_NE(static_cast<BoxScrollbars*>(flex->scrollbar_set())->vertical(), nullptr);
}

// A 100 x 100 box scrolling a 400px tall sheet, laid out at (0, 200) inside a block that
// shows it moved by (300, 20) and twice as large: it shows at (300, 220) as 200 x 200, its
// vertical bar down x 470-499.
constexpr char kTransformedScrollingBoxPage[] =
    "<!doctype html><style>body { margin: 0 } #wrap { position: absolute; left: 0; top: 200px; "
    "width: 100px; height: 100px; transform-origin: 0 0; transform: translate(300px, 20px) "
    "scale(2) } #box { width: 100px; height: 100px; overflow: auto } #sheet { height: 400px }"
    "</style><script>var log = [];"
    "document.addEventListener('mousedown', (e) => log.push('down ' + e.target.id));</script>"
    "<div id=wrap><div id=box><div id=sheet></div></div></div>";

class TransformedBoxScrollbarsTest : public FrameEventHandlerTest {
 protected:
  const char* Markup() const override { return kTransformedScrollingBoxPage; }
};

TEST_F(TransformedBoxScrollbarsTest, ABarIsWorkedWhereItsBoxShows) {
  view_->RunFullLifecycle();
  // Where the bar would be without the transform, there is nothing of the box.
  EXPECT_EQ(Press(92, 270), kInputNotHandled);
  Release(92, 270);
  EXPECT_EQ(RunInFrame(frame_, "box.scrollTop"), "0");
  // Below the thumb where the bar shows: a page down.
  RunInFrame(frame_, "log = []");
  EXPECT_EQ(Press(485, 360), kInputHandledByEngine);
  Release(485, 360);
  EXPECT_EQ(Log(), "down box");
  EXPECT_EQ(RunInFrame(frame_, "box.scrollTop"), "87.5");
  // The thumb is hovered where it shows: the bar's rows 0-99 are 220-419 on screen.
  auto* box = static_cast<BoxLayoutNode*>(
      frame_->document()->GetElementById(InternedString("box"))->GetLayoutBox());
  auto* bars = static_cast<BoxScrollbars*>(box->scrollbar_set());
  ASSERT_NE(bars, nullptr);
  const IntRect thumb = bars->vertical()->ThumbRect();
  Move(485, 220 + 2.0f * (thumb.y + thumb.height / 2.0f));
  EXPECT_EQ(bars->vertical()->hovered_part(), ScrollbarPart::kThumb);
}

TEST_F(OtherBoxScrollbarsTest, AWheelOrAScriptThatScrollsABoxTellsScriptOncePerFrame) {
  view_->RunFullLifecycle();
  RunInFrame(frame_, "log = []");
  runtime_base::WheelEventRecord wheel = runtime_base::MakeWheelEventRecord();
  wheel.mouse.header.kind = runtime_base::kInputWheel;
  wheel.mouse.x = wheel.mouse.screen_x = 40;
  wheel.mouse.y = wheel.mouse.screen_y = 40;
  wheel.delta_y = -40;
  handler().HandleWheelEvent(wheel);
  EXPECT_EQ(RunInFrame(frame_, "flex.scrollTop"), "40");
  // Two script scrolls of the grid before the frame are one event; a scroll to where the cell
  // already is, none.
  RunInFrame(frame_, "grid.scrollTop = 30; grid.scrollBy(0, 10); cell.scrollLeft = 0");
  AnimationFrameQueue* queue = frame_->document()->animation_frame_queue();
  ASSERT_NE(queue, nullptr);
  queue->ServiceAnimationFrame();
  EXPECT_EQ(Log(), "scroll flex | scroll grid");
  // So does scrolling a box's content into view.
  EXPECT_EQ(RunInFrame(frame_, "flex.firstChild.scrollIntoView(false); flex.scrollTop"), "300");
  queue->ServiceAnimationFrame();
  EXPECT_EQ(Log(), "scroll flex");
}

}  // namespace
}  // namespace engine
