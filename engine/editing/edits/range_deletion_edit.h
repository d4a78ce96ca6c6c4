// RangeDeletionEdit: the edit that deletes a range selection and merges what remains. The
// composite commands reach it through CompoundEdit::DeleteSelection and the editor's delete
// commands through CreateRangeDeletionEdit.
//
// Stand-in: range_deletion_edit_stand_in.cc stands for the range deletion edit (its record,
// preparation, removal and paragraph merging): it removes the range's contents (fully selected
// nodes go, the end text nodes are trimmed; partly selected elements stay and blocks are not
// merged) through the composite's own operations, and takes its options without using them.
//
//   EditAbortFlag abort = 0;
//   ApplyChild(RangeDeletionEdit::Create(document, options, kInputTypeNone, Position()), &abort);
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_RANGE_DELETION_EDIT_H_
#define ENGINE_EDITING_EDITS_RANGE_DELETION_EDIT_H_

#include <stdint.h>

#include "engine/editing/edits/compound_edit.h"

namespace engine {

struct RangeDeletionOptions {
  bool smart_delete = false;
  bool merge_blocks = true;
  bool expand_for_special_elements = false;
  bool prune_wrappers = true;
  bool sanitize_markup = true;
};

class RangeDeletionEdit final : public CompoundEdit {
 public:
  // Over the current selection of `document`'s frame (a parent's ending selection once applied
  // as a child).
  static RangeDeletionEdit* Create(Document* document, const RangeDeletionOptions& options,
                                   EditInputType input_kind, const Position& reference);
  RangeDeletionEdit(Document* document, const RangeDeletionOptions& options,
                    EditInputType input_kind, const Position& reference);

  EditInputType InputKind() const override { return input_kind_; }
  // A deletion by drag takes the drop that follows into its entry.
  bool AcceptsCoalescing() const override { return drag_and_drop_; }
  void set_drag_and_drop(bool value) { drag_and_drop_ = value; }
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  RangeDeletionOptions options_;
  EditInputType input_kind_;
  Position reference_;
  bool drag_and_drop_ = false;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_RANGE_DELETION_EDIT_H_
