// Pointer events in a page: the mouse as pointer (pointerdown with the mouse's id and type, then
// its compatibility mouse event), capture asked for by setPointerCapture routing later moves to
// the capturing element with got- and lostpointercapture, capture requests and releases, a
// captured element that leaves its document, and a cancelled pointerdown holding back the mouse
// events until the pointer goes up.

#include "engine/frame/input/pointer_input_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

class PointerInputPageTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit(
        "<div id=a style='height: 50px'></div><div id=b style='height: 50px'></div>"
        "<script>var heard = [];"
        "for (const t of ['pointerdown', 'pointermove', 'pointerup', 'gotpointercapture',"
        "    'lostpointercapture', 'mousedown', 'mousemove', 'mouseup', 'pointerover',"
        "    'pointerenter'])"
        "  document.addEventListener(t, (e) => heard.push(e.type + '@' +"
        "      (e.target.id || e.target.nodeName)), true);</script>");
    ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  }
  std::string Run(const char* source) { return RunInFrame(MainInProcessFrame(), source); }
  Element* ById(const char* id) {
    return MainInProcessFrame()->document()->GetElementById(InternedString(id));
  }
  PointerInputHandler& pointers() { return MainInProcessFrame()->event_handler().pointer(); }
  // The mouse as pointer over `id` with the left button held (or not).
  int32_t Send(const char* type, const char* id, bool held) {
    int32_t kind = std::string(type) == "mousedown" ? runtime_base::kInputButtonDown
                   : std::string(type) == "mouseup" ? runtime_base::kInputButtonUp
                                                    : runtime_base::kInputPointerMove;
    runtime_base::NativeMouseInput input = runtime_base::MakeNativeMouseInput(
        kind, 10, 10, 10, 10, runtime_base::kMouseButtonLeft, 1,
        held ? runtime_base::kModifierLeftButton : 0, 1000.0);
    input.pointer_kind = kPointerTypeMouse;
    return pointers().SendMouseAsPointer(ById(id), RefString(), InternedString(type).string(),
                                         input, {});
  }
  // What was heard since the last call, without the boundary events.
  std::string Heard() {
    return Run("var h = heard.filter((x) => !/over|enter/.test(x)).join(); heard = []; h");
  }
};

TEST_F(PointerInputPageTest, APointerdownListenerSeesTheMouseAndCaptureRoutesLaterMoves) {
  Run("var seen = '';"
      "document.getElementById('a').addEventListener('pointerdown', (e) => {"
      "  seen = e.pointerId + ' ' + e.pointerType + ' ' + e.isPrimary;"
      "  e.target.setPointerCapture(e.pointerId);"
      "});");
  Send("mousedown", "a", true);
  EXPECT_EQ(Run("seen"), "1 mouse true");
  EXPECT_EQ(Heard(), "pointerdown@a,mousedown@a");
  // The move over b goes to a, after its gotpointercapture.
  Send("mousemove", "b", true);
  EXPECT_EQ(Heard(), "gotpointercapture@a,pointermove@a,mousemove@a");
  EXPECT_EQ(Run("document.getElementById('a').hasPointerCapture(1)"), "true");
  // The release ends the capture.
  Send("mouseup", "b", false);
  EXPECT_EQ(Heard(), "pointerup@a,mouseup@a,lostpointercapture@a");
  EXPECT_EQ(Run("document.getElementById('a').hasPointerCapture(1)"), "false");
  Send("mousemove", "b", false);
  EXPECT_EQ(Heard(), "pointermove@b,mousemove@b");
}

TEST_F(PointerInputPageTest, CaptureRequestsKeepTheLaterAndReleaseNeedsTheSameTarget) {
  // Without held buttons the request is ignored.
  Send("mousemove", "a", false);
  Run("document.getElementById('a').setPointerCapture(1)");
  EXPECT_EQ(pointers().pending_capture_target(1), nullptr);
  Send("mousedown", "a", true);
  Heard();
  Run("document.getElementById('a').setPointerCapture(1);"
      "document.getElementById('b').setPointerCapture(1);"
      "document.getElementById('a').releasePointerCapture(1);");
  EXPECT_EQ(pointers().pending_capture_target(1), ById("b"));
  Send("mousemove", "a", true);
  EXPECT_EQ(Heard(), "gotpointercapture@b,pointermove@b,mousemove@b");
  // Ids no pointer has are refused.
  EXPECT_EQ(Run("try { document.body.setPointerCapture(7); 'no' } catch (e) { e.name }"),
            "NotFoundError");
}

TEST_F(PointerInputPageTest, ACaptureTargetThatLeftItsDocumentLosesCaptureAtTheDocument) {
  Send("mousedown", "a", true);
  Run("document.getElementById('a').setPointerCapture(1)");
  Send("mousemove", "b", true);
  Heard();
  Run("document.addEventListener('lostpointercapture', (e) =>"
      "    heard.push('lost at ' + e.currentTarget.nodeName + ' for ' + e.target.nodeName));"
      "document.getElementById('a').remove()");
  Send("mousemove", "b", true);
  EXPECT_EQ(Heard(), "lostpointercapture@#document,lost at #document for #document,"
                     "pointermove@b,mousemove@b");
  // A pending request for an element that leaves is dropped.
  Run("document.getElementById('b').setPointerCapture(1); document.getElementById('b').remove()");
  EXPECT_EQ(pointers().pending_capture_target(1), nullptr);
}

TEST_F(PointerInputPageTest, ACancelledPointerdownHoldsBackMouseEventsUntilTheRelease) {
  Run("document.getElementById('a').addEventListener('pointerdown', (e) => e.preventDefault())");
  EXPECT_EQ(Send("mousedown", "a", true), kInputHandledByScript);
  EXPECT_TRUE(pointers().mouse_suppressed(kPointerTypeMouse));
  Send("mousemove", "a", true);
  EXPECT_EQ(Heard(), "pointerdown@a,pointermove@a");
  Send("mouseup", "a", false);
  EXPECT_FALSE(pointers().mouse_suppressed(kPointerTypeMouse));
  EXPECT_EQ(Heard(), "pointerup@a");
  Send("mousemove", "a", false);
  EXPECT_EQ(Heard(), "pointermove@a,mousemove@a");
}

TEST_F(PointerInputPageTest, AButtonLessMoveLiftsTheSuppressionOfMouseEvents) {
  Run("document.getElementById('a').addEventListener('pointerdown', (e) => e.preventDefault())");
  Send("mousedown", "a", true);
  EXPECT_TRUE(pointers().mouse_suppressed(kPointerTypeMouse));
  Send("mousemove", "a", false);
  EXPECT_FALSE(pointers().mouse_suppressed(kPointerTypeMouse));
  EXPECT_EQ(Heard(), "pointerdown@a,pointermove@a,mousemove@a");
}

TEST_F(PointerInputPageTest, BoundaryEventsFollowTheNodeUnderThePointer) {
  Send("mousemove", "a", false);
  Run("heard = []");
  Send("mousemove", "b", false);
  EXPECT_EQ(Run("heard.join()"), "pointerover@b,pointerenter@b,pointermove@b,mousemove@b");
}

// The host's road (the page view's mouse entry): one move gives pointermove then mousemove at the
// element under the mouse, and a capture taken at pointerdown steers the host's later moves and
// the release to the capturing element wherever the mouse is.
TEST_F(PointerInputPageTest, HostMovesComeAsPointerThenMouseAndFollowCapture) {
  Run("document.getElementById('a').addEventListener('pointerdown',"
      "    (e) => e.target.setPointerCapture(e.pointerId));");
  auto host = [&](int32_t kind, float y, bool held) {
    return view_->HandleMouseInput(
        runtime_base::MakeNativeMouseInput(kind, 10, y, 10, y, runtime_base::kMouseButtonLeft,
                                           kind == runtime_base::kInputPointerMove ? 0 : 1,
                                           held ? runtime_base::kModifierLeftButton : 0, 1000.0));
  };
  host(runtime_base::kInputPointerMove, 70, false);
  EXPECT_EQ(Heard(), "pointermove@b,mousemove@b");
  host(runtime_base::kInputPointerMove, 20, false);
  EXPECT_EQ(Heard(), "pointermove@a,mousemove@a");
  host(runtime_base::kInputButtonDown, 20, true);
  EXPECT_EQ(Heard(), "pointerdown@a,mousedown@a");
  // Over b, held: the move goes to a, after its gotpointercapture.
  host(runtime_base::kInputPointerMove, 70, true);
  EXPECT_EQ(Heard(), "gotpointercapture@a,pointermove@a,mousemove@a");
  host(runtime_base::kInputButtonUp, 70, false);
  EXPECT_EQ(Heard(), "pointerup@a,mouseup@a,lostpointercapture@a");
  // Once the capture is gone the mouse is b's again.
  host(runtime_base::kInputPointerMove, 72, false);
  EXPECT_EQ(Heard(), "pointermove@b,mousemove@b");
}

}  // namespace
}  // namespace engine
