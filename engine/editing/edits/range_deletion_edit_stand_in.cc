// Stand-in for the range deletion edit (see range_deletion_edit.h): removes the range's contents
// through the composite's operations, so an override of RemoveNode or DeleteTextFromNode sees
// every change.

#include <vector>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/edits/range_deletion_edit.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/positions/position_range.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

RangeDeletionEdit* RangeDeletionEdit::Create(Document* document,
                                             const RangeDeletionOptions& options,
                                             EditInputType input_kind,
                                             const Position& reference) {
  return MakeGarbageCollected<RangeDeletionEdit>(document, options, input_kind, reference);
}

RangeDeletionEdit::RangeDeletionEdit(Document* document, const RangeDeletionOptions& options,
                                     EditInputType input_kind, const Position& reference)
    : CompoundEdit(document), options_(options), input_kind_(input_kind), reference_(reference) {}

void RangeDeletionEdit::DoApply(EditAbortFlag* abort) {
  if (!ending_selection().IsRange()) return;
  const PositionRange range = ending_selection().FirstRange();
  Node* start_container = range.start.ContainerNode();
  Node* end_container = range.end.ContainerNode();
  if (start_container == nullptr || end_container == nullptr) return;
  const int32_t start_offset = range.start.OffsetInContainer();
  const int32_t end_offset = range.end.OffsetInContainer();
  const Position start = Position::Make(start_container, start_offset);
  const Position end = Position::Make(end_container, end_offset);
  if (ComparePositions(start, end) >= 0) return;

  auto trim = [this](Node* node, int32_t from, int32_t to) {
    if (node == nullptr || !node->IsTextNode() || from >= to) return;
    DeleteTextFromNode(static_cast<Text*>(node), from, to - from);
  };
  if (start_container == end_container && start_container->IsTextNode()) {
    trim(start_container, start_offset, end_offset);
  } else {
    // The nodes wholly inside the range (the outermost of each subtree), before anything
    // changes.
    std::vector<Node*> contained;
    auto [first, past_last] = range.NodeBounds();
    for (Node* node = first; node != nullptr && node != past_last;) {
      if (node->parentNode() != nullptr &&
          ComparePositions(Position::BeforeNodeInParent(node), start) >= 0 &&
          ComparePositions(Position::AfterNodeInParent(node), end) <= 0) {
        contained.push_back(node);
        node = TreeTraversal::NextSkippingChildren(node, nullptr);
      } else {
        node = TreeTraversal::Next(node);
      }
    }
    if (start_container->IsTextNode()) {
      trim(start_container, start_offset,
           static_cast<int32_t>(static_cast<Text*>(start_container)->length()));
    }
    trim(end_container, 0, end_offset);
    for (Node* node : contained) {
      RemoveNode(node, abort, kParentMustBeEditable);
      if (*abort != 0) return;
    }
  }
  SelectionEndpoints caret;
  caret.base = caret.extent = start;
  SetEndingSelectionFromEndpoints(caret);
  // A block emptied whole shows no caret place (the placeholder the full deletion leaves is not
  // put down here): the caret stays where the contents were, as made.
  if (ending_selection().IsNone() && start.IsConnected()) {
    DisplaySelection kept;
    kept.SetOrderedEnds(start, start);
    SetEndingSelection(kept);
  }
}

void RangeDeletionEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(reference_.AnchorNode());
  CompoundEdit::Trace(tracer);
}

}  // namespace engine
