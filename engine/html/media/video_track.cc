/*
 * Maps kind numbers and texts to six shared keywords or a shared empty kind, and builds tracks
 * that hold one of them. The constructor checks the kind, so Create needs no check of its own.
 * Changing the selection stores the flag first and then informs the media element, if the track
 * has one.
 */
#include "engine/html/media/video_track.h"

#include <utility>

#include "engine/heap/gc_allocation.h"
#include "engine/html/media/media_element_for_tracks.h"

namespace engine {
namespace {

// The order is the numbering: number n reads entry n - 1, so moving an entry changes what a number
// means.
constexpr const char* kKindTexts[] = {"alternative", "captions",  "main",
                                      "sign",        "subtitles", "commentary"};
constexpr uint32_t kKindCount = sizeof(kKindTexts) / sizeof(kKindTexts[0]);

// Made once per process on first use and never released.
const InternedString* const* KindKeywords() {
  static const InternedString* const* keywords = [] {
    auto** made = new const InternedString*[kKindCount];
    for (uint32_t i = 0; i < kKindCount; ++i) made[i] = new InternedString(kKindTexts[i]);
    return const_cast<const InternedString* const*>(made);
  }();
  return keywords;
}

}  // namespace

const InternedString& EmptyVideoTrackKind() {
  static const InternedString* empty = new InternedString("");
  return *empty;
}

const InternedString& VideoTrackKindKeyword(uint32_t number) {
  // Zero must be turned away before the subtraction, which would wrap around. Number 2 reads entry
  // 1, "captions"; number 7 gives the empty kind.
  if (number < 1 || number > kKindCount) return EmptyVideoTrackKind();
  return *KindKeywords()[number - 1];
}

// The match is exact, so "Captions" fails, while the empty kind passes.
bool VideoTrack::IsValidKind(const RefString& kind) {
  const InternedString* const* keywords = KindKeywords();
  for (uint32_t i = 0; i < kKindCount; ++i) {
    if (kind == keywords[i]->string()) return true;
  }
  return kind == EmptyVideoTrackKind().string();
}

VideoTrack* VideoTrack::Create(RefString id, const InternedString& kind, RefString label,
                               RefString language, bool selected) {
  return MakeGarbageCollected<VideoTrack>(std::move(id), kind, std::move(label),
                                          std::move(language), selected);
}

// Emptiness is tested separately because IsValidKind accepts it; an empty or null kind is thus
// replaced by the shared empty keyword.
VideoTrack::VideoTrack(RefString id, const InternedString& kind, RefString label,
                       RefString language, bool selected)
    : MediaTrack(kVideoTrackType, id,
                 !kind.string().IsEmpty() && IsValidKind(kind.string()) ? kind
                                                                         : EmptyVideoTrackKind(),
                 label, language, selected) {}

void VideoTrack::SetSelected(bool selected) {
  // When StoreFlag returns false, the media element hears nothing.
  if (!StoreFlag(selected)) return;
  if (media_element() != nullptr) media_element()->SelectedVideoTrackChanged(this);
}

}  // namespace engine
