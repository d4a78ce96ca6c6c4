// Where a node's four boxes (content, padding, border, margin) lie in its frame's viewport, as
// quads of whole-pixel points, and the box-model record the node-tree agent answers with.
//
//   runtime_base::LayoutQuad content, padding, border, margin;
//   if (engine::ComputeBoxQuads(node, &content, &padding, &border, &margin)) ...
//   std::unique_ptr<engine::NodeTreeBoxModelRecord> record;
//   if (engine::BuildBoxGeometry(node, &record)) ...   // record->content: x1, y1, ... y4
//
// Geometry is read from the last layout: the caller brings layout up to date. Boxes give their
// content and padding boxes with the scrollbar gutters included, their border box at the frame
// size and their margin box grown by the margins; an inline's border box spans the parts its
// lines hold, its padding and content boxes lie inside its borders and paddings, and its margin
// box grows by the left and right margins only. The quads follow the transforms. Lengths
// add and subtract saturating, as the layout engine's do. Main thread.

#ifndef ENGINE_INSPECTOR_BOX_GEOMETRY_H_
#define ENGINE_INSPECTOR_BOX_GEOMETRY_H_

#include <memory>
#include <vector>

#include "engine/inspector/node_tree_bindings.h"
#include "gfx2d/path.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class BoxLayoutNode;
class FloatShapeRecord;
class FrameView;
class Node;
class ProtocolArray;
class ProtocolErrorCollector;
class ProtocolValue;

// The float-wrapping shape of a box-model record: its bounds quad, then the shape's path and the
// margin shape's path as path arrays.
using ShapeOutsideRecord = NodeTreeBoxShapeRecord;

// The two display paths of a float's shape, in the shape's space.
struct ShapeOutsidePaths {
  gfx2d::Path shape;
  gfx2d::Path margin_shape;
};

// Left plus right margin, and top plus bottom.
runtime_base::SubpixelLength BoxMarginWidth(const BoxLayoutNode& box);
runtime_base::SubpixelLength BoxMarginHeight(const BoxLayoutNode& box);
// (left border, top border, client width, client height).
runtime_base::SubpixelRect ClientBoxRect(const BoxLayoutNode& box);

// The four quads of `node`'s box in viewport coordinates; false, leaving the outputs alone, when
// the node shows no box or its document has no frame view.
bool ComputeBoxQuads(Node* node, runtime_base::LayoutQuad* content,
                     runtime_base::LayoutQuad* padding, runtime_base::LayoutQuad* border,
                     runtime_base::LayoutQuad* margin);
// Each point rounded to whole pixels (halves away from zero; saturated at the 32-bit range, and
// a coordinate that is not a number taken as 0), then mapped from the view's content to its
// viewport.
void MapQuadToViewport(const FrameView& view, runtime_base::LayoutQuad* quad);
// x1, y1, x2, y2, x3, y3, x4, y4.
std::vector<double> QuadToNumberArray(const runtime_base::LayoutQuad& quad);
// The shape record of `node`'s box when it is a float laid out with a shape-outside: fills
// `paths` with the shape and the shape grown by its margin, and `bounds` with the viewport quad
// of what they cover. Null, leaving the outputs alone, for any other node.
const FloatShapeRecord* FindShapeOutsideGeometry(Node* node, ShapeOutsidePaths* paths,
                                                 runtime_base::LayoutQuad* bounds);
// `path` (in `record`'s shape space) scaled by `scale`, as a path array of viewport points: per
// element its command ("M", "L", "Q", "C" or "Z") and the x and y of each point, each point
// mapped into `box`'s space, then to the document through the transforms, snapped to whole
// pixels and mapped to `view`'s viewport. Elements of other kinds are left out.
std::unique_ptr<ProtocolArray> PathToNumberArray(const FrameView& view, const BoxLayoutNode& box,
                                                 const FloatShapeRecord& record,
                                                 const gfx2d::Path& path, float scale);
// The elements of the array `value`, copied; null with an error in `errors` when it is not an
// array or an element is missing (the element's index names where).
std::unique_ptr<std::vector<std::unique_ptr<ProtocolValue>>> ProtocolArrayToValueList(
    const ProtocolValue* value, ProtocolErrorCollector* errors);
// The box-model record of `node`: its four quads, its offset width and height, and the shape
// outside when the box is a float with a shape. False, leaving `*out` alone, when
// ComputeBoxQuads is.
bool BuildBoxGeometry(Node* node, std::unique_ptr<NodeTreeBoxModelRecord>* out);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_BOX_GEOMETRY_H_
