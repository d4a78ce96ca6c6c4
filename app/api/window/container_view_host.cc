/*
 * Passes a container's bounds and background on to its page view, with a repaint after each, and
 * stores the resize mask without acting on it.
 */
#include "app/api/window/container_view_host.h"

namespace app {

ContainerViewHost::ContainerViewHost(runtime_base::HostedPageContents* contents)
    : view_(contents) {}

ContainerViewHost::~ContainerViewHost() {
  // The view is a member about to be destroyed, so the parent must drop its pointer first.
  if (runtime_base::View* parent = view_.parent()) parent->RemoveChildView(&view_);
}

void ContainerViewHost::SetAutoResize(uint8_t mask) { auto_resize_mask_ = mask; }

void ContainerViewHost::SetViewBounds(const WindowRect& bounds) {
  view_.SetBoundsRect(
      runtime_base::MakeSaturatedRect(bounds.x, bounds.y, bounds.width, bounds.height));
  view_.SchedulePaint();
}

void ContainerViewHost::SetViewBackgroundColor(uint32_t argb) {
  view_.SetSolidBackground(argb);
  view_.SchedulePaint();
}

}  // namespace app
