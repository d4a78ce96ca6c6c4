// VoiceSpeechPlatform: the platform's speech synthesiser behind the speech controller
// (speech_controller.h). It speaks each utterance through the desktop's speech voice object
// (win/services/speech_voice.h) and reports the voice's progress (start, end, word and sentence
// boundaries, markers, pause and resume) to the controller, at character positions in the
// utterance.
//
//   app::SpeechController::GetInstance()->Speak(std::move(utterance));   // uses GetInstance()
//
// The process has one, made on first use by the controller and never destroyed; tests make
// their own with the controller they watch. Without a voice (the class is absent) every
// operation takes its path for a missing voice: Speak fails with an error text, IsSpeaking is
// false, StopSpeaking does nothing else, Pause and Resume do nothing. The voice calls back on the
// thread that made the platform, which must dispatch its window messages (a UI task loop); that
// thread owns the platform and the controller.

#ifndef APP_API_SPEECH_VOICE_SPEECH_PLATFORM_H_
#define APP_API_SPEECH_VOICE_SPEECH_PLATFORM_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "app/api/speech/speech_types.h"
#include "win/services/speech_voice.h"

namespace app {

class SpeechController;

// The platform's one voice.
inline constexpr char kPlatformVoiceName[] = "Reader";
// The error text of an utterance that could not be spoken.
inline constexpr char kNoSpeechVoiceError[] = "No speech voice is available";

class VoiceSpeechPlatform final : public SpeechPlatform {
 public:
  static VoiceSpeechPlatform* GetInstance();

  // The process's platform reports to SpeechController::GetInstance(); one made with a
  // controller reports to that one.
  VoiceSpeechPlatform();
  explicit VoiceSpeechPlatform(SpeechController* controller);
  VoiceSpeechPlatform(const VoiceSpeechPlatform&) = delete;
  VoiceSpeechPlatform& operator=(const VoiceSpeechPlatform&) = delete;
  ~VoiceSpeechPlatform() override;

  // Takes every event the voice queued and reports those of the current stream.
  void OnSpeechEvents();

  // The voice, or null when the class is absent (for tests).
  win::ISpVoice* voice() const { return voice_; }
  bool paused() const { return paused_; }

  // SpeechPlatform:
  bool IsAvailable() override { return voice_ != nullptr; }
  bool LoadBuiltInEngine(const void*) override { return false; }
  bool Speak(int32_t utterance_id, const std::string& text, const std::string& language,
             const SpeechVoice& voice, double rate, double pitch, double volume) override;
  void StopSpeaking() override;
  bool IsSpeaking() override;
  void AppendVoices(std::vector<SpeechVoice>* voices) override;
  void Pause() override;
  void Resume() override;
  void WillSpeak(const SpeechUtterance*, const SpeechVoice&) override {}
  std::string LastError() override { return error_; }
  void ClearError() override { error_.clear(); }

 private:
  void CreateVoice(win::LPARAM callback_argument);
  void Report(int32_t kind);
  SpeechController* Controller();

  std::string error_;
  win::ISpVoice* voice_ = nullptr;
  std::u16string utterance_;
  int32_t utterance_id_ = 0;
  uint32_t prefix_length_ = 0;
  uint32_t stream_number_ = 0;
  uint32_t character_position_ = 0;
  bool paused_ = false;
  SpeechController* const controller_ = nullptr;
};

}  // namespace app

#endif  // APP_API_SPEECH_VOICE_SPEECH_PLATFORM_H_
