// Line candidates: the first and the last caret place of the line box that shows a display
// position, with its leaves taken in screen order (visual) or in reading order (logical). Boxes
// of generated content and of anonymous layout nodes are passed over: a line's ends are places
// in real nodes. The line boundaries of line_boundaries.h keep these answers inside the caller's
// editable region.
//
//   engine::PositionWithAffinity start =
//       engine::LineStartCandidate(caret, engine::LineOrder::kVisual);
//
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_ITERATORS_LINE_CANDIDATES_H_
#define ENGINE_EDITING_ITERATORS_LINE_CANDIDATES_H_

#include <cstdint>

#include "engine/editing/iterators/display_position.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {

// How a line's leaves are taken: in screen order or in reading order.
enum class LineOrder : int32_t {
  kLogical = 0,
  kVisual = 1,
};

// The first caret place of the line showing `position`, downstream: before the first leaf's
// characters (or before its node when that is not text). Without a line box, the position
// itself when it is the start of a block's node (an empty block's lone place), else null. Null
// for a null position and for a line with no leaf of a real node.
PositionWithAffinity LineStartCandidate(const DisplayPosition& position, LineOrder order);
// The same for a position with affinity as asked for (the same-line test of display positions
// asks it of positions it has not made display positions yet).
PositionWithAffinity LineStartCandidate(const PositionWithAffinity& position, LineOrder order);
FlatPositionWithAffinity LineStartCandidateInFlatTree(const FlatDisplayPosition& position,
                                                      LineOrder order);

// The last caret place of the line showing `position`, upstream: before a line-break element
// ending the line, after the last text leaf's characters, else after the last leaf's node. The
// same fall-backs as LineStartCandidate.
DisplayPosition LineEndCandidate(const DisplayPosition& position, LineOrder order);
FlatDisplayPosition LineEndCandidateInFlatTree(const FlatDisplayPosition& position,
                                               LineOrder order);

// Whether a leaf's layout node shows a node of the document of its own: not anonymous and not a
// pseudo-element's, or a first letter's text (which shows the front of its text node).
bool LeafBelongsToRealNode(const runtime_base::LayoutNodeBase* node);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_LINE_CANDIDATES_H_
