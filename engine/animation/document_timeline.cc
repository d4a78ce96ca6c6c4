/*
 * Two pointer sets carry the work: one of all animations, used to broadcast changes such as a
 * moved zero time, and one of animations with timing work, filled when an animation is marked
 * stale and thinned when its tick returns false. The current time is not stored but derived from
 * the frame clock, zero time and playback rate, so moving the timeline means rewriting the zero
 * time. In a frame, AdvanceDocumentAnimations must run before CommitDocumentAnimations, which
 * plans from the set the advance left behind. Planning ends in a frame request or in a timer whose
 * expiry requests one.
 */
#include "engine/animation/document_timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/check/check.h"
#include "engine/animation/animation.h"
#include "engine/animation/timelines/page_animation_driver.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The largest number of animations one advance copies out.
constexpr uint32_t kMaximumAdvancedAnimations = 16777216;
// The longest delay the timer is armed for (seconds).
constexpr double kLongestTimerDelay = 86400;
// The task type of the timeline's timer.
constexpr int32_t kTimelineTimerTaskType = 2;

double MonotonicSeconds() {
  return static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6;
}

// NaN never equals itself, so without the second test an inactive timeline would look as if its
// time changed at each check in HasTimingWork.
bool TimesEqual(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Unchecked downcast: objects handed in through the AnimationTimeline interface must be
// animations.
Animation* AsAnimation(WrappableObject* object) { return static_cast<Animation*>(object); }

}  // namespace

TimelineTimingService::TimelineTimingService(DocumentTimeline* timeline) : timeline_(timeline) {
  // The task runner is looked up through the document when the callback runs, not captured here,
  // because the document may have lost its frame by then; null stands for that case.
  timer_.Bind([this] { OnTimer(); },
              [this]() -> base::RefPtr<base::TaskRunner> {
                Document* document = timeline_->GetDocument();
                if (document == nullptr || document->frame() == nullptr) return nullptr;
                return DomServices::Current().html->TaskRunnerFor(*document,
                                                                  kTimelineTimerTaskType);
              });
}

void TimelineTimingService::ArmTimer(double delay) {
  // Page timing can ask for any delay: an unresolved one is served at once, a huge one waits a
  // day at most (the timer then plans again).
  if (std::isnan(delay) || delay < 0) delay = 0;
  delay = std::min(delay, kLongestTimerDelay);
  const double now = MonotonicSeconds();
  // With now at 100, a delay of 5 and an expiry of 103, 3 seconds remain and the timer is kept;
  // with an expiry of 110 it is started again to expire at 105.
  if (timer_.IsActive() && expiry_ - now < delay) return;  // an earlier expiry stays
  expiry_ = now + delay;
  // The bounds applied above keep this conversion defined: NaN has no integer value, and one day
  // is only 8.64e10 microseconds.
  timer_.Start(base::Duration::FromMicroseconds(static_cast<int64_t>(delay * 1e6)), KILN_FROM_HERE);
}

void TimelineTimingService::RequestFrame() {
  Document* document = timeline_->GetDocument();
  if (document != nullptr && document->frame() != nullptr) document->ScheduleFrameUpdate();
}

// Goes through the timeline rather than calling its own RequestFrame, so a timing service put in
// place of this one receives the request.
void TimelineTimingService::OnTimer() { timeline_->timing_service()->RequestFrame(); }

void TimelineTimingService::Trace(GcTracer* tracer) const { tracer->TraceMember(timeline_); }

// The cast holds because the factory set by InstallDocumentTimelines makes DocumentTimeline
// objects; it has to be installed before the first request.
DocumentTimeline* DocumentTimeline::Of(Document& document) {
  return static_cast<DocumentTimeline*>(document.EnsureAnimationTimeline());
}

DocumentTimeline::DocumentTimeline(Document* document)
    : document_(document),
      pending_animations_(document),
      timing_service_(MakeGarbageCollected<TimelineTimingService>(this)) {
  if (PlatformCompositor::Get().RunsOnCompositorThread()) {
    compositor_timeline_ = std::make_unique<PlatformCompositorTimeline>();
  }
}

DocumentTimeline::~DocumentTimeline() = default;

// Looked up on each call and not cached, so the timeline becomes active or inactive as soon as the
// document gains or loses its page.
PageAnimationDriver* DocumentTimeline::Driver() const {
  if (document_ == nullptr || document_->frame() == nullptr) return nullptr;
  return PageAnimationDriverOf(*document_);
}

bool DocumentTimeline::IsActive() const { return Driver() != nullptr; }

double DocumentTimeline::FrameClockTime() const {
  PageAnimationDriver* driver = Driver();
  return driver != nullptr ? driver->frame_clock().Now() : kNaN;
}

// Until a page is there the initial 0 is returned without being latched, so a later call can still
// take the creation time. Once latched, here or by a setter, the creation time no longer overrides
// it.
double DocumentTimeline::OriginTime() {
  if (!zero_time_taken_ && document_ != nullptr && document_->frame() != nullptr &&
      Driver() != nullptr) {
    // The document's time origin (its window's clock counts from it too).
    zero_time_ = document_->creation_time();
    zero_time_taken_ = true;
  }
  return zero_time_;
}

double DocumentTimeline::CurrentTime() {
  if (!IsActive()) return kNaN;
  // At rate 0 the zero time holds the frozen current time itself, because dividing by the rate to
  // find an origin is impossible; both setters store it that way.
  if (playback_rate_ == 0) return OriginTime();
  const double origin = OriginTime();
  return (FrameClockTime() - origin) * playback_rate_;
}

void DocumentTimeline::SetCurrentTime(double seconds) {
  if (!IsActive()) return;
  // Solves CurrentTime for the origin: with the clock at 14, rate 2 and a wanted time of 6, the
  // zero time becomes 11, and (14 - 11) * 2 gives 6 again.
  zero_time_ = playback_rate_ == 0 ? seconds : FrameClockTime() - seconds / playback_rate_;
  zero_time_taken_ = true;
  all_animations_.ForEach([](const auto& bucket) { AsAnimation(bucket.key)->MarkStale(); });
  MarkAllCompositorPending(true);
}

// Keeps the current time continuous across the change, so unlike SetCurrentTime it marks no
// animation stale. With the clock at 14 and the origin at 10, going from rate 1 to 2 keeps time 4
// by moving the origin to 12.
void DocumentTimeline::SetPlaybackRate(double rate) {
  if (!IsActive()) return;
  // Must be read before the rate is assigned; afterwards it would combine the new rate with the
  // old origin.
  const double current = CurrentTime();
  playback_rate_ = rate;
  zero_time_ = rate == 0 ? current : FrameClockTime() - current / rate;
  zero_time_taken_ = true;
  MarkAllCompositorPending(true);
}

void DocumentTimeline::RequestFrame() { timing_service_->RequestFrame(); }

void DocumentTimeline::AnimationCreated(WrappableObject* animation) {
  PointerHashSetInsert(all_animations_, AsAnimation(animation));
}

void DocumentTimeline::AnimationMarkedStale(WrappableObject* animation) {
  // Counts calls, while the set below ignores duplicates, so the two sizes need not agree.
  ++outdated_animation_count_;
  PointerHashSetInsert(animations_needing_update_, AsAnimation(animation));
  PageAnimationDriver* driver = Driver();
  if (driver != nullptr && !driver->servicing_animations()) timing_service_->RequestFrame();
}

// Only the counter falls; the animation stays in the update set until a tick reports no further
// work. The test keeps the unsigned counter from wrapping below zero.
void DocumentTimeline::AnimationNoLongerStale(WrappableObject*) {
  if (outdated_animation_count_ > 0) --outdated_animation_count_;
}

void DocumentTimeline::AddPendingAnimation(WrappableObject* animation) {
  pending_animations_.Add(AsAnimation(animation));
}

bool DocumentTimeline::NeedsAnimationUpdate(const Animation* animation) const {
  return animations_needing_update_.Contains(const_cast<Animation*>(animation));
}

std::vector<Animation*> DocumentTimeline::ListAnimations() {
  std::vector<Animation*> list;
  all_animations_.ForEach([&list](const auto& bucket) {
    Animation* animation = AsAnimation(bucket.key);
    if (animation->effect() == nullptr) return;
    // FreshTiming may tick an outdated animation during this walk, so the list reflects present
    // timing, not that of the last frame.
    const CachedEffectTiming& timing = animation->effect()->FreshTiming();
    if (timing.is_current || timing.is_in_effect) list.push_back(animation);
  });
  std::sort(list.begin(), list.end(), [](const Animation* a, const Animation* b) {
    return a->sequence_number() < b->sequence_number();
  });
  return list;
}

void DocumentTimeline::AdvanceAnimations(TimingRefreshReason reason) {
  // Recorded so that HasTimingWork reports nothing more to do until the time moves again.
  last_current_time_ = CurrentTime();
  const uint32_t count = animations_needing_update_.size();
  KILN_CHECK(count <= kMaximumAdvancedAnimations, "too many animations to advance");
  // Ticks run over a copy because the set changes meanwhile: finished animations are removed below
  // and newly stale ones inserted. The latter wait for the next advance.
  std::vector<Animation*> animations;
  animations.reserve(count);
  animations_needing_update_.ForEach(
      [&animations](const auto& bucket) { animations.push_back(AsAnimation(bucket.key)); });
  std::sort(animations.begin(), animations.end(), [](const Animation* a, const Animation* b) {
    return a->sequence_number() < b->sequence_number();
  });
  for (Animation* animation : animations) {
    if (!animation->Tick(reason)) PointerHashSetRemove(animations_needing_update_, animation);
  }
}

// An empty set leaves the soonest change at infinity and plans nothing. A change 0.01 seconds away
// requests a frame; one 0.5 seconds away arms the timer for 0.484, so the frame is requested
// shortly before the change is due.
void DocumentTimeline::PlanNextTick() {
  double soonest = kInfinity;
  animations_needing_update_.ForEach([&soonest](const auto& bucket) {
    soonest = std::min(soonest, AsAnimation(bucket.key)->TimeToNextChange());
  });
  if (std::isnan(soonest) || soonest < kMinimumTimerDelay) {
    timing_service_->RequestFrame();
  } else if (soonest != kInfinity) {
    timing_service_->ArmTimer(soonest - kMinimumTimerDelay);
  }
}

bool DocumentTimeline::HasTimingWork() {
  const double current = CurrentTime();
  if (TimesEqual(current, last_current_time_)) return false;
  // The recorded time is left alone here, so the answer stays true until AdvanceAnimations has
  // run.
  if (animations_needing_update_.size() != 0) return true;
  last_current_time_ = current;
  return false;
}

void DocumentTimeline::MarkAllCompositorPending(bool effect_changed) {
  all_animations_.ForEach([effect_changed](const auto& bucket) {
    AsAnimation(bucket.key)->RequestCompositorSync(effect_changed);
  });
}

void DocumentTimeline::RestyleTargetsForScope(NodeScope& scope) {
  all_animations_.ForEach(
      [&scope](const auto& bucket) { AsAnimation(bucket.key)->RestyleTargetForScope(scope); });
}

void DocumentTimeline::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  tracer->TraceMember(timing_service_);
  // This set is traced strongly, so an animation with timing work left survives even if script
  // dropped it; the set of all animations alone keeps nothing alive.
  TraceHashTableBacking(animations_needing_update_, tracer);
  TraceWeakTable(all_animations_, tracer);
  pending_animations_.Trace(tracer);
  AnimationTimeline::Trace(tracer);
}

void InstallDocumentTimelines() {
  Document::SetAnimationTimelineFactory([](Document& document) -> WrappableObject* {
    return MakeGarbageCollected<DocumentTimeline>(&document);
  });
}

void AdvanceDocumentAnimations(Document& document) {
  // Reads the existing timeline instead of calling Of, so a frame does not create one for a
  // document that never asked.
  auto* timeline = static_cast<DocumentTimeline*>(document.animation_timeline());
  if (timeline == nullptr) return;
  PageAnimationDriver* driver = PageAnimationDriverOf(document);
  // Animations marked stale while they are serviced ask for no further frame: planning does.
  if (driver != nullptr) driver->set_servicing_animations(true);
  timeline->AdvanceAnimations(TimingRefreshReason::kAnimationFrame);
  // Cleared before the microtasks run, so a promise reaction that marks an animation stale can
  // request a frame again.
  if (driver != nullptr) driver->set_servicing_animations(false);
  // The reactions to the promises the update settled run before the frame's events.
  if (v8::Isolate* isolate = v8::Isolate::GetCurrent()) PerformMicrotaskCheckpoint(isolate);
}

void CommitDocumentAnimations(Document& document) {
  auto* timeline = static_cast<DocumentTimeline*>(document.animation_timeline());
  if (timeline == nullptr) return;
  if (timeline->pending_animations().Update(nullptr, true)) timeline->RequestFrame();
  // Planned after the commit, since an animation that has just started can bring the next change
  // closer.
  timeline->PlanNextTick();
  if (v8::Isolate* isolate = v8::Isolate::GetCurrent()) PerformMicrotaskCheckpoint(isolate);
}

// The animation is returned even when Play reports an error; only a missing timeline or document
// gives null.
Animation* CreateAndPlayAnimation(DocumentTimeline* timeline, AnimationEffect* effect) {
  if (timeline == nullptr || timeline->GetDocument() == nullptr) return nullptr;
  Animation* animation = Animation::CreateOnTimeline(effect, timeline);
  SilentBindingErrorState errors(nullptr);
  animation->Play(&errors);
  return animation;
}

}  // namespace engine
