#include "engine/html/console/violation_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// A collected subscriber that writes what it is told into a log the test keeps, one line a report
// (so that the log outlives the subscriber).
class RecordingClient final : public ViolationClient {
  KILN_GC_MIXIN(RecordingClient)

 public:
  RecordingClient(Log* log, std::string name) : log_(log), name_(std::move(name)) {}

  void Trace(GcTracer*) const {}

  void ReportLongTask(double start, double end, ExecutionContext*, bool multiple) override {
    log_->push_back(name_ + " task " + std::to_string(end - start).substr(0, 4));
  }
  void ReportLongLayout(double duration) override {
    log_->push_back(name_ + " layout " + std::to_string(duration).substr(0, 4));
  }
  void ReportGenericViolation(int32_t kind, const std::string& text, double,
                              const ScriptSourceLocation* location) override {
    std::string where = location != nullptr ? RefStringToUtf8(location->url()) + ":" +
                                                  std::to_string(location->line_number())
                                            : "nowhere";
    log_->push_back(name_ + " " + std::to_string(kind) + " " + text + " @" + where);
  }

 private:
  Log* log_;
  std::string name_;
};

std::unique_ptr<ScriptSourceLocation> LocationAt(const char* url, int32_t line) {
  RefString text;
  MakeRefString(&text, url);
  return ScriptSourceLocation::Create(text, line, 1, nullptr, 0);
}

// The monitor's thresholds, enabling and task-end reports.
TEST(ViolationMonitorTest, ReachesOnlyClientsBelowTheDuration) {
  Log log;
  GcRootHandle<ViolationMonitor> monitor(MakeGarbageCollected<ViolationMonitor>(nullptr));
  GcRootHandle<RecordingClient> fine(MakeGarbageCollected<RecordingClient>(&log, "fine"));
  GcRootHandle<RecordingClient> coarse(MakeGarbageCollected<RecordingClient>(&log, "coarse"));
  GcRootHandle<RecordingClient> zero(MakeGarbageCollected<RecordingClient>(&log, "zero"));
  // Nobody listens: disabled, and task ends and reports do nothing.
  monitor->WillProcessTask(0);
  monitor->DidProcessTask(0, 5);
  monitor->InnerReportViolation(nullptr, kViolationDiscouragedApi, "x", 1, nullptr);
  EXPECT_FALSE(monitor->enabled());
  EXPECT_TRUE(log.empty());

  // A zero threshold enables nothing.
  monitor->Subscribe(kViolationLongTask, 0, zero.Get());
  EXPECT_FALSE(monitor->enabled());
  monitor->Subscribe(kViolationLongTask, 0.2, coarse.Get());
  monitor->Subscribe(kViolationLongTask, 0.05, fine.Get());
  monitor->Subscribe(kViolationLongLayout, 0.01, fine.Get());
  EXPECT_TRUE(monitor->enabled());
  EXPECT_EQ(monitor->threshold(kViolationLongTask), 0.05);
  // A second subscription replaces the first.
  monitor->Subscribe(kViolationLongTask, 0.3, coarse.Get());
  monitor->Subscribe(kViolationLongTask, 0.2, coarse.Get());

  struct Case {
    double task;
    double layout;
    Log expected;
  } cases[] = {
      {0.1, 0, {"zero task 0.10", "fine task 0.10"}},
      {0.3, 0.02, {"fine layout 0.02", "zero task 0.30", "coarse task 0.30", "fine task 0.30"}},
      {0.05, 0.01, {}},  // equal to the thresholds: not longer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.task);
    log.clear();
    monitor->WillProcessTask(0);
    monitor->AddLayoutTime(c.layout);
    monitor->DidProcessTask(0, c.task);
    // Once others enable the kind, a zero threshold is below every duration. Table order is not
    // subscription order: compare as sets.
    std::sort(log.begin(), log.end());
    Log expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(log, expected);
  }

  // A user callback lasting exactly the threshold passes the monitor but reaches no client whose
  // threshold equals it; the location given goes with the report.
  monitor->Subscribe(kViolationHandler, 0.1, fine.Get());
  monitor->Subscribe(kViolationHandler, 0.05, coarse.Get());
  log.clear();
  monitor->WillProcessTask(0);
  monitor->EnterUserCallback("onload", /*recurring=*/false);
  monitor->WillCallFunction();
  monitor->DidCallFunction(nullptr, 0.05, LocationAt("https://a.example/x.js", 3));
  EXPECT_TRUE(log.empty());
  monitor->Subscribe(kViolationHandler, 0.04, coarse.Get());
  monitor->WillCallFunction();
  monitor->DidCallFunction(nullptr, 0.0506, LocationAt("https://a.example/x.js", 3));
  EXPECT_EQ(log, (Log{"coarse 5 'onload' handler took 51ms @https://a.example/x.js:3"}));
  // Reports of no duration reach a subscriber with a negative threshold, which enables the kind.
  log.clear();
  monitor->Subscribe(kViolationDiscouragedApi, -1, fine.Get());
  EXPECT_EQ(monitor->threshold(kViolationDiscouragedApi), -1);
  monitor->InnerReportViolation(nullptr, kViolationDiscouragedApi, "old", 0,
                                LocationAt("https://a.example/", 1));
  EXPECT_EQ(log, (Log{"fine 4 old @https://a.example/:1"}));
  // Recurring callbacks are a kind of their own, with no subscriber here.
  log.clear();
  monitor->LeaveUserCallback();
  monitor->EnterUserCallback("tick", /*recurring=*/true);
  monitor->DidCallFunction(nullptr, 1, nullptr);
  EXPECT_TRUE(log.empty());

  // The last client gone disables it again; shutting down twice is harmless and final.
  monitor->UnsubscribeAll(fine.Get());
  EXPECT_TRUE(monitor->enabled());
  monitor->UnsubscribeAll(coarse.Get());
  monitor->UnsubscribeAll(zero.Get());
  EXPECT_FALSE(monitor->enabled());
  monitor->Subscribe(kViolationLongTask, 0.05, fine.Get());
  EXPECT_TRUE(base::HasTaskTimeObserver(monitor.Get()));
  monitor->Shutdown();
  monitor->Shutdown();
  EXPECT_FALSE(monitor->enabled());
  EXPECT_FALSE(base::HasTaskTimeObserver(monitor.Get()));
  monitor->Subscribe(kViolationLongTask, 0.05, fine.Get());
  EXPECT_FALSE(monitor->enabled());
}

// Subscribers are held weakly: one that is collected is no longer told, without unsubscribing; a
// monitor collected without being shut down leaves the thread's task-time observers.
TEST(ViolationMonitorTest, CollectedSubscribersAndMonitorsLeaveNothingBehind) {
  Log log;
  GcRootHandle<ViolationMonitor> monitor(MakeGarbageCollected<ViolationMonitor>(nullptr));
  GcRootHandle<RecordingClient> kept(MakeGarbageCollected<RecordingClient>(&log, "kept"));
  monitor->Subscribe(kViolationDiscouragedApi, 0.01, kept.Get());
  monitor->Subscribe(kViolationDiscouragedApi, 0.01,
                     MakeGarbageCollected<RecordingClient>(&log, "dropped"));
  monitor->Subscribe(kViolationLongTask, 0.01,
                     MakeGarbageCollected<RecordingClient>(&log, "dropped"));
  ASSERT_TRUE(CollectGarbageNow());

  monitor->InnerReportViolation(nullptr, kViolationDiscouragedApi, "listener", 1,
                                LocationAt("https://a.example/", 7));
  EXPECT_EQ(log, (Log{"kept 4 listener @https://a.example/:7"}));
  log.clear();
  monitor->WillProcessTask(0);
  monitor->DidProcessTask(0, 1);
  EXPECT_TRUE(log.empty());

  // Without a location given, one is taken where script is (here: nowhere at all).
  monitor->InnerReportViolation(nullptr, kViolationDiscouragedApi, "again", 1, nullptr);
  EXPECT_EQ(log, (Log{"kept 4 again @:0"}));

  const ViolationMonitor* address = monitor.Get();
  EXPECT_TRUE(base::HasTaskTimeObserver(address));
  monitor = nullptr;
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_FALSE(base::HasTaskTimeObserver(address));
}

// A subscriber may leave, or shut the monitor down, while it is told: the others of the same
// report that it let go are not told any more.
TEST(ViolationMonitorTest, SubscribersMayLeaveWhileTold) {
  Log log;
  GcRootHandle<ViolationMonitor> monitor(MakeGarbageCollected<ViolationMonitor>(nullptr));

  class LeavingClient final : public ViolationClient {
    KILN_GC_MIXIN(LeavingClient)

   public:
    LeavingClient(Log* log, ViolationMonitor* monitor) : log_(log), monitor_(monitor) {}
    void Trace(GcTracer* tracer) const { tracer->TraceMember(monitor_); }
    void ReportGenericViolation(int32_t, const std::string&, double,
                                const ScriptSourceLocation*) override {
      log_->push_back("told");
      monitor_->Shutdown();
    }

   private:
    Log* log_;
    ViolationMonitor* monitor_;
  };
  GcRootHandle<LeavingClient> first(MakeGarbageCollected<LeavingClient>(&log, monitor.Get()));
  GcRootHandle<LeavingClient> second(MakeGarbageCollected<LeavingClient>(&log, monitor.Get()));
  monitor->Subscribe(kViolationBlockedEventKind, 0.01, first.Get());
  monitor->Subscribe(kViolationBlockedEventKind, 0.01, second.Get());
  monitor->InnerReportViolation(nullptr, kViolationBlockedEventKind, "slow", 1, nullptr);
  EXPECT_EQ(log, (Log{"told"}));
  EXPECT_TRUE(monitor->shut_down());
}

// The monitor times the tasks the thread's runner runs, with the real clock.
TEST(ViolationMonitorTest, TimesTheTasksOfTheThread) {
  Log log;
  GcRootHandle<ViolationMonitor> monitor(MakeGarbageCollected<ViolationMonitor>(nullptr));
  GcRootHandle<RecordingClient> client(MakeGarbageCollected<RecordingClient>(&log, "client"));
  monitor->Subscribe(kViolationLongTask, 0.005, client.Get());
  auto runner = base::MakeRefCounted<base::ManualClockTaskRunner>();
  auto busy = [](std::chrono::milliseconds length) {
    auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
    }
  };
  ASSERT_TRUE(
      runner->PostTask(KILN_FROM_HERE, base::BindOnce(busy, std::chrono::milliseconds(20))));
  runner->RunUntilIdle();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("client task 0.0", 0), 0u) << log[0];
  monitor->Shutdown();
}

}  // namespace
}  // namespace engine
