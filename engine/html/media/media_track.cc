/*
 * Stores what audio and video tracks have in common and keeps the fixed set of audio track kinds.
 * A new audio track has its kind checked against that set before the base class stores it. Later
 * changes of its flag pass through StoreFlag, whose result decides whether the adopting media
 * element is told.
 */
#include "engine/html/media/media_track.h"

#include "engine/heap/gc_allocation.h"
#include "engine/html/media/media_element_for_tracks.h"

namespace engine {
namespace {

// The order is fixed by the indices the AudioTrackKeyword functions pass, 0 to 5; moving an entry
// means changing them too.
constexpr const char* kAudioKindTexts[] = {"alternative", "descriptions", "main",
                                           "main-desc",   "translation",  "commentary"};
// Also the index of the empty keyword, which sits one past the last kind.
constexpr uint32_t kAudioKindCount = sizeof(kAudioKindTexts) / sizeof(kAudioKindTexts[0]);

}  // namespace

MediaTrack::MediaTrack(int32_t type, const RefString& id, const InternedString& kind,
                       const RefString& label, const RefString& language, bool flag)
    : flag_(flag ? 1 : 0) {
  core_.type = type;
  core_.id = id;
  core_.kind = kind;
  core_.label = InternedString(label);
  core_.language = InternedString(language);
}

// The element is null until one adopts the track, so there may be nothing to trace.
void MediaTrack::Trace(GcTracer* tracer) const {
  if (core_.media_element != nullptr) core_.media_element->TraceElement(tracer);
}

bool MediaTrack::StoreFlag(bool flag) {
  if (flag == (flag_ != 0)) return false;
  flag_ = flag ? 1 : 0;
  return true;
}

const InternedString& AudioTrackKindKeyword(uint32_t index) {
  // Built on the first call and never freed, so the returned references stay valid and each kind
  // keeps one address.
  static const InternedString* const* keywords = [] {
    auto** made = new const InternedString*[kAudioKindCount + 1];
    for (uint32_t i = 0; i < kAudioKindCount; ++i) made[i] = new InternedString(kAudioKindTexts[i]);
    made[kAudioKindCount] = new InternedString("");
    return const_cast<const InternedString* const*>(made);
  }();
  // Any index past the kinds lands on the empty keyword: 6 and 100 both read slot 6.
  return *keywords[index < kAudioKindCount ? index : kAudioKindCount];
}

const InternedString& AudioTrackKeyword::Alternative() { return AudioTrackKindKeyword(0); }
const InternedString& AudioTrackKeyword::Descriptions() { return AudioTrackKindKeyword(1); }
const InternedString& AudioTrackKeyword::Main() { return AudioTrackKindKeyword(2); }
const InternedString& AudioTrackKeyword::MainDesc() { return AudioTrackKindKeyword(3); }
const InternedString& AudioTrackKeyword::Translation() { return AudioTrackKindKeyword(4); }
const InternedString& AudioTrackKeyword::Commentary() { return AudioTrackKindKeyword(5); }

// Empty text counts as valid, so a true result does not mean the text is one of the six kinds.
bool IsValidAudioTrackKind(const RefString& kind) {
  if (kind.IsEmpty()) return true;
  for (uint32_t i = 0; i < kAudioKindCount; ++i) {
    if (kind == AudioTrackKindKeyword(i).string()) return true;
  }
  return false;
}

AudioTrack* AudioTrack::Create(const RefString& id, const InternedString& kind,
                               const RefString& label, const RefString& language, bool enabled) {
  return MakeGarbageCollected<AudioTrack>(id, kind, label, language, enabled);
}

// The kind is settled in the base initializer, so an unlisted one such as "subtitles" is never
// stored; it and a null kind both become the empty keyword.
AudioTrack::AudioTrack(const RefString& id, const InternedString& kind, const RefString& label,
                       const RefString& language, bool enabled)
    : MediaTrack(kAudioTrackType, id,
                 IsValidAudioTrackKind(kind.string()) && !kind.IsNull()
                     ? kind
                     : AudioTrackKindKeyword(kAudioKindCount),
                 label, language, enabled) {}

// The flag is stored before the element is told, so the element already reads the new value.
// Setting the same value again tells no one, and before adoption the change is only stored.
void AudioTrack::SetEnabled(bool enabled) {
  if (!StoreFlag(enabled)) return;
  if (media_element() != nullptr) media_element()->AudioTrackChanged(this);
}

}  // namespace engine
