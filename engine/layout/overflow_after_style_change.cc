// Overflow worked out again after a style change that laid nothing out. A change to a block's
// shadows, outline or border image moves no box, but changes how far the block paints beyond its
// border box, and so the ink overflow of the block and of the blocks above it. The style change
// marks the block (bit 5) and the path to the root (bit 6); the walk here follows the marks down
// from the root, rebuilds each marked block's overflow from what its children and lines hold now,
// and tells the parent whether it must rebuild its own too.

#include "engine/css/computed/style_flags.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {
namespace {

constexpr uint32_t kOverflowRecalcBits =
    LayoutNode::kSelfNeedsOverflowRecalc | LayoutNode::kChildNeedsOverflowRecalc;

bool RefreshNodeOverflow(LayoutNode& node);

// A node whose overflow this layout keeps no record of (an inline box, a replaced box, a box of
// another kind) passes the walk on to what it holds; what changed there stays inside the blocks
// that keep records, so its own parent has nothing to rebuild.
void RefreshDescendantsOverflow(LayoutNode& node) {
  node.SetFlagA(kOverflowRecalcBits, false);
  for (LayoutNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->NeedsOverflowRecalc()) RefreshNodeOverflow(*child);
  }
}

// Whether `node`'s overflow, worked out again, reaches its parent's.
bool RefreshNodeOverflow(LayoutNode& node) {
  if (node.IsBlockContainer())
    return static_cast<BlockContainerBox&>(node).RefreshOverflowForStyle();
  RefreshDescendantsOverflow(node);
  return false;
}

}  // namespace

bool BlockContainerBox::RefreshOverflowForStyle() {
  // 1. The children first: what they paint now is what this block's overflow holds.
  bool children_changed = false;
  if (HasFlagA(kChildNeedsOverflowRecalc)) children_changed = RefreshChildOverflowForStyle();
  // 2. Nothing of this block changed and nothing below it reaches it.
  if (!HasFlagA(kSelfNeedsOverflowRecalc) && !children_changed) return false;
  SetFlagA(kSelfNeedsOverflowRecalc, false);
  // 3. A block waiting for layout rebuilds its overflow when it is laid out.
  if (NeedsLayout()) return false;
  // 4. The overflow from the children, lines and positioned boxes as they are now.
  const SubpixelRect old_ink = InkOverflowForParent();
  // The client area ended where the last layout left it; a box that never kept that edge reads
  // it from its present size, which the style change left alone.
  const BoxOverflowRecord* record = overflow_record();
  SubpixelLength client_after_edge;
  if (record != nullptr) client_after_edge = record->layout_client_after_edge;
  if (record == nullptr || client_after_edge == SubpixelLength()) {
    client_after_edge = ClientAreaLogicalBottom();
  }
  ComputeBoxOverflow(client_after_edge, /*recompute_floats=*/true);
  if (!ClipsOverflow()) return true;
  // A clipping block keeps what it holds to its scrollable area, whose offset stays in the new
  // range. Note: what the block itself paints beyond its border box (its own shadow or outline)
  // still reaches its parent's ink overflow, so a change there is passed up too.
  UpdateScrollableAreaAfterLayout();
  const SubpixelRect new_ink = InkOverflowForParent();
  return !(old_ink == new_ink);
}

bool BlockContainerBox::RefreshChildOverflowForStyle() {
  SetFlagA(kChildNeedsOverflowRecalc, false);
  bool changed = false;
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    // Out-of-flow children are reached through the set of the block they are placed against.
    if (child->IsOutOfFlowPositioned() || !child->NeedsOverflowRecalc()) continue;
    if (RefreshNodeOverflow(*child)) changed = true;
  }
  if (RefreshOutOfFlowOverflowForStyle()) changed = true;
  return changed;
}

bool BlockContainerBox::RefreshOutOfFlowOverflowForStyle() {
  const TrackedBoxSet* boxes = OutOfFlowDescendants();
  if (boxes == nullptr) return false;
  bool changed = false;
  for (BoxLayoutNode* box : *boxes) {
    if (!box->NeedsOverflowRecalc() || !box->IsDescendantOf(this)) continue;
    const bool reaches = RefreshNodeOverflow(*box);
    const bool fixed = box->style() != nullptr && PositionKind(*box->style()) == kPositionFixed;
    if (reaches && !fixed) changed = true;
  }
  return changed;
}

bool BlockFlowBox::RefreshChildOverflowForStyle() {
  if (!ChildrenInline()) return BlockContainerBox::RefreshChildOverflowForStyle();
  SetFlagA(kChildNeedsOverflowRecalc, false);
  bool changed = RefreshInlineChildrenOverflow();
  if (RefreshOutOfFlowOverflowForStyle()) changed = true;
  return changed;
}

bool BlockFlowBox::RefreshInlineChildrenOverflow() {
  bool changed = false;
  for (LayoutNode* node = FirstChild(); node != nullptr;) {
    if (!node->IsBox()) {
      // An inline box or a text: the walk goes through it, clearing the mark that led here.
      node->SetFlagA(kOverflowRecalcBits, false);
      node = static_cast<LayoutNode*>(node->NextInPreOrder(this));
      continue;
    }
    // An atomic inline-level box or a float sits on the lines; an out-of-flow box is reached
    // through its containing block's set.
    if (!node->IsOutOfFlowPositioned() && node->NeedsOverflowRecalc() &&
        RefreshNodeOverflow(*node)) {
      // Note: a line keeps no overflow of its own here (the block's rebuild reads the boxes on
      // it), so the lines holding the box have nothing to work out again.
      changed = true;
    }
    node = static_cast<LayoutNode*>(node->NextInPreOrderAfterChildren(this));
  }
  return changed;
}

}  // namespace engine
