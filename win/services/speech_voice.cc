#include "win/services/speech_voice.h"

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

#include "win/com/internal/com_object_base.h"
#include "win/services/internal/speech_synthesizer.h"
#include "win/desktop/message_queue.h"
#include "win/kernel/threads.h"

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
  static auto* lock = new std::mutex();
  return *lock;
}
std::condition_variable& VoiceWake() {
  static auto* wake = new std::condition_variable();
  return *wake;
}
bool g_output_held = false;  // guarded by VoiceLock

std::mutex g_records_lock;
std::vector<SpokenUtteranceRecord>& Records() {
  static auto* records = new std::vector<SpokenUtteranceRecord>();
  return *records;
}

// Each stream keeps at most this much of its audio, and all records together at most
// kMaxKeptRecordSamples: later streams keep none once it is reached (their samples still count).
constexpr std::size_t kMaxKeptSeconds = 120;
constexpr std::size_t kMaxKeptRecordSamples = std::size_t{32} << 20;
std::size_t g_kept_record_samples = 0;  // guarded by g_records_lock

void KeepRecord(SpokenUtteranceRecord record) {
  std::lock_guard<std::mutex> hold(g_records_lock);
  if (g_kept_record_samples + record.audio.size() > kMaxKeptRecordSamples) {
    record.audio_whole = record.audio_whole && record.audio.empty();
    record.audio.clear();
    record.audio.shrink_to_fit();
  }
  g_kept_record_samples += record.audio.size();
  Records().push_back(std::move(record));
}

class SpeechVoice;
// The voice each notification window belongs to; guarded by VoiceLock.
std::map<HWND, SpeechVoice*>& NotifyWindows() {
  static auto* windows = new std::map<HWND, SpeechVoice*>();
  return *windows;
}

LRESULT NotifyProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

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

// A text to speak as the voice reads it: the pitch markup's value, and the words between its
// bookmarks in pieces, each with where it starts in the text as given; each bookmark with the
// piece it comes before, its offset in the text as given and its value.
struct SpokenText {
  struct Piece {
    std::u16string words;
    std::size_t offset = 0;
  };
  struct Mark {
    std::size_t before_piece = 0;
    std::size_t offset = 0;
    WPARAM value = 0;
  };
  std::u16string words;  // every piece, joined: the text as spoken
  std::vector<Piece> pieces;
  std::vector<Mark> marks;
  int pitch = 0;
};

constexpr std::u16string_view kBookmarkOpen = u"<bookmark mark=\"";
constexpr std::u16string_view kBookmarkEnd = u"\"/>";
// Longer names are no bookmark: the text is spoken as it stands.
constexpr std::size_t kMaxBookmarkName = 64;

// The number a bookmark's name spells (its leading decimal digits, at most 9), else 0.
WPARAM BookmarkValue(std::u16string_view name) {
  WPARAM value = 0;
  for (std::size_t i = 0; i < name.size() && i < 9 && name[i] >= u'0' && name[i] <= u'9'; ++i) {
    value = value * 10 + static_cast<WPARAM>(name[i] - u'0');
  }
  return value;
}

// Splits `words` (which start at `base` in the text as given) at its bookmarks.
void SplitAtBookmarks(std::u16string_view words, std::size_t base, SpokenText* spoken) {
  std::size_t piece_start = 0;
  std::size_t at = 0;
  while ((at = words.find(kBookmarkOpen, at)) != std::u16string_view::npos) {
    const std::size_t name_start = at + kBookmarkOpen.size();
    const std::size_t name_end = words.find(u'"', name_start);
    if (name_end == std::u16string_view::npos || name_end - name_start > kMaxBookmarkName ||
        words.substr(name_end, kBookmarkEnd.size()) != kBookmarkEnd) {
      at = name_start;
      continue;
    }
    spoken->pieces.push_back(
        {std::u16string(words.substr(piece_start, at - piece_start)), base + piece_start});
    spoken->marks.push_back({spoken->pieces.size(), base + at,
                             BookmarkValue(words.substr(name_start, name_end - name_start))});
    piece_start = at = name_end + kBookmarkEnd.size();
  }
  spoken->pieces.push_back({std::u16string(words.substr(piece_start)), base + piece_start});
  for (const SpokenText::Piece& piece : spoken->pieces) spoken->words += piece.words;
}

// The leading pitch markup, then the bookmarks.
SpokenText ReadMarkup(const std::u16string& text) {
  SpokenText spoken;
  const std::u16string_view view(text);
  std::u16string_view words = view;
  std::size_t base = 0;
  if (view.starts_with(kPitchOpen) && view.ends_with(kPitchClose)) {
    std::size_t at = kPitchOpen.size();
    const bool negative = at < view.size() && view[at] == u'-';
    if (negative) ++at;
    const std::size_t digits_start = at;
    int value = 0;
    while (at < view.size() && view[at] >= u'0' && view[at] <= u'9' && at - digits_start < 4) {
      value = value * 10 + (view[at] - u'0');
      ++at;
    }
    const std::size_t words_start = at + kPitchOpenEnd.size();
    if (at != digits_start && view.substr(at, kPitchOpenEnd.size()) == kPitchOpenEnd &&
        words_start + kPitchClose.size() <= view.size()) {
      words = view.substr(words_start, view.size() - kPitchClose.size() - words_start);
      base = words_start;
      spoken.pitch = std::clamp(negative ? -value : value, -10, 10);
    }
  }
  SplitAtBookmarks(words, base, &spoken);
  return spoken;
}

// UTF-8 for the synthesiser, with the UTF-16 offset of each code point (and one past the end).
void ToUtf8(const std::u16string& text, std::string* utf8, std::vector<std::size_t>* offsets) {
  for (std::size_t i = 0; i < text.size();) {
    offsets->push_back(i);
    std::uint32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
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
  offsets->push_back(text.size());
}

class SpeechVoice final : public internal::ComObject<ISpVoice> {
 public:
  SpeechVoice() : ComObject({kIidISpVoice}) {}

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
      notify_posted_ = false;
      if (new_window != nullptr) {
        NotifyWindows()[new_window] = this;
        if (!events_.empty()) PostNotification();
      }
    }
    if (old_window != nullptr) DestroyWindow(old_window);  // only its own thread can
    return kSOk;
  }

  HRESULT SetInterest(ULONGLONG event_mask, ULONGLONG queued_mask) override {
    if ((event_mask & kSpfeiFlagCheck) != kSpfeiFlagCheck || queued_mask != event_mask) {
      return kEInvalidArg;
    }
    std::lock_guard<std::mutex> hold(VoiceLock());
    interest_ = event_mask;
    return kSOk;
  }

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

  HRESULT Pause() override {
    std::lock_guard<std::mutex> hold(VoiceLock());
    ++pause_count_;
    return kSOk;
  }

  HRESULT Resume() override {
    std::lock_guard<std::mutex> hold(VoiceLock());
    if (pause_count_ > 0) --pause_count_;
    VoiceWake().notify_all();
    return kSOk;
  }

  HRESULT Speak(const char16_t* text, DWORD flags, ULONG* stream_number) override {
    if (text == nullptr) return kEPointer;
    std::unique_lock<std::mutex> hold(VoiceLock());
    if (flags & kSpfPurgeBeforeSpeak) {
      if (!queued_.empty()) finished_through_ = queued_.back().number;
      queued_.clear();
      if (current_stream_ != 0) cancel_current_ = true;
    }
    const ULONG number = ++last_queued_;
    queued_.push_back({number, std::u16string(text), rate_, volume_});
    if (stream_number != nullptr) *stream_number = number;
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
      notify_posted_ = false;
      callback = callback_;
      wparam = callback_wparam_;
      lparam = callback_lparam_;
    }
    if (callback != nullptr) callback(wparam, lparam);
  }

 private:
  struct Stream {
    ULONG number;
    std::u16string text;
    long rate;
    std::uint16_t volume;
  };

  // What one stream's audio came to, across its pieces; the voice's thread only.
  struct StreamAudio {
    std::size_t samples = 0;
    int peak = 0;
    ULONGLONG bytes = 0;
    // The samples kept for the record (the first kMaxKeptSeconds of them).
    std::vector<std::int16_t> kept;
    bool kept_whole = true;
    // Pacing: the audio plays in real time from `started`, moved on by the time spent paused
    // or held.
    std::chrono::steady_clock::time_point started;
    int sample_rate = 0;
  };

  // Hears the synthesiser for one piece of a stream, on the voice's thread.
  class Sink final : public internal::SpeechSynthesisSink {
   public:
    Sink(SpeechVoice* voice, ULONG stream, std::vector<std::size_t> offsets, std::size_t base,
         StreamAudio* audio)
        : voice_(voice),
          stream_(stream),
          offsets_(std::move(offsets)),
          base_(base),
          audio_(audio) {}

    bool BeforePiece() override {
      std::unique_lock<std::mutex> hold(VoiceLock());
      // The audio made so far plays first: the next piece comes when a device would want it.
      if (!voice_->WaitForPlayedLocked(hold, *audio_)) return false;
      const auto waiting = std::chrono::steady_clock::now();
      VoiceWake().wait(hold, [&] {
        return voice_->StoppedLocked() || (voice_->pause_count_ == 0 && !g_output_held);
      });
      // Time paused or held does not count as playing.
      audio_->started += std::chrono::steady_clock::now() - waiting;
      return !voice_->StoppedLocked();
    }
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
                         audio_->bytes, units, at);
    }
    void OnAudio(const std::int16_t* samples, std::size_t count) override {
      for (std::size_t i = 0; i < count; ++i) {
        audio_->peak = std::max(audio_->peak, std::abs(int{samples[i]}));
      }
      const std::size_t room =
          static_cast<std::size_t>(std::max(audio_->sample_rate, 0)) * kMaxKeptSeconds;
      const std::size_t keep = std::min(count, room - std::min(room, audio_->kept.size()));
      audio_->kept.insert(audio_->kept.end(), samples, samples + keep);
      if (keep < count) audio_->kept_whole = false;
      audio_->samples += count;
      audio_->bytes += count * 2;
    }

   private:
    SpeechVoice* const voice_;
    const ULONG stream_;
    const std::vector<std::size_t> offsets_;
    const std::size_t base_;
    StreamAudio* const audio_;
  };

  // Lock held. Whether the stream was stopped (purged, or the voice is going).
  bool StoppedLocked() const { return cancel_current_ || shutting_down_; }

  // Lock held. Waits until the audio of `audio` so far has played in real time; false when the
  // stream was stopped meanwhile.
  bool WaitForPlayedLocked(std::unique_lock<std::mutex>& hold, const StreamAudio& audio) {
    if (audio.sample_rate <= 0) return !StoppedLocked();
    const auto played = audio.started + std::chrono::microseconds(static_cast<std::int64_t>(
                                            audio.samples * 1000000.0 / audio.sample_rate));
    VoiceWake().wait_until(hold, played, [&] { return StoppedLocked(); });
    return !StoppedLocked();
  }

  ~SpeechVoice() override {
    HWND window = nullptr;
    {
      std::lock_guard<std::mutex> hold(VoiceLock());
      shutting_down_ = true;
      cancel_current_ = true;
      window = notify_window_;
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
  void PostNotification() {
    if (notify_window_ == nullptr || notify_posted_) return;
    notify_posted_ = PostMessageW(notify_window_, kNotifyMessage, 0, 0) != 0;
  }

  void Work() {
    std::unique_lock<std::mutex> hold(VoiceLock());
    for (;;) {
      VoiceWake().wait(hold, [&] { return shutting_down_ || !queued_.empty(); });
      if (shutting_down_) return;
      Stream stream = std::move(queued_.front());
      queued_.pop_front();
      current_stream_ = stream.number;
      cancel_current_ = false;
      word_position_ = word_length_ = sentence_position_ = sentence_length_ = 0;
      QueueEvent(kSpeiStartInputStream, stream.number, 0, 0, 0);
      hold.unlock();

      const SpokenText spoken = ReadMarkup(stream.text);
      internal::SpeechSynthesisSettings settings;
      settings.words_per_minute = std::clamp(
          static_cast<int>(std::lround(175.0 * std::pow(3.0, stream.rate / 10.0))), 80, 450);
      settings.volume = stream.volume;
      settings.pitch = 50 + 5 * spoken.pitch;
      StreamAudio audio;
      audio.sample_rate = internal::SpeechSynthesizerSampleRate();
      audio.started = std::chrono::steady_clock::now();
      bool spoke = true;
      for (std::size_t i = 0; i <= spoken.pieces.size() && spoke; ++i) {
        // The bookmarks before piece i are reached once the audio before them has played.
        bool stopped = false;
        for (const SpokenText::Mark& mark : spoken.marks) {
          if (mark.before_piece != i) continue;
          hold.lock();
          stopped = !WaitForPlayedLocked(hold, audio);
          if (!stopped) {
            QueueEvent(kSpeiTtsBookmark, stream.number, audio.bytes, mark.value,
                       static_cast<LPARAM>(mark.offset));
          }
          hold.unlock();
          if (stopped) break;
        }
        if (stopped) break;
        if (i == spoken.pieces.size()) break;
        const SpokenText::Piece& piece = spoken.pieces[i];
        std::string utf8;
        std::vector<std::size_t> offsets;
        ToUtf8(piece.words, &utf8, &offsets);
        Sink sink(this, stream.number, std::move(offsets), piece.offset, &audio);
        // Nothing to say (a stop's empty text) makes no audio and waits for nothing.
        const bool blank = utf8.find_first_not_of(" \t\r\n") == std::string::npos;
        spoke = blank || internal::SynthesizeSpeech(utf8, settings, &sink);
      }
      // The stream ends once its last audio has played.
      hold.lock();
      (void)WaitForPlayedLocked(hold, audio);
      hold.unlock();

      SpokenUtteranceRecord record;
      record.text = spoken.words;
      record.voice = internal::SpeechSynthesizerVoiceName();
      record.rate = stream.rate;
      record.volume = stream.volume;
      record.pitch = spoken.pitch;
      record.sample_rate = audio.sample_rate;
      record.samples = audio.samples;
      record.peak = audio.peak;
      record.audio = std::move(audio.kept);
      record.audio_whole = audio.kept_whole;

      hold.lock();
      record.cancelled = !spoke || cancel_current_ || shutting_down_;
      KeepRecord(std::move(record));
      QueueEvent(kSpeiEndInputStream, stream.number, audio.bytes, 0, 0);
      current_stream_ = 0;
      cancel_current_ = false;
      finished_through_ = std::max(finished_through_, stream.number);
      VoiceWake().notify_all();
    }
  }

  // Guarded by VoiceLock.
  std::deque<Stream> queued_;
  ULONG last_queued_ = 0;
  ULONG finished_through_ = 0;  // every stream up to this one has ended or was purged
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
  bool notify_posted_ = false;

  std::thread worker_;  // started by the first Speak, joined by the destructor
};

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
  voice->Release();
  return 0;
}

}  // namespace

HRESULT CreateSpeechVoiceObject(const IID& iid, void** object) {
  if (object == nullptr) return kEPointer;
  *object = nullptr;
  if (!IsSpeechVoiceAvailable() || !internal::IsSpeechSynthesizerAvailable()) {
    return kRegdbEClassNotReg;
  }
  return internal::MakeComObject<SpeechVoice>(iid, object);
}

void SetSpeechVoiceAvailable(bool available) { g_available.store(available); }
bool IsSpeechVoiceAvailable() { return g_available.load(); }

std::vector<SpokenUtteranceRecord> GetSpokenUtterances() {
  std::lock_guard<std::mutex> hold(g_records_lock);
  return Records();
}

void ClearSpokenUtterances() {
  std::lock_guard<std::mutex> hold(g_records_lock);
  Records().clear();
  g_kept_record_samples = 0;
}

void SetSpeechOutputHeld(bool held) {
  std::lock_guard<std::mutex> hold(VoiceLock());
  g_output_held = held;
  VoiceWake().notify_all();
}

}  // namespace win
