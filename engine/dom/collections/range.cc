/*
 * Implements live ranges: two boundary points that follow changes to the tree and to text. A
 * BoundaryPointRecord keeps its container and the child just before the boundary, and works out
 * the numeric offset only when it is asked for and the cached one is stale. Range's setters check
 * the node and offset, store the boundary, and pull the other one along when the order would
 * break. Registration with the owner document brings tree and text changes back through the hooks
 * filled in at the end. RangeMutationScope gathers nested boundary changes into one notice to the
 * editing hooks.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/collections/range.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/range_editing_hooks.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/live_collection_hooks.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/string_accumulator.h"

namespace engine {
namespace {

// Null until SetRangeEditingHooks installs a set; the code here tests for null before each use.
RangeEditingHooks* g_range_editing_hooks = nullptr;
// Counts the RangeMutationScope objects now open across all ranges, so that only the outermost one
// reports.
uint32_t g_range_mutation_depth = 0;

// The version against which a cached child offset is judged; a node without a document reports 0.
uint64_t TreeVersionOf(const Node* node) {
  Document* document = node->document();
  return document != nullptr ? document->tree_version() : 0;
}

// Index 0 is the first child, and an index past the last child gives null, which callers use to
// detect an offset that is too large. Siblings are walked one by one, so the cost grows with the
// index.
Node* ChildAt(const Node* container, int32_t index) {
  Node* child = container->firstChild();
  for (int32_t i = 0; child != nullptr && i < index; ++i) child = child->nextSibling();
  return child;
}

// The DOM parent: a shadow root has none, so no walk here leaves a shadow tree.
Node* DomParent(const Node* node) { return node->parentNode(); }

Node* RootOf(Node* node) {
  while (Node* parent = DomParent(node)) node = parent;
  return node;
}

// The largest valid offset in `node`: characters for character data, children for the rest.
uint32_t LengthOf(Node* node) {
  if (node->IsCharacterDataNode()) return static_cast<CharacterData*>(node)->length();
  return node->CountChildren();
}

// The DOM Standard's order of boundary points: -1 when (a, offset_a) lies before (b, offset_b),
// 1 after, 0 at the same place; `disconnected` (0 as the result) when the two share no root.
int32_t CompareBoundaries(Node* a, int32_t offset_a, Node* b, int32_t offset_b,
                          bool* disconnected) {
  *disconnected = false;
  // Handled first so that one of the two chains below is sure to reach beyond the shared part: ia
  // and ib cannot both end at 0, and the index minus 1 used later stays valid.
  if (a == b) return offset_a == offset_b ? 0 : (offset_a < offset_b ? -1 : 1);
  std::vector<Node*> chain_a;
  std::vector<Node*> chain_b;
  for (Node* n = a; n != nullptr; n = DomParent(n)) chain_a.push_back(n);
  for (Node* n = b; n != nullptr; n = DomParent(n)) chain_b.push_back(n);
  if (chain_a.back() != chain_b.back()) {
    *disconnected = true;
    return 0;
  }
  // Walk down from the common root to the first place the two chains part.
  size_t ia = chain_a.size() - 1;
  size_t ib = chain_b.size() - 1;
  // Each chain runs from its node up to the root, so the walk starts at the back. For chains {x,
  // p, root} and {y, p, root} it stops with ia and ib at 1, on p, and the entries at 0 are the
  // children in which the two part.
  while (ia > 0 && ib > 0 && chain_a[ia - 1] == chain_b[ib - 1]) {
    --ia;
    --ib;
  }
  if (ia == 0) {
    // `a` holds `b`: the point in `a` lies after `b` when it follows the child holding `b`.
    Node* child = chain_b[ib - 1];
    // With `b` inside the child at index 2, a point at offset 2 in `a` lies in front of that child
    // and gives -1, while offset 3 lies behind it and gives 1.
    return static_cast<int32_t>(child->NodeIndex()) < offset_a ? 1 : -1;
  }
  if (ib == 0) {
    Node* child = chain_a[ia - 1];
    return static_cast<int32_t>(child->NodeIndex()) < offset_b ? -1 : 1;
  }
  return chain_a[ia - 1]->NodeIndex() < chain_b[ib - 1]->NodeIndex() ? -1 : 1;
}

int32_t ComparePoints(BoundaryPointRecord& a, BoundaryPointRecord& b, bool* disconnected) {
  int32_t offset_a = a.Offset();
  int32_t offset_b = b.Offset();
  return CompareBoundaries(a.container(), offset_a, b.container(), offset_b, disconnected);
}

std::string OffsetMessage(uint32_t offset) {
  return "There is no child at offset " + std::to_string(offset) + ".";
}

void ThrowIndexError(BindingErrorState* errors, const std::string& message) {
  errors->ThrowDomException(kIndexSizeErrorCode, message.c_str());
}

void ThrowNodeTypeError(BindingErrorState* errors, const char* lead, Node* node) {
  std::string message = lead;
  if (node != nullptr) {
    message += " '";
    message += RefStringToUtf8(node->nodeName());
    message += "'.";
  }
  errors->ThrowDomException(kInvalidNodeTypeErrorCode, message.c_str());
}

// The characters [from, to) of `data` as a span of its record.
RefStringSpan SpanOf(const RefString& data, uint32_t from, uint32_t to) {
  RefStringSpan whole = RefStringSpan::FromRefString(data);
  if (from == 0 && to == whole.length) return whole;
  const auto* base = static_cast<const uint8_t*>(whole.characters);
  const uint32_t unit = whole.Is8Bit() ? 1 : 2;
  // Offsets count characters but the base counts bytes: character 3 of a 16-bit string starts 6
  // bytes in. Nothing is copied; the span points into the characters of `data`.
  return RefStringSpan{whole.record, base + from * unit, to - from};
}

}  // namespace

RangeEditingHooks* SetRangeEditingHooks(RangeEditingHooks* hooks) {
  RangeEditingHooks* previous = g_range_editing_hooks;
  g_range_editing_hooks = hooks;
  return previous;
}

RangeEditingHooks* GetRangeEditingHooks() { return g_range_editing_hooks; }

// Boundary points. --------------------------------------------------------------------------------

void BoundaryPointRecord::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(container_);
  tracer->TraceMember(child_before_);
}

bool BoundaryPointRecord::IsOffsetCurrent() const {
  // -1 marks an offset that has not been worked out. In character data the offset counts
  // characters, so changes to the tree cannot make it stale; elsewhere it counts children and
  // holds only for the tree version it was stamped with.
  if (offset_ == -1) return false;
  return container_->IsCharacterDataNode() || version_ == TreeVersionOf(container_);
}

// Derives a stale offset from child_before_, which is the part that removals keep up to date. A
// child at index 2 gives offset 3, and no child gives 0.
void BoundaryPointRecord::EnsureOffset() {
  if (IsOffsetCurrent()) return;
  offset_ = child_before_ != nullptr ? static_cast<int32_t>(child_before_->NodeIndex()) + 1 : 0;
  RefreshStamp();
}

int32_t BoundaryPointRecord::Offset() {
  EnsureOffset();
  return offset_;
}

// Ties the cached offset to the present tree version. An offset of -1 stays unresolved whatever
// the stamp says.
void BoundaryPointRecord::RefreshStamp() {
  version_ = TreeVersionOf(container_);
  Barrier();
}

// Has to follow every store to container_ or child_before_. The barrier names holder_, the object
// these pointers are traced through, as the one written to.
void BoundaryPointRecord::Barrier() const {
  HeapWriteBarrier(holder_, container_);
  HeapWriteBarrier(holder_, child_before_);
}

// The caller answers for `child_before` and `offset` belonging together; nothing is checked here.
// An offset of -1 with a child puts off the count until EnsureOffset. Without a child there is
// nothing to count from, so a negative offset becomes 0.
void BoundaryPointRecord::SetToChild(Node* container, Node* child_before, int32_t offset) {
  container_ = container;
  child_before_ = container->IsCharacterDataNode() ? nullptr : child_before;
  offset_ = child_before_ == nullptr && offset < 0 ? 0 : offset;
  RefreshStamp();
}

// Finds the child itself, unlike SetToChild, and pulls an offset beyond the children back to the
// end: with three children, offset 7 finds nothing at index 6, so the last child and offset 3 are
// taken. In character data only negative offsets are corrected.
void BoundaryPointRecord::Set(Node* container, int32_t offset) {
  container_ = container;
  if (container->IsCharacterDataNode()) {
    child_before_ = nullptr;
    offset_ = std::max(offset, 0);
  } else {
    offset_ = std::max(offset, 0);
    child_before_ = offset_ > 0 ? ChildAt(container, offset_ - 1) : nullptr;
    if (offset_ > 0 && child_before_ == nullptr) {
      child_before_ = container->lastChild();
      offset_ = child_before_ != nullptr ? static_cast<int32_t>(child_before_->NodeIndex()) + 1 : 0;
    }
  }
  RefreshStamp();
}

bool BoundaryPointRecord::Equals(BoundaryPointRecord& other) {
  if (container_ != other.container_) return false;
  // Comparing children spares a count of siblings. When neither side has one, the offsets decide:
  // both are 0 in a container of children, or character positions in text.
  if (child_before_ != nullptr || other.child_before_ != nullptr) {
    return child_before_ == other.child_before_;
  }
  return Offset() == other.Offset();
}

// The holder is not copied, since this record still belongs to its own range. Version and offset
// travel together, so an offset that was stale or unresolved in `other` is still recognised as
// such here.
void BoundaryPointRecord::CopyFrom(const BoundaryPointRecord& other) {
  container_ = other.container_;
  child_before_ = other.child_before_;
  version_ = other.version_;
  offset_ = other.offset_;
  Barrier();
}

// Has to run before `node` leaves the tree, because it reads the node's parent and previous
// sibling. The first case is a removal directly in front of the boundary, the loop a removal of a
// subtree that holds it. When an earlier sibling goes, child_before_ still marks the right place.
void BoundaryPointRecord::NodeWillBeRemoved(Node* node) {
  if (node == child_before_) {
    Node* previous = node->previousSibling();
    child_before_ = previous;
    Barrier();
    // A current offset only drops by one: after the child at index 2 it was 3 and becomes 2. A
    // stale offset is left alone and gets derived from the new child_before_ when it is next read.
    if (IsOffsetCurrent()) {
      offset_ = previous == nullptr ? 0 : std::max(offset_ - 1, 0);
      RefreshStamp();
    }
    return;
  }
  for (Node* current = container_; current != nullptr; current = current->parentNode()) {
    if (current == node) {
      // The boundary moves to the place where the subtree stood in its parent: behind the previous
      // sibling, with the count put off by -1, or at offset 0 when the node was the first child.
      container_ = node->parentNode();
      child_before_ = node->previousSibling();
      offset_ = child_before_ != nullptr ? -1 : 0;
      RefreshStamp();
      return;
    }
    // The climb ends at the root of the tree scope, after that root itself has been compared with
    // `node`.
    if (current->scope() != nullptr && current->scope()->root_node() == current) return;
  }
}

void BoundaryPointRecord::ChildrenRemoved(Node* container) {
  for (Node* current = container_; current != nullptr; current = current->parentNode()) {
    if (current == container) {
      // A boundary of the container itself moves only when it lies after one of its children.
      if (current == container_ && child_before_ == nullptr &&
          (container_->IsCharacterDataNode() || Offset() == 0)) {
        return;
      }
      // A boundary deeper down is lifted to the container as well. With the children gone, offset
      // 0 is the one place left in it.
      container_ = container;
      child_before_ = nullptr;
      offset_ = 0;
      RefreshStamp();
      return;
    }
    if (current->scope() != nullptr && current->scope()->root_node() == current) return;
  }
}

// Inserting 4 characters at offset 2 moves a boundary at 5 to 9 and leaves one at 2 or before
// where it is.
void BoundaryPointRecord::DidInsertText(Node* node, uint32_t offset, uint32_t length) {
  if (container_ != node) return;
  RefreshStamp();
  EnsureOffset();
  // A boundary exactly at the insertion offset stays in front of the new text.
  if (static_cast<uint32_t>(offset_) > offset) offset_ += static_cast<int32_t>(length);
}

void BoundaryPointRecord::DidRemoveText(Node* node, uint32_t offset, uint32_t length) {
  if (container_ != node) return;
  RefreshStamp();
  EnsureOffset();
  uint32_t boundary = static_cast<uint32_t>(offset_);
  if (boundary <= offset) return;
  // Removing 3 characters at offset 2 moves a boundary at 9 to 6. One at 4 stood inside the
  // removed text and falls back to 2.
  offset_ = static_cast<int32_t>(offset + length < boundary ? boundary - length : offset);
}

// Expects `removed` to be still in place behind the text node that took over its characters, with
// `old_length` as that node's length before the merge. A boundary at 3 in `removed` with an old
// length of 5 becomes offset 8 in the previous sibling.
void BoundaryPointRecord::TextNodesMerged(Node* removed, uint32_t removed_index,
                                          uint32_t old_length) {
  if (container_ == removed) {
    EnsureOffset();
    offset_ += static_cast<int32_t>(old_length);
    container_ = removed->previousSibling();
    child_before_ = nullptr;
    RefreshStamp();
    return;
  }
  Node* parent = removed->parentNode();
  if (parent == nullptr || container_ != parent) return;
  EnsureOffset();
  // Of the boundaries in the parent, only the one exactly between the two text nodes changes here:
  // it becomes the joint inside the merged text.
  if (offset_ != static_cast<int32_t>(removed_index)) return;
  container_ = removed->previousSibling();
  offset_ = static_cast<int32_t>(old_length);
  child_before_ = nullptr;
  RefreshStamp();
}

void BoundaryPointRecord::TextNodeSplit(Text* old_node) {
  // Settled while child_before_ still names the old node. Once the new sibling takes its place,
  // the added 1 counts that sibling exactly once.
  EnsureOffset();
  if (child_before_ == old_node) {
    child_before_ = old_node->nextSibling();
    ++offset_;
    RefreshStamp();
    return;
  }
  // The old node already has its shortened length here. After a split at 4, a boundary at 6
  // becomes offset 2 in the new node, while one at 4 stays at the end of the old one.
  if (container_ == old_node && old_node->length() < static_cast<uint32_t>(offset_)) {
    offset_ -= static_cast<int32_t>(old_node->length());
    container_ = old_node->nextSibling();
    child_before_ = nullptr;
    RefreshStamp();
  }
}

// The mutation scope. -----------------------------------------------------------------------------

RangeMutationScope::RangeMutationScope(Range* range) {
  // Only a scope that finds the depth at 0 remembers a range. The document is recorded at this
  // point because the change that follows may move the range to another one, and the hooks are
  // given the document from before.
  if (g_range_mutation_depth++ != 0) return;
  range_ = range;
  recorded_document_ = range->owner_document();
}

RangeMutationScope::~RangeMutationScope() {
  // The decrement stands first in the condition so that every scope lowers the depth, including
  // nested ones, which hold no range and report nothing.
  if (--g_range_mutation_depth != 0 || range_ == nullptr) return;
  if (RangeEditingHooks* hooks = GetRangeEditingHooks()) {
    hooks->BoundariesChanged(*range_, recorded_document_);
  }
}

uint32_t RangeMutationScope::Depth() { return g_range_mutation_depth; }

// Construction. -----------------------------------------------------------------------------------

Range* Range::Create(Document* document) {
  Range* range = MakeGarbageCollected<Range>(document);
  // Without this the document would not pass on tree and text changes, and the boundaries would
  // not follow them.
  document->RegisterLiveRange(range);
  return range;
}

Range* Range::CreateWithBoundaries(Document* document, Node* start_container,
                                   uint32_t start_offset, Node* end_container,
                                   uint32_t end_offset) {
  Range* range = Create(document);
  // The start goes first and may pull the end along when it lands behind it; setting the end
  // afterwards puts it where the caller wants it. No error state is passed, so a boundary that
  // fails its check is not reported.
  range->SetStart(start_container, start_offset);
  range->SetEnd(end_container, end_offset);
  return range;
}

Range::Range(Document* document) : owner_(document), start_(document, this), end_(document, this) {
  start_.SetToChild(document, nullptr, 0);
  end_.SetToChild(document, nullptr, 0);
}

// Expects that the range is no longer registered with an earlier document, which SetDocument sees
// to. Both boundaries start again at offset 0 of the document.
void Range::Construct(Document* document) {
  owner_ = document;
  HeapWriteBarrier(this, document);
  start_.SetToChild(document, nullptr, 0);
  end_.SetToChild(document, nullptr, 0);
  document->RegisterLiveRange(this);
}

void Range::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  start_.Trace(tracer);
  end_.Trace(tracer);
}

// Resets the boundaries through Construct. MoveToDocument is the variant that keeps them.
void Range::SetDocument(Document* document) {
  if (owner_ != nullptr) owner_->UnregisterLiveRange(this);
  Construct(document);
}

// Boundary setting. -------------------------------------------------------------------------------

Node* Range::CheckNodeAndOffset(Node* node, uint32_t offset, BindingErrorState* errors) {
  switch (node->nodeType()) {
    case Node::kDocumentTypeNode:
      ThrowNodeTypeError(errors, "A range cannot have its boundary in a node named", node);
      return nullptr;
    case Node::kTextNode:
    case Node::kCdataSectionNode:
    case Node::kCommentNode:
    case Node::kProcessingInstructionNode: {
      // For character data the result is null on success as well, so callers have to look at
      // `errors` and not at the returned child. An offset equal to the length is valid and means
      // the end of the text.
      const uint32_t length = static_cast<CharacterData*>(node)->length();
      if (offset > length) {
        const char* kind = node->nodeType() == Node::kProcessingInstructionNode
                               ? ") is larger than the processing instruction's length ("
                               : ") is larger than the node's length (";
        ThrowIndexError(errors, "The offset (" + std::to_string(offset) + kind +
                                    std::to_string(length) + ").");
      } else if (offset > 0x7FFFFFFFu) {
        ThrowIndexError(errors, OffsetMessage(offset));
      }
      return nullptr;
    }
    case Node::kElementNode:
    case Node::kAttributeNode:
    case Node::kDocumentNode:
    case Node::kDocumentFragmentNode: {
      if (offset == 0) return nullptr;
      // An offset above 0 needs a child directly in front of it: with three children, 3 returns
      // the last one, while 4 finds none and throws. Values above 0x7FFFFFFF are turned away
      // before the cast could make them negative.
      Node* child = offset > 0x7FFFFFFFu ? nullptr : ChildAt(node, static_cast<int32_t>(offset) - 1);
      if (child == nullptr) ThrowIndexError(errors, OffsetMessage(offset));
      return child;
    }
  }
  ThrowIndexError(errors, OffsetMessage(offset));
  return nullptr;
}

bool Range::CheckNodeForBeforeAfter(Node* node, BindingErrorState* errors) {
  if (node == nullptr) {
    errors->ThrowTypeError("The node given is null.");
    return false;
  }
  // Before and after a node are places in its parent, so a node without one has neither.
  if (node->IsShadowRoot() || node->parentNode() == nullptr) {
    ThrowNodeTypeError(errors, "the given Node has no parent.", nullptr);
    return false;
  }
  switch (node->nodeType()) {
    case Node::kAttributeNode:
    case Node::kDocumentNode:
    case Node::kDocumentFragmentNode:
      ThrowNodeTypeError(errors, "A range cannot have its boundary in a node named", node);
      return false;
    default:
      return true;
  }
}

void Range::SetStart(Node* node, uint32_t offset, BindingErrorState* errors) {
  SetBoundary(true, node, offset, errors);
}

void Range::SetEnd(Node* node, uint32_t offset, BindingErrorState* errors) {
  SetBoundary(false, node, offset, errors);
}

void Range::SetBoundary(bool is_start, Node* node, uint32_t offset, BindingErrorState* errors) {
  BindingErrorState swallowed;
  if (errors == nullptr) errors = &swallowed;
  if (node == nullptr) {
    errors->ThrowTypeError("The node given is null.");
    return;
  }
  RangeMutationScope scope(this);
  // A boundary in another document moves the whole range there first.
  bool moved = false;
  if (node->document() != owner_ && node->document() != nullptr) {
    // Resets both boundaries to the start of the new document. The other boundary then has no
    // position worth keeping, so `moved` makes it follow the new one below.
    SetDocument(node->document());
    moved = true;
  }
  Node* child = CheckNodeAndOffset(node, offset, errors);
  if (errors->HadError()) return;
  BoundaryPointRecord& set = is_start ? start_ : end_;
  BoundaryPointRecord& other = is_start ? end_ : start_;
  set.SetToChild(node, child, static_cast<int32_t>(offset));
  // Keeps the start from lying behind the end, with the boundary set last winning: if the end is
  // at 3 and the start is set to 5 in the same container, both end up at 5.
  if (moved || ShouldCollapse(start_, end_)) {
    RangeMutationScope collapse(this);
    other.CopyFrom(set);
  }
}

void Range::SetBoundaryBeside(bool is_start, Node* node, bool after, BindingErrorState* errors) {
  if (!CheckNodeForBeforeAfter(node, errors)) return;
  // For a node at index 2, the place before it is offset 2 of the parent and the place after it is
  // offset 3.
  SetBoundary(is_start, node->parentNode(), node->NodeIndex() + (after ? 1 : 0), errors);
}

void Range::SetStartBefore(Node* node, BindingErrorState* errors) {
  SetBoundaryBeside(true, node, false, errors);
}
void Range::SetStartAfter(Node* node, BindingErrorState* errors) {
  SetBoundaryBeside(true, node, true, errors);
}
void Range::SetEndBefore(Node* node, BindingErrorState* errors) {
  SetBoundaryBeside(false, node, false, errors);
}
void Range::SetEndAfter(Node* node, BindingErrorState* errors) {
  SetBoundaryBeside(false, node, true, errors);
}

void Range::Collapse(bool to_start) {
  RangeMutationScope scope(this);
  if (to_start) {
    end_.CopyFrom(start_);
  } else {
    start_.CopyFrom(end_);
  }
}

void Range::SelectNode(Node* node, BindingErrorState* errors) {
  if (!CheckNodeForBeforeAfter(node, errors)) return;
  // Held across both calls below, so that the hooks hear of one change, with both boundaries in
  // place, instead of two.
  RangeMutationScope scope(this);
  BindingErrorState swallowed;
  SetBoundaryBeside(true, node, false, &swallowed);
  BindingErrorState swallowed_too;
  SetBoundaryBeside(false, node, true, &swallowed_too);
}

void Range::SelectNodeContents(Node* node, BindingErrorState* errors) {
  BindingErrorState swallowed;
  if (errors == nullptr) errors = &swallowed;
  if (node == nullptr) {
    errors->ThrowTypeError("The node given is null.");
    return;
  }
  // The ancestors are searched too, so a node below a document type is refused like the document
  // type itself.
  for (Node* n = node; n != nullptr; n = DomParent(n)) {
    if (n->nodeType() == Node::kDocumentTypeNode) {
      ThrowNodeTypeError(errors, "A range cannot have its boundary in a node named", node);
      return;
    }
  }
  RangeMutationScope scope(this);
  if (node->document() != owner_ && node->document() != nullptr) SetDocument(node->document());
  // Both boundaries go into the same node, the start at its beginning and the end at its end, so
  // no check of their order is needed.
  start_.SetToChild(node, nullptr, 0);
  if (node->IsCharacterDataNode()) {
    end_.SetToChild(node, nullptr, static_cast<int32_t>(LengthOf(node)));
  } else {
    // The offset is left to the first reader: no sibling count until someone asks.
    Node* last = node->lastChild();
    end_.SetToChild(node, last, last != nullptr ? -1 : 0);
  }
}

// Queries. ----------------------------------------------------------------------------------------

bool Range::IsCollapsed() { return start_.Equals(end_); }

Node* Range::CommonAncestorContainer() {
  return CommonAncestorByParentFunction(start_.container(), end_.container(), &DomParent);
}

// Where a walk over the range begins. An offset behind the last child, such as 3 in a container of
// three, starts after the container's subtree. Offset 0 without a child means an empty container,
// which is then the first node itself.
Node* Range::FirstNode() {
  Node* container = start_.container();
  if (container->IsCharacterDataNode()) return container;
  int32_t offset = start_.Offset();
  if (Node* child = ChildAt(container, offset)) return child;
  if (offset == 0) return container;
  return TreeTraversal::NextSkippingChildrenInScope(container);
}

// The exclusive end of a walk from FirstNode: the child at the end offset or, when there is none,
// the first node after the container's subtree. Null means the walk runs to the end of the tree.
Node* Range::PastLastNode() {
  Node* container = end_.container();
  if (!container->IsCharacterDataNode()) {
    if (Node* child = ChildAt(container, end_.Offset())) return child;
  }
  return TreeTraversal::NextSkippingChildrenInScope(container);
}

bool Range::Equals(Range* a, Range* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return a->start_.container() == b->start_.container() &&
         a->start_.Offset() == b->start_.Offset() && a->end_.container() == b->end_.container() &&
         a->end_.Offset() == b->end_.Offset();
}

Range* Range::CloneRange() {
  return CreateWithBoundaries(owner_, start_.container(), start_.Offset(), end_.container(),
                              end_.Offset());
}

bool Range::HasSameRoot(Node* node) {
  if (node->document() != owner_) return false;
  Node* start = start_.container();
  // Comparing scopes settles the question without a climb when both nodes are in a tree scope.
  // Detached nodes need the search for a common ancestor.
  if (node->IsInTreeScope() && start->IsInTreeScope()) return node->scope() == start->scope();
  return CommonAncestorByParentFunction(node, start, &DomParent) != nullptr;
}

// Answers -1 for a point before the start, 1 for one after the end and 0 for one between them,
// with both boundaries counted as inside. A failure answers 0 as well, so only `errors` tells the
// two apart.
int32_t Range::ComparePoint(Node* node, uint32_t offset, BindingErrorState* errors) {
  if (node == nullptr) {
    errors->ThrowTypeError("The node given is null.");
    return 0;
  }
  if (!HasSameRoot(node)) {
    errors->ThrowDomException(kWrongDocumentErrorCode,
                              "The node given is not in the tree of the range.");
    return 0;
  }
  CheckNodeAndOffset(node, offset, errors);
  if (errors->HadError()) return 0;
  bool disconnected = false;
  // The cast keeps the value, because CheckNodeAndOffset has refused anything above 0x7FFFFFFF.
  const auto point = static_cast<int32_t>(offset);
  int32_t order = CompareBoundaries(node, point, start_.container(), start_.Offset(), &disconnected);
  if (!disconnected && order < 0) return -1;
  if (!disconnected) {
    order = CompareBoundaries(node, point, end_.container(), end_.Offset(), &disconnected);
    if (!disconnected) return order > 0 ? 1 : 0;
  }
  errors->ThrowDomException(kWrongDocumentErrorCode,
                            "The two boundary points have no common ancestor.");
  return 0;
}

bool Range::IsPointInRange(Node* node, uint32_t offset, BindingErrorState* errors) {
  if (node == nullptr) {
    errors->ThrowTypeError("The node given is null.");
    return false;
  }
  // A node from another tree is simply not in the range; ComparePoint throws in the same case.
  if (!HasSameRoot(node)) return false;
  CheckNodeAndOffset(node, offset, errors);
  if (errors->HadError()) return false;
  bool disconnected = false;
  const auto point = static_cast<int32_t>(offset);
  int32_t before = CompareBoundaries(node, point, start_.container(), start_.Offset(), &disconnected);
  bool disconnected_end = false;
  int32_t after = CompareBoundaries(node, point, end_.container(), end_.Offset(), &disconnected_end);
  if (disconnected || disconnected_end) {
    errors->ThrowDomException(kWrongDocumentErrorCode,
                              "The two boundary points have no common ancestor.");
    return false;
  }
  return before >= 0 && after <= 0;
}

int32_t Range::CompareBoundaryPoints(uint32_t how, Range* source, BindingErrorState* errors) {
  if (how > kEndToStart) {
    errors->ThrowDomException(kNotSupportedErrorCode,
                              "The comparison must be START_TO_START, START_TO_END, END_TO_END or "
                              "END_TO_START (0 to 3).");
    return 0;
  }
  if (source == nullptr) {
    errors->ThrowTypeError("The range given is null.");
    return 0;
  }
  // Ranges of one document can still stand in separate trees, for example in a detached subtree,
  // so the roots are compared after the owners.
  if (source->owner_ != owner_ ||
      RootOf(CommonAncestorContainer()) != RootOf(source->CommonAncestorContainer())) {
    errors->ThrowDomException(kWrongDocumentErrorCode,
                              "The source range is in a different document than this range.");
    return 0;
  }
  BoundaryPointRecord* mine = nullptr;
  BoundaryPointRecord* theirs = nullptr;
  switch (static_cast<CompareHow>(how)) {
    case kStartToStart:
      mine = &start_, theirs = &source->start_;
      break;
    case kStartToEnd:
      // The first word of the constant names the source's point and the second this range's:
      // kStartToEnd sets this range's end against the source's start.
      mine = &end_, theirs = &source->start_;
      break;
    case kEndToEnd:
      mine = &end_, theirs = &source->end_;
      break;
    case kEndToStart:
      mine = &start_, theirs = &source->end_;
      break;
  }
  bool disconnected = false;
  int32_t order = ComparePoints(*mine, *theirs, &disconnected);
  if (!disconnected) return order;
  errors->ThrowDomException(kWrongDocumentErrorCode,
                            "The two boundary points have no common ancestor.");
  return 0;
}

bool Range::IntersectsNode(Node* node, BindingErrorState* errors) {
  if (node == nullptr) {
    errors->ThrowTypeError("The node given is null.");
    return false;
  }
  if (!HasSameRoot(node)) return false;
  Node* parent = node->parentNode();
  if (node->IsShadowRoot() || parent == nullptr) return true;
  // In its parent the node covers the stretch from offset `index` to `index + 1`. For a range from
  // 2 to 4 in that parent, a node at index 6 compares as 1 and 1 and lies outside, while one at
  // index 2 compares as 0 and 0 and intersects.
  const uint32_t index = node->NodeIndex();
  BindingErrorState swallowed;
  const int32_t before = ComparePoint(parent, index, &swallowed);
  const int32_t after = ComparePoint(parent, index + 1, &swallowed);
  return !(before == after && before != 0);
}

bool Range::IsOrdered() {
  bool disconnected = false;
  return ComparePoints(start_, end_, &disconnected) <= 0;
}

bool Range::ShouldCollapse(BoundaryPointRecord& start, BoundaryPointRecord& end) {
  // Has to come before the comparison, which answers 0 for points without a common root and would
  // make them look like the same place.
  if (RootOf(start.container()) != RootOf(end.container())) return true;
  bool disconnected = false;
  return ComparePoints(start, end, &disconnected) > 0;
}

RefString Range::ToString() {
  Node* start_container = start_.container();
  Node* end_container = end_.container();
  const auto start_offset = static_cast<uint32_t>(start_.Offset());
  const auto end_offset = static_cast<uint32_t>(end_.Offset());
  StringAccumulator text;
  // Found once before the walk. It is the first node no longer looked at, so the end container
  // itself is still visited when it is a text node.
  Node* past_last = PastLastNode();
  for (Node* n = FirstNode(); n != nullptr && n != past_last; n = TreeTraversal::Next(n)) {
    const int32_t type = n->nodeType();
    if (type != Node::kTextNode && type != Node::kCdataSectionNode) continue;
    const RefString& data = static_cast<CharacterData*>(n)->data();
    const uint32_t length = data.Length();
    const uint32_t from = n == start_container ? std::min(length, start_offset) : 0;
    // The inner maximum keeps `to` from falling below `from`. For a range from 2 to 5 inside one
    // text node of 11 characters, from is 2 and to is 5, which appends 3 characters; text nodes
    // between the two containers are taken whole.
    const uint32_t to = n == end_container ? std::min(length, std::max(from, end_offset)) : length;
    if (to > from) text.AppendSpan(SpanOf(data, from, to));
  }
  RefString result;
  text.ToString(&result);
  // A range without text answers with an empty string and not a null one.
  if (result.IsNull()) MakeRefString(&result, "");
  return result;
}

// Mutation updates, selection and moves. ----------------------------------------------------------

void Range::TextInserted(Node* node, uint32_t offset, uint32_t length) {
  start_.DidInsertText(node, offset, length);
  end_.DidInsertText(node, offset, length);
}

void Range::Expand(const RefString& unit) {
  // The hooks are asked only when both boundaries are in a connected tree; otherwise the range
  // stays as it is.
  if (!start_.container()->IsConnected() || !end_.container()->IsConnected()) return;
  if (RangeEditingHooks* hooks = GetRangeEditingHooks()) hooks->Expand(*this, unit);
}

void Range::SyncSelection() {
  if (RangeEditingHooks* hooks = GetRangeEditingHooks()) hooks->SyncSelection(*this);
}

RefString Range::PlainText(uint16_t walker_flags) {
  RangeEditingHooks* hooks = GetRangeEditingHooks();
  RefString text = hooks != nullptr ? hooks->PlainText(*this, walker_flags) : RefString();
  // Covers a null answer from the hooks as well as having no hooks at all.
  if (text.IsNull()) MakeRefString(&text, "");
  return text;
}

// Changes which document the range is registered with and leaves the boundaries where they are.
// With null the range belongs to no document and is not registered.
void Range::MoveToDocument(Document* document) {
  if (owner_ != nullptr) owner_->UnregisterLiveRange(this);
  owner_ = document;
  HeapWriteBarrier(this, document);
  if (document != nullptr) document->RegisterLiveRange(this);
}

// Ends only the registration: owner_ and the boundaries keep their values.
void Range::Detach() {
  if (owner_ != nullptr) owner_->UnregisterLiveRange(this);
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord Range::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Range", kWrapperClassIdOther << 1};

// The document passes the tree and text changes its live ranges follow through these
// (engine/dom/nodes/live_collection_hooks.h).
[[maybe_unused]] const bool kRangeLiveCollectionHooksFilledIn = [] {
  // Runs while this constant is initialized, with no call from elsewhere needed. The entries pass
  // each change on to the start and the end separately, since the two may lie in different
  // containers and only one of them may be affected.
  SetLiveCollectionHooks(
      {.range_node_will_be_removed =
           [](Range* range, Node* node) {
             range->start().NodeWillBeRemoved(node);
             range->end().NodeWillBeRemoved(node);
           },
       .range_children_removed =
           [](Range* range, ParentNode* container) {
             range->start().ChildrenRemoved(container);
             range->end().ChildrenRemoved(container);
           },
       .range_text_inserted = [](Range* range, CharacterData* node, uint32_t offset,
                                 uint32_t length) { range->TextInserted(node, offset, length); },
       .range_text_removed =
           [](Range* range, CharacterData* node, uint32_t offset, uint32_t length) {
             range->start().DidRemoveText(node, offset, length);
             range->end().DidRemoveText(node, offset, length);
           },
       .range_text_split =
           [](Range* range, Text* old_node) {
             range->start().TextNodeSplit(old_node);
             range->end().TextNodeSplit(old_node);
           },
       .range_texts_merged =
           [](Range* range, Node* removed, uint32_t removed_index, uint32_t offset) {
             range->start().TextNodesMerged(removed, removed_index, offset);
             range->end().TextNodesMerged(removed, removed_index, offset);
           },
       .range_follow_container_document =
           [](Range* range) {
             // The container of the start decides for the whole range. MoveToDocument is used
             // because the boundaries have to survive the change of document.
             Document* document = range->start().container()->document();
             if (document != range->owner_document()) range->MoveToDocument(document);
           }});
  return true;
}();

}  // namespace engine
