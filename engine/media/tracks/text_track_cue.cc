/*
 * Holds a cue's fields and brackets each real change with a call to the owning track before and
 * after the store. The track is reached through track_ alone, so a cue without one just takes the
 * new value. The same pointer gates dispatch here: listeners run only while the cue has a track
 * whose mode is not disabled.
 */
#include "engine/media/tracks/text_track_cue.h"

#include "engine/dom/events/event.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/media/tracks/text_track.h"

namespace engine {

TextTrackCue::TextTrackCue(double start_time, double end_time)
    : start_time_(start_time), end_time_(end_time) {}

void TextTrackCue::Trace(GcTracer* tracer) const {
  tracer->TraceMember(track_);
  EventTargetWithStore::Trace(tracer);
}

void TextTrackCue::set_track(TextTrack* track) {
  track_ = track;
  // Runs after the store so that the collector learns of the new edge from cue to track.
  HeapWriteBarrier(this, track);
}

void TextTrackCue::BeginChange() {
  if (track_ != nullptr) track_->BeginCueChange(this);
}

void TextTrackCue::EndCueChange() {
  if (track_ != nullptr) track_->EndCueChange(this);
}

void TextTrackCue::SetId(const InternedString& id) {
  if (id_ == id) return;
  BeginChange();
  id_ = id;
  EndCueChange();
}

void TextTrackCue::SetStartTime(double time) {
  // A NaN would pass this test, since both comparisons are false for it, so callers must keep it
  // out.
  if (time < 0 || time == start_time_) return;
  BeginChange();
  start_time_ = time;
  EndCueChange();
}

void TextTrackCue::SetEndTime(double time) {
  if (time < 0 || time == end_time_) return;
  BeginChange();
  end_time_ = time;
  EndCueChange();
}

void TextTrackCue::SetPauseOnExit(bool pause) {
  if (pause == pause_on_exit()) return;
  BeginChange();
  flags_ = pause ? (flags_ | kPauseOnExitFlag) : (flags_ & ~kPauseOnExitFlag);
  EndCueChange();
}

bool TextTrackCue::OrdersBefore(const TextTrackCue* a, const TextTrackCue* b) {
  if (a->start_time_ < b->start_time_) return true;
  // With equal starts, [1, 5] comes before [1, 3] because 5 > 3. Identical intervals order neither
  // way.
  return a->start_time_ == b->start_time_ && a->end_time_ > b->end_time_;
}

DispatchResult TextTrackCue::DispatchEventInternal(Event* event) {
  if (track_ == nullptr || track_->mode() == TextTrackKeyword::Disabled()) {
    return static_cast<DispatchResult>(kDispatchCanceledBeforeDispatch);
  }
  event->SetTarget(this);
  event->SetCurrentTarget(this);
  event->set_event_phase(2);
  DispatchResult result = FireListeners(event);
  event->set_event_phase(0);
  return result;
}

}  // namespace engine
