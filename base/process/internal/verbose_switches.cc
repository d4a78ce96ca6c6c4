#include "base/process/internal/verbose_switches.h"

namespace base::internal {

bool ReadVerboseSwitches(std::string* verbose_level, std::string* per_module) { return false; }

}  // namespace base::internal
