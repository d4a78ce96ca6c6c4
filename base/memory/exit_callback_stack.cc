#include "base/memory/exit_callback_stack.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/sync/held_lock.h"

namespace base {

namespace {

// Written only while no other thread uses the stacks (see the header).
ExitCallbackStack* g_current_stack = nullptr;
bool g_skip_exit_callbacks_on_destroy = false;

}  // namespace

ExitCallbackStack::ExitCallbackStack() : previous_(g_current_stack) { g_current_stack = this; }

ExitCallbackStack::~ExitCallbackStack() {
  if (g_current_stack != nullptr) {
    if (!g_skip_exit_callbacks_on_destroy) RunAll();
    g_current_stack = previous_;
  }
  // Whatever is left (everything, when running was disabled) is released without running.
  callbacks_.clear();
}

void ExitCallbackStack::RunAll() {
  ExitCallbackStack* stack = g_current_stack;
  if (stack == nullptr) return;
  std::deque<BoundCallback> pending;
  {
    HeldLock held(&stack->lock_);
    pending.swap(stack->callbacks_);
  }
  while (!pending.empty()) {
    BoundCallback callback = pending.back();
    callback.Run();
    pending.pop_back();
  }
}

void RegisterExitCallback(void (*function)(void* argument), void* argument) {
  RegisterExitCallbackHandle(BindRepeating(function, argument));
}

void RegisterExitCallbackHandle(BoundCallback callback) {
  ExitCallbackStack* stack = g_current_stack;
  if (stack == nullptr) return;  // `callback` is released on return, never run
  HeldLock held(&stack->lock_);
  stack->callbacks_.push_back(std::move(callback));
}

void DisableExitCallbacksOnDestroy() {
  ExitCallbackStack* stack = g_current_stack;
  KILN_CHECK(stack != nullptr, "no exit callback stack to disable");
  HeldLock held(&stack->lock_);
  g_skip_exit_callbacks_on_destroy = true;
}

}  // namespace base
