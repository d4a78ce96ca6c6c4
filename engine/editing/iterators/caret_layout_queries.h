// Small services of the caret that read layout directly: the caret place under a point of a
// frame's contents, the layout node that shows an offset of a text, the largest caret offset of
// a node and whether a layout node's children render nothing.
//
//   engine::DisplayPosition caret = engine::CaretPlaceForContentsPoint({12, 30}, *frame);
//
// They read the last layout (the point query brings it up to date first). Main thread.
#ifndef ENGINE_EDITING_ITERATORS_CARET_LAYOUT_QUERIES_H_
#define ENGINE_EDITING_ITERATORS_CARET_LAYOUT_QUERIES_H_

#include <cstdint>

#include "engine/editing/iterators/display_position.h"
#include "engine/dom/names/geometry_conversions.h"

namespace engine {

class InProcessFrame;
class LayoutNode;
class Node;

// The caret place under `point` (whole pixels in the frame's contents coordinates, saturating
// beyond +-2^25); null when the point hits nothing.
DisplayPosition CaretPlaceForContentsPoint(const IntPoint& point, InProcessFrame& frame);
// The layout node showing `offset` of `node`: the node's own, except that the text a first
// letter took from a text node is shown by the first letter's text.
const LayoutNode* LayoutNodeForPosition(const Node* node, int32_t offset);
// The largest caret offset: a laid-out text's last shown offset, else the node's last editing
// offset.
int32_t CaretMaxOffsetOf(const Node* node);
// Whether some line holds a box of the layout text `text`.
bool HasTextBoxes(const LayoutNode* text);
// The largest offset of the layout text's own text that one of its boxes shows (0 without boxes).
int32_t LayoutTextCaretMaxOffset(const LayoutNode* text);

// Whether every child of `layout_node` renders nothing: boxes without area, inline boxes and
// texts without boxes on a line.
bool ChildrenRenderNothing(const LayoutNode* layout_node);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_CARET_LAYOUT_QUERIES_H_
