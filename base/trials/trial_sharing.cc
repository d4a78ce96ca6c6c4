// The parent and child sides of sharing trials: the shared segment, its handle on the child's
// command line, and the fallback switches.

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <utility>

#include "base/process/logging.h"
#include "base/process/memory_exhaustion.h"
#include "base/sync/held_lock.h"
#include "base/trials/feature_switchboard.h"
#include "base/trials/trial_record.h"
#include "base/trials/trial_registry.h"

namespace base {
namespace {

// The seals of the segment's memory file: its size is fixed and no new writable mapping or
// write can be made, so a child holding a read-only descriptor cannot gain write access (also
// not by reopening it). The parent's own mapping, made before sealing, stays writable.
constexpr int kSegmentSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL;

std::string ArgumentText(const CommandLine& command_line, const char* name) {
  return command_line.SwitchValueNarrow(name);
}

// The handle named by the switch's text: the C library's decimal reading (leading white space
// and a sign accepted, trailing characters ignored), in the signed 32-bit range. False for a text
// without digits or out of range.
bool ParseHandleNumber(const std::string& text, int32_t* out) {
  const char* start = text.c_str();
  char* end = nullptr;
  // strtol sets errno only on failure, so an old ERANGE left here would reject a valid number.
  errno = 0;
  long value = strtol(start, &end, 10);
  // When long has 64 bits, "4294967295" converts without ERANGE but exceeds INT32_MAX and is
  // refused here. " 7x" gives 7, while "x" leaves end at start and fails.
  if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// Whether `fd` is a segment a parent could have shared: an open, sealed memory file of the
// segment's size. Otherwise `reason` says why not.
bool IsSharedSegmentDescriptor(int32_t fd, std::string* reason) {
  // Refuses the standard streams 0 to 2 and also negative numbers, which the parser accepts: "-1"
  // gets this far and stops here.
  if (fd < 3) {
    *reason = "it is not a descriptor this process inherited";
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    *reason = "it is not an open descriptor";
    return false;
  }
  // A memory file reports itself as a regular file, so this turns away pipes, sockets and devices.
  if (!S_ISREG(info.st_mode)) {
    *reason = "it is not a shared-memory object";
    return false;
  }
  int seals = fcntl(fd, F_GET_SEALS);
  // Descriptors that do not support seals give -1. All four seals must be present; further ones do
  // no harm.
  if (seals < 0 || (seals & kSegmentSeals) != kSegmentSeals) {
    *reason = "it is not a sealed shared-memory object";
    return false;
  }
  // The mapping covers the full segment size, and touching pages past the end of a shorter file
  // would raise SIGBUS. The seals checked above keep the size from changing afterwards.
  if (static_cast<uint64_t>(info.st_size) != TrialRegistry::kSegmentSize) {
    *reason = "its size is " + std::to_string(info.st_size) + " bytes, not " +
              std::to_string(TrialRegistry::kSegmentSize);
    return false;
  }
  return true;
}

}  // namespace

// --- Parent side ---

void TrialRegistry::EnsureSharedSegment() {
  TrialRegistry* registry = Get();
  if (registry == nullptr) return;
  // Held through the whole creation, so two callers cannot both find the segment missing and
  // create it twice.
  HeldLock held(&registry->lock_);
  registry->EnsureSharedSegmentLocked();
}

void TrialRegistry::EnsureSharedSegmentLocked() {
  // An attached segment counts too, so a child that has its parent's segment does not create one
  // of its own.
  if (segment_) return;
  auto section = std::make_unique<MemorySection>();
  SectionCreateOptions options;
  options.size = kSegmentSize;
  options.share_read_only = true;
  if (!section->Create(options) || !section->MapView(0, kSegmentSize)) {
    AbortOnMemoryExhaustion(kSegmentSize);
  }
  // The section moves into the allocator on the next line, but its descriptor is still needed for
  // sealing. The pointer stays valid because the segment owns the section.
  MemorySection* raw_section = section.get();
  segment_ = std::make_unique<SectionRecordAllocator>(std::move(section), /*id=*/0, kSegmentName,
                                                      /*readonly=*/false);
  segment_->CreateUsageHistograms(kSegmentName);
  // Must follow the assignment of segment_, which publishing writes to. It gives records to the
  // trials that were forced before the segment existed.
  for (const auto& [name, trial] : trials_) PublishTrialLocked(trial.get());
  if (FeatureSwitchboard* features = FeatureSwitchboard::Instance()) {
    features->StoreInSegment(segment_.get());
  }

  // Without the seals a child could write into the segment; it then gets the switches instead.
  if (fcntl(raw_section->handle(), F_ADD_SEALS, kSegmentSeals) != 0) {
    KILN_PLOG(kLogWarning) << "the trial segment cannot be sealed; children get switches";
    // The segment stays in use in this process without a read-only handle. Later calls return at
    // the top, so sealing is not tried again.
    return;
  }
  SectionHandle readonly;
  // Gives this same process a second handle with read access only. If that fails, readonly_handle_
  // stays invalid and children get the switches, as when sealing fails.
  if (raw_section->GiveToProcess(getpid(), &readonly, /*close_self=*/false, kShareReadOnly)) {
    readonly_handle_.Set(readonly.handle);
  }
}

void TrialRegistry::InheritableHandles(std::vector<int>* out) {
  TrialRegistry* registry = Get();
  if (registry == nullptr) return;
  // Has to come before the lock is taken below, because it takes the same lock itself.
  EnsureSharedSegment();
  HeldLock held(&registry->lock_);
  if (registry->readonly_handle_.IsValid()) out->push_back(registry->readonly_handle_.Get());
}

void TrialRegistry::AddSegmentSwitch(const char* handle_switch, const char* enable_switch,
                                     const char* disable_switch, CommandLine* command_line) {
  TrialRegistry* registry = Get();
  if (registry != nullptr) {
    EnsureSharedSegment();
    // The number is copied out under the lock, so the command line is built after the lock is
    // released.
    int handle = -1;
    {
      HeldLock held(&registry->lock_);
      if (registry->readonly_handle_.IsValid()) {
        handle = registry->readonly_handle_.Get();
        registry->segment_->RecordUsage();
      }
    }
    if (handle != -1) {
      // Only a valid handle gets here, so the cast does not change the digits: descriptor 5 is
      // written as "5".
      command_line->AddSwitchAscii(handle_switch, std::to_string(static_cast<uint32_t>(handle)));
      return;
    }
  }
  // Reached without a registry as well; then only the feature lists can be written.
  AppendTrialStateSwitches(enable_switch, disable_switch, command_line);
}

void AppendTrialStateSwitches(const char* enable_switch, const char* disable_switch,
                              CommandLine* command_line) {
  // The feature list does not depend on the registry, so its switches are written even when there
  // is none.
  if (FeatureSwitchboard* features = FeatureSwitchboard::Instance()) {
    std::string enable_list;
    std::string disable_list;
    features->ListSettingsAsText(&enable_list, &disable_list);
    if (!enable_list.empty()) command_line->AddSwitchAscii(enable_switch, enable_list);
    if (!disable_list.empty()) command_line->AddSwitchAscii(disable_switch, disable_list);
  }
  if (TrialRegistry::Get() != nullptr) {
    std::string states;
    TrialRegistry::WriteStatesText(&states);
    if (!states.empty()) command_line->AddSwitchAscii(kTrialStatesSwitch, states);
  }
}

// --- Child side ---

void TrialRegistry::LoadTrialsFromParent(const CommandLine& command_line,
                                         const char* handle_switch) {
  TrialRegistry* registry = Get();
  if (registry == nullptr) return;
  {
    HeldLock held(&registry->lock_);
    // Set before any switch is looked at, so it is true even when the parent passed nothing or the
    // handle is refused.
    registry->loaded_from_parent_ = true;
  }
  if (command_line.ContainsSwitch(handle_switch)) {
    const std::string text = ArgumentText(command_line, handle_switch);
    int32_t handle = 0;
    std::string reason;
    if (!ParseHandleNumber(text, &handle)) {
      KILN_LOG(kLogError) << "trial segment switch ignored: \"" << text
                          << "\" is not a descriptor number";
    } else if (!IsSharedSegmentDescriptor(handle, &reason)) {
      KILN_LOG(kLogError) << "trial segment switch ignored: descriptor " << handle << ": "
                          << reason;
    } else {
      AttachSegmentHandle(SectionHandle(handle, static_cast<uint32_t>(getpid())));
    }
  }
  // Read whatever became of the handle, so a refused descriptor does not keep the states text from
  // being loaded.
  if (command_line.ContainsSwitch(kTrialStatesSwitch)) {
    LoadTrialsFromText(ArgumentText(command_line, kTrialStatesSwitch), {});
  }
}

bool TrialRegistry::AttachSegmentHandle(const SectionHandle& handle) {
  auto section = std::make_unique<MemorySection>(handle, /*read_only=*/true);
  if (!section->MapView(0, kSegmentSize)) AbortOnMemoryExhaustion(kSegmentSize);
  // Once mapped, the section belongs to the segment that AttachSegment installs.
  return AttachSegment(std::move(section));
}

bool TrialRegistry::AttachSegment(std::unique_ptr<MemorySection> section) {
  TrialRegistry* registry = Get();
  if (registry == nullptr) return false;
  auto segment = std::make_unique<SectionRecordAllocator>(std::move(section), /*id=*/0, "",
                                                          /*readonly=*/true);
  const SectionRecordAllocator* records = segment.get();
  {
    HeldLock held(&registry->lock_);
    // Installed before the walk and left in place even if the walk fails, so feature overrides are
    // then still read from this segment. The lock is released before the walk, because the loop
    // takes it again for each record.
    registry->segment_ = std::move(segment);
  }
  RecordAllocator::Iterator walk(records);
  for (RecordAllocator::Reference ref = walk.NextOfType(kTrialRecordType); ref != 0;
       ref = walk.NextOfType(kTrialRecordType)) {
    std::string name;
    std::string group;
    // Stopping here undoes nothing: trials made from earlier records stay registered.
    if (!ReadTrialRecordNames(*records, ref, &name, &group)) return false;
    RefPtr<Trial> trial = ForceTrial(name, group);
    if (!trial) return false;
    {
      HeldLock held(&registry->lock_);
      // Links the trial to the parent's record, from which its parameters can later be read.
      trial->record_ref_ = ref;
    }
    // Only trials the parent had activated are activated here; the others stay inactive until this
    // process uses them. MarkActive tells this process's observers as well.
    if (IsTrialRecordActivated(*records, ref)) {
      trial->SettleGroup(/*lock_held=*/false);
      if (trial->registered()) trial->MarkActive();
    }
  }
  return true;
}

void TrialRegistry::LoadFeatureOverrides(const CommandLine& command_line, const char* enable_switch,
                                         const char* disable_switch,
                                         FeatureSwitchboard* switchboard) {
  if (TrialRegistry* registry = Get()) {
    const RecordAllocator* segment = nullptr;
    {
      HeldLock held(&registry->lock_);
      segment = registry->segment_.get();
    }
    if (segment != nullptr) {
      // The segment replaces the switches altogether: with one attached, the two lists on the
      // command line are not read.
      switchboard->LoadFromSegment(*segment);
      return;
    }
  }
  // The first setting of a feature stands: with "x" in both lists, this call disables it and the
  // enabling call below does not change that.
  switchboard->RegisterFeatureOverrides(ArgumentText(command_line, disable_switch),
                                        kFeatureDisable);
  switchboard->RegisterFeatureOverrides(ArgumentText(command_line, enable_switch), kFeatureEnable);
  switchboard->set_initialized_from_command_line(true);
}

void TrialRegistry::ParentActiveGroups(const CommandLine& command_line,
                                       std::vector<ActiveTrialGroup>* out) {
  const RecordAllocator* segment = nullptr;
  if (TrialRegistry* registry = Get()) {
    HeldLock held(&registry->lock_);
    segment = registry->segment_.get();
  }
  if (segment == nullptr) {
    // Also the path taken without a registry, so the parent's groups can be read from the command
    // line before one exists.
    ActiveGroupsInStatesText(ArgumentText(command_line, kTrialStatesSwitch), out);
    return;
  }
  RecordAllocator::Iterator walk(segment);
  for (RecordAllocator::Reference ref = walk.NextOfType(kTrialRecordType); ref != 0;
       ref = walk.NextOfType(kTrialRecordType)) {
    std::string name;
    std::string group;
    // The activated word is tested first, so the names of inactive records are not read. A
    // malformed record is skipped here, whereas in AttachSegment it ends the walk.
    if (IsTrialRecordActivated(*segment, ref) &&
        ReadTrialRecordNames(*segment, ref, &name, &group)) {
      out->push_back({std::move(name), std::move(group)});
    }
  }
}

}  // namespace base
