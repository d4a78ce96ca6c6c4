/*
 * Decides what part of a window a point belongs to, how large a window must be around a client
 * area, and where the views inside it go. WindowFrameArea owns one frame view and one content view
 * and passes hit tests, window bounds and size limits to the frame. The frame in turn finds the
 * content view through its parent or its widget and lets it answer for points in the client area.
 * Layout runs from the outside in: area, frame, content view, contents. Points are DIP and window
 * rectangles are pixels, so NativeFrameView converts between the two on the way.
 */
#include "runtime_base/ui/views/window_frame_area.h"

#include <algorithm>

#include "runtime_base/ui/views/dip_conversion.h"
#include "runtime_base/ui/views/widget.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_state.h"

namespace runtime_base {
namespace {

// The frame-component test over a width x height area.
int32_t HitTestComponent(UiPoint point, int32_t width, int32_t height, int32_t top_border,
                         int32_t thickness, int32_t top_corner_height, int32_t corner_width,
                         bool can_resize) {
  if (!UiRect{0, 0, width, height}.Contains(point)) return kHitNowhere;
  const bool near_top = point.y < top_corner_height;
  const bool near_bottom = point.y >= height - thickness;
  int32_t component = kHitNowhere;
  // The side columns are tested before the top and bottom rows, and near_top before near_bottom,
  // so a point on a very low frame that is in both corner ranges counts as a top corner. With a
  // thickness of 5 and a top corner height of 16, {4, 15} is top left and {4, 16} is plain left.
  if (point.x < thickness) {
    component = near_top ? kHitTopLeft : near_bottom ? kHitBottomLeft : kHitLeft;
  } else if (point.x >= width - thickness) {
    component = near_top ? kHitTopRight : near_bottom ? kHitBottomRight : kHitRight;
  } else if (point.y < top_border || near_bottom) {
    const bool top = point.y < top_border;
    // Points here are past the side columns, so corner_width only extends the corners along the
    // horizontal edges: with 16, {15, 2} is still top left and {16, 2} is top.
    if (point.x < corner_width) {
      component = top ? kHitTopLeft : kHitBottomLeft;
    } else if (point.x >= width - corner_width) {
      component = top ? kHitTopRight : kHitBottomRight;
    } else {
      component = top ? kHitTop : kHitBottom;
    }
  }
  return can_resize ? component : kHitNowhere;
}

// The client view beside a frame view: its non-client view's, else its widget's.
WindowContentView* WindowContentViewOf(const View* view) {
  // A direct parent is asked first, so the lookup also works in a view tree that has no widget. A
  // null parent makes the cast yield null and falls through to the widget.
  if (auto* non_client = dynamic_cast<WindowFrameArea*>(view->parent()); non_client != nullptr) {
    return non_client->window_content_view();
  }
  const Widget* widget = view->GetWidget();
  return widget == nullptr ? nullptr : const_cast<Widget*>(widget)->window_content_view();
}

}  // namespace

// WindowFrameView

WindowFrameView::WindowFrameView() = default;
WindowFrameView::~WindowFrameView() = default;

UiRect WindowFrameView::GetBoundsForWindowContentView() const { return {0, 0, width(), height()}; }

UiRect WindowFrameView::GetWindowBoundsForClientBounds(const UiRect& client_bounds) const {
  return client_bounds;
}

// The point goes to the content view unchanged, although that view tests it against bounds in its
// parent's coordinates. The two systems agree because WindowFrameArea::Layout puts the frame at 0,
// 0. With no content view the whole frame counts as client area.
int32_t WindowFrameView::NonClientHitTest(UiPoint point) {
  if (!UiRect{0, 0, width(), height()}.Contains(point)) return kHitNowhere;
  WindowContentView* client = WindowContentViewOf(this);
  return client == nullptr ? kHitClient : client->NonClientHitTest(point);
}

int32_t WindowFrameView::GetHitTestComponent(UiPoint point, int32_t top_border, int32_t thickness,
                                             int32_t top_corner_height, int32_t corner_width,
                                             bool can_resize) const {
  return HitTestComponent(point, width(), height(), top_border, thickness, top_corner_height,
                          corner_width, can_resize);
}

UiSize WindowFrameView::GetMinimumSize() const {
  const WindowContentView* client = WindowContentViewOf(this);
  return client == nullptr ? UiSize() : client->GetMinimumSize();
}

UiSize WindowFrameView::GetMaximumSize() const {
  const WindowContentView* client = WindowContentViewOf(this);
  return client == nullptr ? UiSize() : client->GetMaximumSize();
}

// NativeFrameView

NativeFrameView::NativeFrameView(Widget* widget) : widget_(widget) {}
NativeFrameView::~NativeFrameView() = default;

UiRect NativeFrameView::GetBoundsForWindowContentView() const { return {0, 0, width(), height()}; }

// Adjusting an empty rectangle gives the bare insets, left and top negative. With insets of -8,
// -31, 8 and 8, a client of {0, 0, 800, 600} becomes {-8, -31, 816, 639}. If the adjustment fails,
// the client bounds come back unchanged, as if there were no frame.
UiRect NativeFrameView::GetWindowBoundsForClientBounds(const UiRect& client_bounds) const {
  win::HWND hwnd = widget_ == nullptr ? nullptr : widget_->GetNativeView();
  const auto style = static_cast<win::DWORD>(win::GetWindowLongW(hwnd, win::kGwlStyle));
  const auto ex_style = static_cast<win::DWORD>(win::GetWindowLongW(hwnd, win::kGwlExStyle));
  win::UINT dpi = hwnd == nullptr ? 0 : win::GetDpiForWindow(hwnd);
  // Without a window there is no DPI to ask for, so it is derived from the default scale factor;
  // adding one half makes the cast round to nearest.
  if (dpi == 0) {
    dpi = static_cast<win::UINT>(ScaleFactorForWindow(nullptr) * win::kDefaultDpi + 0.5f);
  }
  win::RECT rect = {0, 0, 0, 0};
  if (!win::AdjustWindowRectExForDpi(&rect, style, 0, ex_style, dpi)) return client_bounds;
  // The frame's insets, added with saturation.
  return MakeSaturatedRect(int64_t{client_bounds.x} + rect.left,
                           int64_t{client_bounds.y} + rect.top,
                           int64_t{client_bounds.width} + rect.right - rect.left,
                           int64_t{client_bounds.height} + rect.bottom - rect.top);
}

// Tests run from the inside out: client area, then sizing border, then caption. The border must
// come before the caption because the two overlap in the top rows of the window.
int32_t NativeFrameView::NonClientHitTest(UiPoint point) {
  if (widget_ == nullptr || widget_->GetNativeView() == nullptr) return kHitNowhere;
  win::HWND hwnd = widget_->GetNativeView();
  const float scale = ScaleFactorForWindow(hwnd);
  // Everything in pixels of the window, with the window's top-left corner at 0, 0.
  win::RECT window_rect = {};
  win::GetWindowRect(hwnd, &window_rect);
  const int32_t window_width = win::RectWidth(window_rect);
  const int32_t window_height = win::RectHeight(window_rect);
  const UiPoint pixel = ScalePointRounded(point, scale);
  if (!UiRect{0, 0, window_width, window_height}.Contains(pixel)) return kHitNowhere;
  // An empty client rectangle turns the bounds calculation into a query for the frame's insets. A
  // result of {-8, -31, 16, 39} gives left 8, top 31, right 16 - 8 = 8 and bottom 39 - 31 = 8.
  const UiRect client_in_window = GetWindowBoundsForClientBounds({0, 0, 0, 0});
  const int32_t left = -client_in_window.x, top = -client_in_window.y;
  const int32_t right = client_in_window.width - left;
  const int32_t bottom = client_in_window.height - top;
  const UiRect client{left, top, window_width - left - right, window_height - top - bottom};
  if (client.Contains(pixel)) {
    WindowContentView* window_content_view = widget_->window_content_view();
    // Back to DIP and relative to the client area's corner, which is where this frame places the
    // content view, so the point matches that view's bounds.
    const UiPoint in_client = ScalePointRounded({pixel.x - left, pixel.y - top}, 1.0 / scale);
    return window_content_view == nullptr ? kHitClient
                                          : window_content_view->NonClientHitTest(in_client);
  }
  const auto style = static_cast<win::DWORD>(win::GetWindowLongW(hwnd, win::kGwlStyle));
  // A maximized window keeps its sizing style but offers no resize zones.
  const bool sizing = (style & win::kWsThickFrame) != 0 && !win::IsZoomed(hwnd);
  if (sizing) {
    // Corners are 16 DIP, 24 pixels at a scale of 1.5. The call below passes the bottom inset as
    // the top border, because the top inset includes the caption: with insets of 31 and 8, rows 0
    // to 7 resize and rows 8 to 30 remain caption. Passing the top inset would turn the whole
    // caption into a resize zone.
    const int32_t corner = static_cast<int32_t>(16 * scale + 0.5f);
    const int32_t component =
        HitTestComponent(pixel, window_width, window_height, bottom, left, corner, corner, true);
    if (component != kHitNowhere) return component;
  }
  // The caption style is made of two bits, so both are compared; a nonzero test would also accept
  // a window that has only a border.
  if ((style & win::kWsCaption) == win::kWsCaption && pixel.y < top) return kHitCaption;
  return kHitNowhere;
}

// WindowContentView

WindowContentView::WindowContentView(Widget* widget, View* contents_view)
    : widget_(widget), contents_view_(contents_view) {
  if (contents_view_ != nullptr) AddChildView(contents_view_);
}

WindowContentView::~WindowContentView() = default;

bool WindowContentView::CanClose() { return true; }

int32_t WindowContentView::NonClientHitTest(UiPoint point) {
  return bounds().Contains(point) ? kHitClient : kHitNowhere;
}

void WindowContentView::Layout() {
  // A contents view that has moved to another parent is left alone, since its bounds are then that
  // parent's to set.
  if (contents_view_ != nullptr && contents_view_->parent() == this) {
    contents_view_->SetBoundsRect({0, 0, width(), height()});
  }
}

UiSize WindowContentView::GetPreferredSize() const {
  return contents_view_ == nullptr ? UiSize() : contents_view_->GetPreferredSize();
}

UiSize WindowContentView::GetMinimumSize() const {
  return contents_view_ == nullptr ? UiSize() : contents_view_->GetMinimumSize();
}

UiSize WindowContentView::GetMaximumSize() const {
  return contents_view_ == nullptr ? UiSize() : contents_view_->GetMaximumSize();
}

// WindowFrameArea

WindowFrameArea::WindowFrameArea() = default;
WindowFrameArea::~WindowFrameArea() = default;

void WindowFrameArea::SetFrameView(WindowFrameView* frame_view) {
  // Setting the current view again must stop here, or the code below would delete the very view it
  // is about to install. Null is allowed and leaves the area without a frame.
  if (frame_view == frame_view_) return;
  if (frame_view_ != nullptr) {
    RemoveChildView(frame_view_);
    delete frame_view_;
  }
  frame_view_ = frame_view;
  // Below the client view, so the client view paints over it.
  if (frame_view_ != nullptr) AddChildViewAt(frame_view_, 0);
  // The frame decides where the content view goes, so a new frame makes the content view's old
  // bounds stale.
  InvalidateLayout();
}

void WindowFrameArea::SetWindowContentView(WindowContentView* window_content_view) {
  if (window_content_view == window_content_view_) return;
  if (window_content_view_ != nullptr) {
    RemoveChildView(window_content_view_);
    delete window_content_view_;
  }
  window_content_view_ = window_content_view;
  // Appending keeps the content view above the frame whichever of the two is set first, as
  // SetFrameView inserts at index 0. The previous content view is deleted, as a replaced frame is.
  if (window_content_view_ != nullptr) AddChildView(window_content_view_);
  InvalidateLayout();
}

UiRect WindowFrameArea::GetWindowBoundsForClientBounds(const UiRect& client_bounds) const {
  return frame_view_ == nullptr ? client_bounds
                                : frame_view_->GetWindowBoundsForClientBounds(client_bounds);
}

int32_t WindowFrameArea::NonClientHitTest(UiPoint point) {
  return frame_view_ == nullptr ? kHitNowhere : frame_view_->NonClientHitTest(point);
}

void WindowFrameArea::Layout() {
  if (frame_view_ != nullptr) {
    // The frame gets its bounds and its own layout before it is asked for the content rectangle,
    // because that answer is computed from the frame's current size. In the other order the
    // content view would be placed by the previous size.
    frame_view_->SetBoundsRect({0, 0, width(), height()});
    frame_view_->LayoutIfNeeded();
  }
  if (window_content_view_ != nullptr) {
    window_content_view_->SetBoundsRect(frame_view_ == nullptr
                                            ? UiRect{0, 0, width(), height()}
                                            : frame_view_->GetBoundsForWindowContentView());
  }
}

UiSize WindowFrameArea::GetMinimumSize() const {
  // The frame's limits win, even when they are empty. The base frame asks the content view rather
  // than this area, so the call does not loop back here.
  if (frame_view_ != nullptr) return frame_view_->GetMinimumSize();
  return window_content_view_ == nullptr ? UiSize() : window_content_view_->GetMinimumSize();
}

UiSize WindowFrameArea::GetMaximumSize() const {
  if (frame_view_ != nullptr) return frame_view_->GetMaximumSize();
  return window_content_view_ == nullptr ? UiSize() : window_content_view_->GetMaximumSize();
}

}  // namespace runtime_base
