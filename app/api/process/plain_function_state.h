// The callback state of a plain function bound without arguments.
//
//   base::BoundCallback task = app::BindFunctionWithoutArgument(&Flush);
//   task.RunOnce();   // calls Flush()
//
// The state is the common header (base/callback/bound_callback_state.h) with InvokePlainFunction as
// its invoke entry, DestroyPlainFunctionState as its destroy entry and the cancel query that
// always answers false, followed by the function pointer. Like every state it may be run and
// released on any thread.

#ifndef APP_API_PROCESS_PLAIN_FUNCTION_STATE_H_
#define APP_API_PROCESS_PLAIN_FUNCTION_STATE_H_

#include "base/callback/bound_callback.h"
#include "base/callback/bound_callback_state.h"

namespace app {

struct PlainFunctionState : base::BoundCallbackState {
  void (*function)();
};

// The invoke entry: calls the bound function.
void InvokePlainFunction(base::BoundCallbackState* state);

// The destroy entry: frees the state; nothing for null.
void DestroyPlainFunctionState(base::BoundCallbackState* state);

// A new callback that calls `function` (which must not be null) each time it runs.
base::BoundCallback BindFunctionWithoutArgument(void (*function)());

}  // namespace app

#endif  // APP_API_PROCESS_PLAIN_FUNCTION_STATE_H_
