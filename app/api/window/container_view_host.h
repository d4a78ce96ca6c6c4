// ContainerViewHost: the view host of a page-view container shown over a window's content (the
// window's attached view). It holds the container's page and the widget-layer view that shows it,
// and the mask that says which of the view's dimensions follow the window when it is resized.
//
//   app::ContainerViewHost container(page->contents());
//   container.SetViewBounds({10, 10, 200, 100});     // relative to the window's content view
//   container.SetAutoResize(app::ContainerViewHost::kWidthFollowsWindow |
//                           app::ContainerViewHost::kHeightFollowsWindow);
//   window->SetAttachedView(&container);              // the window adds container.view()
//
// The host owns its view (the view is marked owned by its client, so removing it from the
// window's content view never deletes it); it does not own the page. The page must outlive the
// host or be forgotten (ForgetContents). Main thread only.

#ifndef APP_API_WINDOW_CONTAINER_VIEW_HOST_H_
#define APP_API_WINDOW_CONTAINER_VIEW_HOST_H_

#include <stdint.h>

#include "app/api/window/page_content_view.h"
#include "app/host/window_geometry.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class ContainerViewHost {
 public:
  // Bits of the auto-resize mask.
  static constexpr uint8_t kWidthFollowsWindow = 1;
  static constexpr uint8_t kHeightFollowsWindow = 2;

  explicit ContainerViewHost(runtime_base::HostedPageContents* contents);
  ContainerViewHost(const ContainerViewHost&) = delete;
  ContainerViewHost& operator=(const ContainerViewHost&) = delete;
  virtual ~ContainerViewHost();

  // Stores the mask (bits above kHeightFollowsWindow are kept but mean nothing).
  virtual void SetAutoResize(uint8_t mask);
  // The view's bounds, relative to the content view it is shown in.
  virtual void SetViewBounds(const WindowRect& bounds);
  // A solid background of `argb` (alpha in the top byte) behind the page.
  virtual void SetViewBackgroundColor(uint32_t argb);

  uint8_t auto_resize_mask() const { return auto_resize_mask_; }
  PageContentView* view() { return &view_; }
  runtime_base::HostedPageContents* contents() const { return view_.contents(); }
  void ForgetContents() { view_.ForgetContents(); }

 private:
  uint8_t auto_resize_mask_ = 0;
  PageContentView view_;
};

}  // namespace app

#endif  // APP_API_WINDOW_CONTAINER_VIEW_HOST_H_
