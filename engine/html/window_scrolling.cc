// WindowObject: scrolling the window's viewport and the viewport's size, as scripts see them.
//
// The window scrolls its frame view's root viewport (the layout viewport and the page's scaled
// viewport together) when the view has one, else the layout viewport; either keeps its offset in
// the frame's zoomed pixels: script coordinates are multiplied by the frame's page zoom factor on
// the way in and divided by it on the way out.

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <cmath>

#include "base/time/time_values.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/zoom_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/heap/gc_root_handle.h"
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

// Whether a scroll of `behavior` moves over frames: smooth asked for, or auto while the root
// element (whose scroll-behavior is the viewport's, in quirks mode too) asks for smooth scrolls.
bool AnimatesScroll(Document* document, ScrollBehavior behavior) {
  if (behavior == ScrollBehavior::kSmooth) return true;
  if (behavior != ScrollBehavior::kAuto || document == nullptr) return false;
  Element* element = document->documentElement();
  // A scroll to the origin comes without a style update: the element's style is brought up to
  // date here.
  if (element != nullptr) document->UpdateStyleForNodeIfNeeded(element);
  const ComputedStyle* style = element != nullptr ? element->CurrentComputedStyle() : nullptr;
  const KeywordField* field = KeywordFieldFor(kPropertyScrollBehavior);
  return style != nullptr && field != nullptr &&
         field->KeywordOf(ReadKeywordField(*field, *style)) == kKeywordSmooth;
}

// How long a smooth scroll over `distance` pixels takes: a fifth of a second, and a little more
// the further it goes, never more than 0.6 seconds.
double SmoothScrollSeconds(double distance) { return std::min(0.2 + distance * 0.0002, 0.6); }

// The most of its way a smooth scroll moves in one frame: on a slow machine whose frames come
// far apart the scroll still shows a few steps rather than jumping.
constexpr double kMostProgressPerFrame = 0.25;

// Slow at either end, fastest in the middle.
double EaseInOut(double t) {
  return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) * (-2 * t + 2) / 2;
}

}  // namespace

void WindowObject::ScrollRootTo(FrameView* view, float x, float y, ScrollBehavior behavior) {
  if (!AnimatesScroll(document_, behavior) || document_ == nullptr) {
    // An instant scroll ends a smooth one under way.
    smooth_scroll_.active = false;
    ++smooth_scroll_.generation;
    Frames().SetRootScrollOffset(view, x, y, behavior);
    return;
  }
  float from_x = 0;
  float from_y = 0;
  Frames().RootScrollOffset(view, &from_x, &from_y);
  const uint64_t generation = ++smooth_scroll_.generation;
  smooth_scroll_.active = true;
  smooth_scroll_.from_x = from_x;
  smooth_scroll_.from_y = from_y;
  smooth_scroll_.to_x = x;
  smooth_scroll_.to_y = y;
  smooth_scroll_.start_us = base::MonotonicTime::Now().ToMicroseconds();
  smooth_scroll_.duration_s =
      SmoothScrollSeconds(std::max(std::abs(x - from_x), std::abs(y - from_y)));
  smooth_scroll_.progress = 0;
  // The first step comes with the next frame. The step holds the window weakly: the document
  // owns its frame queue, so a strong root there would keep the window and its document alive
  // for as long as a scroll is under way, which a document let go mid-scroll never ends.
  document_->EnsureAnimationFrameQueue()->QueueFrameTask(
      [window = GcWeakRootHandle<WindowObject>(this), generation] {
        if (WindowObject* alive = window.Get()) alive->StepSmoothScroll(generation);
      });
}

void WindowObject::StepSmoothScroll(uint64_t generation) {
  if (!smooth_scroll_.active || smooth_scroll_.generation != generation) return;
  FrameView* view = ViewOfShownFrame(frame_);
  if (view == nullptr || document_ == nullptr) {
    smooth_scroll_.active = false;
    return;
  }
  const double elapsed =
      static_cast<double>(base::MonotonicTime::Now().ToMicroseconds() - smooth_scroll_.start_us) /
      1e6;
  const double by_time = smooth_scroll_.duration_s > 0 ? elapsed / smooth_scroll_.duration_s : 1;
  smooth_scroll_.progress =
      std::min({by_time, smooth_scroll_.progress + kMostProgressPerFrame, 1.0});
  const double eased = EaseInOut(smooth_scroll_.progress);
  const float x = static_cast<float>(smooth_scroll_.from_x +
                                     (smooth_scroll_.to_x - smooth_scroll_.from_x) * eased);
  const float y = static_cast<float>(smooth_scroll_.from_y +
                                     (smooth_scroll_.to_y - smooth_scroll_.from_y) * eased);
  const bool done = smooth_scroll_.progress >= 1;
  if (done) smooth_scroll_.active = false;
  // The smooth distribution between the viewports; each step lands where it is sent.
  Frames().SetRootScrollOffset(view, done ? smooth_scroll_.to_x : x, done ? smooth_scroll_.to_y : y,
                               ScrollBehavior::kSmooth);
  if (done) return;
  document_->EnsureAnimationFrameQueue()->QueueFrameTask(
      [window = GcWeakRootHandle<WindowObject>(this), generation] {
        if (WindowObject* alive = window.Get()) alive->StepSmoothScroll(generation);
      });
}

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
  ScrollRootTo(view, static_cast<float>(sanitized_x * zoom), static_cast<float>(sanitized_y * zoom),
               ScrollBehavior::kAuto);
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
  ScrollRootTo(view, x, y, behavior);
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
  ScrollRootTo(view, x, y, behavior);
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
