// WindowedFrameSubscription: the frame subscription of a page view shown in a window. It hands
// each frame the page process painted (as the window's view took it) to a script function, in a
// later task, the way an off-screen view's FrameSubscriber does: callback(buffer, {x, y, width,
// height}) with the view's pixels when the frame came (only the repainted part when asked), rows
// of width x 4 bytes (R, G, B, unused), scaled by the display's scale above 1.
//
//   auto frames = std::make_unique<app::WindowedFrameSubscription>(isolate, contents->view(),
//                                                                  callback, only_repainted);
//   frames.reset();   // ends it: frames copied and not yet delivered are dropped
//
// Main thread only. The subscription does not own the view and must go before it; the page view
// object ends it when its contents go. Defined beside the page view's captures
// (page_view_output.cc).

#ifndef APP_API_PAGE_WINDOWED_FRAME_SUBSCRIPTION_H_
#define APP_API_PAGE_WINDOWED_FRAME_SUBSCRIPTION_H_

#include <v8-isolate.h>

#include "app/api/binding/script_function_holder.h"
#include "base/memory/weak_link.h"
#include "gfx2d/geometry.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class WindowedFrameSubscription final : public runtime_base::SizedPageView::PaintedFrameObserver {
 public:
  WindowedFrameSubscription(v8::Isolate* isolate, runtime_base::SizedPageView* view,
                            base::RefPtr<ScriptFunctionHolder> callback, bool only_repainted);
  ~WindowedFrameSubscription() override;
  WindowedFrameSubscription(const WindowedFrameSubscription&) = delete;
  WindowedFrameSubscription& operator=(const WindowedFrameSubscription&) = delete;

  // Copies the frame's pixels now (nothing for an empty repainted rectangle) and delivers them
  // in a later task while the subscription lasts.
  void OnPaintedFrame(const gfx2d::IntRect& repainted) override;

 private:
  v8::Isolate* const isolate_;
  runtime_base::SizedPageView* const view_;
  const base::RefPtr<ScriptFunctionHolder> callback_;
  const bool only_repainted_;
  base::WeakLinkIssuerFor<WindowedFrameSubscription> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_PAGE_WINDOWED_FRAME_SUBSCRIPTION_H_
