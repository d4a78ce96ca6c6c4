// InterpolationSchedule: the pairs of neighbouring property keyframes a keyframe model samples,
// each applying over an interval of the iteration's fraction. Each entry keeps the pair, the
// from keyframe's easing, the offsets it runs between and the interpolation that runs it (a
// keyframe-pair interpolation made when the entry is added, unless the entry brings its own).
// Collecting at a fraction eases each applying entry's local fraction, moves its interpolation
// there and lists the interpolations, reusing the caller's list in place.
//
//   schedule.Add({key, from, to, easing, 0, 0.5, -infinity, 0.5});
//   InterpolationVector active;
//   schedule.CollectActive(0.25, 2, &active);   // the interpolations at local fraction 0.5
//
// Main thread.

#ifndef ENGINE_ANIMATION_EFFECTS_INTERPOLATION_SCHEDULE_H_
#define ENGINE_ANIMATION_EFFECTS_INTERPOLATION_SCHEDULE_H_

#include <cmath>
#include <vector>

#include "engine/animation/effects/keyframe.h"
#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/animation/interpolation/keyframe_pair_interpolation.h"
#include "engine/animation/timing/animation_timing.h"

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
  base::RefPtr<Interpolation> interpolation;
};

class InterpolationSchedule {
 public:
  bool populated() const { return populated_; }
  void set_populated() { populated_ = true; }
  void Add(ScheduledInterpolation interpolation) {
    if (!interpolation.interpolation) {
      interpolation.interpolation = KeyframePairInterpolation::Create(
          interpolation.key, interpolation.from, interpolation.to);
    }
    entries_.push_back(std::move(interpolation));
  }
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

  // The interpolations of the entries whose interval holds `fraction`, each moved to its eased
  // local fraction, in schedule order. `out` is reused: its first elements are replaced, it
  // grows only when needed, and elements past the result lose their references.
  void CollectActive(double fraction, double duration, InterpolationVector* out) const {
    size_t kept = out->size();
    size_t i = 0;
    for (const ScheduledInterpolation& entry : entries_) {
      if (!(fraction >= entry.apply_from && fraction < entry.apply_to)) continue;
      double span = entry.end_offset - entry.start_offset;
      double local = span != 0 ? (fraction - entry.start_offset) / span : 0;
      if (entry.easing) local = entry.easing->Evaluate(local, EasingAccuracyFor(duration));
      entry.interpolation->Interpolate(0, local);
      if (i < kept) {
        (*out)[i] = entry.interpolation;
      } else {
        out->push_back(entry.interpolation);
      }
      ++i;
    }
    if (i < out->size()) out->resize(i);
  }

 private:
  bool populated_ = false;
  std::vector<ScheduledInterpolation> entries_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_INTERPOLATION_SCHEDULE_H_
