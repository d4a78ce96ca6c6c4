// The views of a widget's window frame: the frame view (what part of the window a point belongs to,
// the window bounds around a client area, the size limits), the client view holding the delegate's
// contents, and the non-client view holding both.
//
//   runtime_base::WindowFrameArea* frame = widget->window_frame_area();
//   frame->NonClientHitTest({400, 10});            // 2: the caption of a framed window
//   frame->GetWindowBoundsForClientBounds({0, 0, 800, 600});   // pixels: {-8, -31, 816, 639}
//
// Hit-test codes are the desktop's: 0 nowhere, 1 client, 2 caption, 10 left, 11 right, 12 top,
// 13 top left, 14 top right, 15 bottom, 16 bottom left, 17 bottom right. Points are DIP, relative
// to the window's top-left corner. These views belong to their widget (its thread).

#ifndef RUNTIME_BASE_UI_VIEWS_WINDOW_FRAME_AREA_H_
#define RUNTIME_BASE_UI_VIEWS_WINDOW_FRAME_AREA_H_

#include <stdint.h>

#include "runtime_base/ui/views/view.h"

namespace runtime_base {

class WindowContentView;
class Widget;

inline constexpr int32_t kHitNowhere = 0;
inline constexpr int32_t kHitClient = 1;
inline constexpr int32_t kHitCaption = 2;
inline constexpr int32_t kHitLeft = 10;
inline constexpr int32_t kHitRight = 11;
inline constexpr int32_t kHitTop = 12;
inline constexpr int32_t kHitTopLeft = 13;
inline constexpr int32_t kHitTopRight = 14;
inline constexpr int32_t kHitBottom = 15;
inline constexpr int32_t kHitBottomLeft = 16;
inline constexpr int32_t kHitBottomRight = 17;

// The base frame: the whole window is client area and window bounds equal client bounds.
class WindowFrameView : public View {
 public:
  WindowFrameView();
  ~WindowFrameView() override;

  // Where the client view goes, in the widget's root (default: the frame view's own bounds).
  virtual UiRect GetBoundsForWindowContentView() const;
  // Pixels in, pixels out: the window rectangle around a client rectangle (default: the same).
  virtual UiRect GetWindowBoundsForClientBounds(const UiRect& client_bounds) const;
  // Default: the client view's answer inside the frame's bounds, else 0.
  virtual int32_t NonClientHitTest(UiPoint point);
  // The frame-component hit test for frameless frames, in the frame view's coordinates: on the
  // left or right `thickness` columns the side codes, with the corners within
  // `top_corner_height` of the top and `thickness` of the bottom; on the top `top_border` rows
  // and the bottom `thickness` rows the top and bottom codes, with the corners within
  // `corner_width` of either side. 0 elsewhere, outside the bounds and when !can_resize.
  int32_t GetHitTestComponent(UiPoint point, int32_t top_border, int32_t thickness,
                              int32_t top_corner_height, int32_t corner_width,
                              bool can_resize) const;
  // The client view's limits (0 maximum: none); nothing outside a widget.
  UiSize GetMinimumSize() const override;
  UiSize GetMaximumSize() const override;
};

// The standard frame of framed windows: the desktop's own frame at the window's DPI
// (win/desktop/non_client_metrics.h); caption and borders are the desktop's, so this view paints nothing.
class NativeFrameView : public WindowFrameView {
 public:
  explicit NativeFrameView(Widget* widget);
  ~NativeFrameView() override;

  // The whole client area: the desktop draws the frame outside it.
  UiRect GetBoundsForWindowContentView() const override;
  // AdjustWindowRectExForDpi with the window's styles and DPI.
  UiRect GetWindowBoundsForClientBounds(const UiRect& client_bounds) const override;
  // Inside the client area the client view's answer; in the frame the border codes when the
  // window has a sizing frame, the caption above the client area, else 0.
  int32_t NonClientHitTest(UiPoint point) override;

 private:
  Widget* widget_;
};

class WindowContentView : public View {
 public:
  // The contents view (may be null) becomes the only child and fills the client view.
  WindowContentView(Widget* widget, View* contents_view);
  ~WindowContentView() override;

  // Asked by Widget::Close; default true.
  virtual bool CanClose();
  // 1 inside its bounds (in the coordinates of its parent), else 0.
  virtual int32_t NonClientHitTest(UiPoint point);
  View* contents_view() const { return contents_view_; }
  Widget* widget() const { return widget_; }

  void Layout() override;
  UiSize GetPreferredSize() const override;
  UiSize GetMinimumSize() const override;
  UiSize GetMaximumSize() const override;

 private:
  Widget* widget_;
  View* contents_view_;
};

class WindowFrameArea : public View {
 public:
  WindowFrameArea();
  ~WindowFrameArea() override;

  // Owned by the non-client view; replacing the frame view deletes the old one.
  void SetFrameView(WindowFrameView* frame_view);
  void SetWindowContentView(WindowContentView* window_content_view);
  WindowFrameView* frame_view() { return frame_view_; }
  const WindowFrameView* frame_view() const { return frame_view_; }
  WindowContentView* window_content_view() { return window_content_view_; }

  // Window bounds around client bounds, in pixels of the window's monitor.
  UiRect GetWindowBoundsForClientBounds(const UiRect& client_bounds) const;
  // The frame view's answer (0 without one).
  int32_t NonClientHitTest(UiPoint point);

  // The frame view fills the non-client view; the client view goes where the frame says.
  void Layout() override;
  UiSize GetMinimumSize() const override;
  UiSize GetMaximumSize() const override;

 private:
  WindowFrameView* frame_view_ = nullptr;
  WindowContentView* window_content_view_ = nullptr;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_WINDOW_FRAME_AREA_H_
