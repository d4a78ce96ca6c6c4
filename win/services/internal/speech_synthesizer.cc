#include "win/services/internal/speech_synthesizer.h"

#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <mutex>

namespace win::internal {

namespace {

constexpr char kLibraryName[] = "libespeak-ng.so.1";
constexpr char kVoiceName[] = "en";
// Audio comes back in pieces of this many milliseconds.
constexpr int kPieceMilliseconds = 100;

struct SynthesizerFunctions {
  decltype(&::espeak_Initialize) initialize = nullptr;
  decltype(&::espeak_SetSynthCallback) set_synth_callback = nullptr;
  decltype(&::espeak_SetVoiceByName) set_voice_by_name = nullptr;
  decltype(&::espeak_GetCurrentVoice) get_current_voice = nullptr;
  decltype(&::espeak_SetParameter) set_parameter = nullptr;
  decltype(&::espeak_Synth) synth = nullptr;
};

struct Synthesizer {
  SynthesizerFunctions functions;
  int sample_rate = 0;
  std::string voice_name;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  if (*function == nullptr) std::fprintf(stderr, "speech: %s lacks %s\n", kLibraryName, name);
  return *function != nullptr;
}

// Tells the sink of the stream what the library made; 1 stops the stream.
int OnSynthesis(short* samples, int count, espeak_EVENT* events) {
  if (events == nullptr) return 0;
  auto* sink = static_cast<SpeechSynthesisSink*>(events->user_data);
  if (sink == nullptr) return 0;
  // Only audio waits (a held or paused voice); the library's last call brings none.
  if (samples != nullptr && count > 0 && !sink->BeforePiece()) return 1;
  for (espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
    if (event->type != espeakEVENT_WORD && event->type != espeakEVENT_SENTENCE) continue;
    // Positions count code points from 1.
    const std::size_t position = event->text_position > 0 ? event->text_position - 1 : 0;
    const std::size_t length = event->length > 0 ? static_cast<std::size_t>(event->length) : 0;
    // After some earlier texts the library adds a word of no characters where a piece ends; it
    // marks nothing a listener could show, so it is not a word boundary.
    if (event->type == espeakEVENT_WORD && length == 0) continue;
    sink->OnBoundary(event->type == espeakEVENT_SENTENCE, position, length);
  }
  if (samples != nullptr && count > 0) {
    sink->OnAudio(reinterpret_cast<const std::int16_t*>(samples), static_cast<std::size_t>(count));
  }
  return 0;
}

Synthesizer* LoadSynthesizer() {
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "speech: cannot load %s: %s\n", kLibraryName, dlerror());
    return nullptr;
  }
  auto* synthesizer = new Synthesizer();  // kept for the process, as the library is
  SynthesizerFunctions& f = synthesizer->functions;
  if (!Resolve(library, "espeak_Initialize", &f.initialize) ||
      !Resolve(library, "espeak_SetSynthCallback", &f.set_synth_callback) ||
      !Resolve(library, "espeak_SetVoiceByName", &f.set_voice_by_name) ||
      !Resolve(library, "espeak_GetCurrentVoice", &f.get_current_voice) ||
      !Resolve(library, "espeak_SetParameter", &f.set_parameter) ||
      !Resolve(library, "espeak_Synth", &f.synth)) {
    delete synthesizer;
    return nullptr;
  }
  // Synchronous synthesis into memory: no audio device, no thread of the library's own, and a
  // missing data folder is an error, not an exit.
  synthesizer->sample_rate = f.initialize(AUDIO_OUTPUT_SYNCHRONOUS, kPieceMilliseconds, nullptr,
                                          espeakINITIALIZE_DONT_EXIT);
  if (synthesizer->sample_rate <= 0 || f.set_voice_by_name(kVoiceName) != EE_OK) {
    std::fprintf(stderr, "speech: %s did not initialise\n", kLibraryName);
    delete synthesizer;
    return nullptr;
  }
  f.set_synth_callback(&OnSynthesis);
  const espeak_VOICE* voice = f.get_current_voice();
  synthesizer->voice_name = voice != nullptr && voice->name != nullptr ? voice->name : kVoiceName;
  return synthesizer;
}

std::mutex& SynthesizerLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

Synthesizer* GetSynthesizer() {
  static Synthesizer* const synthesizer = LoadSynthesizer();
  return synthesizer;
}

}  // namespace

bool IsSpeechSynthesizerAvailable() { return GetSynthesizer() != nullptr; }

int SpeechSynthesizerSampleRate() {
  Synthesizer* synthesizer = GetSynthesizer();
  return synthesizer != nullptr ? synthesizer->sample_rate : 0;
}

std::string SpeechSynthesizerVoiceName() {
  Synthesizer* synthesizer = GetSynthesizer();
  return synthesizer != nullptr ? synthesizer->voice_name : std::string();
}

bool SynthesizeSpeech(const std::string& text, const SpeechSynthesisSettings& settings,
                      SpeechSynthesisSink* sink) {
  Synthesizer* synthesizer = GetSynthesizer();
  if (synthesizer == nullptr) return false;
  const SynthesizerFunctions& f = synthesizer->functions;
  std::lock_guard<std::mutex> hold(SynthesizerLock());
  f.set_parameter(espeakRATE, settings.words_per_minute, 0);
  f.set_parameter(espeakVOLUME, settings.volume, 0);
  f.set_parameter(espeakPITCH, settings.pitch, 0);
  unsigned int identifier = 0;
  // Plain text: markup in the text is spoken as it stands, never interpreted.
  const espeak_ERROR result = f.synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                      espeakCHARS_UTF8, &identifier, sink);
  return result == EE_OK;
}

}  // namespace win::internal
