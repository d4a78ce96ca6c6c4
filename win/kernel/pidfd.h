// Process descriptors (pidfds): opening one for a process id, and the id behind one.
//
// Shared by the process owner and the process usage reader. Any thread may call.

#ifndef WIN_KERNEL_PIDFD_H_
#define WIN_KERNEL_PIDFD_H_

#include <stdint.h>

namespace base::internal {

// A new close-on-exec pidfd for the process, or -1 (errno set).
int PidfdOpen(int32_t process_id);
// The process id behind a pidfd, from the descriptor's information record; 0 when it cannot be
// read or the process has been reaped.
int32_t ProcessIdOfPidfd(int descriptor);

}  // namespace base::internal

#endif  // WIN_KERNEL_PIDFD_H_
