/*
 * Speaks utterances one at a time, with one current, a queue behind it and a paused flag that
 * holds the queue back. Speak either queues an utterance or stops everything and starts it;
 * StartUtterance picks a voice and hands the text to the script-side engine or to the platform.
 * Platform events come back through HandlePlatformEvent, which on a finishing event releases the
 * current utterance and starts the next. Listeners may call back in during an event, so current_
 * is checked again after such calls.
 */
#include "app/api/speech/speech_controller.h"

#include <atomic>
#include <utility>

#include "app/api/speech/voice_speech_platform.h"
#include "base/memory/lazy_instance.h"
#include "runtime_base/resources/application_locale.h"

namespace app {

namespace {

constinit base::LazySingletonWord g_controller_word;
std::atomic<int32_t> g_next_utterance_id{1};

void DestroyController(void* controller) {
  delete static_cast<SpeechController*>(controller);
  // With the word reset, a later GetInstance can make a new controller instead of returning the
  // deleted one.
  g_controller_word.Reset();
}

// After one of these kinds an utterance is over. Word boundaries, pauses and resumes leave it
// running.
bool IsFinishingKind(int32_t kind) {
  return kind == kSpeechEnd || kind == kSpeechInterrupted || kind == kSpeechCancelled ||
         kind == kSpeechError;
}

bool LanguagesMatch(const std::string& voice, const std::string& wanted, bool by_subtag) {
  // An empty language on either side means no preference and matches anything.
  if (voice.empty() || wanted.empty()) return true;
  return by_subtag ? PrimaryLanguageSubtag(voice) == PrimaryLanguageSubtag(wanted)
                   : voice == wanted;
}

// Name, language and category count only when both sides set them. The engine id is stricter: an
// utterance that names an engine refuses a voice with an empty engine id. Every required event
// kind must be among the voice's kinds.
bool IsAcceptable(const SpeechUtterance& utterance, const SpeechVoice& voice, bool by_subtag) {
  if (!utterance.engine_id.empty() && utterance.engine_id != voice.engine_id) return false;
  if (!voice.name.empty() && !utterance.voice_name.empty() && voice.name != utterance.voice_name) {
    return false;
  }
  if (!LanguagesMatch(voice.language, utterance.language, by_subtag)) return false;
  if (voice.category != 0 && utterance.category != 0 && voice.category != utterance.category) {
    return false;
  }
  for (int32_t kind : utterance.required_event_kinds) {
    if (voice.event_kinds.count(kind) == 0) return false;
  }
  return true;
}

}  // namespace

std::string PrimaryLanguageSubtag(const std::string& text) {
  // "en-US" becomes "en". "en" is too short to cut, and "fil-PH" stays whole because its dash is
  // not the third character.
  if (text.size() > 4 && text[2] == '-') return text.substr(0, 2);
  return text;
}

SpeechUtterance::SpeechUtterance(const void* owner_context)
    : owner_context_(owner_context), id_(g_next_utterance_id.fetch_add(1)) {}

SpeechUtterance::~SpeechUtterance() = default;

void SpeechUtterance::OnEvent(int32_t kind, int32_t index, const std::string& message) {
  // Events without a position carry a negative index, so the last known position is kept.
  if (index >= 0) character_index = index;
  // Set before the delegate is called, so the delegate already sees the utterance as finished. Its
  // link is dropped afterwards, and later events do not reach it.
  if (IsFinishingKind(kind)) finished = true;
  if (SpeechEventDelegate* delegate = event_delegate.get()) {
    delegate->OnSpeechEvent(this, kind, index, message);
  }
  if (finished) event_delegate = base::WeakLink<SpeechEventDelegate>();
}

SpeechController* SpeechController::GetInstance() {
  if (void* made = g_controller_word.Get()) return static_cast<SpeechController*>(made);
  // The claim decides which caller builds the controller; a caller that does not get it reads the
  // published pointer below.
  if (g_controller_word.Claim()) {
    auto* controller = new SpeechController();
    g_controller_word.Publish(controller, controller, &DestroyController);
  }
  return static_cast<SpeechController*>(g_controller_word.Get());
}

SpeechController::SpeechController() = default;

SpeechController::~SpeechController() {
  // Marked finished without an event, like the queued utterances below: destroying the controller
  // tells no delegate.
  if (current_) current_->finished = true;
  current_.reset();
  DrainQueue(/*send_events=*/false);
}

SpeechPlatform* SpeechController::Platform() {
  // Chosen on first use, so a platform set earlier is kept.
  if (platform_ == nullptr) platform_ = VoiceSpeechPlatform::GetInstance();
  return platform_;
}

bool SpeechController::IsSpeaking() { return current_ != nullptr || Platform()->IsSpeaking(); }

void SpeechController::Speak(std::unique_ptr<SpeechUtterance> utterance) {
  if (paused_ && !utterance->can_enqueue) {
    // Note: the new utterance goes without an event; everything else is cancelled.
    Stop();
    // Stop clears the flag, so it is set again to leave the controller paused.
    paused_ = true;
    return;
  }
  // While paused, even an idle controller queues the utterance, and Resume starts it.
  if (paused_ || (IsSpeaking() && utterance->can_enqueue)) {
    queue_.push_back(std::move(utterance));
    return;
  }
  // Reached when nothing is speaking or when the utterance may not be queued. In the second case
  // Stop interrupts the current one and cancels the whole queue.
  Stop();
  StartUtterance(std::move(utterance));
}

void SpeechController::StartUtterance(std::unique_ptr<SpeechUtterance> utterance) {
  SpeechPlatform* platform = Platform();
  // A true result means that a refused Speak below is put back in the queue instead of being
  // reported as an error.
  const bool may_retry = platform->LoadBuiltInEngine(utterance->owner_context());
  std::vector<SpeechVoice> voices;
  ListVoices(utterance->owner_context(), &voices);
  int32_t index = FindVoiceIndex(*utterance, voices);

  SpeechVoice voice;
  if (index >= 0) {
    voice = voices[index];
  } else {
    // The platform's voices are listed on their own, because the list above may also hold the
    // engine's.
    std::vector<SpeechVoice> platform_voices;
    if (platform->IsAvailable()) platform->AppendVoices(&platform_voices);
    if (!platform_voices.empty() || voices.empty()) {
      voice.native = true;  // the platform's default voice
    } else {
      // Only engine voices exist and none fits, so the name is dropped and the application's
      // locale tried. If that fails too the first voice is used, which exists because an empty
      // list took the branch above.
      utterance->voice_name.clear();
      utterance->language = runtime_base::GetApplicationLocale("");
      index = FindVoiceIndex(*utterance, voices);
      voice = voices[index >= 0 ? index : 0];
    }
  }

  platform->WillSpeak(utterance.get(), voice);
  // Made current before anything is spoken, so events that arrive during the call find their
  // utterance.
  current_ = std::move(utterance);
  SpeechUtterance* speaking = current_.get();

  if (!voice.native) {
    speaking->engine_id = voice.engine_id;
    if (engine_ != nullptr) engine_->Speak(speaking, voice);
    // Only the pointers are compared, since the utterance may have been destroyed during the call.
    if (current_.get() != speaking) return;  // the engine ended it already
    if (voice.event_kinds.count(kSpeechEnd) != 0) return;
    // The engine never reports an end: the utterance is done once handed over.
    speaking->finished = true;
    current_.reset();
    StartNextQueued();
    return;
  }

  platform->ClearError();
  if (platform->Speak(speaking->id(), speaking->text, speaking->language, voice, speaking->rate,
                      speaking->pitch, speaking->volume)) {
    return;
  }
  // Taken out of current_ first, so the controller is no longer holding it when the error is
  // reported.
  std::unique_ptr<SpeechUtterance> failed = std::move(current_);
  if (may_retry) {
    queue_.push_back(std::move(failed));
    return;
  }
  failed->OnEvent(kSpeechError, kNoCharacterIndex, platform->LastError());
}

int32_t SpeechController::FindVoiceIndex(const SpeechUtterance& utterance,
                                         const std::vector<SpeechVoice>& voices) {
  // The exact pass covers all voices before the looser one begins. For "en-US", the voices "en-GB"
  // and "en-US" give index 1; with "en-GB" alone, the second pass gives 0.
  for (bool by_subtag : {false, true}) {
    for (size_t i = 0; i < voices.size(); ++i) {
      if (IsAcceptable(utterance, voices[i], by_subtag)) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void SpeechController::Stop() {
  paused_ = false;
  // A set engine id means the engine is speaking. Otherwise the platform is stopped, even with no
  // current utterance, as it may still be busy.
  if (current_ && !current_->engine_id.empty()) {
    if (engine_ != nullptr) engine_->Stop(current_.get());
  } else {
    Platform()->ClearError();
    Platform()->StopSpeaking();
  }
  // This marks the utterance finished, so EndCurrentUtterance releases it without a second
  // interrupted event.
  if (current_) current_->OnEvent(kSpeechInterrupted, kNoCharacterIndex, std::string());
  EndCurrentUtterance();
  DrainQueue(/*send_events=*/true);
}

void SpeechController::Pause() {
  // Set even when nothing is speaking, so that utterances arriving later wait in the queue.
  paused_ = true;
  if (!current_) return;
  if (!current_->engine_id.empty()) {
    if (engine_ != nullptr) engine_->Pause(current_.get());
    return;
  }
  Platform()->ClearError();
  Platform()->Pause();
}

void SpeechController::Resume() {
  paused_ = false;
  if (!current_) {
    StartNextQueued();
    return;
  }
  if (!current_->engine_id.empty()) {
    if (engine_ != nullptr) engine_->Resume(current_.get());
    return;
  }
  Platform()->ClearError();
  Platform()->Resume();
}

void SpeechController::HandlePlatformEvent(int32_t utterance_id, int32_t kind,
                                           int32_t character_index, const std::string& message) {
  // Drops late events of an utterance that was already stopped or replaced.
  if (!current_ || current_->id() != utterance_id) return;
  current_->OnEvent(kind, character_index, message);
  // The delegate may have stopped the speech during the event, so current_ can be null by now.
  if (!current_ || !current_->finished) return;
  EndCurrentUtterance();
  StartNextQueued();
}

void SpeechController::ListVoices(const void* owner_context, std::vector<SpeechVoice>* voices) {
  // Engine voices come first and need an owner context. FindVoiceIndex takes the first match, so
  // they win over equally fitting platform voices.
  if (owner_context != nullptr && engine_ != nullptr) engine_->AppendVoices(owner_context, voices);
  SpeechPlatform* platform = Platform();
  if (platform == nullptr) return;
  platform->LoadBuiltInEngine(owner_context);
  if (platform->IsAvailable()) platform->AppendVoices(voices);
}

void SpeechController::NotifyVoiceListChanged() {
  // A copy: a listener may remove itself while it is told.
  const std::set<VoiceListListener*> listeners = listeners_;
  for (VoiceListListener* listener : listeners) {
    // Checked against the live set, so a listener removed by one told earlier is not called.
    if (listeners_.count(listener) != 0) listener->OnVoiceListChanged();
  }
}

void SpeechController::AddVoiceListListener(VoiceListListener* listener) {
  listeners_.insert(listener);
}

void SpeechController::RemoveVoiceListListener(VoiceListListener* listener) {
  listeners_.erase(listener);
}

void SpeechController::EndCurrentUtterance() {
  if (current_ && !current_->finished) {
    current_->OnEvent(kSpeechInterrupted, kNoCharacterIndex, std::string());
  }
  current_.reset();
}

void SpeechController::StartNextQueued() {
  if (paused_) return;
  // Note: at most one try per queued utterance. One that the platform could not speak yet goes
  // back to the end of the queue and waits for the next start, instead of being tried forever.
  for (size_t tries = queue_.size(); tries > 0 && !queue_.empty() && !current_; --tries) {
    std::unique_ptr<SpeechUtterance> next = std::move(queue_.front());
    queue_.pop_front();
    StartUtterance(std::move(next));
  }
}

void SpeechController::DrainQueue(bool send_events) {
  while (!queue_.empty()) {
    std::unique_ptr<SpeechUtterance> queued = std::move(queue_.front());
    // Removed from the queue before its event is sent, so a delegate that calls back in does not
    // find it there.
    queue_.pop_front();
    if (send_events) {
      queued->OnEvent(kSpeechCancelled, kNoCharacterIndex, std::string());
    } else {
      queued->finished = true;
    }
  }
}

}  // namespace app
