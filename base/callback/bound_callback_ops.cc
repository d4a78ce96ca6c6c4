/*
 * Implements the handle operations as plain functions on a raw state pointer, with the atomic
 * count alone deciding when the destroy entry runs.
 */
#include "base/callback/bound_callback_ops.h"

namespace base {

void AdoptBoundCallbackState(BoundCallbackState** handle, BoundCallbackState* state) {
  *handle = state;
}

void CopyBoundCallback(BoundCallbackState** destination, BoundCallbackState* const* source) {
  *destination = nullptr;
  BoundCallbackState* state = *source;
  if (state == nullptr) return;
  // Relaxed order is enough, because the source's own reference keeps the state alive during the
  // increment.
  state->count.fetch_add(1, std::memory_order_relaxed);
  *destination = state;
}

void ReleaseBoundCallback(BoundCallbackState* const* handle) {
  ReleaseBoundCallbackWithCount(handle);
}

int64_t ReleaseBoundCallbackWithCount(BoundCallbackState* const* handle) {
  BoundCallbackState* state = *handle;
  if (state == nullptr) return 0;
  // Acquire-release: every other holder's use of the state happens before the destroy entry.
  int64_t previous = state->count.fetch_sub(1, std::memory_order_acq_rel);
  if (previous == 1) state->destroy(state);
  return previous;
}

}  // namespace base
