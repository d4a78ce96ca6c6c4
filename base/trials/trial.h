// Trial: one named switch of behaviour with its chosen group, shared by the registry and the code
// that asks about it.
//
//   base::RefPtr<base::Trial> trial = base::TrialRegistry::ForceTrial("Layout", "Wide");
//   if (trial && trial->GroupNumber() == 0) ...   // settles and activates it
//   trial->group_name();                           // "Wide"
//
// A trial is created by `TrialRegistry::ForceTrial` with its group given. Its group moves once
// from unchosen (-1) to chosen (0, with the group name); independently it is activated once,
// which records the group in the activity recorder, marks the trial's shared record and tells
// the registry's observers. Flags change under the registry's lock, except the group choice made
// by a creator that does not hold it (it touches only this trial). Any thread may ask.

#ifndef BASE_TRIALS_TRIAL_H_
#define BASE_TRIALS_TRIAL_H_

#include <stdint.h>

#include <atomic>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/metrics/record_allocator.h"

namespace base {

class TrialRegistry;

class Trial : public RefCountedObject {
 public:
  // The group number of a trial whose group is not chosen yet, and of a chosen one.
  static constexpr int32_t kNotChosen = -1;
  static constexpr int32_t kChosenGroup = 0;

  Trial(const Trial&) = delete;
  Trial& operator=(const Trial&) = delete;

  // Chooses the group when none is chosen: group 0, named by the preset group name (or "0" when
  // that is empty). A registered trial then gets its shared record; `lock_held` tells whether
  // the caller holds the registry's lock.
  void SettleGroup(bool lock_held);
  // Settles the group, activates a registered trial, and gives the group number.
  int32_t GroupNumber();
  // Activates the trial once (nothing without a registry or when it is active already).
  void MarkActive();

  const std::string& name() const { return name_; }
  const std::string& preset_group_name() const { return preset_group_name_; }
  // Empty until the group is chosen.
  const std::string& group_name() const { return group_name_; }
  int32_t group() const { return group_; }
  bool enabled() const { return enabled_; }
  bool forced() const { return forced_; }
  bool activated() const { return activated_.load(std::memory_order_acquire); }
  bool registered() const { return registered_; }
  RecordAllocator::Reference record_ref() const { return record_ref_; }

 private:
  friend class TrialRegistry;

  // A trial whose group is taken from `preset_group_name`; `entropy` (capped at 99) sets the
  // boundary of a probability choice that these trials never make.
  Trial(std::string name, std::string preset_group_name, int32_t entropy);
  ~Trial() override;

  static constexpr int32_t kTotalProbability = 100;
  static constexpr int32_t kMaxEntropy = 99;

  std::string name_;
  std::string preset_group_name_;
  int32_t group_ = kNotChosen;
  std::string group_name_;
  bool enabled_ = true;
  bool forced_ = false;
  // Read without the lock by those who ask; written under it.
  std::atomic<bool> activated_{false};
  bool registered_ = false;
  RecordAllocator::Reference record_ref_ = 0;

  // Bookkeeping of a choice by probability; only the total is read.
  int32_t total_probability_ = kTotalProbability;
  int32_t accumulated_probability_ = 0;
  [[maybe_unused]] int32_t next_group_number_ = 1;
  [[maybe_unused]] int32_t boundary_ = 0;
};

}  // namespace base

#endif  // BASE_TRIALS_TRIAL_H_
