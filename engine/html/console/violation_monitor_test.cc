#include "engine/html/console/violation_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_listener_store.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/console/slow_event_handler_reports.h"

namespace engine {
namespace {

// A subscriber that writes down what it is told, one line a report.
class RecordingClient : public ViolationClient {
 public:
  void ReportLongTask(double start, double end, ExecutionContext*, bool multiple) override {
    log.push_back("task " + std::to_string(end - start).substr(0, 4));
  }
  void ReportLongLayout(double duration) override {
    log.push_back("layout " + std::to_string(duration).substr(0, 4));
  }
  void ReportGenericViolation(int32_t kind, const std::string& text, double,
                              const ScriptSourceLocation*) override {
    log.push_back(std::to_string(kind) + " " + text);
  }
  std::vector<std::string> log;
};

// The monitor's thresholds, enabling and task-end reports.
TEST(ViolationMonitorTest, ReachesOnlyClientsBelowTheDuration) {
  ViolationMonitor monitor;
  RecordingClient fine, coarse, zero;
  // Nobody listens: disabled, and task ends and reports do nothing.
  monitor.WillProcessTask(0);
  monitor.DidProcessTask(0, 5);
  ReportPerformanceViolation(&monitor, nullptr, kViolationDiscouragedApi, "x", 1, nullptr);
  EXPECT_FALSE(monitor.enabled());

  // A zero threshold enables nothing.
  monitor.Subscribe(kViolationLongTask, 0, &zero);
  EXPECT_FALSE(monitor.enabled());
  monitor.Subscribe(kViolationLongTask, 0.2, &coarse);
  monitor.Subscribe(kViolationLongTask, 0.05, &fine);
  monitor.Subscribe(kViolationLongLayout, 0.01, &fine);
  EXPECT_TRUE(monitor.enabled());
  EXPECT_EQ(monitor.threshold(kViolationLongTask), 0.05);

  struct Case {
    double task;
    double layout;
    std::vector<std::string> fine, coarse;
  } cases[] = {
      {0.1, 0, {"task 0.10"}, {}},
      {0.3, 0.02, {"layout 0.02", "task 0.30"}, {"task 0.30"}},
      {0.05, 0.01, {}, {}},  // equal to the thresholds: not longer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.task);
    fine.log.clear(), coarse.log.clear();
    monitor.WillProcessTask(0);
    monitor.AddLayoutTime(c.layout);
    monitor.DidProcessTask(0, c.task);
    EXPECT_EQ(fine.log, c.fine);
    EXPECT_EQ(coarse.log, c.coarse);
  }
  // Once others enable the kind, a zero threshold is below every duration.
  EXPECT_EQ(zero.log, (std::vector<std::string>{"task 0.10", "task 0.30"}));

  // A user callback lasting exactly the threshold passes the monitor but reaches no client whose
  // threshold equals it.
  monitor.Subscribe(kViolationHandler, 0.1, &fine);
  monitor.Subscribe(kViolationHandler, 0.05, &coarse);
  fine.log.clear(), coarse.log.clear();
  monitor.WillProcessTask(0);
  monitor.EnterUserCallback("onload", /*recurring=*/false);
  monitor.WillCallFunction();
  monitor.DidCallFunction(nullptr, 0.05, nullptr);
  EXPECT_TRUE(fine.log.empty());
  EXPECT_TRUE(coarse.log.empty());
  monitor.Subscribe(kViolationHandler, 0.04, &coarse);
  monitor.WillCallFunction();
  monitor.DidCallFunction(nullptr, 0.0506, nullptr);
  EXPECT_EQ(coarse.log, (std::vector<std::string>{"5 'onload' handler took 51ms"}));

  // The last client gone disables it again; shutting down twice is harmless and final.
  monitor.UnsubscribeAll(&fine);
  EXPECT_TRUE(monitor.enabled());
  monitor.UnsubscribeAll(&coarse);
  EXPECT_FALSE(monitor.enabled());
  monitor.Subscribe(kViolationLongTask, 0.05, &fine);
  monitor.Shutdown();
  monitor.Shutdown();
  EXPECT_FALSE(monitor.enabled());
  monitor.Subscribe(kViolationLongTask, 0.05, &fine);
  EXPECT_FALSE(monitor.enabled());
}

class KindListener final : public EventListener {
 public:
  explicit KindListener(Kind kind) : EventListener(kind) {}
  void HandleEvent(ExecutionContext*, Event*) override {}
};

class SlowEventHandlerTest : public DomTest {};

// Which events are measured, and which listeners are reported (once, through the entry's bit).
TEST_F(SlowEventHandlerTest, MeasuresScrollBlockingEventsAndReportsScriptListeners) {
  ViolationMonitor monitor, idle;
  RecordingClient client;
  monitor.Subscribe(kViolationBlockedEventKind, 0.1, &client);
  struct Case {
    const char* type;
    bool cancelable;
    ViolationMonitor* monitor;
    double threshold;
  } cases[] = {
      {"touchstart", true, &monitor, 0.1}, {"wheel", true, &monitor, 0.1},
      {"mousewheel", true, &monitor, 0.1}, {"touchmove", true, &monitor, 0.1},
      {"touchmove", false, &monitor, 0},   {"click", true, &monitor, 0},
      {"wheel", true, nullptr, 0},         {"wheel", true, &idle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Event* event = Event::CreateWithCurrentTime(Str(c.type), false, c.cancelable);
    EXPECT_EQ(HandlerDurationThreshold(c.monitor, *event), c.threshold);
  }

  Event* event = Event::CreateWithCurrentTime(Str("wheel"), false, true);
  auto* script = MakeGarbageCollected<KindListener>(EventListener::kScriptListener);
  auto* native = MakeGarbageCollected<KindListener>(EventListener::kNativeListener);
  ListenerEntry script_entry(script, AddEventListenerOptions::ForCapture(false));
  ListenerEntry native_entry(native, AddEventListenerOptions::ForCapture(false));
  ReportSlowEventHandler(&monitor, nullptr, *event, &native_entry, 0.25);
  EXPECT_TRUE(client.log.empty());
  EXPECT_FALSE(native_entry.blocked_warning_emitted());
  ReportSlowEventHandler(&monitor, nullptr, *event, &script_entry, 0.25);
  EXPECT_TRUE(script_entry.blocked_warning_emitted());
  EXPECT_EQ(client.log, (std::vector<std::string>{
                            "2 Handling of 'wheel' input event was delayed for 250 ms because the "
                            "main thread was busy."}));
}

}  // namespace
}  // namespace engine
