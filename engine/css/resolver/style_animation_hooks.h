// What style resolution asks of the animation engine, which sits above it: applying the values
// the element's animations contribute to the style being resolved, and recording on the new
// style what those animations animate. The animation engine installs the hooks at start-up;
// without them (or for an element without an animation record) no animation code runs.
//
//   if (const StyleAnimationHooks* hooks = CurrentStyleAnimationHooks())
//     if (hooks->apply_animated_values(state, *element)) ...   // adjust the style again

#ifndef ENGINE_CSS_RESOLVER_STYLE_ANIMATION_HOOKS_H_
#define ENGINE_CSS_RESOLVER_STYLE_ANIMATION_HOOKS_H_

#include "engine/dom/hooks/computed_style_forward.h"

namespace engine {

class Element;
class StyleResolutionState;

struct StyleAnimationHooks {
  // Applies the element's sampled animation values to the state's style; true when any applied.
  bool (*apply_animated_values)(StyleResolutionState& state, Element& element);
  // Records on `style` the element's current and compositor-run animations.
  void (*update_style_animation_flags)(Element& element, ComputedStyle* style);
};

// The installed hooks, or null.
const StyleAnimationHooks* CurrentStyleAnimationHooks();
void SetStyleAnimationHooks(const StyleAnimationHooks* hooks);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_STYLE_ANIMATION_HOOKS_H_
