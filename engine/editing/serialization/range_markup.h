// The markup of a range of positions for copying, dragging and the selection's markup export:
// the range is checked, the highest node whose markup must go with it is found (the list around
// whole list items, a quotation block, presentational elements and a hyperlink around the
// range), and both go to the styled range serializer. Also the markup of one node.
//
//   RefString markup = CreateMarkupForRange(selection_start, selection_end,
//                                           kAnnotateForInterchange);
//
// Callers bring style and layout up to date first. Main thread only.

#ifndef ENGINE_EDITING_SERIALIZATION_RANGE_MARKUP_H_
#define ENGINE_EDITING_SERIALIZATION_RANGE_MARKUP_H_

#include <stdint.h>

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/serialization/styled_range_serializer.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class Node;
class PropertySet;

// The empty text for a null or collapsed range, or ends in different trees. `start` must not
// be after `end`. `convert_blocks` and `url_resolution` go to the serializer as they are; the
// highest node is not looked for above `constraining_ancestor` (when given).
RefString CreateMarkupForRange(const Position& start, const Position& end,
                               int32_t annotate = kDoNotAnnotate, int32_t convert_blocks = 0,
                               int32_t url_resolution = 0, Node* constraining_ancestor = nullptr);
// The same over flat-tree positions, annotated.
RefString CreateMarkupForFlatTreeRange(const FlatPosition& start, const FlatPosition& end);

// The highest node whose markup must be written with the range, or null.
Node* HighestNodeToSerialize(const Position& start, const Position& end, int32_t annotate,
                             Node* constraining_ancestor);
Node* HighestNodeToSerializeInFlatTree(const FlatPosition& start, const FlatPosition& end);

// A table cell answers for its table (null when none is found before a shadow root or the
// top); any other node for itself when it is a structural element.
Element* StructuralElementOrEnclosingTable(Node* node);

// The markup of `node` (its children only when `children_only`); the empty text for null.
RefString SerializeNodeToMarkup(Node* node, bool children_only, int32_t url_resolution);

}  // namespace engine

#endif  // ENGINE_EDITING_SERIALIZATION_RANGE_MARKUP_H_
