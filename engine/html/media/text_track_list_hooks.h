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

#include <utility>

#include "engine/heap/ref_string.h"

namespace runtime_base {
class GcTracer;
}  // namespace runtime_base

namespace engine {

class BindingErrorState;
class CueSchedule;
class Element;
class MediaElementForTracks;
class MediaTextTrackReadiness;
class TextTrack;
class TextTrackList;
class WrappableObject;

// What the media resource's text track tells the element's track for it: each WebVTT cue the
// player reads.
class PlayerTextTrackClient {
 public:
  virtual void AddParsedCue(double start, double end, const RefString& id,
                            const RefString& content, const RefString& settings) = 0;
  // The player's track is being destroyed: it calls nothing afterwards.
  virtual void PlayerTrackGone() = 0;

 protected:
  ~PlayerTextTrackClient() = default;
};

// A text track that the media resource itself carries, as its player reports it. The player
// keeps it alive while the track is part of the resource; the element's media-resource text
// track keeps it until it leaves its list and is its client meanwhile.
class PlayerTextTrack {
 public:
  // Kind codes: 0 subtitles, 1 captions, 2 descriptions, 3 chapters, 4 metadata (any other code
  // gives subtitles).
  PlayerTextTrack(int32_t kind_code, RefString label, RefString language, RefString id)
      : kind_code_(kind_code),
        label_(std::move(label)),
        language_(std::move(language)),
        id_(std::move(id)) {}
  // Tells the client, which must not reach the track afterwards.
  virtual ~PlayerTextTrack() {
    if (client_ != nullptr) client_->PlayerTrackGone();
  }

  // The client the player hands the track's cues to (null: none).
  virtual void SetClient(PlayerTextTrackClient* client) { client_ = client; }
  virtual int32_t KindCode() const { return kind_code_; }
  virtual RefString Label() const { return label_; }
  virtual RefString Language() const { return language_; }
  virtual RefString Id() const { return id_; }
  PlayerTextTrackClient* client() const { return client_; }

 private:
  int32_t kind_code_;
  RefString label_;
  RefString language_;
  RefString id_;
  PlayerTextTrackClient* client_ = nullptr;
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

// What automatic text-track selection is told, for one run.
struct TrackSelectionPreferences {
  // The element is configuring its tracks (applying changed caption preferences): the showing
  // tracks of a group other than the chosen one are turned off.
  uint8_t collect_showing = 0;
  // Some text track was showing when the selection began: when nothing else is chosen, the
  // subtitles and captions group shows a track anyway.
  uint8_t fallback = 0;
  // The user's text-track kind preference: 0 none, 1 captions, 2 subtitles.
  int32_t kind_preference = 0;
};

// The part name of the container of the displayed cues in a media element's built-in shadow
// tree.
inline constexpr char kCueOverlayPartName[] = "-vendor-media-text-track-container";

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
  // A new media-resource text track for `source`, not yet in any list.
  TextTrack* (*create_inband)(PlayerTextTrack& source) = nullptr;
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
  void (*run_automatic_selection)(const TrackSelectionPreferences& preferences,
                                  TextTrackList* list) = nullptr;
  // The script's addTextTrack(kind, label, language): a kind outside the five is a TypeError
  // and gives null.
  WrappableObject* (*add_text_track)(MediaElementForTracks* element, const RefString& kind,
                                     const RefString& label, const RefString& language,
                                     BindingErrorState* errors) = nullptr;
  // The list as scripts see it.
  WrappableObject* (*list_object)(TextTrackList* list) = nullptr;
  // A new container of displayed cues for `media` (not yet in its shadow tree).
  Element* (*create_overlay_container)(Element& media) = nullptr;
  // Fills `container` from `element`'s active cues (`reset` 1: emptied first).
  void (*refresh_display)(Element* container, MediaElementForTracks* element,
                          int32_t reset) = nullptr;
};

void SetTextTrackListHooks(const TextTrackListHooks* hooks);
// Null while none are installed.
const TextTrackListHooks* GetTextTrackListHooks();

// What a media element asks of a track element child: its text track, made on demand. The track
// element class implements it (TrackElement in the cue layer).
class MediaTrackElement {
 public:
  virtual ~MediaTrackElement() = default;
  // The element's text track, made on the first call (null when it cannot be made).
  virtual TextTrack* EnsureTrack() = 0;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_TEXT_TRACK_LIST_HOOKS_H_
