/*
 * Passes messages posted to a window shown by another process on to its proxy frame, which stays
 * reachable through Trace.
 */
#include "engine/frame/out_of_process_window.h"

#include <string>
#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"

namespace engine {

OutOfProcessWindow::OutOfProcessWindow(ProxyFrame* frame)
    : WindowObject(nullptr, nullptr), proxy_frame_(frame) {}

void OutOfProcessWindow::Trace(GcTracer* tracer) const {
  tracer->TraceMember(proxy_frame_);
  WindowObject::Trace(tracer);
}

void OutOfProcessWindow::SchedulePostMessage(Event* event, std::string target_origin,
                                             Document* source) {
  // kDetaching is refused as well as kDetached, so a message posted in the middle of a detach is
  // silently dropped.
  if (proxy_frame_ == nullptr || proxy_frame_->detach_state() != FrameDetachState::kAttached)
    return;
  Frame* source_frame = source != nullptr ? source->frame() : nullptr;
  proxy_frame_->ForwardPostMessage(event, std::move(target_origin), source_frame);
}

}  // namespace engine
