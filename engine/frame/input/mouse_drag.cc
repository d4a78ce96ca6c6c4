// FrameEventHandler and MouseInputHandler: starting and running drags of draggable content.

#include "engine/frame/input/frame_event_handler.h"

namespace engine {

bool FrameEventHandler::HandleLongPressDragStart(const TargetedGesture& gesture) {
  // FIXME: a long press on draggable content starts a drag once touch drags are built; until
  // then it opens the context menu.
  return false;
}

}  // namespace engine
