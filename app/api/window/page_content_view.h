// PageContentView: the widget-layer view that shows a hosted page: it keeps the page's view at
// its own size, paints the page's bitmap, schedules its paint again at each new frame of the
// page's view, and routes the mouse presses, moves and releases it receives to the page's view
// as mouse records (positions relative to the view, which are the page's), the way a script's
// pushInputEvent routes them.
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
  // A press is taken (true) whenever there is a page, so the release comes here as well.
  bool OnMousePressed(const runtime_base::UiPoint& point) override;
  void OnMouseMoved(const runtime_base::UiPoint& point) override;
  void OnMouseReleased(const runtime_base::UiPoint& point, int32_t button_flags) override;

 private:
  // SizedPageView::FrameObserver.
  void OnPageFrame() override;

  // Hands the page a mouse record of `kind` at `point`.
  void RouteMouse(int32_t kind, const runtime_base::UiPoint& point, int32_t button,
                  int32_t modifiers, int32_t click_count);

  runtime_base::HostedPageContents* contents_;
  // The primary button went down here and has not come up yet.
  bool pressed_ = false;
};

}  // namespace app

#endif  // APP_API_WINDOW_PAGE_CONTENT_VIEW_H_
