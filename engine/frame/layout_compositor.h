// LayoutCompositor: how a frame view's laid-out document divides into composited layers. The
// view's own layer (the root) draws what the view paints; a box gets a layer of its own when its
// style transforms it, when it is fixed to the viewport, or when it shows an embedded frame (whose
// view's root layer then hangs below it). Each CompositedLayer keeps its CompositorLayer: the id,
// position, bounds and regions the compositor works with.
//
//   engine::LayoutCompositor* compositor = engine::LayoutCompositor::Of(view);  // after a paint
//   compositor->UpdateLayers();                 // in step with the view's last layout
//   for (CompositedLayer* child : compositor->RootCompositedLayer()->children()) ...
//   uint64_t reasons = child->compositing_reasons();   // kCompositingReason* bits
//
// FIXME: there is no compositor drawing these layers yet: the view still paints its document
// whole (PaintViewDocument), so the root layer is the only one that draws content, and the box
// layers are records of where the boxes lie and why they would be composited. A view gets its
// compositor at its first paint step and loses it when it goes; the compositor owns its layers.
// Main thread only.

#ifndef ENGINE_FRAME_LAYOUT_COMPOSITOR_H_
#define ENGINE_FRAME_LAYOUT_COMPOSITOR_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gfx2d/canvas.h"
#include "gfx2d/geometry.h"
#include "gfx2d/matrix.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class CompositedLayer;
class FrameView;
class InProcessFrame;
class LayoutNode;

// Why a layer is composited: bits of CompositedLayer::compositing_reasons.
inline constexpr uint64_t kCompositingReasonRoot = uint64_t{1} << 0;
inline constexpr uint64_t kCompositingReasonTransform = uint64_t{1} << 1;
inline constexpr uint64_t kCompositingReasonFixedPosition = uint64_t{1} << 2;
inline constexpr uint64_t kCompositingReasonEmbeddedFrame = uint64_t{1} << 3;

// One entry of a reason table: the bits it stands for and its short name.
struct CompositingReasonEntry {
  uint64_t mask;
  const char* name;
};
// The engine's reasons, in the order they are named.
inline constexpr CompositingReasonEntry kCompositingReasonTable[] = {
    {kCompositingReasonRoot, "root"},
    {kCompositingReasonTransform, "transform"},
    {kCompositingReasonFixedPosition, "fixedPosition"},
    {kCompositingReasonEmbeddedFrame, "embeddedFrame"},
};

// The names of `reasons` by `table`: each entry sharing a bit with the bits not yet named is
// named, and all its bits count as named, so a bit two entries hold is named by the first.
std::vector<std::string> CompositingReasonNames(
    uint64_t reasons, std::span<const CompositingReasonEntry> table = kCompositingReasonTable);

struct CompositorLayerSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The compositor's side of a layer. Ids are unique in the process and never reused.
class CompositorLayer {
 public:
  CompositorLayer();
  CompositorLayer(const CompositorLayer&) = delete;
  CompositorLayer& operator=(const CompositorLayer&) = delete;

  int32_t id() const { return id_; }
  // Where the layer lies in its parent layer.
  gfx2d::Point position() const { return position_; }
  void set_position(gfx2d::Point position) { position_ = position; }
  CompositorLayerSize bounds() const { return bounds_; }
  void set_bounds(CompositorLayerSize bounds) { bounds_ = bounds; }
  bool draws_content() const { return draws_content_; }
  void set_draws_content(bool draws) { draws_content_ = draws; }
  // The parts of the layer (layer coordinates) whose scrolling the main thread must handle, and
  // those with touch listeners. Nothing fills them yet: the engine scrolls on the main thread
  // alone and keeps no touch regions.
  const std::vector<gfx2d::IntRect>& main_thread_scroll_regions() const {
    return main_thread_scroll_regions_;
  }
  const std::vector<gfx2d::IntRect>& touch_handler_regions() const {
    return touch_handler_regions_;
  }

 private:
  const int32_t id_;
  gfx2d::Point position_;
  CompositorLayerSize bounds_;
  bool draws_content_ = false;
  std::vector<gfx2d::IntRect> main_thread_scroll_regions_;
  std::vector<gfx2d::IntRect> touch_handler_regions_;
};

// The point of the layer its transform is about: x and y in layer pixels, z in depth.
struct LayerAnchorPoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

// Told of each paint of a layer: the frame whose view owns it, the layer and the painted
// rectangle in layer coordinates.
using LayerPaintObserver = void (*)(InProcessFrame* frame, const CompositedLayer& layer,
                                    const runtime_base::SubpixelRect& rect);
// Installs the observer of every layer paint (null: none).
void SetLayerPaintObserver(LayerPaintObserver observer);

class CompositedLayer {
 public:
  // The layer of `owner` (null for a view's root layer).
  explicit CompositedLayer(const LayoutNode* owner) : owner_(owner) {}
  // Leaves its parent and lets its children go (they live on, parentless).
  ~CompositedLayer();
  CompositedLayer(const CompositedLayer&) = delete;
  CompositedLayer& operator=(const CompositedLayer&) = delete;

  CompositorLayer& compositor_layer() { return compositor_layer_; }
  const CompositorLayer& compositor_layer() const { return compositor_layer_; }
  const LayoutNode* owner() const { return owner_; }

  CompositedLayer* parent() const { return parent_; }
  const std::vector<CompositedLayer*>& children() const { return children_; }
  // Appends `child` (borrowed), taking it from its old parent first.
  void AddChild(CompositedLayer* child);
  void RemoveFromParent();
  void RemoveAllChildren();

  // The layer's 4x4 transform about its anchor point (the identity when it has none).
  const gfx2d::Matrix44& transform() const { return transform_; }
  void set_transform(const gfx2d::Matrix44& transform) { transform_ = transform; }
  LayerAnchorPoint anchor_point() const { return anchor_point_; }
  void set_anchor_point(LayerAnchorPoint point) { anchor_point_ = point; }
  bool draws_content() const { return compositor_layer_.draws_content(); }
  // False when nothing of the layer shows (its transform collapses it).
  bool contents_visible() const { return contents_visible_; }
  void set_contents_visible(bool visible) { contents_visible_ = visible; }
  int32_t paint_count() const { return paint_count_; }
  uint64_t compositing_reasons() const { return compositing_reasons_; }
  void set_compositing_reasons(uint64_t reasons) { compositing_reasons_ = reasons; }

  // The view whose document a root layer draws (null for a box's layer).
  FrameView* content_view() const { return content_view_; }
  void set_content_view(FrameView* view) { content_view_ = view; }
  // Paints the layer's content into `canvas` in layer coordinates: a root layer draws its view as
  // the view shows it, a box's layer nothing (the view draws it). The paint is counted and told
  // to the layer paint observer.
  void Paint(gfx2d::Canvas* canvas);
  // Counts a paint of `rect` done elsewhere (the view's own paint step) and tells the observer.
  void DidPaint(const runtime_base::SubpixelRect& rect);

 private:
  CompositorLayer compositor_layer_;
  const LayoutNode* owner_;
  CompositedLayer* parent_ = nullptr;
  std::vector<CompositedLayer*> children_;
  gfx2d::Matrix44 transform_;
  LayerAnchorPoint anchor_point_;
  bool contents_visible_ = true;
  int32_t paint_count_ = 0;
  uint64_t compositing_reasons_ = 0;
  FrameView* content_view_ = nullptr;
};

// The layers a mapping gives a composited box: its main layer and the three layers that may
// stand above it (a clip of its ancestors, its own clip, its scroll container), of which the
// first present attaches the box to its parent layer.
struct CompositedLayerMapping {
  CompositedLayer* main_layer = nullptr;
  CompositedLayer* candidate_layers[3] = {nullptr, nullptr, nullptr};
  CompositedLayer* LayerForParent() const {
    for (CompositedLayer* layer : candidate_layers) {
      if (layer != nullptr) return layer;
    }
    return main_layer;
  }
};

// A layer of the paint order, as the compositor sees it: the view's root and each composited box.
struct CompositingPaintLayer {
  const LayoutNode* node = nullptr;
  // Null for a paint layer that is not composited.
  std::unique_ptr<CompositedLayerMapping> mapping;
  std::vector<std::unique_ptr<CompositingPaintLayer>> children;
};

class LayoutCompositor {
 public:
  explicit LayoutCompositor(FrameView* view);
  ~LayoutCompositor();
  LayoutCompositor(const LayoutCompositor&) = delete;
  LayoutCompositor& operator=(const LayoutCompositor&) = delete;

  // The compositor of `view`, or null before its first paint step.
  static LayoutCompositor* Of(const FrameView* view);
  // The paint step of `view` ran: its compositor is made on the first, and its root layer counts
  // the paint of the view's visible rectangle.
  static void DidPaintView(FrameView& view);
  // `view` goes: so does its compositor.
  static void ForgetView(const FrameView* view);

  FrameView* view() const { return view_; }
  // The layers are composited once the view has painted: always, for a compositor that exists.
  bool InCompositingMode() const { return true; }
  // Brings the box layers in step with the view's last layout (an embedded frame's compositor
  // with it): boxes that lost their reasons lose their layers, and the others keep theirs.
  void UpdateLayers();
  CompositingPaintLayer* RootPaintLayer() const { return root_paint_layer_.get(); }
  CompositedLayer* RootCompositedLayer() const { return root_layer_.get(); }

 private:
  FrameView* view_;
  std::unique_ptr<CompositedLayer> root_layer_;
  std::unique_ptr<CompositingPaintLayer> root_paint_layer_;
  // Note: keyed by the box's address, and made again at each update from the boxes laid out
  // then, so a box that went leaves with its entry at the next update.
  std::map<const LayoutNode*, std::unique_ptr<CompositedLayer>> box_layers_;
};

// Depth first from `layer`: the layer whose compositor layer has `id`, or null.
CompositedLayer* FindCompositedLayerById(CompositedLayer* layer, int32_t id);

}  // namespace engine

#endif  // ENGINE_FRAME_LAYOUT_COMPOSITOR_H_
