// The process's own arguments and switch values, for the script-runtime mode's start-up.
//
// FIXME: read them from the platform library's process-wide CommandLine once it exists.

#ifndef APP_STARTUP_INTERNAL_PROCESS_SWITCHES_H_
#define APP_STARTUP_INTERNAL_PROCESS_SWITCHES_H_

#include <string>
#include <string_view>
#include <vector>

namespace app::internal {

// The arguments, program first; read once from the system.
const std::vector<std::u16string>& ProcessArguments();

// The value of the last "--name=value" or "-name=value" argument before a "--" terminator; empty
// when absent or given without a value. `name` is lower case; switch names compare
// case-insensitively for A-Z.
std::u16string ProcessSwitchValue(std::string_view name);

}  // namespace app::internal

#endif  // APP_STARTUP_INTERNAL_PROCESS_SWITCHES_H_
