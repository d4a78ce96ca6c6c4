// The "speech" section of the headless desktop's dump (desktop_dump.h): every utterance the
// desktop's speech voice spoke, or began to, in the order they ended.
//
//   runtime_base::InstallSpeechRecords();   // at the start of a desktop run
//   ...at quit, desktop.json holds "speech": [{"text": "Hello", "voice": "...", "rate": 0,
//       "volume": 100, "pitch": 0, "sampleRate": 22050, "samples": 13000, "durationMs": 589,
//       "peak": 9000, "cancelled": false}, ...]
//
// Any thread; the records are the voice's own (win/speech_voice.h).

#ifndef RUNTIME_BASE_UI_SPEECH_RECORDS_H_
#define RUNTIME_BASE_UI_SPEECH_RECORDS_H_

#include <memory>

#include "base/values/value.h"

namespace runtime_base {

// Registers the section with the dump.
void InstallSpeechRecords();

// The section as it would be written now.
std::unique_ptr<base::Value> SpeechRecordsSection();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_SPEECH_RECORDS_H_
