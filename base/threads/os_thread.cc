/*
 * Starts, names, joins and pauses threads on top of the win layer and a few POSIX calls. The
 * starter passes a small heap record to the entry function, which applies the priority, registers
 * the thread, runs the body and takes the registration back. Naming goes to the registry first,
 * then to the hook, the system description and, under a debugger or when the image asks for it,
 * the name exception. Hook and observer are process-wide atomics that may be null.
 */
#include "base/threads/os_thread.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <memory>

#include "base/check/check.h"
#include "base/os/owned_os_handle.h"
#include "base/text/utf_conversion.h"
#include "base/threads/thread_name_registry.h"
#include "base/threads/wait_activity_hooks.h"
#include "base/time/time_values.h"
#include "win/diagnostics/debugger.h"
#include "win/kernel/synch.h"
#include "win/kernel/threads.h"

namespace base {
namespace {

std::atomic<ThreadNamedHook> g_thread_named_hook{nullptr};

// Handed to the new thread, which frees it.
struct ThreadStartParams {
  ThreadBody* body;
  bool joinable;
  ThreadPriority priority;
};

constexpr uint32_t kThreadNameExceptionCode = 0x406D1388;

// Per thread, so a reader sees the flags of its own last start and not those of a concurrent one.
thread_local uint32_t g_last_creation_flags = 0;
std::atomic<ThreadNameExceptionObserver> g_name_exception_observer{nullptr};

// Runs on the new thread. If the handle cannot be duplicated the body still runs, only without
// being registered.
win::DWORD ThreadEntry(void* parameter) {
  std::unique_ptr<ThreadStartParams> params(static_cast<ThreadStartParams*>(parameter));
  if (params->priority != kThreadPriorityNormal) {
    win::SetThreadPriority(win::GetCurrentThread(), internal::SystemPriorityFor(params->priority));
  }
  // The thread's own handle names it in the registry for as long as its body runs.
  OwnedOsHandle own;
  win::HANDLE duplicate = win::kNullHandle;
  const uint32_t id = win::GetCurrentThreadId();
  // GetCurrentThread gives a pseudo handle that means whichever thread uses it, so a real one is
  // needed as a registry key.
  if (win::DuplicateHandle(win::GetCurrentProcess(), win::GetCurrentThread(),
                           win::GetCurrentProcess(), &duplicate, 0, 0, win::kDuplicateSameAccess)) {
    own.Set(duplicate);
    GetThreadNameRegistry()->RegisterThread(static_cast<uintptr_t>(own.Get()), id);
  }
  ThreadBody* body = params->body;
  // The body pointer is copied out first; the record need not stay allocated for as long as the
  // body runs.
  params.reset();
  body->Run();
  // Removal needs the same handle value and id as the registration, so the duplicate is kept until
  // here.
  if (own.IsValid()) {
    GetThreadNameRegistry()->RemoveName(static_cast<uintptr_t>(own.Get()), id);
  }
  return 0;
}

}  // namespace

namespace internal {

// The steps are uneven: lowered maps to the lowest level, two below normal, raised to just one
// above it.
int SystemPriorityFor(int32_t priority) {
  switch (priority) {
    case kThreadPriorityLowered:
      return win::kThreadPriorityLowest;
    case kThreadPriorityNormal:
      return win::kThreadPriorityNormal;
    case kThreadPriorityRaised:
      return win::kThreadPriorityAboveNormal;
    case kThreadPriorityTimeCritical:
      return win::kThreadPriorityTimeCritical;
    default:
      return win::kThreadPriorityErrorReturn;  // refused by the system: priority unchanged
  }
}

uint32_t LastThreadCreationFlagsForTesting() { return g_last_creation_flags; }

}  // namespace internal

// On failure the caller's handle variable is left untouched.
bool StartOsThread(size_t stack_size, ThreadBody* body, win::HANDLE* out_handle,
                   ThreadPriority priority) {
  auto* params = new ThreadStartParams{body, out_handle != nullptr, priority};
  // Without this flag the system takes the size as the amount to commit at once, not to reserve.
  const win::DWORD flags = stack_size != 0 ? win::kStackSizeParamIsAReservation : 0;
  g_last_creation_flags = flags;
  // From a successful call on, the record belongs to the new thread, which may already have freed
  // it; it must not be read here again.
  const win::HANDLE thread =
      win::CreateThread(nullptr, stack_size, &ThreadEntry, params, flags, nullptr);
  if (thread == win::kNullHandle) {
    // No thread was made to free the record, so it is freed here.
    delete params;
    return false;
  }
  if (out_handle != nullptr) {
    *out_handle = thread;
  } else {
    // Closing the handle does not end the thread; it only gives up the means to wait for it.
    win::CloseHandle(thread);
  }
  return true;
}

void OsThread::Join(win::HANDLE thread) {
  // Built before the wait, so that the blocked time falls within its scope.
  ScopedThreadJoinActivity activity(thread);
  KILN_CHECK(win::WaitForSingleObject(thread, win::kInfinite) == win::kWaitObject0,
             "joining a handle that is not a joinable thread");
  win::CloseHandle(thread);
}

uint32_t OsThread::CurrentId() { return win::GetCurrentThreadId(); }

void OsThread::Yield() { sched_yield(); }

void OsThread::Sleep(Duration duration) {
  // One reading both for the end and for the first test, so that any positive duration sleeps.
  MonotonicTime now = MonotonicTime::Now();
  const MonotonicTime end = now + duration;
  // The clock decides, not the number of rounds: a nanosleep cut short by a signal just leads to
  // another round.
  for (; now < end; now = MonotonicTime::Now()) {
    const Duration remaining = end - now;
    if (remaining.IsMax()) {
      // pause returns after a signal handler has run, hence the loop; this branch never leaves.
      for (;;) pause();
    }
    // Rounding up keeps short rests from becoming a zero sleep that spins: 1500 us left gives 2
    // ms, so {0, 2,000,000}.
    const int64_t milliseconds = remaining.ToMillisecondsCeiling();
    timespec interval = {static_cast<time_t>(milliseconds / 1000),
                         static_cast<long>(milliseconds % 1000) * 1'000'000};
    nanosleep(&interval, nullptr);
  }
}

void InstallThreadNamedHook(ThreadNamedHook hook) {
  // Pairs with the acquire load in SetName: a thread that sees the hook also sees what was written
  // before it was installed.
  g_thread_named_hook.store(hook, std::memory_order_release);
}

void OsThread::SetName(const std::string& name) {
  const uint32_t id = CurrentId();
  GetThreadNameRegistry()->SetName(id, name);
  if (name != kUnnamedThreadName) {
    // Runs on the thread being named, when the registry already has the name. The pointer is
    // loaded once, so a concurrent change cannot slip in between test and call.
    if (ThreadNamedHook hook = g_thread_named_hook.load(std::memory_order_acquire)) hook(name);
  }
  const std::u16string wide = ConvertUtf8ToWide(StringSpan(name.data(), name.size()));
  win::SetThreadDescription(win::GetCurrentThread(), wide.c_str());
  if (win::IsDebuggerPresent() || ImageHasSectionPair()) {
    RaiseThreadNameException(id, name.c_str());
  }
}

// The second word is the address of the caller's text, not a copy; SetName passes its own
// argument, so an observer that keeps the name must copy it.
void RaiseThreadNameException(uint32_t thread_id, const char* name) {
  // The record debuggers read: type, name, thread id, flags; the rest of the six words are zero.
  const uintptr_t arguments[6] = {0x1000, reinterpret_cast<uintptr_t>(name), thread_id, 0, 0, 0};
  // Nobody handles it here: the raise continues at once, telling only the observer.
  if (ThreadNameExceptionObserver observer = g_name_exception_observer.load()) {
    observer(kThreadNameExceptionCode, arguments, 6);
  }
}

void SetThreadNameExceptionObserver(ThreadNameExceptionObserver observer) {
  g_name_exception_observer.store(observer);
}

}  // namespace base
