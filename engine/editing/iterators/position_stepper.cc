/*
 * Walks caret places one step at a time through the node tree or the flat tree, and moves
 * selection ends into another node's tree scope. A cursor's place is an anchor plus the child that
 * follows the place; with no such child it is an offset in a leaf or the end of a container.
 * WalkOps supplies the tree-specific links, offsets and position forms, so the stepping code is
 * written once for both trees. Increment and Decrement also maintain a stack of child indexes by
 * depth, which the position methods read instead of counting siblings again. A cursor without an
 * anchor reports both AtStart and AtEnd, so loops on either one stop.
 */
#include "engine/editing/iterators/position_stepper.h"

#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/grapheme_state_machines.h"
#include "engine/editing/positions/editing_node_offsets.h"

namespace engine {

// Declared without a body, so a walk type that has no specialisation below fails to compile when a
// cursor uses it.
template <typename W>
struct WalkOps;

template <>
struct WalkOps<NodeTreeWalk> {
  using PositionType = Position;
  static Node* FirstChild(const Node* node) { return node->firstChild(); }
  static Node* LastChild(const Node* node) { return node->lastChild(); }
  static Node* Next(const Node* node) { return node->nextSibling(); }
  static Node* Previous(const Node* node) { return node->previousSibling(); }
  // A shadow root has no DOM parent, so the walk ends at the root of its scope.
  static Node* Parent(const Node* node) { return DomParentOf(node); }
  static int32_t Index(const Node* node) { return IndexOfNode(node); }
  static int32_t MaxOffset(const Node* node) { return LastOffsetForEditing(node); }
  static Position Make(Node* node, int32_t offset) { return Position::Make(node, offset); }
  static Position WithKind(Node* node, AnchorKind kind) { return Position(node, kind); }
  static Position EndOfNode(Node* node) { return Position::EndOfNode(node); }
  static Position FromNodeAndOffset(Node* node, int32_t offset) {
    return Position::FromNodeAndOffset(node, offset);
  }
};

template <>
struct WalkOps<FlatTreeWalk> {
  using PositionType = FlatPosition;
  static Node* FirstChild(const Node* node) { return FlatTreeFirstChild(node); }
  static Node* LastChild(const Node* node) { return FlatTreeLastChild(node); }
  static Node* Next(const Node* node) { return FlatTreeSibling(node, kFlatTreeNext); }
  static Node* Previous(const Node* node) { return FlatTreeSibling(node, kFlatTreePrevious); }
  // A shadow tree's top nodes have its host as their parent: the walk leaves the shadow tree.
  static Node* Parent(const Node* node) { return FlatTreeParent(node); }
  static int32_t Index(const Node* node) { return static_cast<int32_t>(FlatTreeIndex(node)); }
  static int32_t MaxOffset(const Node* node) { return CaretMaxOffset(node); }
  static FlatPosition Make(Node* node, int32_t offset) { return FlatPosition::Make(node, offset); }
  static FlatPosition WithKind(Node* node, AnchorKind kind) { return FlatPosition(node, kind); }
  static FlatPosition EndOfNode(Node* node) {
    if (IsAtomicForEditing(node)) return FlatPosition(node, AnchorKind::After);
    return FlatPosition::LastInNode(node);
  }
  // For an atomic node, offset 0 gives the place before it and any other value, 1 or 7 alike, the
  // place after it.
  static FlatPosition FromNodeAndOffset(Node* node, int32_t offset) {
    if (IsAtomicForEditing(node)) {
      return FlatPosition(node, offset == 0 ? AnchorKind::Before : AnchorKind::After);
    }
    return FlatPosition::Make(node, offset);
  }
};

namespace {

// Copies the whole text on every call, to give the grapheme functions one contiguous UTF-16
// string. The cast is unchecked, so callers test IsTextNode first.
std::u16string TextOf(const Node* node) {
  const RefString& data = static_cast<const CharacterData*>(node)->data();
  std::u16string text(data.Length(), u'\0');
  for (uint32_t i = 0; i < data.Length(); ++i) text[i] = data[i];
  return text;
}

}  // namespace

// An opaque element counts as a leaf even when it has children, which is what makes the steps pass
// it instead of entering it.
template <typename Walk>
bool BasicPositionCursor<Walk>::HasWalkableChildren(const Node* node) const {
  return node != nullptr && !IsOpaqueTagElement(node) && WalkOps<Walk>::FirstChild(node) != nullptr;
}

// An opaque parent ends the walk just as a missing one does. A cursor built inside such an element
// therefore treats the topmost node below it as its root, and AtStart and AtEnd answer for that
// subtree.
template <typename Walk>
Node* BasicPositionCursor<Walk>::WalkableParent(const Node* node) const {
  Node* parent = WalkOps<Walk>::Parent(node);
  if (parent == nullptr || IsOpaqueTagElement(parent)) return nullptr;
  return parent;
}

// Grows the stack on demand and fills new depths with -1, the mark for an index not known yet. The
// returned reference may dangle after the next call, which can reallocate the vector, so finish
// with one entry before asking for another.
template <typename Walk>
int32_t& BasicPositionCursor<Walk>::EntryAt(uint64_t depth) {
  if (offsets_.size() <= depth) offsets_.resize(depth + 1, -1);
  return offsets_[depth];
}

template <typename Walk>
int32_t BasicPositionCursor<Walk>::CurrentChildOffset() const {
  if (depth_ < offsets_.size() && offsets_[depth_] >= 0) return offsets_[depth_];
  return node_after_ != nullptr ? WalkOps<Walk>::Index(node_after_) : offset_;
}

template <typename Walk>
BasicPositionCursor<Walk> BasicPositionCursor<Walk>::Construct(Node* node, int32_t offset) {
  BasicPositionCursor stepper;
  stepper.tree_version_ = TreeVersionCounter();
  if (node == nullptr) return stepper;
  stepper.anchor_ = node;
  // In a container the offset is a child index. One past the last child leaves node_after_ null,
  // which on an anchor with walkable children stands for the place after the last of them.
  if (node->IsContainerNode() && offset >= 0) {
    Node* child = WalkOps<Walk>::FirstChild(node);
    for (int32_t i = 0; child != nullptr && i < offset; ++i) child = WalkOps<Walk>::Next(child);
    stepper.node_after_ = child;
  }
  stepper.offset_ = stepper.node_after_ != nullptr ? 0 : offset;
  // One entry per ancestor the walk may climb to, outermost first; none is known yet.
  for (Node* parent = stepper.WalkableParent(node); parent != nullptr;
       parent = stepper.WalkableParent(parent)) {
    stepper.offsets_.push_back(-1);
    ++stepper.depth_;
  }
  // The entry at the cursor's own depth is recorded only when a child follows. For child index 1
  // in a node with two walkable ancestors, depth_ is 2 and the stack is {-1, -1, 1}.
  if (stepper.node_after_ != nullptr) stepper.offsets_.push_back(offset);
  return stepper;
}

// Takes the first case that applies: enter the following child, advance inside a leaf, or leave
// the anchor. From (p, 0), where p is a root holding the rendered text "ab", the places are before
// the text, text offsets 0, 1 and 2, then the end of p, where AtEnd turns true.
template <typename Walk>
void BasicPositionCursor<Walk>::Increment() {
  if (anchor_ == nullptr) return;
  if (node_after_ != nullptr) {
    anchor_ = node_after_;
    node_after_ = HasWalkableChildren(anchor_) ? WalkOps<Walk>::FirstChild(anchor_) : nullptr;
    ++depth_;
    offset_ = 0;
    // Leaving a node does not shrink the stack, so this depth may still hold the index from an
    // earlier subtree. The parent's entry is left alone and keeps naming the child just entered.
    EntryAt(depth_) = 0;
    return;
  }
  // A leaf without a layout object is left in one step, whatever its length.
  if (anchor_->GetLayoutNode() != nullptr && !HasWalkableChildren(anchor_) &&
      offset_ < WalkOps<Walk>::MaxOffset(anchor_)) {
    // A negative offset (a stale or bad input) steps by code units up to the text's start.
    if (anchor_->IsTextNode() && offset_ >= 0 && offset_ < WalkOps<Walk>::MaxOffset(anchor_) - 1) {
      offset_ = GraphemeBoundaryAfter(TextOf(anchor_), offset_);
    } else {
      ++offset_;
    }
    return;
  }
  node_after_ = anchor_;
  anchor_ = WalkableParent(node_after_);
  if (anchor_ == nullptr) {
    node_after_ = nullptr;
    return;
  }
  if (depth_ > 0) --depth_;
  int32_t& entry = EntryAt(depth_);
  // A known entry is the index of the node being left, so the place after it is one more: leaving
  // child 1 gives 2. An unknown one is worked out from the tree here and stays known for later
  // siblings.
  entry = entry == -1 ? WalkOps<Walk>::Index(node_after_) + 1 : entry + 1;
  node_after_ = WalkOps<Walk>::Next(node_after_);
  offset_ = 0;
}

// Mirrors Increment, but enters a node at its end. A null node_after_ on an anchor with walkable
// children means the place after the last child, so the next step back goes into that child.
template <typename Walk>
void BasicPositionCursor<Walk>::Decrement() {
  if (anchor_ == nullptr) return;
  if (node_after_ != nullptr) {
    if (Node* previous = WalkOps<Walk>::Previous(node_after_)) {
      int32_t& entry = EntryAt(depth_);
      entry = entry == -1 ? WalkOps<Walk>::Index(previous) : entry - 1;
      anchor_ = previous;
      node_after_ = nullptr;
      // For a container the 0 is a filler: null node_after_ already marks its end. A leaf starts
      // from its greatest offset.
      offset_ = HasWalkableChildren(previous) ? 0 : WalkOps<Walk>::MaxOffset(previous);
      ++depth_;
      EntryAt(depth_) = offset_;
      return;
    }
    node_after_ = anchor_;
    anchor_ = WalkableParent(node_after_);
    if (anchor_ == nullptr) {
      node_after_ = nullptr;
      return;
    }
    if (depth_ > 0) --depth_;
    offset_ = 0;
    int32_t& entry = EntryAt(depth_);
    // A known entry already names this node, because entering it left the parent's entry in place.
    // Just the ancestors that Construct marked -1, or a parent entered from its end, need the
    // lookup.
    if (entry == -1) entry = WalkOps<Walk>::Index(node_after_);
    return;
  }
  if (HasWalkableChildren(anchor_)) {
    Node* last = WalkOps<Walk>::LastChild(anchor_);
    // The entry may hold the 0 written when a backward step landed on this container. Resetting it
    // makes the climb back look up the real index, for example 2 for the last of three children.
    EntryAt(depth_) = -1;
    ++depth_;
    anchor_ = last;
    offset_ = HasWalkableChildren(last) ? 0 : WalkOps<Walk>::MaxOffset(last);
    return;
  }
  if (offset_ > 0 && anchor_->GetLayoutNode() != nullptr) {
    // An offset beyond the text steps back by code units until it is inside again: with a length
    // of 3, offset 5 goes to 4, then 3, and grapheme steps start there. Offset 1 can only go to 0,
    // so the text is not copied.
    if (anchor_->IsTextNode() && offset_ > 1 && WalkOps<Walk>::MaxOffset(anchor_) >= offset_) {
      offset_ = GraphemeBoundaryBefore(TextOf(anchor_), offset_);
    } else {
      --offset_;
    }
    return;
  }
  node_after_ = anchor_;
  anchor_ = WalkableParent(node_after_);
  if (anchor_ == nullptr) {
    node_after_ = nullptr;
    return;
  }
  if (depth_ > 0) --depth_;
  offset_ = 0;
  int32_t& entry = EntryAt(depth_);
  if (entry == -1) entry = WalkOps<Walk>::Index(node_after_);
}

template <typename Walk>
typename BasicPositionCursor<Walk>::PositionType BasicPositionCursor<Walk>::ComputePosition()
    const {
  if (anchor_ == nullptr) return PositionType();
  if (node_after_ != nullptr) {
    if (IsAtomicForEditing(anchor_)) return WalkOps<Walk>::WithKind(anchor_, AnchorKind::Before);
    return WalkOps<Walk>::Make(anchor_, CurrentChildOffset());
  }
  if (HasWalkableChildren(anchor_)) return WalkOps<Walk>::EndOfNode(anchor_);
  return WalkOps<Walk>::FromNodeAndOffset(anchor_, offset_);
}

// Unlike ComputePosition, this keeps the child offset of an atomic anchor that has a following
// child.
template <typename Walk>
typename BasicPositionCursor<Walk>::PositionType BasicPositionCursor<Walk>::ComputeLegacyPosition()
    const {
  if (anchor_ == nullptr) return PositionType();
  if (node_after_ != nullptr) return WalkOps<Walk>::Make(anchor_, CurrentChildOffset());
  if (HasWalkableChildren(anchor_)) return WalkOps<Walk>::EndOfNode(anchor_);
  if (anchor_->IsTextNode()) return WalkOps<Walk>::Make(anchor_, offset_);
  // A childless node that holds positions (an empty editable block) keeps the place inside it:
  // anchored before it, the place would lie in its parent, outside the editing root it starts.
  if (!IsAtomicForEditing(anchor_)) return WalkOps<Walk>::Make(anchor_, offset_);
  return WalkOps<Walk>::WithKind(anchor_, offset_ == 0 ? AnchorKind::Before : AnchorKind::After);
}

// Only a topmost anchor can be at the start. With node_after_ null and walkable children present,
// the place is the container's end, hence not its start.
template <typename Walk>
bool BasicPositionCursor<Walk>::AtStart() const {
  if (anchor_ == nullptr) return true;
  if (WalkableParent(anchor_) != nullptr) return false;
  if (node_after_ == nullptr) return !HasWalkableChildren(anchor_) && offset_ == 0;
  return WalkOps<Walk>::Previous(node_after_) == nullptr;
}

template <typename Walk>
bool BasicPositionCursor<Walk>::AtEnd() const {
  if (anchor_ == nullptr) return true;
  if (WalkableParent(anchor_) != nullptr || node_after_ != nullptr) return false;
  return HasWalkableChildren(anchor_) || offset_ >= WalkOps<Walk>::MaxOffset(anchor_);
}

template <typename Walk>
bool BasicPositionCursor<Walk>::AtStartOfNode() const {
  if (anchor_ == nullptr) return true;
  if (node_after_ == nullptr) return !HasWalkableChildren(anchor_) && offset_ == 0;
  return WalkOps<Walk>::Previous(node_after_) == nullptr;
}

template <typename Walk>
bool BasicPositionCursor<Walk>::AtEndOfNode() const {
  if (anchor_ == nullptr) return true;
  if (node_after_ != nullptr) return false;
  return HasWalkableChildren(anchor_) || offset_ >= WalkOps<Walk>::MaxOffset(anchor_);
}

// The member definitions live in this source file, so other files can link against these two
// instances and no others.
template class BasicPositionCursor<NodeTreeWalk>;
template class BasicPositionCursor<FlatTreeWalk>;

namespace {

// The node a selection end stands in: the anchor for offsets and child-bounded places, its
// parent for places before or after it.
Node* SelectionEndNode(const Position& position) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return nullptr;
  switch (position.Kind()) {
    case AnchorKind::Offset:
    case AnchorKind::BeforeChildren:
    case AnchorKind::AfterChildren:
      return anchor;
    case AnchorKind::Before:
    case AnchorKind::After:
      return DomParentOf(anchor);
  }
  return nullptr;
}

// The node at or above the position's container, through shadow hosts, that lies in `node`'s
// tree scope; null when the walk leaves the shadow trees without reaching it.
Node* HostInScopeOf(const Position& position, const Node* node) {
  for (Node* current = SelectionEndNode(position); current != nullptr;) {
    if (current->scope() == node->scope()) return current;
    if (!current->IsInShadowTree()) return nullptr;
    current = current->OwnerShadowHost();
  }
  return nullptr;
}

bool IsSelfOrDescendant(const Node* node, const Node* ancestor) {
  return node == ancestor || node->IsDescendantOf(ancestor);
}

}  // namespace

// When the position already lies in `node`'s scope, the host found is simply the position's own
// container, and the result goes beside that container. A null position finds no host and falls
// through to the end of the root.
Position PositionAfterShadowHostInScope(const Position& position, const Node* node) {
  if (node == nullptr) return Position();
  if (Node* host = HostInScopeOf(position, node)) {
    return Position(host, IsSelfOrDescendant(node, host) ? AnchorKind::After : AnchorKind::Before);
  }
  Node* root = node->TreeRoot();
  if (root == nullptr || root->lastChild() == nullptr) return Position();
  return Position(root->lastChild(), AnchorKind::After);
}

Position PositionBeforeShadowHostInScope(const Position& position, const Node* node) {
  if (node == nullptr) return Position();
  if (Node* host = HostInScopeOf(position, node)) {
    return Position(host, IsSelfOrDescendant(node, host) ? AnchorKind::Before : AnchorKind::After);
  }
  Node* root = node->TreeRoot();
  if (root == nullptr || root->firstChild() == nullptr) return Position();
  return Position(root->firstChild(), AnchorKind::Before);
}

}  // namespace engine
