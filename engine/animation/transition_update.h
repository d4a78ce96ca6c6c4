// The transition part of an element's style-driven animation update. When an element's style
// changes, ComputeTransitionChanges compares, property by property, the style its box holds with
// the newly resolved one and fills the update's transition members: transitions to start (with
// their three keyframes and a pending effect), running transitions to cancel, finished ones to
// forget, and the transition interpolations the new style shows at once. It covers retargeting a
// running transition, reversing an interrupted one (over a shortened duration), folding a positive
// delay into the keyframes, and leaves alone what a style-driven animation animates.
//
//   AnimationUpdate update;
//   ComputeTransitionChanges(update, 0, element, *style);   // custom properties
//   ...
//   ComputeTransitionChanges(update, 1, element, *style);   // every other property
//
// Style resolution runs the two passes (0 after the animation changes are computed, 1 when the
// other animated values are applied); both read the animation interpolations of the update.
// Nothing is reported: properties that cannot transition are skipped. Main thread only.

#ifndef ENGINE_ANIMATION_TRANSITION_UPDATE_H_
#define ENGINE_ANIMATION_TRANSITION_UPDATE_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "engine/animation/animation_update.h"
#include "engine/dom/hooks/computed_style_forward.h"

namespace runtime_base {
class TransitionStyleData;
}

namespace engine {

class Element;
class ElementAnimationData;
class InterpolatorRegistry;
class Keyframe;

// The two passes.
inline constexpr int32_t kCustomPropertyTransitionPass = 0;
inline constexpr int32_t kStandardTransitionPass = 1;

// What one pass works with (kept on the stack for one call of ComputeTransitionChanges).
struct TransitionUpdateContext {
  AnimationUpdate* update = nullptr;
  Element* element = nullptr;
  // The style the element's box holds, and the new one.
  const ComputedStyle* old_style = nullptr;
  const ComputedStyle* new_style = nullptr;
  ElementAnimationData* data = nullptr;
  // The element's running transitions (null without an animation record).
  TransitionRecordMap* running = nullptr;
  // The keys the new style's transition list names (filled while walking).
  AnimatedPropertyKeySet listed;
  const runtime_base::TransitionStyleData* transitions = nullptr;
  // The interpolators of the element's document.
  const InterpolatorRegistry* interpolators = nullptr;
};

// Fills members 7, 8 and 9 of `update` and then member 11 (pass 0) or 12 (pass 1) for
// `element`'s change to `style`. Nothing without an element or in transition modes 1 and 2.
void ComputeTransitionChanges(AnimationUpdate& update, int32_t pass, Element* element,
                              const ComputedStyle& style);

// One listed property `key` of transition list entry `index`: keeps, retargets or reverses its
// running transition, or starts a new one when its value changed and can be interpolated.
void ExamineTransitionForKey(TransitionUpdateContext& context, const AnimatedPropertyKey& key,
                             size_t index);

// Replaces member 12 (pass 1) or 11 (pass 0) of `update` with the interpolations of the element's
// running transitions (less the cancelled ones) and of the new ones, without the properties
// style-driven animations animate.
void CollectTransitionInterpolations(AnimationUpdate& update, int32_t pass, Element* element);

// The keys each pass handles: style properties and presentation attributes (pass 1), custom
// properties (pass 0).
bool IsStandardTransitionKey(const AnimatedPropertyKey& key);
bool IsCustomPropertyTransitionKey(const AnimatedPropertyKey& key);

// The properties `all` stands for: every animatable id from 3 to 420 in ascending order but the
// five the list leaves out. Built once; never freed.
const std::vector<int32_t>& AllAnimatableProperties();

// Writes the value `interpolation` (a transition's value mix, sampled) shows now into `first`
// and `second` (transition endpoints of the same property), as their value and compositor value;
// false, changing nothing, for anything else or when the mix has no value.
bool SetTransitionKeyframeValue(const Interpolation& interpolation, Keyframe* first,
                                Keyframe* second);

// Lets the style-driven animation update reach the transitions, the keyframe refreshes, the
// event notifiers and the transition keyframe models (once, at start-up).
void InstallStyleTransitionParts();

}  // namespace engine

#endif  // ENGINE_ANIMATION_TRANSITION_UPDATE_H_
