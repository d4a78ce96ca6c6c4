// The script side of caret positions: document.caretPositionFromPoint(x, y) and the
// CaretPosition interface (offsetNode, offset, getClientRect()).
//
//   {"caretPositionFromPoint", &engine::CaretPositionFromPointMethod, 2, kMethod},
//
// Main thread.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_CARET_POSITION_BINDINGS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_CARET_POSITION_BINDINGS_H_

#include <v8.h>

namespace engine {

// Document.caretPositionFromPoint(x, y): the caret position for the viewport point, or null.
void CaretPositionFromPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_CARET_POSITION_BINDINGS_H_
