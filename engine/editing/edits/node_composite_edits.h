// The two small composites that other commands nest: UnwrapNodeEdit (a node goes, its children
// stay where it was, in their order) and SplitTextAndContainerEdit (a text node and then its
// container element are split at one offset, so that the text before the offset ends in a copy
// of the container). Both change the tree only through edit steps, so the entry of the command
// that nests them undoes and redoes them.
//
//   ApplyChild(UnwrapNodeEdit::Create(span, kParentMustBeEditable), abort);
//   if (*abort) return;
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_NODE_COMPOSITE_EDITS_H_
#define ENGINE_EDITING_EDITS_NODE_COMPOSITE_EDITS_H_

#include <stdint.h>

#include "engine/editing/edits/compound_edit.h"

namespace engine {

class UnwrapNodeEdit final : public CompoundEdit {
 public:
  static UnwrapNodeEdit* Create(Node* node, EditabilityMode check);
  UnwrapNodeEdit(Node* node, EditabilityMode check);
  // Refuses for a scope root, a node without a parent and one whose parent is not editable;
  // moves each child before the node in order, then removes the node, stopping at the first
  // refusal (what was moved stays moved).
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Node* node_;
  EditabilityMode check_;
};

class SplitTextAndContainerEdit final : public CompoundEdit {
 public:
  SplitTextAndContainerEdit(Text* text, int32_t offset);
  // Splits the text (nothing at offset 0); then, when its parent element sits in an editable
  // element, splits that parent before the text, the parent's contents first wrapped in a span
  // when it is not shown as an inline. Never refuses.
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Text* text_;
  int32_t offset_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_NODE_COMPOSITE_EDITS_H_
