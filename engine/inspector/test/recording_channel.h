// RecordingChannel: a ProtocolMessageChannel for tests that keeps the JSON text of every message
// it is handed, in order, marking which path each took.
#ifndef ENGINE_INSPECTOR_TEST_RECORDING_CHANNEL_H_
#define ENGINE_INSPECTOR_TEST_RECORDING_CHANNEL_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_messages.h"

namespace engine {

class RecordingChannel : public ProtocolMessageChannel {
 public:
  void SendReply(int32_t call_id, std::unique_ptr<ProtocolSerializable> message) override {
    replies.push_back(RefStringToUtf8(message->ToJsonText()));
    reply_ids.push_back(call_id);
  }
  void SendNotification(std::unique_ptr<ProtocolSerializable> message) override {
    notifications.push_back(RefStringToUtf8(message->ToJsonText()));
  }
  void FlushNotifications() override { ++flushes; }

  std::vector<std::string> replies;
  std::vector<int32_t> reply_ids;
  std::vector<std::string> notifications;
  int flushes = 0;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_TEST_RECORDING_CHANNEL_H_
