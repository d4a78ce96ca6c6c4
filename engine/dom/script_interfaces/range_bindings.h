// The script side of live ranges: the Range interface (its constructor, boundary attributes,
// setters, comparisons, the stringifier and client rectangles) and document.createRange,
// installed with the other Document methods. Main thread.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_RANGE_BINDINGS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_RANGE_BINDINGS_H_

#include <v8.h>

namespace engine {

// document.createRange(): a new range collapsed at (document, 0).
void CreateRangeMethod(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_RANGE_BINDINGS_H_
