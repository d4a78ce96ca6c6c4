// document.open from script: reopening another frame's document makes it take the URL of the
// calling script's document; three arguments open a window through the frame's global.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using DocumentOpenFrameTest = RenderedFrameTest;

TEST_F(DocumentOpenFrameTest, AReopenedChildDocumentTakesTheCallersUrl) {
  ShowPage("<!doctype html><p>parent</p>");
  InProcessFrame* child = NewFrame("https", "a.example", frame_);
  child->LoadHtml("https://a.example/child",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                  "<!doctype html><p>child</p>");
  runner_->RunUntilIdle();
  ASSERT_EQ(child->document()->url(), "https://a.example/child");
  // The child's document as the parent's script sees it.
  DefineInFrame(frame_, "childDocument", [child](const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    info.GetReturnValue().Set(
        WrapNative(child->document(), isolate->GetCurrentContext()->Global(), isolate));
  });
  EXPECT_EQ(Run("const d = childDocument(); d.open() === d"), "true");
  EXPECT_EQ(child->document()->url(), frame_->document()->url());
}

TEST_F(DocumentOpenFrameTest, ThreeArgumentsCallTheGlobalsOpen) {
  ShowPage("<!doctype html><p>page</p>");
  EXPECT_EQ(Run("window.open = function (...a) { return [this === window, ...a].join(); };"
                "document.open('u', 'n', 'f')"),
            "true,u,n,f");
  EXPECT_EQ(Run("window.open = 'no function';"
                "try { document.open('u', 'n', 'f'); 'no throw' } catch (e) { e.name }"),
            "TypeError");
  // The document was not reopened by either call.
  EXPECT_EQ(Run("document.body.textContent"), "page");
}

}  // namespace
}  // namespace engine
