// MediaElementForTracks: what text tracks, their cue schedule and the audio and video tracks ask
// of the media element that owns them: its ready state and player, its seek and pause state, its
// playback position, the time-update and pause requests, its event queue, the cue schedule and
// the cue overlay, its text track list, and the notices that a track changed.
//
//   engine::MediaElementForTracks* element = track_list->owner();
//   element->EnqueueEvent(event);                  // dispatched later, in queue order
//   engine::CueSchedule* schedule = element->CueScheduleOf();
//
// The media element implements this interface; tests implement it with a recording fake. The
// element owns its text track list and its cue schedule, so it outlives them; TraceElement
// traces the element itself for the objects that hold it. Main thread only.

#ifndef ENGINE_HTML_MEDIA_MEDIA_ELEMENT_FOR_TRACKS_H_
#define ENGINE_HTML_MEDIA_MEDIA_ELEMENT_FOR_TRACKS_H_

#include <stdint.h>

namespace runtime_base {
class GcTracer;
}  // namespace runtime_base

namespace engine {

class AudioTrack;
class CueSchedule;
class Document;
class Element;
class Event;
class MediaTextTrackReadiness;
class TextTrackList;
class VideoTrack;

class MediaElementForTracks {
 public:
  virtual ~MediaElementForTracks() = default;

  // 0 while nothing is loaded, up to 4.
  virtual int32_t ReadyState() const = 0;
  virtual bool HasPlayer() const = 0;
  // The time of the last seek (0 before any).
  virtual double LastSeekTargetTime() const = 0;
  virtual bool IsSeeking() const = 0;
  virtual bool IsPaused() const = 0;
  // The default start position when not 0, else the seek target while seeking, else the
  // official playback position.
  virtual double PlaybackPosition() = 0;
  // Queues a time update; a periodic one is dropped when the last one is too recent or the
  // position has not moved.
  virtual void QueueTimeUpdate(bool periodic) = 0;
  // Stops the muted-autoplay visibility observer, when there is one, then pauses.
  virtual void StopObserverAndPause() = 0;
  // Appends `event` to the element's event queue; it is dispatched later at its target.
  virtual void EnqueueEvent(Event* event) = 0;
  // The element's cue schedule, made on first use.
  virtual CueSchedule* CueScheduleOf() = 0;
  // The text-track container of the element's shadow tree, made on demand.
  virtual Element* CueOverlayContainerOf() = 0;
  // Records whether a text track is showing and, when one is, refreshes the active cues and the
  // displayed ones.
  virtual void RefreshCueDisplay() = 0;
  // Brings the displayed cues of the overlay up to date after the active cues changed.
  virtual void UpdateCueOverlay(Element* container) = 0;
  // Whether a text track was showing when the element last looked (its showing flag).
  virtual bool HasShowingTextTrack() const { return false; }
  // Whether the element is an audio element (which displays no cues).
  virtual bool IsAudioElement() const { return false; }
  // The element's text track list, made on first use.
  virtual TextTrackList* TextTracks() = 0;
  // The document of the element's node scope (null: none).
  virtual Document* DocumentOfElement() const = 0;
  // After an audio track's enabled flag or a video track's selected flag changed.
  virtual void AudioTrackChanged(AudioTrack* track) = 0;
  virtual void SelectedVideoTrackChanged(VideoTrack* track) = 0;
  // A text track's readiness changed (the ready state may wait for it).
  virtual void TextTrackReadinessChanged(MediaTextTrackReadiness* track) {}
  // Traces the element for an object that holds it.
  virtual void TraceElement(runtime_base::GcTracer* tracer) const {}
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_MEDIA_ELEMENT_FOR_TRACKS_H_
