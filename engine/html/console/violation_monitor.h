// ViolationMonitor: watches the main thread of a local frame tree for work that took longer than
// a subscriber tolerates (long tasks, long layouts, slow event handlers and user callbacks) and
// for uses of discouraged interfaces, and hands each finding to the subscribers of its kind.
//
//   auto* monitor = engine::MakeGarbageCollected<engine::ViolationMonitor>(local_root);
//   monitor->Subscribe(engine::kViolationLongTask, 0.05, client);
//   ...each task the thread runs: client->ReportLongTask when it took longer than 0.05 s
//   engine::ReportPerformanceViolation(document, engine::kViolationDiscouragedApi, text, 0,
//                                      nullptr);   // a reporter, through the document's frame
//   monitor->Shutdown();                            // the local root detaches
//
// Per kind the monitor keeps the smallest non-zero threshold over all subscribers; while no kind
// has one the monitor is disabled and reports cost one test. A subscriber is reached only when
// its own threshold is strictly below the duration, so a report of no duration (a discouraged
// interface) reaches only subscribers that gave a negative threshold.
//
// Ownership: a local root frame makes its monitor when it is made and keeps it through a traced
// pointer; the other frames of the tree reach their local root's. Subscribers are collected
// objects (ViolationClient is the interface part of one) held weakly: a subscriber that is
// collected drops out of every kind without unsubscribing. From its making until Shutdown (or its
// collection) the monitor is one of the thread's task-time observers (base/tasks/
// task_time_observer.h), so every outermost task the thread runs is timed, and one of the
// monitors of the main thread's InstrumentationSink. Main thread only.
//
// FIXME: nothing calls AddLayoutTime, SetTaskContext, EnterUserCallback or the function-call pair
// yet: the instrumentation of layouts, script contexts and user callbacks is to come, so in a
// running page long layouts and slow callbacks go unreported and long tasks carry no context.

#ifndef ENGINE_HTML_CONSOLE_VIOLATION_MONITOR_H_
#define ENGINE_HTML_CONSOLE_VIOLATION_MONITOR_H_

#include <stdint.h>

#include <array>
#include <memory>
#include <string>

#include "base/tasks/task_time_observer.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"

namespace engine {

class ClientThresholds;
class ExecutionContext;
class InProcessFrame;
class ScriptSourceLocation;

enum ViolationKind : int32_t {
  kViolationLongTask = 0,
  kViolationLongLayout = 1,
  kViolationBlockedEventKind = 2,
  kViolationUnnamed = 3,
  kViolationDiscouragedApi = 4,
  kViolationHandler = 5,
  kViolationRecurringHandler = 6,
};
inline constexpr int32_t kViolationKindCount = 7;

// The interface part of a collected subscriber; the enclosing class names itself with
// KILN_GC_MIXIN and traces what it holds.
class ViolationClient : public GcMixin {
 public:
  // `context` is null when the task ran script in more than one context (or none was recorded).
  virtual void ReportLongTask(double start, double end, ExecutionContext* context,
                              bool multiple_contexts) {}
  virtual void ReportLongLayout(double duration) {}
  // `location` is borrowed for the call; it is never null.
  virtual void ReportGenericViolation(int32_t kind, const std::string& text, double duration,
                                      const ScriptSourceLocation* location) {}

 protected:
  ~ViolationClient() = default;
};

class ViolationMonitor final : public base::TaskTimeObserver {
 public:
  // Disabled, without subscriptions, and registered as a task-time observer of the calling
  // thread. `local_root` may be null (a monitor watching no frame).
  explicit ViolationMonitor(InProcessFrame* local_root);
  ViolationMonitor(const ViolationMonitor&) = delete;
  ViolationMonitor& operator=(const ViolationMonitor&) = delete;
  // Leaves the thread's observers when it was not shut down (a monitor collected with its frame).
  ~ViolationMonitor() override;

  void Trace(GcTracer* tracer) const;

  // Sets `client`'s threshold (seconds) for `kind`, replacing an earlier one; a threshold of 0
  // enables nothing, a negative one takes every report of the kind. Nothing happens after
  // Shutdown, for a kind out of range or a null client.
  void Subscribe(int32_t kind, double threshold, ViolationClient* client);
  // Removes `client` from every kind.
  void UnsubscribeAll(ViolationClient* client);
  // Drops every subscription, leaves the thread's task-time observers and the sink, forgets the
  // local root and stays disabled; a second call does nothing.
  void Shutdown();

  bool enabled() const { return enabled_; }
  bool shut_down() const { return shut_down_; }
  InProcessFrame* local_root() const { return local_root_; }
  double threshold(int32_t kind) const { return thresholds_[kind]; }

  // Reaches every subscriber of `kind` whose threshold is below `duration`, with `location`, or
  // where script is (CaptureSourceLocation for `context`) when it is null; the location is taken
  // only when some subscriber is reached.
  void InnerReportViolation(ExecutionContext* context, int32_t kind, const std::string& text,
                            double duration, std::unique_ptr<ScriptSourceLocation> location);

  // base::TaskTimeObserver: around every outermost task of the thread (seconds of the monotonic
  // clock).
  void WillProcessTask(double start) override;
  void DidProcessTask(double start, double end) override;
  // What the instrumentation records during a task.
  void AddLayoutTime(double seconds) { layout_time_ += seconds; }
  void SetTaskContext(ExecutionContext* context);
  // `name` must stay valid until LeaveUserCallback.
  void EnterUserCallback(const char* name, bool recurring);
  void LeaveUserCallback() { user_callback_name_ = nullptr; }
  void WillCallFunction() { ++script_depth_; }
  // The end of a script function call of `duration` seconds in `context`; `location` is where
  // the function is defined.
  void DidCallFunction(ExecutionContext* context, double duration,
                       std::unique_ptr<ScriptSourceLocation> location);

 private:
  void UpdateInstrumentation();
  void LeaveObservers();

  bool enabled_ = false;
  bool shut_down_ = false;
  double layout_time_ = 0;
  int32_t script_depth_ = 0;
  // The outermost running user callback's name and kind; null outside user callbacks.
  const char* user_callback_name_ = nullptr;
  bool user_callback_recurring_ = false;
  std::array<double, kViolationKindCount> thresholds_{};
  // Not traced: the frame keeps its monitor, and Shutdown forgets the frame when it detaches.
  InProcessFrame* local_root_ = nullptr;
  ExecutionContext* task_context_ = nullptr;
  bool multiple_contexts_ = false;
  // The clients of each kind, made on the kind's first subscription.
  std::array<ClientThresholds*, kViolationKindCount> subscriptions_{};
};

// The monitor a frame reaches (its local root's), as the frame layer answers; installed at
// start-up, null restores the default (no frame has a monitor).
using ViolationMonitorLookup = ViolationMonitor* (*)(InProcessFrame* frame);
void SetViolationMonitorLookup(ViolationMonitorLookup lookup);
// The monitor of `context` when it is a document shown by a frame that has one; else null.
ViolationMonitor* ViolationMonitorOf(const ExecutionContext* context);

// The entry point for reporters: hands the violation to the monitor of `context` when it is
// enabled (InnerReportViolation); otherwise the violation, and `location`, are dropped.
void ReportPerformanceViolation(ExecutionContext* context, int32_t kind, const std::string& text,
                                double duration, std::unique_ptr<ScriptSourceLocation> location);

}  // namespace engine

#endif  // ENGINE_HTML_CONSOLE_VIOLATION_MONITOR_H_
