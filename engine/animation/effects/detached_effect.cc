/*
 * Samples a keyframe model at one stored time with no animation driving it: Sample refreshes the
 * base class's timing cache, then passes the resulting iteration and progress to the model, which
 * fills the caller's vector.
 */
#include "engine/animation/effects/detached_effect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/animation/effects/keyframe_model.h"

namespace engine {

DetachedEffect* DetachedEffect::Create(KeyframeModel* model, const AnimationTiming& timing,
                                       bool paused, double inherited_time) {
  return MakeGarbageCollected<DetachedEffect>(model, timing, paused, inherited_time);
}

DetachedEffect::DetachedEffect(KeyframeModel* model, const AnimationTiming& timing, bool paused,
                               double inherited_time)
    : AnimationEffect(timing, nullptr),
      model_(model),
      paused_(paused),
      inherited_time_(inherited_time) {}

void DetachedEffect::Sample(InterpolationVector* out) const {
  RefreshTiming(inherited_time_, TimingRefreshReason::kOnDemand);
  const CachedEffectTiming& timing = FreshTiming();
  if (!timing.is_in_effect || model_ == nullptr) {
    out->clear();
    out->shrink_to_fit();
    return;
  }
  double iteration = timing.current_iteration;
  // The negated test also turns NaN into 0, which `iteration < 0` would let through to the integer
  // cast.
  if (!(iteration >= 0)) iteration = 0;
  // Casting a double beyond int32_t is undefined, so iteration 3e9 becomes 2147483647 first.
  iteration = std::min(iteration, kLargestIteration);
  (void)SampleKeyframeModel(*model_, static_cast<int32_t>(iteration), ResolvedIterationDuration(),
                            timing.progress, out);
}

// The inherited time never advances, so no change is ever due.
double DetachedEffect::TimeToEffectChange(bool, double, double) const {
  return std::numeric_limits<double>::infinity();
}

void DetachedEffect::Trace(GcTracer* tracer) const {
  tracer->TraceMember(model_);
  AnimationEffect::Trace(tracer);
}

bool SampleKeyframeModel(KeyframeModel& model, int32_t iteration, double duration, double fraction,
                         InterpolationVector* out) {
  // Sample takes fraction before duration, the reverse of this function; both are doubles, so a
  // swap would still compile.
  return model.Sample(iteration, fraction, duration, out);
}

}  // namespace engine
