// UnlinkEdit: removes every hyperlink element in the selected range, keeping the links'
// children in place. On a caret, or when an end of the range has left the document, it changes
// nothing.
//
//   bool ok = MakeGarbageCollected<UnlinkEdit>(document)->Apply();
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_UNLINK_EDIT_H_
#define ENGINE_EDITING_EDITS_UNLINK_EDIT_H_

#include "engine/editing/edits/compound_edit.h"

namespace engine {

class UnlinkEdit final : public CompoundEdit {
 public:
  explicit UnlinkEdit(Document* document) : CompoundEdit(document) {}
  void DoApply(EditAbortFlag* abort) override;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_UNLINK_EDIT_H_
