// Dedicated workers of a page in a frame: `new Worker(url)` fetches the script through the frame,
// runs it on a thread of its own, and the two sides exchange messages; the worker's errors and
// unhandled rejections, termination, and the refusals of the constructor, as the page sees them.
// Each case waits (with a deadline) for what the worker's thread sends back.

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "engine/dom/events/error_event_creation.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/mutation_event.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/script_interfaces/worker_messaging_bindings.h"
#include "engine/dom/workers/message_port.h"
#include "engine/frame/deprecation.h"
#include "engine/frame/page.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/page/page_script_error_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/console/console_message_client.h"
#include "engine/html/window/dedicated_worker.h"
#include "engine/testing/script_fetch_answers.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/page_script_engine.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

class DedicatedWorkerFrameTest : public WorkerFrameTest {
 protected:

  // A frame of https://a.example/ whose fetches answer from `scripts_` (a missing URL fails).
  InProcessFrame* Load() {
    InProcessFrame* frame = NewFrame("https", "a.example");
    AnswerScriptFetchesFrom(frame, &scripts_);
    frame->LoadHtml("https://a.example/",
                    runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                    "<!doctype html><script>var log = [];</script>");
    return frame;
  }

  // Runs the page's tasks until `condition` holds in the frame, for at most ten seconds.
  bool RunUntil(InProcessFrame* frame, const std::string& condition) {
    return RunTasksUntil([&] { return RunInFrame(frame, condition) == "true"; });
  }

  std::map<std::string, std::string> scripts_;
};

std::vector<ConsoleMessage>* g_messages = nullptr;

void RecordMessage(const ConsoleMessage& message) {
  if (g_messages != nullptr) g_messages->push_back(message);
}

// The engine counts strict and sloppy code as it compiles it; only the worker's script is strict.
constexpr FeatureId kStrictCodeFeature = 1076;

TEST_F(DedicatedWorkerFrameTest, AFeatureTheWorkersScriptUsesIsCountedOnItsPage) {
  scripts_["https://a.example/strict.js"] = "'use strict'; postMessage('ran');";
  InProcessFrame* frame = Load();
  FeatureUseRecorder& recorder = frame->page()->feature_use_recorder();
  ASSERT_FALSE(recorder.IsCounted(kStrictCodeFeature));
  RunInFrame(frame, "var w = new Worker('strict.js'); w.onmessage = (e) => log.push(e.data);");
  ASSERT_TRUE(RunUntil(frame, "log.length == 1"));
  // The count was sent before the message.
  EXPECT_TRUE(recorder.IsCounted(kStrictCodeFeature));
  RunInFrame(frame, "w.terminate()");
}

TEST_F(DedicatedWorkerFrameTest, AWorkersDeprecatedFeatureWarnsOnItsPageOnce) {
  std::vector<ConsoleMessage> messages;
  g_messages = &messages;
  SetConsoleMessageClient(&RecordMessage);
  InProcessFrame* frame = Load();
  FeatureUseRecorder& recorder = frame->page()->feature_use_recorder();
  const std::string text = RefStringToUtf8(FeatureMessageText(168));
  ASSERT_FALSE(text.empty());
  GcRootHandle<DedicatedWorker> worker(
      DedicatedWorker::Create(frame->document(), "https://a.example/none.js"));
  // What the worker's thread passes on: each first use of the worker's scope, here twice over as
  // a second worker of the page would.
  const struct {
    uint16_t feature;
    bool deprecated;
  } kReports[] = {{168, true}, {168, true}, {57, false}};
  for (const auto& report : kReports) worker->WorkerFeatureUsed(report.feature, report.deprecated);
  EXPECT_TRUE(recorder.IsCounted(168));
  EXPECT_TRUE(recorder.IsCounted(57));
  size_t warnings = 0;
  for (const ConsoleMessage& message : messages) {
    if (message.source != kConsoleSourceDeprecation) continue;
    ++warnings;
    EXPECT_EQ(message.text, text);
  }
  EXPECT_EQ(warnings, 1u) << "a plain feature use warns of nothing";
  // A terminated worker's late reports count nothing.
  worker->Terminate();
  worker->WorkerFeatureUsed(14, true);
  EXPECT_FALSE(recorder.IsCounted(14));
  SetConsoleMessageClient(nullptr);
  g_messages = nullptr;
}

TEST_F(DedicatedWorkerFrameTest, MessagesGoBothWaysAndTheWorkerHasItsOwnGlobal) {
  scripts_["https://a.example/echo.js"] =
      "onmessage = (e) => postMessage({ got: e.data, twice: e.data.n * 2,"
      "                                 self: self === globalThis, window: typeof window });"
      "postMessage('started');";
  InProcessFrame* frame = Load();
  RunInFrame(frame,
             "var w = new Worker('echo.js');"
             "w.onmessage = (e) => log.push(JSON.stringify(e.data));"
             "w.postMessage({ n: 21 });");  // waits until the script ran
  ASSERT_TRUE(RunUntil(frame, "log.length == 2"));
  EXPECT_EQ(RunInFrame(frame, "log.join(' ')"),
            "\"started\" {\"got\":{\"n\":21},\"twice\":42,\"self\":true,\"window\":\"undefined\"}");
  RunInFrame(frame, "w.terminate()");
}

// Hears the worker contexts of the page process's document observers, as a client of the pages
// does: whether on the worker's thread, and whether the released context is the one made.
class WorkerContextRecorder final : public runtime_base::DocumentObserver {
 public:
  void DidCreateWorkerContext(v8::Local<v8::Context> context) override {
    v8::Isolate* isolate = context->GetIsolate();
    // Seen by the worker's script only when the notice came before it ran.
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "observed"), v8::True(isolate))
        .Check();
    Record("made", context);
  }
  void WillReleaseWorkerContext(v8::Local<v8::Context> context) override {
    v8::Isolate* isolate = context->GetIsolate();
    v8::Local<v8::Value> mark;
    const bool marked =
        context->Global()
            ->Get(context, v8::String::NewFromUtf8Literal(isolate, "observed"))
            .ToLocal(&mark) &&
        mark->IsTrue();
    Record(marked ? "released" : "released another", context);
  }

  std::vector<std::string> events() {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }

 private:
  void Record(const std::string& what, v8::Local<v8::Context> context) {
    const bool own_thread = std::this_thread::get_id() != main_thread_;
    const bool current = context->GetIsolate()->GetCurrentContext() == context;
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back(what + (own_thread ? " on the worker's thread" : " on the main thread") +
                      (current ? "" : ", not entered"));
  }

  const std::thread::id main_thread_ = std::this_thread::get_id();
  std::mutex lock_;
  std::vector<std::string> events_;
};

TEST_F(DedicatedWorkerFrameTest, ThePagesObserversHearOfAWorkersContextOnItsThread) {
  scripts_["https://a.example/observed.js"] = "postMessage(typeof observed);";
  InProcessFrame* frame = Load();
  runtime_base::PageScriptEngine::AdoptInstance(MainEngineInstance());
  {
    runtime_base::DocumentPages pages(nullptr);
    WorkerContextRecorder recorder;
    pages.AddObserver(&recorder);
    RunInFrame(frame, "var w = new Worker('observed.js'); w.onmessage = (e) => log.push(e.data);");
    ASSERT_TRUE(RunUntil(frame, "log.length == 1"));
    EXPECT_EQ(RunInFrame(frame, "log.join()"), "boolean");
    // Terminating joins the thread: its context went meanwhile.
    RunInFrame(frame, "w.terminate()");
    EXPECT_EQ(recorder.events(),
              (std::vector<std::string>{"made on the worker's thread",
                                        "released on the worker's thread"}));
    pages.RemoveObserver(&recorder);
  }
  runtime_base::PageScriptEngine::AdoptInstance(nullptr);
}

TEST_F(DedicatedWorkerFrameTest, AWorkerThatClosesItselfHandlesNoFurtherMessages) {
  // Two messages wait when the script starts listening; the first listener closes the worker.
  scripts_["https://a.example/closes.js"] =
      "onmessage = (e) => { postMessage('heard ' + e.data); close(); };";
  scripts_["https://a.example/other.js"] = "postMessage('other');";
  InProcessFrame* frame = Load();
  RunInFrame(frame,
             "var w = new Worker('closes.js');"
             "w.onmessage = (e) => log.push(e.data);"
             "w.postMessage(1); w.postMessage(2);");
  ASSERT_TRUE(RunUntil(frame, "log.length == 1"));
  RunInFrame(frame, "var o = new Worker('other.js'); o.onmessage = (e) => log.push(e.data);");
  ASSERT_TRUE(RunUntil(frame, "log.includes('other')"));
  EXPECT_EQ(RunInFrame(frame, "log.join()"), "heard 1,other");
  RunInFrame(frame, "w.terminate(); o.terminate()");
}

TEST_F(DedicatedWorkerFrameTest, UncaughtErrorsOfTheWorkerBecomeErrorEventsAtTheWorkerObject) {
  // The first error stops the script; the second is a listener's, with the worker running on.
  scripts_["https://a.example/throws.js"] =
      "onmessage = () => { null.x; };\n"
      "throw new Error('at start');";
  scripts_["https://a.example/syntax.js"] = "let = = 1;";
  InProcessFrame* frame = Load();
  RunInFrame(frame,
             "var w = new Worker('throws.js');"
             "w.onerror = (e) => log.push([e.constructor.name, e.message, e.filename, e.lineno]"
             "    .join('|'));"
             "w.postMessage(1);"
             "var s = new Worker('syntax.js');"
             "s.addEventListener('error', (e) => log.push('syntax ' + e.lineno));");
  ASSERT_TRUE(RunUntil(frame, "log.length == 3"));
  EXPECT_EQ(RunInFrame(frame, "log.filter((t) => t.startsWith('ErrorEvent')).join(' / ')"),
            "ErrorEvent|Uncaught Error: at start|https://a.example/throws.js|2 / "
            "ErrorEvent|Uncaught TypeError: Cannot read properties of null (reading 'x')|"
            "https://a.example/throws.js|1");
  EXPECT_EQ(RunInFrame(frame, "log.filter((t) => t.startsWith('syntax')).join()"), "syntax 1");
  RunInFrame(frame, "w.terminate(); s.terminate()");
}

TEST_F(DedicatedWorkerFrameTest, UnhandledRejectionsOfTheWorkerAreDispatchedAtItsGlobal) {
  // A rejection handled within the task gives no event; the other one gives one, whose listener
  // tells the page.
  scripts_["https://a.example/rejects.js"] =
      "onunhandledrejection = (e) => postMessage('unhandled ' + e.reason);"
      "Promise.reject('handled in time').catch(() => {});"
      "Promise.reject('nobody');";
  // A listener of the rejection event that throws: its error reaches the page although no message
  // task ran.
  scripts_["https://a.example/listener_throws.js"] =
      "onunhandledrejection = () => { throw new Error('from the listener'); };"
      "Promise.reject(1);";
  InProcessFrame* frame = Load();
  RunInFrame(frame,
             "var w = new Worker('rejects.js');"
             "w.onmessage = (e) => log.push(e.data);"
             "var t = new Worker('listener_throws.js');"
             "t.onerror = (e) => log.push(e.message);");
  ASSERT_TRUE(RunUntil(frame, "log.length == 2"));
  EXPECT_EQ(RunInFrame(frame, "log.sort().join()"),
            "Uncaught Error: from the listener,unhandled nobody");
  RunInFrame(frame, "w.terminate(); t.terminate()");
}

TEST_F(DedicatedWorkerFrameTest, TerminateStopsASpinningWorkerAndNothingArrivesAfterwards) {
  scripts_["https://a.example/spin.js"] =
      "onmessage = () => { postMessage('spinning'); for (;;) {} };";
  scripts_["https://a.example/other.js"] = "postMessage('other');";
  InProcessFrame* frame = Load();
  RunInFrame(frame,
             "var w = new Worker('spin.js');"
             "w.onmessage = (e) => { log.push(e.data); w.terminate(); w.postMessage(2); };"
             "w.postMessage(1);");
  ASSERT_TRUE(RunUntil(frame, "log.length == 1"));
  // Another worker's round trip takes longer than anything the ended one could still send.
  RunInFrame(frame, "var o = new Worker('other.js'); o.onmessage = (e) => log.push(e.data);");
  ASSERT_TRUE(RunUntil(frame, "log.length >= 2"));
  EXPECT_EQ(RunInFrame(frame, "log.join()"), "spinning,other");
}

TEST_F(DedicatedWorkerFrameTest, TheConstructorRefusesWhatAWorkerCannotRun) {
  InProcessFrame* frame = Load();
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"new Worker('https://b.example/other.js')", "SecurityError"},
      {"new Worker('data:text/javascript,1')", "SecurityError"},
      {"new Worker('https://[bad')", "SyntaxError"},
      {"new Worker()", "TypeError"},
      {"Worker('x.js')", "TypeError"},
      {"new Worker({ toString() { throw new RangeError('no'); } })", "RangeError"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        RunInFrame(frame, std::string("try { ") + c.script + "; 'made' } catch (e) { e.name }"),
        c.expected)
        << c.script;
  }
  // A script that cannot be fetched is a plain error event, later.
  RunInFrame(frame,
             "var m = new Worker('missing.js');"
             "m.onerror = (e) => log.push(e.constructor.name + ' ' + e.type);");
  ASSERT_TRUE(RunUntil(frame, "log.length == 1"));
  EXPECT_EQ(RunInFrame(frame, "log.join()"), "Event error");
}

// Event type texts belong to the thread that made them: error and message events made on a
// worker's thread first must not leave the main thread, while that thread runs, with a type no
// listener there is registered under.
TEST_F(DedicatedWorkerFrameTest, EventTypesMadeOnAnotherThreadFirstAreTheMainThreadsOwn) {
  std::promise<void> made;
  std::promise<void> checked;
  std::thread first([&] {
    base::TaskLoop loop(base::TaskLoop::kTypeDefault);
    EngineInstanceStarter starter;
    RefString message;
    MakeRefString(&message, "made elsewhere");
    (void)CreateErrorEvent(message, nullptr, nullptr);
    (void)InternedString(MessagePortEventType());
    made.set_value();
    checked.get_future().wait();
  });
  made.get_future().wait();
  const bool error_type =
      CreateErrorEvent(RefString(), nullptr, nullptr)->interned_type() == InternedString("error");
  const bool message_type = InternedString(MessagePortEventType()) == InternedString("message");
  checked.set_value();
  first.join();
  EXPECT_TRUE(error_type);
  EXPECT_TRUE(message_type);
}

// The same for the texts events compare types by: made on another thread first (as a worker's
// listeners and events make them), each still names this thread's own record here.
TEST_F(DedicatedWorkerFrameTest, EventTypeTablesMadeOnAnotherThreadFirstServeTheMainThread) {
  std::promise<void> made;
  std::promise<void> checked;
  std::thread first([&] {
    base::TaskLoop loop(base::TaskLoop::kTypeDefault);
    EngineInstanceStarter starter;
    (void)IsScrollBlockingType(InternedString("wheel"));
    (void)Event::CreateCancelableNonBubbling(InternedString("load").string());
    (void)LegacyMutationEventName(kDomNodeRemovedEvent);
    made.set_value();
    checked.get_future().wait();
  });
  made.get_future().wait();
  const struct {
    const char* what;
    bool holds;
  } kCases[] = {
      {"wheel listeners block scrolling", IsScrollBlockingType(InternedString("wheel"))},
      {"the type names table", GetEventTypeNames().touchstart == InternedString("touchstart")},
      {"load stops at shadow roots",
       Event::CreateCancelableNonBubbling(InternedString("load").string())
           ->HasFlag(kEventScopedType)},
      {"a mutation event's name", InternedString(LegacyMutationEventName(kDomNodeRemovedEvent)) ==
                                      InternedString("DOMNodeRemoved")},
  };
  checked.set_value();
  first.join();
  for (const auto& c : kCases) EXPECT_TRUE(c.holds) << c.what;
}

}  // namespace
}  // namespace engine
