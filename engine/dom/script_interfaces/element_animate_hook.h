// Element.animate(keyframes, options): the element interface carries the method, and the
// animation engine, which sits above the node tree, installs what it does.
//
//   SetElementAnimateMethod(&AnimateElement);   // once, when the animation engine starts

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_ELEMENT_ANIMATE_HOOK_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_ELEMENT_ANIMATE_HOOK_H_

#include <v8.h>

namespace engine {

void SetElementAnimateMethod(v8::FunctionCallback method);
// The element interface's animate: the installed method, or a type error without one.
void ElementAnimateMethod(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_ELEMENT_ANIMATE_HOOK_H_
