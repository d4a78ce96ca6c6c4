// ScriptValueToAccelerator: a script value that describes a keyboard shortcut ("Ctrl+Shift+S")
// made into a KeyboardAccelerator, for menus' accelerator answers and key bindings.
//
//   runtime_base::KeyboardAccelerator accelerator;
//   if (!app::ScriptValueToAccelerator(value, &accelerator)) ...no accelerator
//
// Only an engine string converts; its UTF-8 text goes through runtime_base::ParseAccelerator
// (which logs text that does not parse). Engine-thread only, inside a handle scope.

#ifndef APP_API_BINDING_ACCELERATOR_CONVERSION_H_
#define APP_API_BINDING_ACCELERATOR_CONVERSION_H_

#include <v8-local-handle.h>
#include <v8-value.h>

#include "runtime_base/ui/keyboard_accelerator.h"

namespace app {

// False (and `out` untouched) for a value that is no string or a text that does not parse.
bool ScriptValueToAccelerator(v8::Local<v8::Value> value, runtime_base::KeyboardAccelerator* out);

}  // namespace app

#endif  // APP_API_BINDING_ACCELERATOR_CONVERSION_H_
