/*
 * Orders two positions by finding where their containers part ways in a tree. One routine,
 * CompareInTree, does the work for both the DOM tree and the flat tree, reaching nodes through a
 * small table of functions. ComparePositions first lifts both containers into their nearest common
 * scope, so that places in different shadow trees can be compared, then uses the DOM table. The
 * flat form brings distribution up to date before it reads containers, and RangeContainsNode rests
 * on two ComparePositions calls.
 */
#include "engine/editing/positions/position_comparison.h"

#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"

namespace engine {

namespace {

// The two trees the comparison runs over.
struct TreeOps {
  // The three functions must describe the same tree: a child found through `parent` is later
  // looked up by walking `first_child` and `next_sibling`.
  Node* (*parent)(const Node*);
  Node* (*first_child)(const Node*);
  Node* (*next_sibling)(const Node*);
};

Node* DomFirstChild(const Node* node) { return node->firstChild(); }
Node* DomNextSibling(const Node* node) { return node->nextSibling(); }
Node* FlatParent(const Node* node) { return FlatTreeParent(node); }
Node* FlatNextSibling(const Node* node) { return FlatTreeSibling(node, kFlatTreeNext); }

constexpr TreeOps kDomTree{&DomParentOf, &DomFirstChild, &DomNextSibling};
constexpr TreeOps kFlatTree{&FlatParent, &FlatTreeFirstChild, &FlatNextSibling};

// The inclusive ancestor of `node` whose parent is `parent`, or null.
Node* AncestorWithParent(Node* node, const Node* parent, const TreeOps& tree) {
  for (Node* at = node; at != nullptr; at = tree.parent(at)) {
    if (tree.parent(at) == parent) return at;
  }
  return nullptr;
}

// Whether `child` of `parent` comes at an index below `offset`; counting stops at the offset.
bool ChildIndexBelow(const Node* parent, const Node* child, int32_t offset, const TreeOps& tree) {
  // The child at the offset itself does not count: for offset 2, children 0 and 1 give true and
  // child 2 gives false.
  int32_t index = 0;
  for (Node* at = tree.first_child(parent); at != nullptr && index < offset;
       at = tree.next_sibling(at), ++index) {
    if (at == child) return true;
  }
  return false;
}

int32_t CompareInTree(Node* container_a, int32_t offset_a, Node* container_b, int32_t offset_b,
                      bool* disconnected, const TreeOps& tree) {
  // Cleared before the early returns, so the caller's flag is set on every path.
  if (disconnected != nullptr) *disconnected = false;
  if (container_a == nullptr) return -1;
  if (container_b == nullptr) return 1;
  if (container_a == container_b) {
    return offset_a < offset_b ? -1 : (offset_a > offset_b ? 1 : 0);
  }
  // Container b lies below container a, so a's offset is weighed against the child c that holds b.
  // If c has index 1, offset 1 puts a before b (-1) and offset 2 puts it after (1); a tie cannot
  // arise.
  if (Node* c = AncestorWithParent(container_b, container_a, tree)) {
    return ChildIndexBelow(container_a, c, offset_a, tree) ? 1 : -1;
  }
  if (Node* c = AncestorWithParent(container_a, container_b, tree)) {
    return ChildIndexBelow(container_b, c, offset_b, tree) ? -1 : 1;
  }
  Node* common = CommonAncestorByParentFunction(container_a, container_b, tree.parent);
  // Unrelated containers also give 0, so a caller that must tell them from equal places needs the
  // flag.
  if (common == nullptr) {
    if (disconnected != nullptr) *disconnected = true;
    return 0;
  }
  Node* child_a = AncestorWithParent(container_a, common, tree);
  Node* child_b = AncestorWithParent(container_b, common, tree);
  if (child_a == nullptr) child_a = common;
  if (child_b == nullptr) child_b = common;
  if (child_a == child_b) return 0;
  // Neither container holds the other here, so the two branches start at different children of
  // `common`, and the one met first in sibling order comes first.
  for (Node* at = tree.first_child(common); at != nullptr; at = tree.next_sibling(at)) {
    if (at == child_a) return -1;
    if (at == child_b) return 1;
  }
  return 0;
}

// The node of `scope` that `node` lies in or under (through shadow hosts), or null.
Node* LiftIntoScope(Node* node, const NodeScope* scope) {
  // Each step leaves one shadow tree for its host. Reaching a root that is not a shadow root
  // without meeting `scope` gives null.
  while (node != nullptr && node->scope() != scope) {
    if (!node->IsInShadowTree() || node->scope() == nullptr) return nullptr;
    Node* root = node->scope()->root_node();
    if (root == nullptr || !root->IsShadowRoot()) return nullptr;
    node = root->ParentOrShadowHostNode();
  }
  return node;
}

}  // namespace

int32_t ComparePositionsInDomTree(Node* container_a, int32_t offset_a, Node* container_b,
                                  int32_t offset_b, bool* disconnected) {
  return CompareInTree(container_a, offset_a, container_b, offset_b, disconnected, kDomTree);
}

int32_t ComparePositionsInFlatTree(Node* container_a, int32_t offset_a, Node* container_b,
                                   int32_t offset_b) {
  return CompareInTree(container_a, offset_a, container_b, offset_b, nullptr, kFlatTree);
}

NodeScope* CommonAncestorScopeOfPositions(const Position& a, const Position& b) {
  Node* container_a = a.ContainerNode();
  Node* container_b = b.ContainerNode();
  if (container_a == nullptr || container_b == nullptr) return nullptr;
  if (container_a->scope() == nullptr || container_b->scope() == nullptr) return nullptr;
  return NodeScope::CommonAncestorScope(container_a->scope(), container_b->scope());
}

int32_t ComparePositions(const Position& a, const Position& b) {
  NodeScope* scope = CommonAncestorScopeOfPositions(a, b);
  if (scope == nullptr) return 0;
  Node* container_a = a.ContainerNode();
  Node* container_b = b.ContainerNode();
  Node* node_a = LiftIntoScope(container_a, scope);
  Node* node_b = LiftIntoScope(container_b, scope);
  // An offset has meaning only in its own container. Once a container has been lifted to a host,
  // the place counts as offset 0 of that host.
  int32_t offset_a = node_a == container_a ? a.OffsetInContainer() : 0;
  int32_t offset_b = node_b == container_b ? b.OffsetInContainer() : 0;
  int32_t bias = 0;
  // Both places can land on one node, as when a lies in a host's shadow tree and b is (host, 0).
  // The offsets then tie at 0, and the bias puts the place inside the shadow tree first: -1 here,
  // 1 with the two swapped.
  if (node_a == node_b) {
    if (node_a != container_a) {
      bias = -1;
    } else if (node_b != container_b) {
      bias = 1;
    }
  }
  int32_t result = ComparePositionsInDomTree(node_a, offset_a, node_b, offset_b);
  return result != 0 ? result : bias;
}

int32_t ComparePositionsInFlatTreeForm(const FlatPosition& a, const FlatPosition& b) {
  // Flat-tree parents and siblings depend on which slots take which nodes, so both updates come
  // before the containers are read.
  if (a.AnchorNode() != nullptr) a.AnchorNode()->UpdateDistribution();
  if (b.AnchorNode() != nullptr) b.AnchorNode()->UpdateDistribution();
  return ComparePositionsInFlatTree(a.ContainerNode(), a.OffsetInContainer(), b.ContainerNode(),
                                    b.OffsetInContainer());
}

bool RangeContainsNode(const PositionRange& range, Node* node) {
  Node* start = range.start.AnchorNode();
  if (start == nullptr || node == nullptr) return false;
  // ComparePositions returns 0 for unrelated places, which would pass both tests below.
  // DomParentOf stops at a shadow root, so a node in another shadow tree than the start anchor is
  // not contained either.
  if (CommonAncestorByParentFunction(start, node, &DomParentOf) == nullptr) return false;
  // A tie is allowed at both ends: a range running exactly from before the node to after it
  // contains the node, and one that covers it partly does not.
  if (ComparePositions(range.start, Position(node, AnchorKind::Before)) >= 1) return false;
  return ComparePositions(Position(node, AnchorKind::After), range.end) <= 0;
}

}  // namespace engine
