// Stand-in for the fragment insertion edit (see fragment_insertion_edit.h).

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

FragmentInsertionEdit* FragmentInsertionEdit::Create(Document* document,
                                                     DocumentFragment* fragment,
                                                     uint32_t options,
                                                     EditInputType input_kind) {
  return MakeGarbageCollected<FragmentInsertionEdit>(document, fragment, options, input_kind);
}

// Replaces the selection with the fragment's children: the first goes in at the ending selection's
// start after DeleteSelection, and each later one right after its predecessor, so A, B, C keep
// their order. The abort flag is read after each of these steps, so a refused one ends the edit at
// once.
void FragmentInsertionEdit::DoApply(EditAbortFlag* abort) {
  if (document() == nullptr || ending_selection().IsNone()) return;
  DeleteSelection(abort, false, true, false, true);
  // An empty or null fragment stops here with the deletion already done. front() and back() below
  // rely on this check.
  if (*abort != 0 || fragment_ == nullptr || fragment_->firstChild() == nullptr) return;
  std::vector<Node*> nodes;
  // Gathered first, because removing a child clears the sibling link this loop follows.
  for (Node* child = fragment_->firstChild(); child != nullptr; child = child->nextSibling()) {
    nodes.push_back(child);
  }
  // The fragment is outside the document: its children leave it directly, not as steps.
  SilentBindingErrorState errors(nullptr);
  for (Node* node : nodes) fragment_->RemoveChild(node, &errors);
  InsertAtPosition(nodes.front(), ending_selection().start(), abort);
  if (*abort != 0) return;
  for (size_t i = 1; i < nodes.size(); ++i) {
    InsertAfter(nodes[i], nodes[i - 1], abort);
    if (*abort != 0) return;
  }
  SelectionEndpoints ends;
  // With kSelectReplacement the selection spans the inserted nodes; without it both ends fall
  // after the last node, which makes a caret.
  ends.base = (options_ & kSelectReplacement) != 0 ? Position::BeforeNodeInParent(nodes.front())
                                                   : Position::AfterNodeInParent(nodes.back());
  ends.extent = Position::AfterNodeInParent(nodes.back());
  SetEndingSelectionFromEndpoints(ends);
}

void FragmentInsertionEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(fragment_);
  CompoundEdit::Trace(tracer);
}

}  // namespace engine
