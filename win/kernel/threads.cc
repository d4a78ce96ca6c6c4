#include "win/kernel/threads.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "win/kernel/internal/kernel_objects.h"
#include "win/kernel/internal/stack_reservation.h"

namespace win {
namespace {

using internal::ThreadObject;

struct StartRecord {
  ThreadRoutine routine;
  void* parameter;
  std::shared_ptr<ThreadObject> object;
};

thread_local int g_priority = kThreadPriorityNormal;

void* ThreadTrampoline(void* argument) {
  std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(argument));
  std::shared_ptr<ThreadObject> object = std::move(record->object);
  object->PublishId(GetCurrentThreadId());
  internal::SetCurrentThreadObject(object);
  const ThreadRoutine routine = record->routine;
  void* parameter = record->parameter;
  record.reset();
  routine(parameter);
  internal::SetCurrentThreadObject(nullptr);
  // Last: from here on a wait on the thread's handle goes on to reap it.
  internal::SignalEventFd(object->done_fd(), object.get());
  return nullptr;
}

bool IsCallingThread(HANDLE thread) {
  if (thread == kCurrentThreadPseudoHandle) return true;
  std::shared_ptr<internal::KernelObject> object = internal::FindObject(thread);
  return object && object == std::static_pointer_cast<internal::KernelObject>(
                                 internal::CurrentThreadObject());
}

int NiceFor(int priority) {
  switch (priority) {
    case kThreadPriorityIdle:
      return 19;
    case kThreadPriorityLowest:
      return 10;
    case kThreadPriorityBelowNormal:
      return 5;
    case kThreadPriorityAboveNormal:
      return -2;
    case kThreadPriorityHighest:
      return -5;
    case kThreadPriorityTimeCritical:
      return -10;
    default:
      return 0;
  }
}

void AppendUtf8(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace

namespace internal {

std::size_t StackReservationFor(std::size_t stack_size, DWORD flags) {
  if (stack_size == 0) return kDefaultStackReservation;
  std::size_t reservation = stack_size;
  if (!(flags & kStackSizeParamIsAReservation)) {
    reservation = (stack_size + kDefaultStackReservation - 1) / kDefaultStackReservation *
                  kDefaultStackReservation;
  }
  const std::size_t minimum = PTHREAD_STACK_MIN;
  return reservation < minimum ? minimum : reservation;
}

}  // namespace internal

HANDLE CreateThread(const void* security_attributes, std::size_t stack_size, ThreadRoutine routine,
                    void* parameter, DWORD flags, DWORD* thread_id) {
  if (routine == nullptr || (flags & ~kStackSizeParamIsAReservation) != 0) {
    SetLastError(kErrorInvalidParameter);
    return kNullHandle;
  }
  const int done_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (done_fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return kNullHandle;
  }
  auto object = std::make_shared<ThreadObject>(done_fd);
  // The caller's handle is a descriptor of its own, so that closing it leaves the object's.
  const int handle = fcntl(done_fd, F_DUPFD_CLOEXEC, 3);
  if (handle < 0) {
    SetLastError(ErrorFromErrno(errno));
    return kNullHandle;
  }

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, internal::StackReservationFor(stack_size, flags));
  auto* record = new StartRecord{routine, parameter, object};
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, &ThreadTrampoline, record);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete record;
    close(handle);
    SetLastError(ErrorFromErrno(error));
    return kNullHandle;
  }
  object->SetThread(thread);
  if (thread_id) *thread_id = object->WaitForId();
  internal::RegisterObject(handle, std::move(object));
  return handle;
}

DWORD GetCurrentThreadId() {
  thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

DWORD GetThreadId(HANDLE thread) {
  if (thread == kCurrentThreadPseudoHandle) return GetCurrentThreadId();
  std::shared_ptr<internal::KernelObject> object = internal::FindObject(thread);
  if (!object || object->kind() != internal::KernelObject::Kind::kThread) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  return static_cast<ThreadObject*>(object.get())->WaitForId();
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  if (!IsCallingThread(thread)) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  switch (priority) {
    case kThreadPriorityIdle:
    case kThreadPriorityLowest:
    case kThreadPriorityBelowNormal:
    case kThreadPriorityNormal:
    case kThreadPriorityAboveNormal:
    case kThreadPriorityHighest:
    case kThreadPriorityTimeCritical:
      break;
    default:
      SetLastError(kErrorInvalidParameter);
      return 0;
  }
  // Per-thread nice values apply to the kernel task id; a refused raise keeps the old value.
  setpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()), NiceFor(priority));
  g_priority = priority;
  return 1;
}

int GetThreadPriority(HANDLE thread) {
  if (!IsCallingThread(thread)) {
    SetLastError(kErrorInvalidHandle);
    return kThreadPriorityErrorReturn;
  }
  return g_priority;
}

long SetThreadDescription(HANDLE thread, const char16_t* description) {
  constexpr long kInvalidArgument = static_cast<long>(0x80070057);  // E_INVALIDARG
  if (!IsCallingThread(thread) || description == nullptr) return kInvalidArgument;
  std::string name;
  for (const char16_t* p = description; *p; ++p) {
    char32_t unit = *p;
    if (unit >= 0xD800 && unit < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      unit = 0xFFFD;
    }
    AppendUtf8(unit, name);
  }
  // The kernel keeps 15 bytes; cut at a character boundary.
  std::size_t length = name.size() < 15 ? name.size() : 15;
  while (length > 0 && length < name.size() && (name[length] & 0xC0) == 0x80) --length;
  name.resize(length);
  pthread_setname_np(pthread_self(), name.c_str());
  return 0;
}

}  // namespace win
