/*
 * Runs a thread's tasks and its I/O completions around a single completion port. A round of the
 * loop runs immediate work, polls the port, then runs due delayed work; idle work follows only if
 * those found nothing, and sleep only if idle work found nothing either. Sleeping is a wait on the
 * same port, so a completion or a wake-up packet ends it. have_work_ ties the two sides together:
 * ScheduleWork sets it before posting, and taking the packet clears it.
 */
#include "base/tasks/io_message_pump.h"

#include "base/check/check.h"
#include "base/metrics/task_metrics_hooks.h"

namespace base {

IoMessagePump::IoMessagePump() {
  port_.Set(win::CreateIoCompletionPort(win::kInvalidHandleValue, 0, 0, 1));
  KILN_CHECK(port_.IsValid(), "the task pump's completion port could not be created");
}

IoMessagePump::~IoMessagePump() = default;

void IoMessagePump::ScheduleWork() {
  // Of several racing callers, the one that changes the flag from 0 to 1 posts; the others rely on
  // its packet.
  if (have_work_.exchange(1, std::memory_order_acq_rel) == 1) return;  // one is in flight
  if (win::PostQueuedCompletionStatus(port_.Get(), 0, reinterpret_cast<win::ULONG_PTR>(this),
                                      reinterpret_cast<win::OVERLAPPED*>(this))) {
    return;
  }
  // If the flag stayed at 1 after a failed post, later calls would return early and nothing would
  // wake the pump.
  have_work_.store(0, std::memory_order_release);
  RecordPumpError(PumpErrorEvent::kCompletionPacketPostFailed);
  NoteScheduleWorkError();
}

void IoMessagePump::ScheduleDelayedWork(const MonotonicTime& delayed_work_time) {
  delayed_work_time_ = delayed_work_time;
}

bool IoMessagePump::RegisterIoHandler(win::HANDLE file, IoCompletionHandler* handler) {
  // Given an existing port, CreateIoCompletionPort returns that port on success and null on
  // failure.
  return win::CreateIoCompletionPort(file, port_.Get(), reinterpret_cast<win::ULONG_PTR>(handler),
                                     1) == port_.Get();
}

void IoMessagePump::DoRunLoop() {
  for (;;) {
    bool more = state_->delegate->RunImmediateWork();
    // The work just run may have asked to quit, so the flag is tested before another kind of work
    // starts.
    if (state_->should_quit) break;
    more |= WaitForIoCompletion(0, nullptr);
    if (state_->should_quit) break;
    more |= state_->delegate->RunDueDelayedWork(&delayed_work_time_);
    if (state_->should_quit) break;
    if (more) continue;
    more = state_->delegate->RunIdleWork();
    if (state_->should_quit) break;
    if (more) continue;
    WaitForWork();
  }
}

void IoMessagePump::WaitForWork() {
  const int32_t delay = CurrentDelay();
  // A negative delay becomes a wait without limit, and a delay of 0 a mere poll.
  WaitForIoCompletion(delay < 0 ? win::kInfinite : static_cast<win::DWORD>(delay), nullptr);
}

bool IoMessagePump::WaitForIoCompletion(win::DWORD timeout_ms, IoCompletionHandler* filter) {
  IoItem item;
  if (completed_io_.empty() || !MatchCompletedIoItem(filter, &item)) {
    if (!GetIoItem(timeout_ms, &item)) return false;
    if (IsWakeUp(item)) {
      have_work_.store(0, std::memory_order_release);
      return true;
    }
    // Held for a later wait that asks for its handler (or for any).
    if (filter != nullptr && item.handler != filter) {
      // The result is true although the filter's handler has not run, so a caller that needs that
      // handler must wait again.
      completed_io_.push_back(item);
      return true;
    }
  }
  item.handler->OnIoCompleted(item.context, item.bytes_transferred, item.error);
  return true;
}

bool IoMessagePump::MatchCompletedIoItem(IoCompletionHandler* filter, IoItem* item) {
  for (auto it = completed_io_.begin(); it != completed_io_.end(); ++it) {
    // Searching from the front hands out a handler's held completions in the order they arrived.
    if (filter == nullptr || it->handler == filter) {
      *item = *it;
      completed_io_.erase(it);
      return true;
    }
  }
  return false;
}

bool IoMessagePump::GetIoItem(win::DWORD timeout_ms, IoItem* item) {
  win::DWORD bytes = 0;
  win::ULONG_PTR key = 0;
  win::OVERLAPPED* overlapped = nullptr;
  item->error = 0;
  if (!win::GetQueuedCompletionStatus(port_.Get(), &bytes, &key, &overlapped, timeout_ms)) {
    if (overlapped == nullptr) return false;  // nothing came
    // The packet of a failed operation.
    item->error = win::GetLastError();
    // The count is dropped for a failed operation, so handlers see 0 bytes together with the
    // error.
    bytes = 0;
  }
  item->handler = reinterpret_cast<IoCompletionHandler*>(key);
  item->context = overlapped;
  item->bytes_transferred = bytes;
  return true;
}

bool IoMessagePump::IsWakeUp(const IoItem& item) const {
  return reinterpret_cast<const void*>(item.handler) == this &&
         reinterpret_cast<const void*>(item.context) == this;
}

}  // namespace base
