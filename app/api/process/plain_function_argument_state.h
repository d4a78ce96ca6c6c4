// The callback states of plain functions that take one converted argument: the native halves of
// the script functions made by app/api/process/function_templates.h.
//
//   base::BoundCallback callback = app::BindWideStringFunction(&WriteToStandardStream);
//   std::u16string text = u"hello";
//   app::InvokeWithArgument(callback, &text);   // calls WriteToStandardStream(text)
//
// The state is the common header (base/callback/bound_callback_state.h) with
// InvokeBoundFunctionWithArgument as its invoke entry (called with the state and a pointer to the
// converted argument), DestroyPlainFunctionWithArgumentState as its destroy entry and the cancel
// query that always answers false, followed by the function pointer. Like every state it may be
// released on any thread; it is invoked on the engine thread by the dispatchers.

#ifndef APP_API_PROCESS_PLAIN_FUNCTION_ARGUMENT_STATE_H_
#define APP_API_PROCESS_PLAIN_FUNCTION_ARGUMENT_STATE_H_

#include <string>

#include "app/api/binding/script_dictionary.h"
#include "base/callback/bound_callback.h"
#include "base/callback/bound_callback_state.h"
#include "base/check/check.h"

namespace app {

template <typename Argument>
struct PlainFunctionWithArgumentState : base::BoundCallbackState {
  void (*function)(const Argument& argument);
};

// The invoke entry: calls the bound function with the converted argument.
template <typename Argument>
void InvokeBoundFunctionWithArgument(base::BoundCallbackState* state, const Argument* argument) {
  static_cast<PlainFunctionWithArgumentState<Argument>*>(state)->function(*argument);
}

// The destroy entry: frees the state; nothing for null.
template <typename Argument>
void DestroyPlainFunctionWithArgumentState(base::BoundCallbackState* state) {
  delete static_cast<PlainFunctionWithArgumentState<Argument>*>(state);
}

// A new callback that calls `function` (not null) with the argument it is invoked with.
template <typename Argument>
base::BoundCallback BindFunctionWithArgument(void (*function)(const Argument&)) {
  KILN_CHECK(function != nullptr, "binding a null function");
  auto* state = new PlainFunctionWithArgumentState<Argument>;
  base::BoundCallbackState::InitHeader(state,
                                       reinterpret_cast<base::BoundCallbackState::InvokeEntry>(
                                           &InvokeBoundFunctionWithArgument<Argument>),
                                       &DestroyPlainFunctionWithArgumentState<Argument>);
  state->function = function;
  return base::AdoptBoundCallbackState(state);
}

inline base::BoundCallback BindWideStringFunction(void (*function)(const std::u16string&)) {
  return BindFunctionWithArgument<std::u16string>(function);
}

// Runs a callback made by BindFunctionWithArgument<Argument> with `argument`; the handle keeps
// its reference.
template <typename Argument>
void InvokeWithArgument(const base::BoundCallback& callback, const Argument* argument) {
  base::BoundCallbackState* state = callback.state();
  KILN_CHECK(state != nullptr, "running an empty callback");
  reinterpret_cast<void (*)(base::BoundCallbackState*, const Argument*)>(state->invoke)(state,
                                                                                        argument);
}

}  // namespace app

#endif  // APP_API_PROCESS_PLAIN_FUNCTION_ARGUMENT_STATE_H_
