// What follows the content-loaded event of a framed document: the microtasks its handlers queued,
// the timeline mark and the end of the scripts fetched ahead.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/html_frame_hooks.h"

namespace engine {
namespace {

// Calls FinishedParsing directly or from a running script, and checks what has changed once it
// returns. The tests observe it through a counter raised by a native microtask, an array that page
// script fills, a captured trace, and a list of recorded fetches. The microtask test calls it
// twice on one document and relies on the second call still draining the queue. The base fixture
// is set up before the hooks and services and torn down ahead of them, so they outlast its
// teardown.
class DocumentFinishParsingTest : public FrameTest {
 protected:
  // The page's own node-tree services, as a page process installs them.
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    services_.emplace(
        DomServices{.frame = GetFrameDomHooks(), .html = GetHtmlElementFactoryHooks()});
  }
  void TearDown() override {
    FrameTest::TearDown();
    services_.reset();
    // The process-wide hooks go too, so that later tests start without them.
    UninstallFrameHtmlHooks();
  }

  std::optional<ScopedDomServices> services_;
};

// Has the signature V8 wants for a native microtask; data must point to an int that is still alive
// when the queue is drained.
void CountRun(void* data) { ++*static_cast<int*>(data); }

TEST_F(DocumentFinishParsingTest, QueuedMicrotasksRunUnlessScriptIsForbidden) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  int runs = 0;
  isolate()->EnqueueMicrotask(&CountRun, &runs);
  {
    // Covers only the first call, which leaves the microtask queued rather than dropping it: runs
    // stays 0 here and becomes 1 after the second call, outside the block.
    ScriptForbiddenSection forbid;
    frame->document()->FinishedParsing();
  }
  EXPECT_EQ(runs, 0);
  frame->document()->FinishedParsing();
  EXPECT_EQ(runs, 1);
}

TEST_F(DocumentFinishParsingTest, AScriptThatEndsTheParseKeepsItsMicrotasksUntilItReturns) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  Document* document = frame->document();
  // Lets page script end the parse itself, so FinishedParsing runs with that script still on the
  // stack.
  DefineInFrame(frame, "finish", [document](const v8::FunctionCallbackInfo<v8::Value>&) {
    document->FinishedParsing();
  });
  v8::HandleScope handles(isolate());
  v8::Local<v8::Context> context = MainContextOf(frame);
  v8::Context::Scope scope(context);
  // The last statement records how many microtasks had run by the time finish() returned. Held
  // back, the order is "after:0,micro"; run inside finish(), it would be "micro,after:1".
  const char* source =
      "var order = [];"
      "Promise.resolve().then(() => order.push('micro'));"
      "finish();"
      "order.push('after:' + order.length);";
  v8::Local<v8::Script> script =
      v8::Script::Compile(context, v8::String::NewFromUtf8(isolate(), source).ToLocalChecked())
          .ToLocalChecked();
  // An empty result would mean the script threw, and the order checked below would then prove
  // nothing.
  EXPECT_FALSE(RunCompiledScript(isolate(), script, document).IsEmpty());
  // Drains whatever is still queued, so the promise callback has run before the array is read.
  PerformMicrotaskCheckpoint(isolate());
  EXPECT_EQ(RunInFrame(frame, "order.join()"), "after:0,micro");
}

TEST_F(DocumentFinishParsingTest, AFramedDocumentMarksTheTimeline) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  GcRootHandle<Document> frameless(
      Document::Create(DocumentInit::Create("https://b.example/", nullptr)));
  TraceReader trace;
  trace.Start("kiln.timeline");
  frame->document()->FinishedParsing();
  // Finished within the same trace, so the single mark expected below also shows that a frameless
  // document adds none.
  frameless->FinishedParsing();
  std::string events = trace.Finish();
  size_t first = events.find("DocumentContentLoaded");
  ASSERT_NE(first, std::string::npos) << events;
  // The search resumes one character past the first hit, so it finds only a second mark.
  EXPECT_EQ(events.find("DocumentContentLoaded", first + 1), std::string::npos) << events;
  EXPECT_NE(events.find("\"frame\":\"0x"), std::string::npos) << events;
  // Off, the category records nothing.
  TraceReader quiet;
  quiet.Start("kiln.engine");
  frame->document()->FinishedParsing();
  EXPECT_EQ(quiet.Finish().find("DocumentContentLoaded"), std::string::npos);
}

TEST_F(DocumentFinishParsingTest, ScriptsFetchedAheadAndNotTakenAreDroppedWhenParsingEnds) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  std::vector<std::string> fetched;
  std::vector<ScriptFetchCallback> pending;
  // Records each request and holds its callback unanswered, so the test decides when a script
  // arrives.
  frame->set_script_fetcher([&](const std::string& url, ScriptFetchCallback done) {
    fetched.push_back(url);
    pending.push_back(std::move(done));
  });
  Document* document = frame->document();
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  hooks->PreloadScript(*document, "https://a.example/taken.js");
  hooks->PreloadScript(*document, "https://a.example/left.js");
  bool taken_ok = false;
  // Takes over the preload instead of starting a second request, which is why taken.js appears
  // only once in the expected list.
  hooks->FetchScript(*document, "https://a.example/taken.js",
                     [&](bool ok, const std::string&) { taken_ok = ok; });
  document->FinishedParsing();
  EXPECT_TRUE(frame->script_preloads_for(document).empty());
  // The fetch an element took still answers it; the one left is fetched anew when asked for.
  pending[0](true, "1");
  EXPECT_TRUE(taken_ok);
  // Its preload was dropped when parsing ended, so this is a new request and left.js appears twice
  // in the list.
  hooks->FetchScript(*document, "https://a.example/left.js", [](bool, const std::string&) {});
  EXPECT_EQ(fetched,
            (std::vector<std::string>{"https://a.example/taken.js", "https://a.example/left.js",
                                      "https://a.example/left.js"}));
  // The fetcher captures this test's local vectors by reference, so it is removed before they go
  // out of scope; the frame is torn down only later.
  frame->set_script_fetcher(nullptr);
}

}  // namespace
}  // namespace engine
