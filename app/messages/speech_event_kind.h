// SpeechEventKind: the events of one utterance, numbered as the speech messages between the
// page and the main process carry them (class 0x3a, app/messages/host_message_kinds.h). The main
// side's speech controller reports them and the page side hears them by these numbers.
//
//   if (kind == app::kSpeechWordBoundary) OnWord(character_index);
//
// Plain values; any thread.

#ifndef APP_MESSAGES_SPEECH_EVENT_KIND_H_
#define APP_MESSAGES_SPEECH_EVENT_KIND_H_

#include <stdint.h>

namespace app {

enum SpeechEventKind : int32_t {
  kSpeechStart = 0,
  kSpeechEnd = 1,
  kSpeechWordBoundary = 2,
  kSpeechSentenceBoundary = 3,
  kSpeechMarker = 4,
  kSpeechInterrupted = 5,
  kSpeechCancelled = 6,
  kSpeechError = 7,
  kSpeechPause = 8,
  kSpeechResume = 9,
};

}  // namespace app

#endif  // APP_MESSAGES_SPEECH_EVENT_KIND_H_
