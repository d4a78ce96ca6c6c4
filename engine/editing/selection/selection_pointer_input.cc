// SelectionOwner: the mouse input the frame passes to the selection (presses, drags and releases
// through the pointer selection controller) and the caret's painting over the document.

#include "engine/dom/nodes/document.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_owner.h"

#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/layout/layout_node.h"
#include "gfx2d/display_list.h"
#include "gfx2d/picture.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {

bool SelectionOwner::SelectedRangeContains(Node* node) {
  // The selection's own ends, not the shown form: showing moves an end into the text it meets,
  // and a range set around an element would then no longer hold it whole.
  const SelectionEndpoints& ends = endpoints();
  // A caret holds no node, so anything but a range answers false.
  if (node == nullptr || ends.KindOf() != kRangeSelection) return false;
  // Start and End put the two ends in tree order, so a selection dragged backwards gives the same
  // answer as a forward one.
  return RangeContainsNode(PositionRange::Make(ends.Start(), ends.End()), node);
}

// Built from the shown form, unlike SelectedRangeContains, so the ends may differ from those that
// were set. Null when nothing is selected.
Range* SelectionOwner::SelectionAsRange() {
  const DisplaySelection& shown = DisplaySelectionAfterUpdate();
  if (shown.IsNone()) return nullptr;
  return SelectionToPositionRange(shown).ToRange();
}

// The controller is prepared before it handles the press, with the same press record for both
// calls. The result says whether the press was taken, and is false without a document.
bool SelectionOwner::HandleMousePress(const MouseEventHitRecord& record) {
  if (document_ == nullptr) return false;
  const PointerPress press = PointerPressOf(record, *frame_);
  // The caret stays shown while the button is down.
  if (!press.FromTouch()) caret_->SetKeepShown(true);
  pointer_selection_->PrepareForPress(press);
  return pointer_selection_->HandlePress(press);
}

bool SelectionOwner::MayStartSelect() const {
  // Tests the document first, so the controller's flag counts for nothing while none is attached.
  return document_ != nullptr && pointer_selection_->may_start_select();
}

void SelectionOwner::HandleMouseDrag(const MouseEventHitRecord& record, IntPoint press_point,
                                     Node* press_node) {
  if (document_ == nullptr) return;
  // press_point and press_node describe where the button went down, while the record describes
  // where the pointer is now; the controller needs both to span the drag.
  pointer_selection_->HandleDrag(PointerPressOf(record, *frame_), press_point, press_node);
}

bool SelectionOwner::HandleMouseRelease(const MouseEventHitRecord& record, IntPoint press_point) {
  // Done before the document test, so a document lost between press and release cannot leave the
  // caret held on. It also runs after a touch press, which never set the flag, and is harmless
  // there.
  caret_->SetKeepShown(false);
  if (document_ == nullptr) return false;
  return pointer_selection_->HandleRelease(PointerPressOf(record, *frame_), press_point);
}

void SelectionOwner::PrepareForContextMenu(const MouseEventHitRecord& record) {
  if (document_ == nullptr) return;
  pointer_selection_->PrepareForContextMenu(PointerPressOf(record, *frame_));
}

void SelectionOwner::HandlePressForSubframe(const MouseEventHitRecord& record) {
  if (document_ == nullptr) return;
  pointer_selection_->HandlePressForSubframe(PointerPressOf(record, *frame_));
}

bool SelectionOwner::HandleGestureLongPress(const MouseEventHitRecord& record) {
  if (document_ == nullptr) return false;
  return pointer_selection_->HandleLongPress(PointerPressOf(record, *frame_));
}

void SelectionOwner::HandleGestureLongTap(const MouseEventHitRecord& record) {
  if (document_ == nullptr) return;
  pointer_selection_->HandleLongTap(PointerPressOf(record, *frame_));
}

void SelectionOwner::CommitPaintedSelection(runtime_base::PaintedSelectionEnds* ends) {
  // Without a layout view the caller's struct is left exactly as it came in.
  if (document_ == nullptr || document_->layout_view() == nullptr) return;
  // Commit has to come first: the objects and offsets read below are its result.
  painted_selection_.Commit(document_->layout_view());
  ends->start = painted_selection_.start_object();
  ends->end = painted_selection_.end_object();
  // A half-open result is turned into none, so a caller sees either both objects or neither.
  // Offsets and colour are not written in that case.
  if (ends->start == nullptr || ends->end == nullptr) {
    ends->start = ends->end = nullptr;
    return;
  }
  ends->start_offset = painted_selection_.start_offset();
  ends->end_offset = painted_selection_.end_offset();
  ends->color = IsFocusedAndActive() ? kActiveSelectionColor : kInactiveSelectionColor;
}

void SelectionOwner::PaintCaret(gfx2d::DisplayList* list, IntPoint scroll) {
  const CaretPaintClient& client = caret_->paint_client();
  // A painter that is no longer current must not be dereferenced below, so this test guards the
  // pointer as well as skipping the work.
  if (!client.PainterIsCurrent() || list == nullptr || frame_->view() == nullptr) return;
  const LayoutNode* painter = client.painter();
  // The painter's origin in the view: its place in the document moved back by the scroll.
  runtime_base::SubpixelPair offset =
      runtime_base::GeometryMappingState::ToDocument(*painter).MapPoint(
          runtime_base::SubpixelPair());
  // For example, a painter at (30, 500) in the document with a scroll of (0, 420) is painted at
  // (30, 80) in the view. The addition saturates, so extreme offsets clamp instead of wrapping to
  // the other side.
  offset.SaturatingAdd(runtime_base::SubpixelLength::FromInt(-scroll.x),
                       runtime_base::SubpixelLength::FromInt(-scroll.y));
  const auto size = frame_->view()->size();
  // The recording area is the whole view from (0, 0), in the same view coordinates as offset, so
  // no further translation is needed.
  const gfx2d::IntRect visual{0, 0, size.width, size.height};
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(visual.ToRect());
  client.PaintCaret(canvas, offset);
  // The caret is recorded as its own picture and appended, so it lands above what the list already
  // holds.
  list->AppendDrawing(recorder.FinishRecordingAsPicture(), visual);
}

}  // namespace engine
