// Element geometry and scrolling as scripts see it: offset, client and scroll sizes in whole CSS
// pixels, scroll positions as doubles, scrolls to and by positions, and the client rectangles,
// all read from the element's layout box once style and layout are up to date.

#include <math.h>
#include <stdint.h>

#include <algorithm>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/dom/names/zoom_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_hooks.h"
#include "engine/dom/nodes/element.h"
#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/layout/subpixel_length.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelPoint;

DomLayoutHooks& Layout() { return *DomServices::Current().layout; }
DomFrameHooks& Frames() { return *DomServices::Current().frame; }

float ZoomOf(LayoutNode* layout_node) {
  const ComputedStyle* style = Layout().StyleOfLayoutNode(layout_node);
  return style != nullptr ? style->EffectiveZoom() : 1.0f;
}

int32_t ToScriptPixels(SubpixelLength value, float zoom) {
  return LayoutToScriptPixels(value, zoom);
}

// A script coordinate made usable: non-finite values count as 0.
double Finite(double value) { return isfinite(value) ? value : 0.0; }

FrameView* ViewOfDocument(const Document& document) {
  return document.frame() != nullptr ? Frames().ViewOf(document.frame()) : nullptr;
}

// The viewport's scroll position in CSS pixels (0, 0 without a view).
void ViewportScrollPosition(const Document& document, float* x, float* y) {
  *x = 0;
  *y = 0;
  if (FrameView* view = ViewOfDocument(document)) Frames().ViewScrollOffset(view, x, y);
}

}  // namespace

bool ParseScrollBehavior(std::string_view text, ScrollBehavior* behavior) {
  if (text == "auto") {
    *behavior = ScrollBehavior::kAuto;
  } else if (text == "instant") {
    *behavior = ScrollBehavior::kInstant;
  } else if (text == "smooth") {
    *behavior = ScrollBehavior::kSmooth;
  } else {
    return false;
  }
  return true;
}

double AlignedScrollPosition(double start, double length, double visible_start,
                             double visible_length, ScrollAlignment alignment) {
  double end = start + length;
  double visible_end = visible_start + visible_length;
  bool shown = start >= visible_start && end <= visible_end;
  switch (alignment) {
    case ScrollAlignment::kTopAlways:
      return start;
    case ScrollAlignment::kBottomAlways:
      return end - visible_length;
    case ScrollAlignment::kCenterIfNeeded:
      if (shown) return visible_start;
      return length > visible_length ? start : start + (length - visible_length) / 2;
    case ScrollAlignment::kCenterAlways:
      return length > visible_length ? start : start + (length - visible_length) / 2;
    case ScrollAlignment::kToEdgeIfNeeded:
      if (shown) return visible_start;
      // The nearer edge: a range above or left of the visible one comes to its start, one
      // below or right of it to its end.
      if (length > visible_length || start < visible_start) return start;
      return end - visible_length;
  }
  return visible_start;
}

// Offsets. ---------------------------------------------------------------------------------------

int32_t Element::OffsetLeft() {
  document()->UpdateStyleAndLayoutForNode(this);
  SubpixelPoint offset;
  // An inline box has offsets too: those of its first piece on the lines.
  LayoutNode* box = GetLayoutBoxModel();
  Layout().OffsetParentOf(box, &offset);
  return box != nullptr ? ToScriptPixels(offset.x(), ZoomOf(box)) : 0;
}

int32_t Element::OffsetTop() {
  document()->UpdateStyleAndLayoutForNode(this);
  SubpixelPoint offset;
  // An inline box has offsets too: those of its first piece on the lines.
  LayoutNode* box = GetLayoutBoxModel();
  Layout().OffsetParentOf(box, &offset);
  return box != nullptr ? ToScriptPixels(offset.y(), ZoomOf(box)) : 0;
}

Element* Element::OffsetParent() {
  document()->UpdateStyleAndLayoutForNode(this);
  SubpixelPoint offset;
  return Layout().OffsetParentOf(GetLayoutBoxModel(), &offset);
}

// Client values. ---------------------------------------------------------------------------------

int32_t Element::ClientLeft() {
  document()->UpdateStyleAndLayoutForNode(this);
  LayoutBoxMetrics metrics;
  LayoutNode* box = GetLayoutBox();
  if (!Layout().BoxMetrics(box, &metrics)) return 0;
  return ToScriptPixels(metrics.client_left, ZoomOf(box));
}

int32_t Element::ClientTop() {
  document()->UpdateStyleAndLayoutForNode(this);
  LayoutBoxMetrics metrics;
  LayoutNode* box = GetLayoutBox();
  if (!Layout().BoxMetrics(box, &metrics)) return 0;
  return ToScriptPixels(metrics.client_top, ZoomOf(box));
}

namespace {

// Whether `element` reports the viewport's client size: the document element of a no-quirks
// document, the body of a quirks-mode one.
bool IsRootScroller(Element& element) {
  Document& document = *element.document();
  if (document.layout_view() == nullptr) return false;
  if (document.InQuirksMode()) return &element == document.Body();
  return &element == document.documentElement();
}

int32_t ClientExtent(Element& element, bool width) {
  Document& document = *element.document();
  document.UpdateStyleAndLayoutForNode(&element);
  if (IsRootScroller(element)) {
    runtime_base::SubpixelSize size = Layout().ViewClientSize(document.layout_view());
    LayoutNode* zoom_source = element.GetLayoutNode();
    float zoom = zoom_source != nullptr ? ZoomOf(zoom_source) : 1.0f;
    return ToScriptPixels(width ? size.width() : size.height(), zoom);
  }
  LayoutBoxMetrics metrics;
  LayoutNode* box = element.GetLayoutBox();
  if (!Layout().BoxMetrics(box, &metrics)) return 0;
  return ToScriptPixels(width ? metrics.client_width : metrics.client_height, ZoomOf(box));
}

}  // namespace

int32_t Element::ClientWidth() { return ClientExtent(*this, true); }
int32_t Element::ClientHeight() { return ClientExtent(*this, false); }

// Scroll sizes and positions. --------------------------------------------------------------------

int32_t Element::ScrollWidth() {
  Document& doc = *document();
  doc.UpdateStyleAndLayoutForNode(this);
  if (doc.ScrollingElement() == this) {
    if (doc.layout_view() == nullptr) return 0;
    return Layout().ViewContentsSize(doc.layout_view()).width().Round();
  }
  LayoutBoxMetrics metrics;
  LayoutNode* box = GetLayoutBox();
  if (!Layout().BoxMetrics(box, &metrics)) return 0;
  return AdjustIntForZoom(metrics.scroll_width.Round(), ZoomOf(box));
}

int32_t Element::ScrollHeight() {
  Document& doc = *document();
  doc.UpdateStyleAndLayoutForNode(this);
  if (doc.ScrollingElement() == this) {
    if (doc.layout_view() == nullptr) return 0;
    return Layout().ViewContentsSize(doc.layout_view()).height().Round();
  }
  LayoutBoxMetrics metrics;
  LayoutNode* box = GetLayoutBox();
  if (!Layout().BoxMetrics(box, &metrics)) return 0;
  return AdjustIntForZoom(metrics.scroll_height.Round(), ZoomOf(box));
}

namespace {

double ScrollPosition(Element& element, bool horizontal) {
  Document& doc = *element.document();
  doc.UpdateStyleAndLayoutForNode(&element);
  if (doc.ScrollingElement() == &element) {
    float x = 0;
    float y = 0;
    ViewportScrollPosition(doc, &x, &y);
    return horizontal ? x : y;
  }
  LayoutBoxMetrics metrics;
  LayoutNode* box = element.GetLayoutBox();
  if (!Layout().BoxMetrics(box, &metrics)) return 0;
  SubpixelLength offset = horizontal ? metrics.scroll_offset.x() : metrics.scroll_offset.y();
  return static_cast<double>(offset.Raw()) / SubpixelLength::kPerPixel / ZoomOf(box);
}

}  // namespace

double Element::ScrollLeft() { return ScrollPosition(*this, true); }
double Element::ScrollTop() { return ScrollPosition(*this, false); }

void Element::SetScrollLeft(double value) {
  ScrollToOptions options;
  options.has_left = true;
  options.left = value;
  ScrollToWithOptions(options);
}

void Element::SetScrollTop(double value) {
  ScrollToOptions options;
  options.has_top = true;
  options.top = value;
  ScrollToWithOptions(options);
}

void Element::ScrollToPosition(double x, double y) {
  ScrollToOptions options;
  options.has_left = options.has_top = true;
  options.left = x;
  options.top = y;
  ScrollToWithOptions(options);
}

void Element::ScrollByDelta(double x, double y) {
  ScrollToOptions options;
  options.has_left = options.has_top = true;
  options.left = x;
  options.top = y;
  ScrollByWithOptions(options);
}

namespace {

// Moves the viewport of `view` by (dx, dy) CSS pixels from where it stands.
void ScrollViewportBy(const Document& document, FrameView* view, double dx, double dy) {
  float x = 0;
  float y = 0;
  ViewportScrollPosition(document, &x, &y);
  Frames().SetViewScrollOffset(view, static_cast<float>(x + dx), static_cast<float>(y + dy));
}

// Scrolls the element's own box to the options' coordinates (`by` false) or by them from where
// it stands; nothing for a box without a scrollable area.
void ScrollBox(Element& element, const ScrollToOptions& options, ScrollBehavior behavior, bool by) {
  LayoutBoxMetrics metrics;
  LayoutNode* box = element.GetLayoutBox();
  if (!Layout().BoxMetrics(box, &metrics) || !metrics.has_scrollable_area) return;
  // Script pixels scale by the box's zoom into its layout units.
  float zoom = ZoomOf(box);
  auto to_layout = [zoom](double pixels) {
    return SubpixelLength::FromRaw(
        ClampFloatToInt(static_cast<float>(Finite(pixels)) * zoom * SubpixelLength::kPerPixel));
  };
  SubpixelPoint target = metrics.scroll_offset;
  if (by) {
    if (options.has_left) target.first = target.first + to_layout(options.left);
    if (options.has_top) target.second = target.second + to_layout(options.top);
  } else {
    if (options.has_left) target.first = to_layout(options.left);
    if (options.has_top) target.second = to_layout(options.top);
  }
  // The frame layer runs smooth scrolls over animation frames; without one the box moves now.
  if (!Frames().ScrollElementBox(&element, target, behavior)) Layout().ScrollBoxTo(box, target);
}

void ScrollBoxTo(Element& element, const ScrollToOptions& options, ScrollBehavior behavior) {
  ScrollBox(element, options, behavior, false);
}

void ScrollBoxBy(Element& element, const ScrollToOptions& options, ScrollBehavior behavior) {
  ScrollBox(element, options, behavior, true);
}

// Scrolls the element (the viewport for the scrolling element) to the options' coordinates,
// or by them from where it stands.
void ScrollElement(Element& element, const ScrollToOptions& options, bool by) {
  Document& doc = *element.document();
  if (!element.IsConnected() || !doc.IsActive()) return;
  doc.UpdateStyleAndLayoutForNode(&element);
  // A behaviour text the bindings let through but no behaviour names counts as auto.
  ScrollBehavior behavior = ScrollBehavior::kAuto;
  if (!ParseScrollBehavior(options.behavior, &behavior)) behavior = ScrollBehavior::kAuto;
  if (doc.ScrollingElement() != &element) {
    return by ? ScrollBoxBy(element, options, behavior) : ScrollBoxTo(element, options, behavior);
  }
  FrameView* view = ViewOfDocument(doc);
  if (view == nullptr) return;
  const double left = Finite(options.left);
  const double top = Finite(options.top);
  if (by) {
    return ScrollViewportBy(doc, view, options.has_left ? left : 0, options.has_top ? top : 0);
  }
  float x = 0;
  float y = 0;
  ViewportScrollPosition(doc, &x, &y);
  Frames().SetViewScrollOffset(view, options.has_left ? static_cast<float>(left) : x,
                               options.has_top ? static_cast<float>(top) : y);
}

}  // namespace

void Element::ScrollToWithOptions(const ScrollToOptions& options) {
  ScrollElement(*this, options, false);
}

void Element::ScrollByWithOptions(const ScrollToOptions& options) {
  ScrollElement(*this, options, true);
}

// Client rectangles. -----------------------------------------------------------------------------

void Element::CollectClientQuads(std::vector<FloatQuad>* quads) {
  document()->UpdateStyleAndLayoutForNode(this);
  LayoutNode* layout_node = GetLayoutNode();
  if (layout_node == nullptr) return;
  std::vector<FloatQuad> own = Layout().AbsoluteQuadsOf(layout_node);
  quads->insert(quads->end(), own.begin(), own.end());
}

namespace {

// The smallest rectangle holding every corner of `quads` (none: empty).
FloatRect BoundsOfQuads(const FloatQuad* quads, size_t count) {
  if (count == 0) return FloatRect();
  float left = INFINITY;
  float top = INFINITY;
  float right = -INFINITY;
  float bottom = -INFINITY;
  for (size_t i = 0; i < count; ++i) {
    const FloatQuad& quad = quads[i];
    for (const FloatPoint& p : {quad.p1, quad.p2, quad.p3, quad.p4}) {
      left = std::min(left, p.x);
      top = std::min(top, p.y);
      right = std::max(right, p.x);
      bottom = std::max(bottom, p.y);
    }
  }
  return FloatRect{left, top, right - left, bottom - top};
}

}  // namespace

std::vector<FloatRect> Element::GetClientRects() {
  std::vector<FloatQuad> quads;
  CollectClientQuads(&quads);
  std::vector<FloatRect> rects;
  if (quads.empty()) return rects;
  document()->AdjustQuadsForScrollAndZoom(&quads, GetLayoutNode());
  for (const FloatQuad& quad : quads) rects.push_back(BoundsOfQuads(&quad, 1));
  return rects;
}

FloatRect Element::GetBoundingClientRect() {
  std::vector<FloatQuad> quads;
  CollectClientQuads(&quads);
  if (quads.empty()) return FloatRect();
  FloatRect rect = BoundsOfQuads(quads.data(), quads.size());
  document()->AdjustRectForScrollAndZoom(&rect, GetLayoutNode());
  return rect;
}

// Bounds for input and inspection. ----------------------------------------------------------------

IntRect Element::BoundsInViewport() {
  std::vector<FloatQuad> quads;
  CollectClientQuads(&quads);
  if (quads.empty()) return IntRect();
  IntRect bounds = RectToEnclosingIntegers(BoundsOfQuads(quads.data(), quads.size()));
  float x = 0;
  float y = 0;
  ViewportScrollPosition(*document(), &x, &y);
  bounds.x -= SaturatedFloor(x);
  bounds.y -= SaturatedFloor(y);
  return bounds;
}

IntRect Element::VisibleBoundsInRootFrame() {
  IntRect bounds = BoundsInViewport();
  Document& doc = *document();
  if (doc.layout_view() == nullptr) return IntRect();
  runtime_base::SubpixelSize visible = Layout().ViewClientSize(doc.layout_view());
  int64_t left = std::max<int64_t>(bounds.x, 0);
  int64_t top = std::max<int64_t>(bounds.y, 0);
  int64_t right = std::min<int64_t>(int64_t{bounds.x} + bounds.width, visible.width().Round());
  int64_t bottom = std::min<int64_t>(int64_t{bounds.y} + bounds.height, visible.height().Round());
  if (right <= left || bottom <= top) return IntRect();
  return IntRect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                 static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
}

// Scrolling into view. ---------------------------------------------------------------------------

namespace {

void ScrollBoundsIntoView(Element& element, ScrollAlignment horizontal, ScrollAlignment vertical) {
  runtime_base::SubpixelRect bounds = element.BoundingBoxFromFirstAndLastBoxes();
  // The first box of the element's layout chain scrolls first, then the boxes around it, the
  // viewport and the frames around it.
  LayoutNode* box = element.GetLayoutNode();
  while (box != nullptr &&
         (Layout().LayoutNodeFlags(box) & runtime_base::LayoutNodeBase::kIsBox) == 0) {
    box = Layout().ParentOfLayoutNode(box);
  }
  // An element that is a box itself keeps its own scroll offset: only what is around it moves.
  const bool own_box = box == element.GetLayoutNode();
  if (box != nullptr) {
    Layout().ScrollRectIntoViewOfBoxes(box, &bounds, horizontal, vertical, own_box);
  }
}

}  // namespace

void Element::ScrollIntoView(bool align_to_top) {
  document()->UpdateStyleAndLayoutForNode(this);
  if (GetLayoutNode() == nullptr) return;
  ScrollBoundsIntoView(*this, ScrollAlignment::kToEdgeIfNeeded,
                       align_to_top ? ScrollAlignment::kTopAlways : ScrollAlignment::kBottomAlways);
  GetDocumentHooks().set_sequential_focus_navigation_starting_point(*document(), this);
}

void Element::ScrollIntoViewIfNeeded(bool center) {
  document()->UpdateStyleAndLayoutForNode(this);
  if (GetLayoutNode() == nullptr) return;
  ScrollAlignment alignment =
      center ? ScrollAlignment::kCenterIfNeeded : ScrollAlignment::kToEdgeIfNeeded;
  ScrollBoundsIntoView(*this, alignment, alignment);
}

}  // namespace engine
