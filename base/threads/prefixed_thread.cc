/*
 * Wraps a platform thread in an object that is itself the thread body. Starting blocks until the
 * new thread has stored its id and set its name, so both are there when the start returns. The
 * derived class supplies the work, and the delegate form forwards it to another object.
 */
#include "base/threads/prefixed_thread.h"

#include <utility>

#include "base/check/check.h"

namespace base {

PrefixedThread::PrefixedThread(std::string name_prefix, ThreadOptions options)
    : name_prefix_(std::move(name_prefix)), options_(options) {}

PrefixedThread::~PrefixedThread() {
  KILN_DCHECK(!options_.joinable || !handle_.IsValid(), "a joinable thread was never joined");
}

void PrefixedThread::Start() { KILN_CHECK(TryStart(), "cannot start a thread"); }

bool PrefixedThread::TryStart() {
  win::HANDLE handle = win::kNullHandle;
  const bool started =
      StartOsThread(options_.stack_size, this, options_.joinable ? &handle : nullptr,
                    static_cast<ThreadPriority>(options_.priority));
  if (!started) return false;
  if (options_.joinable) handle_.Set(handle);
  // Waits for the Raise in Run; a failed start returns earlier, as nobody would raise the event.
  started_.WaitForever();
  return true;
}

void PrefixedThread::Join() {
  KILN_CHECK(options_.joinable && handle_.IsValid(), "joining a thread that cannot be joined");
  // Release gives up ownership because the join closes the handle. The emptied member also makes a
  // second Join trap and satisfies the destructor's check.
  OsThread::Join(handle_.Release());
  joined_ = true;
}

void PrefixedThread::Run() {
  const uint32_t id = OsThread::CurrentId();
  thread_id_.store(id, std::memory_order_release);
  // Prefix "io" on thread 42 gives "io/42".
  OsThread::SetName(name_prefix_ + "/" + std::to_string(id));
  started_.Raise();
  RunThread();
}

DelegateThread::DelegateThread(Delegate* delegate, std::string name_prefix, ThreadOptions options)
    : PrefixedThread(std::move(name_prefix), options), delegate_(delegate) {}

// The pointer is cleared before the call, so the delegate is run at most once.
void DelegateThread::RunThread() { std::exchange(delegate_, nullptr)->Run(); }

}  // namespace base
