// OutOfProcessWindow: the window of a frame whose document lives in another process. It holds no
// document here; a message posted to it goes to the frame's client, which carries it to the
// process that shows the frame.
//
//   auto* window = engine::MakeGarbageCollected<engine::OutOfProcessWindow>(proxy_frame);
//   window->SchedulePostMessage(event, "https://b.example", source_document);
//
// Collected; main thread only.

#ifndef ENGINE_FRAME_OUT_OF_PROCESS_WINDOW_H_
#define ENGINE_FRAME_OUT_OF_PROCESS_WINDOW_H_

#include <string>

#include "engine/frame/proxy_frame.h"
#include "engine/html/window_object.h"

namespace engine {

class Document;
class Event;

class OutOfProcessWindow final : public WindowObject {
 public:
  explicit OutOfProcessWindow(ProxyFrame* frame);
  void Trace(GcTracer* tracer) const override;
  bool IsLocalWindow() const override { return false; }
  ProxyFrame* proxy_frame() const { return proxy_frame_; }
  // Hands `event` (a message event), the recipient origin it is for (empty: any) and the frame
  // of `source` (may be null) to the frame's client; nothing once the frame is gone.
  void SchedulePostMessage(Event* event, std::string target_origin, Document* source);

 private:
  ProxyFrame* proxy_frame_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_OUT_OF_PROCESS_WINDOW_H_
