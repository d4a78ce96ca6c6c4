#include "app/api/process/plain_function_state.h"

#include "base/check/check.h"

namespace app {

void InvokePlainFunction(base::BoundCallbackState* state) {
  static_cast<PlainFunctionState*>(state)->function();
}

void DestroyPlainFunctionState(base::BoundCallbackState* state) {
  delete static_cast<PlainFunctionState*>(state);
}

base::BoundCallback BindFunctionWithoutArgument(void (*function)()) {
  KILN_CHECK(function != nullptr, "binding a null function");
  auto* state = new PlainFunctionState;
  base::BoundCallbackState::InitHeader(
      state, reinterpret_cast<base::BoundCallbackState::InvokeEntry>(&InvokePlainFunction),
      &DestroyPlainFunctionState);
  state->function = function;
  return base::AdoptBoundCallbackState(state);
}

}  // namespace app
