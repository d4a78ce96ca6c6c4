// TextTrack and TextTrackList: a media element's tracks of timed cues and their ordered list.
//
// A TextTrack has a kind (subtitles, captions, descriptions, chapters, metadata), a label, a
// language, an id, a mode (disabled, hidden, showing), a source (0 a track element, 1 added by
// script, 2 the media resource), a readiness (0 not loaded .. 2 loaded, 3 failed), its cue list
// and the list of its active cues. Its cues join the element's cue schedule while the mode is
// not disabled; every real mode change of a track in a list queues one change event at the list.
//
// TextTrackList orders the element's tracks: the track-element tracks in the order of their
// elements, then the script-added ones, then the media resource's, each in order of addition;
// it queues addtrack and removetrack events. Each track caches its position in the list and its
// position among the showing subtitles and captions tracks; a mode change of any track of the
// list forgets every track's cached rendered position, so the computed lines follow.
//
//   engine::TextTrack* track = engine::TextTrack::Create(kind, label, language, id, 1);
//   list->Append(track);
//   track->SetMode(engine::TextTrackKeyword::Showing());
//
// Collected; main thread only.

#ifndef ENGINE_MEDIA_TRACKS_TEXT_TRACK_H_
#define ENGINE_MEDIA_TRACKS_TEXT_TRACK_H_

#include <stdint.h>

#include "engine/dom/events/event_target.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "engine/html/html_media_support.h"
#include "engine/html/media/media_track.h"
#include "engine/html/media/text_track_list_hooks.h"

namespace engine {

class BindingErrorState;
class CueSchedule;
class MediaElementForTracks;
class Node;
class TextTrackCue;
class TextTrackCueList;
class TextTrackList;
class TrackElementForTracks;
class TrackEvent;

// The text track kinds and modes, made once and compared by identity.
struct TextTrackKeyword {
  static const InternedString& Subtitles();
  static const InternedString& Captions();
  static const InternedString& Descriptions();
  static const InternedString& Chapters();
  static const InternedString& Metadata();
  static const InternedString& Disabled();
  static const InternedString& Hidden();
  static const InternedString& Showing();
};

bool IsValidTextTrackKind(const RefString& kind);
// The mode keyword of `text`, or null when it is none of the three.
const InternedString* TextTrackModeKeyword(const RefString& text);


inline constexpr int32_t kTrackElementSource = 0;
inline constexpr int32_t kScriptAddedSource = 1;
inline constexpr int32_t kMediaResourceSource = 2;

inline constexpr int32_t kTrackNotLoaded = 0;
inline constexpr int32_t kTrackLoading = 1;
inline constexpr int32_t kTrackLoaded = 2;
inline constexpr int32_t kTrackFailedToLoad = 3;

class TextTrack : public EventTargetWithStore, public MediaTextTrackReadiness {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  static TextTrack* Create(const InternedString& kind, const InternedString& label,
                           const InternedString& language, const RefString& id,
                           int32_t source_type);
  TextTrack(const InternedString& kind, const InternedString& label,
            const InternedString& language, const RefString& id, int32_t source_type);
  ~TextTrack() override = default;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "TextTrack"; }
  ExecutionContext* GetExecutionContext() const override;
  void Trace(GcTracer* tracer) const override;

  const TrackCore& core() const { return core_; }
  const InternedString& kind() const { return core_.kind; }
  void set_kind(const InternedString& kind) { core_.kind = kind; }
  void set_label(const InternedString& label) { core_.label = label; }
  void set_language(const InternedString& language) { core_.language = language; }
  void set_id(const RefString& id) { core_.id = id; }
  const InternedString& mode() const { return mode_; }
  int32_t source_type() const { return source_type_; }
  int32_t readiness() const { return readiness_; }
  // A change is told to the owning media element, whose ready state may wait for the track.
  void set_readiness(int32_t readiness);
  int32_t Readiness() const override { return readiness_; }
  // The configured mark: the track's mode was set (by a script or by automatic selection), so
  // automatic selection leaves the track alone.
  bool mode_was_set() const { return mode_was_set_ != 0; }
  void clear_mode_was_set() { mode_was_set_ = 0; }
  void mark_mode_was_set() { mode_was_set_ = 1; }
  TextTrackList* track_list() const { return track_list_; }
  TextTrackCueList* cues() const { return cues_; }
  int32_t cached_track_index() const { return track_index_; }
  int32_t cached_rendered_index() const { return rendered_index_; }
  void ForgetCachedIndexes() { track_index_ = rendered_index_ = -1; }
  void ForgetRenderedIndex() { rendered_index_ = -1; }

  // Virtual operations.
  virtual void SetTrackList(TextTrackList* list);
  virtual void SetMode(const InternedString& mode);
  virtual bool IsDefaultTrack() const { return false; }
  // The track element of a track-element track (null for others).
  virtual TrackElementForTracks* TrackElement() const { return nullptr; }
  // The media element that owns the track's list (null without one).
  virtual MediaElementForTracks* ForwardToMediaElement() const;
  // The player's track a media-resource track stands for (null for other tracks).
  virtual const PlayerTextTrack* PlayerTrack() const { return nullptr; }

  // The cue schedule of the owning media element, or null.
  CueSchedule* Schedule() const;

  // Cue upkeep.
  void AddCue(TextTrackCue* cue);
  void AddCues(const BufferVector<TextTrackCue*>& cues);
  void RemoveAllCues();
  void RemoveCue(TextTrackCue* cue, BindingErrorState* errors);
  void BeginCueChange(TextTrackCue* cue);
  void EndCueChange(TextTrackCue* cue);
  TextTrackCueList* EnsureCues();
  // The cues list a script sees: null while disabled.
  TextTrackCueList* CuesForScript();
  // The active cues a script sees: null without cues or while disabled; refilled on each call.
  TextTrackCueList* ActiveCuesForScript();

  // Position in the list (cached), position among the rendered tracks (cached; -1 when not
  // shown), and whether the track is rendered at all.
  int32_t TrackIndex();
  int32_t RenderedTrackIndex();
  bool IsRendered() const;

 private:
  TrackCore core_;
  TextTrackCueList* cues_ = nullptr;
  TextTrackCueList* active_cues_ = nullptr;
  TextTrackList* track_list_ = nullptr;
  InternedString mode_;
  int32_t source_type_;
  int32_t readiness_ = kTrackNotLoaded;
  int32_t track_index_ = -1;
  int32_t rendered_index_ = -1;
  uint8_t mode_was_set_ = 0;
};

// The media element's addTextTrack(kind, label, language): a kind outside the five kinds is a
// TypeError and makes nothing; else a loaded script-added track with an empty id joins the
// element's list and is then hidden.
TextTrack* AddTextTrackToElement(MediaElementForTracks* element, const RefString& kind,
                                 const RefString& label, const RefString& language,
                                 BindingErrorState* errors);

// A track event (not bubbling, not cancelable) of `type` carrying `track`.
TrackEvent* CreateTrackEvent(const RefString& type, WrappableObject* track);

// What a track element's track asks of its element (the track element implements it).
class TrackElementForTracks {
 public:
  virtual ~TrackElementForTracks() = default;
  // The element as a node of its tree; its track counts its place among its siblings from it.
  // Null for an element with no node (test doubles), which states its place by ElementIndex.
  virtual const Node* ElementNode() const { return nullptr; }
  // The place of an element without a node among its media element's track elements.
  virtual int32_t ElementIndex() const { return 0; }
  // The element as an event target (the second cuechange goes to it).
  virtual EventTarget* AsEventTarget() = 0;
  virtual bool IsDefault() const { return false; }
  // The element's track, made on first use (null: the element keeps none to give).
  virtual TextTrack* EnsureTrack() { return nullptr; }
  // Schedules loading the element's cue source (nothing while a load is pending).
  virtual void ScheduleLoad() {}
  virtual void TraceElement(GcTracer* tracer) const {}
};

// The track of a track element: source type 0, kind subtitles until the element says otherwise.
class TrackElementTextTrack final : public TextTrack {
 public:
  static TrackElementTextTrack* Create(TrackElementForTracks* element);
  explicit TrackElementTextTrack(TrackElementForTracks* element);
  void Trace(GcTracer* tracer) const override;
  // Whether the element has the default attribute.
  bool IsDefaultTrack() const override { return element_ != nullptr && element_->IsDefault(); }
  // The mode changes as for any track; a track never loaded then asks its element to load it,
  // whatever the new mode (disabled too).
  void SetMode(const InternedString& mode) override;
  TrackElementForTracks* TrackElement() const override { return element_; }
  // The number of track elements among the preceding siblings of the element: its place among
  // its media element's track elements (other children, such as source elements, not counted).
  int32_t ElementIndex() const;

 private:
  TrackElementForTracks* element_;
};

class TextTrackList final : public EventTargetWithStore {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A list owned by `owner` (the media element; may be null in tests of the list alone).
  static TextTrackList* Create(MediaElementForTracks* owner);
  explicit TextTrackList(MediaElementForTracks* owner);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "TextTrackList"; }
  ExecutionContext* GetExecutionContext() const override;
  void Trace(GcTracer* tracer) const override;

  MediaElementForTracks* owner() const { return owner_; }

  uint32_t Length() const;
  TextTrack* Item(uint32_t index) const;
  TextTrack* GetTrackById(const RefString& id) const;
  int64_t IndexOf(const TextTrack* track) const;
  int32_t RenderedIndexOf(const TextTrack* track) const;
  bool HasShowingTracks() const;

  void Append(TextTrack* track);
  void Remove(TextTrack* track);
  void RemoveAllMediaResourceTracks();
  // Both cached indexes become -1 for every track at or after `track` in list order.
  void InvalidateIndexesFrom(const TextTrack* track);
  // Every track's cached rendered position becomes -1 (after a mode change of any track).
  void InvalidateRenderedIndexes();

  // Queues `event` at the list (through the owner's event queue; nothing without an owner).
  void QueueEvent(Event* event);

 private:
  GcHeapVector<TextTrack*>& VectorOf(int32_t source_type);
  const GcHeapVector<TextTrack*>& VectorOf(int32_t source_type) const;

  MediaElementForTracks* owner_;
  GcHeapVector<TextTrack*> element_tracks_;
  GcHeapVector<TextTrack*> script_tracks_;
  GcHeapVector<TextTrack*> resource_tracks_;
};

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_TEXT_TRACK_H_
