#include "win/kernel/synch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>

#include "win/kernel/internal/kernel_objects.h"
#include "win/kernel/internal/named_event.h"
#include "win/kernel/internal/sanitizer_sync.h"
#include "win/kernel/internal/wait.h"

namespace win {
namespace {

using internal::EventObject;
using internal::KernelObject;
using internal::NamedEventObject;
using internal::SanitizerAcquire;
using internal::ThreadObject;

std::int64_t NowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

EventObject* AsEvent(const std::shared_ptr<KernelObject>& object) {
  return object && object->kind() == KernelObject::Kind::kEvent
             ? static_cast<EventObject*>(object.get())
             : nullptr;
}

NamedEventObject* AsNamedEvent(const std::shared_ptr<KernelObject>& object) {
  return object && object->kind() == KernelObject::Kind::kNamedEvent
             ? static_cast<NamedEventObject*>(object.get())
             : nullptr;
}

HANDLE OpenNamedEvent(const char16_t* name, bool create, bool manual_reset, bool initial_state) {
  bool existed = false;
  const int fd = NamedEventObject::Open(std::u16string_view(name), create, manual_reset,
                                        initial_state, &existed);
  if (fd < 0) return kNullHandle;
  SetLastError(existed && create ? kErrorAlreadyExists : kErrorSuccess);
  return fd;
}

// The objects of the handles waited on, made and destroyed for as many handles as the wait has:
// a wait for one or two handles, the common case, does not pay for the whole limit.
class WaitObjects {
 public:
  explicit WaitObjects(DWORD count) : count_(count) {
    for (DWORD i = 0; i < count_; ++i) new (&slots_[i]) std::shared_ptr<KernelObject>();
  }
  ~WaitObjects() {
    for (DWORD i = 0; i < count_; ++i) (*this)[i].~shared_ptr();
  }
  WaitObjects(const WaitObjects&) = delete;
  WaitObjects& operator=(const WaitObjects&) = delete;

  std::shared_ptr<KernelObject>& operator[](DWORD i) {
    return *std::launder(reinterpret_cast<std::shared_ptr<KernelObject>*>(&slots_[i]));
  }

 private:
  struct alignas(std::shared_ptr<KernelObject>) Slot {
    unsigned char bytes[sizeof(std::shared_ptr<KernelObject>)];
  };
  const DWORD count_;
  Slot slots_[kMaximumWaitObjects];
};

}  // namespace

namespace internal {

DWORD WaitAny(const HANDLE* handles, DWORD count, DWORD milliseconds, int extra_fd) {
  if (count > kMaximumWaitObjects || (count == 0 && extra_fd < 0)) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  pollfd fds[kMaximumWaitObjects + 1];
  WaitObjects objects(count);
  for (DWORD i = 0; i < count; ++i) {
    if (handles[i] <= 0) {
      SetLastError(kErrorInvalidHandle);
      return kWaitFailed;
    }
    fds[i] = {handles[i], POLLIN, 0};
    objects[i] = FindObject(handles[i]);
    if (NamedEventObject* named = AsNamedEvent(objects[i])) {
      // A named event cannot be polled; alone it is waited on directly.
      if (count != 1 || extra_fd >= 0) {
        SetLastError(kErrorInvalidParameter);
        return kWaitFailed;
      }
      return named->Wait(milliseconds) ? 0 : kWaitTimeout;
    }
  }
  nfds_t nfds = count;
  if (extra_fd >= 0) fds[nfds++] = {extra_fd, POLLIN, 0};

  const bool forever = milliseconds == kInfinite;
  const std::int64_t deadline =
      forever ? 0 : NowNanoseconds() + static_cast<std::int64_t>(milliseconds) * 1'000'000;
  for (;;) {
    timespec timeout;
    timespec* timeout_arg = nullptr;
    if (!forever) {
      std::int64_t remaining = deadline - NowNanoseconds();
      if (remaining < 0) remaining = 0;
      timeout.tv_sec = remaining / 1'000'000'000;
      timeout.tv_nsec = remaining % 1'000'000'000;
      timeout_arg = &timeout;
    }
    const int ready = ppoll(fds, nfds, timeout_arg, nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      SetLastError(ErrorFromErrno(errno));
      return kWaitFailed;
    }
    if (ready == 0) return kWaitTimeout;
    for (DWORD i = 0; i < count; ++i) {
      const short revents = fds[i].revents;
      if (revents == 0) continue;
      if (revents & POLLNVAL) {
        SetLastError(kErrorInvalidHandle);
        return kWaitFailed;
      }
      if (EventObject* event = AsEvent(objects[i]); event && !event->manual_reset()) {
        // Another waiter may have taken the signal between the poll and here.
        if (!ConsumeEventFd(handles[i])) {
          if (errno == EAGAIN) continue;
          // The descriptor no longer is the event (closed behind the layer's back and reused).
          SetLastError(kErrorInvalidHandle);
          return kWaitFailed;
        }
      } else if (objects[i] && objects[i]->kind() == KernelObject::Kind::kThread) {
        static_cast<ThreadObject*>(objects[i].get())->JoinOnce();
      }
      SanitizerAcquire(objects[i].get());
      return i;
    }
    if (extra_fd >= 0 && fds[count].revents != 0) return count;
    // Only auto-reset events that others consumed were ready: wait again.
  }
}

}  // namespace internal

HANDLE CreateEventW(const void* security_attributes, BOOL manual_reset, BOOL initial_state,
                    const char16_t* name) {
  if (name != nullptr && name[0] != 0) {
    return OpenNamedEvent(name, /*create=*/true, manual_reset != 0, initial_state != 0);
  }
  const int fd = eventfd(initial_state ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return kNullHandle;
  }
  internal::RegisterObject(fd, std::make_shared<EventObject>(manual_reset != 0));
  return fd;
}

HANDLE OpenEventW(DWORD /*desired_access*/, BOOL /*inherit_handle*/, const char16_t* name) {
  if (name == nullptr || name[0] == 0) {
    SetLastError(kErrorInvalidParameter);
    return kNullHandle;
  }
  return OpenNamedEvent(name, /*create=*/false, false, false);
}

BOOL SetEvent(HANDLE event) {
  std::shared_ptr<KernelObject> object = internal::FindObject(event);
  if (NamedEventObject* named = AsNamedEvent(object)) {
    named->Set();
    return 1;
  }
  if (!AsEvent(object)) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  return internal::SignalEventFd(event, object.get()) ? 1 : 0;
}

BOOL ResetEvent(HANDLE event) {
  std::shared_ptr<KernelObject> object = internal::FindObject(event);
  if (NamedEventObject* named = AsNamedEvent(object)) {
    named->Reset();
    return 1;
  }
  if (!AsEvent(object)) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  internal::ConsumeEventFd(event);  // Nothing to take when it was not signalled.
  return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return internal::WaitAny(&handle, 1, milliseconds, -1);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                             DWORD milliseconds) {
  if (wait_all || count == 0 || handles == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  const DWORD index = internal::WaitAny(handles, count, milliseconds, -1);
  return index < count ? kWaitObject0 + index : index;
}

}  // namespace win
