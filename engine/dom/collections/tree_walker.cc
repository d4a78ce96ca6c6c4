/*
 * Moves a cursor, current_, through the nodes under a root as a type mask and an optional filter
 * let them be seen. The traversal methods search with a local node, ask FilterNode about the
 * candidates, and finish through Accept on a match or return null. Skipping a node leaves its
 * children open to the search, while rejecting it closes its subtree when the search comes from
 * outside. Errors from the filter are checked after each FilterNode call and end the search.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/collections/tree_walker.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

// The mask is tested first, so the filter is not called for a hidden node type, and a hidden type
// counts as a skip, which keeps its children reachable. Callers must check errors before they use
// the result.
uint32_t Traverser::FilterNode(Node* node, BindingErrorState* errors) const {
  // Bit n of the mask stands for node type n + 1; the index wraps modulo 32, so type 0 is bit 31.
  uint32_t bit = (static_cast<uint32_t>(node->nodeType()) - 1) % 32;
  // An element has node type 1 and uses bit 0; a text node has type 3 and uses bit 2.
  if ((what_to_show_ & (1u << bit)) == 0) return kFilterSkip;
  if (filter_ == nullptr) return kFilterAccept;
  return filter_->AcceptNode(node, errors);
}

void Traverser::TraceTraverser(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(root_);
  tracer->TraceMember(filter_);
}

TreeWalker* CreateTreeWalker(Node* root, uint32_t what_to_show, NodeFilter* filter) {
  return MakeGarbageCollected<TreeWalker>(root, what_to_show, filter);
}

// The cursor is traced here and the root and filter by the Traverser part; without either call the
// collector would miss references.
void TreeWalker::Trace(GcTracer* tracer) const {
  tracer->TraceMember(current_);
  TraceTraverser(tracer);
}

// Climbs to the nearest accepted ancestor. The root itself can be returned, because it is compared
// before the step up; starting on the root gives null. Skip and reject have the same effect on an
// ancestor.
Node* TreeWalker::ParentNode(BindingErrorState* errors) {
  Node* node = current_;
  while (node != nullptr && node != root() && !node->IsShadowRoot()) {
    node = node->parentNode();
    if (node == nullptr) return nullptr;
    uint32_t result = FilterNode(node, errors);
    if (errors->HadError()) return nullptr;
    if (result == kFilterAccept) return Accept(node);
  }
  return nullptr;
}

Node* TreeWalker::TraverseChildren(BindingErrorState* errors, bool first) {
  if (!current_->IsContainerNode()) return nullptr;
  Node* node = first ? current_->firstChild() : current_->lastChild();
  while (node != nullptr) {
    uint32_t result = FilterNode(node, errors);
    if (errors->HadError()) return nullptr;
    if (result == kFilterAccept) return Accept(node);
    // A skipped node's children take its place; a rejected node's are passed over.
    if (result == kFilterSkip) {
      Node* child = first ? node->firstChild() : node->lastChild();
      if (child != nullptr) {
        node = child;
        continue;
      }
    }
    // With no child to enter, the search takes the next sibling in its direction and climbs out of
    // skipped nodes whose children have run out. Getting back to current_ means that its subtree
    // is used up.
    for (;;) {
      Node* sibling = first ? node->nextSibling() : node->previousSibling();
      if (sibling != nullptr) {
        node = sibling;
        break;
      }
      if (node->IsShadowRoot()) return nullptr;
      node = node->parentNode();
      if (node == nullptr || node == root() || node == current_) return nullptr;
    }
  }
  return nullptr;
}

Node* TreeWalker::TraverseSiblings(BindingErrorState* errors, bool next) {
  Node* node = current_;
  if (node == root()) return nullptr;
  for (;;) {
    Node* sibling = next ? node->nextSibling() : node->previousSibling();
    while (sibling != nullptr) {
      node = sibling;
      uint32_t result = FilterNode(node, errors);
      if (errors->HadError()) return nullptr;
      if (result == kFilterAccept) return Accept(node);
      // The children of a skipped sibling stand in for it, so they are tried before the sibling
      // after it.
      sibling = next ? node->firstChild() : node->lastChild();
      if (result == kFilterReject || sibling == nullptr) {
        sibling = next ? node->nextSibling() : node->previousSibling();
      }
    }
    if (node->IsShadowRoot()) return nullptr;
    node = node->parentNode();
    if (node == nullptr || node == root()) return nullptr;
    // A parent that is not accepted does not show in the filtered view, so its siblings count as
    // siblings of the current node and the search goes on from there.
    uint32_t result = FilterNode(node, errors);
    if (errors->HadError()) return nullptr;
    // An accepted parent ends the search.
    if (result == kFilterAccept) return nullptr;
  }
}

Node* TreeWalker::PreviousNode(BindingErrorState* errors) {
  Node* node = current_;
  while (node != root()) {
    while (Node* sibling = node->previousSibling()) {
      node = sibling;
      uint32_t result = FilterNode(node, errors);
      if (errors->HadError()) return nullptr;
      if (result == kFilterReject) continue;
      // A node precedes its descendants in document order, so going backwards its last descendant
      // is offered first. An accepted node passed on the way down is filtered again when the walk
      // climbs back to it.
      while (Node* last = node->IsContainerNode() ? node->lastChild() : nullptr) {
        node = last;
        result = FilterNode(node, errors);
        if (errors->HadError()) return nullptr;
        // The outer loop then continues with the previous sibling of the rejected child.
        if (result == kFilterReject) break;
      }
      if (result == kFilterAccept) return Accept(node);
    }
    if (node == root() || node->IsShadowRoot()) return nullptr;
    node = node->parentNode();
    if (node == nullptr) return nullptr;
    uint32_t result = FilterNode(node, errors);
    if (errors->HadError()) return nullptr;
    if (result == kFilterAccept) return Accept(node);
  }
  return nullptr;
}

Node* TreeWalker::NextNode(BindingErrorState* errors) {
  Node* node = current_;
  for (;;) {
    // Children first: every answer but reject descends.
    while (Node* child = node->IsContainerNode() ? node->firstChild() : nullptr) {
      uint32_t result = FilterNode(child, errors);
      if (errors->HadError()) return nullptr;
      if (result == kFilterAccept) return Accept(child);
      // Moving onto the child before the reject test lets the search below start from its
      // siblings.
      node = child;
      if (result == kFilterReject) break;
    }
    // Then the following nodes: only a skip descends, anything else passes the subtree over.
    for (;;) {
      if (node == root()) return nullptr;
      Node* following = node->nextSibling();
      if (following == nullptr && !node->IsShadowRoot()) {
        // Climbs until an ancestor has a next sibling. The root's own siblings are not considered,
        // which keeps the walk inside the root.
        for (Node* up = node->parentNode(); up != nullptr && up != root() && !up->IsShadowRoot();
             up = up->parentNode()) {
          if ((following = up->nextSibling()) != nullptr) break;
        }
      }
      if (following == nullptr) return nullptr;
      node = following;
      uint32_t result = FilterNode(node, errors);
      if (errors->HadError()) return nullptr;
      if (result == kFilterAccept) return Accept(node);
      if (result == kFilterSkip) break;
    }
  }
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord TreeWalker::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "TreeWalker", kWrapperClassIdOther << 1};

}  // namespace engine
