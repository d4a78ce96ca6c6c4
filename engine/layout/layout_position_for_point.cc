// The DOM position layout answers for a point: a block with block children hands the point to the
// child it falls in (the last one it lies below, else the first one it lies above the bottom of);
// a block with lines takes the line the point lies above the bottom of (else the last), the text
// box on it nearest the point along the line, and the character boundary nearest the point in it.
// Points are in the box's own space (its border box's top-left at 0, 0).

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/node.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;

// The largest caret offset in `node`: its length for character data, else its child count.
int32_t CaretMaxOffset(Node* node) {
  if (node->IsCharacterDataNode()) {
    return static_cast<int32_t>(static_cast<CharacterData*>(node)->length());
  }
  int32_t count = 0;
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) ++count;
  return count;
}

// The node a box's positions are in: its own, else (anonymous) the nearest ancestor's.
Node* PositionNodeOf(const LayoutNode& box) {
  for (const LayoutNode* n = &box; n != nullptr; n = n->Parent()) {
    if (Node* node = n->GetNode()) return node;
  }
  return nullptr;
}

AffinityPosition StartOf(const LayoutNode& box) { return {PositionNodeOf(box), 0}; }

// Whether a child takes part in the search for a point: it has a height and is in flow.
bool IsPointCandidate(const LayoutNode& child) {
  if (!child.IsBox() || child.IsFloating() || child.IsOutOfFlowPositioned()) return false;
  return static_cast<const BoxLayoutNode&>(child).LogicalHeight() != SubpixelLength();
}

// The point in the space of `child`, as its parent passes it on.
SubpixelPoint ChildPoint(const BoxLayoutNode& child, SubpixelPoint point) {
  return point - child.FrameRect().location;
}

}  // namespace

AffinityPosition BoxLayoutNode::PositionForPoint(SubpixelPoint point) const {
  // Without children of its own to search: the first position in the box's node.
  return StartOf(*this);
}

AffinityPosition BoxLayoutNode::EdgePositionOutsideAtomic(SubpixelPoint point) const {
  Node* node = GetNode();
  if (node == nullptr || !HasFlagA(kAtomicInlineLevel)) return {};
  const SubpixelLength logical_left = IsHorizontal() ? point.x() : point.y();
  const SubpixelLength logical_top = IsHorizontal() ? point.y() : point.x();
  if (logical_left < SubpixelLength() || logical_top < SubpixelLength()) return {node, 0};
  if (logical_left >= LogicalWidth() || logical_top >= LogicalHeight()) {
    return {node, CaretMaxOffset(node)};
  }
  return {};
}

AffinityPosition BlockContainerBox::PositionForPoint(SubpixelPoint point) const {
  AffinityPosition outside = EdgePositionOutsideAtomic(point);
  if (!outside.IsNull()) return outside;
  // The point among the scrolled contents, along the block direction.
  const SubpixelPoint contents = point + ScrollOffset();
  const SubpixelLength block_offset = IsHorizontal() ? contents.y() : contents.x();
  const LayoutNode* last = nullptr;
  for (const LayoutNode* child = LastChild(); child != nullptr; child = child->PreviousSibling()) {
    if (IsPointCandidate(*child)) {
      last = child;
      break;
    }
  }
  if (last == nullptr) return StartOf(*this);
  const auto& last_box = static_cast<const BoxLayoutNode&>(*last);
  // FIXME: a child of other editability answers the position before or after it once editing
  // knows editability; until then every child answers for itself.
  if (block_offset > last_box.LogicalTop()) {
    return last_box.PositionForPoint(ChildPoint(last_box, contents));
  }
  for (const LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!IsPointCandidate(*child)) continue;
    const auto& box = static_cast<const BoxLayoutNode&>(*child);
    if (block_offset < box.LogicalTop() + box.LogicalHeight()) {
      return box.PositionForPoint(ChildPoint(box, contents));
    }
  }
  return StartOf(*this);
}

AffinityPosition BlockFlowBox::PositionForPoint(SubpixelPoint point) const {
  if (!ChildrenInline()) return BlockContainerBox::PositionForPoint(point);
  AffinityPosition outside = EdgePositionOutsideAtomic(point);
  if (!outside.IsNull()) return outside;
  const SubpixelPoint contents = point + ScrollOffset();
  const std::vector<runtime_base::RootLineBox>& lines = line_boxes_.lines();
  // The line the point lies above the bottom of, else the last line that has leaves.
  const runtime_base::RootLineBox* line = nullptr;
  const runtime_base::TextBox* leaf = nullptr;
  for (const runtime_base::RootLineBox& candidate : lines) {
    if (candidate.text_boxes.empty()) continue;
    line = &candidate;
    if (contents.y() < candidate.selection_bottom()) {
      leaf = runtime_base::NearestLeafAtLineLeft(candidate, contents.x());
      if (leaf != nullptr) break;
    }
  }
  if (leaf == nullptr && line != nullptr) {
    leaf = runtime_base::NearestLeafAtLineLeft(*line, contents.x());
  }
  if (leaf == nullptr) return StartOf(*this);
  const auto* text = static_cast<const LayoutNode*>(leaf->node);
  Node* node = text->GetNode();
  if (node == nullptr || text->layout_text() == nullptr) return StartOf(*this);
  const int32_t collapsed_offset = runtime_base::TextBoxOffsetForX(*leaf, contents.x());
  AffinityPosition position{node, text->layout_text()->collapsed().DataOffsetFor(collapsed_offset)};
  // The end of a line that wraps is also the start of the next: the caret stays on this line.
  if (collapsed_offset == leaf->start + leaf->length && line != &lines.back()) {
    position.affinity = Affinity::kUpstream;
  }
  return position;
}

}  // namespace engine
