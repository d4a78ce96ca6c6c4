// BoundCallbackState: the shared in-memory form of a bound callback.
//
// A state is a heap block that starts with a fixed header, followed by the bound function and its
// bound arguments:
//
//   count         signed 64-bit, atomic; 1 when built, changed only by atomic add and subtract
//   invoke        runs the callback: called with the state, then the callback's run-time
//                 arguments; it calls the bound function with the bound arguments first, in
//                 binding order, then the run-time arguments, and gives the function's result
//   destroy       frees the state: called with the state by the release that takes the count
//                 from 1 to 0, on whichever thread that happens; it releases whatever the bound
//                 arguments own and frees the block
//   cancel query  true when running the callback would do nothing (a receiver held through a
//                 weak link that has gone); false for plain bindings
//   ...           bound function and arguments, read only by this state's own entries
//
// The header is a contract between subsystems: a state built by one bind site is run and released
// by code that knows nothing of its binding. States are built by the templates of
// base/callback/bind.h, or by hand with InitHeader, and handed to AdoptBoundCallbackState
// (base/callback/bound_callback.h). Only the count is shared mutable data: the other fields are
// written before the state is published and read-only afterwards.

#ifndef BASE_CALLBACK_BOUND_CALLBACK_STATE_H_
#define BASE_CALLBACK_BOUND_CALLBACK_STATE_H_

#include <stddef.h>
#include <stdint.h>

#include <atomic>

namespace base {

struct BoundCallbackState {
  // The stored form of the invoke entry. Its real type is R (*)(BoundCallbackState*, Args...)
  // for the callback's signature R(Args...); the typed runners of base/callback/callback.h cast it
  // back before calling.
  using InvokeEntry = void (*)();
  using DestroyEntry = void (*)(BoundCallbackState* state);
  using CancelQueryEntry = bool (*)(const BoundCallbackState* state);

  // Writes count 1 and the three entries. Without a cancel query the entry that always answers
  // false is stored.
  static void InitHeader(BoundCallbackState* state, InvokeEntry invoke, DestroyEntry destroy,
                         CancelQueryEntry cancel_query = nullptr) {
    state->count.store(1, std::memory_order_relaxed);
    state->invoke = invoke;
    state->destroy = destroy;
    state->cancel_query = cancel_query != nullptr ? cancel_query : &NeverCancelled;
  }

  // The cancel query of plain bindings.
  static bool NeverCancelled(const BoundCallbackState*) { return false; }

  std::atomic<int64_t> count;
  InvokeEntry invoke;
  DestroyEntry destroy;
  CancelQueryEntry cancel_query;
};

static_assert(sizeof(std::atomic<int64_t>) == 8 && std::atomic<int64_t>::is_always_lock_free);
static_assert(offsetof(BoundCallbackState, invoke) == 8);
static_assert(offsetof(BoundCallbackState, destroy) == 16);
static_assert(offsetof(BoundCallbackState, cancel_query) == 24);
static_assert(sizeof(BoundCallbackState) == 32);

// True when exactly one handle refers to the state.
inline bool HasOneReference(const BoundCallbackState* state) {
  return state->count.load(std::memory_order_acquire) == 1;
}

}  // namespace base

#endif  // BASE_CALLBACK_BOUND_CALLBACK_STATE_H_
