// ScaledViewport: the part of the main frame's contents that is on screen when the page is
// magnified. It has a size of its own (the view's, in device pixels), a scale (the page scale)
// and a location: the offset of the visible part within the main frame's layout viewport, in
// document pixels. It scrolls as a scrollable area of its own, keeps the layers that clip, scale
// and scroll the main frame's contents and show its scrollbars, answers scripts' viewport
// geometry, converts between its coordinates and the root frame's and records how far users
// pinch-zoom pages that are not made for small screens.
//
//   engine::ScaledViewport& viewport = page.scaled_viewport();
//   viewport.SetSize(800, 600);
//   if (viewport.SetScaleAndLocation(2, {100, 50})) viewport.AfterChange();
//   viewport.MagnifyAroundAnchor(1.5f, {400, 300});   // the point under (400, 300) stays put
//   engine::FloatPoint in_root = viewport.ViewportToRootFrame(engine::FloatPoint{10, 10});
//
// Scales and locations that are not finite are refused silently (the call reports no change), as
// are scales that are not positive. Operations that need the main frame answer zeros, or do
// nothing, while the main frame is out of process or has no view. The page owns its viewport;
// main thread only.

#ifndef ENGINE_FRAME_SCALED_VIEWPORT_H_
#define ENGINE_FRAME_SCALED_VIEWPORT_H_

#include <stdint.h>

#include <memory>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/scrolling/scrollbar.h"
#include "engine/frame/scrolling/viewport_layer.h"

namespace engine {

class Document;
class InProcessFrame;
class Page;

// The histograms of pinch zooming: whether a page that is not made for small screens was zoomed
// (0 or 1), and how far, in quarters of a unit of scale (0 to 20).
inline constexpr char kPinchZoomedHistogram[] = "Kiln.Viewport.PinchZoomed";
inline constexpr char kLargestPinchScaleHistogram[] = "Kiln.Viewport.LargestPinchScale";
inline constexpr float kPinchScaleHistogramMultiplier = 100.0f;
inline constexpr float kPinchScaleHistogramDivisor = 25.0f;

// Process-wide switches the viewport reads, set at start-up.
struct ScaledViewportSwitches {
  // Scrolling of a main frame out of this process, or with the page-scrollbars setting, stays on
  // the main thread.
  bool main_thread_scrolling = false;
  static ScaledViewportSwitches& Current();
};

// The viewport's layers, outermost first.
enum class ViewportLayerKind : int32_t {
  kRootContainer = 0,
  kViewportSize = 1,
  kOverscroll = 2,
  kPageScale = 3,
  kScroll = 4,
  kHorizontalScrollbar = 5,
  kVerticalScrollbar = 6,
};
inline constexpr int32_t kViewportLayerCount = 7;

class ScaledViewport final : public ScrollableArea {
 public:
  // The viewport of `page` (which outlives it): scale 1 at (0, 0), size 0 x 0, no layers.
  explicit ScaledViewport(Page* page);
  // Records the pinch statistics, then lets the layers go, innermost first.
  ~ScaledViewport() override;
  ScaledViewport(const ScaledViewport&) = delete;
  ScaledViewport& operator=(const ScaledViewport&) = delete;

  float scale() const { return scale_; }
  FloatPoint location() const { return location_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  float top_bar_adjustment() const { return top_bar_adjustment_; }
  // Extra height the strip at the top of the page leaves to the viewport while it is hidden.
  void set_top_bar_adjustment(float adjustment) { top_bar_adjustment_ = adjustment; }

  // --- Scale and location ---
  // Stores a finite positive `scale` and the clamped finite `location`, telling the page client
  // of a new scale and queueing the main document's scroll event for a move. Whether anything
  // changed: the caller then runs AfterChange. A refused scale leaves the location's part of the
  // call to apply on its own.
  [[nodiscard]] bool SetScaleAndLocation(float scale, FloatPoint location);
  void SetScale(float scale);
  void SetLocation(FloatPoint location);
  // Scale 1 at (0, 0).
  void Reset();
  // The current scale and location again, clamped to the current geometry.
  void ClampToBoundaries();
  // The compositor's layers hear of a change of scale or location.
  void AfterChange();
  // The scrollable area's offset update: the offset at the current scale; anchoring scrolls
  // (ViewScrollType::kAnchoring) skip AfterChange.
  void SetScrollOffset(FloatPoint offset, ViewScrollType type);
  // Zooms by `factor` (as far as the page client's clamp allows) around `anchor`, a point of the
  // viewport: the document point under it stays under it. Whether the scale changed.
  bool MagnifyAroundAnchor(float factor, FloatPoint anchor);

  // --- Size ---
  void SetSize(int32_t width, int32_t height);
  // The main frame's view changed size: the scroll layer follows and the scale and location are
  // clamped again.
  void OnMainFrameResize();

  // --- Layers ---
  // Makes the seven layers once and chains them; the scrollbar layers are attached as the
  // settings allow.
  void CreateLayers();
  // `content` (or nothing) becomes the scroll layer's only child.
  void AttachContentLayer(ViewportLayer* content);
  void UpdateScrollbarLayers();
  void SetupScrollbarLayer(ScrollbarOrientation orientation);
  ViewportLayer* layer(ViewportLayerKind kind) const {
    return layers_[static_cast<int32_t>(kind)].get();
  }
  static const char* LayerDebugName(ViewportLayerKind kind);

  // --- Geometry ---
  int32_t VisibleWidth() const;
  int32_t VisibleHeight() const;
  // The visible part of the layout viewport: at the location, the size over the scale.
  FloatRect VisibleRect() const;
  // The visible part in document coordinates (the layout viewport's scroll offset added); empty
  // without an in-process main frame view.
  FloatRect VisibleRectInDocument() const;
  IntRect VisibleContentRect(bool include_scrollbars) const;
  FloatPoint ScrollOffset() const { return location_; }
  IntPoint IntegerScrollOffset() const { return FloorPointToIntegers(location_); }
  FloatPoint MaximumScrollOffset() const;
  // The main frame view's size (0 x 0 without one).
  ViewSize ContentsSize() const;
  // `offset` of the whole document (layout viewport and this viewport together) kept inside
  // what the document can scroll at `scale`.
  FloatPoint ClampOffsetAtScale(FloatPoint offset, float scale) const;
  // Whether the viewport scrolls in the compositor, and whether it is scrolled as the settings'
  // scroll area.
  bool UsesCompositedScrolling() const;
  bool ScrollsForSettings() const;

  // --- Conversions between the viewport and the root frame ---
  FloatPoint ViewportToRootFrame(FloatPoint point) const;
  IntPoint ViewportToRootFrame(IntPoint point) const;
  IntRect ViewportToRootFrame(IntRect rect) const;
  IntPoint RootFrameToViewport(IntPoint point) const;

  // --- What scripts see (0 without an in-process main frame) ---
  double ScriptOffsetLeft();
  double ScriptOffsetTop();
  double ScriptWidth();
  double ScriptHeight();
  // Style and layout of the main document brought up to date for a script's question.
  void UpdateMainDocumentStyleAndLayout();

  // --- Pinch statistics ---
  void StartPinchTracking();
  void DidChangeScaleByUser();
  void RecordPinchStatistics();
  bool IsMobileOptimized() const;
  bool tracking_pinch_statistics() const { return tracking_pinch_; }
  float largest_scale_seen() const { return largest_scale_; }

 private:
  // The main frame, when it is in process; its view and document when it has them.
  InProcessFrame* MainFrame() const;
  FrameView* MainFrameView() const;
  Document* MainDocument() const;
  // `offset` kept within [0, MaximumScrollOffset] on each axis.
  FloatPoint ClampScrollOffset(FloatPoint offset) const;
  // The room the layout viewport's scrollbars take, in pixels.
  int32_t LayoutViewportScrollbarWidth() const;
  int32_t LayoutViewportScrollbarHeight() const;

  Page* const page_;
  std::unique_ptr<ViewportLayer> layers_[kViewportLayerCount];
  // The scrollbars of the viewport's scrollbar layers, made on first use.
  std::unique_ptr<Scrollbar> horizontal_scrollbar_provider_;
  std::unique_ptr<Scrollbar> vertical_scrollbar_provider_;
  FloatPoint location_;
  float scale_ = 1.0f;
  int32_t width_ = 0;
  int32_t height_ = 0;
  float top_bar_adjustment_ = 0;
  float largest_scale_ = -1;
  bool tracking_pinch_ = false;
};

}  // namespace engine

#endif  // ENGINE_FRAME_SCALED_VIEWPORT_H_
