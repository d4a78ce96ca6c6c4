// DetachedEffect: an animation effect that samples a keyframe model without an animation, at a
// fixed inherited time. Style resolution uses it for the animations and transitions it is about
// to start, so their first frame applies in the same resolution.
//
//   DetachedEffect* effect = DetachedEffect::Create(model, timing, false, 0.25);
//   InterpolationVector interpolations;
//   effect->Sample(&interpolations);
//
// Collected; main thread only.

#ifndef ENGINE_ANIMATION_EFFECTS_DETACHED_EFFECT_H_
#define ENGINE_ANIMATION_EFFECTS_DETACHED_EFFECT_H_

#include <stdint.h>

#include "engine/animation/effects/animation_effect.h"
#include "engine/animation/interpolation/keyframe_pair_interpolation.h"

namespace engine {

class KeyframeModel;

class DetachedEffect final : public AnimationEffect {
 public:
  // The largest iteration index a sample uses.
  static constexpr double kLargestIteration = 2147483647.0;

  static DetachedEffect* Create(KeyframeModel* model, const AnimationTiming& timing, bool paused,
                                double inherited_time);
  DetachedEffect(KeyframeModel* model, const AnimationTiming& timing, bool paused,
                 double inherited_time);

  KeyframeModel* model() const { return model_; }
  bool paused() const { return paused_; }
  double inherited_time() const { return inherited_time_; }

  // The model's interpolations at the inherited time; none when the effect is not in effect.
  void Sample(InterpolationVector* out) const;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  KeyframeModel* EffectKeyframeModel() const override { return model_; }
  double TimeToEffectChange(bool forwards, double local_time,
                            double time_to_next_iteration) const override;
  void Trace(GcTracer* tracer) const override;

 private:
  KeyframeModel* model_;
  bool paused_;
  double inherited_time_;
};

// The interpolations of `model` at `fraction` of iteration `iteration`: the interpolation of each
// scheduled pair that applies, moved to its eased local fraction (`out` is reused in place). True
// when the model's sample differs from its previous one.
bool SampleKeyframeModel(KeyframeModel& model, int32_t iteration, double duration, double fraction,
                         InterpolationVector* out);

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_DETACHED_EFFECT_H_
