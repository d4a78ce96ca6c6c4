// The violation monitor of a frame tree: made by its local root, reached by every frame of the
// tree, timing the page's tasks, and told of slow scroll-blocking listeners and non-passive
// listeners through the event dispatcher's hooks.

#include "engine/html/console/violation_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tasks/task_time_observer.h"
#include "engine/bindings/callbacks/event_listener.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_listener_store.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/out_of_process_frame.h"
#include "engine/frame/page/page_script_error_hooks.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/console/slow_event_handler_reports.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// A subscriber standing in for the inspector's console relay: each violation becomes the console
// message of the violation source the relay would send; long tasks are written down apart.
class ConsoleRelayStandIn final : public ViolationClient {
  KILN_GC_MIXIN(ConsoleRelayStandIn)

 public:
  void Trace(GcTracer*) const {}

  void ReportLongTask(double start, double end, ExecutionContext* context,
                      bool multiple_contexts) override {
    long_tasks.push_back(end - start);
    task_contexts.push_back(context);
    multiple.push_back(multiple_contexts);
  }
  void ReportLongLayout(double duration) override { long_layouts.push_back(duration); }
  void ReportGenericViolation(int32_t kind, const std::string& text, double,
                              const ScriptSourceLocation* location) override {
    ConsoleMessage message{kConsoleSourceViolation, kConsoleLevelVerbose, text};
    message.url = RefStringToUtf8(location->url());
    message.line = location->line_number() - 1;
    messages.push_back(message);
    kinds.push_back(kind);
  }

  std::vector<ConsoleMessage> messages;
  std::vector<int32_t> kinds;
  std::vector<double> long_tasks;
  std::vector<double> long_layouts;
  std::vector<ExecutionContext*> task_contexts;
  std::vector<bool> multiple;
};

class ViolationMonitorFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    // As a page's engine does: a document's address stands for where its scripts are.
    InstallPageScriptErrorHooks();
    relay_ = MakeGarbageCollected<ConsoleRelayStandIn>();
  }
  void TearDown() override {
    UninstallPageScriptErrorHooks();
    RenderedFrameTest::TearDown();
  }

  GcRootHandle<ConsoleRelayStandIn> relay_;
};

// A local root makes the monitor of its tree and shuts it down when it detaches; its children
// reach it, until they leave the tree.
TEST_F(ViolationMonitorFrameTest, TheLocalRootOwnsTheMonitorOfItsTree) {
  InProcessFrame* root = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "a.example", root);
  ViolationMonitor* monitor = root->violation_monitor();
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->local_root(), root);
  EXPECT_TRUE(base::HasTaskTimeObserver(monitor));
  EXPECT_EQ(child->violation_monitor(), monitor);
  EXPECT_EQ(ViolationMonitorOf(child->document()), monitor);
  EXPECT_EQ(ViolationMonitorOf(root->document()), monitor);

  // Below a frame hosted elsewhere a frame is a local root again, with a monitor of its own.
  GcRootHandle<OutOfProcessFrame> remote(
      MakeGarbageCollected<OutOfProcessFrame>(root, root->page(), nullptr));
  GcRootHandle<InProcessFrame> under_remote(
      MakeGarbageCollected<InProcessFrame>(isolate(), remote.Get()));
  ViolationMonitor* own = under_remote->violation_monitor();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, monitor);
  EXPECT_EQ(own->local_root(), under_remote.Get());
  under_remote->Detach();
  EXPECT_TRUE(own->shut_down());
  remote->Detach(FrameDetachType::kRemoval);

  child->Detach();
  EXPECT_FALSE(monitor->shut_down());
  EXPECT_EQ(child->violation_monitor(), nullptr);
  EXPECT_EQ(ViolationMonitorOf(child->document()), nullptr);

  monitor->Subscribe(kViolationLongTask, 0.05, relay_.Get());
  root->Detach();
  EXPECT_TRUE(monitor->shut_down());
  EXPECT_FALSE(monitor->enabled());
  EXPECT_EQ(monitor->local_root(), nullptr);
  EXPECT_FALSE(base::HasTaskTimeObserver(monitor));
}

// A task of the page that runs long reaches the long-task subscribers, timed by the thread's
// runner.
TEST_F(ViolationMonitorFrameTest, ALongTaskOfThePageIsReported) {
  ShowPage(R"(<!doctype html><script>
    function busy(ms) { const end = Date.now() + ms; while (Date.now() < end) {} }
  </script>)");
  frame_->violation_monitor()->Subscribe(kViolationLongTask, 0.01, relay_.Get());
  Run("setTimeout(() => {}, 0); setTimeout(() => busy(30), 0)");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  ASSERT_EQ(relay_->long_tasks.size(), 1u);
  EXPECT_GT(relay_->long_tasks[0], 0.02);

  // The task's context goes with the report, unless script ran in more than one.
  ViolationMonitor* monitor = frame_->violation_monitor();
  InProcessFrame* other = NewFrame("https", "b.example");
  monitor->WillProcessTask(0);
  monitor->SetTaskContext(frame_->document());
  monitor->SetTaskContext(frame_->document());
  monitor->DidProcessTask(0, 1);
  monitor->WillProcessTask(1);
  monitor->SetTaskContext(frame_->document());
  monitor->SetTaskContext(other->document());
  monitor->DidProcessTask(1, 2);
  // The timer's task ran script in the page's document: the probes said so.
  EXPECT_EQ(relay_->task_contexts,
            (std::vector<ExecutionContext*>{frame_->document(), frame_->document(), nullptr}));
  EXPECT_EQ(relay_->multiple, (std::vector<bool>{false, false, true}));
}

// In a running page: the layout a task forces counts towards the task's layout time, and a timer
// whose script function runs long is reported as a slow handler named by the method that set it,
// where the function is defined; script run outside the page's callbacks is not.
TEST_F(ViolationMonitorFrameTest, ALongLayoutAndASlowTimerCallbackAreReported) {
  frame_ = NewFrame("https", "a.example");
  ShowPage(R"(<!doctype html><div id=box></div>
<script>
  function busy(ms) { const end = Date.now() + ms; while (Date.now() < end) {} }
  function grow(count) {
    let html = '';
    for (let i = 0; i < count; ++i) html += '<p>line ' + i + ' of the box</p>';
    document.getElementById('box').innerHTML = html;
    return document.body.offsetHeight;
  }
  function slow() { busy(41); }  // whole-millisecond Date.now(): 40 could end after 39.1 ms
</script>)");
  ViolationMonitor* monitor = frame_->violation_monitor();
  // Any layout at all is long for this subscriber; a task without one reports none.
  monitor->Subscribe(kViolationLongLayout, 1e-9, relay_.Get());
  Run("setTimeout(() => {}, 0)");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(5));
  EXPECT_TRUE(relay_->long_layouts.empty());
  Run("setTimeout(() => grow(500), 0)");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(5));
  ASSERT_EQ(relay_->long_layouts.size(), 1u);
  EXPECT_GT(relay_->long_layouts[0], 0);

  // Slow callbacks, for a subscriber that wants them.
  monitor->Subscribe(kViolationHandler, 0.02, relay_.Get());
  monitor->Subscribe(kViolationRecurringHandler, 0.02, relay_.Get());

  // Script the test runs itself is no callback of the page.
  Run("slow()");
  EXPECT_TRUE(relay_->messages.empty());
  Run("setTimeout(slow, 0)");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(5));
  ASSERT_EQ(relay_->messages.size(), 1u);
  EXPECT_EQ(relay_->kinds[0], kViolationHandler);
  const ConsoleMessage& report = relay_->messages[0];
  EXPECT_EQ(report.source, kConsoleSourceViolation);
  const std::string prefix = "'setTimeout' handler took ";
  ASSERT_EQ(report.text.rfind(prefix, 0), 0u) << report.text;
  EXPECT_GE(std::stoi(report.text.substr(prefix.size())), 40);
  EXPECT_EQ(report.text.substr(report.text.size() - 2), "ms");
  // Where the function is defined: its script's address and line (line 10, zero-based 9).
  EXPECT_EQ(report.url, "https://a.example/");
  EXPECT_EQ(report.line, 9);

  // An interval is recurring work, a kind of its own.
  Run("const id = setInterval(() => { slow(); clearInterval(id); }, 1)");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(5));
  ASSERT_EQ(relay_->messages.size(), 2u);
  EXPECT_EQ(relay_->kinds[1], kViolationRecurringHandler);
  EXPECT_EQ(relay_->messages[1].text.rfind("'setInterval' handler took ", 0), 0u);

  // A listener is a callback named by its event's type, also when script dispatches the event.
  Run("document.getElementById('box').addEventListener('click', slow);"
      "document.getElementById('box').click()");
  ASSERT_EQ(relay_->messages.size(), 3u);
  EXPECT_EQ(relay_->kinds[2], kViolationHandler);
  EXPECT_EQ(relay_->messages[2].text.rfind("'click' handler took ", 0), 0u);
}

using SlowEventHandlerTest = ViolationMonitorFrameTest;

// Which events are measured: cancelable scroll-blocking ones of a document whose frame's monitor
// has a blocked-event subscriber.
TEST_F(SlowEventHandlerTest, MeasuresScrollBlockingEventsOfDocumentsWithAMonitor) {
  ShowPage("<!doctype html>x");
  Document* document = frame_->document();
  frame_->violation_monitor()->Subscribe(kViolationBlockedEventKind, 0.1, relay_.Get());
  InProcessFrame* idle = NewFrame("https", "b.example");
  GcRootHandle<Document> frameless(Document::Create(DocumentInit::Create("", nullptr)));
  struct Case {
    const char* type;
    bool cancelable;
    ExecutionContext* context;
    double threshold;
  } cases[] = {
      {"touchstart", true, document, 0.1},  {"wheel", true, document, 0.1},
      {"mousewheel", true, document, 0.1},  {"touchmove", true, document, 0.1},
      {"touchmove", false, document, 0},    {"click", true, document, 0},
      {"wheel", true, nullptr, 0},          {"wheel", true, frameless.Get(), 0},
      {"wheel", true, idle->document(), 0},  // a monitor without subscribers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Event* event =
        Event::CreateWithCurrentTime(InternedString(c.type).string(), false, c.cancelable);
    EXPECT_EQ(HandlerDurationThreshold(c.context, *event), c.threshold);
  }
}

class KindListener final : public EventListener {
 public:
  explicit KindListener(Kind kind) : EventListener(kind) {}
  void HandleEvent(ExecutionContext*, Event*) override {}
};

// Only script listeners are reported, and their entries marked.
TEST_F(SlowEventHandlerTest, ReportsScriptListenersOnly) {
  ShowPage("<!doctype html>x");
  frame_->violation_monitor()->Subscribe(kViolationBlockedEventKind, 0.1, relay_.Get());
  Event* event = Event::CreateWithCurrentTime(InternedString("wheel").string(), false, true);
  auto* script = MakeGarbageCollected<KindListener>(EventListener::kScriptListener);
  auto* native = MakeGarbageCollected<KindListener>(EventListener::kNativeListener);
  ListenerEntry script_entry(script, AddEventListenerOptions::ForCapture(false));
  ListenerEntry native_entry(native, AddEventListenerOptions::ForCapture(false));
  ReportSlowEventHandler(frame_->document(), *event, &native_entry, 0.25);
  EXPECT_TRUE(relay_->messages.empty());
  EXPECT_FALSE(native_entry.blocked_warning_emitted());
  ReportSlowEventHandler(frame_->document(), *event, &script_entry, 0.25);
  EXPECT_TRUE(script_entry.blocked_warning_emitted());
  ASSERT_EQ(relay_->messages.size(), 1u);
  EXPECT_EQ(relay_->kinds[0], kViolationBlockedEventKind);
  EXPECT_EQ(relay_->messages[0].text,
            "Handling of 'wheel' input event was delayed for 250 ms because the main thread was "
            "busy.");
}

// In a running page: a listener that keeps the main thread busy delays the wheel event for the
// listeners after it on the event's path; the first of them that may cancel it is reported once,
// through the dispatcher. The non-passive listeners were reported as they were added. Each report
// says where script was: here the document's address, with no debugger to give a script's line.
TEST_F(SlowEventHandlerTest, ASlowListenerOfAPageIsReportedOnce) {
  frame_ = NewFrame("https", "a.example");
  ViolationMonitor* monitor = frame_->violation_monitor();
  monitor->Subscribe(kViolationBlockedEventKind, 0.05, relay_.Get());
  monitor->Subscribe(kViolationDiscouragedApi, -1, relay_.Get());
  ShowPage(R"(<!doctype html><div id=target></div>
<script>
  function busy(ms) { const end = Date.now() + ms; while (Date.now() < end) {} }
  const target = document.getElementById('target');
  target.addEventListener('wheel', () => busy(80), {passive: false});
  document.addEventListener('wheel', () => {}, {passive: false});
  window.addEventListener('wheel', () => {}, {passive: true});
  function spin() {
    target.dispatchEvent(new WheelEvent('wheel', {bubbles: true, cancelable: true}));
  }
</script>)");
  ASSERT_EQ(relay_->messages.size(), 2u);
  for (const ConsoleMessage& message : relay_->messages) {
    EXPECT_EQ(message.text,
              "Added a non-passive listener to the scroll-blocking 'wheel' event; marking it "
              "passive keeps the page responsive.");
    EXPECT_EQ(message.url, "https://a.example/");
  }
  relay_->messages.clear();
  relay_->kinds.clear();

  EXPECT_EQ(Run("spin(); 'done'"), "done");
  ASSERT_EQ(relay_->messages.size(), 1u);
  const ConsoleMessage& report = relay_->messages[0];
  EXPECT_EQ(relay_->kinds[0], kViolationBlockedEventKind);
  EXPECT_EQ(report.source, kConsoleSourceViolation);
  const std::string prefix = "Handling of 'wheel' input event was delayed for ";
  const std::string suffix = " ms because the main thread was busy.";
  ASSERT_EQ(report.text.rfind(prefix, 0), 0u) << report.text;
  ASSERT_GT(report.text.size(), prefix.size() + suffix.size());
  EXPECT_EQ(report.text.substr(report.text.size() - suffix.size()), suffix);
  int delay = std::stoi(report.text.substr(prefix.size()));
  EXPECT_GT(delay, 70);
  EXPECT_EQ(report.url, "https://a.example/");

  // The listener is reported once; the event is measured again, and nothing else is reported.
  EXPECT_EQ(Run("spin(); 'done'"), "done");
  EXPECT_EQ(relay_->messages.size(), 1u);
}

}  // namespace
}  // namespace engine
