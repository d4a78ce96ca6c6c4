// CreateLinkEdit: the edit behind the create-link command. A range selection is wrapped in a
// hyperlink (`a` with `href` set to the URL), replacing the links already inside it; at a caret a
// new hyperlink whose text is the URL itself is inserted and selected.
//
//   bool ok = MakeGarbageCollected<CreateLinkEdit>(document, url)->Apply();
//
// The command never makes one with an empty URL. Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_CREATE_LINK_EDIT_H_
#define ENGINE_EDITING_EDITS_CREATE_LINK_EDIT_H_

#include "engine/editing/edits/compound_edit.h"
#include "engine/heap/ref_string.h"

namespace engine {

class CreateLinkEdit final : public CompoundEdit {
 public:
  CreateLinkEdit(Document* document, const RefString& url) : CompoundEdit(document), url_(url) {}
  void DoApply(EditAbortFlag* abort) override;

  const RefString& url() const { return url_; }

 private:
  RefString url_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_CREATE_LINK_EDIT_H_
