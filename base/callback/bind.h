// BindOnce and BindRepeating: build bound callbacks from a function and some of its arguments.
//
//   base::Callback<void()> task = base::BindOnce(&Upload::Send, upload_ref, std::move(body));
//   base::Callback<void(int)> on_level = base::BindRepeating(&Meter::OnLevel, weak_meter);
//   base::Callback<int(int)> add_two = base::BindRepeating([](int a, int b) { return a + b; }, 2);
//
// The functor may be a plain function, a method or a callable object with one call operator
// (a lambda). The bound arguments come first, in order; the callback's run-time arguments are the
// parameters that are left. For a method the first bound argument is the receiver:
//   - a raw pointer: the caller guarantees the object outlives every run;
//   - an base::RefPtr (base/memory/ref_counted_object.h): the state keeps the object alive and
//     releases it when destroyed;
//   - a base::WeakLink (base/memory/weak_link.h): a run does nothing once the link reads as dead,
//     and the callback's cancel query answers true; such methods give no result.
// Bound arguments are stored by value (decayed) in the state and destroyed with it; a moved-in
// BoundCallback is released with it too.
//
// BindOnce makes a callback meant to run once: the bound arguments are moved into the call, so
// they may be move-only; running its state a second time is a fatal trap. BindRepeating lends
// the bound arguments to every run. Both give a Callback<R(Unbound...)> (base/callback/callback.h);
// Callback<void()> converts to the BoundCallback that posting operations take. The states use the
// common header of base/callback/bound_callback_state.h and may be run and released on any thread.

#ifndef BASE_CALLBACK_BIND_H_
#define BASE_CALLBACK_BIND_H_

#include <utility>

#include "base/callback/callback.h"
#include "base/callback/internal/bind_internal.h"

namespace base {

template <typename Functor, typename... Args>
auto BindOnce(Functor&& functor, Args&&... bound) {
  return internal::MakeBoundCallback<true>(std::forward<Functor>(functor),
                                           std::forward<Args>(bound)...);
}

template <typename Functor, typename... Args>
auto BindRepeating(Functor&& functor, Args&&... bound) {
  return internal::MakeBoundCallback<false>(std::forward<Functor>(functor),
                                            std::forward<Args>(bound)...);
}

}  // namespace base

#endif  // BASE_CALLBACK_BIND_H_
