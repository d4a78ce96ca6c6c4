// EngineIdleNotifier: the process-wide record of the last disposal of a frame's script
// context, which turns the next idle moment shortly after a main frame's disposal into an idle
// notification of the main engine instance, so that the engine collects the disposed context
// while nothing else runs.
//
//   engine::EngineIdleNotifier::Instance()->NotifyContextDisposed(isolate, is_main_frame);
//   engine::EngineIdleNotifier::Instance()->Request();   // a page asked for a timeout
//
// A disposal records whether it was a main frame's and when, tells the engine instance (as a
// dependent context for any other frame) and stops the timer. Request, unless disabled or the
// timer is running, starts the timer with zero delay when the last main-frame disposal is at most
// kIdleWindow old; when the timer fires the main engine instance hears that it is idle until now
// and the disposal is forgotten. Made on first use on the main thread and used only there; it is
// never destroyed.

#ifndef ENGINE_BINDINGS_CONTEXTS_ENGINE_IDLE_NOTIFIER_H_
#define ENGINE_BINDINGS_CONTEXTS_ENGINE_IDLE_NOTIFIER_H_

#include <v8.h>

#include "base/tasks/loop_timer.h"
#include "base/time/time_values.h"

namespace engine {

class EngineIdleNotifier {
 public:
  // How long after a main frame's disposal an idle moment still starts the timer.
  static constexpr base::Duration kIdleWindow = base::Duration::FromMilliseconds(800);

  // The process-wide notifier, made on first use.
  static EngineIdleNotifier* Instance();

  // A notifier reading `clock` (null: the monotonic clock), which must outlive it.
  explicit EngineIdleNotifier(const base::TickClock* clock = nullptr);
  virtual ~EngineIdleNotifier();
  EngineIdleNotifier(const EngineIdleNotifier&) = delete;
  EngineIdleNotifier& operator=(const EngineIdleNotifier&) = delete;

  // A frame's context was disposed on `isolate`.
  void NotifyContextDisposed(v8::Isolate* isolate, bool is_main_frame);
  // The page has nothing urgent to do (it scheduled a timeout).
  void Request();
  // Stops the timer; nothing when it is not running.
  virtual void StopTimer();

  bool IsTimerRunning() const { return timer_.IsRunning(); }
  bool disposed_main_frame() const { return disposed_main_frame_; }
  // False until the first disposal and again once the timer fired.
  bool has_disposal() const { return has_disposal_; }
  base::MonotonicTime last_disposal() const { return last_disposal_; }
  void set_disabled(bool disabled) { disabled_ = disabled; }

 protected:
  // What the timer does: the main engine instance (when there is one) is told that it is idle
  // until now, then the disposal is forgotten.
  virtual void OnFired();

 private:
  base::MonotonicTime Now() const;

  const base::TickClock* clock_;
  base::LoopTimer timer_;
  bool disposed_main_frame_ = false;
  bool has_disposal_ = false;
  bool disabled_ = false;
  base::MonotonicTime last_disposal_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONTEXTS_ENGINE_IDLE_NOTIFIER_H_
