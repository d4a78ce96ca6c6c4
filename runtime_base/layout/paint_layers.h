// Paint layers: how a laid-out tree divides into the layers it paints in. The painter paints
// them and the hit test walks the same layers backwards, so that what is found under a point is
// what was painted there last.
//
//   runtime_base::PaintLayer layer =
//       runtime_base::GatherPaintLayer(*start, offset, tree_root, /*clipper=*/nullptr);
//   for (const runtime_base::PaintLayer::Positioned& p : layer.positioned) {
//     ... PositionedBoxContainerOffset(p) ...   // where p's own layer starts from
//   }
//
// A layer starts at the tree's root, at a positioned box, at a masked box, a box clipped to a
// shape, a box that blends with what lies under it, a reflected, translucent, transformed or
// filtered box (each stacks as a positioned box of z-index 0 does), or at a child of a box that
// clips its
// overflow. It holds its in-flow boxes in tree order and the positioned boxes under it (without
// their subtrees), which start layers of their own. A layer paints its positioned boxes with a
// negative z-index first, then the backgrounds of its boxes outside floats in order (a clipping
// box's lines and children's layers right after its own background, clipped to its padding box),
// then its floats in order (each the same way: backgrounds, its floats, lines), then the lines of
// its other boxes in order, then its outlines, then its other positioned boxes in z-index order
// (tree order among equals). A positioned box that a clipping box's clip does not apply to
// (it is laid out against a box outside the clipper) belongs to the layer that holds the clipper,
// not to the clipper's contents. The layer of the tree's root ends with the boxes of its top
// layer (LayoutNodeBase::StandsInTopLayer), each starting a layer of its own whatever its
// z-index, in the order of the root's children: they paint over everything else, the last on top.
//
// Offsets are in the tree root's coordinates, as the caller places the layer's start. Main
// thread; reads the last layout's results.

#ifndef RUNTIME_BASE_LAYOUT_PAINT_LAYERS_H_
#define RUNTIME_BASE_LAYOUT_PAINT_LAYERS_H_

#include <stdint.h>

#include <vector>

#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace runtime_base {

// What one layer holds.
struct PaintLayer {
  struct Placed {
    const LayoutNodeBase* node;
    SubpixelRect border_box;  // in tree coordinates
    // The box clips its overflow: its lines and children paint with it, inside its padding box.
    bool clips = false;
    // The box shows its content in columns (LayoutNodeBase::ShowsContentInColumns): its lines
    // and children paint with it, once for each column, inside the column's piece.
    bool columns = false;
  };
  struct Positioned {
    const LayoutNodeBase* node;
    // Where the node's parent places it: the parent's contents' origin, moved back by the scroll
    // offsets of the clipping boxes on the way from the layer's start.
    SubpixelPair container_offset;
    int32_t z_index;
  };
  // The in-flow boxes in tree order, the start first.
  std::vector<Placed> boxes;
  // The positioned boxes, in the order they paint: by z-index, tree order among equals.
  std::vector<Positioned> positioned;
  // In the tree root's layer only: the top layer's boxes, in the order they paint (their z-index
  // held as 0, which they do not stack by).
  std::vector<Positioned> top_layer;
};

// What a walk over layers may leave out: the boxes of a subtree that cannot matter to it (for a
// hit test, a box whose ink overflow misses the point, with the boxes and lines inside it). The
// positioned boxes inside such a subtree still join the layer, unless the pruner knows the
// subtree holds none.
class PaintLayerPruner {
 public:
  virtual ~PaintLayerPruner() = default;
  // Whether `node`, a box (not the tree root) with its border box at `border_box` in tree
  // coordinates, and the in-flow boxes and lines inside it can be left out.
  virtual bool PrunesSubtree(const LayoutNodeBase& node, const SubpixelRect& border_box) const = 0;
  // Whether the subtree of `node`, a box, is known to hold no positioned box.
  virtual bool HoldsNoPositionedBox(const LayoutNodeBase& node) const = 0;
};

// Gathers the layer that `start` begins, `start` placed in a container whose origin is at
// `container_offset` (the tree root at `container_offset` itself, not moved by its frame
// location). Inside the clipped contents of `clipper` (null: none), the positioned boxes that
// escape its clip are left out: the layer that holds the clipper has them. A `pruner` (null:
// none) leaves out the subtrees it prunes; the layer then holds neither their boxes (`start`'s
// own entry too, when it prunes `start`) nor the clipping boxes' escapers it knows are absent.
PaintLayer GatherPaintLayer(const LayoutNodeBase& start, SubpixelPair container_offset,
                            const LayoutNodeBase* tree_root, const LayoutNodeBase* clipper,
                            const PaintLayerPruner* pruner = nullptr);

// A layer's boxes split into pieces that paint, and are hit, as one: the boxes outside floats
// (piece 0), and each float (piece i + 1 for the float at `layer.boxes[i]`; the layer's start is
// never one) with the boxes it holds that no float inside it holds. A piece paints its boxes'
// backgrounds, then its floats' pieces in order, then its boxes' lines.
struct LayerPieces {
  // The indices into `layer.boxes` of each piece's boxes, in tree order (a float first in its
  // own piece), and of the floats directly inside each piece, in tree order.
  std::vector<std::vector<int32_t>> boxes;
  std::vector<std::vector<int32_t>> floats;
};
LayerPieces SplitLayerIntoPieces(const PaintLayer& layer);

// Where a positioned box's layer starts from: its container offset, with the scroll offsets it
// does not follow (those of the boxes between it and its containing block) added back. A fixed
// box that FixedToTreeRoot says is the viewport's stays where the view shows it once the caller
// also adds the view's own scroll offset.
SubpixelPair PositionedBoxContainerOffset(const PaintLayer::Positioned& positioned);

// Whether `node` is fixed positioned with no transformed box above it: it is laid out against
// the viewport.
bool FixedToTreeRoot(const LayoutNodeBase& node);

// Whether `node` is a box whose style masks what it paints with an image: a mask layer with an
// image, or a mask box image. Such a box starts a layer of its own, stacked as a positioned box
// of z-index 0 is (in tree order among those), so that its mask applies to all the layer paints.
bool PaintsMasked(const LayoutNodeBase& node);

// Whether `node` clips what it holds to its padding box: the box's clips-overflow flag, which
// layout keeps from its style (never set on the box whose overflow the viewport takes).
bool ClipsContents(const LayoutNodeBase& node);

// Whether `node`, a box inside `clipper`, is laid out against a box outside it, so that the
// clipper's overflow clip does not apply to it: an absolutely positioned box with no positioned
// or transformed box from its parent up to the clipper (the clipper included; a positioned inline
// box stands for the block it sits in), or a fixed one with no transformed box there.
bool EscapesOverflowClipOf(const LayoutNodeBase& node, const LayoutNodeBase& clipper);

// The CSS clip rectangle `style` gives a box whose border box is `border_box`: the border box
// with each side that is not auto moved in (left and top from the box's left and top edges,
// right and bottom measured from them too), the sides taken in the order left, right, top,
// bottom; saturating. Whether the style gives one at all is StyleHasClipRect's to say.
SubpixelRect ClipRectOfStyle(const ComputedStyle& style, const SubpixelRect& border_box);
// Whether `style`'s clip is not auto.
bool StyleHasClipRect(const ComputedStyle& style);

// Whether `node` is clipped by its CSS clip rectangle: it is absolutely or fixed positioned and
// its clip is not auto. The rectangle clips the box and everything painted in its layer (the
// positioned boxes inside it too); `clip` receives it for the box placed at `border_box`.
bool CssClipRectOf(const LayoutNodeBase& node, const SubpixelRect& border_box, SubpixelRect* clip);

// Whether the positioned box `node`, painted in the layer of `clip_owner` (a box with a CSS clip
// rectangle), is left uncut by that clip: a fixed box whose containing block lies above the
// owner (the viewport, or a transformed box outside it) is placed against that block, and the
// clip of a box between reaches it no more than its place does.
bool EscapesCssClipOf(const LayoutNodeBase& node, const LayoutNodeBase& clip_owner);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_PAINT_LAYERS_H_
