// OutOfProcessFrame: the older name of ProxyFrame (proxy_frame.h), the frame whose document lives
// in another process; code that spells it so keeps working.
//
//   auto* remote = engine::MakeGarbageCollected<engine::OutOfProcessFrame>(parent, page, owner);
//
// Collected; main thread only.

#ifndef ENGINE_FRAME_OUT_OF_PROCESS_FRAME_H_
#define ENGINE_FRAME_OUT_OF_PROCESS_FRAME_H_

#include "engine/frame/proxy_frame.h"

namespace engine {

using OutOfProcessFrame = ProxyFrame;

}  // namespace engine

#endif  // ENGINE_FRAME_OUT_OF_PROCESS_FRAME_H_
