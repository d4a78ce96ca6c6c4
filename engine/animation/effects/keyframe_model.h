// KeyframeModel: the keyframes of one keyframe effect, grouped per property on first use. Groups
// get every offset filled, neutral keyframes where the keyframes do not reach 0 or 1 and no
// redundant middle keyframe; a schedule pairs the neighbours of each group, and sampling an
// iteration's fraction collects the pairs that apply, reporting whether the sample differs from
// the last one.
//
//   KeyframeModel* model = KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
//   std::vector<const ScheduledInterpolation*> active;
//   bool changed = model->Sample(iteration, fraction, duration, &active);
//
// The model works on clones of its keyframes (normalised); keyframes and groups are never changed
// after they are built (a model whose keyframes change is replaced). Collected; main thread.

#ifndef ENGINE_ANIMATION_EFFECTS_KEYFRAME_MODEL_H_
#define ENGINE_ANIMATION_EFFECTS_KEYFRAME_MODEL_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/animation/effects/interpolation_schedule.h"
#include "engine/animation/effects/keyframe.h"
#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/dom/hooks/computed_style_forward.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;

using KeyframeVector = std::vector<base::RefPtr<Keyframe>>;
using PropertyKeyframeVector = std::vector<base::RefPtr<PropertyKeyframe>>;

class KeyframeModel {
 public:
  // A new model of `keyframes` whose synthetic keyframe at 0 eases with `default_easing` (may be
  // empty) unless a keyframe at 0 gives its own.
  static KeyframeModel* Create(KeyframeVector keyframes, TimingFunctionRef default_easing);
  KeyframeModel(KeyframeVector keyframes, TimingFunctionRef default_easing);
  virtual ~KeyframeModel();

  // Clones of `keyframes` with every offset filled: a missing last offset is 1, a missing first
  // one (of two or more) 0, and missing ones between known ones are spaced evenly.
  static KeyframeVector NormalizedKeyframes(const KeyframeVector& keyframes);

  void BuildGroups();
  // Collects the scheduled pairs that apply at `fraction`; true when the sample differs from the
  // previous one (an unresolved fraction always does).
  virtual bool Sample(int32_t iteration, double fraction, double duration,
                      std::vector<const ScheduledInterpolation*>* out);
  // The same, collecting the interpolations at their eased local fractions into `out`, which is
  // reused in place.
  bool Sample(int32_t iteration, double fraction, double duration, InterpolationVector* out);
  // Whether a group exists for `key` (the groups built first).
  virtual bool Animates(const AnimatedPropertyKey& key);
  virtual bool IsStyleKeyframeModel() const { return true; }
  // Whether the model animates one of the transform properties.
  virtual bool AffectsTransformValues();
  // The union of the keyframes' properties.
  void Properties(AnimatedPropertyKeySet* out) const;

  const KeyframeVector& keyframes() const { return keyframes_; }
  // The group of `key`, or null (the groups built first).
  const PropertyKeyframeVector* GroupFor(const AnimatedPropertyKey& key);
  const InterpolationSchedule& schedule() const { return schedule_; }
  bool has_synthetic_keyframes() const { return has_synthetic_keyframes_; }

  // Compositor snapshots of the properties the compositor can animate. After a style change
  // from `old_style` to `new_style`, re-takes the snapshots of the neutral keyframes (the
  // underlying value) of each such property whose value changed; true when any was taken.
  bool ResnapshotUnderlyingAccelerated(Element& element, const ComputedStyle& old_style,
                                       const ComputedStyle& new_style,
                                       const ComputedStyle* parent_style);
  // Takes the snapshots of every keyframe of those properties against `style` and clears the
  // snapshot-needed flag; true when any was taken.
  bool ResnapshotAllAccelerated(Element& element, const ComputedStyle& style,
                                const ComputedStyle* parent_style);
  bool needs_compositor_snapshot() const { return needs_compositor_snapshot_; }

  void Trace(runtime_base::GcTracer*) const {}

 protected:
  // The interpolation the schedule keeps for the pair (`from`, `to`) of `key`'s group; null (the
  // default) makes the schedule's own keyframe pair interpolation.
  virtual base::RefPtr<Interpolation> CreatePairInterpolation(const AnimatedPropertyKey& key,
                                                              const PropertyKeyframe& from,
                                                              const PropertyKeyframe& to) const {
    (void)key, (void)from, (void)to;
    return {};
  }

 private:
  void PopulateSchedule();

  KeyframeVector keyframes_;
  std::unique_ptr<AnimatedPropertyKeyMap<std::unique_ptr<PropertyKeyframeVector>>> groups_;
  InterpolationSchedule schedule_;
  int32_t last_iteration_ = 0;
  double last_fraction_;
  double last_duration_ = 0;
  TimingFunctionRef default_easing_;
  bool has_synthetic_keyframes_ = false;
  bool needs_compositor_snapshot_ = true;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_KEYFRAME_MODEL_H_
