// TrialParamsRegistry: the parameters of trial groups, by (trial name, group name).
//
//   std::map<std::string, std::string> params;
//   if (base::TrialParamsRegistry::Instance()->GetParams("NewCache", &params)) Use(params);
//
// `GetParams` asks the trial registry for the trial's group (which finalises the choice and
// reports the trial active) through hooks that the trial registry installs; until then no trial
// is found. Parameters not stored here are read from the trial region shared by the parent
// process, through the same hooks. One instance, created on first use; any thread (the map is
// locked).

#ifndef BASE_TRIALS_TRIAL_PARAMS_REGISTRY_H_
#define BASE_TRIALS_TRIAL_PARAMS_REGISTRY_H_

#include <map>
#include <string>
#include <utility>

#include "app/api/binding/lock_word.h"

namespace base {

using TrialParams = std::map<std::string, std::string>;

// What the parameters need of the trial registry.
struct TrialParamsHooks {
  // The finalised group of the trial named `trial` (reported active when its activation flag is
  // set); false when there is no such trial.
  bool (*find_group)(const std::string& trial, std::string* group);
  // The parameters stored with the trial in the shared trial region; false when there are none.
  bool (*read_shared)(const std::string& trial, TrialParams* params);
};

class TrialParamsRegistry {
 public:
  static TrialParamsRegistry* Instance();
  // Hooks must live for the rest of the process (null removes them).
  static void InstallHooks(const TrialParamsHooks* hooks);

  TrialParamsRegistry() = default;
  TrialParamsRegistry(const TrialParamsRegistry&) = delete;
  TrialParamsRegistry& operator=(const TrialParamsRegistry&) = delete;

  // The parameters of the trial's chosen group; false (output untouched) without a trial or
  // parameters.
  bool GetParams(const std::string& trial, TrialParams* params);
  // The parameters stored for exactly (trial, group); false (output untouched) when none.
  bool GetParamsWithoutFallback(const std::string& trial, const std::string& group,
                                TrialParams* params);
  // Stores the parameters of (trial, group); false when they are stored already.
  bool StoreParams(const std::string& trial, const std::string& group, const TrialParams& params);

 private:
  app::LockWord lock_;
  std::map<std::pair<std::string, std::string>, TrialParams> params_;
};

}  // namespace base

#endif  // BASE_TRIALS_TRIAL_PARAMS_REGISTRY_H_
