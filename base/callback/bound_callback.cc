/*
 * Holds the out-of-line parts of the callback handle: copying, which adds a reference to the
 * shared state, and the run and cancel paths that treat an empty handle differently.
 */
#include "base/callback/bound_callback.h"

#include "base/callback/bound_callback_ops.h"
#include "base/check/check.h"

namespace base {

namespace {

void InvokeWithoutArguments(BoundCallbackState* state) {
  // The cast is valid only for states that take no run-time arguments and give no result.
  reinterpret_cast<void (*)(BoundCallbackState*)>(state->invoke)(state);
}

}  // namespace

BoundCallback::BoundCallback(const BoundCallback& other) {
  CopyBoundCallback(&state_, &other.state_);
}

BoundCallback& BoundCallback::operator=(const BoundCallback& other) {
  BoundCallbackState* added;
  CopyBoundCallback(&added, &other.state_);
  BoundCallbackState* previous = std::exchange(state_, added);
  ReleaseBoundCallback(&previous);
  return *this;
}

bool BoundCallback::IsCancelled() const {
  return state_ == nullptr || state_->cancel_query(state_);
}

void BoundCallback::TrapRunningEmpty() {
  CheckFailed(__FILE__, __LINE__, "state_ != nullptr", "running an empty callback");
}

void BoundCallback::Run() const {
  KILN_CHECK(state_ != nullptr, "running an empty callback");
  InvokeWithoutArguments(state_);
}

void BoundCallback::RunOnceAndRelease() {
  // Checked first because `RunOnce` traps on an empty handle.
  if (state_ == nullptr) return;
  RunOnce();
}

}  // namespace base
