// Which keyframe effects may run on the compositor, and what is handed to it when they do.
//
// Only seven properties run there: opacity (a number), filter and backdrop-filter (filter lists)
// and transform, rotate, scale and translate (transform lists). A keyframe model qualifies when
// every keyframe of each of its properties brings a compositor snapshot the compositor can run,
// at most one transform-related property is animated, no other animation of the element fights
// over the same property group and its timing converts into compositor timing. Starting it builds
// one compositor keyframe model per property (a curve of float, filter or transform keyframes)
// and hands them to the animation's compositor animation.
//
//   if (CheckCanStartOnCompositor(timing, element, animation, model, rate)) {
//     StartEffectOnCompositor(group, start, offset, timing, *animation, model, &ids, rate);
//   }
//
// Layout sits above this layer: what the element's layout object says about layers and
// compositing comes through CompositorLayoutQueries, which layout installs; without it an element
// has no layout object. The element's other animations come through ElementAnimationListing,
// which the element animation record installs; without it an element has no animations.
// Main thread only.

#ifndef ENGINE_ANIMATION_COMPOSITOR_COMPOSITOR_ELIGIBILITY_H_
#define ENGINE_ANIMATION_COMPOSITOR_COMPOSITOR_ELIGIBILITY_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/animation/compositor/platform_compositor.h"
#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/animation/timing/animation_timing.h"

namespace engine {

class Animation;
class Element;
class KeyframeModel;

// What the element's layout object says about compositing.
class CompositorLayoutQueries {
 public:
  virtual ~CompositorLayoutQueries() = default;
  virtual bool HasLayoutObject(const Element& element) = 0;
  // The layout object is one that transforms apply to (a box, or the vector-graphics kinds that
  // take transforms).
  virtual bool TakesTransforms(const Element& element) = 0;
  // The layout object is a box with a layer.
  virtual bool HasBoxWithLayer(const Element& element) = 0;
  // The layer's compositing state may be queried now (layout and compositing are up to date).
  virtual bool CompositingStateQueryable(const Element& element) = 0;
  // The layer has a composited mapping whose main graphics layer has a platform layer.
  virtual bool HasCompositedPlatformLayer(const Element& element) = 0;
  // The layer's compositing state: 1 when it paints into its own composited backing.
  virtual int32_t CompositingState(const Element& element) = 0;
  // With a layerless switch on: the layer data holds a composited sub-record with its flag set.
  virtual bool HasFlaggedCompositedRecord(const Element& element) = 0;
};

// The installed queries (never null: answers for an element without a layout object until
// layout installs its own).
CompositorLayoutQueries& CurrentCompositorLayoutQueries();
// Installs `queries` (null: the default again); returns the previous ones.
CompositorLayoutQueries* SetCompositorLayoutQueries(CompositorLayoutQueries* queries);

// The element's animations as its animation record counts them.
class ElementAnimationListing {
 public:
  virtual ~ElementAnimationListing() = default;
  // The element counts as having animations (samples, running style animations or transitions,
  // a pending update or counted animations).
  virtual bool HasAnimations(const Element& element) = 0;
  // The live animations of the element's animation count map, in table order.
  virtual void ListAnimations(const Element& element, std::vector<Animation*>* out) = 0;
};

ElementAnimationListing& CurrentElementAnimationListing();
ElementAnimationListing* SetElementAnimationListing(ElementAnimationListing* listing);

// The compositor's own reading of an effect's timing.
struct CompositorTiming {
  PlaybackDirection direction = PlaybackDirection::kNormal;
  double iteration_duration = 0;  // seconds
  double time_offset = 0;         // seconds
  double iterations = 1;
  double playback_rate = 1;
  FillMode fill_mode = FillMode::kNone;  // never auto
  double iteration_start = 0;
};

// The iteration count the compositor reads as endless repetition.
inline constexpr double kCompositorEndlessIterations = -1;

bool IsAcceleratableProperty(int32_t id);
// A style property key of transform, rotate, scale or translate.
bool IsTransformRelatedKey(const AnimatedPropertyKey& key);
// Whether `animation` animates one of the transform-related properties of `element`.
bool AnimationAnimatesTransform(const Element& element, const Animation& animation);

// Whether another animation of `element` animates a compositor property group that `model`
// animates too (newer paused or finished animations count, older ones and idle ones do not).
bool HasIncompatibleAnimations(const Element& element, const Animation& animation,
                               KeyframeModel& model);
// Takes every such animation off the compositor.
void CancelIncompatibleCompositorAnimations(const Element& element, const Animation& animation,
                                            KeyframeModel& model);

// The model-level test of whether an effect may start on the compositor (`animation` may be
// null: no other animations are then consulted).
bool CheckCanStartOnCompositor(const AnimationTiming& timing, const Element& element,
                               const Animation* animation, KeyframeModel& model,
                               double playback_rate);
// Whether the element's layers let its animations run on the compositor.
bool CompositorTargetEligible(const Element& element);

// Compositor timing of `timing` started `time_offset` seconds in; false when the compositor
// cannot run it (an end delay, an unresolved or zero duration, no iterations).
[[nodiscard]] bool ConvertTimingForCompositor(const AnimationTiming& timing, double time_offset,
                                              CompositorTiming* out, double playback_rate);

// One compositor keyframe model per compositor property of `model`, appended to `out`.
void CreateCompositorKeyframeModels(const AnimationTiming& timing, uint32_t group,
                                    double start_time, double time_offset, KeyframeModel& model,
                                    std::vector<std::unique_ptr<CompositorKeyframeModel>>* out,
                                    double playback_rate);
// Builds the keyframe models and hands them to the animation's compositor animation, appending
// their ids to `ids`.
void StartEffectOnCompositor(uint32_t group, double start_time, double time_offset,
                             const AnimationTiming& timing, Animation& animation,
                             KeyframeModel& model, std::vector<uint32_t>* ids,
                             double playback_rate);

// The curve keyframes of one property group (the last keyframe eases linearly).
void AddFloatCurveKeyframes(const AnimatedPropertyKey& key, KeyframeModel& model,
                            CompositorFloatCurve* curve);
void AddFilterCurveKeyframes(const AnimatedPropertyKey& key, KeyframeModel& model,
                             CompositorFilterCurve* curve);
void AddTransformCurveKeyframes(const AnimatedPropertyKey& key, KeyframeModel& model,
                                CompositorTransformCurve* curve);

}  // namespace engine

#endif  // ENGINE_ANIMATION_COMPOSITOR_COMPOSITOR_ELIGIBILITY_H_
