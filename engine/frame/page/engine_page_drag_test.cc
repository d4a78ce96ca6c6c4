// Drags of draggable content in a running page: the threshold, dragstart and its cancellation,
// the target side's events in order, drags over iframes and cancelled drops.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"

namespace engine {
namespace {

// A 200 x 100 iframe whose body logs at the top, then rows of 50 px: a draggable source and two
// targets.
constexpr char kDragPage[] =
    "<!doctype html><style>body { margin: 0 } div { height: 50px } iframe { display: block;"
    " border: 0; width: 200px; height: 100px }</style>"
    "<script>var log = [];"
    "for (const t of ['dragstart', 'drag', 'dragenter', 'dragover', 'dragleave', 'drop',"
    " 'dragend', 'click']) addEventListener(t, e => log.push(e.type + ' ' + e.target.id));"
    "</script><iframe id=f srcdoc=\"<script>var log = []; for (const t of ['dragenter',"
    " 'dragover', 'dragleave', 'drop']) addEventListener(t, e => log.push(e.type + ' ' +"
    " e.target.nodeName))</script><body style='margin: 0; height: 100px'>\"></iframe>"
    "<div id=source draggable=true>drag me</div><div id=one></div><div id=two></div>";

class EnginePageDragTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit(kDragPage);
  }
  static runtime_base::NativeMouseInput Mouse(int32_t kind, float x, float y) {
    return runtime_base::MakeNativeMouseInput(kind, x, y, x, y, runtime_base::kMouseButtonLeft, 1,
                                              runtime_base::kModifierLeftButton, 1000.0);
  }
  FrameEventHandler& handler() { return MainInProcessFrame()->event_handler(); }
  // A move with the button held, as the mouse road hands it to the drag code.
  InputEventResult PressedMove(float x, float y) {
    runtime_base::NativeMouseInput move = Mouse(runtime_base::kInputPointerMove, x, y);
    return handler().mouse().HandlePressedMove(
        PerformMouseHitTestInFrame(*MainInProcessFrame(), kHitTestMove, move));
  }
  void DragTo(float x, float y) {
    (void)handler().UpdateDragTarget(Mouse(runtime_base::kInputPointerMove, x, y));
  }
  std::string Log(const char* frame = "") {
    return RunInFrame(MainInProcessFrame(), std::string(frame) + "log.splice(0).join(' | ')");
  }
};

TEST_F(EnginePageDragTest, ADragPastTheThresholdRunsItsEventsInOrderAndNeverClicks) {
  view_->HandleMouseInput(Mouse(runtime_base::kInputButtonDown, 10, 110));
  // Three pixels in either direction are not yet a drag.
  EXPECT_EQ(PressedMove(13, 113), kInputHandledByEngine);
  EXPECT_EQ(Log(), "");
  // Four are.
  EXPECT_EQ(PressedMove(10, 114), kInputHandledByEngine);
  EXPECT_EQ(Log(), "dragstart source");
  EXPECT_EQ(handler().mouse().drag_data_access(), MouseInputHandler::kDragDataReadOnly);

  DragTo(10, 170);  // onto one: drag at the source, then dragenter
  DragTo(10, 172);  // the same element: dragover alone the first time
  DragTo(10, 174);  // later moves: drag and dragover
  DragTo(10, 220);  // onto two: dragenter there before dragleave at one
  EXPECT_EQ(Log(),
            "drag source | dragenter one | dragover one | drag source | dragover one | "
            "drag source | dragenter two | dragleave one");
  EXPECT_EQ(handler().PerformDrop(Mouse(runtime_base::kInputButtonUp, 10, 220)), kInputNotHandled);
  handler().EndDragSource(Mouse(runtime_base::kInputButtonUp, 10, 220));
  view_->HandleMouseInput(Mouse(runtime_base::kInputButtonUp, 10, 220));
  EXPECT_EQ(Log(), "drop two | dragend source");
  EXPECT_EQ(handler().drag_target(), nullptr);
}

TEST_F(EnginePageDragTest, ACancelledDragstartRevokesDataAccess) {
  RunInFrame(MainInProcessFrame(), "addEventListener('dragstart', e => e.preventDefault())");
  view_->HandleMouseInput(Mouse(runtime_base::kInputButtonDown, 10, 110));
  EXPECT_EQ(PressedMove(30, 110), kInputHandledByEngine);
  EXPECT_EQ(Log(), "dragstart source");
  EXPECT_EQ(handler().mouse().drag_data_access(), MouseInputHandler::kDragDataNoAccess);
  EXPECT_EQ(handler().mouse().drag_source(), nullptr);
}

TEST_F(EnginePageDragTest, ADragOverAnIframeGoesToTheChildNeverToItsOwner) {
  view_->HandleMouseInput(Mouse(runtime_base::kInputButtonDown, 10, 110));
  ASSERT_EQ(PressedMove(30, 110), kInputHandledByEngine);
  Log();
  // The drag source is the parent's: the child's first target sends drag there.
  DragTo(10, 20);
  DragTo(10, 22);
  EXPECT_EQ(Log(), "drag source");
  EXPECT_EQ(Log("frames[0]."), "dragenter BODY | dragover BODY");

  // Cancelled: the child's target hears dragleave; targets and capture are gone.
  handler().CancelDrop(Mouse(runtime_base::kInputPointerMove, 10, 172));
  EXPECT_EQ(Log("frames[0]."), "dragleave BODY");
  EXPECT_EQ(Log(), "drag source");
  EXPECT_EQ(handler().drag_target(), nullptr);
  EXPECT_EQ(handler().capture_node(), nullptr);
}

}  // namespace
}  // namespace engine
