// ComputeEffectiveTouchAction: which touch actions the page allows for a touch that starts on a
// node. Every element's touch-action style removes actions: panning only up to the nearest box
// that scrolls (a scroller handles panning itself), the other actions all the way to the root,
// across frames (from a document to its frame's owner element in the parent document).
//
//   engine::TouchActionSet allowed = engine::ComputeEffectiveTouchAction(node);
//   if ((allowed & engine::kTouchActionPanMask) == 0) ...   // no panning at all
//
// Reads the layout tree as its last layout left it; main thread only.

#ifndef ENGINE_FRAME_INPUT_EFFECTIVE_TOUCH_ACTION_H_
#define ENGINE_FRAME_INPUT_EFFECTIVE_TOUCH_ACTION_H_

#include <stdint.h>

namespace engine {

class Node;

// A set of touch actions in six bits: 63 allows every action, 0 none; the low four bits are the
// panning directions.
using TouchActionSet = uint8_t;
inline constexpr TouchActionSet kTouchActionSetAll = 0x3F;
inline constexpr TouchActionSet kTouchActionPanMask = 0x0F;

TouchActionSet ComputeEffectiveTouchAction(const Node* node);

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_EFFECTIVE_TOUCH_ACTION_H_
