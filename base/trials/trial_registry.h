// TrialRegistry: the process-wide registry of trials, and their sharing with child processes.
//
//   base::TrialRegistry registry(nullptr);                  // one per process, usually in main
//   base::RefPtr<base::Trial> trial = base::TrialRegistry::ForceTrial("Layout", "Wide");
//   std::string states;
//   base::TrialRegistry::WriteStatesText(&states);           // "Layout/Wide/"
//
//   // Parent, before starting a child:
//   std::vector<int> keep;
//   base::TrialRegistry::InheritableHandles(&keep);           // descriptors the child keeps
//   base::TrialRegistry::AddSegmentSwitch(kHandleSwitch, kEnable, kDisable, &child_line);
//   // Child, at start-up:
//   base::TrialRegistry::LoadTrialsFromParent(*CommandLine::OfThisProcess(), kHandleSwitch);
//   base::TrialRegistry::LoadFeatureOverrides(line, kEnable, kDisable, switchboard.get());
//
// There is at most one registry per process; the static operations act on it and do nothing
// (or give none) while there is none. Trials are kept by name, in byte-wise order, until the
// registry goes. Each trial of a writable (parent) registry has a record in a shared segment
// (base/trials/trial_record.h) that children map read-only; a child recreates the parent's
// trials from it, or from the trial-states switch when the parent could not share a segment.
// Observers are told of every activation on their own sequences, never under the lock. All
// registry state is guarded by the registry's lock, which is also held while records are
// written. Any thread may call the static operations.

#ifndef BASE_TRIALS_TRIAL_REGISTRY_H_
#define BASE_TRIALS_TRIAL_REGISTRY_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/metrics/section_record_allocator.h"
#include "base/os/owned_os_handle.h"
#include "base/process/command_line.h"
#include "base/sync/lock_word.h"
#include "base/tasks/cross_thread_observer_roster.h"
#include "base/text/string_span.h"
#include "base/trials/trial.h"
#include "base/trials/trial_params_registry.h"
#include "base/trials/trial_states_text.h"

namespace base {

class FeatureSwitchboard;

// The source of randomness a registry may own; only kept and destroyed here.
class TrialEntropySource {
 public:
  virtual ~TrialEntropySource() = default;
};

class TrialRegistry {
 public:
  // Told on its own sequence when a trial becomes active.
  class Observer {
   public:
    virtual void OnTrialGroupFinalized(const std::string& trial_name,
                                       const std::string& group_name) = 0;

   protected:
    virtual ~Observer() = default;
  };

  // The shared segment's size and the name its allocator carries.
  static constexpr uint64_t kSegmentSize = 0x20000;
  static constexpr char kSegmentName[] = "TrialSharingSegment";

  // Publishes this registry as the process's (a second live registry is a fatal trap).
  explicit TrialRegistry(std::unique_ptr<TrialEntropySource> entropy_source);
  TrialRegistry(const TrialRegistry&) = delete;
  TrialRegistry& operator=(const TrialRegistry&) = delete;
  // Releases every trial, stops being the process's registry, then destroys the segment.
  ~TrialRegistry();

  // The process's registry, or null.
  static TrialRegistry* Get();
  // True when a trial was registered while no registry existed.
  static bool RegisteredWithoutRegistry();

  // Registers `trial` (a second trial of one name is a fatal trap).
  static void Register(Trial* trial);
  static RefPtr<Trial> Find(StringSpan name);
  // The trial of that name with that group: the existing one when its group matches, none when
  // it has another group, when a text is empty or there is no registry; else a new registered
  // trial whose group is settled.
  static RefPtr<Trial> ForceTrial(StringSpan name, StringSpan group_name);
  // The group name of the trial (settled and, when registered, activated); empty without one.
  static std::string GroupNameOf(StringSpan trial_name);
  // Adds `observer` on the calling sequence (nothing on a thread without a sequenced runner).
  // An observer added while a notification is delivered does not get that notification.
  static void AddObserver(Observer* observer);
  static void RemoveObserver(Observer* observer);

  // The states of every enabled trial, appended in name order (see trial_states_text.h).
  static void WriteStatesText(std::string* out);
  // Appends every activated, enabled trial.
  static void ActiveGroups(std::vector<ActiveTrialGroup>* out);
  // Forces every trial of `text` not named in `ignored`, activating those marked. True for an
  // empty text or without a registry; false when the text does not parse (nothing is created) or
  // a trial exists with another group (the remaining entries are skipped).
  static bool LoadTrialsFromText(StringSpan text, const std::set<std::string>& ignored);
  // The parameters of the trial's record in the segment; false without a segment or record, or
  // for a malformed record.
  static bool TrialParams(const Trial& trial, TrialParamMap* out);

  // --- Sharing with child processes (parent side) ---

  // Creates the segment at the first need: records of all trials and of the installed feature
  // list, and a read-only handle for children. Failing to create the memory ends the process as
  // out of memory.
  static void EnsureSharedSegment();
  // Appends the segment's read-only handle, when there is one.
  static void InheritableHandles(std::vector<int>* out);
  // Puts the handle on `command_line` under `handle_switch`, or, without a handle, the fallback
  // switches (AppendTrialStateSwitches).
  static void AddSegmentSwitch(const char* handle_switch, const char* enable_switch,
                               const char* disable_switch, CommandLine* command_line);

  // --- Child side ---

  // Attaches the parent's segment named by `handle_switch` (a number that names no sealed
  // shared-memory descriptor of the segment's size is refused, logged, and attaches nothing),
  // then loads the trial-states switch.
  static void LoadTrialsFromParent(const CommandLine& command_line, const char* handle_switch);
  // Maps the section read-only and attaches it; a failing map ends the process as out of memory.
  static bool AttachSegmentHandle(const SectionHandle& handle);
  // Installs `section` (mapped) as the read-only segment and forces every trial of its records.
  // False when a record is malformed or names a trial that exists with another group.
  static bool AttachSegment(std::unique_ptr<MemorySection> section);
  // Fills `switchboard` from the segment when there is one, else from the two switches (disable
  // list first, so that a feature in both stays disabled).
  static void LoadFeatureOverrides(const CommandLine& command_line, const char* enable_switch,
                                   const char* disable_switch, FeatureSwitchboard* switchboard);
  // The activated groups the parent shared: from the segment, else from the trial-states switch.
  static void ParentActiveGroups(const CommandLine& command_line,
                                 std::vector<ActiveTrialGroup>* out);

  // The segment (null until created or attached) and the read-only handle (-1 when none).
  RecordAllocator* segment() const { return segment_.get(); }
  int readonly_handle() const { return readonly_handle_.IsValid() ? readonly_handle_.Get() : -1; }
  bool loaded_from_parent() const { return loaded_from_parent_; }
  // The registry's lock, for tests that check what happens under it.
  LockWord* lock_for_testing() { return &lock_; }

 private:
  friend class Trial;

  // Adds the trial's record to the segment (taking the lock unless `lock_held`).
  static void GroupSettled(bool lock_held, Trial* trial);
  // Lock held: the record of an enabled trial in a writable segment, once.
  void PublishTrialLocked(Trial* trial);
  void EnsureSharedSegmentLocked();
  void NotifyGroupFinalized(const std::string& trial_name, const std::string& group_name);

  LockWord lock_;
  std::map<std::string, RefPtr<Trial>, std::less<>> trials_;
  std::unique_ptr<TrialEntropySource> entropy_source_;
  RefPtr<CrossThreadObserverRoster<Observer>> observers_;
  std::unique_ptr<SectionRecordAllocator> segment_;
  OwnedOsHandle readonly_handle_;
  bool loaded_from_parent_ = false;
};

// The trial-states switch (the fallback carrier of the states text).
inline constexpr char kTrialStatesSwitch[] = "force-trial-group";
// The switch that names the segment's handle on the command lines of this program's children.
inline constexpr char kTrialSegmentHandleSwitch[] = "trial-segment-handle";

// The fallback: the installed feature list's two texts under their switches (enable first), then
// the registry's states text under the trial-states switch; empty texts are left out.
void AppendTrialStateSwitches(const char* enable_switch, const char* disable_switch,
                              CommandLine* command_line);

}  // namespace base

#endif  // BASE_TRIALS_TRIAL_REGISTRY_H_
