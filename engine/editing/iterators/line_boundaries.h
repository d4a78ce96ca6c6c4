// Line boundaries: where the line showing a caret place begins and ends, for Home and End and
// for selecting a line. Visual boundaries are the places at the line's left and right edges on
// screen; logical ones are before its first and after its last character in reading order. Both
// stay inside the caret's editable region, and an end that lands on another line (a caret whose
// line end candidate wraps) is taken from the caret place before it instead.
//
//   engine::DisplayPosition home = engine::LineStartPosition(caret);
//   if (engine::AtLineStart(caret)) ...
//
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_ITERATORS_LINE_BOUNDARIES_H_
#define ENGINE_EDITING_ITERATORS_LINE_BOUNDARIES_H_

#include "engine/editing/iterators/display_position.h"

namespace engine {

// The visual start of the caret's line, kept inside the caret's highest editable root (null
// when it lies outside it, the last editable place before it when it lies in other editable
// content there).
DisplayPosition LineStartPosition(const DisplayPosition& caret);
// The logical start of the line; when the caret has a highest editable root and the line starts
// outside it, the root's first place.
DisplayPosition LogicalLineStart(const DisplayPosition& caret);
// The visual end of the caret's line, kept inside the caret's editable region; when the end
// found lies on another line, the line end of the caret place before the caret.
DisplayPosition LineEndPosition(const DisplayPosition& caret);
// The logical end of the line; the root's last place when the line ends outside the caret's
// highest editable root.
DisplayPosition LogicalLineEnd(const DisplayPosition& caret);
// Whether the caret stands at its line's visual start (the affinity is not compared); false for
// the null display position.
bool AtLineStart(const DisplayPosition& caret);
// Whether two caret places are on one line.
bool ShareLine(const DisplayPosition& a, const DisplayPosition& b);

// The same over the flat tree. Line boxes are laid out from the flat tree, so each is the DOM-tree
// answer for the place's DOM-tree form, as a flat-tree place.
FlatDisplayPosition LineStartPositionInFlatTree(const FlatDisplayPosition& caret);
FlatDisplayPosition LogicalLineStartInFlatTree(const FlatDisplayPosition& caret);
FlatDisplayPosition LineEndPositionInFlatTree(const FlatDisplayPosition& caret);
FlatDisplayPosition LogicalLineEndInFlatTree(const FlatDisplayPosition& caret);
bool AtLineStartInFlatTree(const FlatDisplayPosition& caret);

// The visual line start of `position` as the same-line test compares it: the line start
// candidate kept inside the position's editable region, not canonicalised.
PositionWithAffinity LineStartInEditableRegion(const PositionWithAffinity& position);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_LINE_BOUNDARIES_H_
