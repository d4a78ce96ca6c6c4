/*
 * Publishes one process-wide hooks pointer and brackets each wait with a begin call in a scope's
 * constructor and an end call in its destructor.
 */
#include "base/threads/wait_activity_hooks.h"

#include <atomic>

namespace base {
namespace {
std::atomic<const WaitActivityHooks*> g_hooks{nullptr};
}  // namespace

void InstallWaitActivityHooks(const WaitActivityHooks* hooks) {
  g_hooks.store(hooks, std::memory_order_release);
}

const WaitActivityHooks* GetWaitActivityHooks() { return g_hooks.load(std::memory_order_acquire); }

// Not inlined, so that the caller's address names the waiting code.
__attribute__((noinline)) ScopedEventWaitActivity::ScopedEventWaitActivity(const void* address)
    : hooks_(GetWaitActivityHooks()) {
  if (hooks_) hooks_->begin_event_wait(&record_, __builtin_return_address(0), address);
}

ScopedEventWaitActivity::~ScopedEventWaitActivity() {
  // Uses the pointer saved at construction, so a wait that began under one set of hooks ends under
  // it even if another was installed meanwhile, and one that began with none reports no end.
  if (hooks_) hooks_->end(&record_);
}

__attribute__((noinline)) ScopedThreadJoinActivity::ScopedThreadJoinActivity(win::HANDLE thread)
    : hooks_(GetWaitActivityHooks()) {
  if (hooks_) hooks_->begin_thread_join(&record_, __builtin_return_address(0), thread);
}

ScopedThreadJoinActivity::~ScopedThreadJoinActivity() {
  if (hooks_) hooks_->end(&record_);
}

}  // namespace base
