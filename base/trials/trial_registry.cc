/*
 * Owns the process's trials by name and shares them with child processes through a text or a
 * segment. ForceTrial creates a trial, registers it and settles its group, and settling leads back
 * here to publish its record. The static methods find the one registry through an atomic pointer
 * and do little or nothing when there is none. One lock guards the trial map and the publishing of
 * records, so code already holding it must settle trials with lock_held set to true.
 */
#include "base/trials/trial_registry.h"

#include <atomic>
#include <utility>

#include "base/check/check.h"
#include "base/sync/held_lock.h"
#include "base/trials/trial_record.h"

namespace base {
namespace {

std::atomic<TrialRegistry*> g_registry{nullptr};
std::atomic<bool> g_registered_without_registry{false};

// The line the notification of an activation is posted from, as the observers see it.
constexpr int32_t kNotificationLine = 996;

}  // namespace

TrialRegistry::TrialRegistry(std::unique_ptr<TrialEntropySource> entropy_source)
    : entropy_source_(std::move(entropy_source)),
      observers_(MakeRefCounted<CrossThreadObserverRoster<Observer>>(
          /*existing_only=*/true)) {
  TrialRegistry* expected = nullptr;
  // The exchange succeeds only from null, so an earlier registry must be destroyed before another
  // is built.
  KILN_CHECK(g_registry.compare_exchange_strong(expected, this, std::memory_order_acq_rel),
             "a second trial registry while one exists");
}

TrialRegistry::~TrialRegistry() {
  {
    HeldLock held(&lock_);
    // Dropping the map releases only the registry's references; a trial that a caller still holds
    // lives on.
    trials_.clear();
  }
  // Cleared before the members are released, so that a call starting later finds no registry.
  g_registry.store(nullptr, std::memory_order_release);
  segment_.reset();
  readonly_handle_.Close();
  observers_.Reset();
  entropy_source_.reset();
}

TrialRegistry* TrialRegistry::Get() { return g_registry.load(std::memory_order_acquire); }

bool TrialRegistry::RegisteredWithoutRegistry() {
  return g_registered_without_registry.load(std::memory_order_relaxed);
}

void TrialRegistry::Register(Trial* trial) {
  TrialRegistry* registry = Get();
  if (registry == nullptr) {
    // The trial stays unregistered: SettleGroup will not publish it and GroupNumber will not
    // activate it.
    g_registered_without_registry.store(true, std::memory_order_relaxed);
    return;
  }
  HeldLock held(&registry->lock_);
  // Checked under the same lock as the insertion, so two threads cannot both add one name.
  KILN_CHECK(registry->trials_.count(trial->name()) == 0, "two trials of one name");
  trial->registered_ = true;
  registry->trials_.emplace(trial->name(), RefPtr<Trial>(trial));
}

RefPtr<Trial> TrialRegistry::Find(StringSpan name) {
  TrialRegistry* registry = Get();
  if (registry == nullptr) return nullptr;
  HeldLock held(&registry->lock_);
  auto found = registry->trials_.find(std::string_view(name));
  return found == registry->trials_.end() ? nullptr : found->second;
}

RefPtr<Trial> TrialRegistry::ForceTrial(StringSpan name, StringSpan group_name) {
  if (name.empty() || group_name.empty() || Get() == nullptr) return nullptr;
  if (RefPtr<Trial> existing = Find(name)) {
    // Forcing the same group again returns the existing trial, while a different group gives null
    // and leaves the first choice in place.
    if (existing->group_name() == std::string_view(group_name)) return existing;
    return nullptr;
  }
  RefPtr<Trial> trial(new Trial(name.ToString(), group_name.ToString(), /*entropy=*/0));
  // Registration comes before settling, because SettleGroup publishes a record only for a
  // registered trial.
  Register(trial.get());
  if (!trial->forced_) {
    trial->SettleGroup(/*lock_held=*/false);
    trial->forced_ = true;
  }
  return trial;
}

void TrialRegistry::GroupSettled(bool lock_held, Trial* trial) {
  TrialRegistry* registry = Get();
  if (registry == nullptr) return;
  // The caller's lock is used as it is; taking it a second time on the same thread would block.
  if (lock_held) {
    registry->PublishTrialLocked(trial);
    return;
  }
  HeldLock held(&registry->lock_);
  registry->PublishTrialLocked(trial);
}

std::string TrialRegistry::GroupNameOf(StringSpan trial_name) {
  RefPtr<Trial> trial = Find(trial_name);
  if (!trial) return std::string();
  // Called for its effect: asking for the group name activates the trial.
  trial->GroupNumber();
  return trial->group_name();
}

void TrialRegistry::AddObserver(Observer* observer) {
  if (TrialRegistry* registry = Get()) registry->observers_->AddObserver(observer);
}

void TrialRegistry::RemoveObserver(Observer* observer) {
  if (TrialRegistry* registry = Get()) registry->observers_->RemoveObserver(observer);
}

void TrialRegistry::NotifyGroupFinalized(const std::string& trial_name,
                                         const std::string& group_name) {
  observers_->Notify(CodeLocation(__func__, __FILE__, kNotificationLine, GetCallerAddress()),
                     &Observer::OnTrialGroupFinalized, trial_name, group_name);
}

void TrialRegistry::WriteStatesText(std::string* out) {
  TrialRegistry* registry = Get();
  if (registry == nullptr) return;
  HeldLock held(&registry->lock_);
  for (const auto& [name, trial] : registry->trials_) {
    if (!trial->enabled()) continue;
    // The lock is held here, and settling first ensures that the entry has a group name.
    trial->SettleGroup(/*lock_held=*/true);
    AppendTrialStateEntry(trial->name(), trial->group_name(), trial->activated(), out);
  }
}

void TrialRegistry::ActiveGroups(std::vector<ActiveTrialGroup>* out) {
  TrialRegistry* registry = Get();
  if (registry == nullptr) return;
  HeldLock held(&registry->lock_);
  for (const auto& [name, trial] : registry->trials_) {
    if (trial->activated() && trial->enabled()) {
      out->push_back({trial->name(), trial->group_name()});
    }
  }
}

bool TrialRegistry::LoadTrialsFromText(StringSpan text, const std::set<std::string>& ignored) {
  if (text.empty() || Get() == nullptr) return true;
  std::vector<TrialStateEntry> entries;
  if (!SplitTrialStatesText(text, &entries)) return false;
  for (const TrialStateEntry& entry : entries) {
    if (ignored.count(entry.trial_name.ToString()) != 0) continue;
    RefPtr<Trial> trial = ForceTrial(entry.trial_name, entry.group_name);
    // A name already forced to another group ends the load here, with the trials from earlier
    // entries kept.
    if (!trial) return false;
    // Entries without the activated mark are only settled; GroupNumber also activates.
    if (entry.activated) trial->GroupNumber();
  }
  return true;
}

bool TrialRegistry::TrialParams(const Trial& trial, TrialParamMap* out) {
  TrialRegistry* registry = Get();
  if (registry == nullptr) return false;
  HeldLock held(&registry->lock_);
  // A reference of 0 means that the trial has no record.
  if (!registry->segment_ || trial.record_ref() == 0) return false;
  return ReadTrialRecordParams(*registry->segment_, trial.record_ref(), out);
}

void TrialRegistry::PublishTrialLocked(Trial* trial) {
  if (!segment_ || segment_->readonly() || !trial->enabled()) return;
  // For a registered trial not yet settled, this call comes back into PublishTrialLocked, and the
  // inner call writes the record. The reference is therefore tested afterwards, or a second record
  // would be written.
  trial->SettleGroup(/*lock_held=*/true);
  if (trial->record_ref_ != 0) return;
  TrialParamMap params;
  // The result is ignored: without stored parameters the map stays empty and the record holds just
  // the two names.
  TrialParamsRegistry::Instance()->GetParamsWithoutFallback(trial->name(), trial->group_name(),
                                                            &params);
  // When the segment is full this stores 0, so a later publish, such as the one on activation,
  // tries again.
  trial->record_ref_ = WriteTrialRecord(segment_.get(), trial->name(), trial->group_name(), params,
                                        trial->activated());
}

}  // namespace base
