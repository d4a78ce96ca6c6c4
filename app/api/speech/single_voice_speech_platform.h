// SingleVoiceSpeechPlatform: a speech platform without a synthesiser, for tests of the speech
// controller and of the message filters, which hand its events over one at a time. The process
// speaks through VoiceSpeechPlatform (voice_speech_platform.h). It has one voice, makes no sound,
// and reports what a synthesiser reports while it speaks a text: a start, a word boundary at the
// first character of every word, and an end; a pause and a resume in between when asked.
//
//   app::SingleVoiceSpeechPlatform platform;
//   controller.SetPlatform(&platform);
//   controller.Speak(std::move(utterance));     // queues the start, the words and the end
//   while (platform.DeliverNextEvent()) {}       // tests hand the events over one at a time
//
// Events go to the process's SpeechController (or the one given to set_controller), one per
// task on the calling thread's task runner when it has one; without a runner (tests) they wait
// for DeliverNextEvent. Nothing is delivered while paused, and a stop forgets what is pending.
// Main thread only.

#ifndef APP_API_SPEECH_SINGLE_VOICE_SPEECH_PLATFORM_H_
#define APP_API_SPEECH_SINGLE_VOICE_SPEECH_PLATFORM_H_

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

#include "app/api/speech/speech_types.h"

namespace app {

class SpeechController;

inline constexpr char kStandInVoiceName[] = "Kiln Voice";
inline constexpr char kStandInVoiceLanguage[] = "en-US";

class SingleVoiceSpeechPlatform final : public SpeechPlatform {
 public:
  struct PendingEvent {
    int32_t utterance_id;
    int32_t kind;
    int32_t character_index;
  };

  SingleVoiceSpeechPlatform() = default;
  ~SingleVoiceSpeechPlatform() override = default;

  // Where the events go; null: SpeechController::GetInstance().
  void set_controller(SpeechController* controller) { controller_ = controller; }

  // Hands the oldest pending event to the controller; false when there is none or while paused.
  bool DeliverNextEvent();
  const std::deque<PendingEvent>& pending() const { return pending_; }

  // The events of speaking `text`: a start at 0, a word boundary at each word's first character
  // (words are runs of bytes other than ASCII blanks), an end at the text's length.
  static std::vector<PendingEvent> EventsForText(int32_t utterance_id, const std::string& text);

  // SpeechPlatform:
  bool IsAvailable() override { return true; }
  bool LoadBuiltInEngine(const void*) override { return false; }
  bool Speak(int32_t utterance_id, const std::string& text, const std::string& language,
             const SpeechVoice& voice, double rate, double pitch, double volume) override;
  void StopSpeaking() override;
  bool IsSpeaking() override { return speaking_id_ != 0; }
  void AppendVoices(std::vector<SpeechVoice>* voices) override;
  void Pause() override;
  void Resume() override;
  void WillSpeak(const SpeechUtterance*, const SpeechVoice&) override {}
  std::string LastError() override { return std::string(); }
  void ClearError() override {}

 private:
  void Queue(const PendingEvent& event);
  void ScheduleDelivery();

  SpeechController* controller_ = nullptr;
  std::deque<PendingEvent> pending_;
  int32_t speaking_id_ = 0;
  bool paused_ = false;
};

}  // namespace app

#endif  // APP_API_SPEECH_SINGLE_VOICE_SPEECH_PLATFORM_H_
