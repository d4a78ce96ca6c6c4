#include "app/api/speech/voice_speech_platform.h"

#include <algorithm>
#include <cmath>

#include "app/api/speech/speech_controller.h"
#include "base/memory/lazy_instance.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

constinit base::LazyInstance<VoiceSpeechPlatform> g_platform;

// Rate multipliers from 0.1 to 10 map onto the voice's -10 to 10; pitch 0 to 2 onto the markup's
// -10 to 10; volume 0 to 1 onto 0 to 100.
constexpr double kRateScale = 10.0;
constexpr double kPitchScale = 10.0;
constexpr double kVolumeScale = 100.0;

// The markup around an utterance that sets its pitch: opening text, the value, closing.
constexpr char16_t kPitchPrefixStart[] = u"<pitch absmiddle=\"";
constexpr char16_t kPitchPrefixEnd[] = u"\">";
constexpr char16_t kPitchSuffix[] = u"</pitch>";
// What a stop speaks: nothing, with everything queued before purged.
constexpr char16_t kStopText[] = u"";

// The interest of the voice: stream start and end, bookmarks, word and sentence boundaries.
constexpr win::ULONGLONG kEventInterest =
    win::SpfeiBit(win::kSpeiStartInputStream) | win::SpfeiBit(win::kSpeiEndInputStream) |
    win::SpfeiBit(win::kSpeiTtsBookmark) | win::SpfeiBit(win::kSpeiWordBoundary) |
    win::SpfeiBit(win::kSpeiSentenceBoundary) | win::kSpfeiFlagCheck;

void SpeechEventCallback(win::WPARAM, win::LPARAM platform) {
  VoiceSpeechPlatform* target = platform != 0 ? reinterpret_cast<VoiceSpeechPlatform*>(platform)
                                              : VoiceSpeechPlatform::GetInstance();
  target->OnSpeechEvents();
}

}  // namespace

VoiceSpeechPlatform* VoiceSpeechPlatform::GetInstance() { return g_platform.Get(); }

VoiceSpeechPlatform::VoiceSpeechPlatform() { CreateVoice(0); }

VoiceSpeechPlatform::VoiceSpeechPlatform(SpeechController* controller) : controller_(controller) {
  CreateVoice(reinterpret_cast<win::LPARAM>(this));
}

VoiceSpeechPlatform::~VoiceSpeechPlatform() {
  if (voice_ != nullptr) voice_->Release();
}

void VoiceSpeechPlatform::CreateVoice(win::LPARAM callback_argument) {
  if (!win::Succeeded(win::CoCreateInstance(win::kClsidSpVoice, nullptr, win::kClsctxAll,
                                            win::kIidISpVoice,
                                            reinterpret_cast<void**>(&voice_)))) {
    voice_ = nullptr;
    return;
  }
  voice_->SetInterest(kEventInterest, kEventInterest);
  voice_->SetNotifyCallbackFunction(&SpeechEventCallback, 0, callback_argument);
}

SpeechController* VoiceSpeechPlatform::Controller() {
  return controller_ != nullptr ? controller_ : SpeechController::GetInstance();
}

bool VoiceSpeechPlatform::Speak(int32_t utterance_id, const std::string& text, const std::string&,
                                const SpeechVoice&, double rate, double pitch, double volume) {
  std::u16string prefix;
  std::u16string suffix;
  if (voice_ == nullptr) {
    error_ = kNoSpeechVoiceError;
    return false;
  }
  if (rate >= 0) {
    // Note: a rate of 0 (log10 gives minus infinity) or beyond the multipliers the voice accepts
    // is held to its range before it becomes an integer.
    const double steps =
        std::clamp(kRateScale * std::log10(rate), static_cast<double>(win::kSpMinRate),
                   static_cast<double>(win::kSpMaxRate));
    voice_->SetRate(static_cast<long>(steps));
  }
  if (pitch >= 0) {
    // Note: the values come from pages; one beyond the markup's range (or beyond what an integer
    // holds) is held to the range before it becomes an integer.
    const auto n =
        static_cast<long>(std::clamp(kPitchScale * pitch - kPitchScale, -kPitchScale, kPitchScale));
    prefix = kPitchPrefixStart + base::ConvertUtf8ToWide(std::to_string(n)) + kPitchPrefixEnd;
    suffix = kPitchSuffix;
  }
  if (volume >= 0) {
    // A volume above 1 is refused by the voice and leaves it as it was; held to 16 bits first so
    // that the conversion is defined.
    voice_->SetVolume(static_cast<uint16_t>(std::min(kVolumeScale * volume, 65535.0)));
  }
  utterance_ = base::ConvertUtf8ToWide(text);
  utterance_id_ = utterance_id;
  character_position_ = 0;

  const std::u16string spoken = prefix + utterance_ + suffix;
  prefix_length_ = static_cast<uint32_t>(prefix.size());
  win::ULONG stream = 0;
  const win::HRESULT result = voice_->Speak(spoken.c_str(), win::kSpfAsync, &stream);
  stream_number_ = stream;
  if (result != win::kSOk) error_ = kNoSpeechVoiceError;
  return result == win::kSOk;
}

void VoiceSpeechPlatform::StopSpeaking() {
  if (voice_ == nullptr) return;
  stream_number_ = 0;
  if (IsSpeaking()) {
    voice_->Speak(kStopText, win::kSpfAsync | win::kSpfPurgeBeforeSpeak, nullptr);
  }
  if (paused_) {
    voice_->Resume();
    paused_ = false;
  }
}

bool VoiceSpeechPlatform::IsSpeaking() {
  if (voice_ == nullptr) return false;
  win::SPVOICESTATUS status = {};
  if (voice_->GetStatus(&status, nullptr) != win::kSOk) return false;
  return (status.dwRunningState & ~win::kSprsIsSpeaking) == 0;
}

void VoiceSpeechPlatform::AppendVoices(std::vector<SpeechVoice>* voices) {
  SpeechVoice voice;
  voice.native = true;
  voice.name = kPlatformVoiceName;
  for (int32_t kind : {kSpeechStart, kSpeechEnd, kSpeechMarker, kSpeechWordBoundary,
                       kSpeechSentenceBoundary, kSpeechPause, kSpeechResume}) {
    voice.event_kinds.insert(kind);
  }
  voices->push_back(voice);
}

void VoiceSpeechPlatform::Pause() {
  if (voice_ == nullptr || utterance_id_ == 0 || paused_) return;
  voice_->Pause();
  paused_ = true;
  Report(kSpeechPause);
}

void VoiceSpeechPlatform::Resume() {
  if (voice_ == nullptr || utterance_id_ == 0 || !paused_) return;
  voice_->Resume();
  paused_ = false;
  Report(kSpeechResume);
}

void VoiceSpeechPlatform::OnSpeechEvents() {
  if (voice_ == nullptr) return;
  win::SPEVENT event = {};
  while (voice_->GetEvents(1, &event, nullptr) == win::kSOk) {
    if (event.ulStreamNum != stream_number_) continue;
    switch (event.eEventId) {
      case win::kSpeiStartInputStream:
        character_position_ = 0;
        Report(kSpeechStart);
        break;
      case win::kSpeiEndInputStream:
        character_position_ = static_cast<uint32_t>(utterance_.size());
        Report(kSpeechEnd);
        break;
      case win::kSpeiTtsBookmark:
        Report(kSpeechMarker);
        break;
      case win::kSpeiWordBoundary:
      case win::kSpeiSentenceBoundary:
        character_position_ = static_cast<uint32_t>(event.lParam) - prefix_length_;
        Report(event.eEventId == win::kSpeiWordBoundary ? kSpeechWordBoundary
                                                        : kSpeechSentenceBoundary);
        break;
      default:
        break;
    }
  }
}

void VoiceSpeechPlatform::Report(int32_t kind) {
  Controller()->HandlePlatformEvent(utterance_id_, kind, static_cast<int32_t>(character_position_),
                                    std::string());
}

}  // namespace app
