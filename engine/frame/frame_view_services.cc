#include "engine/frame/frame_view_services.h"

#include "engine/frame/frame_view_services_stand_in.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"

namespace engine {
namespace {

FrameViewServices* g_installed = nullptr;

}  // namespace

FrameViewServices& FrameViewServices::Current() {
  static FrameViewServicesStandIn* const stand_in = new FrameViewServicesStandIn();
  return g_installed != nullptr ? *g_installed : *stand_in;
}

void FrameViewServicesStandIn::ScheduleCursorRefresh(InProcessFrame& local_root) {
  local_root.event_handler().ScheduleCursorRefresh();
}

void FrameViewServices::Install(FrameViewServices* services) { g_installed = services; }

}  // namespace engine
