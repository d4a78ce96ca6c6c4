// SpeechMessageClient: the page process's end of the speech requests (class 0x3a,
// app/messages/host_message_kinds.h). It asks the main process for its voice list, queues
// utterances under ids it hands out, pauses, resumes and stops speech, and tells its listener of
// the voice lists and of every utterance event the main process sends back.
//
//   app::SpeechMessageClient speech(thread);       // thread: the page's PageProcessThread
//   thread->AddObserver(&speech);                  // hears the main process's answers
//   speech.set_listener(&listener);
//   int32_t id = speech.Speak({.first_text = "two words", .second_text = "en-US"});
//   // listener.OnSpeechEvent(id, kSpeechStart, 0, ""), then a word event per word, ...
//
// Every request goes out with the control routing id: speech belongs to the process, not to a
// frame. Answers that do not read are logged and dropped. Page process's main thread; `sender`
// and the listener (not owned) must outlive the client's use of them.

#ifndef APP_HOST_PAGE_SIDE_SPEECH_MESSAGE_CLIENT_H_
#define APP_HOST_PAGE_SIDE_SPEECH_MESSAGE_CLIENT_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "app/messages/speech_event_kind.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/page_process_thread.h"

namespace app {

// The event's name as page scripts see it ("start", "end", "word", "sentence", "marker",
// "interrupted", "cancelled", "error", "pause", "resume").
std::string_view SpeechEventName(SpeechEventKind kind);

class SpeechMessageClient final : public runtime_base::HostMessageObserver {
 public:
  class Listener {
   public:
    // The main process's voice list, the default first.
    virtual void OnVoiceList(const std::vector<RequestOption>& voices) = 0;
    // An event of the utterance `request_id`; `index` is the character offset of word, sentence
    // and marker events (0 otherwise), `message` the error text of an error event.
    virtual void OnSpeechEvent(int32_t request_id, SpeechEventKind kind, int32_t index,
                               const std::string& message) = 0;

   protected:
    ~Listener() = default;
  };

  explicit SpeechMessageClient(runtime_base::HostMessageSender* sender = nullptr)
      : sender_(sender) {}

  void set_sender(runtime_base::HostMessageSender* sender) { sender_ = sender; }
  void set_listener(Listener* listener) { listener_ = listener; }

  // Each false when there is no sender or the send failed.
  bool RequestVoiceList();
  bool Pause();
  bool Resume();
  bool Stop();
  // Queues `request` (its text, language and voice name; volume, rate and pitch) under a new id
  // of this process, which it answers; 0 when nothing was sent.
  int32_t Speak(RequestRecord request);

  // HostMessageObserver: true for the answers of class 0x3a.
  bool OnControlMessageReceived(const runtime_base::HostMessage& message) override;

 private:
  bool SendRequest(std::unique_ptr<runtime_base::HostMessage> message);
  void Report(int32_t request_id, SpeechEventKind kind, int32_t index, const std::string& text);

  runtime_base::HostMessageSender* sender_;
  Listener* listener_ = nullptr;
  int32_t next_id_ = 1;
};

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_SPEECH_MESSAGE_CLIENT_H_
