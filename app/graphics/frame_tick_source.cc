/*
 * Decides when each observer gets a tick and which numbers, times and type that tick carries. The
 * two timer-driven sources own their timer, act as its client and number their own ticks, while
 * the external source forwards the ticks handed to it and uses ObserverAckTracker to learn when
 * the frame is done. What an observer last used, remembered by FrameTickObserverBase, lets the
 * delay-based and external sources skip ticks it has no need of. Observers may call back into a
 * source from OnTick, so state is updated before they are called.
 */
#include "app/graphics/frame_tick_source.h"

#include <algorithm>
#include <atomic>

namespace app {
namespace {

// Starting at 1 keeps early ids apart from the 0 in default FrameTickArgs. Relaxed order is enough
// because only the uniqueness of the number matters.
std::atomic<uint32_t> g_next_source_id{1};

FrameTickObserverSet MakeObserverSet() {
  FrameTickObserverSet set(8);
  set.max_load_factor(1.0f);
  return set;
}

}  // namespace

void FrameTickObserverBase::OnTick(const FrameTickArgs& args) {
  // The stored args change only after the subclass returns true, so during OnTickDerived
  // LastUsedArgs still gives the previous tick, and a dropped tick leaves it untouched.
  if (OnTickDerived(args)) {
    last_used_args_ = args;
  } else {
    ++dropped_tick_count_;
  }
}

FrameTickSource::FrameTickSource()
    : source_id_(g_next_source_id.fetch_add(1, std::memory_order_relaxed)) {}

// Back to back.

BackToBackTickSource::BackToBackTickSource(std::unique_ptr<DelayBasedTickTimer> timer)
    : timer_(std::move(timer)), observers_(MakeObserverSet()), pending_(MakeObserverSet()) {
  timer_->client = this;
  timer_->interval = base::Duration();
  timer_->timebase = base::MonotonicTime();
}

BackToBackTickSource::~BackToBackTickSource() { timer_->client = nullptr; }

void BackToBackTickSource::AddObserver(FrameTickObserver* observer) {
  observers_.insert(observer);
  pending_.insert(observer);
  observer->OnSourcePausedChanged(false);
  timer_->SetActive(true);
}

void BackToBackTickSource::RemoveObserver(FrameTickObserver* observer) {
  observers_.erase(observer);
  pending_.erase(observer);
  // The timer follows pending_, not observers_: registered observers that have yet to finish a
  // frame need no tick, and DidFinishFrame starts the timer again for them.
  if (pending_.empty()) timer_->SetActive(false);
}

void BackToBackTickSource::DidFinishFrame(FrameTickObserver* observer, const FrameTickAck&) {
  if (!observers_.count(observer)) return;
  pending_.insert(observer);
  timer_->SetActive(true);
}

void BackToBackTickSource::OnTimerTick() {
  // Must be read before the timer is deactivated below, because deactivation resets its last tick
  // time.
  base::MonotonicTime frame_time = timer_->last_tick_time();
  FrameTickArgs args(source_id(), next_sequence_number_++, frame_time,
                     frame_time + kDefaultTickInterval, kDefaultTickInterval,
                     FrameTickType::kRegular);
  // Stopped before the observers run, so that a DidFinishFrame made from inside OnTick can switch
  // it on again and have that stay in force.
  timer_->SetActive(false);
  FrameTickObserverSet ticking = MakeObserverSet();
  // The swap leaves pending_ empty, so observers that finish during the loop are collected for the
  // next tick and do not alter the set being walked.
  ticking.swap(pending_);
  for (FrameTickObserver* observer : ticking) observer->OnTick(args);
}

// Delay based.

DelayBasedTickSource::DelayBasedTickSource(std::unique_ptr<DelayBasedTickTimer> timer)
    : timer_(std::move(timer)), observers_(MakeObserverSet()) {
  timer_->client = this;
}

DelayBasedTickSource::~DelayBasedTickSource() { timer_->client = nullptr; }

void DelayBasedTickSource::OnUpdateVSyncParameters(base::MonotonicTime timebase,
                                                   base::Duration interval) {
  if (authoritative_interval_ != base::Duration()) {
    interval = authoritative_interval_;
  } else if (interval == base::Duration()) {
    interval = kDefaultTickInterval;
  }
  // Kept so that SetAuthoritativeVSyncInterval can apply a new interval without moving the grid.
  last_timebase_ = timebase;
  timer_->timebase = timebase;
  timer_->interval = interval;
}

void DelayBasedTickSource::SetAuthoritativeVSyncInterval(base::Duration interval) {
  authoritative_interval_ = interval;
  // Passing 0 removes the override and gives kDefaultTickInterval, not the interval last reported,
  // until the next update.
  OnUpdateVSyncParameters(last_timebase_, interval);
}

bool DelayBasedTickSource::ShouldTick(const FrameTickObserver* observer,
                                      const FrameTickArgs& args) {
  FrameTickArgs used = observer->LastUsedArgs();
  // With a used tick at 12000 and an interval of 16666, the limit is 12000 + 8333 = 20333: a tick
  // at 16666 is skipped and one at 33332 is delivered.
  return !used.IsValid() || args.frame_time > used.frame_time + args.interval / 2;
}

void DelayBasedTickSource::AddObserver(FrameTickObserver* observer) {
  observers_.insert(observer);
  observer->OnSourcePausedChanged(false);
  // Activation has to come first, since an inactive timer has no useful next tick time. With the
  // next tick at 33332, the missed one is 33332 - 16666 = 16666.
  timer_->SetActive(true);
  base::MonotonicTime missed_time = timer_->next_tick_time() - timer_->interval;
  if (last_args_.IsValid() && last_args_.frame_time == missed_time &&
      last_args_.interval == timer_->interval) {
    // The same grid point keeps its sequence number, so observers joining within one interval
    // share a tick identity; a changed time or interval takes a new number.
    last_args_.type = FrameTickType::kMissed;
  } else {
    last_args_ = FrameTickArgs(source_id(), next_sequence_number_++, missed_time,
                               timer_->next_tick_time(), timer_->interval, FrameTickType::kMissed);
  }
  if (ShouldTick(observer, last_args_)) observer->OnTick(last_args_);
}

void DelayBasedTickSource::RemoveObserver(FrameTickObserver* observer) {
  observers_.erase(observer);
  if (observers_.empty()) timer_->SetActive(false);
}

void DelayBasedTickSource::OnTimerTick() {
  last_args_ = FrameTickArgs(source_id(), next_sequence_number_++, timer_->last_tick_time(),
                             timer_->next_tick_time(), timer_->interval, FrameTickType::kRegular);
  // Iterating a copy keeps the loop's iterators valid when an observer adds or removes observers
  // from OnTick.
  FrameTickObserverSet copy = observers_;
  for (FrameTickObserver* observer : copy) {
    if (ShouldTick(observer, last_args_)) observer->OnTick(last_args_);
  }
}

// Acknowledgement tracking.

void ObserverAckTracker::InsertSorted(std::vector<FrameTickObserver*>* list,
                                      FrameTickObserver* observer) {
  // Both lists stay ordered by pointer and free of duplicates, which the std::includes call in
  // AllFinished relies on.
  auto at = std::lower_bound(list->begin(), list->end(), observer);
  if (at == list->end() || *at != observer) list->insert(at, observer);
}

void ObserverAckTracker::EraseSorted(std::vector<FrameTickObserver*>* list,
                                     FrameTickObserver* observer) {
  auto at = std::lower_bound(list->begin(), list->end(), observer);
  if (at != list->end() && *at == observer) list->erase(at);
}

void ObserverAckTracker::OnSourceChanged(const FrameTickArgs& args) {
  source_id_ = args.source_id;
  sequence_number_ = args.sequence_number;
  // Numbers confirmed for the old source mean nothing for the new one, so the minimum stays at 0
  // until every observer has acknowledged again.
  for (auto& [observer, confirmed] : latest_confirmed_) confirmed = 0;
}

void ObserverAckTracker::StartTick(const FrameTickArgs& args) {
  if (args.source_id != source_id_) OnSourceChanged(args);
  sequence_number_ = args.sequence_number;
  finished_observers_.clear();
  observers_had_damage_ = false;
}

void ObserverAckTracker::OnObserverAdded(FrameTickObserver* observer) {
  InsertSorted(&observers_, observer);
  FrameTickArgs used = observer->LastUsedArgs();
  // An observer that already used the current tick joins as finished, so the open frame does not
  // wait for it.
  if (used.IsValid() && used.sequence_number == sequence_number_ && used.source_id == source_id_) {
    latest_confirmed_[observer] = sequence_number_;
    InsertSorted(&finished_observers_, observer);
  } else {
    // Joining during tick 10 records 9, which keeps the combined ack from claiming 10 on this
    // observer's behalf.
    latest_confirmed_[observer] = sequence_number_ - 1;
  }
}

void ObserverAckTracker::OnObserverFinishedFrame(FrameTickObserver* observer,
                                                 const FrameTickAck& ack) {
  if (ack.source_id != source_id_ || ack.sequence_number != sequence_number_) return;
  InsertSorted(&finished_observers_, observer);
  observers_had_damage_ |= ack.has_damage;
  uint64_t& confirmed = latest_confirmed_[observer];
  // Taking the maximum means a confirmation never moves backwards within one source.
  confirmed = std::max(confirmed, ack.latest_confirmed_sequence_number);
}

void ObserverAckTracker::OnObserverRemoved(FrameTickObserver* observer) {
  EraseSorted(&observers_, observer);
  EraseSorted(&finished_observers_, observer);
  latest_confirmed_.erase(observer);
}

uint64_t ObserverAckTracker::LatestConfirmedSequenceNumber() const {
  uint64_t latest = sequence_number_;
  for (const auto& [observer, confirmed] : latest_confirmed_) latest = std::min(latest, confirmed);
  return latest;
}

bool ObserverAckTracker::AllFinished() const {
  // With no observers this is true, so a tick that nobody listens to is finished at once.
  return std::includes(finished_observers_.begin(), finished_observers_.end(), observers_.begin(),
                       observers_.end());
}

// External.

void ExternalTickSource::AddObserver(FrameTickObserver* observer) {
  bool was_empty = observers_.empty();
  observers_.insert(observer);
  // Registered with the tracker before any tick is delivered, so an observer that finishes inside
  // OnTick is already counted.
  tracker_.OnObserverAdded(observer);
  observer->OnSourcePausedChanged(paused_);
  if (was_empty) client_->OnNeedsTicks(true);
  if (last_args_.IsValid()) {
    FrameTickArgs used = observer->LastUsedArgs();
    if (!used.IsValid() || last_args_.frame_time > used.frame_time) observer->OnTick(last_args_);
  }
}

void ExternalTickSource::RemoveObserver(FrameTickObserver* observer) {
  observers_.erase(observer);
  tracker_.OnObserverRemoved(observer);
  // The leaving observer may be the last one the frame waited for. This must precede the reset of
  // last_args_, from which FinishFrame takes the source id and sequence number.
  MaybeFinishFrame();
  if (observers_.empty()) {
    last_args_ = FrameTickArgs();
    client_->OnNeedsTicks(false);
  }
}

void ExternalTickSource::DidFinishFrame(FrameTickObserver* observer, const FrameTickAck& ack) {
  tracker_.OnObserverFinishedFrame(observer, ack);
  MaybeFinishFrame();
}

void ExternalTickSource::OnSetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  FrameTickObserverSet copy = observers_;
  for (FrameTickObserver* observer : copy) observer->OnSourcePausedChanged(paused);
}

void ExternalTickSource::OnTick(const FrameTickArgs& args) {
  // Has to run while last_args_ and the tracker still describe the old frame. If tick 12 arrives
  // while 11 is open, 11 is acknowledged with whatever was confirmed so far.
  if (frame_active_) FinishFrame();
  frame_active_ = true;
  last_args_ = args;
  // Only the stored copy is marked missed, for observers that join later; current observers
  // receive args with its own type.
  last_args_.type = FrameTickType::kMissed;
  // Must come before the loop, or acks sent from inside OnTick would be compared with the previous
  // sequence number and ignored.
  tracker_.StartTick(args);
  FrameTickObserverSet copy = observers_;
  for (FrameTickObserver* observer : copy) {
    FrameTickArgs used = observer->LastUsedArgs();
    if (!used.IsValid() || used.frame_time < args.frame_time) observer->OnTick(args);
  }
  MaybeFinishFrame();
}

void ExternalTickSource::MaybeFinishFrame() {
  if (frame_active_ && tracker_.AllFinished()) FinishFrame();
}

void ExternalTickSource::FinishFrame() {
  // Cleared before the client is called, so a call back into this source finds the frame closed
  // and does not acknowledge it twice.
  frame_active_ = false;
  client_->OnDidFinishFrame(FrameTickAck(last_args_.source_id, last_args_.sequence_number,
                                         tracker_.LatestConfirmedSequenceNumber(),
                                         tracker_.observers_had_damage()));
}

}  // namespace app
