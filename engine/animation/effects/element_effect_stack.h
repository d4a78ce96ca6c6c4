// ElementEffectStack: gathering, before an element's style is resolved, the ordered stack of
// interpolations of every animated property: those of the element's sampled effects (running
// animations and transitions, lowest priority first) and those of inert effects (animations that
// style resolution is about to start). A replacing interpolation takes a stack's first slot; an
// additive keyframe-pair interpolation is stacked on top when stacking applies. The stacks are
// then applied with KeyframePairInterpolation::ApplyStack.
//
//   InterpolationStackMap map;
//   ElementEffectStack::CollectActiveInterpolations(sample->interpolations(), nullptr, &map);
//   map.ForEach([&](auto& bucket) { KeyframePairInterpolation::ApplyStack(bucket.value, context);
//   });
//
// EffectSample: what one effect contributed at its last sample, ordered by sequence number; an
// effect forgets its sample once every interpolation of it is covered by higher-priority
// replacing ones (DropCoveredSamples). Main thread only.

#ifndef ENGINE_ANIMATION_EFFECTS_ELEMENT_EFFECT_STACK_H_
#define ENGINE_ANIMATION_EFFECTS_ELEMENT_EFFECT_STACK_H_

#include <stdint.h>

#include <functional>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/animation/interpolation/keyframe_pair_interpolation.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class DetachedEffect;
class EffectSample;

// The effect side of a sample: whether it protects its sample from removal, and the reference
// to the sample it drops once the sample leaves the stack.
class EffectSampleOwner {
 public:
  virtual ~EffectSampleOwner() = default;
  virtual bool ProtectsSample() const { return false; }
  virtual void ForgetSample(EffectSample* sample) = 0;
  // Keeps the effect alive from the record that holds its sample (collected owners mark
  // themselves).
  virtual void TraceFromSample(runtime_base::GcTracer* tracer) const { (void)tracer; }
};

class EffectSample : public base::RefCountedObject {
 public:
  EffectSample(EffectSampleOwner* owner, uint32_t sequence_number, uint32_t priority = 0)
      : owner_(owner), sequence_number_(sequence_number), priority_(priority) {}

  EffectSampleOwner* owner() const { return owner_; }
  // The effect drops its sample: the record names no effect from then on.
  void ClearOwner() { owner_ = nullptr; }
  uint32_t sequence_number() const { return sequence_number_; }
  // 0 for an animation's effect, 1 for a transition's.
  uint32_t priority() const { return priority_; }
  InterpolationVector& interpolations() { return interpolations_; }
  const InterpolationVector& interpolations() const { return interpolations_; }
  // Drops the interpolations of the keys in `keys`, keeping the others in order.
  void RemoveInterpolationsFor(const AnimatedPropertyKeySet& keys);

 private:
  EffectSampleOwner* owner_;
  uint32_t sequence_number_;
  uint32_t priority_;
  InterpolationVector interpolations_;
};

using EffectSampleVector = std::vector<base::RefPtr<EffectSample>>;

// A property's stack: a first slot (null until something takes it), then additive
// interpolations in priority order.
using InterpolationStackMap = AnimatedPropertyKeyMap<InterpolationVector>;
using PropertyFilter = std::function<bool(const AnimatedPropertyKey&)>;

namespace ElementEffectStack {

// Whether additive interpolations of style and custom properties stack; attribute-like keys
// (kinds 4 and 5) always do. Process-wide, set at start-up (on by default).
bool StackingEnabled();
void SetStackingEnabled(bool enabled);

void CollectActiveInterpolations(const InterpolationVector& interpolations,
                                 const PropertyFilter* filter, InterpolationStackMap* map);
void CollectFromInertEffects(const std::vector<DetachedEffect*>& effects,
                             const PropertyFilter* filter, InterpolationStackMap* map);
bool AffectsCustomProperties(const EffectSampleVector& samples);
// Orders the samples by sequence number.
void SortSamples(EffectSampleVector& samples);
void DropCoveredSamples(EffectSampleVector& samples);

}  // namespace ElementEffectStack

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_ELEMENT_EFFECT_STACK_H_
