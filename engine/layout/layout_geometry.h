// Layout geometry in document coordinates: where the boxes and the lines of text of a layout
// tree lie relative to its layout view, as the DOM's geometry queries read them.
//
//   gfx2d::IntRect bounds;
//   if (engine::AbsoluteBoundingBoxRect(*layout_node, &bounds)) ...
//   engine::FloatPoint corner;
//   if (engine::FirstCornerInSubtree(*layout_node, &corner)) ...
//
// A box's frame rectangle is placed in its nearest box ancestor; text lies on the lines of the
// block that lays it out. Everything reads the last layout's results. Main thread.

#ifndef ENGINE_LAYOUT_LAYOUT_GEOMETRY_H_
#define ENGINE_LAYOUT_LAYOUT_GEOMETRY_H_

#include <vector>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/layout/layout_node.h"
#include "gfx2d/geometry.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class BoxLayoutNode;
class LayoutView;

// The border box of `box` in the coordinates of its layout view.
runtime_base::SubpixelRect AbsoluteBorderBox(const BoxLayoutNode& box);

// Where `node`'s own space (a box's border box's top-left) lies in the document: the frame
// locations and followed scroll offsets up to the root, and, for what is fixed to the viewport,
// the view's scroll offset.
runtime_base::SubpixelPoint DocumentOriginOf(const LayoutNode& node);
// The rectangles a layout node shows in document coordinates: a box its border box, a text node
// the parts of its lines, an inline box its border box's pieces on its block's lines (or, where
// no line holds it, the rectangles of the text and atomic boxes inside it).
std::vector<runtime_base::SubpixelRect> AbsoluteRects(const LayoutNode& node);
// The union of AbsoluteRects made whole pixels; false when there are none.
bool AbsoluteBoundingBoxRect(const LayoutNode& node, gfx2d::IntRect* rect);
// The upper-left corner of the first box or text line in `root`'s subtree in pre-order (inline
// boxes passed over), and the lower-right corner of the last walking backwards; false when the
// subtree shows none.
bool FirstCornerInSubtree(const LayoutNode& root, FloatPoint* point);
bool LastCornerInSubtree(const LayoutNode& root, FloatPoint* point);
// The size of the document's content: the view's own size, grown to hold its boxes and their
// margins.
runtime_base::SubpixelSize DocumentContentSize(const LayoutView& view);

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_GEOMETRY_H_
