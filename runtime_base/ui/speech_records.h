// The "speech" section of the headless desktop's dump (desktop_dump.h): every utterance the
// desktop's speech voice spoke, or began to, in the order they ended, and the samples each kept
// as a WAV file (16-bit mono PCM) beside desktop.json.
//
//   runtime_base::InstallSpeechRecords();   // at the start of a desktop run
//   ...at quit, desktop.json holds "speech": [{"text": "Hello", "voice": "...", "rate": 0,
//       "volume": 100, "pitch": 0, "sampleRate": 22050, "samples": 13000, "durationMs": 589,
//       "peak": 9000, "cancelled": false, "wav": "speech-1.wav", "wavWhole": true}, ...]
//   and speech-1.wav the samples; "wav" is null for an utterance that kept none ("wavWhole"
//   false when it kept only its first part).
//
// Any thread; the records are the voice's own (win/services/speech_voice.h).

#ifndef RUNTIME_BASE_UI_SPEECH_RECORDS_H_
#define RUNTIME_BASE_UI_SPEECH_RECORDS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/values/value.h"

namespace runtime_base {

// Registers the section with the dump.
void InstallSpeechRecords();

// The section as it would be written now.
std::unique_ptr<base::Value> SpeechRecordsSection();

// `samples` (16-bit mono at `sample_rate` samples a second) as the bytes of a WAV file.
std::string EncodeWav(const std::vector<int16_t>& samples, int sample_rate);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_SPEECH_RECORDS_H_
