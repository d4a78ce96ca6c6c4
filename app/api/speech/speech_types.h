// The records and interfaces of speech synthesis: event kinds, voices, utterances, and what the
// speech controller (speech_controller.h) talks to: the platform's synthesiser, an optional
// external engine, the delegate that hears an utterance's events and voice-list listeners.
//
//   auto utterance = std::make_unique<app::SpeechUtterance>(owner);
//   utterance->text = "Hello there";
//   utterance->language = "en-US";
//   utterance->event_delegate = delegate_links.GetWeakLink();
//   app::SpeechController::GetInstance()->Speak(std::move(utterance));
//
// Voices are plain values. An utterance is owned by whoever holds it: its creator until it is
// handed to the controller, then the controller, which destroys it when it ends. Main thread.

#ifndef APP_API_SPEECH_SPEECH_TYPES_H_
#define APP_API_SPEECH_SPEECH_TYPES_H_

#include <stdint.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/messages/speech_event_kind.h"
#include "base/memory/weak_link.h"

namespace app {

// A character index that names no position.
inline constexpr int32_t kNoCharacterIndex = -1;

struct SpeechVoice {
  std::string name;
  std::string language;   // "en-US"
  int32_t category = 0;   // 0 unspecified
  std::string engine_id;  // empty for the platform's voices
  std::set<int32_t> event_kinds;
  bool remote = false;
  bool native = false;
  std::string identifier;
};

class SpeechUtterance;

class SpeechEventDelegate {
 public:
  virtual ~SpeechEventDelegate() = default;
  virtual void OnSpeechEvent(SpeechUtterance* utterance, int32_t kind, int32_t character_index,
                             const std::string& message) = 0;
};

class VoiceListListener {
 public:
  virtual ~VoiceListListener() = default;
  virtual void OnVoiceListChanged() = 0;
};

class SpeechUtterance {
 public:
  // Takes the next id of the process-wide counter.
  explicit SpeechUtterance(const void* owner_context);
  SpeechUtterance(const SpeechUtterance&) = delete;
  SpeechUtterance& operator=(const SpeechUtterance&) = delete;
  ~SpeechUtterance();

  // Stores a character index of 0 or more; kinds 1, 5, 6 and 7 finish the utterance. Tells the
  // delegate while it lives; after a finishing event the delegate link is dropped.
  void OnEvent(int32_t kind, int32_t character_index, const std::string& message);

  int32_t id() const { return id_; }
  const void* owner_context() const { return owner_context_; }

  std::string engine_id;
  std::string text;
  int32_t source_id = -1;  // the creator's request id
  base::WeakLink<SpeechEventDelegate> event_delegate;
  std::string voice_name;  // empty: any voice
  std::string language;    // empty: any language
  int32_t category = 0;    // 0: any
  double rate = -1.0;      // negative: the platform's default
  double pitch = -1.0;
  double volume = -1.0;
  bool can_enqueue = false;
  std::set<int32_t> required_event_kinds;
  std::set<int32_t> desired_event_kinds;
  int32_t character_index = 0;
  bool finished = false;

 private:
  const void* const owner_context_;
  const int32_t id_;
};

// The platform's synthesiser. It reports progress through SpeechController::HandlePlatformEvent.
class SpeechPlatform {
 public:
  virtual ~SpeechPlatform() = default;
  virtual bool IsAvailable() = 0;
  // True when loading its engine started and a later attempt can succeed.
  virtual bool LoadBuiltInEngine(const void* owner_context) = 0;
  virtual bool Speak(int32_t utterance_id, const std::string& text, const std::string& language,
                     const SpeechVoice& voice, double rate, double pitch, double volume) = 0;
  virtual void StopSpeaking() = 0;
  virtual bool IsSpeaking() = 0;
  virtual void AppendVoices(std::vector<SpeechVoice>* voices) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void WillSpeak(const SpeechUtterance* utterance, const SpeechVoice& voice) = 0;
  virtual std::string LastError() = 0;
  virtual void ClearError() = 0;
};

// An optional external engine that speaks its own voices.
class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
  virtual void AppendVoices(const void* owner_context, std::vector<SpeechVoice>* voices) = 0;
  virtual void Speak(SpeechUtterance* utterance, const SpeechVoice& voice) = 0;
  virtual void Stop(SpeechUtterance* utterance) = 0;
  virtual void Pause(SpeechUtterance* utterance) = 0;
  virtual void Resume(SpeechUtterance* utterance) = 0;
};

// "en-US" gives "en"; texts of 4 bytes or less, or without '-' as their third byte, stay whole.
std::string PrimaryLanguageSubtag(const std::string& text);

}  // namespace app

#endif  // APP_API_SPEECH_SPEECH_TYPES_H_
