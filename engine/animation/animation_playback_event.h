// AnimationPlaybackEvent: the finish and cancel events of an animation. It neither bubbles nor is
// cancelable, is stamped when made, and carries the animation's current time and its timeline's
// time in milliseconds (NaN, null to script, when unresolved).
//
//   AnimationPlaybackEvent* event = AnimationPlaybackEvent::Create(FinishEventType(), 1000, 1016);
//
// Collected; main thread only.

#ifndef ENGINE_ANIMATION_ANIMATION_PLAYBACK_EVENT_H_
#define ENGINE_ANIMATION_ANIMATION_PLAYBACK_EVENT_H_

#include "engine/dom/events/event.h"
#include "engine/heap/ref_string.h"

namespace engine {

class AnimationPlaybackEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  static AnimationPlaybackEvent* Create(const RefString& type, double current_time,
                                        double timeline_time);
  AnimationPlaybackEvent(const RefString& type, double current_time, double timeline_time);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "AnimationPlaybackEvent"; }

  double current_time() const { return current_time_; }
  double timeline_time() const { return timeline_time_; }

 private:
  double current_time_;
  double timeline_time_;
};

// The animation event types ("finish", "cancel").
const InternedString& FinishEventType();
const InternedString& CancelEventType();

}  // namespace engine

#endif  // ENGINE_ANIMATION_ANIMATION_PLAYBACK_EVENT_H_
