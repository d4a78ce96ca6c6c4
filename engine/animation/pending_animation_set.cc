/*
 * Takes animations with a waiting state change through their commit in one batch. Add queues an
 * animation and arranges for an Update, by the page's next frame or by the timer. Update prepares
 * the whole queue, then either starts animations at their timeline's time or parks them until
 * NotifyCompositorStarted brings a start time for their group. Both methods move the list they
 * consume into a local first, so whatever is queued again meanwhile lands in the emptied member
 * and is left for a later call.
 */
#include "engine/animation/pending_animation_set.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "engine/animation/animation.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/timelines/page_animation_driver.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"

namespace engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The task type of the set's timer.
constexpr int32_t kPendingAnimationTaskType = 2;

Document* DocumentOf(const Animation& animation) {
  return animation.timeline() != nullptr ? animation.timeline()->GetDocument() : nullptr;
}

// The category of the animation engine's trace events.
constexpr char kAnimationTraceCategory[] = "kiln.animation";

const base::TraceCategory* AnimationTraceCategory() {
  // The category is looked up once, but whether it is enabled is asked for each event, so tracing
  // can be switched on later.
  static const base::TraceCategory* const category =
      base::GetCategoryEnabled(kAnimationTraceCategory);
  return category;
}

}  // namespace

base::RecordedEventHandle BeginCompleteTraceEvent(const char* name) {
  const base::TraceCategory* category = AnimationTraceCategory();
  if (!category->IsEnabled()) return base::RecordedEventHandle();
  return base::GetTraceRecorder()->AddTraceEventNow('X', category, name, nullptr, 0, 0, nullptr,
                                                    nullptr, nullptr, nullptr, 0);
}

void EndCompleteTraceEvent(const char* name, base::RecordedEventHandle handle) {
  base::GetTraceRecorder()->SetTraceEventDuration(AnimationTraceCategory(), name, handle);
}

PendingAnimationSet::PendingAnimationSet(Document* document) : document_(document) {
  timer_.Bind([this] { OnTimer(); },
              [this]() -> base::RefPtr<base::TaskRunner> {
                if (document_ == nullptr) return nullptr;
                return DomServices::Current().html->TaskRunnerFor(*document_,
                                                                  kPendingAnimationTaskType);
              });
}

bool PendingAnimationSet::HasFrameWithView(const Animation& animation) {
  Document* document = DocumentOf(animation);
  return document != nullptr && document->frame() != nullptr &&
         PageAnimationDriverOf(*document) != nullptr;
}

double PendingAnimationSet::TimelineTimeOf(const Animation& animation) {
  if (!HasFrameWithView(animation)) return kNaN;
  return animation.timeline()->CurrentTime();
}

// Without a document the animation is still queued, but nothing is scheduled to commit it.
void PendingAnimationSet::Add(Animation* animation) {
  pending_.push_back(animation);
  if (document_ == nullptr) return;
  // A page drives the commit from its next frame; anything else from the timer.
  if (document_->frame() != nullptr && PageAnimationDriverOf(*document_) != nullptr) {
    document_->ScheduleFrameUpdate();
    return;
  }
  // One running timer is enough for any number of additions, since Update takes the whole queue.
  if (!timer_.IsActive()) timer_.Start(base::Duration(), KILN_FROM_HERE);
}

bool PendingAnimationSet::Update(const CompositedElementIdSet* ids, bool start_on_compositor) {
  std::vector<Animation*> taken = std::move(pending_);
  pending_.clear();
  // 0 and 1 are reserved: 0 means every group in NotifyCompositorStarted, and 1 marks animations
  // that already have a start time. The first update therefore uses 2, and after 4294967295 the
  // counter wraps through 0 and 1 to 2 again.
  do {
    ++group_counter_;
  } while (group_counter_ == 0 || group_counter_ == 1);
  const uint32_t group = group_counter_;

  bool started = false;
  std::vector<Animation*> starting;
  std::vector<Animation*> deferred;
  for (Animation* animation : taken) {
    const bool had_copy = animation->HasCompositorCopy();
    const uint32_t animation_group = animation->StartTimeResolved() ? 1 : group;
    if (animation->PrepareCommit(animation_group, ids, start_on_compositor)) {
      // Only a copy made by this very commit counts; an animation that already had one does not
      // make the others wait.
      if (animation->HasCompositorCopy() && !had_copy) started = true;
      if (animation->IsActivelyPlaying() && !animation->StartTimeResolved() &&
          HasFrameWithView(*animation)) {
        starting.push_back(animation);
      }
    } else {
      deferred.push_back(animation);
    }
  }
  // A second pass, because only after all are prepared is it known whether any compositor copy was
  // started. If one was, animations without a copy wait as well, so that the batch gets its start
  // time from the same report.
  for (Animation* animation : starting) {
    if (animation->StartTimeResolved()) continue;
    if (started) {
      waiting_.push_back(animation);
    } else {
      animation->OnCompositorStarted(TimelineTimeOf(*animation));
    }
  }
  for (Animation* animation : taken) animation->AfterCommit(TimelineTimeOf(*animation));
  // Requested again only after the whole batch is finished, so these go into the next update and
  // not this one.
  for (Animation* animation : deferred) animation->RequestCompositorSync(false);

  if (started) return true;
  if (waiting_.empty()) return false;
  // A waiting animation that still has a copy can expect the compositor's report, so another frame
  // is asked for. If none has, they are all started below from the current clock, in seconds:
  // 2500000 microseconds become 2.5.
  for (Animation* animation : waiting_) {
    if (animation->HasCompositorCopy()) return true;
  }
  NotifyCompositorStarted(static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6,
                          0);
  return false;
}

void PendingAnimationSet::NotifyCompositorStarted(double time, uint32_t group) {
  base::RecordedEventHandle trace = BeginCompleteTraceEvent("PendingAnimationSet::Notify");
  std::vector<Animation*> taken = std::move(waiting_);
  waiting_.clear();
  for (Animation* animation : taken) {
    if (animation->StartTimeResolved() || animation->play_state() != AnimationPlayState::kPending ||
        !HasFrameWithView(*animation)) {
      continue;
    }
    // Animations of another group go back to waiting, while those dropped above are no longer
    // tracked here: a report for group 5 leaves one of group 6 in the list.
    if (group != 0 && group != animation->compositor_group()) {
      waiting_.push_back(animation);
      continue;
    }
    auto* timeline = static_cast<DocumentTimeline*>(animation->timeline());
    // The report is in monotonic time, the animation wants timeline time: 12.5 with an origin of
    // 10 gives 2.5.
    animation->OnCompositorStarted(time - timeline->OriginTime());
  }
  EndCompleteTraceEvent("PendingAnimationSet::Notify", trace);
}

void PendingAnimationSet::OnTimer() { Update(nullptr, false); }

void PendingAnimationSet::Trace(runtime_base::GcTracer* tracer) const {
  // The lists hold plain pointers, so the collector learns of these animations only through this
  // call.
  for (Animation* animation : pending_) tracer->TraceMember(animation);
  for (Animation* animation : waiting_) tracer->TraceMember(animation);
}

}  // namespace engine
