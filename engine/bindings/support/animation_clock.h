// AnimationClock: the time animations read, changed at most once per task and moved forward in
// steps of an approximate frame time, so that every animation updated during one task sees the
// same time and times never run backwards.
//
//   engine::AnimationClock clock(&MonotonicSeconds);
//   double t = clock.CurrentTime();     // the same value for the rest of this task
//
// Without a time source the clock stays at its stored time. The clock belongs to one thread.

#ifndef ENGINE_BINDINGS_SUPPORT_ANIMATION_CLOCK_H_
#define ENGINE_BINDINGS_SUPPORT_ANIMATION_CLOCK_H_

#include <math.h>
#include <stdint.h>

#include "base/tasks/task_generation.h"

namespace engine {

class AnimationClock {
 public:
  // The approximate frame time, in seconds.
  static constexpr double kFrameTime = 1.0 / 60.0;

  using TimeSource = double (*)();
  explicit AnimationClock(TimeSource source = nullptr, double time = 0)
      : source_(source), time_(time), generation_(base::CurrentTaskGeneration() - 1) {}

  // The time of the current task: on the first call of a task, the first estimated frame boundary
  // after the source's time, when that is later than the stored time.
  double CurrentTime() {
    uint32_t generation = base::CurrentTaskGeneration();
    if (source_ == nullptr || generation == generation_) return time_;
    double now = source_();
    if (now > time_) {
      double shift = fmod(now - time_, kFrameTime);
      double candidate = now + (kFrameTime - shift);
      if (candidate > time_) time_ = candidate;
    }
    generation_ = generation;
    return time_;
  }

 private:
  TimeSource source_;
  double time_;
  uint32_t generation_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_ANIMATION_CLOCK_H_
