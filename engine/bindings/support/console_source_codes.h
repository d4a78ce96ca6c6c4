// The console's source code of messages that scripts cause, shared by the script error reports of
// the bindings and the console message records of the node tree.

#ifndef ENGINE_BINDINGS_SUPPORT_CONSOLE_SOURCE_CODES_H_
#define ENGINE_BINDINGS_SUPPORT_CONSOLE_SOURCE_CODES_H_

#include <stdint.h>

namespace engine {

inline constexpr int32_t kConsoleSourceScript = 1;

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_CONSOLE_SOURCE_CODES_H_
