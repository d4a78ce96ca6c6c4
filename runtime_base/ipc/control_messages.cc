#include "runtime_base/ipc/control_messages.h"

#include "base/values/message_reader.h"

namespace runtime_base {

std::unique_ptr<HostMessage> MakeHelloMessage(int32_t process_id) {
  auto message = std::make_unique<HostMessage>(kControlRoutingId, kHelloMessageType);
  message->WriteInt32(process_id);
  return message;
}

bool ReadHelloMessage(const HostMessage& message, int32_t* process_id) {
  if (message.type() != kHelloMessageType) return false;
  base::MessageReader reader(message);
  int32_t id = 0;
  if (!reader.NextInt32(&id) || id <= 0) return false;
  *process_id = id;
  return true;
}

std::unique_ptr<HostMessage> MakeShutDownMessage() {
  return std::make_unique<HostMessage>(kControlRoutingId, kShutDownMessageType);
}

}  // namespace runtime_base
