#include "base/process/internal/verbose_switches.h"

#include "base/check/check.h"
#include "base/process/command_line.h"
#include "base/process/verbose_logging.h"

namespace base::internal {

bool ReadVerboseSwitches(std::string* verbose_level, std::string* per_module) {
  const CommandLine* line = CommandLine::OfThisProcess();
  KILN_CHECK(line != nullptr, "logging is set up after the process command line");
  if (!line->ContainsSwitch(kVerboseLevelSwitch) &&
      !line->ContainsSwitch(kPerModuleVerboseSwitch)) {
    return false;
  }
  *verbose_level = line->SwitchValueNarrow(kVerboseLevelSwitch);
  *per_module = line->SwitchValueNarrow(kPerModuleVerboseSwitch);
  return true;
}

}  // namespace base::internal
