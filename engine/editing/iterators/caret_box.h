// The caret box: the text box of line layout that shows the caret for a position and affinity,
// and the caret offset in it; and the caret's rectangle from it. Where several boxes touch the
// offset the affinity chooses (upstream the box ending there, downstream the one starting
// there), then in bidirectional text the levels of the neighbouring boxes, so that the caret
// stands at the visual edge of a whole run of one level.
//
//   engine::CaretBox box = engine::InlineBoxForDisplayPosition(caret.ToPositionWithAffinity());
//   gfx2d::IntRect bounds = engine::CaretBoundsInDocument(caret);
//
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_ITERATORS_CARET_BOX_H_
#define ENGINE_EDITING_ITERATORS_CARET_BOX_H_

#include <cstdint>

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "gfx2d/geometry.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class LayoutNode;
class TextLayoutNode;

// A text box with the line and the block that laid it out; `offset` is the caret's offset in the
// text node's data (or the position's offset when there is no box).
struct CaretBox {
  const runtime_base::TextBox* box = nullptr;
  const runtime_base::RootLineBox* line = nullptr;
  const LayoutNode* block = nullptr;
  int32_t offset = 0;
};

// `primary` is the text direction of the position's block: 1 left to right, 0 right to left.
CaretBox InlineBoxForCaret(const Position& position, Affinity affinity, int32_t primary);
CaretBox InlineBoxForCaretInFlatTree(const FlatPosition& position, Affinity affinity,
                                     int32_t primary);
// With the primary direction of the position's anchor.
CaretBox InlineBoxForDisplayPosition(const PositionWithAffinity& position);
// The first text box of the text after `text` in its block, before any block or line break;
// null when there is none.
CaretBox FirstTextBoxAhead(const TextLayoutNode* text);
// Whether the text box ends its line as a line break does.
bool InlineBoxIsLineBreak(const runtime_base::TextBox* box);
// A text box's caret offsets, in its text node's data: the minimum and maximum (its first and
// past-its-last character), and the offsets at its left and right edges on screen (the minimum
// and maximum for a left-to-right box, the other way round for a right-to-left one).
int32_t TextBoxCaretMinOffset(const runtime_base::TextBox& box);
int32_t TextBoxCaretMaxOffset(const runtime_base::TextBox& box);
int32_t TextBoxCaretLeftmostOffset(const runtime_base::TextBox& box);
int32_t TextBoxCaretRightmostOffset(const runtime_base::TextBox& box);

// The caret's rectangle for the position: in the coordinates of the block whose lines show the
// caret box (stored in `*layout_node`), or of the anchor's own box when no text box shows it.
// Empty, with a null node, for a null position or an anchor without layout.
runtime_base::SubpixelRect CaretRectInLayoutNode(const PositionWithAffinity& position,
                                                 const LayoutNode** layout_node);
// The same rectangle stretched over its line's selection height; empty without a text box.
runtime_base::SubpixelRect LineHighCaretRectInLayoutNode(const PositionWithAffinity& position,
                                                         const LayoutNode** layout_node);
// Those rectangles in document coordinates, whole pixels enclosing them; empty when the local
// rectangle is empty.
gfx2d::IntRect CaretBoundsInDocument(const DisplayPosition& position);
gfx2d::IntRect AbsoluteLineHighCaretBounds(const DisplayPosition& position);
// Whether a caret at `a` and a caret at `b` would be drawn at different places.
bool CaretQuadsDiffer(const Position& a, const DisplayPosition& b);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_CARET_BOX_H_
