// The style-driven animation update and its commit: comparing an element's new animation lists
// with the animations that run on it (ComputeStyleAnimationChanges), the interpolations the new
// style shows at once (CollectAnimationInterpolations), carrying out the element's pending update
// once its style is stored (CommitAnimationChanges) and cancelling everything style-driven when
// the element leaves the tree or its box (StopAllStyleAnimations).
//
//   AnimationUpdate update;
//   ComputeStyleAnimationChanges(update, element, element, *style, parent_style);
//   ... the transition update, the keyframe refreshes ...
//   data->pending_update().CopyFrom(update);    // when not empty
//   ... the element stores its new style ...
//   CommitAnimationChanges(*data, *element);
//
// The transition update, the event notifiers and the transition keyframe models are built beside
// this code; it reaches them through StyleTransitionParts, which they install at start-up (a null
// entry does nothing). Main thread.

#ifndef ENGINE_ANIMATION_STYLE_ANIMATION_UPDATE_H_
#define ENGINE_ANIMATION_STYLE_ANIMATION_UPDATE_H_

#include <stdint.h>

#include <vector>

#include "engine/animation/animation_update.h"
#include "engine/dom/hooks/computed_style_forward.h"

namespace engine {

class Element;
class ElementAnimationData;
class EffectEventDelegate;
class KeyframeModel;
class Keyframe;

// Fills members 1 to 5 of `update` from the animation lists of `style` against the animations
// running on `animating_element` (null: a pseudo-element without its node yet, on which nothing
// runs), then member 10. Keyframes rules are looked up for `animating_element`, else for
// `resolved_element`. `parent_style` may be null.
void ComputeStyleAnimationChanges(AnimationUpdate& update, Element* animating_element,
                                  const Element& resolved_element, const ComputedStyle& style,
                                  const ComputedStyle* parent_style);

// Replaces member 10 of `update`: the interpolations of the element's animations (not its
// transitions), without the suppressed ones, then those of the new and changed animations.
void CollectAnimationInterpolations(AnimationUpdate& update, Element* animating_element);

// Carries out `data`'s pending update for `element` and clears it.
void CommitAnimationChanges(ElementAnimationData& data, Element& element);

// Cancels every style-driven animation and transition of the record, empties its running lists
// and clears its pending update.
void StopAllStyleAnimations(ElementAnimationData& data);

// The parts of the style-driven update built with the transitions and the events.
struct StyleTransitionParts {
  // Fills the transition members of `update` for pass 0 (custom properties) or 1 (the others).
  void (*compute_transition_changes)(AnimationUpdate& update, int32_t pass, Element* element,
                                     const ComputedStyle& style) = nullptr;
  // Re-snapshots keyframes of the element's animations and lists the changed ones (member 6).
  void (*collect_keyframe_refreshes)(AnimationUpdate& update, Element* animating_element,
                                     const Element& resolved_element, const ComputedStyle& style,
                                     const ComputedStyle* parent_style,
                                     bool viewport_changed) = nullptr;
  void (*refresh_all_keyframe_snapshots)(const Element& resolved_element, AnimationUpdate& update,
                                         const ComputedStyle& style,
                                         const ComputedStyle* parent_style) = nullptr;
  // The event delegate of a new style-driven animation named `name` (may return null).
  EffectEventDelegate* (*create_animation_event_notifier)(Element& element,
                                                          const InternedString& name) = nullptr;
  // The event delegate of a new transition of `key` (may return null).
  EffectEventDelegate* (*create_transition_event_notifier)(
      Element& element, const AnimatedPropertyKey& key) = nullptr;
  // Writes the value `interpolation` (a transition's) shows now into the first two of a
  // transition's keyframes, as their value and compositor value; false when it cannot.
  bool (*set_transition_keyframe_value)(const Interpolation& interpolation, Keyframe* first,
                                        Keyframe* second) = nullptr;
  // A transition's keyframe model from three keyframes (null easing: none).
  KeyframeModel* (*create_transition_keyframe_model)(
      const std::vector<base::RefPtr<Keyframe>>& keyframes,
      const TimingFunctionRef& easing) = nullptr;
};

// The installed parts (never null; entries may be).
const StyleTransitionParts& CurrentStyleTransitionParts();
void SetStyleTransitionParts(const StyleTransitionParts& parts);

}  // namespace engine

#endif  // ENGINE_ANIMATION_STYLE_ANIMATION_UPDATE_H_
