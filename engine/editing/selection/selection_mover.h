// SelectionMover: moves or extends a shown selection by a granularity, for the selection owner's
// user operations. Built on the stack from the frame, a copy of the shown selection and the
// remembered caret x; it says whether it changed the selection and leaves the new selection and
// caret x in itself.
//
//   engine::SelectionMover mover(*frame, owner->DisplaySelectionAfterUpdate(), caret_x);
//   if (mover.Modify(engine::SelectionOwner::kAlterationExtend, engine::kMoveForward, 0)) ...
//
// Stand-in: the composite editing commands / undo work replaces this with the full mover (line
// and paragraph steps that keep the caret's x, sentence steps, vertical distances, bidi-aware
// word steps). It moves by character, word and the document's boundary only; every other
// granularity and a vertical distance leave the selection unchanged. Main thread.

#ifndef ENGINE_EDITING_SELECTION_SELECTION_MOVER_H_
#define ENGINE_EDITING_SELECTION_SELECTION_MOVER_H_

#include <stdint.h>

#include "engine/editing/selection/display_selection.h"

namespace engine {

class InProcessFrame;

// Directions of a move.
enum SelectionMoveDirection : int32_t {
  kMoveForward = 0,
  kMoveBackward = 1,
  kMoveRight = 2,
  kMoveLeft = 3,
};

class SelectionMover {
 public:
  SelectionMover(InProcessFrame& frame, const DisplaySelection& selection, int32_t caret_x);

  // Moves (alteration 0: the selection collapses to the new place) or extends (1: the extent
  // moves) by `granularity`; whether the selection changed.
  bool Modify(int32_t alteration, int32_t direction, int32_t granularity);
  // The same by a vertical distance in pixels.
  bool ModifyByDistance(int32_t alteration, int32_t distance, int32_t direction);

  const DisplaySelection& selection() const { return selection_; }
  int32_t caret_x() const { return caret_x_; }

 private:
  DisplayPosition Step(const DisplayPosition& from, int32_t direction, int32_t granularity) const;

  InProcessFrame& frame_;
  DisplaySelection selection_;
  int32_t caret_x_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SELECTION_MOVER_H_
