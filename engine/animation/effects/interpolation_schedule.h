// InterpolationSchedule: the pairs of neighbouring property keyframes a keyframe model samples,
// each applying over an interval of the iteration's fraction. Each entry keeps the pair, the
// from keyframe's easing and the offsets it runs between; which entries apply at a fraction is
// what sampling collects. The value interpolation between the pair's values is the
// interpolation layer's (it turns an entry into the interpolation it runs); this record only
// schedules.
//
//   schedule.Add({key, from, to, easing, 0, 0.5, -infinity, 0.5});
//   std::vector<const ScheduledInterpolation*> active;
//   schedule.CollectActive(0.25, 2, &active);
//
// Main thread.

#ifndef ENGINE_ANIMATION_EFFECTS_INTERPOLATION_SCHEDULE_H_
#define ENGINE_ANIMATION_EFFECTS_INTERPOLATION_SCHEDULE_H_

#include <cmath>
#include <vector>

#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/animation/effects/keyframe.h"

namespace engine {

struct ScheduledInterpolation {
  AnimatedPropertyKey key;
  base::RefPtr<PropertyKeyframe> from;
  base::RefPtr<PropertyKeyframe> to;
  TimingFunctionRef easing;
  double start_offset = 0;
  double end_offset = 1;
  double apply_from = 0;
  double apply_to = 1;
};

class InterpolationSchedule {
 public:
  bool populated() const { return populated_; }
  void set_populated() { populated_ = true; }
  void Add(ScheduledInterpolation interpolation) { entries_.push_back(std::move(interpolation)); }
  const std::vector<ScheduledInterpolation>& entries() const { return entries_; }

  // The entries whose interval [apply from, apply to) holds `fraction`, in schedule order (none
  // for an unresolved fraction).
  void CollectActive(double fraction, double duration,
                     std::vector<const ScheduledInterpolation*>* out) const {
    (void)duration;  // the interpolations' own accuracy needs it, not the choice
    if (std::isnan(fraction)) return;
    for (const ScheduledInterpolation& entry : entries_) {
      if (fraction >= entry.apply_from && fraction < entry.apply_to) out->push_back(&entry);
    }
  }

 private:
  bool populated_ = false;
  std::vector<ScheduledInterpolation> entries_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_INTERPOLATION_SCHEDULE_H_
