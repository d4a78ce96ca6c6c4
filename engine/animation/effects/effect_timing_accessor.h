// EffectTimingAccessor: the script object through which scripts read an effect's timing record
// as specified (delays and duration in milliseconds, the fill and duration before resolving
// "auto"). AnimationEffect::CreateTimingObject hands one out; keyframe effects hand out the
// writable variant, WritableEffectTimingAccessor, whose setters change one member at a time.
//
//   EffectTimingAccessor* timing = effect->CreateTimingObject();
//   // script: timing.duration, timing.easing, timing.fill ...
//   auto* writable = MakeGarbageCollected<WritableEffectTimingAccessor>(effect);
//   writable->SetDelay(1500);                       // 1.5 s
//   if (!writable->SetIterations(-1, &errors)) ...  // a type error, nothing changed
//
// Every successful setter writes the whole record back, so the effect recomputes on its next
// refresh, its animation becomes outdated and the effect hears of the change; a refused value
// changes nothing and notifies nobody.
//
// Collected object of the main thread; it keeps its effect alive.

#ifndef ENGINE_ANIMATION_EFFECTS_EFFECT_TIMING_ACCESSOR_H_
#define ENGINE_ANIMATION_EFFECTS_EFFECT_TIMING_ACCESSOR_H_

#include "engine/animation/timing/timing_input.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class AnimationEffect;
class BindingErrorState;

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

class WritableEffectTimingAccessor final : public EffectTimingAccessor {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  using EffectTimingAccessor::EffectTimingAccessor;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // Milliseconds; an infinite or NaN delay gives the default delay (0).
  void SetDelay(double milliseconds);
  void SetEndDelay(double milliseconds);
  // A fill or direction keyword; any other text gives the default.
  void SetFill(const RefString& text);
  void SetDirection(const RefString& text);
  // NaN or negative values are type errors that change nothing.
  [[nodiscard]] bool SetIterationStart(double value, BindingErrorState* errors);
  [[nodiscard]] bool SetIterations(double value, BindingErrorState* errors);
  [[nodiscard]] bool SetDuration(const EffectTimingDuration& duration, BindingErrorState* errors);
  // An easing text that names no single timing function keeps the current one.
  [[nodiscard]] bool SetEasing(const RefString& text, BindingErrorState* errors);

 private:
  // Writes `timing` into the effect and tells the effect and its animation.
  void Commit(const AnimationTiming& timing);
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_EFFECT_TIMING_ACCESSOR_H_
