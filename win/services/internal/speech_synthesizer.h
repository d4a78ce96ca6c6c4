// The system's speech synthesiser library behind the voice objects (win/services/speech_voice.h): loaded
// at first use, initialised once for synthesis into memory, and used by one stream at a time.
// Internal to win/.
//
//   if (!internal::IsSpeechSynthesizerAvailable()) return kRegdbEClassNotReg;
//   internal::SynthesizeSpeech(utf8_text, settings, &sink);   // blocks until spoken or stopped
//
// The library keeps its settings process-wide, so SynthesizeSpeech holds a process-wide lock while
// it applies them and speaks; a second caller waits for the first. Any thread.

#ifndef WIN_SERVICES_INTERNAL_SPEECH_SYNTHESIZER_H_
#define WIN_SERVICES_INTERNAL_SPEECH_SYNTHESIZER_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace win::internal {

struct SpeechSynthesisSettings {
  int words_per_minute = 175;
  int volume = 100;  // 0 to 100
  int pitch = 50;    // 0 to 100
};

// Hears a stream while it is synthesised, on the synthesising thread.
class SpeechSynthesisSink {
 public:
  virtual ~SpeechSynthesisSink() = default;
  // Before each piece of audio and its boundaries; false stops the stream there. May wait.
  // Not called for boundaries that come without audio.
  virtual bool BeforePiece() = 0;
  // A word or sentence starting at code point `position` (from 0) of the text, `length` code
  // points long (0 when the library does not say).
  virtual void OnBoundary(bool sentence, std::size_t position, std::size_t length) = 0;
  virtual void OnAudio(const std::int16_t* samples, std::size_t count) = 0;
};

// Whether the library loaded and initialised (tried once; the reason of a failure is printed).
bool IsSpeechSynthesizerAvailable();
// Samples per second of the audio it makes; 0 when not available.
int SpeechSynthesizerSampleRate();
// The name of the voice it speaks with.
std::string SpeechSynthesizerVoiceName();

// Speaks `text` (UTF-8) into the sink; false when the library is not available or refused the
// text. A stream stopped by the sink still gives true.
bool SynthesizeSpeech(const std::string& text, const SpeechSynthesisSettings& settings,
                      SpeechSynthesisSink* sink);

}  // namespace win::internal

#endif  // WIN_SERVICES_INTERNAL_SPEECH_SYNTHESIZER_H_
