// How a navigation treats the session history: a standard load adds an entry, a reload loads the
// current entry again, and a replacing load takes the current entry's place. One numbering for
// everywhere in the engine that a load type is passed along.

#ifndef ENGINE_HTML_FRAME_LOAD_TYPES_H_
#define ENGINE_HTML_FRAME_LOAD_TYPES_H_

#include <stdint.h>

namespace engine {

inline constexpr int32_t kFrameLoadStandard = 0;
inline constexpr int32_t kFrameLoadReload = 2;
inline constexpr int32_t kFrameLoadReplaceCurrentItem = 3;

}  // namespace engine

#endif  // ENGINE_HTML_FRAME_LOAD_TYPES_H_
