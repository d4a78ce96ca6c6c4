// WindowObject: scrolling the window's viewport and the viewport's size, as scripts see them.
//
// The window scrolls its frame view's root viewport (the layout viewport and the page's scaled
// viewport together) when the view has one, else the layout viewport; either keeps its offset in
// the frame's zoomed pixels: script coordinates are multiplied by the frame's page zoom factor on
// the way in and divided by it on the way out.

#include <math.h>
#include <stdint.h>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/zoom_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

DomFrameHooks& Frames() { return *DomServices::Current().frame; }

// A script coordinate as a float; what is not finite then (NaN, the infinities and doubles
// beyond the float range) counts as 0.
float SanitizeFloat(double value) {
  float f = static_cast<float>(value);
  return isfinite(f) ? f : 0.0f;
}

// The frame's page zoom factor (1 when the frame has no page to ask).
float ZoomOfFrame(InProcessFrame* frame) {
  float device_scale = 1;
  float zoom = 1;
  if (!Frames().PageScaleFactors(frame, &device_scale, &zoom) || !(zoom > 0)) return 1;
  return zoom;
}

// The frame's view when the window has a frame shown in a page; else null.
FrameView* ViewOfShownFrame(InProcessFrame* frame) {
  if (frame == nullptr || !Frames().HasPage(frame)) return nullptr;
  return Frames().ViewOf(frame);
}

void UpdateStyleAndLayout(Document* document) {
  if (document == nullptr) return;
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
}

// Where the window's scroller stands, in CSS pixels, once style and layout are up to date; (0, 0)
// without a frame shown in a page, or when the update let the view go.
struct CssScrollOffset {
  double x = 0;
  double y = 0;
};
CssScrollOffset WindowScrollOffset(InProcessFrame* frame, Document* document) {
  if (ViewOfShownFrame(frame) == nullptr) return {};
  UpdateStyleAndLayout(document);
  FrameView* view = ViewOfShownFrame(frame);
  if (view == nullptr) return {};
  float x = 0;
  float y = 0;
  Frames().RootScrollOffset(view, &x, &y);
  float zoom = ZoomOfFrame(frame);
  return {x / zoom, y / zoom};
}

// A whole number of pixels from a float size: rounded up, saturating at the int32 range (NaN
// gives the smallest value).
int32_t CeilingToInt(float value) {
  if (isnan(value)) return INT32_MIN;
  double up = ceil(static_cast<double>(value));
  if (up >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (up <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(up);
}

}  // namespace

void WindowObject::ScrollTo(double x, double y) {
  if (ViewOfShownFrame(frame_) == nullptr) return;
  float sanitized_x = SanitizeFloat(x);
  float sanitized_y = SanitizeFloat(y);
  // Optimization: the origin is in range whatever the layout, so scrolling there needs none.
  if (sanitized_x != 0 || sanitized_y != 0) UpdateStyleAndLayout(document_);
  // The update may have let the view go.
  FrameView* view = ViewOfShownFrame(frame_);
  if (view == nullptr) return;
  double zoom = ZoomOfFrame(frame_);
  Frames().SetRootScrollOffset(view, static_cast<float>(sanitized_x * zoom),
                               static_cast<float>(sanitized_y * zoom), ScrollBehavior::kAuto);
}

void WindowObject::ScrollToWithOptions(const ScrollToOptions& options) {
  if (ViewOfShownFrame(frame_) == nullptr) return;
  // Only both coordinates given as exactly 0 skip the update (NaN is not 0 here).
  bool to_origin = options.has_left && options.has_top && options.left == 0 && options.top == 0;
  if (!to_origin) UpdateStyleAndLayout(document_);
  FrameView* view = ViewOfShownFrame(frame_);
  if (view == nullptr) return;
  float zoom = ZoomOfFrame(frame_);
  float x = 0;
  float y = 0;
  Frames().RootScrollOffset(view, &x, &y);
  if (options.has_left) x = SanitizeFloat(options.left) * zoom;
  if (options.has_top) y = SanitizeFloat(options.top) * zoom;
  // A text that names no behaviour counts as auto.
  ScrollBehavior behavior = ScrollBehavior::kAuto;
  if (!ParseScrollBehavior(options.behavior, &behavior)) behavior = ScrollBehavior::kAuto;
  // Note: there is no scroll animation; a smooth scroll lands at once (after its distribution).
  Frames().SetRootScrollOffset(view, x, y, behavior);
}

void WindowObject::ScrollBy(double dx, double dy, ScrollBehavior behavior) {
  if (frame_ == nullptr || !Frames().HasPage(frame_)) return;
  UpdateStyleAndLayout(document_);
  FrameView* view = ViewOfShownFrame(frame_);
  if (view == nullptr) return;
  double zoom = ZoomOfFrame(frame_);
  float x = 0;
  float y = 0;
  Frames().RootScrollOffset(view, &x, &y);
  x += static_cast<float>(zoom * SanitizeFloat(dx));
  y += static_cast<float>(zoom * SanitizeFloat(dy));
  Frames().SetRootScrollOffset(view, x, y, behavior);
}

double WindowObject::ScrollX() { return WindowScrollOffset(frame_, document_).x; }

double WindowObject::ScrollY() { return WindowScrollOffset(frame_, document_).y; }

void WindowObject::ViewportSize(bool include_scrollbars, float* width, float* height) {
  *width = 0;
  *height = 0;
  if (ViewOfShownFrame(frame_) == nullptr) return;
  // A child frame's view is sized by its owner element's box in the parent document.
  if (HtmlFrameHooks* hooks = GetHtmlFrameHooks()) {
    if (WindowObject* parent = hooks->ParentWindowOf(*this)) {
      UpdateStyleAndLayout(parent->document());
    }
  }
  FrameView* view = ViewOfShownFrame(frame_);
  if (view == nullptr) return;
  // Note: the view's layout size is the visible content with its scrollbars, the size asked
  // for here; a size without them would take their room off.
  (void)include_scrollbars;
  double w = 0;
  double h = 0;
  if (!Frames().ViewportSize(view, &w, &h)) return;
  *width = static_cast<float>(w);
  *height = static_cast<float>(h);
}

int32_t WindowObject::InnerWidth() {
  if (frame_ == nullptr) return 0;
  float width = 0;
  float height = 0;
  ViewportSize(true, &width, &height);
  return AdjustIntForZoom(CeilingToInt(width), ZoomOfFrame(frame_));
}

int32_t WindowObject::InnerHeight() {
  if (frame_ == nullptr) return 0;
  float width = 0;
  float height = 0;
  ViewportSize(true, &width, &height);
  return AdjustIntForZoom(CeilingToInt(height), ZoomOfFrame(frame_));
}

}  // namespace engine
