// Connects elements and style resolution to the animation engine: the makers of elements'
// animation records, Element.animate, and the style resolution hooks that apply an element's
// sampled effects to its style and record what animates it.
//
//   InstallElementAnimationHooks();   // once, before documents are made
//
// Main thread.

#ifndef ENGINE_ANIMATION_ELEMENT_ANIMATION_HOOKS_H_
#define ENGINE_ANIMATION_ELEMENT_ANIMATION_HOOKS_H_

namespace engine {

class Element;
class StyleResolutionState;

void InstallElementAnimationHooks();

// Applies the interpolations of the element's samples to the style `state` builds, lowest
// sequence number first: the font-affecting properties (ids below 37), then the font is
// rebuilt, then the rest. True when anything applied.
bool ApplyAnimatedValues(StyleResolutionState& state, Element& element);

}  // namespace engine

#endif  // ENGINE_ANIMATION_ELEMENT_ANIMATION_HOOKS_H_
