// The two small composites the node operations of CompoundEdit build: RemoveKeepingChildrenEdit
// (a node goes, its children stay where it was) and SplitTextWithElementEdit (a text node and
// its parent element are split at one offset).
//
//   ApplyChild(MakeGarbageCollected<RemoveKeepingChildrenEdit>(span, kParentMustBeEditable),
//              abort);
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_NODE_COMPOSITE_EDITS_H_
#define ENGINE_EDITING_EDITS_NODE_COMPOSITE_EDITS_H_

#include <stdint.h>

#include "engine/editing/edits/compound_edit.h"

namespace engine {

class RemoveKeepingChildrenEdit final : public CompoundEdit {
 public:
  RemoveKeepingChildrenEdit(Node* node, EditabilityMode check);
  // Refuses unless the node's parent (not across a scope root) is editable; moves each child
  // before the node, then removes the node, stopping at the first refusal.
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Node* node_;
  EditabilityMode check_;
};

class SplitTextWithElementEdit final : public CompoundEdit {
 public:
  SplitTextWithElementEdit(Text* text, int32_t offset);
  // Splits the text; then, when its parent element sits in an editable element, splits that
  // parent (its contents first wrapped in a span when it is not inline) before the second part.
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Text* text_;
  int32_t offset_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_NODE_COMPOSITE_EDITS_H_
