// CaretBoxLocation: the text box that shows a position and the caret offset in it, with the
// box's visual neighbours on its line, for walking bidirectional runs: the levels on either side
// of the caret, the ends of the run of at least a level, whether the caret stands at a run's
// boundary, and whether two locations are one place on screen. Also the layout node a position
// belongs to, and two geometry queries: the caret's rectangle in the document and the edge of a
// selection bound.
//
//   CaretBoxLocation at = CaretBoxLocation::Compute(position, Affinity::kDownstream);
//   if (at.IsAtLeftBoundaryOfRun(1, 0)) base = at.LeftPosition();
//
// A value; it holds raw pointers into the layout tree and is only good until the next layout.
// Callers bring style and layout up to date first. Main thread.

#ifndef ENGINE_EDITING_ITERATORS_CARET_BOX_LOCATION_H_
#define ENGINE_EDITING_ITERATORS_CARET_BOX_LOCATION_H_

#include <stdint.h>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/layout/affinity_position.h"
#include "gfx2d/geometry.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {

class LayoutNode;

// The edge of a selection bound: two points in the coordinates of the caret's scroll container
// (scrolled), that container's scrollable area, and whether the writing mode is vertical from
// right to left.
struct SelectionBoundEdgeRecord {
  const LayoutNode* scroll_container = nullptr;
  IntPoint first;
  IntPoint second;
  bool vertical_right_to_left = false;
};

class CaretBoxLocation {
 public:
  CaretBoxLocation() = default;

  static CaretBoxLocation Compute(const Position& position, Affinity affinity);
  static CaretBoxLocation ComputeInFlatTree(const FlatPosition& position, Affinity affinity);
  // Whether two locations are one place on screen: the same box and offset, or the adjoining
  // edges of two neighbouring boxes.
  static bool IsSameVisualPlace(const CaretBoxLocation& a, const CaretBoxLocation& b);

  const LayoutNode* layout_object() const { return layout_object_; }
  const runtime_base::TextBox* inline_box() const { return box_; }
  int32_t caret_offset() const { return caret_offset_; }
  // The box's bidi level (0 without a box).
  int32_t Level() const { return box_ != nullptr ? box_->bidi_level : 0; }

  // The previous and next leaf boxes on the line, in visual order; null at the line's ends and
  // for a line break.
  const runtime_base::TextBox* LeftNeighbour() const;
  const runtime_base::TextBox* RightNeighbour() const;
  // The level on each side of the caret: the neighbour's at the box's edge (0 without one), the
  // box's own elsewhere; 0 without a box.
  int32_t LevelOnLeft() const;
  int32_t LevelOnRight() const;
  // The far end of the run of boxes of at least `level` to the left (right), at its edge; empty
  // when the box itself is below `level`.
  CaretBoxLocation LeftBoundaryOfRun(int32_t level) const;
  CaretBoxLocation RightBoundaryOfRun(int32_t level) const;
  // Whether the caret stands at the left (right) boundary of a run: in mode 1 of its own box's
  // run, otherwise of a run of at least `level`.
  bool IsAtLeftBoundaryOfRun(int32_t mode, int32_t level) const;
  bool IsAtRightBoundaryOfRun(int32_t mode, int32_t level) const;
  // The position at the box's left (right) edge, or at the neighbour's edge that touches it.
  Position LeftPosition() const;
  Position RightPosition() const;

  // The caret's rectangle in the document, enclosing whole pixels; empty when the layout node
  // gives no caret rectangle.
  gfx2d::IntRect AbsoluteCaretRect() const;
  // The edge of the selection bound at the caret; all zero without a layout node.
  void SelectionBoundEdge(SelectionBoundEdgeRecord* out, bool is_start) const;

 private:
  CaretBoxLocation(const LayoutNode* layout_object, const runtime_base::TextBox* box,
                   const runtime_base::RootLineBox* line, int32_t offset)
      : layout_object_(layout_object), box_(box), line_(line), caret_offset_(offset) {}
  static CaretBoxLocation FromCaretBox(const Position& position, const LayoutNode* fallback,
                                       const runtime_base::TextBox* box,
                                       const runtime_base::RootLineBox* line,
                                       const LayoutNode* block, int32_t offset);
  bool AtLeftEdge() const;
  bool AtRightEdge() const;
  // A location on `box` at its left (right) edge.
  CaretBoxLocation AtLeftEdgeOf(const runtime_base::TextBox* box) const;
  CaretBoxLocation AtRightEdgeOf(const runtime_base::TextBox* box) const;

  const LayoutNode* layout_object_ = nullptr;
  const runtime_base::TextBox* box_ = nullptr;
  const runtime_base::RootLineBox* line_ = nullptr;
  int32_t caret_offset_ = 0;
  // The neighbours, found on first use.
  mutable bool left_known_ = false;
  mutable bool right_known_ = false;
  mutable const runtime_base::TextBox* left_ = nullptr;
  mutable const runtime_base::TextBox* right_ = nullptr;
};

// The layout node of what `position` points at: the child at its offset (the first child before
// the children, the last after them or past its end), else the anchor's own.
const LayoutNode* LayoutObjectForPosition(const Position& position);
const LayoutNode* LayoutObjectForPositionInFlatTree(const FlatPosition& position);
// Whether `layout_object` is that node or one of its layout ancestors (anonymous ones and ones
// without a node not counted).
bool LayoutObjectContainsPosition(const LayoutNode* layout_object, const Position& position);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_CARET_BOX_LOCATION_H_
