#include "engine/animation/effects/transition_keyframe_model.h"

#include "engine/animation/interpolation/transition_interpolation.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

base::RefPtr<Interpolation> TransitionKeyframeModel::CreatePairInterpolation(
    const AnimatedPropertyKey& key, const PropertyKeyframe& from,
    const PropertyKeyframe& to) const {
  // Every property keyframe of the model comes from a TransitionEndpoint. A pair that does not
  // mix (a neutral end) falls back to the schedule's own interpolation.
  const auto& start = static_cast<const TransitionPropertyKeyframe&>(from);
  const auto& end = static_cast<const TransitionPropertyKeyframe&>(to);
  return start.CreateInterpolation(key, end);
}

KeyframeModel* CreateTransitionKeyframeModel(const KeyframeVector& keyframes,
                                             const TimingFunctionRef& easing) {
  return MakeGarbageCollected<TransitionKeyframeModel>(keyframes, easing);
}

}  // namespace engine
