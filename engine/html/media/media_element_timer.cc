/*
 * Runs a cancellable delayed call on a task runner. Each start bumps a generation, stores its
 * settings in shared state and posts a task that carries that generation. The task holds a weak
 * reference to the state, and calls the owner only if the state still exists, is active and has
 * the same generation.
 */
#include "engine/html/media/media_element_timer.h"

#include <utility>

#include "base/callback/bind.h"
#include "engine/html/media/media_element.h"

namespace engine {

MediaElementTimer::MediaElementTimer(MediaElement* owner, Fired fired)
    : state_(std::make_shared<State>()) {
  state_->owner = owner;
  state_->fired = fired;
}

void MediaElementTimer::StartOneShot(base::Duration delay, const base::CodeLocation& location) {
  Start(delay, /*repeating=*/false, location);
}

void MediaElementTimer::StartRepeating(base::Duration interval,
                                       const base::CodeLocation& location) {
  Start(interval, /*repeating=*/true, location);
}

void MediaElementTimer::Start(base::Duration delay, bool repeating,
                              const base::CodeLocation& location) {
  Stop();
  state_->active = true;
  state_->repeating = repeating;
  state_->interval = delay;
  state_->location = location;
  Post(state_, delay);
}

void MediaElementTimer::Stop() {
  // A later generation makes the posted task a no-op.
  ++state_->generation;
  state_->active = false;
}

void MediaElementTimer::Post(const std::shared_ptr<State>& state, base::Duration delay) {
  base::RefPtr<base::TaskRunner> runner = state->owner->TaskRunnerForTimers();
  if (runner == nullptr) return;
  std::weak_ptr<State> weak = state;
  (void)runner->PostTaskAfter(state->location,
                              base::BindOnce(&MediaElementTimer::Run, std::move(weak),
                                             state->generation),
                              delay);
}

void MediaElementTimer::Run(const std::weak_ptr<State>& weak, uint64_t generation) {
  std::shared_ptr<State> state = weak.lock();
  if (state == nullptr || !state->active || state->generation != generation) return;
  // The next round is posted before the callback runs, so a Stop() or a new start inside the
  // callback bumps the generation and voids that post.
  if (state->repeating) {
    Post(state, state->interval);
  } else {
    // Cleared before the callback, so that the callback sees an inactive timer and may start it
    // again.
    state->active = false;
  }
  if (state->fired != nullptr) (state->owner->*state->fired)();
}

}  // namespace engine
