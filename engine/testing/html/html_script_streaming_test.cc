// The parser's classic scripts in a frame with background parsing: a large script is parsed on the
// streaming thread once its bytes arrive and runs when that parse came back, still before the
// markup after it; a small one runs as soon as it arrives.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "base/tasks/task_loop.h"
#include "engine/bindings/compilation/script_streamer.h"
#include "engine/bindings/compilation/script_streaming_thread.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/html_frame_hooks.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

int32_t Samples(const char* name, int32_t value) {
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
  return histogram == nullptr ? 0 : histogram->CopySamples()->GetCount(value);
}

class HtmlScriptStreamingTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
  }
  void TearDown() override {
    ShutdownScriptStreamingThread();
    FrameTest::TearDown();
    UninstallFrameHtmlHooks();
  }

  // A frame of https://a.example/ showing `markup`; its script fetches wait for Release.
  InProcessFrame* Load(const std::string& markup) {
    InProcessFrame* frame = NewFrame("https", "a.example");
    frame->set_script_fetcher(
        [this](const std::string& url, ScriptFetchCallback done) { held_[url] = std::move(done); });
    frame->LoadHtml("https://a.example/",
                    runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                    "<!doctype html><script>var log = [];</script>" + markup);
    return frame;
  }

  void Release(const std::string& url, const std::string& text) {
    auto held = held_.find(url);
    ASSERT_NE(held, held_.end()) << url;
    ScriptFetchCallback done = std::move(held->second);
    held_.erase(held);
    done(true, text);
  }

  static void RunTasks() {
    base::LoopRun idle;
    idle.StopWhenIdle();
    idle.Run();
  }

  std::string Log(InProcessFrame* frame) { return RunInFrame(frame, "log.join(' ')"); }

  std::map<std::string, ScriptFetchCallback> held_;
};

TEST_F(HtmlScriptStreamingTest, ALargeScriptRunsFromItsBackgroundParseBeforeTheMarkupAfterIt) {
  std::string big = "log.push('big:' + document.body.childNodes.length);\n";
  while (big.size() < kMinimumStreamingBytes + 100) big += "// padding of a large script\n";
  InProcessFrame* frame =
      Load("<body><script src=big.js></script><script>log.push('after')</script><p></p>");
  RunTasks();
  int32_t started = Samples(kStreamingStartedHistograms[kStreamingParsingBlocking], 1);

  Release("https://a.example/big.js", big);
  EXPECT_EQ(Samples(kStreamingStartedHistograms[kStreamingParsingBlocking], 1), started + 1);
  // The script waits for its background parse to come back.
  EXPECT_EQ(Log(frame), "");
  // The thread ends once its task ran, and the task's completion then waits on this thread.
  ShutdownScriptStreamingThread();
  RunTasks();
  EXPECT_EQ(Log(frame), "big:1 after");
}

TEST_F(HtmlScriptStreamingTest, ASmallScriptRunsAsSoonAsItArrives) {
  InProcessFrame* frame =
      Load("<body><script src=small.js></script><script>log.push('after')</script>");
  RunTasks();
  int32_t too_small =
      Samples(kNotStreamedReasonHistograms[kStreamingParsingBlocking], kNotStreamedScriptTooSmall);
  Release("https://a.example/small.js", "log.push('small')");
  RunTasks();
  EXPECT_EQ(Log(frame), "small after");
  EXPECT_EQ(
      Samples(kNotStreamedReasonHistograms[kStreamingParsingBlocking], kNotStreamedScriptTooSmall),
      too_small + 1);
}

}  // namespace
}  // namespace engine
