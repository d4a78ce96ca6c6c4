// The node tree's name for a computed style: the runtime's counted ComputedStyle, which the style
// layer resolves and the tree only stores, passes on and counts through DomStyleHooks. Declared
// here without its definition so the tree's headers stay light.

#ifndef ENGINE_DOM_HOOKS_COMPUTED_STYLE_FORWARD_H_
#define ENGINE_DOM_HOOKS_COMPUTED_STYLE_FORWARD_H_

namespace runtime_base {
class ComputedStyle;
}  // namespace runtime_base

namespace engine {
using runtime_base::ComputedStyle;
}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_COMPUTED_STYLE_FORWARD_H_
