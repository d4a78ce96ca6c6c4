#include "app/host/page_side/page_frame_observer.h"

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "app/messages/host_message_kinds.h"

namespace app {

PageFrameObserver::PageFrameObserver(runtime_base::PageFrame* frame, bool isolated_world,
                                     base::Callback<void(int32_t)> on_context)
    : FrameObserver(frame), isolated_world_(isolated_world), on_context_(std::move(on_context)) {}

void PageFrameObserver::OnScriptContextCreated(int32_t world_id) {
  if (!ShouldHandleWorld(*this, world_id)) return;
  if (on_context_) on_context_.Run(world_id);
}

void PageFrameObserver::SendRegions(runtime_base::EngineFrame* frame) {
  std::vector<runtime_base::RegionRecord> regions;
  if (frame != nullptr) regions = frame->DocumentRegions();
  for (runtime_base::RegionRecord& region : regions) region = SaturateRegion(region);
  Send(std::make_unique<DraggableRegionsMessage>(routing_id(), regions));
}

runtime_base::RegionRecord SaturateRegion(const runtime_base::RegionRecord& region) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  auto saturate = [](int32_t start, int32_t extent) {
    if (extent < 1) return 0;
    if (start >= 1 && extent > kMax - start) return kMax - start;
    return extent;
  };
  runtime_base::RegionRecord sent = region;
  sent.bounds.width = saturate(region.bounds.x, region.bounds.width);
  sent.bounds.height = saturate(region.bounds.y, region.bounds.height);
  return sent;
}

bool ShouldHandleWorld(const PageFrameObserver& observer, int32_t world_id) {
  return ShouldHandleWorld(observer.isolated_world(), observer.frame()->IsMainFrame(), world_id);
}

bool ShouldHandleWorld(bool isolated_world, bool main_frame, int32_t world_id) {
  if (isolated_world && main_frame) return world_id == kIsolatedScriptWorldId;
  return world_id == kMainScriptWorldId;
}

}  // namespace app
