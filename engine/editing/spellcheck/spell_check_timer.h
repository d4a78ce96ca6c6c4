// SpellCheckTimer: the one-shot timer the request queue and the idle scheduler run for
// themselves. Started with a delay, it posts one task to the runner of its frame (the frame
// scheduler's fourth queue; the thread's default runner without a frame) and calls its owner's
// member operation when the task runs, unless it was stopped or started again meanwhile.
//
//   SpellCheckTimer<Queue> timer(queue, &Queue::HandOutNext);
//   timer.StartOneShot(frame, base::Duration(), KILN_FROM_HERE);
//   timer.IsActive();   // true until the task ran or Stop
//
// A member of its collected owner: a timer going away stops, so a task it posted finds nothing
// to run. Without a runner a started timer stays active but never fires. Main thread only.

#ifndef ENGINE_EDITING_SPELLCHECK_SPELL_CHECK_TIMER_H_
#define ENGINE_EDITING_SPELLCHECK_SPELL_CHECK_TIMER_H_

#include <stdint.h>

#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"

namespace engine {

class InProcessFrame;

// The runner spell-check timers post to for `frame` (null: the thread's default runner, or null
// when it has none).
base::RefPtr<base::TaskRunner> SpellCheckTimerRunner(InProcessFrame* frame);

template <typename Owner>
class SpellCheckTimer {
 public:
  using Fired = void (Owner::*)();

  SpellCheckTimer(Owner* owner, Fired fired) : state_(std::make_shared<State>()) {
    state_->owner = owner;
    state_->fired = fired;
  }
  ~SpellCheckTimer() { Stop(); }
  SpellCheckTimer(const SpellCheckTimer&) = delete;
  SpellCheckTimer& operator=(const SpellCheckTimer&) = delete;

  void StartOneShot(InProcessFrame* frame, base::Duration delay,
                    const base::CodeLocation& location) {
    Stop();
    state_->active = true;
    base::RefPtr<base::TaskRunner> runner = SpellCheckTimerRunner(frame);
    if (runner == nullptr) return;
    std::weak_ptr<State> weak = state_;
    (void)runner->PostTaskAfter(
        location, base::BindOnce(&SpellCheckTimer::Run, std::move(weak), state_->generation),
        delay);
  }
  void Stop() {
    // A later generation makes the posted task a no-op.
    ++state_->generation;
    state_->active = false;
  }
  bool IsActive() const { return state_->active; }

 private:
  struct State {
    Owner* owner = nullptr;
    Fired fired = nullptr;
    uint64_t generation = 0;
    bool active = false;
  };
  static void Run(const std::weak_ptr<State>& weak, uint64_t generation) {
    std::shared_ptr<State> state = weak.lock();
    if (state == nullptr || !state->active || state->generation != generation) return;
    state->active = false;
    (state->owner->*state->fired)();
  }

  std::shared_ptr<State> state_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SPELLCHECK_SPELL_CHECK_TIMER_H_
