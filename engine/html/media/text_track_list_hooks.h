// TextTrackListHooks: how a media element reaches its text tracks, their list and its cue
// refresher, which the track layer above it (engine/media/tracks) makes and keeps. The element
// holds the list and the refresher as plain pointers and asks the installed hooks to change or
// read them; the track layer installs them at start-up.
//
//   const engine::TextTrackListHooks* hooks = engine::GetTextTrackListHooks();
//   if (hooks != nullptr) list = hooks->create_list(owner);
//   hooks->append(list, track);                  // queues addtrack at the list
//
// Without hooks an element has no text tracks: textTracks reads null in scripts and the tracks a
// player reports are not kept. Main thread only.

#ifndef ENGINE_HTML_MEDIA_TEXT_TRACK_LIST_HOOKS_H_
#define ENGINE_HTML_MEDIA_TEXT_TRACK_LIST_HOOKS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace runtime_base {
class GcTracer;
}  // namespace runtime_base

namespace engine {

class BindingErrorState;
class CueSchedule;
class MediaElementForTracks;
class MediaTextTrackReadiness;
class TextTrack;
class TextTrackList;
class WrappableObject;

// A text track that the media resource itself carries, as its player reports it. The player
// keeps the record alive while the track is part of the resource; the element's in-band text
// track remembers which record it was made for.
struct PlayerTextTrack {
  // One of the five text track kinds ("subtitles", "captions", ...); any other text gives the
  // metadata kind.
  RefString kind;
  RefString label;
  RefString language;
  RefString id;
};

// What the element reads of one text track.
struct TextTrackState {
  // The kind is subtitles or captions.
  bool subtitles_or_captions = false;
  // 0 not loaded, 1 loading, 2 loaded, 3 failed.
  int32_t readiness = 0;
  bool showing = false;
  bool disabled = true;
};

// What automatic text-track selection is told.
struct TextTrackSelectionRecord {
  // A change of the user's caption preferences is being applied.
  uint8_t caption_change_in_progress = 0;
  // Some text track was showing when the selection began.
  uint8_t some_track_showing = 0;
  // The user's text-track kind preference: 0 only the tracks marked default show; 1 captions
  // or 2 subtitles: the first track of that kind shows, before any track marked default.
  int32_t kind_preference = 0;
};

struct TextTrackListHooks {
  TextTrackList* (*create_list)(MediaElementForTracks* owner) = nullptr;
  CueSchedule* (*create_refresher)(MediaElementForTracks* owner) = nullptr;
  // Traces the list and the refresher (either may be null).
  void (*trace)(runtime_base::GcTracer* tracer, const TextTrackList* list,
                const CueSchedule* refresher) = nullptr;
  uint32_t (*length)(const TextTrackList* list) = nullptr;
  // Null past the end.
  TextTrack* (*item)(const TextTrackList* list, uint32_t index) = nullptr;
  // Appends `track` in its source's part of the list and queues addtrack.
  void (*append)(TextTrackList* list, TextTrack* track) = nullptr;
  // Removes `track` when it is in the list and queues removetrack.
  void (*remove)(TextTrackList* list, TextTrack* track) = nullptr;
  void (*remove_media_resource_tracks)(TextTrackList* list) = nullptr;
  // A new in-band text track for `source` (the media resource's), not yet in any list.
  TextTrack* (*create_inband)(const PlayerTextTrack& source) = nullptr;
  // The player record an in-band track was made for (null for other tracks).
  const PlayerTextTrack* (*player_track_of)(const TextTrack* track) = nullptr;
  TextTrackState (*state_of)(const TextTrack* track) = nullptr;
  void (*set_readiness)(TextTrack* track, int32_t readiness) = nullptr;
  // Clears the mark that automatic selection configured the track.
  void (*clear_configured)(TextTrack* track) = nullptr;
  // The track as the ready state waits for it.
  MediaTextTrackReadiness* (*readiness_of)(TextTrack* track) = nullptr;
  // Cue refresher updates: batching count up and down, and a refresh at a media time.
  void (*begin_batch)(CueSchedule* refresher) = nullptr;
  // Lowers the count; at 0 the refresher refreshes at the element's playback position.
  void (*end_batch)(CueSchedule* refresher) = nullptr;
  void (*refresh_at)(CueSchedule* refresher, double time) = nullptr;
  // Automatic text-track selection over the list.
  void (*run_automatic_selection)(const TextTrackSelectionRecord& record,
                                  TextTrackList* list) = nullptr;
  // The script's addTextTrack(kind, label, language): a kind outside the five is a TypeError
  // and gives null.
  WrappableObject* (*add_text_track)(MediaElementForTracks* element, const RefString& kind,
                                     const RefString& label, const RefString& language,
                                     BindingErrorState* errors) = nullptr;
  // The list as scripts see it.
  WrappableObject* (*list_object)(TextTrackList* list) = nullptr;
};

void SetTextTrackListHooks(const TextTrackListHooks* hooks);
// Null while none are installed.
const TextTrackListHooks* GetTextTrackListHooks();

// What a media element asks of a track element child: its text track, made on demand. The track
// element class implements it (TrackElementStandIn in the track layer, until the track element
// with its cue loading replaces it).
class MediaTrackElement {
 public:
  virtual ~MediaTrackElement() = default;
  // The element's text track, made on the first call (null when it cannot be made).
  virtual TextTrack* EnsureTrack() = 0;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_TEXT_TRACK_LIST_HOOKS_H_
