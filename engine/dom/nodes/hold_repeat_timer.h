// HoldRepeatTimer: repeats an action while a press is held down (a number field's spin button, a
// scrollbar's arrow or track): the press itself acts once, then the action runs again after an
// initial delay and from there on at a steady rate, each time on a task of the runner given,
// until the timer is stopped (the press ends, or the pointer leaves what it pressed).
//
//   repeat_.Bind([this] { StepAgain(); }, [this] { return RunnerOfMyDocument(); });
//   repeat_.Start();   // at the press, after acting once
//   repeat_.Stop();    // at the release
//
// Time comes from the runner's clock only, so a test's manual clock advances it. Without any
// runner (no task loop on the thread) nothing repeats. The action may stop the timer; a timer
// going away stops. Main thread.

#ifndef ENGINE_DOM_NODES_HOLD_REPEAT_TIMER_H_
#define ENGINE_DOM_NODES_HOLD_REPEAT_TIMER_H_

#include <functional>
#include <memory>

#include "base/time/time_values.h"
#include "engine/dom/nodes/document_timer.h"

namespace engine {

class HoldRepeatTimer {
 public:
  // How long a press is held before the action repeats, and how often it repeats after that.
  static constexpr base::Duration kInitialDelay = base::Duration::FromMilliseconds(500);
  static constexpr base::Duration kRepeatInterval = base::Duration::FromMilliseconds(50);

  HoldRepeatTimer() : alive_(std::make_shared<bool>(true)) {}
  ~HoldRepeatTimer() { Stop(); }
  HoldRepeatTimer(const HoldRepeatTimer&) = delete;
  HoldRepeatTimer& operator=(const HoldRepeatTimer&) = delete;

  // The action and where its tasks go (null runner: the thread's current one).
  void Bind(std::function<void()> repeat, DocumentTimer::RunnerQuery runner);
  bool IsBound() const { return static_cast<bool>(repeat_); }
  // The press began: the first repeat falls due after the initial delay (a running timer starts
  // over).
  void Start();
  void Stop();
  // From Start until Stop.
  bool IsActive() const { return holding_; }

 private:
  void Fired();

  std::function<void()> repeat_;
  DocumentTimer::RunnerQuery runner_;
  DocumentTimer timer_;
  bool holding_ = false;
  // Gone with the timer: an action that destroyed its owner (and this timer) is not followed.
  std::shared_ptr<bool> alive_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_HOLD_REPEAT_TIMER_H_
