#include "engine/frame/frame_view_services.h"

#include "engine/frame/frame_view_services_stand_in.h"
#include "engine/frame/in_process_frame.h"

namespace engine {
namespace {

FrameViewServices* g_installed = nullptr;

}  // namespace

FrameViewServices& FrameViewServices::Current() {
  static FrameViewServicesStandIn* const stand_in = new FrameViewServicesStandIn();
  return g_installed != nullptr ? *g_installed : *stand_in;
}

void FrameViewServicesStandIn::ScheduleCursorRefresh(InProcessFrame& local_root) {
  if (FrameInput* input = local_root.input()) input->ScheduleCursorRefresh();
}

void FrameViewServices::Install(FrameViewServices* services) { g_installed = services; }

}  // namespace engine
