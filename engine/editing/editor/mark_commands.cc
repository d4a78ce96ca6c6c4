#include "engine/editing/editor/mark_commands.h"

#include "engine/dom/nodes/document.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"

namespace engine {
namespace {

// The selection brought up to date (style, layout and the cache).
const DisplaySelection& RefreshedSelection(InProcessFrame& frame, SelectionOwner& owner) {
  if (Document* document = frame.document()) {
    document->RunStyleUpdateForPendingSheets();
    document->RunStyleAndLayoutUpdate();
  }
  return owner.cache().Refresh();
}

}  // namespace

PositionRange SpanOfMarkAndSelection(const PositionRange& mark, const PositionRange& selection) {
  if (selection.start.IsNull()) return mark;
  PositionRange span;
  span.start = ComparePositions(mark.start, selection.start) > 0 ? selection.start : mark.start;
  span.end = ComparePositions(mark.end, selection.end) > 0 ? mark.end : selection.end;
  return span;
}

bool ExecuteSetMark(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  FrameEditor* editor = FrameEditor::Of(frame);
  if (owner == nullptr || editor == nullptr) return true;
  editor->set_mark(RefreshedSelection(frame, *owner));
  return true;
}

bool ExecuteSelectToMark(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  FrameEditor* editor = FrameEditor::Of(frame);
  if (owner == nullptr || editor == nullptr || owner->document() == nullptr) return false;
  // 1.
  const PositionRange mark = SelectionToPositionRange(editor->mark());
  // 2.
  const PositionRange selection = SelectionToPositionRange(RefreshedSelection(frame, *owner));
  // 3.
  if (mark.start.IsNull() || selection.start.IsNull()) return false;
  // 4. The earlier start and the later end.
  const PositionRange span = SpanOfMarkAndSelection(mark, selection);
  // 5.
  (void)owner->SetSelectionToRange(span, 1, SelectionOptions::EndTypingRun);
  return true;
}

bool ExecuteSwapWithMark(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  FrameEditor* editor = FrameEditor::Of(frame);
  if (owner == nullptr || editor == nullptr || owner->document() == nullptr) return false;
  // 1.
  const DisplaySelection& current = RefreshedSelection(frame, *owner);
  const DisplaySelection mark = editor->mark();
  if (mark.IsNone() || current.IsNone()) return false;
  // 2.
  if (owner->SetSelectionIfChanged(mark.ToEndpoints(), SelectionOptions::Programmatic,
                                   mark.granularity())) {
    owner->DidChangeSelection(SelectionOptions::Programmatic, 0);
  }
  // 3. The mark holds what the selection now is: the place taken from the mark.
  editor->set_mark(owner->cache().Refresh());
  return true;
}

bool ExecuteDeleteToMark(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  FrameEditor* editor = FrameEditor::Of(frame);
  if (owner == nullptr || editor == nullptr || owner->document() == nullptr) return false;
  // 1.
  const PositionRange mark = SelectionToPositionRange(editor->mark());
  if (!mark.start.IsNull()) {
    const PositionRange selection = SelectionToPositionRange(RefreshedSelection(frame, *owner));
    const PositionRange span = SpanOfMarkAndSelection(mark, selection);
    if (!owner->SetSelectionToRange(span, 1, SelectionOptions::EndTypingRun)) return false;
  }
  // 2.
  editor->DeleteSelectionForKill();
  // 3.
  editor->set_mark(owner->DisplaySelectionAfterUpdate());
  return true;
}

bool ExecuteToggleBlockCaret(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  FrameEditor* editor = FrameEditor::Of(frame);
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (editor == nullptr || owner == nullptr) return true;
  // 1.
  editor->set_block_caret(!editor->block_caret());
  // 2. Only the block-caret bit of the caret's phase flags changes.
  owner->caret().SetBlockCaret(editor->block_caret());
  // What paints as selected depends on the caret's shape.
  owner->painted_selection().set_needs_update(true);
  // 3.
  if (frame.view() != nullptr) frame.view()->ScheduleVisualUpdate();
  return true;
}

bool ExecuteFindString(InProcessFrame& frame, Event*, uint32_t, const RefString& value) {
  FrameEditor* editor = FrameEditor::Of(frame);
  return editor != nullptr && editor->FindAndSelectString(value, kFindStringOptions);
}

}  // namespace engine
