// The frame views of host windows: what part of the window a point belongs to (client area, the
// caption that drags the window, or a resize border), the window bounds around a client area, and
// the sizes the window may take.
//
//   auto* frame = new app::SystemFrameView();          // from the delegate's
//   frame->Attach(host_window, widget);                // CreateWindowFrameView; the widget
//   return frame;                                      // owns it
//   frame->ClassifyPoint({3, 200});                    // 10 (left border) on a resizable
//                                                      // frameless window
//
// BorderlessFrameView, for windows without the system frame:
//   ClassifyPoint: a full-screen window is all client (1); a point inside the page's drag region is
//     caption (2), even on a resize border; then the resize borders; else client.
//   ClassifyResizeBorder: the widget layer's frame-component hit test with a border of 5 (0 while
//     maximized or full screen), corners of 16, resizable as the widget delegate says (not at all
//     without a delegate).
//   WindowBoundsForClient: the client rectangle itself; an empty one (a width or height of 0)
//     becomes 1 x 1 at the same origin (0 in a dimension whose origin is already INT32_MAX).
//   MinimumWindowSize / MaximumWindowSize: the window's content size constraints; a maximum of 0
//     stays 0 (no limit), a maximum below the minimum gives the minimum, negatives become 0.
// SystemFrameView, the frame view host windows create (their "host frame view"): the same,
// except that a window with the system frame answers the client view's hit test (1 inside the
// client area, 0 elsewhere: the frame around it is the desktop's) and converts client bounds with
// the widget layer's standard frame (the desktop's frame at the window's styles and DPI).
//
// Points are DIP in the frame view's coordinates (the window's top-left corner is 0, 0); client
// and window rectangles of WindowBoundsForClient are pixels. The window and the widget are
// borrowed and set once by Attach, before the first use; until then the views act as a window
// without limits, delegate or drag region. The widget's thread only.

#ifndef APP_API_WINDOW_HOST_FRAME_VIEWS_H_
#define APP_API_WINDOW_HOST_FRAME_VIEWS_H_

#include <stdint.h>

#include <memory>

#include "runtime_base/ui/views/ui_geometry.h"
#include "runtime_base/ui/views/window_frame_area.h"

namespace runtime_base {
class Widget;
}

namespace app {

class WindowBase;

class BorderlessFrameView : public runtime_base::WindowFrameView {
 public:
  // Pixels inside the window's edge that resize it, and the size of its corner zones.
  static constexpr int32_t kResizeBorderThickness = 5;
  static constexpr int32_t kResizeCornerSize = 16;

  BorderlessFrameView();
  ~BorderlessFrameView() override;

  virtual void Attach(WindowBase* window, runtime_base::Widget* widget);
  WindowBase* window() const { return window_; }
  runtime_base::Widget* frame_widget() const { return widget_; }

  virtual int32_t ClassifyPoint(runtime_base::UiPoint point);
  int32_t ClassifyResizeBorder(runtime_base::UiPoint point) const;
  runtime_base::UiRect ClientViewBounds() const;
  virtual runtime_base::UiRect WindowBoundsForClient(const runtime_base::UiRect& client) const;
  runtime_base::UiSize MinimumWindowSize() const;
  runtime_base::UiSize MaximumWindowSize() const;

  // WindowFrameView, over the operations above.
  runtime_base::UiRect GetBoundsForWindowContentView() const override { return ClientViewBounds(); }
  runtime_base::UiRect GetWindowBoundsForClientBounds(
      const runtime_base::UiRect& client_bounds) const override {
    return WindowBoundsForClient(client_bounds);
  }
  int32_t NonClientHitTest(runtime_base::UiPoint point) override { return ClassifyPoint(point); }
  runtime_base::UiSize GetMinimumSize() const override { return MinimumWindowSize(); }
  runtime_base::UiSize GetMaximumSize() const override { return MaximumWindowSize(); }

 protected:
  // The steps of ClassifyPoint for a window without the system frame.
  int32_t ClassifyFramelessPoint(runtime_base::UiPoint point);
  // Whether the attached window has the system frame.
  bool HasSystemFrame() const;

 private:
  WindowBase* window_ = nullptr;
  runtime_base::Widget* widget_ = nullptr;
};

class SystemFrameView final : public BorderlessFrameView {
 public:
  static constexpr char kClassName[] = "SystemFrameView";

  SystemFrameView();
  ~SystemFrameView() override;

  const char* GetClassName() const { return kClassName; }

  void Attach(WindowBase* window, runtime_base::Widget* widget) override;
  int32_t ClassifyPoint(runtime_base::UiPoint point) override;
  runtime_base::UiRect WindowBoundsForClient(const runtime_base::UiRect& client) const override;

 private:
  // The widget layer's standard frame of the attached widget, kept outside the view tree for its
  // client-to-window conversion.
  std::unique_ptr<runtime_base::NativeFrameView> system_frame_;
};

}  // namespace app

#endif  // APP_API_WINDOW_HOST_FRAME_VIEWS_H_
