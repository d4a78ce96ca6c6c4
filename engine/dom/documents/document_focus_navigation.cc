// Where a document's sequential focus navigation starts: a range over the node last focused,
// clicked or scrolled to, which follows the tree's changes, and the element a walk starts from.

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

void Document::SetSequentialFocusNavigationStartingPoint(Node* node) {
  if (frame() == nullptr) return;
  if (node == nullptr) {
    sequential_focus_starting_point_ = nullptr;
    return;
  }
  if (sequential_focus_starting_point_ == nullptr) {
    sequential_focus_starting_point_ = Range::Create(this);
    HeapWriteBarrier(this, sequential_focus_starting_point_);
  }
  // A node without contents to select leaves the range where it was.
  sequential_focus_starting_point_->SelectNodeContents(node);
}

Element* Document::SequentialFocusNavigationStartingPoint(int32_t focus_type) {
  if (focused_element_ != nullptr) return focused_element_;
  Range* range = sequential_focus_starting_point_;
  if (range == nullptr) return nullptr;
  Node* container = range->start().container();
  if (!range->IsCollapsed()) {
    if (container->IsElementNode()) return static_cast<Element*>(container);
    Element* neighbour = focus_type == kFocusTypeForward ? TreeTraversal::PreviousElement(container)
                                                         : TreeTraversal::NextElement(container);
    return neighbour != nullptr ? neighbour : container->ParentElementOrShadowHost();
  }
  // Collapsed: the selected node had no contents, or the tree around it changed.
  if (container->IsElementNode() && container->firstChild() == nullptr &&
      range->start().Offset() == 0) {
    return static_cast<Element*>(container);
  }
  Node* first = range->FirstNode();
  if (first == nullptr) return nullptr;
  if (focus_type == kFocusTypeForward) return TreeTraversal::PreviousElement(first);
  return first->IsElementNode() ? static_cast<Element*>(first) : TreeTraversal::NextElement(first);
}

// The node tree sets the starting point through this when it focuses an element
// (engine/dom/nodes/document_hooks.h).
[[maybe_unused]] const bool kDocumentHooksFilledIn = [] {
  SetDocumentHooks({.set_sequential_focus_navigation_starting_point =
                        [](Document& document, Node* node) {
                          document.SetSequentialFocusNavigationStartingPoint(node);
                        }});
  return true;
}();

}  // namespace engine
