// Accepting the channel a child process was started with: the descriptor named by its channel
// switch, only when it is what its parent would have given it.
//
//   std::string error;
//   int32_t parent = 0;
//   int socket = runtime_base::AcceptParentChannel(*base::CommandLine::OfThisProcess(), &parent,
//                                                  &error);
//   if (socket < 0) { report(error); return 1; }
//
// The switch's value is outside input: it must be a plain descriptor number above the standard
// streams that names a connected Unix stream socket whose peer (the process that made the socket
// pair, by the system's peer credentials) is this process's parent, running as the same user.
// The accepted descriptor is made close-on-exec, so this process's own children never inherit
// it. Main thread, at start-up.

#ifndef RUNTIME_BASE_IPC_PARENT_CHANNEL_H_
#define RUNTIME_BASE_IPC_PARENT_CHANNEL_H_

#include <stdint.h>

#include <string>

#include "base/process/command_line.h"

namespace runtime_base {

// The socket, with the parent's process id in `*parent_id`; -1 with `*error` saying what is
// wrong (and, when the peer is not this process's parent, the peer's process id in `*parent_id`).
int AcceptParentChannel(const base::CommandLine& line, int32_t* parent_id, std::string* error);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_PARENT_CHANNEL_H_
