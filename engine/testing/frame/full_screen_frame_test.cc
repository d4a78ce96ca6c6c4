// Full-screen mode as a page's scripts see it in a frame with a view: the document and element
// members, the events, the pseudo-classes, and the calls the view's page client hears.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/frame/page_client.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

// Runs full-screen requests and exits from page script against a client that only records what it
// is asked, so a test can look at the state between a request and its answer. The test stands in
// for the embedder by calling OnEnteredFullScreen or OnLeftFullScreen on the document's record.
// Three things are then compared: what script reads back, the events the page's own listeners
// logged, and the calls the client heard. The events need the task runner to run before they can
// be read.
class RecordingPageClient final : public PageClient {
 public:
  void EnterFullScreenForFrame(InProcessFrame*) override { calls.push_back("enter"); }
  void ExitFullScreenForFrame(InProcessFrame*) override { calls.push_back("exit"); }
  // Only whether each element is null is recorded, so going from one element to another reads
  // "changed element -> element" whichever two they are.
  void FullScreenElementChanged(InProcessFrame*, Element* from, Element* to) override {
    calls.push_back(std::string("changed ") + (from ? "element" : "none") + " -> " +
                    (to ? "element" : "none"));
  }
  std::vector<std::string> calls;
};

class FullScreenFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    InstallStyleDomHooks();
    handle_.Install(runner_);
    frame_ = NewFrame("https", "a.example");
    frame_->LoadHtml("https://a.example/",
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                     "<!doctype html><body><div id=d><span id=s></span></div><script>var log = [];"
                     "for (const t of ['fullscreenchange', 'fullscreenerror'])"
                     "  document.addEventListener(t, e => log.push(t + ' ' + e.target.id));"
                     "</script>");
    // Lets the load finish, so the view is built on the loaded document and the page's listeners
    // are in place before a test asks for anything.
    runner_->RunUntilIdle();
    view_ = std::make_unique<FrameView>(frame_, frame_->document());
    view_->set_page_client(&client_);
    frame_->document()->Initialize();
  }
  void TearDown() override {
    // The view goes before the document it shows. It also holds a pointer to client_, which is
    // declared after view_ and would otherwise be destroyed first.
    view_.reset();
    if (frame_ != nullptr) frame_->document()->TearDown();
    FrameTest::TearDown();
    UninstallStyleDomHooks();
    UninstallFrameHtmlHooks();
    handle_.Remove();
  }
  std::string Run(const std::string& script) { return RunInFrame(frame_, script); }
  // Pending tasks run first so queued events reach the listeners. splice(0) also empties the log,
  // so each call gives only the events since the last one.
  std::string Log() {
    runner_->RunUntilIdle();
    return Run("log.splice(0).join(' | ')");
  }
  DocumentFullScreenRecord* Record() {
    return DocumentFullScreenRecord::FromIfExists(*frame_->document());
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<FrameView> view_;
  RecordingPageClient client_;
};

TEST_F(FullScreenFrameTest, AScriptRequestOutsideAUserGestureIsRefusedWithTheErrorEvent) {
  EXPECT_EQ(Run("document.fullscreenEnabled + ' ' + document.fullscreenElement"), "true null");
  EXPECT_EQ(Run("document.getElementById('d').requestFullscreen(); document.fullscreenElement"),
            "null");
  EXPECT_EQ(Log(), "fullscreenerror d");
  EXPECT_TRUE(client_.calls.empty());
}

TEST_F(FullScreenFrameTest, AGestureRequestReachesThePageClientAndItsAnswersShowTheElement) {
  {
    UserActivationScope gesture(frame_);
    Run("document.getElementById('d').requestFullscreen()");
  }
  // The client has been asked but has not answered: script already sees d as the element, while
  // vendorIsFullScreen is still false and no event has come.
  EXPECT_EQ(client_.calls, std::vector<std::string>({"enter"}));
  EXPECT_EQ(Run("document.fullscreenElement.id + ' ' + document.vendorIsFullScreen"), "d false");
  EXPECT_EQ(Log(), "");

  Record()->OnEnteredFullScreen();
  EXPECT_EQ(Log(), "fullscreenchange d");
  EXPECT_EQ(Run("const d = document.getElementById('d');"
                "[document.vendorCurrentFullScreenElement.id, d.matches(':full-screen'),"
                " d.matches(':fullscreen'), document.body.matches(':full-screen-ancestor'),"
                " document.body.matches(':full-screen')].join(' ')"),
            "d true true true false");

  Run("document.exitFullscreen()");
  // The change call was not there after the request; it came with the entering answer, ahead of
  // the exit.
  EXPECT_EQ(client_.calls, std::vector<std::string>({"enter", "changed none -> element", "exit"}));
  Record()->OnLeftFullScreen();
  EXPECT_EQ(Log(), "fullscreenchange d");
  EXPECT_EQ(Run("document.fullscreenElement + ' ' + document.body.matches("
                "':full-screen-ancestor')"),
            "null false");
}

// Removing the element shown over another one shows the one below again, restyled at once,
// while the removal is still being made.
TEST_F(FullScreenFrameTest, RemovingTheShownElementShowsTheOneBelowIt) {
  // d is shown first, then its child s over it. Each request has a gesture and an answer of its
  // own.
  for (const char* id : {"d", "s"}) {
    UserActivationScope gesture(frame_);
    Run(std::string("document.getElementById('") + id + "').requestFullscreen()");
    Record()->OnEnteredFullScreen();
  }
  EXPECT_EQ(Log(), "fullscreenchange d | fullscreenchange s");
  EXPECT_EQ(Run("const s = document.getElementById('s'); s.parentNode.removeChild(s);"
                "document.fullscreenElement.id + ' ' +"
                "document.vendorCurrentFullScreenElement.id + ' ' +"
                "document.getElementById('d').matches(':full-screen')"),
            "d d true");
  // One change event, at the element shown again.
  EXPECT_EQ(Log(), "fullscreenchange d");
}

// A short timeout set in answer to a gesture may still show an element; a long one may not.
TEST_F(FullScreenFrameTest, AShortTimeoutSetDuringAGestureMayStillRequestIt) {
  {
    UserActivationScope gesture(frame_);
    Run("setTimeout(() => document.getElementById('s').requestFullscreen(), 1500);"
        "setTimeout(() => document.getElementById('d').requestFullscreen(), 100);");
  }
  // The gesture scope has closed by the time either timer fires. At 200 ms only the 100 ms timer
  // has run, so d is asked for.
  runner_->AdvanceBy(base::Duration::FromMilliseconds(200));
  EXPECT_EQ(client_.calls, std::vector<std::string>({"enter"}));
  EXPECT_EQ(Run("document.fullscreenElement.id"), "d");
  // Now 2200 ms in, the 1500 ms timer has run too. Its request for s ends in the error event, and
  // the client hears no second enter.
  runner_->AdvanceBy(base::Duration::FromMilliseconds(2000));
  EXPECT_EQ(Log(), "fullscreenchange d | fullscreenerror s");
  EXPECT_EQ(client_.calls, std::vector<std::string>({"enter"}));
}

}  // namespace
}  // namespace engine
