// The coarsest caret units: the first and last caret places of the block around a place, of the
// document and of the editable content around a place, and the tests for standing at them.
//
//   engine::DisplayPosition home = engine::DocumentStart(caret);
//
// Main thread; style and layout must be up to date.
#ifndef ENGINE_EDITING_BOUNDARIES_BLOCK_BOUNDARIES_H_
#define ENGINE_EDITING_BOUNDARIES_BLOCK_BOUNDARIES_H_

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/boundary_crossing.h"

namespace engine {

// The first (last) place of the enclosing block of the caret's container; null without one.
DisplayPosition BlockStart(const DisplayPosition& caret, BoundaryCrossing rule);
DisplayPosition BlockEnd(const DisplayPosition& caret, BoundaryCrossing rule);
// Whether the two containers have the same enclosing editable block; false when `a` is null.
bool ShareBlock(const DisplayPosition& a, const DisplayPosition& b);
bool IsBlockStart(const DisplayPosition& caret);
bool IsBlockEnd(const DisplayPosition& caret);
// The first (last) place of the document element; null without one.
DisplayPosition DocumentStart(const DisplayPosition& caret);
DisplayPosition DocumentEnd(const DisplayPosition& caret);
// Whether no caret place comes before the caret in its document.
bool IsDocumentStart(const DisplayPosition& caret);
// Whether no caret place comes after the caret; the flat-tree form also answers true at the end
// of a text control's inner editor.
bool IsContentEnd(const DisplayPosition& caret);
bool IsContentEndInFlatTree(const FlatDisplayPosition& caret);
// The first (last) place of the outermost editable root around the caret; null outside editable
// content.
DisplayPosition EditableContentStart(const DisplayPosition& caret);
DisplayPosition EditableContentEnd(const DisplayPosition& caret);

}  // namespace engine

#endif  // ENGINE_EDITING_BOUNDARIES_BLOCK_BOUNDARIES_H_
