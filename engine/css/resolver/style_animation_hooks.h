// What style resolution asks of the animation engine, which sits above it: building the
// resolution's animation update (what the element's style-driven animations and transitions
// must do, and the values they show in the new style), applying the animated values to the style
// being resolved, handing a non-empty update to the element's animation record, and recording on
// the new style what its animations animate. The animation engine installs the hooks at start-up;
// without them (or for an element with neither animation lists nor an animation record) no
// animation code runs. The update itself is the animation engine's type: the resolution state
// only owns it (made by build_animation_update, destroyed by destroy_animation_update).
//
//   if (const StyleAnimationHooks* hooks = CurrentStyleAnimationHooks())
//     if (hooks->apply_animated_values(state, element)) ...   // adjust the style again

#ifndef ENGINE_CSS_RESOLVER_STYLE_ANIMATION_HOOKS_H_
#define ENGINE_CSS_RESOLVER_STYLE_ANIMATION_HOOKS_H_

#include "engine/dom/hooks/computed_style_forward.h"

namespace engine {

class AnimationUpdate;
class Element;
class StyleResolutionState;

struct StyleAnimationHooks {
  // Computes the state's animation update for `element` (null: a pseudo-element without its
  // node yet) from the state's style; sets the state's update-computed flag and, when the update
  // animates custom properties, its animating-custom-properties flag.
  void (*build_animation_update)(StyleResolutionState& state, Element* element);
  // Applies the values of the state's update (building it first when needed) to the state's
  // style; true when any applied.
  bool (*apply_animated_values)(StyleResolutionState& state, Element* element);
  // Applies the custom-property values of the state's update to the state's style (before the
  // custom properties' references resolve).
  void (*apply_animated_custom_properties)(StyleResolutionState& state);
  // Copies a non-empty update of the state into the element's animation record.
  void (*store_animation_update)(StyleResolutionState& state, Element& element);
  void (*destroy_animation_update)(AnimationUpdate* update);
  // Records on `style` the element's current and compositor-run animations.
  void (*update_style_animation_flags)(Element& element, ComputedStyle* style);
  // The style kept by the element's animation record as the start of an animation-only change
  // (the style before animated values applied), or null: also null when it was made under
  // another parent style than `parent_style`. Sets `*animates_custom_properties` and answers null
  // when the element's sampled effects animate a custom property: such a value may change any
  // declaration that refers to it, so the cascade runs again.
  const ComputedStyle* (*animation_base_style_for)(const Element& element,
                                                   const ComputedStyle* parent_style,
                                                   bool* animates_custom_properties);
  // Lets the element's record keep `style` (the cascaded and adjusted style, before animated
  // values, made under `parent_style`) as its base style, or drop its base style when `keep` is
  // false.
  void (*update_animation_base_style)(Element& element, const ComputedStyle* style,
                                      const ComputedStyle* parent_style, bool keep);
};

// The element's kept animation base style (null: none, or the record animates custom properties,
// which then sets the state's animating-custom-properties flag). Nothing without the hooks.
const ComputedStyle* AnimationBaseStyleFor(StyleResolutionState& state, const Element& element);
// After the cascade: the element's record keeps the state's style as its base style, or drops
// it when the state animates custom properties.
void UpdateAnimationBaseStyle(StyleResolutionState& state, Element& element);

// The installed hooks, or null.
const StyleAnimationHooks* CurrentStyleAnimationHooks();
void SetStyleAnimationHooks(const StyleAnimationHooks* hooks);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_STYLE_ANIMATION_HOOKS_H_
