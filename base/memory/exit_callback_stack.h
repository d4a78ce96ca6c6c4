// ExitCallbackStack: the callbacks that tear down process-wide objects, run last registered first
// when the program's main routine ends.
//
//   int main() {
//     base::ExitCallbackStack exit_callbacks;   // becomes the current stack
//     ...                                      // objects register their teardown as they appear:
//     base::RegisterExitCallback(&DestroyCache, cache);
//   }                                          // the destructor runs the callbacks: C, B, A
//
// Constructing a stack makes it current; destroying it runs its callbacks (unless
// DisableExitCallbacksOnDestroy was called), makes the previous stack current again and releases
// whatever is left. Registration always goes to the current stack; with no stack the callback is
// released without running. Callbacks run outside the stack's lock, so one may register another:
// that one runs at the next RunAll, which destruction performs.
//
// Stacks are created and destroyed by the program entry on the main thread, while no other thread
// uses them; registration may come from any thread and is serialised by the stack's lock.

#ifndef BASE_MEMORY_EXIT_CALLBACK_STACK_H_
#define BASE_MEMORY_EXIT_CALLBACK_STACK_H_

#include <deque>

#include "base/callback/bound_callback.h"
#include "base/sync/lock_word.h"

namespace base {

class ExitCallbackStack {
 public:
  ExitCallbackStack();
  ExitCallbackStack(const ExitCallbackStack&) = delete;
  ExitCallbackStack& operator=(const ExitCallbackStack&) = delete;
  ~ExitCallbackStack();

  // Runs the current stack's callbacks, last registered first, and leaves it empty. Does nothing
  // when there is no current stack.
  static void RunAll();

 private:
  friend void RegisterExitCallbackHandle(BoundCallback callback);
  friend void DisableExitCallbacksOnDestroy();

  LockWord lock_;
  std::deque<BoundCallback> callbacks_;  // guarded by lock_, in registration order
  ExitCallbackStack* previous_;
};

// Registers function(argument) with the current stack.
void RegisterExitCallback(void (*function)(void* argument), void* argument);

// Registers a callback that takes no run-time arguments with the current stack. Without a current
// stack it is released without running.
void RegisterExitCallbackHandle(BoundCallback callback);

// From now on, destroying any stack releases its callbacks without running them; an explicit
// RunAll still runs them. Requires a current stack.
void DisableExitCallbacksOnDestroy();

}  // namespace base

#endif  // BASE_MEMORY_EXIT_CALLBACK_STACK_H_
