#include "engine/dom/collections/range.h"

#include <algorithm>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

uint64_t TreeVersionOf(const Node* node) {
  Document* document = node->document();
  return document != nullptr ? document->tree_version() : 0;
}

Node* ChildAt(const Node* container, int32_t index) {
  Node* child = container->firstChild();
  for (int32_t i = 0; child != nullptr && i < index; ++i) child = child->nextSibling();
  return child;
}

}  // namespace

// Boundary points. --------------------------------------------------------------------------------

void RangeBoundaryPoint::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(container_);
  tracer->TraceMember(child_before_);
}

bool RangeBoundaryPoint::IsOffsetCurrent() const {
  if (offset_ == -1) return false;
  return container_->IsCharacterDataNode() || version_ == TreeVersionOf(container_);
}

void RangeBoundaryPoint::EnsureOffset() {
  if (IsOffsetCurrent()) return;
  offset_ = child_before_ != nullptr ? static_cast<int32_t>(child_before_->NodeIndex()) + 1 : 0;
  RefreshStamp();
}

int32_t RangeBoundaryPoint::Offset() {
  EnsureOffset();
  return offset_;
}

void RangeBoundaryPoint::RefreshStamp() {
  version_ = TreeVersionOf(container_);
  Barrier();
}

void RangeBoundaryPoint::Barrier() const {
  HeapWriteBarrier(holder_, container_);
  HeapWriteBarrier(holder_, child_before_);
}

void RangeBoundaryPoint::Set(Node* container, int32_t offset) {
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

void RangeBoundaryPoint::NodeWillBeRemoved(Node* node) {
  if (node == child_before_) {
    Node* previous = node->previousSibling();
    child_before_ = previous;
    Barrier();
    if (IsOffsetCurrent()) {
      offset_ = previous == nullptr ? 0 : std::max(offset_ - 1, 0);
      RefreshStamp();
    }
    return;
  }
  for (Node* current = container_; current != nullptr; current = current->parentNode()) {
    if (current == node) {
      container_ = node->parentNode();
      child_before_ = node->previousSibling();
      offset_ = child_before_ != nullptr ? -1 : 0;
      RefreshStamp();
      return;
    }
    if (current->scope() != nullptr && current->scope()->root_node() == current) return;
  }
}

void RangeBoundaryPoint::ChildrenWillBeRemoved(Node* container) {
  for (Node* current = container_; current != nullptr; current = current->parentNode()) {
    if (current == container) {
      container_ = container;
      child_before_ = nullptr;
      offset_ = 0;
      RefreshStamp();
      return;
    }
    if (current->scope() != nullptr && current->scope()->root_node() == current) return;
  }
}

void RangeBoundaryPoint::DidInsertText(Node* node, uint32_t offset, uint32_t length) {
  if (container_ != node) return;
  EnsureOffset();
  if (static_cast<uint32_t>(offset_) > offset) offset_ += static_cast<int32_t>(length);
}

void RangeBoundaryPoint::DidRemoveText(Node* node, uint32_t offset, uint32_t length) {
  if (container_ != node) return;
  RefreshStamp();
  EnsureOffset();
  uint32_t boundary = static_cast<uint32_t>(offset_);
  if (boundary <= offset) return;
  offset_ = static_cast<int32_t>(offset + length < boundary ? boundary - length : offset);
}

void RangeBoundaryPoint::DidMergeTextNodes(Node* removed, uint32_t removed_index,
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
  if (offset_ != static_cast<int32_t>(removed_index)) return;
  container_ = removed->previousSibling();
  offset_ = static_cast<int32_t>(old_length);
  child_before_ = nullptr;
  RefreshStamp();
}

void RangeBoundaryPoint::DidSplitTextNode(Text* old_node) {
  EnsureOffset();
  if (child_before_ == old_node) {
    child_before_ = old_node->nextSibling();
    ++offset_;
    RefreshStamp();
    return;
  }
  if (container_ == old_node && old_node->length() < static_cast<uint32_t>(offset_)) {
    offset_ -= static_cast<int32_t>(old_node->length());
    container_ = old_node->nextSibling();
    child_before_ = nullptr;
    RefreshStamp();
  }
}

// Ranges. -----------------------------------------------------------------------------------------

Range* Range::Create(Document* document) {
  Range* range = MakeGarbageCollected<Range>(document);
  document->RegisterLiveRange(range);
  return range;
}

Range::Range(Document* document) : owner_(document), start_(document, this), end_(document, this) {}

void Range::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  start_.Trace(tracer);
  end_.Trace(tracer);
}

KILN_DEFINE_DECLARED_MEMBER_TRACE(Range)

bool Range::SelectNodeContents(Node* node) {
  if (node->nodeType() == Node::kDocumentTypeNode) return false;
  int32_t length = 0;
  if (node->IsCharacterDataNode()) {
    length = static_cast<int32_t>(static_cast<CharacterData*>(node)->data().Length());
  } else {
    for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) ++length;
  }
  start_.Set(node, 0);
  end_.Set(node, length);
  return true;
}

bool Range::IsCollapsed() {
  return start_.container() == end_.container() && start_.Offset() == end_.Offset();
}

Node* Range::FirstNode() {
  Node* container = start_.container();
  if (container->IsCharacterDataNode()) return container;
  int32_t offset = start_.Offset();
  if (Node* child = ChildAt(container, offset)) return child;
  if (offset == 0) return container;
  return TreeTraversal::NextSkippingChildrenInScope(container);
}

void Range::MoveToDocument(Document* document) {
  if (owner_ != nullptr) owner_->UnregisterLiveRange(this);
  owner_ = document;
  HeapWriteBarrier(this, document);
  if (document != nullptr) document->RegisterLiveRange(this);
}

void Range::Detach() {
  if (owner_ != nullptr) owner_->UnregisterLiveRange(this);
}

}  // namespace engine
