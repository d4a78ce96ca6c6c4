// How the overlapped I/O of our layer reports a finished operation: the completion goes to the
// port the file is associated with, under the file's key.

#ifndef WIN_KERNEL_INTERNAL_IO_COMPLETION_H_
#define WIN_KERNEL_INTERNAL_IO_COMPLETION_H_

#include "win/kernel/io_completion_port.h"

namespace win::internal {

// Fills the operation's status and byte count and queues its packet on the file's port. False
// when the file is associated with no (open) port.
bool QueueFileCompletion(HANDLE file, OVERLAPPED* overlapped, DWORD bytes, DWORD error);

}  // namespace win::internal

#endif  // WIN_KERNEL_INTERNAL_IO_COMPLETION_H_
