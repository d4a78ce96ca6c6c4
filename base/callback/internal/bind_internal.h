// Machinery of base/callback/bind.h: signature deduction, the state layout and the invoke entries.
// Nothing here is for direct use.

#ifndef BASE_CALLBACK_INTERNAL_BIND_INTERNAL_H_
#define BASE_CALLBACK_INTERNAL_BIND_INTERNAL_H_

#include <stddef.h>

#include <atomic>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/callback/bound_callback.h"
#include "base/callback/bound_callback_state.h"
#include "base/callback/callback.h"
#include "base/callback/state_blocks.h"
#include "base/check/check.h"

namespace base::internal {

template <typename... Types>
struct TypeList {};

template <size_t kCount, typename List>
struct DropTypes {
  using Type = List;
};
template <size_t kCount, typename First, typename... Rest>
requires(kCount > 0) struct DropTypes<kCount, TypeList<First, Rest...>> {
  using Type = typename DropTypes<kCount - 1, TypeList<Rest...>>::Type;
};

template <typename R, typename List>
struct SignatureOf;
template <typename R, typename... Args>
struct SignatureOf<R, TypeList<Args...>> {
  using Type = R(Args...);
};

// What can be bound: plain functions, methods (the receiver is the first parameter) and callable
// objects with one call operator (lambdas).
template <typename Functor, typename = void>
struct FunctorTraits;

template <typename R, typename... Args>
struct FunctorTraits<R (*)(Args...)> {
  static constexpr bool kIsMethod = false;
  using Return = R;
  using Params = TypeList<Args...>;
};
template <typename R, typename... Args>
struct FunctorTraits<R (*)(Args...) noexcept> : FunctorTraits<R (*)(Args...)> {};

template <typename R, typename Class, typename... Args>
struct FunctorTraits<R (Class::*)(Args...)> {
  static constexpr bool kIsMethod = true;
  using Return = R;
  using Params = TypeList<Class*, Args...>;
};
template <typename R, typename Class, typename... Args>
struct FunctorTraits<R (Class::*)(Args...) const> {
  static constexpr bool kIsMethod = true;
  using Return = R;
  using Params = TypeList<const Class*, Args...>;
};
template <typename R, typename Class, typename... Args>
struct FunctorTraits<R (Class::*)(Args...) noexcept> : FunctorTraits<R (Class::*)(Args...)> {};
template <typename R, typename Class, typename... Args>
struct FunctorTraits<R (Class::*)(Args...) const noexcept>
    : FunctorTraits<R (Class::*)(Args...) const> {};

template <typename Functor>
struct FunctorTraits<Functor, std::void_t<decltype(&Functor::operator())>> {
  using CallTraits = FunctorTraits<decltype(&Functor::operator())>;
  static constexpr bool kIsMethod = false;
  using Return = typename CallTraits::Return;
  using Params = typename DropTypes<1, typename CallTraits::Params>::Type;
};

// A receiver whose callbacks do nothing once its target is gone (a WeakLink) says so with a
// static member kCancelsBoundCallbacksWhenGone; its get() answers null when gone.
template <typename Receiver>
concept CancellingReceiver = requires {
  Receiver::kCancelsBoundCallbacksWhenGone;
};

// The target of a receiver: raw pointers as they are, owning or weak handles through get().
template <typename Receiver>
auto ReceiverTarget(const Receiver& receiver) {
  if constexpr (std::is_pointer_v<Receiver>) {
    return receiver;
  } else {
    return receiver.get();
  }
}

// A run-once state hands its bound arguments over to the function; a repeating one lends them.
template <bool kOnce, typename T>
decltype(auto) PassBound(T& value) {
  if constexpr (kOnce) {
    return std::move(value);
  } else {
    return (value);
  }
}

// The state: the common header, then the bound function, then the bound arguments.
template <typename Functor, typename... Bound>
struct BoundFunctionState final : BoundCallbackState {
  template <typename F, typename... B>
  BoundFunctionState(InvokeEntry invoke_entry, CancelQueryEntry cancel_query_entry, F&& f, B&&... b)
      : functor(std::forward<F>(f)), bound(std::forward<B>(b)...) {
    InitHeader(this, invoke_entry, &Destroy, cancel_query_entry);
  }

  static void Destroy(BoundCallbackState* state) { delete static_cast<BoundFunctionState*>(state); }

  // Optimization: small states live in per-thread slabs (base/callback/state_blocks.h).
  static void* operator new(size_t) { return AllocateState<BoundFunctionState>(); }
  static void operator delete(void* memory) { FreeState<BoundFunctionState>(memory); }

  Functor functor;
  std::tuple<Bound...> bound;
  // Set by the first run of a run-once state; a second run is a fatal trap.
  std::atomic<bool> consumed{false};
};

template <bool kOnce, bool kIsMethod, typename State, typename R, typename Unbound>
struct Invoker;

template <bool kOnce, bool kIsMethod, typename Functor, typename... Bound, typename R,
          typename... Unbound>
struct Invoker<kOnce, kIsMethod, BoundFunctionState<Functor, Bound...>, R, TypeList<Unbound...>> {
  using State = BoundFunctionState<Functor, Bound...>;

  static R Invoke(BoundCallbackState* base, Unbound... unbound) {
    State* state = static_cast<State*>(base);
    if constexpr (kOnce) {
      // Optimization: with a single reference, held by the caller, no other holder can run the
      // state at the same time, so a plain check and mark does what the exchange does (which
      // is a locked instruction); shared states keep the exchange.
      if (HasOneReference(state)) {
        KILN_CHECK(!state->consumed.load(std::memory_order_relaxed),
                   "a run-once callback ran a second time");
        state->consumed.store(true, std::memory_order_relaxed);
      } else {
        KILN_CHECK(!state->consumed.exchange(true, std::memory_order_relaxed),
                   "a run-once callback ran a second time");
      }
    }
    if constexpr (kIsMethod) {
      return CallMethod(state, std::make_index_sequence<sizeof...(Bound) - 1>(),
                        std::forward<Unbound>(unbound)...);
    } else {
      return CallFunction(state, std::index_sequence_for<Bound...>(),
                          std::forward<Unbound>(unbound)...);
    }
  }

  static bool IsCancelled(const BoundCallbackState* base) {
    const State* state = static_cast<const State*>(base);
    return ReceiverTarget(std::get<0>(state->bound)) == nullptr;
  }

  template <size_t... kIndex>
  static R CallFunction(State* state, std::index_sequence<kIndex...>, Unbound... unbound) {
    return std::invoke(state->functor, PassBound<kOnce>(std::get<kIndex>(state->bound))...,
                       std::forward<Unbound>(unbound)...);
  }

  // The receiver is the first bound argument; the others follow it.
  template <size_t... kIndex>
  static R CallMethod(State* state, std::index_sequence<kIndex...>, Unbound... unbound) {
    auto target = ReceiverTarget(std::get<0>(state->bound));
    using Receiver = std::tuple_element_t<0, std::tuple<Bound...>>;
    if constexpr (CancellingReceiver<Receiver>) {
      if (target == nullptr) return;
    }
    return std::invoke(state->functor, target,
                       PassBound<kOnce>(std::get<kIndex + 1>(state->bound))...,
                       std::forward<Unbound>(unbound)...);
  }
};

template <bool kOnce, typename F, typename... A>
auto MakeBoundCallback(F&& functor, A&&... bound) {
  using Functor = std::decay_t<F>;
  using Traits = FunctorTraits<Functor>;
  using State = BoundFunctionState<Functor, std::decay_t<A>...>;
  using Unbound = typename DropTypes<sizeof...(A), typename Traits::Params>::Type;
  using Return = typename Traits::Return;
  using RunType = typename SignatureOf<Return, Unbound>::Type;
  using Invoke = Invoker<kOnce, Traits::kIsMethod, State, Return, Unbound>;

  BoundCallbackState::CancelQueryEntry cancel_query = nullptr;
  if constexpr (Traits::kIsMethod) {
    static_assert(sizeof...(A) > 0, "a method needs its receiver as the first bound argument");
    using Receiver = std::tuple_element_t<0, std::tuple<std::decay_t<A>...>>;
    if constexpr (CancellingReceiver<Receiver>) {
      static_assert(std::is_void_v<Return>,
                    "a method bound through a weak receiver cannot give a result");
      cancel_query = &Invoke::IsCancelled;
    }
  }
  auto* state = new State(reinterpret_cast<BoundCallbackState::InvokeEntry>(&Invoke::Invoke),
                          cancel_query, std::forward<F>(functor), std::forward<A>(bound)...);
  return Callback<RunType>::FromHandle(AdoptBoundCallbackState(state));
}

}  // namespace base::internal

#endif  // BASE_CALLBACK_INTERNAL_BIND_INTERNAL_H_
