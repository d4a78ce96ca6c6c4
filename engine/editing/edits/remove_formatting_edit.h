// RemoveFormattingEdit: the edit behind the remove-format command. It takes the selection back to
// the look of its editing root: every presentational formatting element in the selection goes,
// and the root's own inheritable style (with a transparent background) is applied over what is
// left, so inline colours, fonts and decorations that the root does not show disappear.
//
//   bool ok = MakeGarbageCollected<RemoveFormattingEdit>(document)->Apply();
//
// Nothing changes without a selection or when an end of it has left the document. Every change
// is the styling edit's, so one undo takes it back. Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_REMOVE_FORMATTING_EDIT_H_
#define ENGINE_EDITING_EDITS_REMOVE_FORMATTING_EDIT_H_

#include "engine/editing/edits/compound_edit.h"

namespace engine {

class RemoveFormattingEdit final : public CompoundEdit {
 public:
  explicit RemoveFormattingEdit(Document* document) : CompoundEdit(document) {}
  EditInputType InputKind() const override;
  void DoApply(EditAbortFlag* abort) override;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_REMOVE_FORMATTING_EDIT_H_
