// Keeping compositor snapshots of keyframes up to date when an animated element's style changes.
// Animations that run on the compositor do not read the style while they run: their keyframe
// values are snapshots taken from computed styles (the element's underlying value for keyframes
// without a value; lengths at the zoom and viewport in force). Two steps of style resolution
// refresh them:
//   - CollectKeyframeRefreshes, before the standard transition pass, re-takes the snapshots that
//     may have gone stale and lists each animation whose snapshot changed in the update's keyframe
//     refreshes, so that committing the update restarts it on the compositor;
//   - RefreshAllKeyframeSnapshots, after that pass, lets every keyframe model of the element that
//     never took its snapshots (those of the update's new effects among them) take them now.
//
//   CollectKeyframeRefreshes(update, element, *element, *style, parent_style, viewport_changed);
//   ComputeTransitionChanges(update, 1, element, *style);
//   RefreshAllKeyframeSnapshots(*element, update, *style, parent_style);
//
// Main thread only.

#ifndef ENGINE_ANIMATION_KEYFRAME_SNAPSHOT_REFRESH_H_
#define ENGINE_ANIMATION_KEYFRAME_SNAPSHOT_REFRESH_H_

#include "engine/animation/animation_update.h"
#include "engine/dom/hooks/computed_style_forward.h"

namespace engine {

class AnimationEffect;
class Element;
class KeyframeModel;

// The keyframe model of a keyframe effect or of a pending effect when it is a model of style
// keyframes; null for other effects and models (a transition's model snapshots itself).
KeyframeModel* KeyframeModelOfAnimation(const AnimationEffect* effect);

// Nothing without an animation record, during an animation-only change, or unless the style of
// the animating element's box records a compositor-run animation. A changed effective zoom (for
// a transform animation) or `viewport_changed` re-snapshots every keyframe of models animating
// `transform`; otherwise models with synthetic keyframes re-snapshot those whose underlying value
// changed. `parent_style` may be null.
void CollectKeyframeRefreshes(AnimationUpdate& update, Element* animating_element,
                              const Element& resolved_element, const ComputedStyle& style,
                              const ComputedStyle* parent_style, bool viewport_changed);

// Every model of the element's counted animations and of the update's new animations, changed
// animations and new transitions that still needs its snapshots takes them against `style`.
void RefreshAllKeyframeSnapshots(const Element& resolved_element, AnimationUpdate& update,
                                 const ComputedStyle& style, const ComputedStyle* parent_style);

}  // namespace engine

#endif  // ENGINE_ANIMATION_KEYFRAME_SNAPSHOT_REFRESH_H_
