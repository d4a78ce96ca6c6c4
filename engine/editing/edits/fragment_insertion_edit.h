// FragmentInsertionEdit: the edit that inserts a document fragment at the selection (pastes,
// drops and the paragraph moves of CompoundEdit::MoveParagraphRange). Option bits: 1 select the
// inserted content, 16 moving a paragraph, 4 match the style at the destination.
//
// Stand-in: fragment_insertion_edit_stand_in.cc stands for the fragment insertion edit: it
// deletes a range selection, puts the fragment's children at the caret in order (splitting a
// text node there) and leaves the ending selection over what it inserted (option 1) or after
// it; blocks are not merged with the paragraphs around them and the style options are kept
// without use.
//
//   ApplyChild(FragmentInsertionEdit::Create(document, fragment, 17, kInputTypeNone), &abort);
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_FRAGMENT_INSERTION_EDIT_H_
#define ENGINE_EDITING_EDITS_FRAGMENT_INSERTION_EDIT_H_

#include <stdint.h>

#include "engine/editing/edits/compound_edit.h"

namespace engine {

class DocumentFragment;

class FragmentInsertionEdit final : public CompoundEdit {
 public:
  static constexpr uint32_t kSelectReplacement = 1;
  static constexpr uint32_t kMatchStyle = 4;
  static constexpr uint32_t kMovingParagraph = 16;

  static FragmentInsertionEdit* Create(Document* document, DocumentFragment* fragment,
                                       uint32_t options, EditInputType input_kind);
  FragmentInsertionEdit(Document* document, DocumentFragment* fragment, uint32_t options,
                        EditInputType input_kind)
      : CompoundEdit(document), fragment_(fragment), options_(options), input_kind_(input_kind) {}

  EditInputType InputKind() const override { return input_kind_; }
  uint32_t options() const { return options_; }
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  DocumentFragment* fragment_;
  uint32_t options_;
  EditInputType input_kind_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_FRAGMENT_INSERTION_EDIT_H_
