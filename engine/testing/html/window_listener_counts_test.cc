// The process's counts of windows listening for unload and for a main frame's beforeunload: what
// the platform and the embedder hear, and the uses the listeners count.

#include "engine/html/window_listener_counts.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

std::vector<int32_t>* g_platform_log = nullptr;

class RecordingEmbedder final : public WindowEmbedder {
 public:
  void TrackedListenersChanged(int32_t kind, bool present) override {
    log.push_back(kind * 10 + (present ? 1 : 0));
  }
  std::vector<int32_t> log;
};

class WindowListenerCountsTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    g_platform_log = &platform_;
    WindowListenerCountTable::SetPlatformObserver(
        [](int32_t argument) { g_platform_log->push_back(argument); });
  }
  void TearDown() override {
    WindowListenerCountTable::SetPlatformObserver(nullptr);
    g_platform_log = nullptr;
    RenderedFrameTest::TearDown();
  }
  std::vector<int32_t> platform_;
};

TEST_F(WindowListenerCountsTest, OnlyTheFirstAndLastListeningWindowAreAnnounced) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  RecordingEmbedder embedder;
  frame->window()->set_embedder(&embedder);
  WindowListenerCountTable& unload = WindowListenerCountTable::Unload();
  ASSERT_TRUE(unload.empty());
  RunInFrame(frame,
             "var f = () => {}, g = () => {};"
             "addEventListener('unload', f); addEventListener('unload', g);");
  EXPECT_EQ(unload.Count(frame->window()), 2);
  EXPECT_EQ(platform_, std::vector<int32_t>{kTrackedListenersAppeared});
  EXPECT_EQ(embedder.log, std::vector<int32_t>{kUnloadListenerKind * 10 + 1});
  EXPECT_GT(frame->document()->FeatureUseCount(kUnloadListenerFeature), 0);
  RunInFrame(frame, "removeEventListener('unload', f)");
  EXPECT_EQ(platform_.size(), 1u);
  RunInFrame(frame, "removeEventListener('unload', g); removeEventListener('unload', g)");
  EXPECT_TRUE(unload.empty());
  EXPECT_EQ(platform_, (std::vector<int32_t>{kTrackedListenersAppeared, kTrackedListenersGone}));
  EXPECT_EQ(embedder.log,
            (std::vector<int32_t>{kUnloadListenerKind * 10 + 1, kUnloadListenerKind * 10}));
  frame->window()->set_embedder(nullptr);
}

TEST_F(WindowListenerCountsTest, AChildFramesBeforeUnloadListenerOnlyCountsItsUse) {
  InProcessFrame* top = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "a.example", top);
  WindowListenerCountTable& before_unload = WindowListenerCountTable::MainFrameBeforeUnload();
  RunInFrame(child, "addEventListener('beforeunload', () => {})");
  EXPECT_TRUE(before_unload.empty());
  EXPECT_GT(child->document()->FeatureUseCount(kChildFrameBeforeUnloadListenerFeature), 0);
  EXPECT_GT(child->document()->FeatureUseCount(kBeforeUnloadListenerFeature), 0);
  RunInFrame(top, "addEventListener('beforeunload', () => {})");
  EXPECT_EQ(before_unload.Count(top->window()), 1);
  EXPECT_EQ(top->document()->FeatureUseCount(kChildFrameBeforeUnloadListenerFeature), 0);
  // A window that goes leaves the table, whatever its count.
  WindowListenerCountTable::RemoveWindow(top->window());
  EXPECT_TRUE(before_unload.empty());
}

// The before-unload event reaches the window's listeners with the document as its target; a
// listener that cancels it asks the user, and a refusal keeps the page.
TEST_F(WindowListenerCountsTest, BeforeUnloadTargetsTheDocumentAtTheWindowsListeners) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  frame->LoadHtml("https://a.example/",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                  "<body><script>var seen = [];"
                  "addEventListener('beforeunload', (e) => {"
                  "  seen.push(e.target === document, e.currentTarget === window, e.eventPhase);"
                  "  e.preventDefault(); });</script>");
  int asked = 0;
  bool did_ask = false;
  const bool proceed = frame->document()->DispatchBeforeUnloadEvent(
      [&](bool) { return ++asked, false; }, /*is_reload=*/false, &did_ask);
  EXPECT_FALSE(proceed);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(RunInFrame(frame, "seen.join()"), "true,true,2");
  EXPECT_EQ(frame->document()->load_event_progress(), kBeforeUnloadCompleted);
}

// A window's console is its frame's while the frame is in a page: gone once the frame lets the
// window go.
class WindowFrameConsoleTest : public RenderedFrameTest {};

TEST_F(WindowFrameConsoleTest, TheFrameConsoleGoesWithTheFrame) {
  ShowPage("<p>x</p>");
  WindowObject* window = frame_->window();
  EXPECT_NE(window->FrameConsole(), nullptr);
  window->ResetForDetach();
  window->ClearFrameLink();
  EXPECT_EQ(window->FrameConsole(), nullptr);
}

}  // namespace
}  // namespace engine
