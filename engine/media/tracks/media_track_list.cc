#include "engine/media/tracks/media_track_list.h"

#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/html/media/media_element_for_tracks.h"
#include "engine/html/media/media_track.h"

namespace engine {
// The list has no script interface of its own.
const WrapperTypeRecord MediaTrackList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "MediaTrackList",
    (kWrapperClassIdOther << 1) | kWrapperNotExposedOnWindow};

MediaTrackList* MediaTrackList::Create(MediaElementForTracks* element) {
  return MakeGarbageCollected<MediaTrackList>(element);
}

MediaTrackList::MediaTrackList(MediaElementForTracks* element) : owner_(element) {}

void MediaTrackList::Trace(GcTracer* tracer) const {
  TraceVectorMember(tracks_, tracer);
  if (owner_ != nullptr) owner_->TraceElement(tracer);
  EventTargetWithStore::Trace(tracer);
}

MediaTrack* MediaTrackList::Item(uint32_t index) const {
  return index < tracks_.size() ? tracks_.data()[index] : nullptr;
}

void MediaTrackList::Append(MediaTrack* track) { tracks_.Append(track); }

int32_t MediaTrackList::SelectedIndex() const {
  for (uint32_t i = 0; i < tracks_.size(); ++i) {
    if (tracks_.data()[i]->flag()) return static_cast<int32_t>(i);
  }
  return -1;
}

void MediaTrackList::DeselectOthers(RefString id) {
  for (MediaTrack* track : tracks_) {
    if (!(track->id() == id)) track->StoreFlag(false);
  }
}

}  // namespace engine
