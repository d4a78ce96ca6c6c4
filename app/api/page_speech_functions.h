// PageSpeechRelay: what a page's scripts use to speak through the main process and to ask it for
// a settings record. It puts the native functions on a bootstrap's options object and hands the
// speech answers of the process's SpeechMessageClient to the scripts of the page that asked.
//
//   app::PageSpeechRelay relay(&controllers.speech());   // listens to the client
//   relay.InstallFunctions(options, context);            // when a context's bootstrap runs
//
// Options functions (the page bootstrap wraps them as pageChannel.speech and
// pageChannel.printSettings):
//   speak(text, lang, voice, volume, rate, pitch)  the utterance's id, 0 when it was not sent
//   requestVoices()                                 false when it was not sent
//   controlSpeech(which)                            0 pause, 1 resume, 2 stop; false when not sent
//   querySettings([printer])                        the settings record of the page's view, for
//                                                   the default printer or the named one; null when
//                                                   the main process refused or could not answer
// Answers reach the emitter of the asking page's main frame (app/api/process/page_channel.h):
// emitter._emitSpeech(id, kind, index, message), kind a name of SpeechEventName, and
// emitter._emitVoices(voices), each voice {name, lang, localService, default}. An utterance's
// events go to the page that spoke it, until its last event (end, error, interrupted or
// cancelled); a voice list goes to every page that asked for voices. Pages that are gone, or
// have no script context, hear nothing. Page process's main thread; `client` (not owned) must
// outlive the relay, which stays its listener until it goes.

#ifndef APP_API_PAGE_SPEECH_FUNCTIONS_H_
#define APP_API_PAGE_SPEECH_FUNCTIONS_H_

#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <v8.h>

#include "app/host/page_side/speech_message_client.h"

namespace app {

class ArgumentCursor;

// The emitter methods the relay calls.
inline constexpr char kEmitSpeechMethodName[] = "_emitSpeech";
inline constexpr char kEmitVoicesMethodName[] = "_emitVoices";

class PageSpeechRelay final : public SpeechMessageClient::Listener {
 public:
  explicit PageSpeechRelay(SpeechMessageClient* client);
  PageSpeechRelay(const PageSpeechRelay&) = delete;
  PageSpeechRelay& operator=(const PageSpeechRelay&) = delete;
  ~PageSpeechRelay();

  // Sets the four functions (see the header comment) on `options` in `context`.
  void InstallFunctions(v8::Local<v8::Object> options, v8::Local<v8::Context> context);

  // The functions' native sides; `isolate` runs the asking page's script.
  int32_t Speak(v8::Isolate* isolate, const std::string& text, const std::string& language,
                const std::string& voice, double volume, double rate, double pitch);
  bool RequestVoices(v8::Isolate* isolate);
  bool ControlSpeech(int32_t which);
  // Reads an optional printer name (a string) from `cursor`; anything else throws the argument
  // error and asks nothing.
  v8::Local<v8::Value> QuerySettings(ArgumentCursor* cursor);

  // SpeechMessageClient::Listener:
  void OnVoiceList(const std::vector<RequestOption>& voices) override;
  void OnSpeechEvent(int32_t request_id, SpeechEventKind kind, int32_t index,
                     const std::string& message) override;

 private:
  SpeechMessageClient* const client_;
  // The page (its main frame's routing id) of each utterance still speaking.
  std::map<int32_t, int32_t> speakers_;
  // The pages that asked for voices.
  std::set<int32_t> voice_pages_;
};

}  // namespace app

#endif  // APP_API_PAGE_SPEECH_FUNCTIONS_H_
