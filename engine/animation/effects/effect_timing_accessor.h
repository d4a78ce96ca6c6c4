// EffectTimingAccessor: the script object through which scripts read an effect's timing record
// as specified (delays and duration in milliseconds, the fill and duration before resolving
// "auto"). AnimationEffect::CreateTimingObject hands one out; keyframe effects hand out a
// writable variant.
//
//   EffectTimingAccessor* timing = effect->CreateTimingObject();
//   // script: timing.duration, timing.easing, timing.fill ...
//
// Collected object of the main thread; it keeps its effect alive.

#ifndef ENGINE_ANIMATION_EFFECTS_EFFECT_TIMING_ACCESSOR_H_
#define ENGINE_ANIMATION_EFFECTS_EFFECT_TIMING_ACCESSOR_H_

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class AnimationEffect;

class EffectTimingAccessor : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  explicit EffectTimingAccessor(AnimationEffect* effect) : effect_(effect) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  AnimationEffect* effect() const { return effect_; }
  void Trace(GcTracer* tracer) const override;

 private:
  AnimationEffect* effect_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_EFFECT_TIMING_ACCESSOR_H_
