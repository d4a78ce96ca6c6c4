// IdleCallbackController and IdleDeadline: callbacks that scripts (requestIdleCallback) and the
// engine register to run when the thread is idle, each given a deadline.
//
//   engine::IdleCallbackController controller;       // the window's, traced by it
//   uint32_t id = controller->RegisterCallback(callback, /*timeout_ms=*/100);
//   controller->CancelCallback(id);                 // unknown and repeated ids do nothing
//
// Every registration posts one idle task and, with a timeout above 0, one delayed task;
// whichever runs first runs the callback (with callback type 0 from an idle period, 1 from the
// timeout), the other then finds the id gone. Ids run 1 ... 0xFFFFFFFE, then wrap to 1, skipping
// ids still registered; 0 is never one. While paused, idle tasks that fire do nothing and timeouts
// that fire are kept: on resume those run first, in the order they fired, then every callback
// still registered gets a new idle task. Posted tasks reach the controller weakly, so they do
// nothing once it is gone. A thread without idle tasks runs idle callbacks from ordinary tasks
// with a deadline one idle period ahead. The owner traces the controller (the callbacks live on
// the collected heap). Main thread only.

#ifndef ENGINE_DOM_SCHEDULING_IDLE_CALLBACK_CONTROLLER_H_
#define ENGINE_DOM_SCHEDULING_IDLE_CALLBACK_CONTROLLER_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/open_hash_table.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

// What a callback receives: its deadline on the idle clock (seconds) and why it runs.
class IdleDeadline final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  // Callback types.
  static constexpr int32_t kCalledWhenIdle = 0;
  static constexpr int32_t kCalledByTimeout = 1;
  // The resolution of timeRemaining, in seconds.
  static constexpr double kResolutionSeconds = 0.0001;

  IdleDeadline(double deadline_seconds, int32_t callback_type)
      : deadline_(deadline_seconds), callback_type_(callback_type) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  double deadline() const { return deadline_; }
  bool did_timeout() const { return callback_type_ == kCalledByTimeout; }
  // Milliseconds left, a whole multiple of the resolution: 0 once the deadline passed or while
  // work of a higher priority waits.
  double TimeRemaining() const;
  static double TimeRemainingAt(double deadline, double now, bool high_priority_work_waiting);

  // Whether the thread has work waiting that should go before idle callbacks (the base: none);
  // the scheduler that knows installs its answer.
  using HighPriorityWorkQuery = bool (*)();
  static void SetHighPriorityWorkQuery(HighPriorityWorkQuery query);

 private:
  double deadline_;
  int32_t callback_type_;
};

// A registered callback (the script's function, or the engine's own).
class IdleRequestCallback {
 public:
  virtual ~IdleRequestCallback() = default;
  virtual void Invoke(IdleDeadline* deadline) = 0;
  virtual void Trace(runtime_base::GcTracer* tracer) const {}
};

// Timing of idle callback runs, in milliseconds clamped at 0: the time left until the deadline when
// a callback starts, and the time past it when the callback returns.
inline constexpr char kIdleCallbackStartMarginHistogram[] = "Kiln.IdleCallback.StartMargin";
inline constexpr char kIdleCallbackOverrunHistogram[] = "Kiln.IdleCallback.Overrun";

class IdleCallbackController final {
 public:
  // Timeouts, and idle callbacks on a thread without idle tasks, go to `runner` (null: the
  // calling thread's loop).
  explicit IdleCallbackController(base::RefPtr<base::TaskRunner> runner = nullptr,
                                  bool paused = false);
  ~IdleCallbackController();
  IdleCallbackController(const IdleCallbackController&) = delete;
  IdleCallbackController& operator=(const IdleCallbackController&) = delete;
  void Trace(runtime_base::GcTracer* tracer) const;

  // The new registration's id (never 0).
  uint32_t RegisterCallback(IdleRequestCallback* callback, uint32_t timeout_ms);
  void CancelCallback(uint32_t id);
  void Pause() { paused_ = true; }
  void Unpause();
  void DropAllCallbacks() { callbacks_.Clear(); }

  // The two task entry points: an idle period with its deadline, and a timeout (type 1).
  void RunFromIdleTask(uint32_t id, double deadline);
  void HandleTimeout(uint32_t id, double deadline, int32_t callback_type);

  bool paused() const { return paused_; }
  uint32_t registered_count() const { return callbacks_.size(); }
  bool IsRegistered(uint32_t id) const {
    return id != 0 && id != 0xFFFFFFFFu && callbacks_.Find(static_cast<int32_t>(id)) != nullptr;
  }
  // Where the next id search starts (tests).
  void set_last_id_for_testing(uint32_t id) { next_id_ = id; }

 private:
  void RunIdleCallback(uint32_t id, double deadline, int32_t callback_type);
  void PostIdleTask(uint32_t id);
  base::TaskRunner* Runner() const;

  IntHashMap<IdleRequestCallback*> callbacks_;
  std::vector<uint32_t> pending_timeouts_;
  base::RefPtr<base::TaskRunner> runner_;
  uint32_t next_id_ = 0;
  bool paused_;
  // Tasks hold it weakly; it expires with the controller.
  std::shared_ptr<IdleCallbackController*> alive_;
};

}  // namespace engine

#endif  // ENGINE_DOM_SCHEDULING_IDLE_CALLBACK_CONTROLLER_H_
