// AnimationTimeline: what an animation needs of the timeline it plays on: its current time, a
// frame when something changed, and the registration of animations created on it and marked
// stale. The document timeline implements it; tests use their own.
//
//   double now = timeline->TimeOrZero();          // seconds; an unresolved time reads as 0
//   timeline->AnimationMarkedStale(animation);     // counted, and serviced on the next frame
//
// The animations are passed as the collected objects they are (the animation layer sits above
// this one). Collected objects of the main thread.

#ifndef ENGINE_ANIMATION_TIMELINES_ANIMATION_TIMELINE_H_
#define ENGINE_ANIMATION_TIMELINES_ANIMATION_TIMELINE_H_

#include <cmath>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class Document;
class PlatformCompositorTimeline;

class AnimationTimeline : public WrappableObject {
 public:
  // Seconds; NaN while the timeline is inactive.
  virtual double CurrentTime() = 0;
  // Asks for an animation frame.
  virtual void RequestFrame() = 0;
  // An animation was created on this timeline.
  virtual void AnimationCreated(WrappableObject* animation) = 0;
  // An animation was marked stale: it needs a timing update on the next frame.
  virtual void AnimationMarkedStale(WrappableObject* animation) = 0;
  // A stale animation was brought up to date outside the timeline's own servicing.
  virtual void AnimationNoLongerStale(WrappableObject* animation) = 0;

  // The document the timeline belongs to (null for timelines of no document).
  virtual Document* GetDocument() const { return nullptr; }
  // The animation needs its start or pause to be committed at the next frame (the document's
  // pending animations); timelines of no document ignore it.
  virtual void AddPendingAnimation(WrappableObject* animation) {}
  // The monotonic time (seconds) of the timeline's zero; 0 for timelines of no document.
  virtual double OriginTime() { return 0; }
  // How fast the timeline's time runs against the frame clock.
  virtual double TimelinePlaybackRate() const { return 1; }
  // The timeline's counterpart on the compositor, or null (then animations attach to none).
  virtual PlatformCompositorTimeline* CompositorTimeline() const { return nullptr; }

  double TimeOrZero() {
    double time = CurrentTime();
    return std::isnan(time) ? 0 : time;
  }
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_TIMELINES_ANIMATION_TIMELINE_H_
