// Geometry in document coordinates: the mapping from a layout node's own space to the document
// (the space of its layout tree's root), points mapped through it, and the rectangles and quads
// of the characters of a text layout node between two offsets, read from the lines of the block
// that lays the text out.
//
//   runtime_base::SubpixelPoint p = runtime_base::LocalToDocumentPoint(*box, {});  // border box
//   std::vector<runtime_base::SubpixelRect> rects;
//   runtime_base::TextLayoutNodeRectsForRange(*text, 2, 5, &rects);   // characters 2 to 4
//
// A box's own space has its border box's top-left at (0, 0); a node that is not a box lies in
// the space of the nearest box above it. Boxes place their children by their frame locations and
// move what they hold back by their scroll offsets; the mapping is a translation, and
// MapQuadThroughTransforms carries a quad on through the boxes' transforms. Everything reads the
// last layout's results. Main thread.

#ifndef RUNTIME_BASE_LAYOUT_GEOMETRY_MAPPING_H_
#define RUNTIME_BASE_LAYOUT_GEOMETRY_MAPPING_H_

#include <stdint.h>

#include <vector>

#include "gfx2d/geometry.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace runtime_base {

class LayoutNodeBase;

// Four corners in floating-point pixels, clockwise from the top-left of what they bound.
struct LayoutQuad {
  gfx2d::Point p1;
  gfx2d::Point p2;
  gfx2d::Point p3;
  gfx2d::Point p4;

  static LayoutQuad FromRect(const SubpixelRect& rect);
  // The smallest rectangle holding the four corners.
  gfx2d::FloatRect BoundingBox() const;
  friend bool operator==(const LayoutQuad&, const LayoutQuad&) = default;
};

// The mapping of one node's space to the document's: the offset of its origin there, gathered
// from the node up to the root.
class GeometryMappingState {
 public:
  GeometryMappingState() = default;

  // The mapping of `node`'s own space to the document's: the frame locations of the boxes from
  // it up to (not counting) the root, less the scroll offset of each box above it that the boxes
  // on the way follow (an out-of-flow box does not follow the boxes between it and the box it is
  // laid out against).
  static GeometryMappingState ToDocument(const LayoutNodeBase& node);

  // Moves the mapped space by `offset`, as a container whose space holds the current one at
  // `offset` does.
  void AddOffset(SubpixelPoint offset) {
    offset_.SaturatingAdd(offset);
    to_columns_.SaturatingAdd(offset);
  }
  // Where the mapped space's origin lies in the document.
  SubpixelPoint offset() const { return MapPoint(SubpixelPoint{}); }
  // The mapping as one translation: the one of the space's origin. A space inside a box that
  // shows its content in columns moves by the column each point falls in, so that the mapping
  // is a translation only piece by piece; MapPoint and MapRect follow the pieces.
  SubpixelPoint Flatten() const { return offset(); }

  SubpixelPoint MapPoint(SubpixelPoint point) const { return point + offset_ + ColumnShift(point); }
  SubpixelRect MapRect(const SubpixelRect& rect) const {
    return SubpixelRect{rect.location + offset_ + ColumnShift(rect.location), rect.size};
  }
  LayoutQuad MapQuad(const SubpixelRect& rect) const { return LayoutQuad::FromRect(MapRect(rect)); }

 private:
  // How far `point` of the mapped space moves to show in its column (none outside columns).
  SubpixelPoint ColumnShift(SubpixelPoint point) const;

  SubpixelPoint offset_;
  // The nearest box above that shows its content in columns (null: none), and the offset of the
  // mapped space in that box's space.
  const LayoutNodeBase* columns_ = nullptr;
  SubpixelPoint to_columns_;
};

// Maps `quad`, in document coordinates as laid out, through the transforms of `node` and of the
// boxes above it, the innermost first: where it shows. A transform that shows nothing leaves
// the quad as laid out.
void MapQuadThroughTransforms(const LayoutNodeBase& node, LayoutQuad* quad);

// A box whose lines run down from the right (vertical-rl) keeps the places of what it holds
// measured from its right edge, so that its block axis grows from zero as the others' do:
// `rect`, in such a box's space, mirrored to a physical rectangle (x becomes the box's width less
// the rectangle's right edge); unchanged for every other box. Mirroring twice gives `rect` back.
SubpixelRect FlipForVerticalRl(const LayoutNodeBase& box, const SubpixelRect& rect);

// The box whose space `node`'s frame location is measured in: the nearest box above it.
const LayoutNodeBase* PlacingBoxOf(const LayoutNodeBase& node);

// Where `node`'s border box lies, physically, in the space of the box that places it (its frame
// location, mirrored across a vertical-rl box; boxes sitting on lines keep their places).
// The location of its frame rectangle for a node without box geometry: (0, 0).
SubpixelPoint PhysicalFrameLocation(const LayoutNodeBase& node);

// Lines are laid out along x and stacked down y whatever the writing mode; a block whose lines
// run vertically shows them turned a quarter turn clockwise (the tops of their glyphs to the
// right), each line standing across the block: from its right edge leftwards in vertical-rl,
// from its left edge rightwards in vertical-lr. `rect`, laid out on the line from `line_top`
// down `line_height` in `block`'s lines, where it shows in the block's space; unchanged for a
// block of horizontal lines.
SubpixelRect LineRectToPhysical(const LayoutNodeBase& block, SubpixelLength line_top,
                                SubpixelLength line_height, const SubpixelRect& rect);
// `point`, in `block`'s space, as its lines read it: the place along them (x) and across them
// (y), measured as the lines are laid out. For a block of horizontal lines, `point` itself.
SubpixelPoint PhysicalPointToLines(const LayoutNodeBase& block, SubpixelPoint point);
// `point`, in the space of `block` as it shows, in the space its children are placed in: mirrored
// across a vertical-rl block (the inverse of its own mirroring), else itself.
SubpixelPoint FlipPointForVerticalRl(const LayoutNodeBase& block, SubpixelPoint point);
// Whether `block`'s lines run vertically (and so are turned where they show).
bool HasVerticalLines(const LayoutNodeBase& block);

// `point` in `node`'s own space, in document coordinates.
SubpixelPoint LocalToDocumentPoint(const LayoutNodeBase& node, SubpixelPoint point);

// The ancestor an out-of-flow positioned `node` is laid out against: for an absolutely positioned
// node the nearest positioned or transformed ancestor (a positioned inline box stands for the
// block it sits in), for a fixed one the nearest transformed ancestor, or the tree's root when
// there is none. Null for a node that is not absolutely or fixed positioned.
const LayoutNodeBase* OutOfFlowContainerOf(const LayoutNodeBase& node);

// The scroll offsets that an out-of-flow positioned `node` does not follow: those of the boxes
// between its parent (included) and the box it is laid out against (not included), summed. The
// node is placed from its parent's frame, but a box that scrolls between it and its containing
// block does not move it. (0, 0) for other nodes and when nothing between them scrolls.
SubpixelPoint UnfollowedScrollOffset(const LayoutNodeBase& node);

// The nearest node above `node` that keeps lines (the block that lays it out); null when none.
const LayoutNodeBase* LineBlockOf(const LayoutNodeBase& node);

// The rectangles, in document coordinates and line order, of the characters of `text` (a text
// layout node) from data offset `start` to `end` (offsets into the node's data; clamped to it, an
// end before the start taken as the start). Each text box the span touches gives the part of its
// rectangle those characters cover; characters that collapsed away cover nothing. A collapsed span
// gives one zero-width rectangle at the first box that holds its offset. Appends to `rects`;
// nothing for a node that is not text or that no line shows.
void TextLayoutNodeRectsForRange(const LayoutNodeBase& text, int32_t start, int32_t end,
                                 std::vector<SubpixelRect>* rects);
// The same as quads.
void TextLayoutNodeQuadsForRange(const LayoutNodeBase& text, int32_t start, int32_t end,
                                 std::vector<LayoutQuad>* quads);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_GEOMETRY_MAPPING_H_
