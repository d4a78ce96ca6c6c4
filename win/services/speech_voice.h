// The speech voice object of our Windows layer: ISpVoice, the records it hands out, and what the
// headless desktop keeps of every text it spoke.
//
//   win::ISpVoice* voice = nullptr;
//   if (win::Succeeded(win::CoCreateInstance(win::kClsidSpVoice, nullptr, win::kClsctxAll,
//                                            win::kIidISpVoice, reinterpret_cast<void**>(&voice))))
//                                            {
//     voice->SetInterest(mask, mask);
//     voice->SetNotifyCallbackFunction(&OnVoiceEvents, 0, 0);   // called on this thread
//     win::ULONG stream = 0;
//     voice->Speak(u"Hello there", win::kSpfAsync, &stream);
//     ...OnVoiceEvents: while (voice->GetEvents(1, &event, nullptr) == win::kSOk) {...}
//     voice->Release();
//   }
//
// Texts are synthesised by the system's speech synthesiser library into memory, one stream per
// Speak call in the order they were given, on a thread of the voice's own. There is no audio
// device, but the voice keeps a device's pace: a stream's audio plays in real time (time paused
// or held does not count), so each piece of audio, bookmark and the stream's end come when a
// listener would reach them. The samples are counted and measured, and each finished stream
// leaves a SpokenUtteranceRecord with its first two minutes of samples (the records together
// keep at most 32 Mi samples), which the desktop dump writes as a WAV file. Events (stream start
// and end, word and sentence boundaries and bookmarks at their character offsets in the text as
// given, in UTF-16 units) are queued for GetEvents; when one of interest is queued, the
// notification callback runs on the thread that set it, through a message-only window of that
// thread, so that thread must dispatch its window messages.
//
// Markup: a text that starts with `<pitch absmiddle="N">` (N from -10 to 10) and ends with
// `</pitch>` is spoken at that pitch without the markup; offsets still count it. A bookmark,
// `<bookmark mark="NAME"/>` (a name of at most 64 units without quotes), is not spoken: when the
// audio before it has played it queues a kSpeiTtsBookmark event whose wParam is the number the
// name starts with (0 when none) and whose lParam is the bookmark's offset. Other text is spoken
// as it stands.
//
// The voice exists while the class is available (SetSpeechVoiceAvailable, the scenario's
// "speechUnavailable") and the synthesiser library loads; otherwise creating one answers
// kRegdbEClassNotReg. The interface lists the system's operations that this layer uses, in the
// system's relative order. Any thread may call a voice; the notification window belongs to the
// thread of SetNotifyCallbackFunction, which releases the last reference on that thread.

#ifndef WIN_SERVICES_SPEECH_VOICE_H_
#define WIN_SERVICES_SPEECH_VOICE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/com/com_object.h"
#include "win/desktop/window.h"

namespace win {

using ULONGLONG = std::uint64_t;

inline constexpr CLSID kClsidSpVoice = {
    0x96749377, 0x3391, 0x11D2, {0x9E, 0xE3, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};
inline constexpr IID kIidISpVoice = {
    0x6C44DF74, 0x72B9, 0x4992, {0xA1, 0xEC, 0xEF, 0x99, 0x6E, 0x04, 0x22, 0xD4}};

// Speak flags.
inline constexpr DWORD kSpfAsync = 0x1;             // SPF_ASYNC
inline constexpr DWORD kSpfPurgeBeforeSpeak = 0x2;  // SPF_PURGEBEFORESPEAK

// Event ids.
inline constexpr std::uint16_t kSpeiStartInputStream = 1;
inline constexpr std::uint16_t kSpeiEndInputStream = 2;
inline constexpr std::uint16_t kSpeiTtsBookmark = 4;
inline constexpr std::uint16_t kSpeiWordBoundary = 5;
inline constexpr std::uint16_t kSpeiSentenceBoundary = 7;

// The bits of the interest masks that say the masks are well formed (SPFEI_FLAGCHECK).
inline constexpr ULONGLONG kSpfeiFlagCheck = (1ull << 30) | (1ull << 33);
inline constexpr ULONGLONG SpfeiBit(std::uint16_t event_id) { return 1ull << event_id; }

// Running states: bits of SPVOICESTATUS::dwRunningState; 0 is waiting to speak.
inline constexpr DWORD kSprsDone = 1;        // SPRS_DONE
inline constexpr DWORD kSprsIsSpeaking = 2;  // SPRS_IS_SPEAKING

// The rate and volume ranges the voice accepts.
inline constexpr long kSpMinRate = -10;
inline constexpr long kSpMaxRate = 10;
inline constexpr std::uint16_t kSpMaxVolume = 100;

struct SPEVENT {
  std::uint16_t eEventId;
  std::uint16_t elParamType;  // 0: lParam is a number
  ULONG ulStreamNum;
  ULONGLONG ullAudioStreamOffset;  // bytes of 16-bit audio before the event
  WPARAM wParam;                   // word and sentence boundaries: their length
  LPARAM lParam;                   // word and sentence boundaries: their character offset
};

struct SPVOICESTATUS {
  ULONG ulCurrentStream;     // the stream being spoken, 0 when none
  ULONG ulLastStreamQueued;  // the last stream number Speak gave
  HRESULT hrLastResult;
  DWORD dwRunningState;
  ULONG ulInputWordPos;
  ULONG ulInputWordLen;
  ULONG ulInputSentPos;
  ULONG ulInputSentLen;
};

using SPNOTIFYCALLBACK = void (*)(WPARAM wparam, LPARAM lparam);

class ISpVoice : public IUnknown {
 public:
  // The callback runs on the calling thread whenever events of interest were queued (once for
  // several that came together). Null stops the notifications.
  virtual HRESULT SetNotifyCallbackFunction(SPNOTIFYCALLBACK callback, WPARAM wparam,
                                            LPARAM lparam) = 0;
  // Which events are queued (`event_mask`; the queued mask must equal it); both carry
  // kSpfeiFlagCheck, else kEInvalidArg.
  virtual HRESULT SetInterest(ULONGLONG event_mask, ULONGLONG queued_mask) = 0;
  // Takes up to `count` queued events, oldest first: kSOk when `count` were taken, kSFalse when
  // fewer (then *fetched, when given, says how many).
  virtual HRESULT GetEvents(ULONG count, SPEVENT* events, ULONG* fetched) = 0;
  // Holds the voice at its next audio boundary until Resume; calls nest.
  virtual HRESULT Pause() = 0;
  virtual HRESULT Resume() = 0;
  // Queues `text` (null-terminated) as a new stream and stores its number in *stream_number
  // (when given). kSpfPurgeBeforeSpeak first ends the stream being spoken and forgets the queued
  // ones (a paused voice ends it when resumed). Without kSpfAsync it returns once the stream was
  // spoken.
  virtual HRESULT Speak(const char16_t* text, DWORD flags, ULONG* stream_number) = 0;
  virtual HRESULT GetStatus(SPVOICESTATUS* status, char16_t** last_bookmark) = 0;
  // -10 to 10, each step about 1.116 times faster than the one before; else kEInvalidArg.
  virtual HRESULT SetRate(long rate) = 0;
  virtual HRESULT GetRate(long* rate) = 0;
  // 0 to 100; else kEInvalidArg.
  virtual HRESULT SetVolume(std::uint16_t volume) = 0;
  virtual HRESULT GetVolume(std::uint16_t* volume) = 0;
  // Waits until every queued stream was spoken or `milliseconds` passed: kSOk, or kSFalse when
  // the time ran out (0xFFFFFFFF waits without end).
  virtual HRESULT WaitUntilDone(ULONG milliseconds) = 0;

 protected:
  ~ISpVoice() = default;
};

// Makes a voice object; the class table's factory of kClsidSpVoice.
HRESULT CreateSpeechVoiceObject(const IID& iid, void** object);

// Whether voice objects can be made (true at start).
void SetSpeechVoiceAvailable(bool available);
bool IsSpeechVoiceAvailable();

// What the headless desktop kept of a stream it spoke, or began to.
struct SpokenUtteranceRecord {
  std::u16string text;  // as spoken, without the pitch markup
  std::string voice;    // the synthesiser's voice
  long rate = 0;        // the voice's rate and volume then, and the pitch markup's value
  std::uint16_t volume = kSpMaxVolume;
  int pitch = 0;
  int sample_rate = 0;  // samples per second
  std::size_t samples = 0;
  int peak = 0;            // the largest absolute sample
  bool cancelled = false;  // ended by a purge or by the voice's release before its end
  // The samples kept (16-bit mono at sample_rate), and whether they are all of them.
  std::vector<std::int16_t> audio;
  bool audio_whole = true;
  std::uint32_t DurationMilliseconds() const {
    return sample_rate > 0 ? static_cast<std::uint32_t>(samples * 1000 / sample_rate) : 0;
  }
};

// Every stream spoken since the last clear, in the order they ended.
std::vector<SpokenUtteranceRecord> GetSpokenUtterances();
void ClearSpokenUtterances();

// While held, every voice stops before its next piece of audio (after its stream's start event),
// as a slow audio device would: tests and scenarios pause or stop speech mid-stream this way.
// Releasing lets them go on.
void SetSpeechOutputHeld(bool held);

}  // namespace win

#endif  // WIN_SERVICES_SPEECH_VOICE_H_
