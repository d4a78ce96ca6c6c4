// PageFrameObserver: the page client's observer of each frame, which acts on the script contexts
// of one script world only; ShouldHandleWorld tells which. With the client's isolated-world
// option on, a page's main frame acts on world 999 (the isolated world the application's page
// scripts run in); every other frame, and every frame with the option off, on world 0 (the
// page's own world).
//
//   app::PageFrameObserver observer(&page_frame, /*isolated_world=*/true,
//                                   base::BindRepeating(&Client::OnContext, client));
//   page_frame.NotifyScriptContextCreated(999);   // the callback runs for the main frame
//
// Page side's main thread; attached and detached with the frame's other observers.

#ifndef APP_HOST_PAGE_SIDE_PAGE_FRAME_OBSERVER_H_
#define APP_HOST_PAGE_SIDE_PAGE_FRAME_OBSERVER_H_

#include <stdint.h>

#include "base/callback/callback.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/page/page_frame.h"

namespace app {

inline constexpr int32_t kMainScriptWorldId = 0;
inline constexpr int32_t kIsolatedScriptWorldId = 999;

class PageFrameObserver final : public runtime_base::FrameObserver {
 public:
  // `on_context` (may be empty) runs with the world id of every context this observer handles.
  PageFrameObserver(runtime_base::PageFrame* frame, bool isolated_world,
                    base::Callback<void(int32_t)> on_context);

  void OnScriptContextCreated(int32_t world_id) override;
  // Sends the regions of the frame's document.
  void OnDocumentRegionsChanged() override { SendRegions(engine_frame()); }

  // Sends the regions of `frame`'s document (EngineFrame::DocumentRegions), each made safe to add
  // up (SaturateRegion), in one message routed with this observer's id; an empty list too.
  void SendRegions(runtime_base::EngineFrame* frame);

  bool isolated_world() const { return isolated_world_; }

 private:
  const bool isolated_world_;
  base::Callback<void(int32_t)> on_context_;
};

bool ShouldHandleWorld(const PageFrameObserver& observer, int32_t world_id);
// The same rule for a frame that is (or is not) its page's main frame.
bool ShouldHandleWorld(bool isolated_world, bool main_frame, int32_t world_id);

// The region as it is sent: a width or height below 1 becomes 0, and from a left (top) of 1 on
// the width (height) is cut so that left plus width (top plus height) stays at most 2147483647.
runtime_base::RegionRecord SaturateRegion(const runtime_base::RegionRecord& region);

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_PAGE_FRAME_OBSERVER_H_
