// TrackElementStandIn: the track element as media elements see it until the track element's own
// class (with its cue file loading and its script interface) replaces it. It is an HTML element
// of tag "track" that gives its media element parent a text track: kind from the kind attribute
// (subtitles when missing, metadata for a value that names no kind), label from label, language
// from srclang, id from id, and default from the presence of the default attribute. It loads
// nothing: its track is loaded when it has no src attribute and failed when it has one, so a
// media element never waits for it; a scheduled load is counted and decides the same at once.
//
//   <video src=v.webm><track kind=captions srclang=en default></video>
//   // the video's textTracks[0] is a captions track, showing after automatic selection
//
// Registered for the "track" tag by InstallMediaTrackLists. Lives in the node arena of its
// thread; main thread only.

#ifndef ENGINE_MEDIA_TRACKS_TRACK_ELEMENT_STAND_IN_H_
#define ENGINE_MEDIA_TRACKS_TRACK_ELEMENT_STAND_IN_H_

#include "engine/dom/nodes/element.h"
#include "engine/html/media/text_track_list_hooks.h"
#include "engine/media/tracks/text_track.h"

namespace engine {

class MediaElement;

class TrackElementStandIn final : public HtmlElement,
                                  public MediaTrackElement,
                                  public TrackElementForTracks {
 public:
  static TrackElementStandIn* Create(Document& document);
  explicit TrackElementStandIn(Document* document);
  void Trace(GcTracer* tracer) const override;

  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;

  // MediaTrackElement.
  TextTrack* EnsureTrack() override;
  // TrackElementForTracks.
  const Node* ElementNode() const override { return this; }
  EventTarget* AsEventTarget() override { return this; }
  bool IsDefault() const override;
  void ScheduleLoad() override;
  void TraceElement(GcTracer* tracer) const override;

  TrackElementTextTrack* track() const { return track_; }
  // How often a load was scheduled.
  int32_t scheduled_loads() const { return scheduled_loads_; }

 private:
  // Copies the attributes into the track.
  void UpdateTrack();
  // What a load would find at once: nothing to fetch, or nothing fetched.
  void SettleReadiness();

  TrackElementTextTrack* track_ = nullptr;
  int32_t scheduled_loads_ = 0;
  // The media element the track was given to (null: none).
  MediaElement* media_parent_ = nullptr;
};

// Makes the "track" tag's elements stand-ins from now on (for the thread's element creation).
void InstallTrackElementStandIn();

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_TRACK_ELEMENT_STAND_IN_H_
