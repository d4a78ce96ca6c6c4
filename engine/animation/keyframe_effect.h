// KeyframeEffect: the animation effect that animates style properties and attributes of one
// target element through a keyframe model. Each timing update that changes its timing samples
// the model into an EffectSample kept in the target's ElementAnimationData, which the target's
// next style resolution applies; the effect forgets its sample (and takes it out of the target's
// record) once it stops being in effect.
//
//   KeyframeEffect* effect = KeyframeEffect::Create(element, model, timing, 0, nullptr);
//   Animation* animation = Animation::CreateOnTimeline(effect, DocumentTimeline::Of(document));
//   animation->Play(&errors);   // each frame: effect->RefreshSample() -> the element restyles
//
// Two kinds share the class: the engine's own effects (with a priority, 1 for transitions, and
// perhaps an event delegate) and the ones script constructs (priority 0, no delegate). The
// compositor side (CompositorEligible, LaunchOnCompositor, WithdrawFromCompositor) asks the
// compositor eligibility code whether the model and the target may run there and hands the model
// to the owning animation's compositor animation. Scripts read and write the timing through the
// writable timing object (CreateTimingView). Collected; main thread.

#ifndef ENGINE_ANIMATION_KEYFRAME_EFFECT_H_
#define ENGINE_ANIMATION_KEYFRAME_EFFECT_H_

#include <stdint.h>

#include <v8.h>

#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/animation/effects/animation_effect.h"
#include "engine/animation/effects/element_effect_stack.h"
#include "engine/dom/hooks/computed_style_forward.h"

namespace engine {

class Animation;
class BindingErrorState;
class Element;
class ElementAnimationData;
class ExecutionContext;
class KeyframeModel;
class Node;
class ScriptContextState;

class KeyframeEffect : public AnimationEffect, public EffectSampleOwner {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The largest iteration index a sample uses.
  static constexpr double kLargestIteration = 2147483647.0;

  // The engine's effect (copies `timing`).
  static KeyframeEffect* Create(Element* target, KeyframeModel* model,
                                const AnimationTiming& timing, uint32_t priority,
                                EffectEventDelegate* delegate);
  // The effect script constructs: priority 0, no delegate.
  static KeyframeEffect* CreateBase(Element* target, KeyframeModel* model,
                                    const AnimationTiming& timing);

  // The script constructors. `options` is absent (empty or undefined), a number of milliseconds
  // or an effect timing dictionary. Null, with the error in `errors`, when the timing does not
  // convert; an effect is made even when the keyframes failed (the caller throws the error and
  // drops it).
  static KeyframeEffect* Construct(ScriptContextState* state, Element* target,
                                   v8::Local<v8::Value> keyframes, v8::Local<v8::Value> options,
                                   BindingErrorState* errors);
  static KeyframeEffect* ConstructWithoutOptions(ScriptContextState* state, Element* target,
                                                 v8::Local<v8::Value> keyframes,
                                                 BindingErrorState* errors);

  KeyframeEffect(Element* target, KeyframeModel* model, const AnimationTiming& timing,
                 uint32_t priority, EffectEventDelegate* delegate);
  ~KeyframeEffect() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  bool IsKeyframeEffect() const override { return true; }
  Element* EffectTarget() const override { return target_; }
  KeyframeModel* EffectKeyframeModel() const override { return model_; }
  void Attach(WrappableObject* animation) override;
  void Detach() override;
  void UpdateChildrenAndEffects() const override;
  double TimeToEffectChange(bool forwards, double local_time,
                            double time_to_next_iteration) const override;

  // Takes `model` as the effect's keyframes (a style-driven animation whose rule changed); the
  // next timing update samples it.
  void SetKeyframeModel(KeyframeModel* model);
  // Samples after a timing update, or drops the sample when the effect is no longer in effect.
  void RefreshSample();
  void SampleIntoTarget();
  // Forgets the sample and takes it out of the target's record.
  void DropSample();
  // Seconds until the output can next change, from `local_time`.
  double TimeUntilChange(bool forwards, double local_time, double time_to_next_iteration) const;
  // The progress, after bringing a stale owner up to date.
  double CurrentProgress() const;

  // Compositor hand-over.
  void RestartCompositing();
  bool CompositorEligible(double playback_rate) override;
  bool LaunchOnCompositor(uint32_t group, double start_time, double time_offset,
                          double playback_rate) override;
  bool WithdrawFromCompositor() override;
  bool HasCompositorIds() const override { return !compositor_ids_.empty(); }
  bool BlocksCompositing() const;
  bool TargetHasSeveralTransformValues() const;
  // The script's timing object: reads and writes the timing member by member.
  EffectTimingAccessor* CreateTimingView();
  EffectTimingAccessor* CreateTimingObject() override { return CreateTimingView(); }

  // EffectSampleOwner.
  void ForgetSample(EffectSample* sample) override;
  void TraceFromSample(runtime_base::GcTracer* tracer) const override;

  Animation* owning_animation() const;
  EffectSample* sample() const { return sample_.get(); }
  uint32_t priority() const { return priority_; }
  // A transition's effect that is no longer tracked sorts with the animations (priority 0).
  void set_priority(uint32_t priority) { priority_ = priority; }
  const std::vector<uint32_t>& compositor_ids() const { return compositor_ids_; }
  std::vector<uint32_t>& mutable_compositor_ids() { return compositor_ids_; }

  void Trace(GcTracer* tracer) const override;

 private:
  // The owner, brought up to date when it is stale.
  Animation* FreshOwner() const;
  // Marks the target for an animation style recalculation.
  void MarkTarget() const;

  Element* target_;
  KeyframeModel* model_;
  base::RefPtr<EffectSample> sample_;
  uint32_t priority_;
  std::vector<uint32_t> compositor_ids_;
};

// The iteration index a sample uses for a current iteration: clamped to [0, 2147483647],
// truncated between.
int32_t SampleIterationIndex(double current_iteration);

// A node's computed style: its layout object's, else the one an element keeps without one.
const ComputedStyle* GetComputedStyle(const Node& node);
// Whether the style's offset distance and path differ from their initial values.
bool HasNonInitialRareLength(const ComputedStyle& style);

}  // namespace engine

#endif  // ENGINE_ANIMATION_KEYFRAME_EFFECT_H_
