// PageContentView: the widget-layer view that shows a hosted page: it keeps the page's view at
// its own size, paints the page's bitmap, and schedules its paint again at each new frame of the
// page's view.
//
//   app::PageContentView view(holder->contents());
//   root_view->AddChildView(&view);        // view.set_owned_by_client() is set by the constructor
//   view.SetBoundsRect({0, 20, 800, 580}); // the page's view is resized to 800 x 580 (DIP)
//
// The view does not own the page; the contents must outlive it or be forgotten through
// ForgetContents (a window does so when its page goes). It is owned by whoever made it, never by
// its parent view. Main thread only.

#ifndef APP_API_WINDOW_PAGE_CONTENT_VIEW_H_
#define APP_API_WINDOW_PAGE_CONTENT_VIEW_H_

#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/ui/views/view.h"

namespace app {

class PageContentView final : public runtime_base::View,
                              private runtime_base::SizedPageView::FrameObserver {
 public:
  // `contents` may be null: the view then paints its background only.
  explicit PageContentView(runtime_base::HostedPageContents* contents);
  ~PageContentView() override;

  runtime_base::HostedPageContents* contents() const { return contents_; }
  // The page is going: nothing more is painted or resized. Called while the contents still
  // exists (from its destruction notice at the latest).
  void ForgetContents();

  // View. Layout keeps the page's view at the view's size; OnPaint draws the page's pixels.
  void Layout() override;
  void OnPaint(gfx2d::Canvas* canvas) override;

 private:
  // SizedPageView::FrameObserver.
  void OnPageFrame() override;

  runtime_base::HostedPageContents* contents_;
};

}  // namespace app

#endif  // APP_API_WINDOW_PAGE_CONTENT_VIEW_H_
