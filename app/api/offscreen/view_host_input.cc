// The view host's routing of pushed input to the overlay, popup or page under the point.

#include <math.h>

#include "app/api/offscreen/view_host.h"
#include "base/callback/bind.h"

namespace app {
namespace {

// Half-open: left and top edges inside, right and bottom outside.
bool Contains(const gfx2d::IntRect& rect, int32_t x, int32_t y) {
  return x >= rect.x && y >= rect.y && x < rect.right() && y < rect.bottom();
}

// The record moved into a receiver whose origin is `origin`, at whole pixels.
runtime_base::MouseEventRecord Shifted(const runtime_base::MouseEventRecord& record,
                                       const gfx2d::IntRect& origin) {
  runtime_base::MouseEventRecord copy = record;
  copy.x = floorf(record.x - static_cast<float>(origin.x));
  copy.y = floorf(record.y - static_cast<float>(origin.y));
  return copy;
}

}  // namespace

void ViewHost::RouteMouseEvent(const runtime_base::MouseEventRecord& event,
                               const runtime_base::InputLatencyRecord& latency) {
  const int32_t hit_x = TruncateToInt32(event.x);
  const int32_t hit_y = TruncateToInt32(event.y);
  for (OverlayProxy* proxy : overlay_proxies_) {
    if (!Contains(proxy->bounds(), hit_x, hit_y)) continue;
    // An overlay without an input observer swallows the event.
    const NativeMouseEvent native = ConvertMouseRecordToNative(Shifted(event, proxy->bounds()));
    if (proxy->input_observer() != nullptr) proxy->input_observer()->OnMouseEvent(native);
    return;
  }
  if (!IsPopup() && popup_view_ != nullptr && Contains(popup_view_->popup_rect_, hit_x, hit_y)) {
    popup_view_->RouteMouseEvent(Shifted(event, popup_view_->popup_rect_), latency);
    return;
  }
  if (widget_host_ != nullptr) widget_host_->ForwardMouseEvent(event);
}

void ViewHost::RouteWheelEvent(const runtime_base::WheelEventRecord& event,
                               const runtime_base::InputLatencyRecord& latency) {
  const int32_t hit_x = TruncateToInt32(event.mouse.x);
  const int32_t hit_y = TruncateToInt32(event.mouse.y);
  for (OverlayProxy* proxy : overlay_proxies_) {
    if (!Contains(proxy->bounds(), hit_x, hit_y)) continue;
    runtime_base::WheelEventRecord copy = event;
    copy.mouse = Shifted(event.mouse, proxy->bounds());
    const NativeWheelEvent native = ConvertWheelRecordToNative(copy);
    if (proxy->input_observer() != nullptr) proxy->input_observer()->OnWheelEvent(native);
    return;
  }
  if (!IsPopup() && popup_view_ != nullptr) {
    if (Contains(popup_view_->popup_rect_, hit_x, hit_y)) {
      runtime_base::WheelEventRecord copy = event;
      copy.mouse = Shifted(event.mouse, popup_view_->popup_rect_);
      popup_view_->RouteWheelEvent(copy, latency);
      return;
    }
    // A wheel turned outside the popup closes it, later, and still scrolls the page.
    task_runner_->PostTask(KILN_FROM_HERE, base::BindOnce(&ViewHost::CancelWidget,
                                                          popup_view_->weak_links_.GetWeakLink()));
  }
  if (widget_host_ != nullptr) widget_host_->ForwardWheelEvent(event);
}

void ViewHost::RouteKeyboardEvent(const runtime_base::KeyEventRecord& event) {
  if (widget_host_ != nullptr) widget_host_->ForwardKeyboardEvent(event);
}

}  // namespace app
