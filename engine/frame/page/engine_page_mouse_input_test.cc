// The mouse in a running page: moves hover elements (their :hover style follows) with boundary
// events, a press focuses what it lands on, and presses, moves and releases over an iframe go on
// in the iframe's document.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/hold_repeat_timer.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/frame/control_paint_state.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/middle_click_autoscroll.h"
#include "engine/frame/page.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

class EnginePageMouseInputTest : public EnginePageTest {
 protected:
  int32_t Mouse(int32_t kind, float x, float y) {
    const bool button = kind != runtime_base::kInputPointerMove;
    return view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
        kind, x, y, x, y, button ? runtime_base::kMouseButtonLeft : runtime_base::kMouseButtonNone,
        button ? 1 : 0, button ? runtime_base::kModifierLeftButton : 0, 1000.0));
  }
  int32_t Move(float x, float y) { return Mouse(runtime_base::kInputPointerMove, x, y); }
  std::string Run(const std::string& script) { return RunInFrame(MainInProcessFrame(), script); }
  // The in-process frame of the main frame's child `index`.
  InProcessFrame* Child(int index) {
    Frame* child = MainInProcessFrame()->FirstChild();
    for (int i = 0; i < index && child != nullptr; ++i) child = child->NextSibling();
    return InProcessFrame::InProcessOrNull(child);
  }
};

// Each document logs the events it hears (type and target id or name) into its own `log`.
constexpr char kLogger[] =
    "<script>var log = []; for (const t of ['mouseover', 'mouseenter', 'mouseout', 'mouseleave',"
    " 'mousedown', 'mouseup', 'click']) document.addEventListener(t, e =>"
    " log.push(e.type + ' ' + (e.target.id || e.target.nodeName)), true);</script>";

TEST_F(EnginePageMouseInputTest, HoveringAnElementRestylesItAndSendsBoundaryEvents) {
  Commit(std::string("<!doctype html><style>body { margin: 0 } #box { width: 100px; height: 100px;"
                     " color: rgb(0, 0, 255) } #box:hover { color: rgb(255, 0, 0) }</style>"
                     "<div id=box></div>") +
         kLogger);
  const std::string kColour = "getComputedStyle(document.getElementById('box')).color";
  ASSERT_EQ(Run(kColour), "rgb(0, 0, 255)");
  EXPECT_EQ(Move(50, 50), kInputNotHandled);
  EXPECT_EQ(Run(kColour), "rgb(255, 0, 0)");
  EXPECT_EQ(Run("log.splice(0).join(' | ')"),
            "mouseover box | mouseenter HTML | mouseenter BODY | mouseenter box");
  Move(300, 300);
  EXPECT_EQ(Run(kColour), "rgb(0, 0, 255)");
  EXPECT_EQ(Run("log.splice(0).join(' | ')"),
            "mouseout box | mouseleave box | mouseleave BODY | mouseover HTML");
}

TEST_F(EnginePageMouseInputTest, APressOnAnInputFocusesIt) {
  Commit(
      "<style>body { margin: 0 } input { display: block; width: 100px; height: 20px;"
      " border: 0 } input:focus { color: rgb(0, 128, 0) }</style><input id=a><input id=b>");
  Mouse(runtime_base::kInputButtonDown, 10, 30);
  Mouse(runtime_base::kInputButtonUp, 10, 30);
  EXPECT_EQ(Run("document.activeElement.id"), "b");
  EXPECT_EQ(Run("getComputedStyle(document.getElementById('b')).color"), "rgb(0, 128, 0)");
  Mouse(runtime_base::kInputButtonDown, 10, 5);
  EXPECT_EQ(Run("document.activeElement.id"), "a");
}

// Taking the pressed element (or a subtree holding it) out of the tree before the release
// forgets the click, even when it is put back: the release clicks nothing.
TEST_F(EnginePageMouseInputTest, ThePressedElementTakenOutBeforeTheReleaseIsNotClicked) {
  Commit(std::string("<!doctype html><style>body { margin: 0 } div { width: 100px; height: 40px }"
                     "</style><section id=wrap><div id=box></div></section><div id=other></div>") +
         kLogger);
  struct Case {
    const char* between;
    const char* clicks;
  } cases[] = {
      {"", "click box"},
      {"const b = document.getElementById('box'); b.remove(); wrap.append(b)", ""},
      {"const w = document.getElementById('wrap'); w.remove(); document.body.prepend(w)", ""},
      // Emptying the element that holds it.
      {"const b = document.getElementById('box'); wrap.textContent = ''; wrap.append(b)", ""},
      // A removal elsewhere leaves the click alone.
      {"document.getElementById('other').remove()", "click box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    Run("log.length = 0");
    Mouse(runtime_base::kInputButtonDown, 10, 10);
    Run(std::string("{ ") + c.between + " }");
    Mouse(runtime_base::kInputButtonUp, 10, 10);
    EXPECT_EQ(Run("log.filter(e => e.startsWith('click')).join(' | ')"), c.clicks);
    Run("if (!document.getElementById('other')) document.body.append(Object.assign("
        "document.createElement('div'), {id: 'other'}))");
  }
}

// A mouseup listener that moves the pressed element to another insertion point of its host's
// shadow tree changes where the click goes: the common ancestor of the press and the release is
// found in the flat tree as the listener left it, so the click lands on the container both now
// share, not on the host that held them apart.
TEST_F(EnginePageMouseInputTest, TheClickFollowsADistributionChangeMadeByTheReleaseListener) {
  Commit(
      "<!doctype html><style>body { margin: 0 } span, div { display: block; width: 100px;"
      " min-height: 40px }</style><div id=host><span id=a class=a></span><span id=b></span></div>"
      "<script>var log = []; document.addEventListener('click', e => log.push("
      "e.composedPath().map(n => n.id || n.nodeName).slice(0, 2).join(' ')));"
      " b.addEventListener('mouseup', () => { a.className = ''; });</script>");
  Document* document = MainInProcessFrame()->document();
  Element* host = document->GetElementById(InternedString("host"));
  ASSERT_NE(host, nullptr);
  BindingErrorState errors;
  ShadowRoot* root = host->CreateLegacyShadowRoot(&errors);
  ASSERT_NE(root, nullptr);
  auto str = [](const char* text) {
    RefString string;
    MakeRefString(&string, text);
    return string;
  };
  for (const char* side : {"left", "right"}) {
    Element* box = document->CreateElement(str("div"), &errors);
    box->SetAttribute(GetDomNames().id_attr, str(side));
    Element* point = document->CreateElement(str("content"), &errors);
    if (std::string(side) == "left") point->SetAttribute(AttributeName("select"), str(".a"));
    box->AppendChild(point, &errors);
    root->AppendChild(box, &errors);
  }
  // a is shown in the left box (y 0 to 40), b in the right one (40 to 80).
  Mouse(runtime_base::kInputButtonDown, 10, 10);
  Mouse(runtime_base::kInputButtonUp, 10, 50);
  EXPECT_EQ(Run("log.join(' | ')"), "right #document-fragment");
}

// A number field's spin buttons light up by half under the mouse, and the half a press holds
// shows pressed (and steps the value) until the release; leaving the field clears both.
TEST_F(EnginePageMouseInputTest, SpinButtonsShowTheHalfUnderTheMouseAndTheOneHeld) {
  // The field's 2px border leaves its buttons x 83..98, the up one above y 10.
  Commit(
      "<style>body { margin: 0 } input { display: block; width: 100px; height: 20px;"
      " padding: 0 }</style><input id=n type=number value=5>");
  Element* field = MainInProcessFrame()->document()->GetElementById(InternedString("n"));
  ASSERT_NE(field, nullptr);
  const auto spin = [&](int32_t* hovered, int32_t* pressed) {
    runtime_base::ControlState state;
    ASSERT_NE(field->GetLayoutNode(), nullptr);
    ASSERT_TRUE(ControlPaintStateOf(*field->GetLayoutNode(), &state));
    *hovered = state.spin_hovered;
    *pressed = state.spin_pressed;
  };
  struct Step {
    int32_t kind;
    float x, y;
    int32_t hovered, pressed;
    const char* value;
  } steps[] = {
      {runtime_base::kInputPointerMove, 90, 5, 1, 0, "5"},
      {runtime_base::kInputPointerMove, 90, 15, -1, 0, "5"},
      {runtime_base::kInputButtonDown, 90, 15, -1, -1, "4"},
      {runtime_base::kInputPointerMove, 90, 5, 1, -1, "4"},
      {runtime_base::kInputButtonUp, 90, 5, 1, 0, "4"},
      {runtime_base::kInputPointerMove, 40, 10, 0, 0, "4"},
      {runtime_base::kInputPointerMove, 90, 5, 1, 0, "4"},
      {runtime_base::kInputPointerMove, 300, 300, 0, 0, "4"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.kind << " at " << step.x << ", " << step.y);
    Mouse(step.kind, step.x, step.y);
    int32_t hovered = 0;
    int32_t pressed = 0;
    spin(&hovered, &pressed);
    EXPECT_EQ(hovered, step.hovered);
    EXPECT_EQ(pressed, step.pressed);
    EXPECT_EQ(Run("document.getElementById('n').value"), step.value);
  }
}

// A press on a vertical range's track moves its value along it: up from the bottom for
// slider-vertical, down from the top in a vertical writing mode.
TEST_F(EnginePageMouseInputTest, APressOnAVerticalRangeMovesItsValueAlongIt) {
  // Each range is 16 x 129 (the thumb's centre travels 8..121 down it), side by side.
  Commit(
      "<style>body { margin: 0 } input { float: left; margin: 0 }</style>"
      "<input id=up type=range style='-webkit-appearance: slider-vertical'>"
      "<input id=down type=range style='writing-mode: vertical-lr'>");
  const std::string kSizes =
      "[...document.querySelectorAll('input')].map(e => { const r = e.getBoundingClientRect();"
      " return r.left + ',' + r.width + 'x' + r.height; }).join(' ')";
  ASSERT_EQ(Run(kSizes), "0,16x129 16,16x129");
  struct Press {
    float x, y;
    const char* up;
    const char* down;
  } presses[] = {{8, 121, "0", "50"}, {8, 8, "100", "50"}, {24, 36.25f, "100", "25"}};
  for (const Press& press : presses) {
    SCOPED_TRACE(testing::Message() << press.x << ", " << press.y);
    Mouse(runtime_base::kInputButtonDown, press.x, press.y);
    Mouse(runtime_base::kInputButtonUp, press.x, press.y);
    EXPECT_EQ(Run("document.getElementById('up').value"), press.up);
    EXPECT_EQ(Run("document.getElementById('down').value"), press.down);
  }
}

// Held, a spin button steps again after the initial delay and then at the steady rate, on the
// page's timers (the test's clock); with the pointer off the held button the press waits, and the
// release, or leaving the field, ends it. Each step is the user's: an input event each.
TEST_F(EnginePageMouseInputTest, HoldingASpinButtonRepeatsItsStepUntilTheRelease) {
  Commit(
      "<style>body { margin: 0 } input { display: block; width: 100px; height: 20px;"
      " padding: 0 }</style><input id=n type=number value=5><script>var inputs = 0;"
      " document.getElementById('n').oninput = () => ++inputs;</script>");
  const base::Duration kDelay = HoldRepeatTimer::kInitialDelay;
  const base::Duration kRate = HoldRepeatTimer::kRepeatInterval;
  const base::Duration kTick = base::Duration::FromMilliseconds(1);
  struct Step {
    int32_t kind;  // -1: no input, only time passes
    float x, y;
    base::Duration wait;
    const char* value;
  } steps[] = {
      {runtime_base::kInputButtonDown, 90, 5, {}, "6"},
      {-1, 0, 0, kDelay - kTick, "6"},
      {-1, 0, 0, kTick, "7"},
      {-1, 0, 0, kRate * 3, "10"},
      {runtime_base::kInputPointerMove, 90, 15, kRate * 2, "10"},  // on the other button
      {runtime_base::kInputPointerMove, 40, 5, kRate * 2, "10"},   // on the text
      {runtime_base::kInputPointerMove, 90, 5, kRate, "11"},       // back
      {runtime_base::kInputButtonUp, 90, 5, kDelay * 2, "11"},
      {runtime_base::kInputButtonDown, 90, 15, {}, "10"},
      {-1, 0, 0, kDelay, "9"},
      {runtime_base::kInputPointerMove, 300, 300, kDelay * 2, "9"},  // out of the field
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.kind << " at " << step.x << ", " << step.y << " then "
                                    << step.wait.ToMicroseconds() << " us");
    if (step.kind >= 0) Mouse(step.kind, step.x, step.y);
    runner_->AdvanceBy(step.wait);
    EXPECT_EQ(Run("document.getElementById('n').value"), step.value);
  }
  EXPECT_EQ(Run("inputs"), "8");
  // Let go outside, the field draws neither button held.
  Mouse(runtime_base::kInputButtonUp, 300, 300);
  Element* field = MainInProcessFrame()->document()->GetElementById(InternedString("n"));
  runtime_base::ControlState state;
  ASSERT_TRUE(field->GetLayoutNode() != nullptr &&
              ControlPaintStateOf(*field->GetLayoutNode(), &state));
  EXPECT_EQ(state.spin_pressed, 0);
}

// Two iframes side by side, each 100 x 100 at the top; each child document logs its events.
std::string TwoFrames() {
  std::string child =
      std::string("<body style=margin:0><div id=inside style=height:100px></div>") + kLogger;
  std::string quoted;
  for (char c : child) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
  const std::string frame = "<iframe srcdoc=\"" + quoted + "\"></iframe>";
  return "<style>body { margin: 0 } iframe { display: block; float: left; width: 100px;"
         " height: 100px; border: 0 }</style>" +
         frame + frame + kLogger;
}

TEST_F(EnginePageMouseInputTest, APressInAnIframeReachesItsDocumentAndItsReleaseFollows) {
  Commit(TwoFrames());
  InProcessFrame* first = Child(0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->document(), nullptr);
  // The child handled nothing itself; the parent answers that the engine did.
  EXPECT_EQ(Mouse(runtime_base::kInputButtonDown, 50, 50), kInputHandledByEngine);
  EXPECT_EQ(RunInFrame(first, "log.join(' | ')"),
            "mouseover inside | mouseenter HTML | mouseenter BODY | mouseenter inside | "
            "mousedown inside");
  // The child still captures dragging, so the parent sends what follows to the iframe.
  FrameEventHandler& parent = MainInProcessFrame()->event_handler();
  ASSERT_NE(parent.capture_node(), nullptr);
  EXPECT_EQ(Utf8(parent.capture_node()->nodeName()), "IFRAME");
  // The parent's own document hears only the boundary events at the iframe; no click.
  EXPECT_EQ(Mouse(runtime_base::kInputButtonUp, 50, 50), kInputHandledByEngine);
  EXPECT_EQ(RunInFrame(first, "log.slice(5).join(' | ')"), "mouseup inside | click inside");
  EXPECT_EQ(Run("log.join(' | ')"), "");
  // The next press clears the capture the child's press made.
  Mouse(runtime_base::kInputButtonDown, 300, 300);
  EXPECT_EQ(parent.capture_node(), nullptr);
}

TEST_F(EnginePageMouseInputTest, MovingIntoASiblingIframeLeavesTheFirstOne) {
  Commit(TwoFrames());
  InProcessFrame* first = Child(0);
  InProcessFrame* second = Child(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Move(50, 50);
  EXPECT_EQ(Run("log.splice(0).join(' | ')"),
            "mouseover IFRAME | mouseenter HTML | mouseenter BODY | mouseenter IFRAME");
  RunInFrame(first, "log.length = 0");
  Move(150, 50);
  EXPECT_EQ(RunInFrame(first, "log.join(' | ')"),
            "mouseout inside | mouseleave inside | mouseleave BODY | mouseleave HTML");
  EXPECT_EQ(RunInFrame(second, "log.join(' | ')"),
            "mouseover inside | mouseenter HTML | mouseenter BODY | mouseenter inside");
  EXPECT_EQ(MainInProcessFrame()->event_handler().last_subframe_under_mouse(), second);
  // A hit test asked of the child is answered from the local root at the same place.
  HitTestResult in_child =
      second->event_handler().HitTestAtPoint(SubpixelPair::FromInt(10, 10), kHitTestReadOnly, {});
  HitTestResult in_root = MainInProcessFrame()->event_handler().HitTestAtPoint(
      SubpixelPair::FromInt(110, 10), kHitTestReadOnly, {});
  EXPECT_EQ(in_child.inner_node(), in_root.inner_node());
  EXPECT_NE(in_root.inner_node(), nullptr);
}

TEST_F(EnginePageMouseInputTest, AFocusedElementThatCanNoLongerTakeFocusIsBlurred) {
  Commit(
      "<style>body { margin: 0 } input { display: block; width: 100px; height: 20px;"
      " border: 0 }</style><input id=a><script>var blurs = 0;"
      " document.getElementById('a').addEventListener('blur', () => ++blurs)</script>");
  Mouse(runtime_base::kInputButtonDown, 10, 10);
  Mouse(runtime_base::kInputButtonUp, 10, 10);
  ASSERT_EQ(Run("document.activeElement.id"), "a");
  // The style update that hides it starts the timer; the blur comes in a task of its own.
  EXPECT_EQ(Run("const a = document.getElementById('a'); a.style.display = 'none';"
                " getComputedStyle(a).display + ' ' + document.activeElement.id"),
            "none a");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("document.activeElement.nodeName"), "BODY");
}

TEST_F(EnginePageMouseInputTest, AHoveredElementThatLosesItsBoxHandsTheHoverOn) {
  Commit(
      "<!doctype html><style>body { margin: 0 } div { height: 50px }</style>"
      "<div id=top></div><div id=next></div>");
  Move(10, 10);
  ASSERT_EQ(Run("document.querySelector('#top').matches(':hover')"), "true");
  Run("document.getElementById('top').style.display = 'none'; document.body.offsetTop");
  runner_->RunUntilIdle();
  // The element below moved up under the still mouse.
  EXPECT_EQ(Run("document.querySelector('#next').matches(':hover')"), "true");
  EXPECT_EQ(Run("document.querySelector('#top').matches(':hover')"), "false");
}

TEST_F(EnginePageMouseInputTest, ScrollingUnderAStillMouseMovesTheHoverWithASyntheticMove) {
  Commit(
      "<!doctype html><style>body { margin: 0 } div { height: 100px }</style>"
      "<div id=first></div><div id=second></div><div style='height: 2000px'></div>"
      "<script>var moves = 0; document.addEventListener('mousemove', () => ++moves)</script>");
  Move(10, 50);
  ASSERT_EQ(Run("document.querySelector('#first').matches(':hover') + ' ' + moves"), "true 1");
  Run("window.scrollTo(0, 100)");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(500));
  EXPECT_EQ(Run("document.querySelector('#second').matches(':hover') + ' ' + moves"), "true 2");
}

TEST_F(EnginePageMouseInputTest, ListenersThatRemoveTheIframeUnderTheMouseEndTheInputSafely) {
  // The parent removes the first iframe when the mouse comes over it; the second iframe's
  // document removes its own iframe on mousedown.
  Commit(TwoFrames() +
         "<script>const frames = document.querySelectorAll('iframe');"
         " frames[0].addEventListener('mouseover', () => frames[0].remove());"
         " frames[1].contentDocument.addEventListener('mousedown', () => frames[1].remove())"
         "</script>");
  EXPECT_EQ(Move(50, 50), kInputNotHandled);
  EXPECT_EQ(Run("document.querySelectorAll('iframe').length"), "1");
  // The second iframe moved to the left edge.
  Mouse(runtime_base::kInputButtonDown, 50, 50);
  Mouse(runtime_base::kInputButtonUp, 50, 50);
  Move(60, 60);
  EXPECT_EQ(Run("document.querySelectorAll('iframe').length"), "0");
  EXPECT_EQ(MainInProcessFrame()->event_handler().last_subframe_under_mouse(), nullptr);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A page's middle-button autoscroll and the main frame's presses and releases, with the switch on
// and off: a press while it runs only ends it (no mousedown, no click); the middle button's own
// release lets it go on without the button; any release after that ends it.
TEST_F(EnginePageMouseInputTest, PressesAndReleasesEndOrCarryOnAMiddleButtonAutoscroll) {
  constexpr int32_t kOff = AutoscrollController::kNotRunning;
  constexpr int32_t kReleased = AutoscrollController::kMiddleAutoscrollReleased;
  constexpr int32_t kHeld = AutoscrollController::kMiddleAutoscrollHeld;
  struct Case {
    bool enabled;
    int32_t state;
    int32_t kind;
    int32_t button;
    int32_t state_after;
    const char* heard;
  };
  const Case cases[] = {
      {true, kHeld, runtime_base::kInputButtonDown, runtime_base::kMouseButtonLeft, kOff, ""},
      {true, kReleased, runtime_base::kInputButtonDown, runtime_base::kMouseButtonMiddle, kOff, ""},
      {true, kHeld, runtime_base::kInputButtonUp, runtime_base::kMouseButtonMiddle, kReleased,
       "mouseup box"},
      {true, kHeld, runtime_base::kInputButtonUp, runtime_base::kMouseButtonLeft, kHeld,
       "mouseup box"},
      {true, kReleased, runtime_base::kInputButtonUp, runtime_base::kMouseButtonLeft, kOff,
       "mouseup box"},
      {true, kOff, runtime_base::kInputButtonDown, runtime_base::kMouseButtonLeft, kOff,
       "mousedown box"},
      // Off, the autoscroll's state is left alone and presses go on as usual.
      {false, kHeld, runtime_base::kInputButtonDown, runtime_base::kMouseButtonLeft, kHeld,
       "mousedown box"},
      {false, kHeld, runtime_base::kInputButtonUp, runtime_base::kMouseButtonMiddle, kHeld,
       "mouseup box"},
  };
  Commit(std::string("<!doctype html><style>body { margin: 0 } #box { width: 100px; height: 100px"
                     " }</style><div id=box></div>") +
         kLogger);
  AutoscrollController& autoscroll = MainInProcessFrame()->page()->autoscroll_controller();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.enabled << " " << c.state << " " << c.kind << " " << c.button);
    MiddleClickAutoscroll::Enabled() = c.enabled;
    Move(50, 50);
    Run("log = []");
    autoscroll.SetStateForTesting(c.state);
    const int32_t result = view_->HandleMouseInput(
        runtime_base::MakeNativeMouseInput(c.kind, 50, 50, 50, 50, c.button, 1, 0, 1000.0));
    EXPECT_EQ(autoscroll.state(), c.state_after);
    EXPECT_EQ(Run("log.join(' | ')"), c.heard);
    if (c.heard[0] == '\0') {
      EXPECT_EQ(result, kInputHandledSuppressed);
    }
    autoscroll.Stop();
    // Whatever the case left pressed is let go.
    (void)view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
        runtime_base::kInputButtonUp, 50, 50, 50, 50, c.button, 1, 0, 1000.0));
  }
  MiddleClickAutoscroll::Enabled() = false;
}

}  // namespace
}  // namespace engine
