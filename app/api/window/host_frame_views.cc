/*
 * Answers hit tests, bounds conversions and size limits for windows with and without the system
 * frame. The borderless view works from the window's drag region and size constraints and the
 * widget's state. The system view asks on each call whether the window is framed: if so it defers
 * to the widget layer's content view and standard frame, otherwise it falls back on the borderless
 * logic. Both depend on the pointers stored by Attach and check them for null before use.
 */
#include "app/api/window/host_frame_views.h"

#include <stdint.h>

#include <algorithm>
#include <limits>

#include "app/host/drag_region.h"
#include "app/host/window_base.h"
#include "runtime_base/ui/views/widget.h"

namespace app {
namespace {

// One dimension of the maximum window size: 0 stays 0 (no limit), a maximum below the minimum
// gives the minimum, negatives give 0.
int32_t MaximumDimension(int32_t maximum, int32_t minimum) {
  // Tested before the clamp, or no limit with a minimum of 200 would turn into a limit of 200.
  // Otherwise a maximum of 100 with a minimum of 300 gives 300, and -5 with -10 gives 0.
  if (maximum == 0) return 0;
  return std::max(std::max(maximum, minimum), 0);
}

// A dimension of the 1 x 1 window that stands for an empty client area: 1, unless the origin has
// no room left for it.
int32_t UnitDimension(int32_t origin) {
  return origin == std::numeric_limits<int32_t>::max() ? 0 : 1;
}

}  // namespace

BorderlessFrameView::BorderlessFrameView() = default;
BorderlessFrameView::~BorderlessFrameView() = default;

void BorderlessFrameView::Attach(WindowBase* window, runtime_base::Widget* widget) {
  window_ = window;
  widget_ = widget;
}

bool BorderlessFrameView::HasSystemFrame() const { return window_ != nullptr && window_->framed(); }

int32_t BorderlessFrameView::ClassifyPoint(runtime_base::UiPoint point) {
  return ClassifyFramelessPoint(point);
}

int32_t BorderlessFrameView::ClassifyFramelessPoint(runtime_base::UiPoint point) {
  if (widget_ != nullptr && widget_->IsFullscreen()) return runtime_base::kHitClient;
  const DragRegion* region = window_ != nullptr ? window_->drag_region() : nullptr;
  if (region != nullptr && region->Contains(point.x, point.y)) return runtime_base::kHitCaption;
  const int32_t border = ClassifyResizeBorder(point);
  // Nowhere means only that no resize border was hit; without a system frame, what remains is
  // client area.
  if (border != runtime_base::kHitNowhere) return border;
  return runtime_base::kHitClient;
}

int32_t BorderlessFrameView::ClassifyResizeBorder(runtime_base::UiPoint point) const {
  const runtime_base::WindowContentsDelegate* delegate =
      widget_ != nullptr ? widget_->window_contents_delegate() : nullptr;
  const bool can_resize = delegate != nullptr && delegate->CanResize();
  // Full screen is tested here too, because this method is public and can be called without the
  // earlier check in ClassifyFramelessPoint.
  const bool edgeless = widget_ != nullptr && (widget_->IsMaximized() || widget_->IsFullscreen());
  const int32_t border = edgeless ? 0 : kResizeBorderThickness;
  return GetHitTestComponent(point, border, border, kResizeCornerSize, kResizeCornerSize,
                             can_resize);
}

// The client view fills the whole frame view, so the resize borders lie over its outer pixels and
// take no space from it.
runtime_base::UiRect BorderlessFrameView::ClientViewBounds() const { return bounds(); }

runtime_base::UiRect BorderlessFrameView::WindowBoundsForClient(
    const runtime_base::UiRect& client) const {
  if (client.width != 0 && client.height != 0) return client;
  // One zero dimension replaces both: a client of 0 x 300 at (10, 20) becomes 1 x 1 at (10, 20).
  return {client.x, client.y, UnitDimension(client.x), UnitDimension(client.y)};
}

runtime_base::UiSize BorderlessFrameView::MinimumWindowSize() const {
  if (window_ == nullptr) return {};
  const WindowSizeConstraints constraints = window_->GetContentSizeConstraints();
  return {constraints.minimum_width, constraints.minimum_height};
}

runtime_base::UiSize BorderlessFrameView::MaximumWindowSize() const {
  if (window_ == nullptr) return {};
  const WindowSizeConstraints constraints = window_->GetContentSizeConstraints();
  return {MaximumDimension(constraints.maximum_width, constraints.minimum_width),
          MaximumDimension(constraints.maximum_height, constraints.minimum_height)};
}

SystemFrameView::SystemFrameView() = default;
SystemFrameView::~SystemFrameView() = default;

void SystemFrameView::Attach(WindowBase* window, runtime_base::Widget* widget) {
  BorderlessFrameView::Attach(window, widget);
  // Made from the widget alone, whether or not the window is framed at this point; attaching a
  // null widget drops an earlier frame.
  system_frame_ =
      widget != nullptr ? std::make_unique<runtime_base::NativeFrameView>(widget) : nullptr;
}

int32_t SystemFrameView::ClassifyPoint(runtime_base::UiPoint point) {
  if (!HasSystemFrame()) return ClassifyFramelessPoint(point);
  runtime_base::WindowContentView* client =
      frame_widget() != nullptr ? frame_widget()->window_content_view() : nullptr;
  return client != nullptr ? client->NonClientHitTest(point) : runtime_base::kHitNowhere;
}

runtime_base::UiRect SystemFrameView::WindowBoundsForClient(
    const runtime_base::UiRect& client) const {
  if (!HasSystemFrame() || system_frame_ == nullptr) {
    // The qualified name selects the base version; an unqualified call would recurse into this
    // override.
    return BorderlessFrameView::WindowBoundsForClient(client);
  }
  return system_frame_->GetWindowBoundsForClientBounds(client);
}

}  // namespace app
