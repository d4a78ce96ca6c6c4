// Mouse events in a laid-out page: the offset position inside the target's padding box, the
// simulated click of click(), and the legacy initMouseEvent.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class MouseEventPositionsTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    ShowPage(
        "<!doctype html><style>body { margin: 0 } #t { display: block; margin: 30px 0 0 20px;"
        " border: 5px solid black; padding: 3px; width: 100px; height: 50px }</style>"
        "<div id=t></div>");
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    context->Global()
        ->Set(context, EngineStringFromText(isolate(), "MouseEvent"),
              CreateInterfaceObject(isolate(), &MouseEvent::kWrapperTypeRecord))
        .Check();
  }
};

TEST_F(MouseEventPositionsTest, TheOffsetIsInsideTheTargetsPaddingBox) {
  // The border box starts at (20, 30) with a 5-pixel border: the padding box at (25, 35).
  EXPECT_EQ(Run("var e = new MouseEvent('click', {clientX: 40.4, clientY: 45});"
                "t.dispatchEvent(e); [e.offsetX, e.offsetY, e.pageX, e.layerX].join()"),
            "15,10,40.4,40.4");
  // Dispatched again elsewhere, the position is computed for the new target: the body, whose box
  // starts 30 pixels down (the div's top margin collapses through it).
  EXPECT_EQ(Run("document.body.dispatchEvent(e); [e.offsetX, e.offsetY].join()"), "40,15");
  // A target that is no node leaves the offset at the page position.
  EXPECT_EQ(Run("var w = new MouseEvent('x', {clientX: 7, clientY: 8}); window.dispatchEvent(w);"
                "[w.offsetX, w.offsetY].join()"),
            "7,8");
}

TEST_F(MouseEventPositionsTest, ClickDispatchesOneUntrustedSimulatedClick) {
  EXPECT_EQ(Run("var log = [];"
                "t.addEventListener('click', (e) => {"
                "  log.push([e.isTrusted, e instanceof MouseEvent, e.bubbles, e.cancelable,"
                "            e.composed, e.offsetX, e.screenX, e.detail].join());"
                "  t.click();"  // a click while its own runs does nothing
                "});"
                "t.click(); t.click(); log.join(' ')"),
            "false,true,true,true,true,0,0,0 false,true,true,true,true,0,0,0");
}

TEST_F(MouseEventPositionsTest, InitMouseEventSetsEverythingButNotWhileDispatched) {
  EXPECT_EQ(
      Run("var e = new MouseEvent('a', {buttons: 3});"
          "e.initMouseEvent('b', true, false, window, 2, 3, 4, 5, 6, true, false, true, false,"
          "                 1, t);"
          "[e.type, e.bubbles, e.cancelable, e.view === window, e.detail, e.screenX,"
          " e.screenY, e.clientX, e.pageY, e.ctrlKey, e.altKey, e.shiftKey, e.metaKey,"
          " e.button, e.buttons, e.relatedTarget === t].join()"),
      "b,true,false,true,2,3,4,5,6,true,false,true,false,1,0,true");
  EXPECT_EQ(Run("var seen;"
                "t.addEventListener('b', (ev) => { ev.initMouseEvent('c', false, false); "
                "seen = ev.type + ev.bubbles; });"
                "t.dispatchEvent(e); seen"),
            "btrue");
  EXPECT_EQ(Run("try { e.initMouseEvent('d', true, true, {}); 'no' } catch (x) { x.name }"),
            "TypeError");
}

}  // namespace
}  // namespace engine
