/*
 * Settles which thread creates a lazy object, and hands the finished address to the threads
 * waiting for it.
 */
#include "base/memory/lazy_instance.h"

#include <sched.h>

#include "base/memory/exit_callback_stack.h"

namespace base {

bool LazySingletonWord::Claim() {
  uintptr_t expected = 0;
  if (word_.compare_exchange_strong(expected, kBeingCreated, std::memory_order_acquire,
                                    std::memory_order_acquire)) {
    return true;
  }
  while (word_.load(std::memory_order_acquire) == kBeingCreated) sched_yield();
  return false;
}

void LazySingletonWord::Publish(void* object, void* exit_argument, void (*exit_function)(void*)) {
  word_.store(reinterpret_cast<uintptr_t>(object), std::memory_order_release);
  // Registered after the store, so threads spinning in Claim can go on without waiting for the
  // exit stack's lock.
  if (exit_function != nullptr) RegisterExitCallback(exit_function, exit_argument);
}

}  // namespace base
