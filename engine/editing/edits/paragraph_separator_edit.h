// ParagraphSplitEdit: the composite edit of the Enter key. It ends the paragraph at the
// command's ending selection (a selected range is deleted first) and starts a new block: a copy
// of the current block without its children, or the editor's default paragraph element, with
// the inline elements around the caret recreated inside it (without their ids) so that typing
// goes on in the same formatting. At the end of a list item the new block is a new item; in an
// empty list item the item is left instead. Where a block cannot be split (no block, a table
// cell, a form, beside a table or a rule) it inserts a line break (line_break_insert_edit.h).
// Spaces at the split stay visible, and the style in force before the split is applied again
// to the new paragraph. The composite commands reach it through CompoundEdit::InsertParagraphBreak.
//
//   ApplyChild(InsertParagraphSeparatorEdit::Create(document, false, false), &abort);
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_PARAGRAPH_SEPARATOR_EDIT_H_
#define ENGINE_EDITING_EDITS_PARAGRAPH_SEPARATOR_EDIT_H_

#include <vector>

#include "engine/editing/edits/compound_edit.h"

namespace engine {

class Element;
class EditStyle;

class ParagraphSplitEdit final : public CompoundEdit {
 public:
  // `must_use_default_paragraph`: the new block is always the default paragraph element.
  // `paste_quote_into_unquoted_area`: a split at a block's end starts after the outermost quoted
  // block around the caret.
  static ParagraphSplitEdit* Create(Document* document, bool must_use_default_paragraph,
                                    bool paste_quote_into_unquoted_area);
  ParagraphSplitEdit(Document* document, bool must_use_default_paragraph,
                     bool paste_quote_into_unquoted_area);
  EditInputType InputKind() const override;
  void DoApply(EditAbortFlag* abort) override { Perform(abort); }
  void Perform(EditAbortFlag* abort);
  void Trace(runtime_base::GcTracer* tracer) const override;

  EditStyle* style_before_insertion() const { return style_before_insertion_; }

 private:
  // Remembers the style at `position` when it starts or ends its paragraph (with the typing
  // style merged in).
  void CaptureStyleBeforeSplit(const Position& position);
  // Applies the remembered style, less what the caret shows already, at the ending selection.
  void RestoreStyleAfterSplit(Element* start_block, EditAbortFlag* abort);
  // Whether the new block must be a default paragraph: always with the option, else at the end
  // of a heading.
  bool NeedsDefaultParagraph(Element* block);
  // The elements from `node`'s parent up to (not including) `outer_block`, innermost first.
  static std::vector<Element*> AncestorsWithinBlock(Node* node, Element* outer_block);
  // Shallow copies of `ancestors` (without ids) nested into `block`, outermost first; the
  // innermost copy (or `block`), null when an operation refused.
  Element* CloneAncestorsInto(const std::vector<Element*>& ancestors, Element* block,
                              EditAbortFlag* abort);
  // The outermost attribute-less division that `block` ends, to insert the new block after.
  static Element* TopEquivalentContainer(Element* block);
  // The ending selection, a caret at `position`.
  void SetCaret(const Position& position);
  // Puts `block` after `list_child` inside a copy of it (a new list item).
  void InsertInCopyOfListChild(Element* block, Node* list_child, bool before, EditAbortFlag* abort);

  EditStyle* style_before_insertion_ = nullptr;
  bool must_use_default_paragraph_;
  bool paste_quote_into_unquoted_area_;
};

// The factory entry the composite commands create the edit through.
class InsertParagraphSeparatorEdit {
 public:
  static ParagraphSplitEdit* Create(Document* document, bool must_use_default_paragraph,
                                    bool paste_quote_into_unquoted_area);
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_PARAGRAPH_SEPARATOR_EDIT_H_
