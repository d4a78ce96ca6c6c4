// SelectionMover: computes every keyboard-style change of a shown selection: a move or an
// extension by a character, word, sentence, line or paragraph, to a sentence, line, paragraph or
// document boundary, in logical (forward, backward) or visual (right, left) direction, or by a
// vertical distance in pixels. It picks the navigation primitive for the request and the position
// it starts from, turns visual directions into logical ones by the text's bidi direction, and forms
// the new selection. Built on the stack from the frame and a copy of the shown selection; the
// owner copies its remembered caret inline position in before a move and out after a line or
// paragraph move.
//
//   engine::SelectionMover mover(frame, owner->DisplaySelectionAfterUpdate());
//   mover.set_remembered_inline_position(remembered);
//   if (mover.Modify(engine::kSelectionAlterExtend, engine::kMoveForward, engine::kWordGranularity))
//     Store(mover.selection());
//
// Callers bring style and layout up to date first. Main thread.

#ifndef ENGINE_EDITING_SELECTION_SELECTION_MOVER_H_
#define ENGINE_EDITING_SELECTION_SELECTION_MOVER_H_

#include <stdint.h>

#include <limits>

#include "engine/editing/selection/display_selection.h"

namespace engine {

class InProcessFrame;

// What a change does: 0 the selection collapses to a caret at the new place, 1 the extent moves.
enum SelectionAlter : int32_t {
  kSelectionAlterMove = 0,
  kSelectionAlterExtend = 1,
};

// Directions of a move: logical (0, 1) and visual (2, 3).
enum SelectionDirection : int32_t {
  kMoveForward = 0,
  kMoveBackward = 1,
  kMoveRight = 2,
  kMoveLeft = 3,
};
using SelectionMoveDirection = SelectionDirection;

// The granularity codes of a move are those of the selection (SelectionGranularity).
using TextGranularity = int32_t;

// Directions of a move by a distance.
enum VerticalDirection : int32_t {
  kVerticalUp = 0,
  kVerticalDown = 1,
};

// The two page settings the mover reads: the editing behaviour (0 one platform's behaviour; any
// other value makes selections directional, and 1 also makes word moves skip the white space
// after the word) and whether a move that leaves a caret in place fails. `has_settings` is false
// for a mover without a frame or page.
struct SelectionMoverSettings {
  bool has_settings = false;
  int32_t editing_behavior_kind = 0;
  bool unmoved_caret_move_fails = false;

  // The page settings' getters the mover reads.
  int32_t EditingBehaviorKind() const { return editing_behavior_kind; }
  bool UnmovedCaretMoveFails() const { return unmoved_caret_move_fails; }
};

class SelectionMover {
 public:
  static constexpr int32_t kInlinePositionUnset = std::numeric_limits<int32_t>::min();
  // The layout units per pixel of an inline position.
  static constexpr int32_t kLayoutUnitsPerPixel = 64;

  // `frame` may be null. The settings come from the frame's page.
  SelectionMover(InProcessFrame* frame, const DisplaySelection& selection);

  // Moves or extends by `granularity` towards `direction`; true when the selection changed (the
  // mover then holds the new one).
  bool Modify(int32_t alter, int32_t direction, int32_t granularity);
  // The same by `distance` pixels up or down (VerticalDirection).
  bool ModifyByDistance(int32_t alter, int32_t distance, int32_t vertical_direction);

  // The caret's inline coordinate in layout units at one end of the selection (selector 0 start,
  // 1 end, 2 base, 3 extent), measured on first request and remembered.
  int32_t RememberedInlinePosition(int32_t selector);
  // The inline coordinate of a caret at `position` in layout units (0 without layout).
  static int32_t CaretInlinePosition(const DisplayPosition& position);

  const DisplaySelection& selection() const { return selection_; }
  int32_t remembered_inline_position() const { return remembered_inline_position_; }
  void set_remembered_inline_position(int32_t value) { remembered_inline_position_ = value; }
  const SelectionMoverSettings& settings() const { return settings_; }
  void set_settings(const SelectionMoverSettings& settings) { settings_ = settings; }

 private:
  // Kind 0: settings exist and their editing behaviour is 0.
  bool IsKindZero() const {
    return settings_.has_settings && settings_.EditingBehaviorKind() == 0;
  }
  bool SkipsSpaceAfterWord() const {
    return settings_.has_settings && settings_.EditingBehaviorKind() == 1;
  }
  // A frame exists whose settings are missing or of kind 0.
  bool FrameWithKindZeroRules() const;

  int32_t ExtentBlockDirection() const;
  int32_t DirectionOfSelection() const;
  SelectionEndpoints PrepareForExtension(int32_t direction) const;
  DisplayPosition ExtentPosition() const;
  DisplayPosition CanonicalStart() const;
  DisplayPosition CanonicalEnd() const;
  DisplayPosition BoundaryMoveReference(bool backward) const;
  DisplayPosition LineReference(bool backward) const;
  DisplayPosition ExtendReference(bool backward) const;
  DisplayPosition NextWordPositionForPlatform(const DisplayPosition& position) const;
  // The inline position measured at the extent for the extend workers, remembered when unset.
  int32_t ExtentInlinePosition();
  bool HasFrameForMeasuring(const Position& position) const;

  DisplayPosition MoveForward(int32_t granularity);
  DisplayPosition MoveBackward(int32_t granularity);
  DisplayPosition MoveRight(int32_t granularity);
  DisplayPosition MoveLeft(int32_t granularity);
  DisplayPosition ExtendForward(int32_t granularity);
  DisplayPosition ExtendBackward(int32_t granularity);
  DisplayPosition ExtendRight(int32_t granularity);
  DisplayPosition ExtendLeft(int32_t granularity);
  // The moves and extensions to a boundary both take.
  DisplayPosition BoundaryForward(const DisplayPosition& reference, int32_t granularity) const;
  DisplayPosition BoundaryBackward(const DisplayPosition& reference, int32_t granularity) const;
  DisplayPosition Worker(int32_t alter, int32_t direction, int32_t granularity);

  InProcessFrame* frame_;
  SelectionMoverSettings settings_;
  DisplaySelection selection_;
  int32_t remembered_inline_position_ = kInlinePositionUnset;
};

// When `position` lies in a user-select-all root, the place after the root (forward) or before it
// (backward), so that an extension takes the element whole; otherwise `position`.
DisplayPosition AdjustForUserSelectAll(const DisplayPosition& position, bool forward);

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SELECTION_MOVER_H_
