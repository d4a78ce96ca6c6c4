// The keyframe model of a style transition: its keyframes are TransitionEndpoints (values already
// converted from the styles before and after the change), and each scheduled pair interpolates
// with a TransitionValueMix, which mixes the two converted values directly instead of converting
// keyframe values against the style being built.
//
//   KeyframeModel* model = CreateTransitionKeyframeModel({start, hold, end}, TimingFunctionRef());
//   DetachedEffect::Create(model, timing, false, 0)->Sample(&interpolations);
//
// Collected like every keyframe model; main thread only.

#ifndef ENGINE_ANIMATION_EFFECTS_TRANSITION_KEYFRAME_MODEL_H_
#define ENGINE_ANIMATION_EFFECTS_TRANSITION_KEYFRAME_MODEL_H_

#include "engine/animation/effects/keyframe_model.h"

namespace engine {

class TransitionKeyframeModel final : public KeyframeModel {
 public:
  using KeyframeModel::KeyframeModel;

  // Not a model of style keyframes: its keyframes take no snapshots from styles.
  bool IsStyleKeyframeModel() const override { return false; }

 protected:
  base::RefPtr<Interpolation> CreatePairInterpolation(const AnimatedPropertyKey& key,
                                                      const PropertyKeyframe& from,
                                                      const PropertyKeyframe& to) const override;
};

// A new transition model of `keyframes` (TransitionEndpoints, referenced, not copied); `easing`
// (may be empty) eases a synthetic first keyframe, which a transition never needs.
KeyframeModel* CreateTransitionKeyframeModel(const KeyframeVector& keyframes,
                                             const TimingFunctionRef& easing);

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_TRANSITION_KEYFRAME_MODEL_H_
