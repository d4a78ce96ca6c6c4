// MediaTrackList: a media element's list of selectable tracks (audio or video tracks of its
// media resource), an event target, with the position of the selected track and the step that
// leaves one track selected when it becomes the selected one.
//
//   engine::MediaTrackList* list = engine::MediaTrackList::Create(element);
//   list->Append(track);
//   list->DeselectOthers(track->id());   // every other track's flag is cleared
//
// Collected; main thread only.

#ifndef ENGINE_MEDIA_TRACKS_MEDIA_TRACK_LIST_H_
#define ENGINE_MEDIA_TRACKS_MEDIA_TRACK_LIST_H_

#include <stdint.h>

#include "engine/dom/events/event_target.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class MediaElementForTracks;
class MediaTrack;

class MediaTrackList final : public EventTargetWithStore {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  static MediaTrackList* Create(MediaElementForTracks* element);
  explicit MediaTrackList(MediaElementForTracks* element);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  MediaElementForTracks* owner() const { return owner_; }
  uint32_t length() const { return tracks_.size(); }
  MediaTrack* Item(uint32_t index) const;
  void Append(MediaTrack* track);

  // The position of the first selected track; -1 when none is.
  int32_t SelectedIndex() const;
  // Clears the flag of every track whose id is not `id`; that track keeps its flag.
  void DeselectOthers(RefString id);

 private:
  GcHeapVector<MediaTrack*> tracks_;
  MediaElementForTracks* owner_;
};

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_MEDIA_TRACK_LIST_H_
