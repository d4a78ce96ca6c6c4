// PointerSelectionController: turns a frame's mouse presses, drags and releases into selection
// changes. A single press places a caret (or extends the selection with the extend modifier,
// keeping the far end as base), a double press selects a word, a triple press a paragraph; a
// press inside a range keeps it so that it can be dragged, and the release at the press point
// collapses it. A drag extends from the press by the granularity of the press (words after a
// double press). Every change fires a cancelable `selectstart` first.
//
//   PointerSelectionController* controller = PointerSelectionController::Create(frame);
//   controller->PrepareForPress(press);
//   controller->HandleSingleClick(press);          // by the press's click count
//   controller->HandleDrag(move, press_point, press_node);
//   controller->HandleRelease(release, press_point);
//
// The frame's selection owner owns it (the frame's mouse handling reaches it through the owner)
// and tells it of every selection change (OnSelectionChanged). It works on flat-tree positions and
// sets selections through the owner. Collected; main thread only.

#ifndef ENGINE_EDITING_SELECTION_POINTER_SELECTION_CONTROLLER_H_
#define ENGINE_EDITING_SELECTION_POINTER_SELECTION_CONTROLLER_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class Document;
class InProcessFrame;
class Node;
class SelectionOwner;
struct MouseEventHitRecord;

// The selection state the controller follows.
enum PointerSelectionState : int32_t {
  kPointerNoSelectionStarted = 0,
  kPointerCaretPlaced = 1,
  kPointerRangeMade = 2,
};

// The event's bits the controller reads: the extend modifier, the second modifier and a press
// made up from a touch gesture.
inline constexpr uint32_t kPressExtendBit = 0x1;
inline constexpr uint32_t kPressSecondModifierBit = 0x4;
inline constexpr uint32_t kPressFromTouchBit = 0x80000;

// A press, drag or release as the controller reads it.
struct PointerPress {
  // The pointer in the frame's contents, whole pixels.
  IntPoint contents_point;
  uint32_t flags = 0;
  // 0 primary, 1 middle, 2 secondary.
  int32_t button = 0;
  int32_t click_count = 1;
  // What the hit test found: the innermost node, the link element around it and whether the
  // point lies on an image.
  Node* inner_node = nullptr;
  Node* link_element = nullptr;
  bool on_image = false;
  // The press lies on something that cannot start a selection (a scrollbar).
  bool cannot_start_selection = false;

  bool FromTouch() const { return (flags & kPressFromTouchBit) != 0; }
};

// The press record of a mouse event and its hit (modifier bit 0x80000 marks a press made from a
// touch gesture).
PointerPress PointerPressOf(const MouseEventHitRecord& record, InProcessFrame& frame);

// A spelling or grammar marker of a text node: its node-data offsets.
struct MisspellingMarker {
  Node* node = nullptr;
  int32_t start = 0;
  int32_t end = 0;
};
// The spelling and grammar markers at a caret position (of its container), as the document's
// markers answer; the markers' layer installs the source at start-up (null: none are known).
using MisspellingMarkerSource = std::vector<MisspellingMarker> (*)(const Position& position);
void SetMisspellingMarkerSource(MisspellingMarkerSource source);

class PointerSelectionController {
 public:
  static PointerSelectionController* Create(InProcessFrame* frame);
  explicit PointerSelectionController(InProcessFrame* frame) : frame_(frame) {}

  void Trace(runtime_base::GcTracer* tracer) const;

  // --- Presses ---
  // Before the click handlers: whether this press may start a selection, no press inside a range
  // yet, and whether double and triple presses may select words and paragraphs.
  void PrepareForPress(const PointerPress& press);
  bool ShouldExtend(const PointerPress& press) const;
  // Click count 1 (or 0): a caret, an extension, or nothing for a press inside the range. Always
  // false: the press is never consumed.
  bool HandleSingleClick(const PointerPress& press);
  // Click count 2: the word; true when handled.
  bool HandleDoubleClick(const PointerPress& press);
  // Click count 3 or more: the paragraph; the apply result.
  bool HandleTripleClick(const PointerPress& press);
  // The press by its click count.
  bool HandlePress(const PointerPress& press);
  void SelectWordOnDoubleClick(const PointerPress& press);
  bool SelectClosestWord(const PointerPress& press, bool no_trailing_whitespace,
                         bool mouse_origin);
  bool SelectCaretAtHit(const PointerPress& press);
  // Checks that `node` may select and that `selectstart` was not cancelled, then sets `selection`;
  // false when nothing was set.
  bool ApplyPressSelection(Node* node, const FlatDisplaySelection& selection, int32_t granularity,
                           bool touch);
  // Sets the endpoints unless they give the current selection.
  void SetSelectionIfChanged(const FlatSelectionEndpoints& endpoints, int32_t granularity,
                             bool skip_bidi, bool touch);
  // A trusted `selectstart` at `node`; nonzero when cancelled.
  int32_t DispatchSelectStart(Node* node);

  // --- Drags, releases and selection changes ---
  // The selection owner changed the selection: the state follows it.
  void OnSelectionChanged();
  void HandleDrag(const PointerPress& drag, IntPoint press_point, Node* press_node);
  void UpdateSelectionForDrag(const PointerPress& hit, Node* press_node, IntPoint press_point);
  // True when the release was consumed (it collapsed a range, or the middle button's command
  // ran).
  bool HandleRelease(const PointerPress& release, IntPoint press_point);
  bool RunMiddleButtonCommand(const PointerPress& release);
  // The autoscroll moved the contents under a still pointer (at `pointer`, root-frame pixels).
  void UpdateSelectionForAutoscroll(Node* press_node, IntPoint press_point,
                                    runtime_base::SubpixelPair pointer);
  // A long press selects the word under it (a caret on white space); true when a word was.
  bool HandleLongPress(const PointerPress& hit);
  // A long or two-finger tap places a caret at the position under it.
  void HandleLongTap(const PointerPress& hit);
  // Before a context menu: the word, misspelling or link under the press is selected unless the
  // press lies in the selection.
  void PrepareForContextMenu(const PointerPress& press);
  // Before a press goes to a child frame: a range around the child gives way to a caret.
  void HandlePressForSubframe(const PointerPress& press);
  void SelectClosestMisspelling(const PointerPress& hit, bool no_trailing_whitespace);
  void SelectWordOrLink(const PointerPress& press);

  bool may_start_select() const { return may_start_select_; }
  bool single_click_in_selection() const { return single_click_in_selection_; }
  bool multi_click_allowed() const { return multi_click_allowed_; }
  int32_t selection_state() const { return selection_state_; }
  // The double-click flags of the page's settings: bit 0x20 makes a double press take the white
  // space after the word.
  static constexpr uint32_t kSelectTrailingWhitespace = 0x20;
  void set_double_click_flags(uint32_t flags) { double_click_flags_ = flags; }

 private:
  SelectionOwner* Owner() const;
  Document* OwnerDocument() const;
  FlatDisplayPosition FlatPositionAtHit(const PointerPress& press) const;
  // The hit test of the frame at a contents point (layout units), after the lifecycle came up
  // to date.
  PointerPress HitTestAtLayoutPoint(const PointerPress& like, runtime_base::SubpixelPair point);
  // Whether exactly one spelling or grammar marker lies at the hit.
  bool HitIsInsideMisspelling(const PointerPress& hit) const;
  void AdjustEndpointsForBidi(FlatDisplayPosition* base, FlatDisplayPosition* extent) const;

  Document* observed_document_ = nullptr;
  InProcessFrame* frame_;
  Position remembered_base_;
  int32_t remembered_base_affinity_ = 1;
  bool may_start_select_ = false;
  bool single_click_in_selection_ = false;
  bool multi_click_allowed_ = false;
  // A drag extended the selection since the press.
  bool extended_since_press_ = false;
  int32_t selection_state_ = kPointerNoSelectionStarted;
  // FIXME: read from the page's settings once they name the double-click flags.
  uint32_t double_click_flags_ = 0;
};

// The selection grown to the user-select-all root around `node`, when there is one.
FlatDisplaySelection ExpandForUserSelectAll(Node* node, const FlatDisplaySelection& selection);
// Where an extending press puts the extent: past a user-select-all root around `position` on
// the side it extends to.
FlatPosition AdjustPositionForUserSelectAll(Node* node, const FlatPosition& start,
                                            const FlatPosition& end, const FlatPosition& position);
// The number of characters the text between two flat-tree positions holds.
int32_t CharacterCountBetween(const FlatPosition& start, const FlatPosition& end);

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_POINTER_SELECTION_CONTROLLER_H_
