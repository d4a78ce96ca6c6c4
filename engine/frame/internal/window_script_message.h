// AddWindowScriptMessage: a script message (an uncaught error, a warning) on the console of the
// window whose document is `owner`. Kept apart from the script message hooks because the console's
// and the script layer's level constants share names. Main thread.

#ifndef ENGINE_FRAME_INTERNAL_WINDOW_SCRIPT_MESSAGE_H_
#define ENGINE_FRAME_INTERNAL_WINDOW_SCRIPT_MESSAGE_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class ExecutionContext;
class ScriptSourceLocation;

// Whether `owner` is a document shown in a window, whose console took the message (level 0 to
// 3, verbose to error; the location's line counts from 1).
bool AddWindowScriptMessage(ExecutionContext* owner, int32_t level, const RefString& text,
                            const ScriptSourceLocation* location);

}  // namespace engine

#endif  // ENGINE_FRAME_INTERNAL_WINDOW_SCRIPT_MESSAGE_H_
