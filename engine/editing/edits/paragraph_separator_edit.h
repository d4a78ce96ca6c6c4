// InsertParagraphSeparatorEdit: the edit that splits the paragraph at the selection into two.
// The composite commands reach it through CompoundEdit::InsertParagraphBreak.
//
// Stand-in: paragraph_separator_edit_stand_in.cc stands for the insert-paragraph-separator edit:
// it removes a range selection, then puts a line break element at the caret (blocks are not
// split) and leaves the caret after it; its two options are taken and not used.
//
//   ApplyChild(InsertParagraphSeparatorEdit::Create(document, false, false), &abort);
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_PARAGRAPH_SEPARATOR_EDIT_H_
#define ENGINE_EDITING_EDITS_PARAGRAPH_SEPARATOR_EDIT_H_

#include "engine/editing/edits/compound_edit.h"

namespace engine {

class InsertParagraphSeparatorEdit final : public CompoundEdit {
 public:
  static InsertParagraphSeparatorEdit* Create(Document* document, bool first_option,
                                              bool second_option);
  explicit InsertParagraphSeparatorEdit(Document* document) : CompoundEdit(document) {}
  EditInputType InputKind() const override { return 4; }
  void DoApply(EditAbortFlag* abort) override;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_PARAGRAPH_SEPARATOR_EDIT_H_
