// The page's handler-class registry as page scripts drive it: listeners added and removed on
// elements and the window reach the registry, which tells the page's client only when a class
// turns empty or non-empty.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_handler_class_registry.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

class RecordingRegistryClient final : public EventHandlerClassRegistryClient {
 public:
  void SetHasScrollEventHandlers(InProcessFrame*, bool has_handlers) override {
    calls.push_back(std::string("scroll:") + (has_handlers ? "1" : "0"));
  }
  void SetEventListenerProperties(InProcessFrame*, int32_t kind, int32_t properties) override {
    calls.push_back("kind" + std::to_string(kind) + ":" + std::to_string(properties));
  }
  void TouchEventTargetRectsDidChange(InProcessFrame*) override { calls.push_back("touch-rects"); }

  std::string Take() {
    std::string out;
    for (const std::string& call : calls) out += (out.empty() ? "" : " ") + call;
    calls.clear();
    return out;
  }
  std::vector<std::string> calls;
};

class EventHandlerRegistryInFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    frame_ = NewFrame("https", "a.example");
    frame_->LoadHtml("https://a.example/",
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                     "<!doctype html><body><div id=a></div><div id=b></div>"
                     "<script>var a = document.documentElement.lastChild.firstChild;"
                     "var b = a.nextSibling; function f() {} function g() {}</script>");
    registry_ = std::make_unique<EventHandlerClassRegistry>(frame_, &client_);
  }
  void TearDown() override {
    registry_.reset();
    FrameTest::TearDown();
    UninstallFrameHtmlHooks();
  }

  std::string Run(const std::string& source) {
    RunInFrame(frame_, source);
    return client_.Take();
  }

  InProcessFrame* frame_ = nullptr;
  RecordingRegistryClient client_;
  std::unique_ptr<EventHandlerClassRegistry> registry_;
};

TEST_F(EventHandlerRegistryInFrameTest, AClassIsReportedOnlyWhenItTurnsEmptyOrNonEmpty) {
  // Two blocking wheel listeners on one target: one target, one report.
  EXPECT_EQ(Run("a.addEventListener('wheel', f); a.addEventListener('mousewheel', g)"), "kind1:2");
  EXPECT_EQ(Run("a.removeEventListener('wheel', f)"), "");
  // A passive one elsewhere: both kinds of wheel listener now.
  EXPECT_EQ(Run("b.addEventListener('wheel', f, {passive: true})"), "kind1:3");
  EXPECT_EQ(Run("a.removeEventListener('mousewheel', g)"), "kind1:1");
  // Scroll listeners, here on the window.
  EXPECT_EQ(Run("addEventListener('scroll', f)"), "scroll:1");
  EXPECT_EQ(Run("removeEventListener('scroll', f)"), "scroll:0");
  EXPECT_EQ(Run("a.addEventListener('click', f)"), "");
}

TEST_F(EventHandlerRegistryInFrameTest, EveryNewBlockingTouchTargetTellsTheScrollCoordinator) {
  EXPECT_EQ(Run("a.addEventListener('touchstart', f)"), "kind0:2 touch-rects");
  EXPECT_EQ(Run("b.addEventListener('touchmove', f)"), "touch-rects");
  EXPECT_EQ(Run("b.addEventListener('touchstart', g)"), "");
  // Pointer listeners count as passive touch listeners, whatever they asked.
  EXPECT_EQ(Run("a.addEventListener('pointerdown', f, {passive: false})"), "kind0:3");
  EXPECT_EQ(Run("a.addEventListener('touchend', f)"), "kind2:2");
}

TEST_F(EventHandlerRegistryInFrameTest, ADetachedDocumentLeavesItsWindowsTargets) {
  Run("a.addEventListener('scroll', f); addEventListener('wheel', f);"
      "b.addEventListener('wheel', g)");
  WindowObject* window = frame_->window();
  registry_->DocumentDetached(frame_->document());
  EXPECT_EQ(registry_->CountOf(kWheelBlockingHandlerClass, window), 1);
  EXPECT_FALSE(registry_->HasTargets(kScrollHandlerClass));
  EXPECT_EQ(client_.Take(), "scroll:0");
  // Re-registering counts a target's listeners again.
  registry_->RemoveTarget(window);
  EXPECT_EQ(client_.Take(), "kind1:0");
  registry_->ReregisterAllListeners(window);
  EXPECT_EQ(registry_->CountOf(kWheelBlockingHandlerClass, window), 1);
  EXPECT_EQ(client_.Take(), "kind1:2");
}

TEST_F(EventHandlerRegistryInFrameTest, AChildFramesTargetsCountInItsPageAndLeaveWithItsParent) {
  InProcessFrame* child = NewFrame("https", "a.example", frame_);
  RunInFrame(child,
             "addEventListener('wheel', function () {});"
             "document.addEventListener('scroll', function () {})");
  EXPECT_EQ(client_.Take(), "kind1:2 scroll:1");
  // Detaching the parent's document removes the child document's nodes, not the child window.
  registry_->DocumentDetached(frame_->document());
  EXPECT_EQ(client_.Take(), "scroll:0");
  EXPECT_EQ(registry_->CountOf(kWheelBlockingHandlerClass, child->window()), 1);
  // A detached frame's window leaves too.
  child->Detach();
  EXPECT_EQ(client_.Take(), "kind1:0");
}

}  // namespace
}  // namespace engine
