/*
 * Acquires a LockWord and, when activity hooks are installed, brackets the wait with their begin
 * and end calls. Both public ways in record their caller's address and leave the rest to
 * AcquireLockWordFrom.
 */
#include "base/sync/held_lock.h"

#include <atomic>

#include "base/sync/lock_activity_hooks.h"

// The program counter of the code that called the function this expands in.
#define KILN_RETURN_ADDRESS() __builtin_extract_return_addr(__builtin_return_address(0))

namespace base {

namespace {

constinit std::atomic<const LockActivityHooks*> g_lock_activity_hooks{nullptr};

}  // namespace

void InstallLockActivityHooks(const LockActivityHooks* hooks) {
  // Pairs with the acquire load below: a thread that sees the pointer also sees the hook table
  // behind it.
  g_lock_activity_hooks.store(hooks, std::memory_order_release);
}

const LockActivityHooks* GetLockActivityHooks() {
  return g_lock_activity_hooks.load(std::memory_order_acquire);
}

void AcquireLockWordFrom(LockWord* lock, const void* program_counter) {
  const LockActivityHooks* hooks = GetLockActivityHooks();
  if (hooks == nullptr) {
    lock->Acquire();
    return;
  }
  LockActivityRecord record;
  hooks->begin(&record, program_counter, lock);
  lock->Acquire();
  hooks->end(&record);
}

// If this were inlined, the return address would belong to a function further up the stack.
__attribute__((noinline)) void AcquireLockWord(LockWord* lock) {
  AcquireLockWordFrom(lock, KILN_RETURN_ADDRESS());
}

__attribute__((noinline)) HeldLock::HeldLock(LockWord* lock) : lock_(lock) {
  AcquireLockWordFrom(lock, KILN_RETURN_ADDRESS());
}

}  // namespace base
