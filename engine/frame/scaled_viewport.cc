/*
 * Keeps the scale and location of the magnified view of a page and derives its geometry from them.
 * Setters lead to SetScaleAndLocation, which checks the scale, clamps the location to the main
 * frame's size and tells the page's client and document; when it returns true, they go on to
 * AfterChange, except for anchoring scrolls. Sizes and mappings divide by `scale_`, so it must
 * stay finite and positive. The layers exist only after CreateLayers, and resizing updates them
 * from then on. Pinch statistics gather separately and are written at destruction at the latest.
 */
#include "engine/frame/scaled_viewport.h"

#include <math.h>

#include <algorithm>

#include "base/metrics/histogram.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page_client.h"

namespace engine {
namespace {

bool IsFinitePoint(FloatPoint point) { return isfinite(point.x) && isfinite(point.y); }

// The extra bucket leaves room for samples below 1, such as the 0 that RecordPinchStatistics adds
// when no zoom took place.
base::Histogram* PinchHistogram(const char* name, int32_t buckets) {
  return base::LinearBucketHistogram::GetOrCreate(name, 1, buckets, buckets + 1,
                                                  base::kReportingFlag);
}

// Whether pinch statistics are kept for pages at `url`: pages of the web, not the
// application's own or generated ones.
bool IsTrackedAddress(const std::string& url) {
  // The comparison is case-sensitive and includes the slashes, so addresses such as about:blank or
  // data: are left out.
  return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

// Without an in-process main frame the call returns false and changes nothing, so the members keep
// their initial values.
ScaledViewport::ScaledViewport(Page* page) : page_(page) {
  if (SetScaleAndLocation(1.0f, {0, 0})) AfterChange();
}

// The statistics come first and use only this object's own fields, so they need neither a frame
// nor a document at this point. Layers are then released in the reverse of the order CreateLayers
// makes them.
ScaledViewport::~ScaledViewport() {
  RecordPinchStatistics();
  vertical_scrollbar_provider_.reset();
  horizontal_scrollbar_provider_.reset();
  for (int32_t i = kViewportLayerCount - 1; i >= 0; --i) layers_[i].reset();
}

// Null when the main frame does not live in this process. MainFrameView and MainDocument pass that
// null on, so callers must check each of the three.
InProcessFrame* ScaledViewport::MainFrame() const {
  return InProcessFrame::InProcessOrNull(page_->main_frame());
}

FrameView* ScaledViewport::MainFrameView() const {
  InProcessFrame* frame = MainFrame();
  return frame == nullptr ? nullptr : frame->view();
}

Document* ScaledViewport::MainDocument() const {
  InProcessFrame* frame = MainFrame();
  return frame == nullptr ? nullptr : frame->document();
}

// Returns true when the scale or the location changed, which tells the caller to run AfterChange.
// Without a main frame neither value is stored and nobody is told.
bool ScaledViewport::SetScaleAndLocation(float scale, FloatPoint location) {
  if (MainFrame() == nullptr) return false;

  // A scale that is not finite, or not positive (every size is divided by it), is ignored; the
  // location still applies.
  bool scale_changed = false;
  // NaN differs from every number, so the inequality alone would let it through; the finite test
  // is what stops it.
  if (scale != scale_ && isfinite(scale) && scale > 0) {
    scale_ = scale;
    scale_changed = true;
    page_->client().PageScaleFactorChanged();
    if (Document* document = MainDocument();
        document != nullptr && FrameRuntimeSwitches::Current().viewport_events) {
      document->QueueViewportResizeEvent();
    }
  }

  // Must follow the scale update, because the clamp reads `scale_`. With frame and viewport both
  // 800 px wide, going from 1 to 2 raises the largest x from 0 to 400.
  const FloatPoint clamped = ClampScrollOffset(location);
  // With a finite maximum, an infinite coordinate has already been pulled to one end of the range,
  // so what is refused here is NaN; `location_` keeps its old value.
  if (!IsFinitePoint(clamped)) return false;

  if (clamped.x == location_.x && clamped.y == location_.y) {
    // Scale changed but the location survived the clamp, as when zooming in at {0, 0}. The result
    // is still true, but no scroll is reported.
    if (!scale_changed) return false;
    // FIXME: the main frame's loader keeps no viewport state to tell of the new scale.
    ClampToBoundaries();
    return true;
  }

  // Stored before the events are queued and the client is told, so anyone who reads the location
  // back gets the new one.
  location_ = clamped;
  if (Document* document = MainDocument()) {
    // The two events are independent: a page setting can suppress the ordinary scroll event, while
    // a runtime switch turns on the viewport's own.
    if (!page_->settings().ViewportMovesQueueNoScrollEvent()) document->QueueScrollEvent();
    if (FrameRuntimeSwitches::Current().viewport_events) document->QueueViewportScrollEvent();
  }
  // The main frame's scroll position changed as its client and the page's client see it.
  page_->client().MainFrameScrolled();
  ClampToBoundaries();
  return true;
}

// Keeps the top left corner where the new range allows it. Zooming out from 2 to 1 with frame and
// viewport equally large shrinks the range to nothing, so the location returns to {0, 0}.
void ScaledViewport::SetScale(float scale) {
  if (SetScaleAndLocation(scale, location_)) AfterChange();
}

void ScaledViewport::SetLocation(FloatPoint location) {
  if (SetScaleAndLocation(scale_, location)) AfterChange();
}

void ScaledViewport::Reset() {
  if (SetScaleAndLocation(1.0f, {0, 0})) AfterChange();
}

void ScaledViewport::ClampToBoundaries() {
  // The current values again: a location the geometry no longer allows moves back into it (and
  // is told as a move). Note: from SetScaleAndLocation itself the values are clamped already, so
  // this changes nothing there and goes no deeper.
  (void)SetScaleAndLocation(scale_, location_);
}

void ScaledViewport::AfterChange() {
  // FIXME: without a compositor there is no root frame viewport whose scrolling layer would be
  // marked for a compositing update; nothing else hears of the change.
}

// The offset is applied for every type, since the call stands first in the condition; an anchoring
// adjustment only skips AfterChange.
void ScaledViewport::SetScrollOffset(FloatPoint offset, ViewScrollType type) {
  if (SetScaleAndLocation(scale_, offset) && type != ViewScrollType::kAnchoring) AfterChange();
}

// False means the scale did not change, for instance because the client's limits already hold it.
// The location is still clamped afterwards, so near an edge of the page the anchor point can
// shift.
bool ScaledViewport::MagnifyAroundAnchor(float factor, FloatPoint anchor) {
  const float old_scale = scale_;
  const float new_scale = page_->client().ClampPageScaleFactor(old_scale * factor);
  if (new_scale == old_scale || MainFrameView() == nullptr) return false;
  // SetScaleAndLocation would ignore such a scale but still apply the location, which is computed
  // by dividing by it, so both must be refused here.
  if (!isfinite(new_scale) || new_scale <= 0) return false;
  // The document point under the anchor, location + anchor / scale, stays where it is.
  const FloatPoint location{location_.x + anchor.x / old_scale - anchor.x / new_scale,
                            location_.y + anchor.y / old_scale - anchor.y / new_scale};
  if (SetScaleAndLocation(new_scale, location)) AfterChange();
  return true;
}

void ScaledViewport::SetSize(int32_t width, int32_t height) {
  // An unchanged size stops here, so it queues no resize event.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Before CreateLayers there is no layer to resize; the stored size is applied when the layers
  // are made.
  if (ViewportLayer* size_layer = layer(ViewportLayerKind::kViewportSize)) {
    size_layer->set_bounds({width_, height_});
    UpdateScrollbarLayers();
  }
  if (Document* document = MainDocument();
      document != nullptr && FrameRuntimeSwitches::Current().viewport_events) {
    document->QueueViewportResizeEvent();
  }
  // FIXME: a width change would reach the main document's text autosizing, which the engine
  // does not have.
}

void ScaledViewport::OnMainFrameResize() {
  if (ViewportLayer* scroll = layer(ViewportLayerKind::kScroll)) {
    const ViewSize size = ContentsSize();
    scroll->set_bounds({size.width, size.height});
  }
  // Passing the current values again is what clamps the location: if the frame shrank, it moves
  // back into the smaller range.
  if (SetScaleAndLocation(scale_, location_)) AfterChange();
}

const char* ScaledViewport::LayerDebugName(ViewportLayerKind kind) {
  // Without a default case, compilers can warn when a new kind lacks a name. The empty string
  // after the switch covers values outside the enumeration.
  switch (kind) {
    case ViewportLayerKind::kRootContainer:
      return "Viewport root container";
    case ViewportLayerKind::kViewportSize:
      return "Viewport size clip";
    case ViewportLayerKind::kOverscroll:
      return "Viewport overscroll";
    case ViewportLayerKind::kPageScale:
      return "Viewport page scale";
    case ViewportLayerKind::kScroll:
      return "Viewport scroll";
    case ViewportLayerKind::kHorizontalScrollbar:
      return "Viewport horizontal scrollbar";
    case ViewportLayerKind::kVerticalScrollbar:
      return "Viewport vertical scrollbar";
  }
  return "";
}

void ScaledViewport::CreateLayers() {
  // All layers are made together, so the scroll layer's presence shows that the work is done and
  // makes a repeated call harmless.
  if (layer(ViewportLayerKind::kScroll) != nullptr) return;
  for (int32_t i = 0; i < kViewportLayerCount; ++i) {
    // The cast relies on the kinds being numbered from 0 up to `kViewportLayerCount` - 1 without
    // gaps.
    layers_[i] = std::make_unique<ViewportLayer>(LayerDebugName(static_cast<ViewportLayerKind>(i)));
  }
  ViewportLayer* size_layer = layer(ViewportLayerKind::kViewportSize);
  ViewportLayer* scroll = layer(ViewportLayerKind::kScroll);
  scroll->set_scrollable(true);
  size_layer->set_masks_to_bounds(page_->settings().ReportsVisibleRect());
  size_layer->set_bounds({width_, height_});
  scroll->set_scroll_clip_layer(size_layer);
  scroll->SetUserScrollable(true, true);
  if (Document* document = MainDocument()) {
    scroll->set_element_id(reinterpret_cast<uintptr_t>(document));
  }

  // Root container > viewport size > overscroll > page scale > scroll.
  layer(ViewportLayerKind::kRootContainer)->AddChild(size_layer);
  size_layer->AddChild(layer(ViewportLayerKind::kOverscroll));
  layer(ViewportLayerKind::kOverscroll)->AddChild(layer(ViewportLayerKind::kPageScale));
  layer(ViewportLayerKind::kPageScale)->AddChild(scroll);
  // Comes last because the bars are placed from the size layer's bounds, which must be set by
  // then.
  UpdateScrollbarLayers();
}

// The scroll layer holds one content layer at a time: a new one replaces the old, null only clears
// it, and passing the current one again leaves the tree untouched.
void ScaledViewport::AttachContentLayer(ViewportLayer* content) {
  ViewportLayer* scroll = layer(ViewportLayerKind::kScroll);
  if (scroll == nullptr) return;
  if (content == nullptr) {
    scroll->RemoveAllChildren();
    return;
  }
  if (content->parent() == scroll) return;
  scroll->RemoveAllChildren();
  scroll->AddChild(content);
}

void ScaledViewport::UpdateScrollbarLayers() {
  ViewportLayer* size_layer = layer(ViewportLayerKind::kViewportSize);
  if (size_layer == nullptr) return;
  ViewportLayer* bars[] = {layer(ViewportLayerKind::kHorizontalScrollbar),
                           layer(ViewportLayerKind::kVerticalScrollbar)};
  const PageSettings& settings = page_->settings();
  const bool shown = settings.GlobalRootScroller() && !settings.HideScrollbars();
  // The bars need no null check, as CreateLayers makes them along with the size layer tested
  // above.
  for (ViewportLayer* bar : bars) {
    if (!shown) {
      bar->RemoveFromParent();
    } else if (bar->parent() == nullptr) {
      // Bars hang from the size layer, outside the page scale and scroll layers, so they neither
      // grow with the page nor move with it. The parent test keeps repeated calls from adding them
      // twice.
      size_layer->AddChild(bar);
    }
  }
  // Hidden bars are laid out too, so their position and size are current when they are shown
  // again.
  SetupScrollbarLayer(ScrollbarOrientation::kHorizontal);
  SetupScrollbarLayer(ScrollbarOrientation::kVertical);
  // FIXME: the main frame view's scrollbars follow its own layout; they are not told again here.
}

void ScaledViewport::SetupScrollbarLayer(ScrollbarOrientation orientation) {
  const bool vertical = orientation == ScrollbarOrientation::kVertical;
  ViewportLayer* bar = layer(vertical ? ViewportLayerKind::kVerticalScrollbar
                                      : ViewportLayerKind::kHorizontalScrollbar);
  ViewportLayer* size_layer = layer(ViewportLayerKind::kViewportSize);
  if (bar == nullptr || size_layer == nullptr) return;
  std::unique_ptr<Scrollbar>& provider =
      vertical ? vertical_scrollbar_provider_ : horizontal_scrollbar_provider_;
  // Each provider is created on first use and then kept, so later resizes only place the bar anew.
  if (provider == nullptr) {
    // Note: the page's client may change while the viewport lives, so the bar keeps none.
    provider = CreateRegularScrollbar(this, orientation, ScrollbarThickness::kRegular, nullptr);
  }
  const int32_t thickness = provider->Thickness();
  const LayerSize container = size_layer->bounds();
  // The vertical bar runs down the right edge, the horizontal one along the bottom, each
  // stopping short of the corner.
  const IntPoint position = vertical ? IntPoint{container.width - thickness, 0}
                                     : IntPoint{0, container.height - thickness};
  const LayerSize size = vertical ? LayerSize{thickness, container.height - thickness}
                                  : LayerSize{container.width - thickness, thickness};
  bar->set_position(position);
  bar->set_bounds(size);
  bar->set_content_rect({0, 0, size.width, size.height});
}

int32_t ScaledViewport::VisibleWidth() const { return ClampFloatToInt(width_ / scale_); }

int32_t ScaledViewport::VisibleHeight() const {
  // The adjustment is in the same unscaled pixels as `height_`, so it is added before dividing:
  // 600 + 50 at scale 2 shows 325.
  return ClampFloatToInt((height_ + top_bar_adjustment_) / scale_);
}

FloatRect ScaledViewport::VisibleRect() const {
  return {location_.x, location_.y, width_ / scale_, (height_ + top_bar_adjustment_) / scale_};
}

FloatRect ScaledViewport::VisibleRectInDocument() const {
  FrameView* view = MainFrameView();
  if (view == nullptr) return {};
  return {view->scroll_offset_x(), view->scroll_offset_y(), width_ / scale_,
          (height_ + top_bar_adjustment_) / scale_};
}

int32_t ScaledViewport::LayoutViewportScrollbarWidth() const {
  FrameView* view = MainFrameView();
  Scrollbar* bar = view == nullptr ? nullptr : view->VerticalScrollbar();
  // An overlay scrollbar is drawn over the content and takes no room, so it counts as 0, like a
  // missing one. The thickness is unscaled; callers divide it by `scale_`.
  return bar == nullptr || bar->IsOverlayScrollbar() ? 0 : bar->Thickness();
}

int32_t ScaledViewport::LayoutViewportScrollbarHeight() const {
  FrameView* view = MainFrameView();
  Scrollbar* bar = view == nullptr ? nullptr : view->HorizontalScrollbar();
  return bar == nullptr || bar->IsOverlayScrollbar() ? 0 : bar->Thickness();
}

IntRect ScaledViewport::VisibleContentRect(bool include_scrollbars) const {
  // The rectangle grows to whole pixels first, then loses the bars' share in document pixels: a 16
  // px bar at scale 2 takes 8.
  IntRect rect = RectToEnclosingIntegers(VisibleRect());
  if (include_scrollbars) return rect;
  rect.width -= ClampFloatToInt(LayoutViewportScrollbarWidth() / scale_);
  rect.height -= ClampFloatToInt(LayoutViewportScrollbarHeight() / scale_);
  return rect;
}

FloatPoint ScaledViewport::MaximumScrollOffset() const {
  FrameView* view = MainFrameView();
  if (view == nullptr) return {};
  float frame_width = static_cast<float>(view->size().width);
  float frame_height = static_cast<float>(view->size().height);
  const float minimum_scale = page_->scale_limit_layers().result().minimum_scale;
  // Note: an unset or zero minimum scale leaves the strip's height out rather than divide by it.
  if (top_bar_adjustment_ != 0 && minimum_scale > 0) {
    // The strip's height is converted at the smallest scale, where it covers the most of the page:
    // 50 px at a minimum of 0.5 adds 100 px to the frame.
    frame_height += top_bar_adjustment_ / minimum_scale;
  }
  const IntPoint scaled = FloorPointToIntegers({frame_width * scale_, frame_height * scale_});
  const float adjustment = roundf(top_bar_adjustment_);
  // For a frame and viewport of 800 x 600 at scale 2 this gives {400, 300}. It is negative when
  // the scaled frame is smaller than the viewport, and ClampScrollOffset turns that into 0.
  return {(static_cast<float>(scaled.x) - width_) / scale_,
          (static_cast<float>(scaled.y) - (height_ + adjustment)) / scale_};
}

FloatPoint ScaledViewport::ClampScrollOffset(FloatPoint offset) const {
  const FloatPoint maximum = MaximumScrollOffset();
  // Note: NaN fails every comparison and would pass through std::clamp; it is kept as NaN so the
  // caller can refuse it.
  auto clamp = [](float value, float maximum) {
    if (isnan(value)) return value;
    // Zero is applied last, so it wins over a negative maximum; std::clamp may not be called with
    // its bounds reversed.
    return std::max(0.0f, std::min(value, maximum));
  };
  return {clamp(offset.x, maximum.x), clamp(offset.y, maximum.y)};
}

ViewSize ScaledViewport::ContentsSize() const {
  FrameView* view = MainFrameView();
  return view == nullptr ? ViewSize{} : view->size();
}

// Clamps a joint offset at a scale that need not be the current one, which must not be zero. The
// upper end is the room inside the frame plus the view's own maximum: 300 + 1000 = 1300 for a 600
// px frame and viewport at scale 2. The lower end is the negated scroll origin.
FloatPoint ScaledViewport::ClampOffsetAtScale(FloatPoint offset, float scale) const {
  FrameView* view = MainFrameView();
  if (view == nullptr) return {};
  const ViewSize frame = view->size();
  const IntPoint room =
      FloorPointToIntegers({frame.width - width_ / scale, frame.height - height_ / scale});
  const IntPoint layout_maximum = view->MaximumScrollPosition();
  const IntPoint origin = view->scroll_origin();
  // Summed in 64 bits because two large 32-bit values could overflow.
  const float max_x = static_cast<float>(static_cast<int64_t>(room.x) + layout_maximum.x);
  const float max_y = static_cast<float>(static_cast<int64_t>(room.y) + layout_maximum.y);
  return {std::max(std::min(offset.x, max_x), static_cast<float>(-origin.x)),
          std::max(std::min(offset.y, max_y), static_cast<float>(-origin.y))};
}

ScaledViewportSwitches& ScaledViewportSwitches::Current() {
  // Created on the first call and shared by every viewport, so a change made through the returned
  // reference affects them all.
  static ScaledViewportSwitches switches;
  return switches;
}

bool ScaledViewport::UsesCompositedScrolling() const {
  // With a main frame and the setting off the answer is true whatever the switch says; otherwise
  // the switch alone decides.
  if (MainFrame() != nullptr && !page_->settings().PageScrollbarsSetting()) return true;
  return !ScaledViewportSwitches::Current().main_thread_scrolling;
}

bool ScaledViewport::ScrollsForSettings() const { return page_->settings().Flag8Bit4(); }

FloatPoint ScaledViewport::ViewportToRootFrame(FloatPoint point) const {
  return {point.x / scale_ + location_.x, point.y / scale_ + location_.y};
}

IntPoint ScaledViewport::ViewportToRootFrame(IntPoint point) const {
  return FloorPointToIntegers(
      ViewportToRootFrame(FloatPoint{static_cast<float>(point.x), static_cast<float>(point.y)}));
}

IntRect ScaledViewport::ViewportToRootFrame(IntRect rect) const {
  // Rounds outwards, so the result covers every pixel the rectangle touches, even where scaling
  // leaves fractions.
  return RectToEnclosingIntegers({rect.x / scale_ + location_.x, rect.y / scale_ + location_.y,
                                  rect.width / scale_, rect.height / scale_});
}

IntPoint ScaledViewport::RootFrameToViewport(IntPoint point) const {
  // Flooring in both directions means a round trip can lose a pixel: at scale 2 and location 0,
  // viewport x 3 maps to 1 and comes back as 2.
  return FloorPointToIntegers({(point.x - location_.x) * scale_, (point.y - location_.y) * scale_});
}

void ScaledViewport::UpdateMainDocumentStyleAndLayout() {
  Document* document = MainDocument();
  if (document == nullptr) return;
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
}

namespace {

// The main frame's page zoom, 1 where it has none to divide by.
float PageZoomOf(const InProcessFrame* frame) {
  const float zoom = frame->page_zoom_factor();
  return zoom > 0 && isfinite(zoom) ? zoom : 1.0f;
}

}  // namespace

double ScaledViewport::ScriptOffsetLeft() {
  InProcessFrame* frame = MainFrame();
  if (frame == nullptr) return 0;
  // Runs before the values are read, because layout can change the frame's size and scrollbars.
  // The zoom is then divided out: a location of 150 at zoom 1.5 reports 100.
  UpdateMainDocumentStyleAndLayout();
  return location_.x / PageZoomOf(frame);
}

double ScaledViewport::ScriptOffsetTop() {
  InProcessFrame* frame = MainFrame();
  if (frame == nullptr) return 0;
  UpdateMainDocumentStyleAndLayout();
  return location_.y / PageZoomOf(frame);
}

double ScaledViewport::ScriptWidth() {
  InProcessFrame* frame = MainFrame();
  if (frame == nullptr) return 0;
  UpdateMainDocumentStyleAndLayout();
  // The scrollbar's share is divided by the scale but not by the zoom: 800 px at scale 2 and zoom
  // 1 with a 16 px bar gives 400 - 8 = 392.
  return (width_ / scale_) / PageZoomOf(frame) - LayoutViewportScrollbarWidth() / scale_;
}

double ScaledViewport::ScriptHeight() {
  InProcessFrame* frame = MainFrame();
  if (frame == nullptr) return 0;
  UpdateMainDocumentStyleAndLayout();
  return ((height_ + top_bar_adjustment_) / scale_) / PageZoomOf(frame) -
         LayoutViewportScrollbarHeight() / scale_;
}

bool ScaledViewport::IsMobileOptimized() const {
  FrameView* view = MainFrameView();
  if (view == nullptr || !page_->settings().GlobalRootScroller()) return false;
  if (view->layout_size().width == width_) return true;
  const ScaleLimitSet& page_layer = page_->scale_limit_layers().page_layer();
  // A fixed scale counts only if the page set one; two unset limits are equal as well, hence the
  // second test.
  return page_layer.minimum_scale == page_layer.maximum_scale &&
         page_layer.minimum_scale != kUnsetScale;
}

void ScaledViewport::StartPinchTracking() {
  Document* document = MainDocument();
  if (document == nullptr || !IsTrackedAddress(document->url())) return;
  tracking_pinch_ = !IsMobileOptimized();
}

void ScaledViewport::DidChangeScaleByUser() {
  // Takes the scale already in force, so it must be called after the change has been applied.
  if (tracking_pinch_) largest_scale_ = std::max(largest_scale_, scale_);
}

void ScaledViewport::RecordPinchStatistics() {
  if (!tracking_pinch_) return;
  static base::Histogram* const zoomed = PinchHistogram(kPinchZoomedHistogram, 2);
  static base::Histogram* const largest = PinchHistogram(kLargestPinchScaleHistogram, 21);
  // The largest scale is reset to -1 and rises above 0 only through DidChangeScaleByUser, so the
  // sign tells whether the user zoomed while tracking was on.
  const bool did_zoom = largest_scale_ > 0;
  zoomed->Add(did_zoom ? 1 : 0);
  if (did_zoom) {
    const int32_t hundredths =
        ClampFloatToInt(floorf(largest_scale_ * kPinchScaleHistogramMultiplier));
    largest->Add(static_cast<int32_t>(floorf(hundredths / kPinchScaleHistogramDivisor)));
  }
  // Starts the next tracking period afresh; with the flag cleared, a further call, such as the
  // destructor's, records nothing twice.
  largest_scale_ = -1;
  tracking_pinch_ = false;
}

}  // namespace engine
