/*
 * Answers two kinds of question about a node: how far caret offsets reach in it, and which element
 * around it is selected as a whole. The two user-select searches share one upward walk and differ
 * in the parent function they pass and in whether a scope root ends the climb. Computed values
 * come from UsedUserSelect, so its rules for text controls and editable content apply here too.
 */
#include "engine/editing/positions/editing_node_offsets.h"

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"

namespace engine {

namespace {

// The "all" answer of UsedUserSelect, not the number the style field stores for it.
constexpr int32_t kUserSelectAll = 2;

bool IsScopeRoot(const Node* node) { return node->IsDocumentNode() || node->IsShadowRoot(); }

// Walks up from `node` with `parent_of`: every parent with a layout node must be user-select
// all to extend the answer, and one that is not ends the walk; parents without layout nodes
// neither stop nor extend it.
Element* OutermostSelectAll(const Node* node, Node* (*parent_of)(const Node*),
                            bool stop_after_scope_root) {
  if (node == nullptr || UsedUserSelect(node) != kUserSelectAll) return nullptr;
  const Node* candidate = node;
  for (const Node* parent = parent_of(node); parent != nullptr; parent = parent_of(parent)) {
    if (parent->GetLayoutNode() != nullptr) {
      if (UsedUserSelect(parent) != kUserSelectAll) break;
      candidate = parent;
    }
    if (stop_after_scope_root && IsScopeRoot(parent)) break;
  }
  // A text node can be the outermost match when no parent extends the answer; it is no element, so
  // the result is null.
  if (!candidate->IsElementNode()) return nullptr;
  return const_cast<Element*>(static_cast<const Element*>(candidate));
}

Node* DomParent(const Node* node) { return DomParentOf(node); }

}  // namespace

int32_t LastOffsetForEditing(const Node* node) {
  if (node == nullptr) return 0;
  return node->MaxEditingOffset();
}

int32_t CaretMaxOffset(const Node* node) {
  if (node == nullptr) return 0;
  if (node->IsCharacterDataNode()) return static_cast<int32_t>(node->OffsetLength());
  int32_t count = 0;
  for (Node* child = FlatTreeFirstChild(node); child != nullptr;
       child = FlatTreeSibling(child, kFlatTreeNext)) {
    ++count;
  }
  // Three flat-tree children give 3; only a node without children falls through to the atomic
  // test.
  if (count > 0) return count;
  return IsAtomicForEditing(node) ? 1 : 0;
}

bool IsOpaqueTagElement(const Node* node) { return ContainsSelectionAsControl(node); }

Element* UserSelectAllRootInNodeTree(const Node* node) {
  // The shared walk checks only parents for being a scope root, so a start that is one itself is
  // answered here, before it could climb past its own scope.
  if (node != nullptr && IsScopeRoot(node)) {
    return UsedUserSelect(node) == kUserSelectAll && node->IsElementNode()
               ? const_cast<Element*>(static_cast<const Element*>(node))
               : nullptr;
  }
  return OutermostSelectAll(node, &DomParent, /*stop_after_scope_root=*/true);
}

Element* UserSelectAllRoot(const Node* node) {
  Node* (*flat_parent)(const Node*) = &FlatTreeParent;
  return OutermostSelectAll(node, flat_parent, /*stop_after_scope_root=*/false);
}

}  // namespace engine
