// TrialParamsRegistry: the process-wide parameters of trial groups, by (trial name, group name).
//
//   base::TrialParamMap params;
//   if (base::TrialParamsRegistry::Instance()->GetParams("Layout", &params)) Use(params["gap"]);
//
// Each (trial, group) pair may carry a map of narrow (key, value) texts. They are stored here by
// the code that configures trials and read by the code that runs them; the trial registry writes
// them into the trial records it shares with child processes, where `GetParams` finds them again
// in a child that has no local copy. The registry is created on first use and lives for the rest
// of the process. Any thread may call it; its map is guarded by its lock.

#ifndef BASE_TRIALS_TRIAL_PARAMS_REGISTRY_H_
#define BASE_TRIALS_TRIAL_PARAMS_REGISTRY_H_

#include <map>
#include <string>
#include <utility>

#include "base/sync/lock_word.h"
#include "base/text/string_span.h"

namespace base {

using TrialParamMap = std::map<std::string, std::string>;

class TrialParamsRegistry {
 public:
  // The process's registry, created on first use.
  static TrialParamsRegistry* Instance();

  // Stores `params` for the pair; false, changing nothing, when the pair has parameters already.
  bool SetParams(StringSpan trial_name, StringSpan group_name, const TrialParamMap& params);

  // The parameters of the trial of that name: the trial registry must hold it (else false, `out`
  // untouched). Its group is settled first; a trial already activated is reported active again
  // (which changes nothing). Then the pair's stored parameters, or, when there are none, those of
  // the trial's record in the segment shared by the parent.
  bool GetParams(StringSpan trial_name, TrialParamMap* out);

  // Under the lock: when the pair is present, `out` becomes a copy of its parameters and the
  // answer is true; else false and `out` is unchanged.
  bool GetParamsWithoutFallback(StringSpan trial_name, StringSpan group_name, TrialParamMap* out);

  // Forgets every pair (tests).
  void ClearForTesting();

 private:
  LockWord lock_;
  std::map<std::pair<std::string, std::string>, TrialParamMap> params_;
};

}  // namespace base

#endif  // BASE_TRIALS_TRIAL_PARAMS_REGISTRY_H_
