// DocumentTimeline: the timeline of one document. It turns the page's frame clock into the
// timeline's current time (seconds from the document's time origin, times its playback rate),
// knows every animation created on it (held weakly), keeps the animations that need a timing
// update (held strongly), advances them once per animation frame in creation order, and decides
// whether the next update needs a frame or can wait for a timer.
//
//   DocumentTimeline* timeline = DocumentTimeline::Of(document);    // made on first request
//   timeline->AdvanceAnimations(TimingRefreshReason::kAnimationFrame);  // once per frame
//   timeline->PlanNextTick();                                       // then: frame or timer
//
// The timeline is active while its document has a frame shown in a page (a PageAnimationDriver);
// an inactive timeline's current time is unresolved. Script sees it as document.timeline, with
// times in milliseconds. Collected object of the main thread; it lives as long as its document.

#ifndef ENGINE_ANIMATION_DOCUMENT_TIMELINE_H_
#define ENGINE_ANIMATION_DOCUMENT_TIMELINE_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/animation/compositor/platform_compositor.h"
#include "engine/animation/effects/animation_effect.h"
#include "engine/animation/pending_animation_set.h"
#include "engine/animation/timelines/animation_timeline.h"
#include "engine/dom/nodes/document_timer.h"
#include "engine/heap/pointer_hash_set.h"

namespace engine {

class Animation;
class Document;
class DocumentTimeline;
class NodeScope;
class PageAnimationDriver;

// The timeline's timer and frame requests.
class TimelineTimingService {
 public:
  explicit TimelineTimingService(DocumentTimeline* timeline);
  virtual ~TimelineTimingService() = default;

  // Starts the one-shot timer for `delay` seconds, unless it is armed to expire sooner.
  virtual void ArmTimer(double delay);
  // Asks the document's view for an animation frame.
  virtual void RequestFrame();
  void OnTimer();

  bool timer_armed() const { return timer_.IsActive(); }
  // Monotonic seconds at which the armed timer expires.
  double expiry() const { return expiry_; }
  virtual void Trace(GcTracer* tracer) const;

 private:
  DocumentTimeline* timeline_;
  DocumentTimer timer_;
  // Monotonic seconds at which the armed timer expires.
  double expiry_ = 0;
};

class DocumentTimeline final : public AnimationTimeline {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  // The time to effect change below which the next update is served on the next frame rather
  // than by a timer (seconds).
  static constexpr double kMinimumTimerDelay = 0.016;

  // The document's timeline (made on first request through the document's animation hooks).
  static DocumentTimeline* Of(Document& document);

  explicit DocumentTimeline(Document* document);
  ~DocumentTimeline() override;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // AnimationTimeline.
  double CurrentTime() override;
  void RequestFrame() override;
  void AnimationCreated(WrappableObject* animation) override;
  void AnimationMarkedStale(WrappableObject* animation) override;
  void AnimationNoLongerStale(WrappableObject* animation) override;
  Document* GetDocument() const override { return document_; }
  void AddPendingAnimation(WrappableObject* animation) override;
  // The document's animations waiting for their state change to be committed.
  PendingAnimationSet& pending_animations() { return pending_animations_; }

  // Active: the document has a frame shown in a page.
  bool IsActive() const;
  // The zero time (monotonic seconds), taken from the document's time origin on first use.
  double OriginTime() override;
  double TimelinePlaybackRate() const override { return playback_rate_; }
  // Made with the timeline while the compositor runs animations on its own thread.
  PlatformCompositorTimeline* CompositorTimeline() const override {
    return compositor_timeline_.get();
  }
  void SetCurrentTime(double seconds);
  void SetPlaybackRate(double rate);
  double playback_rate() const { return playback_rate_; }

  // The animations of the timeline whose effect is current or in effect, oldest first.
  std::vector<Animation*> ListAnimations();
  // Ticks the animations needing an update in creation order; those with no further work leave.
  void AdvanceAnimations(TimingRefreshReason reason);
  // Requests a frame or arms the timer for the soonest change of the animations needing an update.
  void PlanNextTick();
  // Whether a frame has timing work: false for an unchanged current time.
  bool HasTimingWork();
  // Compositor synchronisation for every animation.
  void MarkAllCompositorPending(bool effect_changed);
  // A style sheet of `scope` changed: every animation restyles its target when the scope holds it.
  void RestyleTargetsForScope(NodeScope& scope);

  uint32_t outdated_animation_count() const { return outdated_animation_count_; }
  uint32_t animations_needing_update_count() const { return animations_needing_update_.size(); }
  bool NeedsAnimationUpdate(const Animation* animation) const;
  TimelineTimingService* timing_service() const { return timing_service_; }
  // Tests: replaces the timing service.
  void set_timing_service_for_testing(TimelineTimingService* service) { timing_service_ = service; }

  void Trace(GcTracer* tracer) const override;

 private:
  // The frame clock's time (monotonic seconds), or NaN without a page.
  double FrameClockTime() const;
  PageAnimationDriver* Driver() const;

  Document* document_;
  PendingAnimationSet pending_animations_;
  std::unique_ptr<PlatformCompositorTimeline> compositor_timeline_;
  double zero_time_ = 0;
  bool zero_time_taken_ = false;
  uint32_t outdated_animation_count_ = 0;
  GcPointerHashSet<Animation> animations_needing_update_;
  GcPointerHashSet<Animation> all_animations_;
  double playback_rate_ = 1;
  TimelineTimingService* timing_service_;
  double last_current_time_ = 0;
};

// Installs the factory that gives each document its timeline on first request.
void InstallDocumentTimelines();
// A page's animation frame for `document`, before the frame's events and callbacks: the
// timeline's animations are advanced (their finish and cancel events queued for this frame).
void AdvanceDocumentAnimations(Document& document);
// After them: the pending animations are committed (a start waiting for its time takes the
// frame's) and the next tick is planned.
void CommitDocumentAnimations(Document& document);

// Creates an animation of `effect` on `timeline` and plays it, swallowing play's errors; null
// without a timeline or document.
Animation* CreateAndPlayAnimation(DocumentTimeline* timeline, AnimationEffect* effect);

}  // namespace engine

#endif  // ENGINE_ANIMATION_DOCUMENT_TIMELINE_H_
