// The base layer's own control messages between a parent process and the children it starts:
// the greeting each end sends first and the request that ends a child.
//
//   auto hello = runtime_base::MakeHelloMessage(getpid());
//   channel->Send(std::move(hello));
//   ...
//   int32_t peer = 0;
//   if (message.type() == runtime_base::kHelloMessageType &&
//       runtime_base::ReadHelloMessage(message, &peer)) ...
//
// They form a class of their own, kBaseControlClass, that no message of the application uses;
// both are control messages (kControlRoutingId). The parent's greeting may carry the read-only
// segment of the trials it shares as its one attachment. Plain functions, any thread.

#ifndef RUNTIME_BASE_IPC_CONTROL_MESSAGES_H_
#define RUNTIME_BASE_IPC_CONTROL_MESSAGES_H_

#include <stdint.h>

#include <memory>

#include "runtime_base/ipc/host_message.h"

namespace runtime_base {

inline constexpr uint16_t kBaseControlClass = 0x7ff0;
// Payload: int32 process id of the sender.
inline constexpr uint32_t kHelloMessageType = MakeMessageType(kBaseControlClass, 1);
// No payload: the child ends its loop and exits with 0.
inline constexpr uint32_t kShutDownMessageType = MakeMessageType(kBaseControlClass, 2);

std::unique_ptr<HostMessage> MakeHelloMessage(int32_t process_id);
// False when the payload does not hold a positive process id.
bool ReadHelloMessage(const HostMessage& message, int32_t* process_id);
std::unique_ptr<HostMessage> MakeShutDownMessage();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_CONTROL_MESSAGES_H_
