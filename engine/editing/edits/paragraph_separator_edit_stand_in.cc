// Stand-in for the insert-paragraph-separator edit (see paragraph_separator_edit.h).

#include "engine/dom/nodes/document.h"
#include "engine/editing/edits/paragraph_separator_edit.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {

// Replaces the selected content with a single line break element and puts the caret right after
// it, without splitting a block. The caret is set only when both the deletion and the insertion
// leave the abort flag at zero. The factory ignores its two options.
InsertParagraphSeparatorEdit* InsertParagraphSeparatorEdit::Create(Document* document, bool,
                                                                   bool) {
  return MakeGarbageCollected<InsertParagraphSeparatorEdit>(document);
}

void InsertParagraphSeparatorEdit::DoApply(EditAbortFlag* abort) {
  if (document() == nullptr || ending_selection().IsNone()) return;
  DeleteSelection(abort, false, true, false, true);
  if (*abort != 0) return;
  LineBreakElement* line_break = LineBreakElement::Create(*document());
  // The ending selection is read again here because the deletion may have moved it.
  InsertAtPosition(line_break, ending_selection().start(), abort);
  if (*abort != 0) return;
  SelectionEndpoints caret;
  caret.base = caret.extent = Position::AfterNodeInParent(line_break);
  SetEndingSelectionFromEndpoints(caret);
}

}  // namespace engine
