// TextTrackCue: one timed piece of a text track: an interval of media time [start, end] with an
// identifier and a pause-on-exit flag, the track whose cue list holds it, its cached position in
// that list and the active flag the media element's cue schedule keeps. WebVTT cues
// (engine/media/cues/vtt_cue.h) derive from it and add the text and the cue settings.
//
//   cue->SetId(InternedString("intro"));   // tells the track before and after the change
//   if (cue->IsActive()) ...               // set and cleared by the cue schedule only
//
// Every setter runs the change protocol when its value really changes: the track takes the cue
// out of its schedule (TextTrack::BeginCueChange), the field is stored, and the cue-did-change
// operation (EndCueChange) re-sorts it and puts it back. Events sent at a cue reach its listeners
// only while its track is not disabled. Collected; main thread only.

#ifndef ENGINE_MEDIA_TRACKS_TEXT_TRACK_CUE_H_
#define ENGINE_MEDIA_TRACKS_TEXT_TRACK_CUE_H_

#include <stdint.h>

#include "engine/dom/events/event_target.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class TextTrack;

// The result of a dispatch at a cue of a disabled track: nothing ran.
inline constexpr int32_t kDispatchCanceledBeforeDispatch = 3;

class TextTrackCue : public EventTargetWithStore {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // Flag bits.
  static constexpr uint8_t kActiveFlag = 1;
  static constexpr uint8_t kPauseOnExitFlag = 2;

  TextTrackCue(double start_time, double end_time);
  ~TextTrackCue() override = default;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "TextTrackCue"; }
  void Trace(GcTracer* tracer) const override;
  DispatchResult DispatchEventInternal(Event* event) override;

  // The cue's display in the media element's overlay (the cue display builds these for WebVTT
  // cues): put it into `container`, restyle its timestamped parts for `time`, or take it out,
  // telling its region when `notify_region`.
  virtual void PlaceDisplayInContainer(Element* container) {}
  virtual void UpdateDisplayForTime(double time) {}
  virtual void RemoveDisplay(bool notify_region) {}
  // The cue-did-change step of the change protocol.
  virtual void EndCueChange();

  // Fields.
  const InternedString& id() const { return id_; }
  double start_time() const { return start_time_; }
  double end_time() const { return end_time_; }
  bool pause_on_exit() const { return (flags_ & kPauseOnExitFlag) != 0; }
  TextTrack* track() const { return track_; }
  void set_track(TextTrack* track);
  int32_t cue_index() const { return cue_index_; }
  void set_cue_index(int32_t index) { cue_index_ = index; }
  bool IsActive() const { return (flags_ & kActiveFlag) != 0; }
  void SetActive(bool active) {
    flags_ = active ? (flags_ | kActiveFlag) : (flags_ & ~kActiveFlag);
  }

  // The script setters. Times that are negative or equal to the current ones are ignored; the
  // bindings refuse non-finite times before they get here.
  void SetId(const InternedString& id);
  void SetStartTime(double time);
  void SetEndTime(double time);
  void SetPauseOnExit(bool pause);

  // Text-track cue order: a starts before b, or both start together and a ends later. False
  // whenever a NaN is compared.
  static bool OrdersBefore(const TextTrackCue* a, const TextTrackCue* b);

 protected:
  // Tells the track that a field is about to change (no-op without a track).
  void BeginChange();

 private:
  InternedString id_;
  double start_time_;
  double end_time_;
  TextTrack* track_ = nullptr;
  int32_t cue_index_ = -1;
  uint8_t flags_ = 0;
};

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_TEXT_TRACK_CUE_H_
