#include "app/host/page_side/page_frame_observer.h"

#include <utility>

namespace app {

PageFrameObserver::PageFrameObserver(runtime_base::PageFrame* frame, bool isolated_world,
                                     base::Callback<void(int32_t)> on_context)
    : FrameObserver(frame), isolated_world_(isolated_world), on_context_(std::move(on_context)) {}

void PageFrameObserver::OnScriptContextCreated(int32_t world_id) {
  if (!ShouldHandleWorld(*this, world_id)) return;
  if (on_context_) on_context_.Run(world_id);
}

bool ShouldHandleWorld(const PageFrameObserver& observer, int32_t world_id) {
  if (observer.isolated_world() && observer.frame()->IsMainFrame()) {
    return world_id == kIsolatedScriptWorldId;
  }
  return world_id == kMainScriptWorldId;
}

}  // namespace app
