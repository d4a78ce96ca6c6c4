// BoundCallback: the one-pointer handle that owns one reference to a BoundCallbackState.
//
//   base::BoundCallback task = base::BindOnce(&Cache::Flush, cache);   // see base/callback/bind.h
//   base::BoundCallback copy = task;   // two references to one state
//   task.RunOnce();                    // runs it; `task` is empty afterwards
//   copy.Reset();                      // last reference: the state's destroy entry runs
//
// Copying adds a reference, moving transfers it and leaves the source empty, destroying or
// resetting releases it. The handle runs callbacks that take no run-time arguments; typed
// callbacks with arguments or results are base::Callback (base/callback/callback.h), which wraps
// one of these. A handle is not thread-safe, but copies of one state may live and be released on
// different threads: the state's destroy entry runs once, on the thread that drops the last
// reference.

#ifndef BASE_CALLBACK_BOUND_CALLBACK_H_
#define BASE_CALLBACK_BOUND_CALLBACK_H_

#include <cstddef>
#include <utility>

#include "base/callback/bound_callback_state.h"

namespace base {

class BoundCallback {
 public:
  constexpr BoundCallback() = default;
  constexpr BoundCallback(std::nullptr_t) {}

  // A new reference to the same state.
  BoundCallback(const BoundCallback& other);
  BoundCallback(BoundCallback&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

  // Takes a reference on the source's state before releasing the one held, so assigning a handle
  // to itself keeps the state alive.
  BoundCallback& operator=(const BoundCallback& other);
  // Takes over the source's reference and releases the one held; the source becomes empty.
  BoundCallback& operator=(BoundCallback&& other) noexcept {
    BoundCallbackState* incoming = std::exchange(other.state_, nullptr);
    Release(std::exchange(state_, incoming));
    return *this;
  }

  // Optimization: moved-from handles (most of those destroyed) skip the out-of-line release.
  ~BoundCallback() {
    if (state_ != nullptr) Reset();
  }

  bool is_empty() const { return state_ == nullptr; }
  explicit operator bool() const { return state_ != nullptr; }

  // The state, still owned by the handle (null when empty).
  BoundCallbackState* state() const { return state_; }

  // Takes the state out of the handle, which becomes empty, and releases it.
  void Reset() { Release(std::exchange(state_, nullptr)); }

  // Empties the handle without releasing: the caller owns the returned reference.
  BoundCallbackState* TakeState() { return std::exchange(state_, nullptr); }

  // The state's cancel query: true when running would do nothing. An empty handle answers true.
  bool IsCancelled() const;

  // Run once: takes the state out (the handle becomes empty), invokes it, then releases it. The
  // state must take no run-time arguments and give no result. Running an empty handle is a
  // fatal trap. Used for every posted task.
  void RunOnce() {
    BoundCallback taken = std::move(*this);
    if (taken.state_ == nullptr) TrapRunningEmpty();
    reinterpret_cast<void (*)(BoundCallbackState*)>(taken.state_->invoke)(taken.state_);
  }

  // Run and keep: invokes the state and leaves the handle as it was (repeating timers, observer
  // notifications). Running an empty handle is a fatal trap.
  void Run() const;

  // Run once and release: when the handle is not empty, invokes it, then releases it. An empty
  // handle does nothing.
  void RunOnceAndRelease();

  // Handles are equal when they refer to the same state; two empty handles are equal.
  friend bool operator==(const BoundCallback& a, const BoundCallback& b) {
    return a.state_ == b.state_;
  }

 private:
  friend BoundCallback AdoptBoundCallbackState(BoundCallbackState* state);

  // The fatal trap of running an empty handle.
  [[noreturn]] static void TrapRunningEmpty();

  // Drops one reference to `state` (null: nothing); the destroy entry runs for the last one.
  // Optimization: inline, since every task run and every move-assignment ends here.
  static void Release(BoundCallbackState* state) {
    if (state == nullptr) return;
    // Acquire-release: every other holder's use of the state happens before the destroy entry.
    // Optimization: the last reference (an acquire load sees every other holder's release) needs
    // no locked decrement, since no other holder is left to race with.
    if (HasOneReference(state) || state->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      state->destroy(state);
    }
  }

  BoundCallbackState* state_ = nullptr;
};

static_assert(sizeof(BoundCallback) == sizeof(void*));

// Makes a handle that takes over the single reference of a newly built state (count 1) without
// changing the count. A null state gives an empty handle. Every bind site ends with this call.
inline BoundCallback AdoptBoundCallbackState(BoundCallbackState* state) {
  BoundCallback handle;
  handle.state_ = state;
  return handle;
}

}  // namespace base

#endif  // BASE_CALLBACK_BOUND_CALLBACK_H_
