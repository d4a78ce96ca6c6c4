// Feeds arbitrary payloads of the speech and print-settings request kinds to the main side's
// filters through their dispatch, as a page process would send them. Each input is a run of
// messages: a kind byte, a frame byte, a little-endian 16-bit payload length and that many payload
// bytes (fewer at the end of the input). Speech requests are spoken to the end by the one-voice
// synthesiser; every settings request must get exactly one reply, an answer or an error reply.
// Nothing may read outside a payload, crash, or leave a request unanswered (a hang).

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <memory>

#include "app/api/printing/print_request.h"
#include "app/api/printing/settings_message_filter.h"
#include "app/api/speech/single_voice_speech_platform.h"
#include "app/api/speech/speech_controller.h"
#include "app/api/speech/speech_message_filter.h"
#include "app/messages/host_message_kinds.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/ipc/host_message.h"

namespace {

using runtime_base::HostMessage;

constexpr uint32_t kSpeechKinds[] = {
    app::RequestOptionListMessage::kType,   app::QueueRequestMessage::kType,
    app::FirstControlRequestMessage::kType, app::SecondControlRequestMessage::kType,
    app::ThirdControlRequestMessage::kType,
};
constexpr uint32_t kSettingsKinds[] = {
    app::DefaultPrintSettingsMessage::kType,
    app::DevicePrintSettingsMessage::kType,
    app::DocumentPrintSettingsMessage::kType,
    app::UserPrintSettingsMessage::kType,
};
constexpr size_t kKindCount = std::size(kSpeechKinds) + std::size(kSettingsKinds);
// Each settings request starts a print worker thread: a bound keeps inputs quick.
constexpr int kMessagesPerInput = 16;

// Counts what the filters send and ends the loop run that waits for a reply.
class Replies final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<HostMessage> message) override {
    if (message->is_reply()) {
      ++replies;
      if (waiting != nullptr) waiting->Quit();
    }
    return true;
  }
  int replies = 0;
  base::LoopRun* waiting = nullptr;
};

base::TaskLoop& Loop() {
  static base::TaskLoop* loop = new base::TaskLoop(base::TaskLoop::kTypeDefault);
  return *loop;
}

void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Loop();
  Replies replies;
  app::SpeechController controller;
  app::SingleVoiceSpeechPlatform platform;
  platform.set_controller(&controller);
  controller.SetPlatform(&platform);
  {
    auto speech = base::MakeRefCounted<app::SpeechMessageFilter>(7, 11, &replies, &controller);
    auto queue = base::MakeRefCounted<app::PendingPrintRequestQueue>();
    auto settings = base::MakeRefCounted<app::SettingsMessageFilter>(7, queue, &replies);

    size_t at = 0;
    uint32_t request_id = 0;
    int expected_replies = 0;
    for (int count = 0; count < kMessagesPerInput && size - at >= 4; ++count) {
      const size_t kind = data[at] % kKindCount;
      const int32_t frame = data[at + 1];
      const size_t length = std::min<size_t>(data[at + 2] | (data[at + 3] << 8), size - at - 4);
      at += 4;
      const bool is_speech = kind < std::size(kSpeechKinds);
      const uint32_t type =
          is_speech ? kSpeechKinds[kind] : kSettingsKinds[kind - std::size(kSpeechKinds)];
      runtime_base::MessageFilter* filter =
          is_speech ? static_cast<runtime_base::MessageFilter*>(speech.get()) : settings.get();
      HostMessage message(frame, type);
      if (!is_speech) {
        message.set_flags(message.flags() | runtime_base::kSyncMessageFlag);
        message.set_request_id(++request_id);
      }
      message.WriteRawBytes(data + at, static_cast<int32_t>(length));
      at += length;
      if (!filter->HandlesType(type)) __builtin_trap();

      filter->OnMessageReceived(message, &replies);
      if (is_speech) {
        while (platform.DeliverNextEvent()) {
        }
        continue;
      }
      ++expected_replies;
      if (replies.replies < expected_replies) {
        base::LoopRun run;
        replies.waiting = &run;
        run.Run();
        replies.waiting = nullptr;
      }
      if (replies.replies != expected_replies) __builtin_trap();
    }
    speech->DetachFromService();
  }
  // Answers of requests dropped with their queue, and the filters' own posted work.
  RunUntilIdle();
  return 0;
}
