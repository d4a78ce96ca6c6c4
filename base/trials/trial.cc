/*
 * Moves a trial through its two one-way steps, settling the group and activating it. Both reach
 * into the registry, which publishes the trial's shared record under its lock.
 */
#include "base/trials/trial.h"

#include <algorithm>
#include <utility>

#include "base/activity/activity_recorder.h"
#include "base/sync/held_lock.h"
#include "base/trials/trial_record.h"
#include "base/trials/trial_registry.h"

namespace base {

Trial::Trial(std::string name, std::string preset_group_name, int32_t entropy)
    : name_(std::move(name)),
      preset_group_name_(std::move(preset_group_name)),
      boundary_(std::min(entropy, kMaxEntropy)) {}

Trial::~Trial() = default;

void Trial::SettleGroup(bool lock_held) {
  if (group_ != kNotChosen) return;
  accumulated_probability_ = total_probability_;
  // Set before GroupSettled, because publishing calls SettleGroup again and must return at the
  // check above.
  group_ = kChosenGroup;
  group_name_ = preset_group_name_.empty() ? std::to_string(kChosenGroup) : preset_group_name_;
  if (registered_) TrialRegistry::GroupSettled(lock_held, this);
}

int32_t Trial::GroupNumber() {
  SettleGroup(/*lock_held=*/false);
  if (registered_) MarkActive();
  return group_;
}

void Trial::MarkActive() {
  TrialRegistry* registry = TrialRegistry::Get();
  if (registry == nullptr) return;
  {
    HeldLock held(&registry->lock_);
    // Tested and set under the lock, so one caller alone goes on to notify.
    if (activated_.load(std::memory_order_relaxed)) return;
    // Stored before publishing, so that a record written below already carries the activated word
    // 1.
    activated_.store(true, std::memory_order_release);
    if (!enabled_) return;
    // A child's read-only segment is left as the parent wrote it.
    RecordAllocator* segment = registry->segment_.get();
    if (segment == nullptr || !segment->readonly()) {
      if (record_ref_ != 0 && segment != nullptr) {
        MarkTrialRecordActivated(segment, record_ref_);
      } else {
        registry->PublishTrialLocked(this);
      }
    }
  }
  // The lock is released by now, so the recorder and the observers are called without it.
  if (ActivityRecorder* recorder = ActivityRecorder::Get()) {
    recorder->SetProcessText(name_, group_name_);
  }
  registry->NotifyGroupFinalized(name_, group_name_);
}

}  // namespace base
