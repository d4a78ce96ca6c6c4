// The arguments of the scroll, scrollTo and scrollBy operations of elements and windows: two
// numbers (x, y), or an optional options dictionary with behavior, left and top.
//
//   ScrollToOptions options;
//   std::string behavior;
//   if (!ReadScrollArguments(info, errors, &options, &behavior)) return;   // it threw
//   element->ScrollToWithOptions(options);
//
// Main thread; the caller holds a handle scope (a binding callback does).

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_SCROLL_ARGUMENTS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_SCROLL_ARGUMENTS_H_

#include <v8.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/scroll_to_options.h"

namespace engine {

// Reads the call's arguments into `options`: two or more arguments give both coordinates; none,
// undefined or null give an empty dictionary; an object is read in member-name order. An
// unknown behaviour text or a non-object throws a TypeError. `options->behavior` views
// `*behavior`, which the caller keeps while it uses `options`. False when a conversion threw
// (`errors` holds the exception).
[[nodiscard]] bool ReadScrollArguments(const v8::FunctionCallbackInfo<v8::Value>& info,
                                       BindingErrorState& errors, ScrollToOptions* options,
                                       std::string* behavior);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_SCROLL_ARGUMENTS_H_
