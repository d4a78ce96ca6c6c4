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
#include "engine/frame/frame_html_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/html_style_element.h"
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

// Fixture that lays out kPage in an 800 x 600 view and sends native mouse input straight to the
// frame's event handler. The page's script records what it hears in `log`, which Log() reads back,
// so a test checks both the handler's return value and the events the page saw.
class FrameEventHandlerTest : public FrameTest {
 protected:
  // Order matters here: hooks, default sheets, fonts and the task runner are in place before the
  // page loads, and the view comes after the load because it is built on the loaded document.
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
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0), kPage);
    // The runner has a manual clock, so tasks posted by the load run only when the test drives
    // them.
    runner_->RunUntilIdle();
    view_ = std::make_unique<FrameView>(frame_, frame_->document());
    // This size bounds the hit tests: x from 0 to 799 and y from 0 to 599 are inside.
    view_->Resize({800, 600});
    // The document gets its layout tree once its frame has a view.
    frame_->document()->Initialize();
  }
  // Undoes SetUp roughly backwards. The view goes first, as it was built on the frame and its
  // document, and the hooks go only after the document and the base fixture are torn down.
  void TearDown() override {
    view_.reset();
    // The layout tree goes with the document's teardown, before the nodes are collected.
    Document* document = frame_->document();
    document->TearDown();
    // Drops the styles that elements keep outside the layout tree while the style hooks are still
    // installed.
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

  // The second position is offset on purpose: a press at (70, 45) also carries (170, 245), so a
  // logged 70,45 shows which pair clientX and clientY come from. The click count is fixed at 1,
  // and without a button no modifier is set either.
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
  FrameEventHandler& handler() { return frame_->event_handler(); }
  // splice(0) empties the array as it reads it, so each call returns only what was logged since
  // the last one, and "" if nothing was.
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
  // The box's own handler logs before the document's listener because the event bubbles up from
  // the box. The click follows mouseup and carries the same detail, 1.
  EXPECT_EQ(Log(),
            "box down 70,45 1 | mousedown DIV 70,45 1 | mouseup DIV 70,45 1 | box click 1 | "
            "click DIV 70,45 1");
}

// The box ends at y = 70, so (400, 500) lies below all content and the press falls back to the
// root element.
TEST_F(FrameEventHandlerTest, APressOutsideEveryBoxReachesTheRootElement) {
  EXPECT_EQ(Press(400, 500), kInputNotHandled);
  EXPECT_EQ(Log(), "mousedown HTML 400,500 1");
}

TEST_F(FrameEventHandlerTest, AReleaseElsewhereClicksTheCommonAncestorNotTheBox) {
  Press(70, 45);
  Release(400, 500);
  // The press hit DIV and the release HTML, whose nearest common ancestor is HTML. The click is
  // sent there, and no "box click" appears since events do not travel down to the box's handler.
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
  // With the box gone, the same point now hits HTML. The pressed node no longer shares an ancestor
  // with it, so mouseup is logged without a click.
  EXPECT_EQ(Log(), "box down 70,45 1 | mousedown DIV 70,45 1 | mouseup HTML 70,45 1");
}

TEST_F(FrameEventHandlerTest, ACancelledPressIsHandledByScriptAndCapturesNoDrag) {
  RunInFrame(frame_, "document.addEventListener('mousedown', e => e.preventDefault())");
  EXPECT_EQ(Press(70, 45), kInputHandledByScript);
  EXPECT_EQ(handler().mouse().flags() & kMouseCapturesDragging, 0u);
  // Cancelling the press stops the drag capture only; the button still counts as down until a
  // release.
  EXPECT_EQ(handler().mouse().flags() & kMousePressed, kMousePressed);
}

TEST_F(FrameEventHandlerTest, EveryReleaseEndsThePressEvenOneWithoutAButton) {
  constexpr uint32_t kPressState =
      kMousePressed | kMouseMayStartAutoscroll | kMouseCapturesDragging | kMouseMayStartDrag;
  EXPECT_EQ(Press(400, 500, kMouseButtonNone), kInputHandledSuppressed);
  EXPECT_EQ(Log(), "");
  Press(70, 45);
  // Makes sure the press set some of these flags, or the check for zero after the release would
  // prove nothing.
  ASSERT_NE(handler().mouse().flags() & kPressState, 0u);
  // A release without a button is suppressed, yet later moves must not act as drags.
  EXPECT_EQ(Release(70, 45, kMouseButtonNone), kInputHandledSuppressed);
  EXPECT_EQ(handler().mouse().flags() & kPressState, 0u);
}

TEST_F(FrameEventHandlerTest, FrameHitTestsStayInsideTheVisibleContent) {
  // Corner cases of the 800 x 600 view: the far edges are exclusive, so 799,599 hits but x = 800
  // or y = 600 does not, and neither does a negative coordinate.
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
    // Fatal rather than EXPECT, because the next line dereferences the node.
    ASSERT_NE(result.inner_node(), nullptr);
    EXPECT_EQ(Utf8(result.inner_node()->nodeName()), c.hit);
  }
}

}  // namespace
}  // namespace engine
