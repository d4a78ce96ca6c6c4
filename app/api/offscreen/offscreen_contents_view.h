// OffscreenContentsView: the contents view of a page view in off-screen mode. It keeps the
// off-screen settings (transparency, painting, frame rate, the paint callback) and applies them
// to every ViewHost it makes for the page's widgets; until the main ViewHost exists it answers
// the painting and rate queries itself (painting, 60 per second). It answers the page's size
// and screen questions from the view itself instead of a window.
//
//   app::OffscreenContentsView view(/*transparent=*/false, paint_callback);
//   view.SetPageContents(contents);          // makes the main widget and its ViewHost
//   view.SetFrameRate(1000);                 // the main view holds it to 240
//   view.main_view()->RouteMouseEvent(record, latency);
//
// Main thread only. The view owns the page's main widget (and so, through the widget, its
// ViewHost, destroyed with it); the page contents must outlive it. The owner window getter
// (may be empty) answers the page view's window while it lives, or null.

#ifndef APP_API_OFFSCREEN_OFFSCREEN_CONTENTS_VIEW_H_
#define APP_API_OFFSCREEN_OFFSCREEN_CONTENTS_VIEW_H_

#include <stdint.h>

#include <memory>

#include "app/api/offscreen/offscreen_paint_target.h"
#include "app/api/offscreen/view_host.h"
#include "base/callback/callback.h"
#include "gfx2d/geometry.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/widget_host.h"

namespace app {

class WindowBase;

// What the page is told of its screen.
struct OffscreenScreenInfo {
  int32_t depth = 24;
  int32_t depth_per_component = 8;
  int32_t orientation_angle = 0;
  float device_scale_factor = 1.0f;
  int32_t orientation_type = 3;  // landscape, primary
  gfx2d::IntRect rect;
  gfx2d::IntRect available_rect;
};

class OffscreenContentsView final : private runtime_base::SizedPageView::FrameObserver {
 public:
  static constexpr int32_t kDefaultFrameRate = 60;

  OffscreenContentsView(bool transparent, PaintCallback paint_callback,
                        ViewHostEnvironment environment = {});
  OffscreenContentsView(const OffscreenContentsView&) = delete;
  OffscreenContentsView& operator=(const OffscreenContentsView&) = delete;
  ~OffscreenContentsView() override;

  // Where the page view's window comes from (empty: no window).
  void set_owner_window_getter(base::Callback<WindowBase*()> getter) {
    owner_window_getter_ = std::move(getter);
  }
  // The page contents this view hosts, set once: its main widget and ViewHost are made.
  void SetPageContents(runtime_base::HostedPageContents* contents);
  // The same for a main widget made elsewhere, drawn by `page` (may be null); once.
  void AdoptMainWidget(std::unique_ptr<runtime_base::WidgetHost> widget,
                       runtime_base::SizedPageView* page);
  // An outer page's view when the page is embedded in another page (its popups hang off it).
  void set_outer_view(OffscreenContentsView* outer) { outer_ = outer; }
  void RenderViewReady();

  // The ViewHost of the page's main widget; null before SetPageContents.
  ViewHost* main_view() const;
  runtime_base::WidgetHost* main_widget() const { return main_widget_.get(); }
  // The widget's view, made on first request.
  ViewHost* CreateViewForWidget(runtime_base::WidgetHost* widget);
  // A popup's view, parented to the outer page's main view when the page is embedded, else to
  // this page's.
  ViewHost* CreateViewForPopupWidget(runtime_base::WidgetHost* widget);
  // A guest's view: parented to `embedder` (may be null), taking its rate.
  ViewHost* CreateViewForGuestWidget(runtime_base::WidgetHost* widget, ViewHost* embedder);

  // The main view's settings once it exists, else this view's own.
  bool IsPainting() const;
  void SetPainting(bool painting);
  int32_t GetFrameRate() const;
  void SetFrameRate(int32_t rate);

  gfx2d::IntRect GetViewBounds() const;
  gfx2d::IntRect GetContainerBounds() const { return GetViewBounds(); }
  uint64_t GetNativeView() const;
  uint64_t GetTopLevelNativeWindow() const;
  void GetScreenInfo(OffscreenScreenInfo* info) const;
  // The page started a drag: it ends at once; no drag-and-drop takes place.
  void StartDragging();
  int32_t ended_drag_count() const { return ended_drag_count_; }

  bool transparent() const { return transparent_; }

 private:
  // SizedPageView::FrameObserver: the page view's size is the main view's.
  void OnPageFrame() override;
  WindowBase* OwnerWindow() const;

  const bool transparent_;
  bool painting_ = true;
  int32_t frame_rate_ = kDefaultFrameRate;
  PaintCallback paint_callback_;
  ViewHostEnvironment environment_;
  base::Callback<WindowBase*()> owner_window_getter_;
  runtime_base::HostedPageContents* contents_ = nullptr;
  runtime_base::SizedPageView* page_ = nullptr;
  OffscreenContentsView* outer_ = nullptr;
  std::unique_ptr<runtime_base::WidgetHost> main_widget_;
  int32_t ended_drag_count_ = 0;
};

}  // namespace app

#endif  // APP_API_OFFSCREEN_OFFSCREEN_CONTENTS_VIEW_H_
