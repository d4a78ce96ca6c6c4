// Callback<R(Args...)>: a BoundCallback whose run-time arguments and result are known to the
// compiler.
//
//   base::Callback<int(int)> add = base::BindRepeating(&Add, 2);
//   int five = add.Run(3);                   // run and keep
//   base::Callback<void()> task = base::BindOnce(&Job::Start, job);
//   runner->PostTaskAfter(KILN_FROM_HERE, std::move(task), delay);   // converts to BoundCallback
//
// It holds one BoundCallback (one pointer, one reference) whose state's invoke entry has the type
// R (*)(BoundCallbackState*, Args...). The bind templates of base/callback/bind.h make them; a
// Callback<void()> converts to and from a plain BoundCallback. Threading is that of BoundCallback.

#ifndef BASE_CALLBACK_CALLBACK_H_
#define BASE_CALLBACK_CALLBACK_H_

#include <cstddef>
#include <type_traits>
#include <utility>

#include "base/callback/bound_callback.h"
#include "base/check/check.h"

namespace base {

template <typename Signature>
class Callback;

template <typename R, typename... Args>
class Callback<R(Args...)> {
 public:
  using RunType = R(Args...);
  using InvokeType = R (*)(BoundCallbackState*, Args...);

  constexpr Callback() = default;
  constexpr Callback(std::nullptr_t) {}

  // Wraps a handle whose state was built for this signature; the caller vouches for the invoke
  // entry's type.
  static Callback FromHandle(BoundCallback handle) {
    Callback callback;
    callback.handle_ = std::move(handle);
    return callback;
  }

  // A plain task handle is a callback without arguments or result.
  Callback(BoundCallback handle) requires std::is_same_v<RunType, void()>
      : handle_(std::move(handle)) {}
  operator BoundCallback() && requires std::is_same_v<RunType, void()> {
    return std::move(handle_);
  }

  bool is_empty() const { return handle_.is_empty(); }
  explicit operator bool() const { return !handle_.is_empty(); }
  bool IsCancelled() const { return handle_.IsCancelled(); }
  void Reset() { handle_.Reset(); }

  const BoundCallback& handle() const { return handle_; }
  BoundCallback TakeHandle() { return std::move(handle_); }

  // Run and keep. Running an empty callback is a fatal trap.
  R Run(Args... args) const {
    BoundCallbackState* state = handle_.state();
    KILN_CHECK(state != nullptr, "running an empty callback");
    return reinterpret_cast<InvokeType>(state->invoke)(state, std::forward<Args>(args)...);
  }

  // Run once: the callback is empty afterwards and its reference is released after the run.
  // Running an empty callback is a fatal trap.
  R RunOnce(Args... args) {
    BoundCallback taken = std::move(handle_);
    BoundCallbackState* state = taken.state();
    KILN_CHECK(state != nullptr, "running an empty callback");
    return reinterpret_cast<InvokeType>(state->invoke)(state, std::forward<Args>(args)...);
  }

  friend bool operator==(const Callback& a, const Callback& b) { return a.handle_ == b.handle_; }

 private:
  BoundCallback handle_;
};

}  // namespace base

#endif  // BASE_CALLBACK_CALLBACK_H_
