// TrackEvent: the event a media element's track lists fire when a track is added or removed: a
// plain event that carries the track (an audio, video or text track).
//
//   engine::TrackEvent* event = engine::TrackEvent::Create(type, track);
//   event->track();   // the track it was made with
//
// Made not bubbling, not cancelable, composed, stamped now. Its script interface ("TrackEvent":
// the constructor from a TrackEventInit whose track is a video, audio or text track, and
// `track`) is this unit's. Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_TRACK_EVENT_H_
#define ENGINE_DOM_EVENTS_TRACK_EVENT_H_

#include "engine/dom/events/event.h"

namespace engine {

class TrackEvent final : public Event {
 public:
  static TrackEvent* Create(const RefString& type, WrappableObject* track);
  TrackEvent(const RefString& type, WrappableObject* track);
  // From script: the dictionary's flags, stamped now.
  TrackEvent(const RefString& type, const EventInit& init, WrappableObject* track);

  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  const char* InterfaceName() const override { return "TrackEvent"; }
  void Trace(GcTracer* tracer) const override;

  WrappableObject* track() const { return track_; }

 private:
  WrappableObject* track_;
};

// The media element's track lists name it by what it does: a notice about one track.
using TrackNoticeEvent = TrackEvent;

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_TRACK_EVENT_H_
