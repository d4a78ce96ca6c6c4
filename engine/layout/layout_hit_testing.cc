#include "engine/layout/layout_hit_testing.h"

#include <math.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/first_letter.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/box_effects.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/layout/clip_path_geometry.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/paint_layers.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The node a box stands for in hit testing: its own, or that of the nearest ancestor with one.
// A first letter's text stands for the text node it was taken from.
Node* NodeForHitTest(const LayoutNode& box) {
  if (Node* text = TextOfFirstLetter(box)) return text;
  for (const LayoutNode* node = &box; node != nullptr; node = node->Parent()) {
    if (node->IsLayoutView())
      return static_cast<const LayoutView*>(node)->document()->documentElement();
    if (Node* dom = node->GetNode()) return dom;
  }
  return nullptr;
}

// Records the hit on `box` (its border box placed at `at`) as the result's inner node, once: the
// first box hit keeps it. The local point goes in first, so that an image's map finds its area
// under it; the nearest link at or around the inner node becomes the URL element.
void RecordHitTestResult(HitTestResult& result, const LayoutNode& box, const HitTestPoint& location,
                         const SubpixelPair& at) {
  if (result.inner_node() != nullptr) return;
  Node* node = NodeForHitTest(box);
  if (node == nullptr) return;
  result.set_local_point({location.point.x() - at.x(), location.point.y() - at.y()});
  result.SetInnerNode(node);
  // The link around what was hit (an image map's area is a link of its own).
  for (Node* at_node = result.inner_node(); at_node != nullptr;
       at_node = at_node->ParentElementOrShadowHost()) {
    if (at_node->IsElementNode() && at_node->HasFlag(kNodeIsLink)) {
      result.SetUrlElement(static_cast<Element*>(at_node));
      break;
    }
  }
}

// The whole pixels a layout rectangle covers (its edges rounded outwards).
PixelBox PixelBoxOf(const SubpixelRect& rect) {
  const int32_t left = PixelOfLayout(rect.location.x());
  const int32_t top = PixelOfLayout(rect.location.y());
  const int64_t right = (int64_t{rect.location.x().Raw()} + rect.size.x().Raw() + 63) >> 6;
  const int64_t bottom = (int64_t{rect.location.y().Raw()} + rect.size.y().Raw() + 63) >> 6;
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
  };
  return {left, top, clamp(right - left), clamp(bottom - top)};
}

// The frame view's scroll offset (in whole pixels, rounded down, as the view moves the painted
// tree and the points it converts): a box fixed to the viewport is found this much further on.
SubpixelPair ViewScrollOf(const LayoutView& view) {
  InProcessFrame* frame = view.document() != nullptr ? view.document()->frame() : nullptr;
  DomFrameHooks* frames = DomServices::Current().frame;
  FrameView* frame_view = frame != nullptr && frames != nullptr ? frames->ViewOf(frame) : nullptr;
  if (frame_view == nullptr) return SubpixelPair();
  float x = 0;
  float y = 0;
  frames->ViewScrollOffset(frame_view, &x, &y);
  return SubpixelPair::FromInt(static_cast<int32_t>(floorf(x)), static_cast<int32_t>(floorf(y)));
}

// Whether what `style` styles takes part in hit tests: it is visible and its pointer-events is
// not none (unless the request ignores pointer-events).
bool StyleVisibleToHitTest(const ComputedStyle* style, uint32_t request_flags) {
  if (style == nullptr) return true;
  // visibility (word 2 bits 25-26): 0 visible; pointer-events (word 1 bits 13-16): 0 none.
  if (style->Bits(2, 25, 2) != 0) return false;
  constexpr uint32_t kIgnorePointerEvents = 0x400;
  return (request_flags & kIgnorePointerEvents) != 0 || style->Bits(1, 13, 4) != 0;
}

// Tests the text on a block's lines, the last text box first (the later paints on top): a point
// over a text box hits its text node where the text is painted (moved with its relatively
// positioned inline boxes); generated text, which has no node of its own, stands for the box it
// is generated in. `adjusted` is where the block's border box sits: the local point is in the
// block's space, as for the block's own hits.
bool HitTestLines(const BoxLayoutNode& box, HitTestResult& result, const HitTestPoint& location,
                  const SubpixelPair& adjusted) {
  if (!box.ChildrenInline() || box.line_boxes() == nullptr) return false;
  const SubpixelPair origin = adjusted - box.ContentsScrollOffset();
  const std::vector<runtime_base::RootLineBox>& lines = box.line_boxes()->lines();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    for (auto text = line->text_boxes.rbegin(); text != line->text_boxes.rend(); ++text) {
      if (text->node == nullptr) continue;
      const auto& node = static_cast<const LayoutNode&>(*text->node);
      if (!StyleVisibleToHitTest(node.style(), result.request_flags())) continue;
      SubpixelRect rect = runtime_base::LineRectToPhysical(box, line->line_top(),
                                                           line->logical_height(), text->rect);
      rect.location = rect.location + origin;
      if (!location.Intersects(rect)) continue;
      RecordHitTestResult(result, node, location, adjusted);
      // A list-based test goes on to what lies under the text unless the list is complete.
      if (!result.AddListNode(NodeForHitTest(node), PixelBoxOf(rect))) continue;
      return true;
    }
  }
  // Off the text, a point may still fall on an inline box's padding or border: the innermost
  // box there (the later first among equals) takes it.
  const std::vector<runtime_base::InlineBoxArea> areas = runtime_base::InlineBoxAreasOf(box);
  for (auto area = areas.rbegin(); area != areas.rend(); ++area) {
    const auto& inline_box = static_cast<const LayoutNode&>(*area->box);
    if (!StyleVisibleToHitTest(inline_box.style(), result.request_flags())) continue;
    const runtime_base::RootLineBox& line = lines[static_cast<size_t>(area->line)];
    SubpixelRect rect =
        runtime_base::LineRectToPhysical(box, line.line_top(), line.logical_height(), area->rect);
    rect.location = rect.location + origin;
    if (!location.Intersects(rect)) continue;
    RecordHitTestResult(result, inline_box, location, adjusted);
    if (!result.AddListNode(NodeForHitTest(inline_box), PixelBoxOf(rect))) continue;
    return true;
  }
  return false;
}

// What a hit test leaves out of each layer: a box whose ink overflow (all it and its in-flow
// descendants paint) misses the location cannot be hit, nor can anything in flow inside it. The
// positioned boxes inside it paint in layers of their own and are still tested, unless the box
// knows it holds none.
class HitTestPruner final : public runtime_base::PaintLayerPruner {
 public:
  explicit HitTestPruner(const HitTestPoint& location) : location_(location) {}

  bool PrunesSubtree(const runtime_base::LayoutNodeBase& node,
                     const SubpixelRect& border_box) const override {
    // The overflow is kept in the box's own space, which a vertical-rl box runs from its right
    // edge; the location is tested where the box shows.
    const SubpixelRect ink = runtime_base::FlipForVerticalRl(node, AsBox(node).InkOverflowRect());
    return !location_.Intersects({ink.location + border_box.location, ink.size});
  }
  bool HoldsNoPositionedBox(const runtime_base::LayoutNodeBase& node) const override {
    return AsBox(node).KnownToHoldNoPositionedBox();
  }

 private:
  static const BoxLayoutNode& AsBox(const runtime_base::LayoutNodeBase& node) {
    return static_cast<const BoxLayoutNode&>(static_cast<const LayoutNode&>(node));
  }

  const HitTestPoint& location_;
};

// One hit test's walk over the painting layers.
struct LayerWalk {
  HitTestResult& result;
  const HitTestPoint& location;
  const LayoutView& view;
  SubpixelPair view_scroll;
  HitTestPruner pruner{location};
  // How many layers are being tested, one inside the other.
  int32_t depth = 0;
  // The outermost box whose clip rectangle leaves the location out (null: none): inside it
  // only the fixed boxes that escape its clip can be hit.
  const runtime_base::LayoutNodeBase* hidden_by = nullptr;
  // The location was mapped back through the transform of the layer about to be tested.
  bool through_transform = false;
};

// Layers nested deeper than this are not tested (nor painted), so the recursion through
// positioned and clipping boxes stays within the native stack however deep the tree is.
constexpr int32_t kMaxTestedLayerDepth = 512;

bool HitTestLayer(const runtime_base::LayoutNodeBase& start, const SubpixelPair& container_offset,
                  const runtime_base::LayoutNodeBase* clipper, LayerWalk& walk);

const BoxLayoutNode& AsBox(const runtime_base::LayoutNodeBase& node) {
  return static_cast<const BoxLayoutNode&>(static_cast<const LayoutNode&>(node));
}

// A positioned box's own layer, placed where it paints: its containing block's scrolling is
// all that moves it, and a box fixed to the viewport moves with the view.
bool HitTestPositioned(const runtime_base::PaintLayer::Positioned& positioned,
                       const runtime_base::LayoutNodeBase* clipper, LayerWalk& walk) {
  SubpixelPair offset = runtime_base::PositionedBoxContainerOffset(positioned);
  if (runtime_base::FixedToTreeRoot(*positioned.node)) offset = offset + walk.view_scroll;
  const runtime_base::LayoutNodeBase* hidden_by = walk.hidden_by;
  if (hidden_by != nullptr && runtime_base::EscapesCssClipOf(*positioned.node, *hidden_by)) {
    walk.hidden_by = nullptr;
  }
  const bool hit = HitTestLayer(*positioned.node, offset, clipper, walk);
  walk.hidden_by = hidden_by;
  return hit;
}

// Whether the point lies in a corner that `box`'s radii round off: outside its rounded border
// box (at `border_box`, snapped as painted), or with `padding_box` outside the rounded box inside
// its borders, which its clipped contents show in.
bool OutsideRoundedCorners(const BoxLayoutNode& box, const SubpixelRect& border_box,
                           const HitTestPoint& location, bool padding_box) {
  if (box.style() == nullptr || !runtime_base::HasRoundedCorners(*box.style())) return false;
  gfx2d::RoundedRectangle shape = runtime_base::BorderBoxRounding(
      *box.style(), runtime_base::PixelSnappedRect(border_box).ToRect());
  if (padding_box) {
    const float insets[4] = {box.BorderTop().ToFloat(), box.BorderRight().ToFloat(),
                             box.BorderBottom().ToFloat(), box.BorderLeft().ToFloat()};
    shape = runtime_base::InsetRounding(shape, insets);
  }
  return !shape.Contains(location.point.x().ToFloat(), location.point.y().ToFloat());
}

// What a clipping box paints right after its own background: its lines, then its children's
// layers (the positioned children its clip does not apply to belong to the layer around it),
// scrolled by its scroll offset and shown only inside its padding box.
bool HitTestClippedContents(const runtime_base::PaintLayer::Placed& placed, LayerWalk& walk) {
  const BoxLayoutNode& box = AsBox(*placed.node);
  const SubpixelPair& at = placed.border_box.location;
  const SubpixelRect padding_box{{at.x() + box.ClientLeft(), at.y() + box.ClientTop()},
                                 {box.ClientWidth(), box.ClientHeight()}};
  if (!walk.location.Intersects(placed.border_box) || !walk.location.Intersects(padding_box) ||
      OutsideRoundedCorners(box, placed.border_box, walk.location, /*padding_box=*/true)) {
    return false;
  }
  const SubpixelPair origin = at - box.ContentsScrollOffset();
  for (const runtime_base::LayoutNodeBase* child = placed.node->last_child(); child != nullptr;
       child = child->previous_sibling()) {
    if (child->IsBox() && child->positioning() != LayoutNode::kStaticPositioning &&
        runtime_base::EscapesOverflowClipOf(*child, box)) {
      continue;
    }
    if (HitTestLayer(*child, origin, &box, walk)) return true;
  }
  return HitTestLines(box, walk.result, walk.location, at);
}

// What a box that shows its content in columns paints right after its own background: for the
// column whose piece holds the location, its children's layers and its lines, moved to where the
// column stands.
bool HitTestColumnContents(const runtime_base::PaintLayer::Placed& placed, LayerWalk& walk) {
  const BoxLayoutNode& box = AsBox(*placed.node);
  const SubpixelPair& at = placed.border_box.location;
  std::vector<runtime_base::LayoutNodeBase::ColumnPiece> pieces;
  box.CollectColumnPieces(&pieces);
  for (const runtime_base::LayoutNodeBase::ColumnPiece& piece : pieces) {
    const SubpixelPair origin = at + piece.offset;
    if (!walk.location.Intersects(
            SubpixelRect{origin + piece.content.location, piece.content.size})) {
      continue;
    }
    for (const runtime_base::LayoutNodeBase* child = placed.node->last_child(); child != nullptr;
         child = child->previous_sibling()) {
      if (child->IsBox() && child->positioning() != LayoutNode::kStaticPositioning &&
          runtime_base::EscapesOverflowClipOf(*child, box)) {
        continue;
      }
      if (HitTestLayer(*child, origin, &box, walk)) return true;
    }
    return HitTestLines(box, walk.result, walk.location, origin);
  }
  return false;
}

// The box's own background and borders. The layout view stands for the whole canvas: a point
// that no box takes hits the document's root element.
bool HitTestBoxItself(const runtime_base::PaintLayer::Placed& placed, LayerWalk& walk) {
  const BoxLayoutNode& box = AsBox(*placed.node);
  HitTestResult& result = walk.result;
  if (!box.IsLayoutView()) {
    if (!walk.location.Intersects(placed.border_box)) return false;
    if (OutsideRoundedCorners(box, placed.border_box, walk.location, /*padding_box=*/false)) {
      return false;
    }
    // A box hidden from hit tests lets the point through to what lies under it.
    if (!box.VisibleToHitTest(result.request_flags())) return false;
  }
  RecordHitTestResult(result, box, walk.location, placed.border_box.location);
  // A list-based test lists the box and goes on to what lies under it unless the list is
  // complete.
  return result.AddListNode(NodeForHitTest(box), PixelBoxOf(placed.border_box));
}

// Whether the point lies outside the clip rectangle of `start`, an absolutely positioned box
// placed in a container at `container_offset`: nothing of its layer shows there but the fixed
// boxes placed against a block above it.
bool OutsideClipRect(const runtime_base::LayoutNodeBase& start,
                     const SubpixelPair& container_offset, const LayerWalk& walk) {
  const runtime_base::LayoutBoxGeometry* geometry = start.box_geometry();
  if (&start == &walk.view || geometry == nullptr) return false;
  const SubpixelRect border_box{runtime_base::PhysicalFrameLocation(start) + container_offset,
                                geometry->frame_rect.size};
  SubpixelRect clip;
  return runtime_base::CssClipRectOf(start, border_box, &clip) && !walk.location.Intersects(clip);
}

// Whether the point lies outside the shape that `start`, placed in a container at
// `container_offset`, is clipped to: nothing of its layer shows there.
bool OutsideClipPath(const runtime_base::LayoutNodeBase& start,
                     const SubpixelPair& container_offset, const LayerWalk& walk) {
  const runtime_base::LayoutBoxGeometry* geometry = start.box_geometry();
  if (&start == &walk.view || geometry == nullptr) return false;
  const SubpixelRect border_box{runtime_base::PhysicalFrameLocation(start) + container_offset,
                                geometry->frame_rect.size};
  gfx2d::Path shape;
  if (!runtime_base::ClipPathOfBox(start, border_box, &shape)) return false;
  const SubpixelPair& point = walk.location.point;
  return !shape.Contains(point.x().ToFloat(), point.y().ToFloat());
}

// The lines of a piece's boxes that do not clip, the later block's first.
bool HitTestPieceLines(const runtime_base::PaintLayer& layer, const std::vector<int32_t>& boxes,
                       LayerWalk& walk) {
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    const runtime_base::PaintLayer::Placed& placed = layer.boxes[*it];
    if (placed.clips || placed.columns) continue;
    if (HitTestLines(AsBox(*placed.node), walk.result, walk.location, placed.border_box.location)) {
      return true;
    }
  }
  return false;
}

// A piece's boxes from the last to the first: a clipping box's contents before its own
// background.
bool HitTestPieceBoxes(const runtime_base::PaintLayer& layer, const std::vector<int32_t>& boxes,
                       LayerWalk& walk) {
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    const runtime_base::PaintLayer::Placed& placed = layer.boxes[*it];
    if (placed.node == &walk.view) continue;
    if ((placed.clips && HitTestClippedContents(placed, walk)) ||
        (placed.columns && HitTestColumnContents(placed, walk)) || HitTestBoxItself(placed, walk)) {
      return true;
    }
  }
  return false;
}

// The in-flow boxes of a layer, in the reverse of their paint order: the lines of the boxes
// outside floats, then the floats from the last to the first, each hit where it lies (its own
// lines, its floats, then its boxes), then the boxes outside floats. So a float is found above
// the backgrounds of the blocks it overlaps and under their text. Floats nest as deep as the
// tree, so the walk keeps its own stack: the piece and how many of its floats are left.
bool HitTestFloatsAndFlow(const runtime_base::PaintLayer& layer, LayerWalk& walk) {
  const runtime_base::LayerPieces pieces = runtime_base::SplitLayerIntoPieces(layer);
  if (HitTestPieceLines(layer, pieces.boxes[0], walk)) return true;
  std::vector<std::pair<int32_t, size_t>> stack{{0, pieces.floats[0].size()}};
  while (!stack.empty()) {
    auto& [piece, left] = stack.back();
    if (left > 0) {
      const int32_t inner = pieces.floats[piece][--left] + 1;
      if (HitTestPieceLines(layer, pieces.boxes[inner], walk)) return true;
      stack.push_back({inner, pieces.floats[inner].size()});
      continue;
    }
    if (HitTestPieceBoxes(layer, pieces.boxes[piece], walk)) return true;
    stack.pop_back();
  }
  return false;
}

// Tests one layer in the reverse of the order it paints in: the boxes of the top layer (the
// view's layer alone has them; the last entry first), the positioned boxes with a z-index of 0 or
// more (the last painted first), the lines of its in-flow boxes that do not clip (the
// later block's first), its floats, its in-flow boxes from the last to the first (a clipping
// box's contents before its own background), then the positioned boxes with a negative z-index,
// and last the canvas. The boxes whose ink overflow misses the location are left out with what
// they hold in flow.
// How a transformed box's layer is tested: the location mapped back through the box's matrix
// into the space the layer was laid out in, and the walk gone on from there.
enum class TransformedTest { kNone, kMissed, kTested };
TransformedTest HitTestThroughTransform(const runtime_base::LayoutNodeBase& start,
                                        const SubpixelPair& container_offset,
                                        const runtime_base::LayoutNodeBase* clipper,
                                        LayerWalk& walk, bool* hit) {
  const runtime_base::LayoutBoxGeometry* geometry = start.box_geometry();
  if (&start == &walk.view || geometry == nullptr || start.style() == nullptr ||
      !runtime_base::HasBoxTransform(*start.style())) {
    return TransformedTest::kNone;
  }
  // The box as the painter places it: its border box snapped to whole pixels.
  const SubpixelRect border_box{runtime_base::PhysicalFrameLocation(start) + container_offset,
                                geometry->frame_rect.size};
  gfx2d::Matrix matrix;
  const runtime_base::TransformUse use = runtime_base::BoxTransformOf(
      start, runtime_base::PixelSnappedRect(border_box).ToRect(), &matrix);
  if (use == runtime_base::TransformUse::kNone) return TransformedTest::kNone;
  gfx2d::Matrix inverse;
  // A transform that shows nothing of the box takes no hits.
  if (use == runtime_base::TransformUse::kHides || !matrix.Invert(&inverse)) {
    return TransformedTest::kMissed;
  }
  const gfx2d::Point mapped =
      inverse.MapPoint({walk.location.point.x().ToFloat(), walk.location.point.y().ToFloat()});
  if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y)) return TransformedTest::kMissed;
  const HitTestPoint location = HitTestPoint::FromFloatPoint(mapped.x, mapped.y);
  LayerWalk inner{walk.result, location, walk.view, walk.view_scroll};
  inner.depth = walk.depth;
  inner.hidden_by = walk.hidden_by;
  inner.through_transform = true;
  *hit = HitTestLayer(start, container_offset, clipper, inner);
  return TransformedTest::kTested;
}

bool HitTestLayer(const runtime_base::LayoutNodeBase& start, const SubpixelPair& container_offset,
                  const runtime_base::LayoutNodeBase* clipper, LayerWalk& walk) {
  if (walk.depth >= kMaxTestedLayerDepth) return false;
  if (!walk.through_transform) {
    bool hit = false;
    switch (HitTestThroughTransform(start, container_offset, clipper, walk, &hit)) {
      case TransformedTest::kNone:
        break;
      case TransformedTest::kMissed:
        return false;
      case TransformedTest::kTested:
        return hit;
    }
  }
  walk.through_transform = false;
  if (OutsideClipPath(start, container_offset, walk)) return false;
  const runtime_base::LayoutNodeBase* hidden_before = walk.hidden_by;
  if (hidden_before == nullptr && OutsideClipRect(start, container_offset, walk)) {
    walk.hidden_by = &start;
  }
  ++walk.depth;
  const runtime_base::PaintLayer layer =
      runtime_base::GatherPaintLayer(start, container_offset, &walk.view, clipper, &walk.pruner);
  bool hit = false;
  for (auto it = layer.top_layer.rbegin(); !hit && it != layer.top_layer.rend(); ++it) {
    hit = HitTestPositioned(*it, clipper, walk);
  }
  for (auto it = layer.positioned.rbegin(); !hit && it != layer.positioned.rend(); ++it) {
    if (it->z_index >= 0) hit = HitTestPositioned(*it, clipper, walk);
  }
  // Under a clip that leaves the location out, the layer's own boxes are not there to hit.
  if (!hit && walk.hidden_by == nullptr) hit = HitTestFloatsAndFlow(layer, walk);
  for (auto it = layer.positioned.rbegin(); !hit && it != layer.positioned.rend(); ++it) {
    if (it->z_index < 0) hit = HitTestPositioned(*it, clipper, walk);
  }
  // The layout view stands for the canvas, painted under everything.
  if (!hit && &start == &walk.view) hit = HitTestBoxItself(layer.boxes.front(), walk);
  --walk.depth;
  walk.hidden_by = hidden_before;
  return hit;
}

}  // namespace

void RecordHitForPoint(HitTestResult& result, const LayoutNode& layout, const SubpixelPair& point) {
  const SubpixelPair at = runtime_base::LocalToDocumentPoint(layout, SubpixelPair());
  RecordHitTestResult(result, layout, HitTestPoint::FromLayoutPoint(point), at);
}

bool BoxLayoutNode::IsOutsideRoundedBorder(runtime_base::SubpixelPoint point,
                                           runtime_base::SubpixelPoint offset) const {
  const SubpixelRect border_box{offset + FrameRect().location, FrameRect().size};
  const gfx2d::Rect snapped = runtime_base::PixelSnappedRect(border_box).ToRect();
  if (style() == nullptr || !runtime_base::HasRoundedCorners(*style())) {
    const float x = point.x().ToFloat();
    const float y = point.y().ToFloat();
    return !(x >= snapped.left && x < snapped.right && y >= snapped.top && y < snapped.bottom);
  }
  const gfx2d::RoundedRectangle shape = runtime_base::BorderBoxRounding(*style(), snapped);
  return !shape.Contains(point.x().ToFloat(), point.y().ToFloat());
}

bool BoxLayoutNode::VisibleToHitTest(uint32_t request_flags) const {
  return StyleVisibleToHitTest(style(), request_flags);
}

bool HitTestLayoutView(LayoutView& view, HitTestResult& result) {
  LayerWalk walk{result, result.location(), view, ViewScrollOf(view)};
  return HitTestLayer(view, SubpixelPair(), nullptr, walk);
}

}  // namespace engine
