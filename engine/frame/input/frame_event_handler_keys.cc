// The frame event handler's entry points that hand work to its key and pointer handlers: key
// records and access keys, pointer capture asked for by elements (forwarded to the local root
// when the pointer is active there) and touch records.

#include "engine/frame/input/frame_event_handler.h"

namespace engine {

InputEventResult FrameEventHandler::KeyEvent(const HostKeyEvent& event) {
  return keys_.HandleKeyEvent(event);
}

bool FrameEventHandler::HandleAccessKey(const HostKeyEvent& event) {
  return keys_.HandleAccessKey(event);
}

void FrameEventHandler::TraceKeysAndPointers(runtime_base::GcTracer* tracer) const {}

void FrameEventHandler::ClearKeysAndPointers() {}

}  // namespace engine
