// ViolationMonitor: watches the main thread of a local frame tree for work that took longer than
// a subscriber tolerates (long tasks, long layouts, slow event handlers and user callbacks) and
// for uses of discouraged interfaces, and hands each finding to the subscribers of its kind.
//
//   engine::ViolationMonitor monitor;
//   monitor.Subscribe(engine::kViolationLongTask, 0.05, &client);
//   monitor.WillProcessTask(start);
//   monitor.DidProcessTask(start, end);   // client.ReportLongTask when end - start > 0.05
//
// Per kind the monitor keeps the smallest non-zero threshold over all subscribers; while no kind
// has one the monitor is disabled and reports cost one test. A subscriber is reached only when
// its own threshold is strictly below the duration. Main thread only.
//
// FIXME: the monitor is not yet owned by the local root frame nor registered as a task-time
// observer of the thread; reporters reach it directly. Subscribers are held as plain pointers
// and must unsubscribe (UnsubscribeAll) before they go away.

#ifndef ENGINE_HTML_CONSOLE_VIOLATION_MONITOR_H_
#define ENGINE_HTML_CONSOLE_VIOLATION_MONITOR_H_

#include <stdint.h>

#include <array>
#include <map>
#include <string>

#include "engine/heap/ref_string.h"

namespace engine {

class ExecutionContext;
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

class ViolationClient {
 public:
  virtual ~ViolationClient() = default;
  // `context` is null when the task ran script in more than one context.
  virtual void ReportLongTask(double start, double end, ExecutionContext* context,
                              bool multiple_contexts) {}
  virtual void ReportLongLayout(double duration) {}
  // `location` is borrowed for the call; it may be null.
  virtual void ReportGenericViolation(int32_t kind, const std::string& text, double duration,
                                      const ScriptSourceLocation* location) {}
};

class ViolationMonitor {
 public:
  ViolationMonitor() = default;
  ViolationMonitor(const ViolationMonitor&) = delete;
  ViolationMonitor& operator=(const ViolationMonitor&) = delete;

  // Sets `client`'s threshold (seconds) for `kind`; a threshold of 0 enables nothing.
  void Subscribe(int32_t kind, double threshold, ViolationClient* client);
  void UnsubscribeAll(ViolationClient* client);
  // Drops every subscription and stays disabled; a second call does nothing.
  void Shutdown();

  bool enabled() const { return enabled_; }
  bool shut_down() const { return shut_down_; }
  double threshold(int32_t kind) const { return thresholds_[kind]; }

  // Reaches every subscriber of `kind` whose threshold is below `duration`.
  void InnerReportViolation(ExecutionContext* context, int32_t kind, const std::string& text,
                       double duration, const ScriptSourceLocation* location);

  // Around every main-thread task (seconds of the monotonic clock).
  void WillProcessTask(double start);
  void DidProcessTask(double start, double end);
  // What the instrumentation records during a task.
  void AddLayoutTime(double seconds) { layout_time_ += seconds; }
  void SetTaskContext(ExecutionContext* context);
  void EnterUserCallback(const char* name, bool recurring);
  void LeaveUserCallback() { in_user_callback_ = false; }
  void WillCallFunction() { ++script_depth_; }
  // The end of a script function call of `duration` seconds in `context`.
  void DidCallFunction(ExecutionContext* context, double duration,
                       const ScriptSourceLocation* location);

 private:
  void UpdateInstrumentation();

  bool enabled_ = false;
  bool shut_down_ = false;
  double layout_time_ = 0;
  int32_t script_depth_ = 0;
  bool in_user_callback_ = false;
  std::string user_callback_name_;
  bool user_callback_recurring_ = false;
  std::array<double, kViolationKindCount> thresholds_{};
  ExecutionContext* task_context_ = nullptr;
  bool multiple_contexts_ = false;
  std::map<int32_t, std::map<ViolationClient*, double>> subscriptions_;
};

// The entry point for reporters: nothing when `monitor` is null or disabled.
void ReportPerformanceViolation(ViolationMonitor* monitor, ExecutionContext* context,
                                int32_t kind, const std::string& text, double duration,
                                const ScriptSourceLocation* location);

}  // namespace engine

#endif  // ENGINE_HTML_CONSOLE_VIOLATION_MONITOR_H_
