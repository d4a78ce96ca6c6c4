// The edit commands the frame editor runs that later work replaces, each a composite edit
// (CompoundEdit) doing the least real thing through the composite's own node and text
// operations: the fragment insertion edit replaces ReplaceSelectionEdit and the styling edit
// ApplyStyleEdit. Typing is the typing edit's (engine/editing/edits/typing_edit.h); deleting a
// range goes through the range deletion edit (engine/editing/edits/range_deletion_edit.h).
//
//   auto* edit = MakeGarbageCollected<ReplaceSelectionEdit>(document, shown, fragment, 1, kind);
//   (void)edit->Apply();
//
// What each does here:
// - ReplaceSelectionEdit: deletes the selection, then inserts a fragment's children at the caret.
// - ApplyStyleEdit: paragraph level adds the style to the enclosing block's style attribute;
//   inline level adds only the style's block-level properties there (at a caret too) and wraps
//   the selected text of each text node in a span carrying the rest.
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_COMMANDS_EDIT_COMMAND_STAND_INS_H_
#define ENGINE_EDITING_COMMANDS_EDIT_COMMAND_STAND_INS_H_

#include <stdint.h>

#include <functional>

#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class DocumentFragment;
class Element;
class EditStep;
class Node;
class StyleSnapshot;
class Text;

class ReplaceSelectionEdit final : public CompoundEdit {
 public:
  // Options: 1 select the replacement (the others are taken and ignored here).
  ReplaceSelectionEdit(Document* document, const DisplaySelection& selection,
                       DocumentFragment* fragment, uint32_t options, int32_t input_type);
  EditInputType InputKind() const override { return input_type_; }
  RefString TextForInputEvent() const override { return text_; }
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  DocumentFragment* fragment_;
  uint32_t options_;
  int32_t input_type_;
  RefString text_;
};

class ApplyStyleEdit final : public CompoundEdit {
 public:
  // Level 0 inline, 1 paragraph. The style is read here and not kept.
  ApplyStyleEdit(Document* document, const DisplaySelection& selection, const StyleSnapshot* style,
                 int32_t level, int32_t input_type);
  EditInputType InputKind() const override { return input_type_; }
  // Styling keeps the typing style (a paragraph style at a caret leaves the inline part waiting).
  bool PreservesTypingStyle() const override { return true; }
  void DoApply(EditAbortFlag* abort) override;

 private:
  // What goes to the paragraph's block, and what the selected text is wrapped in.
  RefString block_text_;
  RefString inline_text_;
  int32_t level_;
  int32_t input_type_;
};

// A fragment of `document` holding `text` as one text node (null for a null document).
DocumentFragment* FragmentFromPlainText(Document* document, const RefString& text);

}  // namespace engine

#endif  // ENGINE_EDITING_COMMANDS_EDIT_COMMAND_STAND_INS_H_
