// Paragraph boundaries: the stretch of rendered content between the edges of the enclosing
// block, line breaks, preserved newlines and the nodes editing treats as a unit. The walks stay
// in the position's enclosing block; the rule says what content of the other editability does
// to them (StopAfter ignores it, Never stops at it, SkipOver passes it while the same editable
// root goes on).
//
//   engine::DisplayPosition start =
//       engine::ParagraphStartOf(caret, engine::BoundaryCrossing::Never);
//
// Main thread; style and layout must be up to date.
#ifndef ENGINE_EDITING_BOUNDARIES_PARAGRAPH_BOUNDARIES_H_
#define ENGINE_EDITING_BOUNDARIES_PARAGRAPH_BOUNDARIES_H_

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Node;

// The first and last places of the paragraph holding the position; null for a null position.
Position ParagraphStart(const Position& position, BoundaryCrossing rule);
Position ParagraphEnd(const Position& position, BoundaryCrossing rule);
// The flat-tree forms: they walk the flat tree and stop at every editability change (as Never
// does), whatever the rule.
FlatPosition ParagraphStartInFlatTree(const FlatPosition& position, BoundaryCrossing rule);
FlatPosition ParagraphEndInFlatTree(const FlatPosition& position, BoundaryCrossing rule);
bool IsParagraphStartInFlatTree(const FlatDisplayPosition& caret, BoundaryCrossing rule);
bool IsParagraphEndInFlatTree(const FlatDisplayPosition& caret, BoundaryCrossing rule);
// The same as display positions (downstream).
DisplayPosition ParagraphStartOf(const DisplayPosition& caret, BoundaryCrossing rule);
DisplayPosition ParagraphEndOf(const DisplayPosition& caret, BoundaryCrossing rule);
// Whether the caret's position is its paragraph's first (last) place; false for null.
bool IsParagraphStart(const DisplayPosition& caret, BoundaryCrossing rule);
bool IsParagraphEnd(const DisplayPosition& caret, BoundaryCrossing rule);
// The first caret place after the end of the caret's paragraph, kept in the caret's editable
// content and stepping past a table that ends right there.
DisplayPosition NextParagraphStart(const DisplayPosition& caret);
// Whether the two places lie in one paragraph; false when `a` is null.
bool ShareParagraph(const DisplayPosition& a, const DisplayPosition& b, BoundaryCrossing rule);
// The list item (or child of a list) around the caret when the caret is its only place: an
// empty list item. Null otherwise.
Node* EmptyListItemAround(const DisplayPosition& caret);

}  // namespace engine

#endif  // ENGINE_EDITING_BOUNDARIES_PARAGRAPH_BOUNDARIES_H_
