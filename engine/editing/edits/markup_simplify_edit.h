// MarkupSimplifyEdit: after content was inserted (pasted markup, for one), removes the wrapper
// elements in a range of nodes that add nothing visible, keeping their children in place. A
// wrapper goes when it is a bare division that is its parent's only child, or when it belongs to
// a chain of single-child inline ancestors of a leaf whose style renders like that of the leaf's
// parent. The removals are found first and then made, each through an undoable unwrap, with a
// chain of nested wrappers collapsed into one move.
//
//   ApplyChild(MakeGarbageCollected<MarkupSimplifyEdit>(first_inserted, node_after_last), abort);
//
// Collected heap; main thread only; styles and layout must be up to date when it applies.

#ifndef ENGINE_EDITING_EDITS_MARKUP_SIMPLIFY_EDIT_H_
#define ENGINE_EDITING_EDITS_MARKUP_SIMPLIFY_EDIT_H_

#include <stdint.h>

#include <vector>

#include "engine/editing/edits/compound_edit.h"

namespace engine {

class MarkupSimplifyEdit final : public CompoundEdit {
 public:
  // Walks from `first` in tree order up to, not including, `node_after_last` (null: to the end
  // of the walk).
  MarkupSimplifyEdit(Node* first, Node* node_after_last);
  void DoApply(EditAbortFlag* abort) override { Perform(abort); }
  void Perform(EditAbortFlag* abort);
  // When list[start] and the entries after it are consecutive ancestors (each the parent of the
  // one before), moves list[start] up in place of the highest of them, which goes: the number of
  // entries after `start` this handled, 0 without a chain, -1 when the chain cannot be removed
  // (its highest entry is a scope root or has no parent) or a move refused.
  int32_t PruneFollowingAncestors(const std::vector<Node*>& list, size_t start,
                                  EditAbortFlag* abort);
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  // Adds the wrappers above the leaf `node` that can go to `list`.
  void CollectRemovableAncestors(Node* node, Node* root, std::vector<Node*>* list);

  Node* first_;
  Node* node_after_last_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_MARKUP_SIMPLIFY_EDIT_H_
