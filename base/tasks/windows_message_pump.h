// WindowsMessagePump: what the window-message and I/O-completion pumps share: the run states of
// nested runs, the delayed-work time and the flag that keeps at most one wake-up in flight.
//
// Run pushes a PumpRunState for the run (depth 1 for the outermost) and hands over to the kind's
// own loop; Quit marks the innermost run. ScheduleWork of the subclasses may be called from any
// thread and touches only the have-work flag and the error counts; all else is the pump thread's.

#ifndef BASE_TASKS_WINDOWS_MESSAGE_PUMP_H_
#define BASE_TASKS_WINDOWS_MESSAGE_PUMP_H_

#include <stdint.h>

#include <atomic>

#include "base/tasks/message_pump.h"
#include "base/time/time_values.h"

namespace base {

class WindowsMessagePump : public MessagePump {
 public:
  // The state of one run, on the stack of Run.
  struct PumpRunState {
    PumpDelegate* delegate;
    bool should_quit;
    int32_t run_depth;
  };

  void Run(PumpDelegate* delegate) override;
  void Quit() override;

  // Milliseconds until the delayed-work time: -1 when there is none; else the difference rounded up
  // to the next whole millisecond, at least 0 and at most the largest signed 32-bit value.
  int32_t CurrentDelay() const;

  // Failed wake-ups: how many, and the wall time of the last one. Any thread.
  int32_t schedule_work_error_count() const {
    return schedule_work_error_count_.load(std::memory_order_relaxed);
  }
  WallTime last_schedule_work_error_time() const {
    return WallTime::FromMicrosecondsSince1601(
        last_schedule_work_error_time_.load(std::memory_order_relaxed));
  }

 protected:
  WindowsMessagePump() = default;

  // The kind's loop, repeated until the run state's should_quit.
  virtual void DoRunLoop() = 0;

  // Counts a wake-up that could not be posted (the flag has been cleared by the caller).
  void NoteScheduleWorkError();

  MonotonicTime delayed_work_time_;
  // 1 while a wake-up is in flight; changed by atomic exchange.
  std::atomic<int32_t> have_work_{0};
  PumpRunState* state_ = nullptr;

 private:
  // Note: kept here rather than in the run state, since failing posters run on other threads.
  std::atomic<int32_t> schedule_work_error_count_{0};
  std::atomic<int64_t> last_schedule_work_error_time_{0};
};

}  // namespace base

#endif  // BASE_TASKS_WINDOWS_MESSAGE_PUMP_H_
