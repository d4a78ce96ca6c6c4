// SpeechController: the process-wide queue of text to speak. It picks a voice for each
// utterance, hands it to the platform's synthesiser or to an external engine, and turns the
// events that come back into events on the utterance.
//
//   app::SpeechController* speech = app::SpeechController::GetInstance();
//   speech->Speak(std::move(utterance));   // stops what is spoken, unless it may wait its turn
//   speech->Pause(); speech->Resume(); speech->Stop();
//
// The controller owns the current utterance and the queued ones and destroys each when it ends
// (a finishing event, a stop, a cancelled queue or an error). Every utterance ends with exactly
// one finishing event, except one discarded because it arrived while paused without leave to
// wait. Main thread only; only GetInstance is safe from any thread.

#ifndef APP_API_SPEECH_SPEECH_CONTROLLER_H_
#define APP_API_SPEECH_SPEECH_CONTROLLER_H_

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/api/speech/speech_types.h"

namespace app {

class SpeechController {
 public:
  // The process's controller, made on first use and destroyed by the exit callbacks.
  static SpeechController* GetInstance();

  SpeechController();
  SpeechController(const SpeechController&) = delete;
  SpeechController& operator=(const SpeechController&) = delete;
  virtual ~SpeechController();

  virtual bool IsSpeaking();
  virtual void Speak(std::unique_ptr<SpeechUtterance> utterance);
  virtual void Stop();
  virtual void Pause();
  virtual void Resume();
  // An event of the platform for the utterance with `utterance_id`; dropped unless it is current.
  virtual void HandlePlatformEvent(int32_t utterance_id, int32_t kind, int32_t character_index,
                                   const std::string& message);
  // Appends the engine's voices (for a non-null context) and then the platform's.
  virtual void ListVoices(const void* owner_context, std::vector<SpeechVoice>* voices);
  virtual void NotifyVoiceListChanged();
  virtual void AddVoiceListListener(VoiceListListener* listener);
  virtual void RemoveVoiceListListener(VoiceListListener* listener);
  virtual void SetEngine(SpeechEngine* engine) { engine_ = engine; }
  virtual SpeechEngine* GetEngine() { return engine_; }
  // Not owned; null makes the controller use the process's own (VoiceSpeechPlatform) again.
  virtual void SetPlatform(SpeechPlatform* platform) { platform_ = platform; }
  virtual size_t QueueLength() { return queue_.size(); }

  bool paused() const { return paused_; }
  const SpeechUtterance* current() const { return current_.get(); }

  // The first acceptable voice's index or -1: two passes, the second comparing languages by
  // their primary subtags.
  static int32_t FindVoiceIndex(const SpeechUtterance& utterance,
                                const std::vector<SpeechVoice>& voices);

 private:
  SpeechPlatform* Platform();
  void StartUtterance(std::unique_ptr<SpeechUtterance> utterance);
  void EndCurrentUtterance();
  void StartNextQueued();
  void DrainQueue(bool send_events);

  std::unique_ptr<SpeechUtterance> current_;
  bool paused_ = false;
  std::deque<std::unique_ptr<SpeechUtterance>> queue_;
  std::set<VoiceListListener*> listeners_;
  SpeechPlatform* platform_ = nullptr;
  SpeechEngine* engine_ = nullptr;
};

}  // namespace app

#endif  // APP_API_SPEECH_SPEECH_CONTROLLER_H_
