// The DOM position layout answers for a point: a block with block children hands the point to the
// child it falls in (the last one it lies below, else the first one it lies above the bottom of);
// a block with lines takes the line the point lies above the bottom of (else the last), the text
// box on it nearest the point along the line, and the character boundary nearest the point in it.
// Points are in the box's own space (its border box's top-left at 0, 0).

#include <algorithm>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/html/html_editing_hooks.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/first_letter.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;

// The node a box's positions are in: its own, else (anonymous) the nearest ancestor's.
Node* PositionNodeOf(const LayoutNode& box) {
  for (const LayoutNode* n = &box; n != nullptr; n = n->Parent()) {
    if (Node* node = n->GetNode()) return node;
  }
  return nullptr;
}

// Whether `node` is a pseudo-element (generated content has no place of its own).
bool IsPseudoElementNode(const Node& node) { return node.PseudoElementKind() != 0; }

// Where a box without a child to ask puts a point: the first position in or before its own node
// when it has one that is not generated content, else the start of the node it stands in.
AffinityPosition FirstPositionOfBox(const LayoutNode& box) {
  Node* node = box.GetNode();
  if (node != nullptr && !box.IsAnonymous() && !IsPseudoElementNode(*node)) {
    return FirstPositionInOrBefore(node);
  }
  return MakeNodePosition(box, 0);
}

// Whether `style` leaves its box visible (visibility, word 2 bits 25-26: 0 visible).
bool IsVisible(const ComputedStyle* style) {
  return style == nullptr || style->Bits(2, 25, 2) == 0;
}

// Whether a child takes part in the search for a point: it has a height, is visible and in flow.
bool ChildIsPointCandidate(const LayoutNode& child) {
  if (!child.IsBox() || child.IsFloating() || child.IsOutOfFlowPositioned()) return false;
  if (!IsVisible(child.style())) return false;
  return static_cast<const BoxLayoutNode&>(child).LogicalHeight() != SubpixelLength();
}

// The nearest box from `box` up with a node of its own (not a pseudo-element's).
const LayoutNode* NearestBoxWithNode(const LayoutNode& box) {
  for (const LayoutNode* n = &box; n != nullptr; n = n->Parent()) {
    const Node* node = n->GetNode();
    if (node != nullptr && !n->IsAnonymous() && !IsPseudoElementNode(*node)) return n;
  }
  return nullptr;
}

// The point in the space of `child`, as its parent passes it on.
SubpixelPoint ChildPoint(const BoxLayoutNode& child, SubpixelPoint point) {
  return point - runtime_base::PhysicalFrameLocation(child);
}

// a * a in whole pixels squared, saturating.
int64_t SquaredPixels(SubpixelLength a) {
  const int64_t raw = a.Raw();
  return raw * raw / 64;
}

}  // namespace

AffinityPosition MakeNodePosition(const LayoutNode& box, int32_t offset, Affinity affinity) {
  Node* node = PositionNodeOf(box);
  if (node == nullptr) return {};
  return {node, offset, affinity};
}

AffinityPosition FirstPositionInOrBefore(Node* node) {
  if (node == nullptr) return {};
  return {node, 0};
}

bool SameEditability(const LayoutNode* ancestor, const LayoutNode& child) {
  if (ancestor == nullptr || ancestor->Parent() == nullptr) return true;
  // The document element's box sits on the view: its editability is the document's.
  if (ancestor->Parent()->IsLayoutView()) return true;
  const Node* ancestor_node = ancestor->GetNode();
  const Node* child_node = child.GetNode();
  if (ancestor_node == nullptr || child_node == nullptr) return true;
  return ancestor_node->IsEditableByStyle() == child_node->IsEditableByStyle();
}

AffinityPosition ChildPositionAcrossEditability(const BlockContainerBox& parent,
                                                const BoxLayoutNode& child, SubpixelPoint point) {
  // A relatively positioned child's location already holds its offset: the point is read where
  // its contents are shown.
  const SubpixelPoint child_point = ChildPoint(child, point);
  Node* child_node = child.GetNode();
  if (child.IsAnonymous() || child_node == nullptr || IsPseudoElementNode(*child_node)) {
    return child.PositionForPoint(child_point);
  }
  if (SameEditability(NearestBoxWithNode(parent), child))
    return child.PositionForPoint(child_point);
  // Content of other editability is not entered: the point takes the place before the child
  // (its start half) or after it.
  // Note: the place is in the child node's own parent, which is the nearest ancestor box's node
  // unless boxes and nodes nest differently (display: contents between them).
  Node* container = child_node->parentNode();
  if (container == nullptr) return child.PositionForPoint(child_point);
  const bool horizontal = parent.IsHorizontal();
  const SubpixelLength half = SubpixelLength::FromRaw(
      (horizontal ? child.FrameRect().width() : child.FrameRect().height()).Raw() / 2);
  const SubpixelLength logical_left = horizontal ? child_point.x() : child_point.y();
  const auto index = static_cast<int32_t>(child_node->NodeIndex());
  if (logical_left < half) return {container, index, Affinity::kDownstream};
  return {container, index + 1, Affinity::kUpstream};
}

AffinityPosition BoxLayoutNode::PositionForPoint(SubpixelPoint point) const {
  // The child whose content box holds the point answers; else the one whose content box lies
  // nearest to it (by squared distance, the earlier of equally near ones).
  const BoxLayoutNode* nearest = nullptr;
  int64_t nearest_distance = 0;
  for (const LayoutNode* n = FirstChild(); n != nullptr; n = n->NextSibling()) {
    if (!n->IsBox() || !IsVisible(n->style())) continue;
    if (n->FirstChild() == nullptr && !n->IsInlineLevel() && !n->IsBlockFlow()) continue;
    const auto& child = static_cast<const BoxLayoutNode&>(*n);
    const SubpixelPoint location = runtime_base::PhysicalFrameLocation(child);
    const SubpixelLength top = child.PaddingTop() + child.BorderTop() + location.y();
    const SubpixelLength bottom = top + child.ContentHeight();
    const SubpixelLength left = child.PaddingLeft() + child.BorderLeft() + location.x();
    const SubpixelLength right = left + child.ContentWidth();
    if (left <= point.x() && point.x() <= right && top <= point.y() && point.y() <= bottom) {
      return child.PositionForPoint(point - location);
    }
    const SubpixelLength dx = point.x() - std::clamp(point.x(), left, right);
    const SubpixelLength dy = point.y() - std::clamp(point.y(), top, bottom);
    const int64_t distance = std::min<int64_t>(SquaredPixels(dx) + SquaredPixels(dy), INT32_MAX);
    if (nearest == nullptr || distance < nearest_distance) {
      nearest = &child;
      nearest_distance = distance;
    }
  }
  if (nearest != nullptr) return nearest->PositionForPoint(ChildPoint(*nearest, point));
  // Without children to search: the first position in or before the box's own node.
  return FirstPositionOfBox(*this);
}

AffinityPosition BoxLayoutNode::EdgePositionOutsideAtomic(SubpixelPoint point) const {
  Node* node = GetNode();
  if (node == nullptr || !HasFlagA(kAtomicInlineLevel)) return {};
  const SubpixelLength logical_left = IsHorizontal() ? point.x() : point.y();
  const SubpixelLength logical_top = IsHorizontal() ? point.y() : point.x();
  if (logical_left < SubpixelLength() || logical_top < SubpixelLength()) {
    return MakeNodePosition(*this, 0);
  }
  if (logical_left >= LogicalWidth() || logical_top >= LogicalHeight()) {
    return MakeNodePosition(*this, node->MaxEditingOffset());
  }
  return {};
}

namespace {

// The node whose offsets a text layout node's text gives, and where that text starts in the
// node's data: a first letter's text is the front of the text node it was cut from, and the rest
// of that text starts after the letter. Null for a node without text or of no node.
Node* OffsetNodeOfText(const LayoutNode* text, int32_t* data_start) {
  *data_start = 0;
  if (text == nullptr || text->layout_text() == nullptr) return nullptr;
  if (Node* whole = TextOfFirstLetter(*text)) return whole;
  Node* node = text->GetNode();
  if (node == nullptr || IsPseudoElementNode(*node)) return nullptr;
  if (text->IsTextNode()) {
    *data_start =
        static_cast<int32_t>(static_cast<const TextLayoutNode*>(text)->first_letter_taken());
  }
  return node;
}

}  // namespace

SubpixelPoint BlockContainerBox::ScrolledContentPoint(SubpixelPoint point) const {
  if (!ClipsOverflow()) return point;
  return point + ScrollOffset();
}

AffinityPosition BlockContainerBox::PositionAtInlineBoxEdge(const runtime_base::TextBox* box,
                                                            bool start) const {
  if (box == nullptr) return {};
  const auto* text = static_cast<const LayoutNode*>(box->node);
  int32_t data_start = 0;
  if (Node* node = OffsetNodeOfText(text, &data_start)) {
    const int32_t collapsed = start ? box->start : box->start + box->length;
    return {node, data_start + text->layout_text()->collapsed().DataOffsetFor(collapsed)};
  }
  Node* own = GetNode();
  if (own == nullptr || IsAnonymous() || IsPseudoElementNode(*own)) return {};
  return {own, start ? 0 : own->MaxEditingOffset()};
}

AffinityPosition BlockContainerBox::PositionForPoint(SubpixelPoint point) const {
  AffinityPosition outside = EdgePositionOutsideAtomic(point);
  if (!outside.IsNull()) return outside;
  // The point among the scrolled contents, along the block direction.
  const SubpixelPoint contents = ScrolledContentPoint(point);
  // Children stand along the block axis where they are placed: from the right in vertical-rl.
  const SubpixelPoint placed = runtime_base::FlipPointForVerticalRl(*this, contents);
  const SubpixelLength block_offset = IsHorizontal() ? placed.y() : placed.x();
  const LayoutNode* last = nullptr;
  for (const LayoutNode* child = LastChild(); child != nullptr; child = child->PreviousSibling()) {
    if (ChildIsPointCandidate(*child)) {
      last = child;
      break;
    }
  }
  if (last == nullptr) return BoxLayoutNode::PositionForPoint(point);
  const auto& last_box = static_cast<const BoxLayoutNode&>(*last);
  // A point level with a child's edge belongs to the child after the edge, which in vertical-rl
  // lies before it.
  const bool flipped = style() != nullptr &&
                       style()->GetWritingMode() == runtime_base::kVerticalRightToLeftWritingMode;
  if (block_offset > last_box.LogicalTop() || (!flipped && block_offset == last_box.LogicalTop())) {
    return ChildPositionAcrossEditability(*this, last_box, contents);
  }
  for (const LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!ChildIsPointCandidate(*child)) continue;
    const auto& box = static_cast<const BoxLayoutNode&>(*child);
    const SubpixelLength bottom = box.LogicalTop() + box.LogicalHeight();
    if (block_offset < bottom || (flipped && block_offset == bottom)) {
      return ChildPositionAcrossEditability(*this, box, contents);
    }
  }
  // No child to take the point: the nearest one, as any box finds it.
  return BoxLayoutNode::PositionForPoint(point);
}

AffinityPosition BlockFlowBox::PositionForPoint(SubpixelPoint point) const {
  if (!ChildrenInline()) return BlockContainerBox::PositionForPoint(point);
  AffinityPosition outside = EdgePositionOutsideAtomic(point);
  if (!outside.IsNull()) return outside;
  // The point as the lines are laid out: along them and across them.
  const SubpixelPoint contents =
      runtime_base::PhysicalPointToLines(*this, ScrolledContentPoint(point));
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
  // Where the frame's editing behaviour moves the caret to a boundary, a point above the first
  // line takes the line's start and one below the last line the end of its last box; else the
  // nearest line answers.
  Document* document = GetDocument();
  const int32_t behavior = document != nullptr ? editing_hooks::EditingBehaviorOf(*document) : 0;
  const bool move_to_boundary = behavior == 1 || behavior == 3;
  if (move_to_boundary && line != nullptr) {
    const runtime_base::RootLineBox* first = nullptr;
    for (const runtime_base::RootLineBox& candidate : lines) {
      if (!candidate.text_boxes.empty()) {
        first = &candidate;
        break;
      }
    }
    if (leaf == nullptr) {
      return PositionAtInlineBoxEdge(runtime_base::InlineBoxLastLeaf(*line), false);
    }
    if (first != nullptr && contents.y() < first->selection_top()) {
      return PositionAtInlineBoxEdge(runtime_base::InlineBoxFirstLeaf(*first), true);
    }
  }
  if (leaf == nullptr && line != nullptr) {
    leaf = runtime_base::NearestLeafAtLineLeft(*line, contents.x());
  }
  if (leaf == nullptr) return FirstPositionOfBox(*this);
  return PositionInLeaf(*line, *leaf, contents);
}

AffinityPosition BlockFlowBox::PositionInLeaf(const runtime_base::RootLineBox& line,
                                              const runtime_base::TextBox& leaf,
                                              SubpixelPoint contents) const {
  const auto* text = static_cast<const LayoutNode*>(leaf.node);
  int32_t data_start = 0;
  Node* node = OffsetNodeOfText(text, &data_start);
  if (node == nullptr) return FirstPositionOfBox(*this);
  const int32_t collapsed_offset = runtime_base::TextBoxOffsetForX(leaf, contents.x());
  AffinityPosition position{
      node, data_start + text->layout_text()->collapsed().DataOffsetFor(collapsed_offset)};
  // The end of a line that wraps is also the start of the next: the caret stays on this line.
  const std::vector<runtime_base::RootLineBox>& lines = line_boxes_.lines();
  if (collapsed_offset == leaf.start + leaf.length && !lines.empty() && &line != &lines.back()) {
    position.affinity = Affinity::kUpstream;
  }
  return position;
}

}  // namespace engine
