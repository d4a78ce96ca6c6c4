// SpeechMessageFilter: the main side of a page process's speech requests (class 0x3a,
// app/messages/host_message_kinds.h). It lists the voices, speaks utterances through the
// process's SpeechController, pauses, resumes and stops, and sends each utterance's events and
// every change of the voice list back to the page.
//
//   auto filter = base::MakeRefCounted<app::SpeechMessageFilter>(process_id, owner_id, channel);
//   page_host.AddMessageFilter(filter);
//   ...
//   // the page host's destruction calls filter->ScheduleDetach(): nothing is sent after it, and
//   // DetachFromService runs on the main thread soon after
//
// Requests: 0x3a0023 the voice list (answered with 0x3a002d, the first voice the default),
// 0x3a0025 an utterance (text, language, voice name; volume, rate, pitch), 0x3a0026 pause,
// 0x3a0027 resume, 0x3a0028 stop. A payload that does not read is marked bad on the message and
// nothing is spoken. Events go out as 0x3a002f..0x3a0045 with the page's request id. Everything
// runs on the main thread (ChooseThread): construction, a request or an event reached on another
// thread while the main thread is registered is a fatal trap; `sender` (not owned) must outlive the
// filter's sends, which end at ScheduleDetach or DetachFromService, whichever comes first. The
// filter is shared by counted references with the channel's thread and posted tasks; whichever
// thread drops the last one, it is deleted on the main thread
// (runtime_base/threads/main_thread_deletion.h).

#ifndef APP_API_SPEECH_SPEECH_MESSAGE_FILTER_H_
#define APP_API_SPEECH_SPEECH_MESSAGE_FILTER_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/api/speech/speech_types.h"
#include "runtime_base/ipc/message_filter.h"

namespace app {

class SpeechController;
struct RequestRecord;

class SpeechMessageFilter final : public runtime_base::MessageFilter,
                                  private SpeechEventDelegate,
                                  private VoiceListListener {
 public:
  // Registers for voice-list changes with `controller` (null: the process's controller).
  SpeechMessageFilter(int32_t process_id, uint64_t owner_id,
                      runtime_base::HostMessageSender* sender,
                      SpeechController* controller = nullptr);
  ~SpeechMessageFilter() override;

  bool HandlesType(uint32_t type) const override;
  int32_t ChooseThread(const runtime_base::HostMessage& message) const override;
  // 0 when handled; -1 for another type or a payload that does not read (the message is then
  // marked bad).
  int32_t OnMessageReceived(const runtime_base::HostMessage& message,
                            runtime_base::HostMessageSender* reply_channel) override;

  // Any thread, once: stops every send at once and posts DetachFromService, holding a reference,
  // to the main thread (run here when no main thread is registered).
  void ScheduleDetach() override;

  // Main thread: stops hearing voice changes and utterance events; nothing is sent afterwards.
  void DetachFromService();

  // The owner context under which this page's utterances and voice lists are kept.
  const void* owner_context() const;

 private:
  void SendVoiceList();
  void Speak(const RequestRecord& request);
  void Pause();
  void Resume();
  void Stop();
  void Send(std::unique_ptr<runtime_base::HostMessage> message);
  void OnLastRelease() const override;

  // SpeechEventDelegate:
  void OnSpeechEvent(SpeechUtterance* utterance, int32_t kind, int32_t character_index,
                     const std::string& message) override;
  // VoiceListListener:
  void OnVoiceListChanged() override;

  SpeechController* const controller_;
  const int32_t process_id_;
  const uint64_t owner_id_;
  runtime_base::HostMessageSender* sender_;
  // Set by ScheduleDetach on the releasing thread, read on the main thread before every send.
  std::atomic<bool> sender_released_{false};
  bool detached_ = false;
  base::WeakLinkIssuerFor<SpeechEventDelegate> event_links_{this};
};

}  // namespace app

#endif  // APP_API_SPEECH_SPEECH_MESSAGE_FILTER_H_
