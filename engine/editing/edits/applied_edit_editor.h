// AppliedEditEditor: what a composite edit asks of its frame's editor, which sits above this
// folder: to be told once a top-level command ran (DidApply: events, ending selection, undo
// registration or coalescing), and the frame's choice of element for a new paragraph. The frame's
// editor object (InProcessFrame::editing) implements it; a frame made without one has none.
//
//   if (AppliedEditEditor* editor = AppliedEditEditorOf(*document->frame()))
//     editor->DidApply(command);
//
// Main thread only.

#ifndef ENGINE_EDITING_EDITS_APPLIED_EDIT_EDITOR_H_
#define ENGINE_EDITING_EDITS_APPLIED_EDIT_EDITOR_H_

#include <stdint.h>

namespace engine {

class CompoundEdit;
struct PositionRange;
class InProcessFrame;
class UndoHistory;

class AppliedEditEditor {
 public:
  // After a top-level command ran (a typing edit tells the editor itself).
  virtual void DidApply(CompoundEdit* command) = 0;
  // The element a new default paragraph is made of: 0 a division, 1 a paragraph element.
  virtual uint32_t DefaultParagraphSeparator() const = 0;
  // The command the editor keeps as its last (an open typing edit takes more typing); null for
  // none.
  virtual CompoundEdit* LastEdit() const { return nullptr; }
  // A range deleted with the kill ring on.
  virtual void AddToKillRing(const PositionRange&) {}
  // The editor's undo history (the idle spell checker reads its newest entries); null for none.
  virtual UndoHistory* EditUndoHistory() const { return nullptr; }

 protected:
  virtual ~AppliedEditEditor() = default;
};

// The editor of `frame`, null when the frame has none of this kind.
AppliedEditEditor* AppliedEditEditorOf(InProcessFrame& frame);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_APPLIED_EDIT_EDITOR_H_
