// I/O completion ports of our Windows layer: a queue of completion packets that threads post to
// and wait on.
//
//   win::HANDLE port = win::CreateIoCompletionPort(win::kInvalidHandleValue, 0, 0, 1);
//   win::PostQueuedCompletionStatus(port, 0, key, overlapped);            // any thread
//   win::DWORD bytes; win::ULONG_PTR key; win::OVERLAPPED* overlapped;
//   if (win::GetQueuedCompletionStatus(port, &bytes, &key, &overlapped, 100)) { ... }
//   win::CloseHandle(port);
//
// A port is an epoll descriptor with an eventfd in its set that is readable while packets are
// queued; the packets themselves are kept in memory, first posted first taken. The descriptor is
// a kernel object of the layer (win/kernel/handles.h): closing it (its last duplicate) closes the port,
// and threads waiting on it wake empty-handed. Files (any descriptor) may be associated with a
// port under a completion key: the overlapped I/O of our layer then queues its completions there
// (win/kernel/internal/io_completion.h); the association ends with the port. The concurrency value is
// recorded; our callers wait on each port from one thread. Every call may be made from any thread.

#ifndef WIN_KERNEL_IO_COMPLETION_PORT_H_
#define WIN_KERNEL_IO_COMPLETION_PORT_H_

#include <cstdint>

#include "win/kernel/handles.h"
#include "win/last_error.h"
#include "win/kernel/synch.h"

namespace win {

using ULONG_PTR = std::uintptr_t;

inline constexpr DWORD kErrorWaitTimeout = 258;     // WAIT_TIMEOUT as a last error
inline constexpr DWORD kErrorAbandonedWait0 = 735;  // ERROR_ABANDONED_WAIT_0

// The record that names one overlapped operation. Internal holds the operation's status once it
// completed, InternalHigh its byte count.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};

// With `file` kInvalidHandleValue and `existing_port` 0: makes a new port (0 on failure).
// Otherwise associates `file` with `existing_port` under `key` and gives the port; 0 (last error
// invalid handle or invalid parameter) when the port is unknown, the file is not an open
// descriptor or is already associated with a port.
HANDLE CreateIoCompletionPort(HANDLE file, HANDLE existing_port, ULONG_PTR key, DWORD concurrency);

// Queues a packet. False (last error invalid handle) for an unknown port.
BOOL PostQueuedCompletionStatus(HANDLE port, DWORD bytes, ULONG_PTR key, OVERLAPPED* overlapped);

// Takes the oldest packet, waiting up to `milliseconds` (kInfinite: no limit) for one.
// True for a packet of a successful operation. False with `*overlapped` null when no packet came
// (last error kErrorWaitTimeout), the port is unknown (last error invalid handle) or was closed
// while waiting (kErrorAbandonedWait0); false with the outputs filled for a packet of a failed
// operation (last error: that operation's error).
BOOL GetQueuedCompletionStatus(HANDLE port, DWORD* bytes, ULONG_PTR* key, OVERLAPPED** overlapped,
                               DWORD milliseconds);

}  // namespace win

#endif  // WIN_KERNEL_IO_COMPLETION_PORT_H_
