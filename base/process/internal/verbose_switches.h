// Reads the two verbose-logging switches of the process command line for InitLogging.

#ifndef BASE_PROCESS_INTERNAL_VERBOSE_SWITCHES_H_
#define BASE_PROCESS_INTERNAL_VERBOSE_SWITCHES_H_

#include <string>

namespace base::internal {

// True when the process command line holds either switch; the values (empty when absent or not
// ASCII) go to the outputs.
bool ReadVerboseSwitches(std::string* verbose_level, std::string* per_module);

}  // namespace base::internal

#endif  // BASE_PROCESS_INTERNAL_VERBOSE_SWITCHES_H_
