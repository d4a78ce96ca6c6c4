// DefaultMessagePump: the pump of threads that wait for nothing but their tasks. It sleeps on an
// automatic-reset event, without limit or until the next delayed task is due.
//
//   base::DefaultMessagePump pump;
//   pump.Run(&loop);   // until pump.Quit() from one of the loop's tasks
//
// ScheduleWork (any thread) raises the event; everything else runs on the pump's thread. The waits
// are reported as event-wait activities (base/threads/signal_event.h). A nested
// Run ends with its own Quit and leaves the enclosing run going.

#ifndef BASE_TASKS_DEFAULT_MESSAGE_PUMP_H_
#define BASE_TASKS_DEFAULT_MESSAGE_PUMP_H_

#include "base/tasks/message_pump.h"
#include "base/threads/signal_event.h"

namespace base {

class DefaultMessagePump final : public MessagePump {
 public:
  DefaultMessagePump() = default;
  DefaultMessagePump(const DefaultMessagePump&) = delete;
  DefaultMessagePump& operator=(const DefaultMessagePump&) = delete;

  void Run(PumpDelegate* delegate) override;
  void Quit() override;
  void ScheduleWork() override;
  void ScheduleDelayedWork(const MonotonicTime& delayed_work_time) override;

 private:
  bool keep_running_ = true;
  SignalEvent event_{SignalEvent::kAutomaticReset, SignalEvent::kNotSignaled};
  MonotonicTime delayed_work_time_;
};

}  // namespace base

#endif  // BASE_TASKS_DEFAULT_MESSAGE_PUMP_H_
