// MediaTrackList: a media element's list of selectable tracks (audio or video tracks of its
// media resource), an event target, with the position of the selected track and the step that
// leaves one track selected when it becomes the selected one. Scripts see it as AudioTrackList or
// VideoTrackList by its type. Add and RemoveById queue addtrack and removetrack at the list on
// its element's event queue; InstallMediaTrackLists gives media elements their lists.
//
//   engine::MediaTrackList* list = engine::MediaTrackList::Create(element, kVideoTrackType);
//   list->Add(track);                     // the element adopts the track; addtrack follows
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

class PlayerTextTrack;
class TextTrack;

class Event;
class MediaElementForTracks;
class MediaTrack;

class MediaTrackList final : public EventTargetWithStore {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  static const WrapperTypeRecord kAudioListRecord;
  static const WrapperTypeRecord kVideoListRecord;

  // `type` is kAudioTrackType or kVideoTrackType (media_track.h); 0 makes a list scripts never
  // see.
  static MediaTrackList* Create(MediaElementForTracks* element, int32_t type = 0);
  explicit MediaTrackList(MediaElementForTracks* element, int32_t type = 0);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override;
  const char* InterfaceName() const override;
  ExecutionContext* GetExecutionContext() const override;
  void Trace(GcTracer* tracer) const override;

  MediaElementForTracks* owner() const { return owner_; }
  uint32_t length() const { return tracks_.size(); }
  MediaTrack* Item(uint32_t index) const;
  void Append(MediaTrack* track);
  int32_t type() const { return type_; }
  // The first track of identifier `id`, or null.
  MediaTrack* GetTrackById(const RefString& id) const;

  // The list's element adopts `track`; it is appended and addtrack is queued.
  void Add(MediaTrack* track);
  // The first track of identifier `id` is released and removed (the others keep their order),
  // and removetrack is queued; none found does nothing.
  void RemoveById(const RefString& id);
  // Every track is released and the list emptied, without events.
  void RemoveAll();
  void QueueChangeEvent();

  // Whether any track's enabled (or selected) flag is set.
  bool HasEnabledTrack() const;
  // The position of the first selected track; -1 when none is.
  int32_t SelectedIndex() const;
  // Clears the flag of every track whose id is not `id`; that track keeps its flag.
  void DeselectOthers(RefString id);

 private:
  void QueueEvent(Event* event);

  GcHeapVector<MediaTrack*> tracks_;
  MediaElementForTracks* owner_;
  int32_t type_;
};

// Gives every media element made from now on its audio and video track lists and its text
// tracks (InstallMediaTextTracks). Track elements come with the cue layer
// (InstallMediaCueSupport).
void InstallMediaTrackLists();
// The text-track hooks of media elements.
void InstallMediaTextTracks();
// What makes the text track of a track the media resource carries (the cue layer installs it,
// as the track makes WebVTT cues); without one such tracks are not kept.
using MediaResourceTrackMaker = TextTrack* (*)(PlayerTextTrack& source);
void SetMediaResourceTrackMaker(MediaResourceTrackMaker maker);

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_MEDIA_TRACK_LIST_H_
