/*
 * Implements a speech voice object that speaks queued texts one after another on its own thread
 * and reports progress as events. Speak numbers a text and queues it; the worker takes it out,
 * strips the pitch markup, converts it to UTF-8 and runs the synthesiser, which reports back
 * through a Sink. Events gather in a queue that the client empties with GetEvents, and a message
 * posted to a hidden window leads to the client's callback. State of the voices is guarded by one
 * lock, which is released during synthesis and during the callback. Finished utterances are also
 * recorded in a process-wide list with a lock of its own.
 */
#include "win/speech_voice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "win/internal/com_object_base.h"
#include "win/internal/speech_synthesizer.h"
#include "win/message_queue.h"
#include "win/threads.h"

namespace win {

namespace {

constexpr UINT kNotifyMessage = kWmUser + 0x51;
constexpr char16_t kNotifyClassName[] = u"KilnSpeechVoiceNotifications";
constexpr std::u16string_view kPitchOpen = u"<pitch absmiddle=\"";
constexpr std::u16string_view kPitchOpenEnd = u"\">";
constexpr std::u16string_view kPitchClose = u"</pitch>";
constexpr ULONGLONG kDefaultInterest =
    SpfeiBit(kSpeiStartInputStream) | SpfeiBit(kSpeiEndInputStream) | kSpfeiFlagCheck;

std::atomic<bool> g_available{true};

// Every voice's state is guarded by one lock, and every wait of a voice (for work, for a resume,
// for the held output to go on, for the end of its streams) waits on one condition.
std::mutex& VoiceLock() {
  // Never freed, so the lock stays valid while static objects are being destroyed at exit.
  static auto* lock = new std::mutex();
  return *lock;
}
std::condition_variable& VoiceWake() {
  static auto* wake = new std::condition_variable();
  return *wake;
}
bool g_output_held = false;  // guarded by VoiceLock

// Taken while VoiceLock is held when a stream ends, so code holding this lock must not go on to
// take VoiceLock.
std::mutex g_records_lock;
std::vector<SpokenUtteranceRecord>& Records() {
  static auto* records = new std::vector<SpokenUtteranceRecord>();
  return *records;
}

class SpeechVoice;
// The voice each notification window belongs to; guarded by VoiceLock.
std::map<HWND, SpeechVoice*>& NotifyWindows() {
  static auto* windows = new std::map<HWND, SpeechVoice*>();
  return *windows;
}

LRESULT NotifyProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Registers the window class once, on the first call. A failure is kept as 0 too, and later calls
// then give 0 without trying again.
ATOM NotifyClass() {
  static const ATOM atom = [] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &NotifyProcedure;
    window_class.lpszClassName = kNotifyClassName;
    return RegisterClassExW(&window_class);
  }();
  return atom;
}

// A text to speak: the words without the pitch markup, where they start in the text as given,
// and the markup's pitch.
struct SpokenText {
  std::u16string words;
  std::size_t offset = 0;
  int pitch = 0;
};

// Recognises just one form: the markup must enclose the whole text and hold a plain number.
// Anything else comes back unchanged with offset 0 and pitch 0, so malformed markup is spoken as
// text. For a pitch of -5 around "Hi", the opening takes 18 units, the number 2 and its end 2, so
// the words start at offset 22.
SpokenText StripPitchMarkup(const std::u16string& text) {
  SpokenText spoken{text, 0, 0};
  const std::u16string_view view(text);
  if (!view.starts_with(kPitchOpen) || !view.ends_with(kPitchClose)) return spoken;
  std::size_t at = kPitchOpen.size();
  const bool negative = at < view.size() && view[at] == u'-';
  if (negative) ++at;
  const std::size_t digits_start = at;
  int value = 0;
  // Stops after four digits, which keeps the value small; a fifth digit then fails the check for
  // the closing quote, and the text counts as unmarked.
  while (at < view.size() && view[at] >= u'0' && view[at] <= u'9' && at - digits_start < 4) {
    value = value * 10 + (view[at] - u'0');
    ++at;
  }
  if (at == digits_start || view.substr(at, kPitchOpenEnd.size()) != kPitchOpenEnd) return spoken;
  const std::size_t words_start = at + kPitchOpenEnd.size();
  // Keeps the length computed on the next line from wrapping below zero.
  if (words_start + kPitchClose.size() > view.size()) return spoken;
  spoken.words = text.substr(words_start, view.size() - kPitchClose.size() - words_start);
  spoken.offset = words_start;
  spoken.pitch = std::clamp(negative ? -value : value, -10, 10);
  return spoken;
}

// UTF-8 for the synthesiser, with the UTF-16 offset of each code point (and one past the end).
void ToUtf8(const std::u16string& text, std::string* utf8, std::vector<std::size_t>* offsets) {
  for (std::size_t i = 0; i < text.size();) {
    // One entry for each code point, noted before its units are consumed. A letter, a character
    // outside the basic plane and another letter give 0, 1, 3 and, from the end, 4.
    offsets->push_back(i);
    std::uint32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high
      // surrogate without a low one after it falls to the next branch.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c < 0x80) {
      utf8->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      utf8->push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      utf8->push_back(static_cast<char>(0xE0 | (c >> 12)));
      utf8->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      utf8->push_back(static_cast<char>(0xF0 | (c >> 18)));
      utf8->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      utf8->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  // The extra entry gives the last code point an end, and keeps the list from being empty even for
  // an empty text, which Sink::OnBoundary relies on.
  offsets->push_back(text.size());
}

class SpeechVoice final : public internal::ComObject<ISpVoice> {
 public:
  SpeechVoice() : ComObject({kIidISpVoice}) {}

  // Replaces the callback, or removes it when null. The new window belongs to the calling thread,
  // so the callback runs on that thread and only while it dispatches messages. The window is made
  // before any state changes, so a failure leaves the earlier callback in force.
  HRESULT SetNotifyCallbackFunction(SPNOTIFYCALLBACK callback, WPARAM wparam,
                                    LPARAM lparam) override {
    HWND old_window = nullptr;
    HWND new_window = nullptr;
    if (callback != nullptr) {
      if (NotifyClass() == 0) return kEFail;
      new_window = CreateWindowExW(0, MakeIntAtom(NotifyClass()), nullptr, 0, 0, 0, 0, 0,
                                   kHwndMessage, nullptr, nullptr, nullptr);
      if (new_window == nullptr) return kEFail;
    }
    {
      std::lock_guard<std::mutex> hold(VoiceLock());
      old_window = notify_window_;
      if (old_window != nullptr) NotifyWindows().erase(old_window);
      notify_window_ = new_window;
      callback_ = callback;
      callback_wparam_ = wparam;
      callback_lparam_ = lparam;
      // A message still on its way to the old window no longer finds this voice. Were the flag
      // left set, it would hold back every post to the new window.
      notify_posted_ = false;
      if (new_window != nullptr) {
        NotifyWindows()[new_window] = this;
        // Events that gathered before the callback was set are announced now.
        if (!events_.empty()) PostNotification();
      }
    }
    if (old_window != nullptr) DestroyWindow(old_window);  // only its own thread can
    return kSOk;
  }

  // Accepts a mask only with the check bits set and with both masks equal. The mask is applied
  // when an event is queued, so events already waiting stay.
  HRESULT SetInterest(ULONGLONG event_mask, ULONGLONG queued_mask) override {
    if ((event_mask & kSpfeiFlagCheck) != kSpfeiFlagCheck || queued_mask != event_mask) {
      return kEInvalidArg;
    }
    std::lock_guard<std::mutex> hold(VoiceLock());
    interest_ = event_mask;
    return kSOk;
  }

  // Takes out up to `count` of the oldest events. Asking for 5 when 2 are waiting gives 2 and
  // kSFalse; a client can loop until it sees that.
  HRESULT GetEvents(ULONG count, SPEVENT* events, ULONG* fetched) override {
    if (events == nullptr && count > 0) return kEPointer;
    std::lock_guard<std::mutex> hold(VoiceLock());
    ULONG taken = 0;
    while (taken < count && !events_.empty()) {
      events[taken++] = events_.front();
      events_.pop_front();
    }
    if (fetched != nullptr) *fetched = taken;
    return taken == count ? kSOk : kSFalse;
  }

  // Pauses are counted, so two of them need two Resume calls. The worker looks at the count in
  // Sink::BeforePiece, so a piece already under way is not interrupted.
  HRESULT Pause() override {
    std::lock_guard<std::mutex> hold(VoiceLock());
    ++pause_count_;
    return kSOk;
  }

  HRESULT Resume() override {
    std::lock_guard<std::mutex> hold(VoiceLock());
    // A Resume without a Pause is ignored and does not offset a later Pause.
    if (pause_count_ > 0) --pause_count_;
    VoiceWake().notify_all();
    return kSOk;
  }

  // Queues the text with the rate and volume of this moment, so later changes do not affect it.
  // Without kSpfAsync the call blocks until the stream has ended or was purged; while the voice is
  // paused, another thread has to resume it.
  HRESULT Speak(const char16_t* text, DWORD flags, ULONG* stream_number) override {
    if (text == nullptr) return kEPointer;
    std::unique_lock<std::mutex> hold(VoiceLock());
    if (flags & kSpfPurgeBeforeSpeak) {
      // Purged streams never reach the worker, so they are marked finished here. With 4 and 5
      // waiting behind 3, this becomes 5 and callers waiting for 4 or 5 wake up.
      if (!queued_.empty()) finished_through_ = queued_.back().number;
      queued_.clear();
      // The running stream cannot be removed from the queue any more; the flag makes its Sink
      // refuse the next piece.
      if (current_stream_ != 0) cancel_current_ = true;
    }
    const ULONG number = ++last_queued_;
    queued_.push_back({number, std::u16string(text), rate_, volume_});
    if (stream_number != nullptr) *stream_number = number;
    // The new thread first needs VoiceLock, so it starts work only once this call waits or
    // returns.
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    VoiceWake().notify_all();
    if (!(flags & kSpfAsync)) {
      VoiceWake().wait(hold, [&] { return finished_through_ >= number; });
    }
    return kSOk;
  }

  HRESULT GetStatus(SPVOICESTATUS* status, char16_t** last_bookmark) override {
    if (last_bookmark != nullptr) *last_bookmark = nullptr;
    if (status == nullptr) return kSOk;
    std::lock_guard<std::mutex> hold(VoiceLock());
    *status = {};
    status->ulCurrentStream = current_stream_;
    status->ulLastStreamQueued = last_queued_;
    // Texts waiting while none is current give 0, which is neither speaking nor done. The
    // positions below belong to the current stream, or to the last one when it has ended.
    status->dwRunningState =
        current_stream_ != 0 ? kSprsIsSpeaking : (queued_.empty() ? kSprsDone : 0);
    status->ulInputWordPos = word_position_;
    status->ulInputWordLen = word_length_;
    status->ulInputSentPos = sentence_position_;
    status->ulInputSentLen = sentence_length_;
    return kSOk;
  }

  HRESULT SetRate(long rate) override {
    if (rate < kSpMinRate || rate > kSpMaxRate) return kEInvalidArg;
    std::lock_guard<std::mutex> hold(VoiceLock());
    rate_ = rate;
    return kSOk;
  }
  HRESULT GetRate(long* rate) override {
    if (rate == nullptr) return kEPointer;
    std::lock_guard<std::mutex> hold(VoiceLock());
    *rate = rate_;
    return kSOk;
  }
  HRESULT SetVolume(std::uint16_t volume) override {
    if (volume > kSpMaxVolume) return kEInvalidArg;
    std::lock_guard<std::mutex> hold(VoiceLock());
    volume_ = volume;
    return kSOk;
  }
  HRESULT GetVolume(std::uint16_t* volume) override {
    if (volume == nullptr) return kEPointer;
    std::lock_guard<std::mutex> hold(VoiceLock());
    *volume = volume_;
    return kSOk;
  }

  HRESULT WaitUntilDone(ULONG milliseconds) override {
    std::unique_lock<std::mutex> hold(VoiceLock());
    // Reads last_queued_ anew at each wake, so a text queued during the wait prolongs it.
    auto done = [&] { return finished_through_ >= last_queued_; };
    if (milliseconds == 0xFFFFFFFF) {
      VoiceWake().wait(hold, done);
      return kSOk;
    }
    return VoiceWake().wait_for(hold, std::chrono::milliseconds(milliseconds), done) ? kSOk
                                                                                     : kSFalse;
  }

  // On the notification window's thread.
  void Notify() {
    SPNOTIFYCALLBACK callback = nullptr;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    {
      std::lock_guard<std::mutex> hold(VoiceLock());
      // Cleared before the callback runs, so an event queued in the meantime posts a new message
      // and is not missed.
      notify_posted_ = false;
      callback = callback_;
      wparam = callback_wparam_;
      lparam = callback_lparam_;
    }
    // Called without the lock, because the callback may call GetEvents or Speak on this voice, and
    // these take the same lock, which is not recursive.
    if (callback != nullptr) callback(wparam, lparam);
  }

 private:
  // A queued text with the settings it was queued under.
  struct Stream {
    ULONG number;
    std::u16string text;
    long rate;
    std::uint16_t volume;
  };

  // Hears the synthesiser for one stream, on the voice's thread.
  class Sink final : public internal::SpeechSynthesisSink {
   public:
    Sink(SpeechVoice* voice, ULONG stream, std::vector<std::size_t> offsets, std::size_t base)
        : voice_(voice), stream_(stream), offsets_(std::move(offsets)), base_(base) {}

    // The gate where pausing, holding and cancelling take effect. Cancelling and shutdown are
    // tested first, so a paused voice can still be purged or destroyed; the result is then false.
    bool BeforePiece() override {
      std::unique_lock<std::mutex> hold(VoiceLock());
      auto stopped = [&] { return voice_->cancel_current_ || voice_->shutting_down_; };
      VoiceWake().wait(hold,
                       [&] { return stopped() || (voice_->pause_count_ == 0 && !g_output_held); });
      return !stopped();
    }
    // Position and length count code points of the stripped words, while the client gets UTF-16
    // offsets into the text it passed. With offsets 0, 2, 3, 4, 5 and base 22, a word at 2 of
    // length 2 runs from 3 to 5 and is reported at 25 with length 2. Values past the end are cut
    // to the end.
    void OnBoundary(bool sentence, std::size_t position, std::size_t length) override {
      const std::size_t last = offsets_.size() - 1;
      const std::size_t start = offsets_[std::min(position, last)];
      const std::size_t end = offsets_[std::min(position + length, last)];
      std::lock_guard<std::mutex> hold(VoiceLock());
      const auto at = static_cast<ULONG>(base_ + start);
      const auto units = static_cast<ULONG>(end - start);
      if (sentence) {
        voice_->sentence_position_ = at;
        voice_->sentence_length_ = units;
      } else {
        voice_->word_position_ = at;
        voice_->word_length_ = units;
      }
      voice_->QueueEvent(sentence ? kSpeiSentenceBoundary : kSpeiWordBoundary, stream_,
                         audio_bytes_, units, at);
    }
    void OnAudio(const std::int16_t* samples, std::size_t count) override {
      // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
      for (std::size_t i = 0; i < count; ++i) peak_ = std::max(peak_, std::abs(int{samples[i]}));
      samples_ += count;
      // Two bytes per 16-bit sample; boundary events carry this running total as their place in
      // the audio.
      audio_bytes_ += count * 2;
    }

    std::size_t samples() const { return samples_; }
    int peak() const { return peak_; }
    ULONGLONG audio_bytes() const { return audio_bytes_; }

   private:
    SpeechVoice* const voice_;
    const ULONG stream_;
    const std::vector<std::size_t> offsets_;
    const std::size_t base_;
    std::size_t samples_ = 0;
    int peak_ = 0;
    ULONGLONG audio_bytes_ = 0;
  };

  // Streams still queued are dropped. The flags and the wake reach the worker wherever it waits,
  // and the join must come after the lock is released, since the worker needs the lock to finish.
  ~SpeechVoice() override {
    HWND window = nullptr;
    {
      std::lock_guard<std::mutex> hold(VoiceLock());
      shutting_down_ = true;
      cancel_current_ = true;
      window = notify_window_;
      // Once out of the map, a late message to the window can no longer lead to this object.
      if (window != nullptr) NotifyWindows().erase(window);
      VoiceWake().notify_all();
    }
    if (worker_.joinable()) worker_.join();
    if (window != nullptr) DestroyWindow(window);
  }

  // Lock held.
  void QueueEvent(std::uint16_t id, ULONG stream, ULONGLONG offset, WPARAM wparam, LPARAM lparam) {
    if (!(interest_ & SpfeiBit(id))) return;
    events_.push_back({id, 0, stream, offset, wparam, lparam});
    PostNotification();
  }
  // Lock held. At most one message is under way, so one callback can stand for many events and the
  // client should empty the queue. If posting fails the flag stays false and the next event tries
  // again.
  void PostNotification() {
    if (notify_window_ == nullptr || notify_posted_) return;
    notify_posted_ = PostMessageW(notify_window_, kNotifyMessage, 0, 0) != 0;
  }

  // The worker's loop: one stream per round, with the lock held except during synthesis.
  void Work() {
    std::unique_lock<std::mutex> hold(VoiceLock());
    for (;;) {
      VoiceWake().wait(hold, [&] { return shutting_down_ || !queued_.empty(); });
      if (shutting_down_) return;
      Stream stream = std::move(queued_.front());
      queued_.pop_front();
      current_stream_ = stream.number;
      // Clears what a purge left for an earlier stream. This and current_stream_ change under one
      // hold of the lock, so a purge cancels either the old stream or the new one.
      cancel_current_ = false;
      word_position_ = word_length_ = sentence_position_ = sentence_length_ = 0;
      QueueEvent(kSpeiStartInputStream, stream.number, 0, 0, 0);
      // Sink takes VoiceLock itself, so synthesis with the lock held would deadlock; it would also
      // block calls such as Pause and Speak.
      hold.unlock();

      const SpokenText spoken = StripPitchMarkup(stream.text);
      std::string utf8;
      std::vector<std::size_t> offsets;
      ToUtf8(spoken.words, &utf8, &offsets);
      internal::SpeechSynthesisSettings settings;
      // Each ten steps of rate triple or third the speed: 0 gives 175 words a minute and 5 gives
      // 303. A rate of 10 would give 525 and is cut to 450; -10 would give 58 and is raised to 80.
      settings.words_per_minute = std::clamp(
          static_cast<int>(std::lround(175.0 * std::pow(3.0, stream.rate / 10.0))), 80, 450);
      settings.volume = stream.volume;
      // Maps -10 to 10 onto 0 to 100, with 50 for no markup.
      settings.pitch = 50 + 5 * spoken.pitch;
      Sink sink(this, stream.number, std::move(offsets), spoken.offset);
      // Nothing to say (a stop's empty text) makes no audio and waits for nothing.
      const bool blank = utf8.find_first_not_of(" \t\r\n") == std::string::npos;
      // A blank stream never reaches BeforePiece, so a pause does not hold it up, yet it still
      // gets its start and end events and a record.
      const bool spoke = blank || internal::SynthesizeSpeech(utf8, settings, &sink);

      SpokenUtteranceRecord record;
      record.text = spoken.words;
      record.voice = internal::SpeechSynthesizerVoiceName();
      record.rate = stream.rate;
      record.volume = stream.volume;
      record.pitch = spoken.pitch;
      record.sample_rate = internal::SpeechSynthesizerSampleRate();
      record.samples = sink.samples();
      record.peak = sink.peak();

      hold.lock();
      // Read under the lock, so a purge that came just as synthesis ended still marks the record
      // as cancelled.
      record.cancelled = !spoke || cancel_current_ || shutting_down_;
      {
        std::lock_guard<std::mutex> records(g_records_lock);
        Records().push_back(std::move(record));
      }
      // Queued before the stream counts as finished and under the same hold of the lock, so a
      // caller woken from a wait finds the end event already there, if it asked for such events.
      QueueEvent(kSpeiEndInputStream, stream.number, sink.audio_bytes(), 0, 0);
      current_stream_ = 0;
      cancel_current_ = false;
      // A purge may have moved this further already: if 3 was running when 5 was purged, it stays
      // at 5 and does not fall back to 3.
      finished_through_ = std::max(finished_through_, stream.number);
      VoiceWake().notify_all();
    }
  }

  // Guarded by VoiceLock.
  std::deque<Stream> queued_;
  ULONG last_queued_ = 0;
  ULONG finished_through_ = 0;  // every stream up to this one has ended or was purged
  // 0 when no stream is running; stream numbers start at 1.
  ULONG current_stream_ = 0;
  bool cancel_current_ = false;
  bool shutting_down_ = false;
  int pause_count_ = 0;
  long rate_ = 0;
  std::uint16_t volume_ = kSpMaxVolume;
  ULONG word_position_ = 0;
  ULONG word_length_ = 0;
  ULONG sentence_position_ = 0;
  ULONG sentence_length_ = 0;
  ULONGLONG interest_ = kDefaultInterest;
  std::deque<SPEVENT> events_;
  HWND notify_window_ = nullptr;
  SPNOTIFYCALLBACK callback_ = nullptr;
  WPARAM callback_wparam_ = 0;
  LPARAM callback_lparam_ = 0;
  // True while a message is posted that Notify has not yet handled.
  bool notify_posted_ = false;

  std::thread worker_;  // started by the first Speak, joined by the destructor
};

// Runs on the thread that owns the window. The voice is looked up by window for each message,
// since a message can arrive after the voice has let go of the window.
LRESULT NotifyProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kNotifyMessage) return DefWindowProcW(window, message, wparam, lparam);
  SpeechVoice* voice = nullptr;
  {
    std::lock_guard<std::mutex> hold(VoiceLock());
    auto found = NotifyWindows().find(window);
    if (found != NotifyWindows().end()) voice = found->second;
    // Note: the reference keeps the voice while its callback runs, even if the callback
    // releases the caller's reference.
    if (voice != nullptr) voice->AddRef();
  }
  if (voice == nullptr) return 0;
  voice->Notify();
  // May drop the last reference and run the destructor, which takes VoiceLock, so it must happen
  // outside the locked block above.
  voice->Release();
  return 0;
}

}  // namespace

// Answers as if the class were not registered when voices are switched off or no synthesiser is
// present. The result pointer is cleared first, so these failures leave it null.
HRESULT CreateSpeechVoiceObject(const IID& iid, void** object) {
  if (object == nullptr) return kEPointer;
  *object = nullptr;
  if (!IsSpeechVoiceAvailable() || !internal::IsSpeechSynthesizerAvailable()) {
    return kRegdbEClassNotReg;
  }
  return internal::MakeComObject<SpeechVoice>(iid, object);
}

// Affects only the creation of voices; those that exist go on speaking.
void SetSpeechVoiceAvailable(bool available) { g_available.store(available); }
bool IsSpeechVoiceAvailable() { return g_available.load(); }

std::vector<SpokenUtteranceRecord> GetSpokenUtterances() {
  std::lock_guard<std::mutex> hold(g_records_lock);
  // Returns a copy made under the lock, so the caller can read it while voices add more.
  return Records();
}

void ClearSpokenUtterances() {
  std::lock_guard<std::mutex> hold(g_records_lock);
  Records().clear();
}

// Applies to all voices at once and is checked in Sink::BeforePiece, like a pause. While output is
// held, a blocking Speak with words to say does not return unless its stream is purged.
void SetSpeechOutputHeld(bool held) {
  std::lock_guard<std::mutex> hold(VoiceLock());
  g_output_held = held;
  VoiceWake().notify_all();
}

}  // namespace win
