// FeatureSwitchboard: the process's overrides of features, the named switches in the code that
// each have a compiled-in default.
//
//   constexpr base::FeatureDefinition kWide = {"WideLayout", base::kFeatureDisabledByDefault};
//   base::FeatureSwitchboard::LoadFromSwitchLists("WideLayout,Cache<CacheTrial", "Prefetch");
//   if (base::FeatureSwitchboard::IsEnabled(kWide)) ...
//
// An override forces a feature on or off, or leaves it at its default but ties it to a trial
// (asking about the feature then settles the trial's group and activates it). Overrides come
// from two comma-separated lists (enable and disable; an entry is a name, optionally marked '*'
// for "default state, tied to a trial", optionally followed by '<' and a trial name), or in a
// child process from the records its parent put in the shared trial segment. The first
// registration of a name wins, and the disable list is registered first, so a feature named in
// both lists is disabled. A list is built on one thread, then installed once; the installed list
// is read-only and queried from any thread without locking.

#ifndef BASE_TRIALS_FEATURE_SWITCHBOARD_H_
#define BASE_TRIALS_FEATURE_SWITCHBOARD_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/text/string_span.h"

namespace base {

class RecordAllocator;
class Trial;

// The static data at each feature's definition.
enum FeatureDefaultState : int32_t {
  kFeatureDisabledByDefault = 0,
  kFeatureEnabledByDefault = 1,
};

struct FeatureDefinition {
  const char* name;
  int32_t default_state;
};

enum FeatureSettingState : uint32_t {
  kFeatureUseDefault = 0,  // only ties the feature to a trial
  kFeatureDisable = 1,
  kFeatureEnable = 2,
};

// The record type of an override in a shared segment.
inline constexpr uint32_t kFeatureOverrideRecordType = 0x06567CA7;

// The switches that carry the two lists.
inline constexpr char kEnableFeaturesSwitch[] = "enable-features";
inline constexpr char kDisableFeaturesSwitch[] = "disable-features";

class FeatureSwitchboard {
 public:
  struct FeatureSetting {
    FeatureSettingState state = kFeatureUseDefault;
    RefPtr<Trial> trial;
    bool has_trial = false;
  };

  // An empty list, not installed.
  FeatureSwitchboard();
  FeatureSwitchboard(const FeatureSwitchboard&) = delete;
  FeatureSwitchboard& operator=(const FeatureSwitchboard&) = delete;
  ~FeatureSwitchboard();

  // Registers every entry of the comma-separated `list` (whitespace trimmed, empty entries
  // dropped) with `state`; a trial named after '<' is looked up in the trial registry.
  void RegisterFeatureOverrides(StringSpan list, FeatureSettingState state);
  // Adds one override unless the name has one already; a leading '*' is dropped and makes the
  // state kFeatureUseDefault.
  void AddSetting(StringSpan name, FeatureSettingState state, Trial* trial);

  // Builds a list from the two texts and installs it, replacing an installed list that did not
  // come from the command line. False, changing nothing, when the installed list came from it;
  // true when no list was installed before.
  static bool LoadFromSwitchLists(StringSpan enable_list, StringSpan disable_list);
  // Makes `list` the process's list (the one installed before, if any, is destroyed).
  static void InstallInstance(std::unique_ptr<FeatureSwitchboard> list);
  // The installed list, or null.
  static FeatureSwitchboard* Instance();
  // Destroys the installed list (tests).
  static void ClearInstanceForTesting();

  // Whether the feature is on: its override in the installed list, else its default. A feature
  // tied to a trial settles the trial's group and activates a registered trial.
  static bool IsEnabled(const FeatureDefinition& feature);
  // The trial of the feature's override in the installed list, or null.
  static Trial* TrialOfFeature(const FeatureDefinition& feature);

  // The overrides as the two list texts, in name order.
  void ListSettingsAsText(std::string* enable_list, std::string* disable_list) const;
  // Writes one record per override into `allocator`, in name order, until one does not fit.
  void StoreInSegment(RecordAllocator* allocator) const;
  // Adds the overrides of every valid record in `allocator`; invalid records are skipped.
  void LoadFromSegment(const RecordAllocator& allocator);

  const std::map<std::string, FeatureSetting, std::less<>>& overrides() const { return overrides_; }
  bool initialized() const { return initialized_; }
  bool initialized_from_command_line() const { return initialized_from_command_line_; }
  void set_initialized_from_command_line(bool value) { initialized_from_command_line_ = value; }

 private:
  std::map<std::string, FeatureSetting, std::less<>> overrides_;
  bool initialized_ = false;
  bool initialized_from_command_line_ = false;
};

}  // namespace base

#endif  // BASE_TRIALS_FEATURE_SWITCHBOARD_H_
