// LineBreakInsertEdit: the composite edit that starts a new line inside the current paragraph at
// the command's ending selection (a selected range is deleted first). It puts down a line break
// element, or a line feed where the text's style keeps newlines; a second break where the first
// alone would show no new line (at a paragraph's end: in a text control the control's own
// placeholder break); keeps a space that would start the new line visible as a no-break space;
// applies the editor's typing style to the break and leaves the caret after it.
//
//   ApplyChild(InsertLineBreakEdit::Create(document), abort);
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_LINE_BREAK_INSERT_EDIT_H_
#define ENGINE_EDITING_EDITS_LINE_BREAK_INSERT_EDIT_H_

#include "engine/editing/edits/compound_edit.h"

namespace engine {

class LineBreakInsertEdit final : public CompoundEdit {
 public:
  static LineBreakInsertEdit* Create(Document* document);
  explicit LineBreakInsertEdit(Document* document) : CompoundEdit(document) {}
  EditInputType InputKind() const override;
  void DoApply(EditAbortFlag* abort) override { Perform(abort); }
  void Perform(EditAbortFlag* abort);

 private:
  // The ending selection, a caret at `position` (downstream, directional bit kept).
  void SetCaret(const Position& position);
};

// The factory entry the typing command creates the edit through.
class InsertLineBreakEdit {
 public:
  static LineBreakInsertEdit* Create(Document* document);
};

// Whether a new line at `position` takes a line break element: the position lies in richly
// editable, laid-out content whose style folds newlines (plain-text editing keeps newlines by
// its style). False for the null position.
bool PrefersLineBreakElement(const Position& position);
// Whether the character after `position`, an offset in a laid-out text, is shown by one of the
// text's boxes (it did not collapse away). False for any other position.
bool IsRenderedCharacterAt(const Position& position);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_LINE_BREAK_INSERT_EDIT_H_
