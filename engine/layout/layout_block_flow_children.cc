// The block children of a block-flow box: each in turn gets its block position from the collapsed
// margins, is laid out, placed in the inline direction and grows the box (CSS 2.1 9.4.1 and
// 8.3.1). Floats are placed on their side and clearance moves a child below them; out-of-flow
// children are left to the block they are placed against; relatively positioned children move
// by their offsets once placed. Laid out into pages, forced breaks and children that may not
// be broken move to the next page, and a margin that reaches past a page boundary ends there.

#include <algorithm>

#include "base/check/check.h"
#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/layout/column_flow_box.h"
#include "engine/layout/fragmentation_breaks.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/margin_collapse_state.h"

namespace engine {

namespace {

// The top an out-of-flow child would have had in the flow: below the margin pending so far,
// unless that margin may still collapse through the block's top.
SubpixelLength StaticTopInFlow(const MarginCollapseState& margins, SubpixelLength height) {
  return margins.CanCollapseWithMarginBefore() ? height : height + margins.Margin();
}

// Whether `child`'s display was inline-level before leaving the flow made it a block.
bool WasInlineLevelBeforeLeavingTheFlow(const BoxLayoutNode& child) {
  if (child.style() == nullptr) return false;
  switch (CascadedDisplayKind(*child.style())) {
    case kDisplayInline:
    case kDisplayInlineBlock:
    case kDisplayInlineTable:
    case kDisplayInlineBox:
    case kDisplayInlineFlex:
    case kDisplayInlineGrid:
      return true;
    default:
      return false;
  }
}

// A child whose writing mode differs from its parent's.
bool IsWritingModeRootChild(const BoxLayoutNode& child) {
  const LayoutNode* parent = child.Parent();
  if (parent == nullptr || parent->style() == nullptr || child.style() == nullptr) return true;
  return parent->style()->GetWritingMode() != child.style()->GetWritingMode();
}

}  // namespace

struct BlockFlowBox::BlockChildrenPass {
  MarginCollapseState margins;
  // The lowest bottom of the floats inside the block children so far, in this block's space.
  SubpixelLength previous_float_bottom = SubpixelLength();
  bool at_first_in_flow_child = true;
  // The break-after value of the last in-flow child.
  uint8_t previous_break_after = kBreakAuto;
  // Inside a column flow: the flow's state before the current child was first laid out, given
  // back whenever the child is laid out again.
  ColumnFlowBox* column_flow = nullptr;
  SubpixelLength column_state = SubpixelLength();
};

void BlockFlowBox::RunChildrenLoop(bool relayout_children, SubpixelLength before_edge,
                                   SubpixelLength after_edge, const BoxLayoutNode* caption) {
  BlockChildrenPass pass{MarginCollapseState(this, before_edge, after_edge)};
  // The column flow is laid out first, in its columns; the loop leaves it alone.
  const BoxLayoutNode* excluded = LayOutColumnFlowFirst(relayout_children);
  pass.column_flow = EnclosingColumnFlow(*this);
  if (pass.column_flow == nullptr && IsFragmentationFlow() && !IsPagedFlow()) {
    pass.column_flow = static_cast<ColumnFlowBox*>(this);
  }
  BoxLayoutNode* last_normal_flow_child = nullptr;
  LayoutNode* next = FirstChild();
  while (next != nullptr) {
    KILN_CHECK(next->IsBox(), "the children of a block with block children are boxes");
    auto* child = static_cast<BoxLayoutNode*>(next);
    next = child->NextSibling();
    if (child == excluded || child == caption) continue;
    if (!child->may_need_paint_invalidation()) child->MarkMayNeedPaintInvalidation();
    // Out of the flow: an out-of-flow child keeps where it would have been and is laid out by
    // the block it is placed against; a float is placed on its side at the current height.
    if (child->IsOutOfFlowPositioned()) {
      ComputeChildBlockMargins(child);
      SetOutOfFlowStaticPosition(child, pass);
      continue;
    }
    if (child->IsFloating()) {
      if (relayout_children) child->SetFlagA(kNormalChildNeedsLayout | kPreferredWidthsDirty);
      LayOutFloatingChild(child);
      PlaceFloatAtCurrentHeight(child, pass.margins, pass.previous_break_after);
      continue;
    }
    PrepareChildDirtyBits(relayout_children, child);
    if (pass.column_flow == this && child->IsColumnSpanAll()) {
      LayOutColumnSpanner(child, pass);
      pass.previous_break_after = kBreakAuto;
      pass.at_first_in_flow_child = false;
      continue;
    }
    ChildLayoutStep(child, pass);
    pass.previous_break_after = child->BreakAfter();
    pass.at_first_in_flow_child = false;
    last_normal_flow_child = child;
  }
  FinishAfterEdge(last_normal_flow_child, before_edge, after_edge, pass);
}

void BlockFlowBox::ChildLayoutStep(BoxLayoutNode* child, BlockChildrenPass& pass) {
  MarginCollapseState& margins = pass.margins;
  ComputeChildBlockMargins(child);
  if (pass.column_flow != nullptr) pass.column_state = pass.column_flow->SaveColumnState();
  const bool paginated = margins.paginated();
  SubpixelLength estimate =
      margins.EstimateChildTop(child, pass.previous_break_after, pass.at_first_in_flow_child);
  PlaceAndLayOutChild(child, estimate, pass);
  // Laid out, a block child knows the break values its own children hand up to it.
  if (paginated) {
    child->SetPaginationStrut(SubpixelLength());
    ApplyBreakBeforeChild(child, pass);
  }

  bool self_collapsing =
      child->IsBlockFlow() && static_cast<BlockFlowBox*>(child)->IsSelfCollapsing();
  bool discard_before = margins.ChildDiscardsBeforeMargin(*child);
  bool discard_after = margins.ChildDiscardsAfterMargin(*child);
  const SubpixelLength old_positive_before = PositiveBeforeMargin();
  const SubpixelLength old_negative_before = NegativeBeforeMargin();
  const SubpixelLength before_collapse = LogicalHeight();
  SubpixelLength new_top =
      margins.CollapseChildMargins(child, self_collapsing, discard_before, discard_after);
  // A margin that reaches past a page boundary ends there: the child starts the next page.
  if (paginated) {
    const SubpixelLength truncated =
        before_collapse +
        TruncateMarginAtPageBoundary(*child, before_collapse, new_top, pass.previous_break_after);
    SetLogicalHeight(LogicalHeight() + (truncated - new_top));
    new_top = truncated;
  }

  // Clearance puts the child below the floats its clear value names, or where a box that avoids
  // floats fits beside them; its top margin then no longer collapses with what came before.
  new_top =
      margins.ApplyClearance(child, old_positive_before, old_negative_before, new_top,
                             self_collapsing, discard_before || (discard_after && self_collapsing));
  FloatSet::Room room;
  PrepareToAvoidFloats(child, new_top, &room);

  // A wrong estimate (the collapsed margins differ from it) lays the child out at its real top.
  if (new_top != estimate || child->NeedsLayout()) PlaceAndLayOutChild(child, new_top, pass);

  // Laid out into pages: the child moves down when it may not be broken and crosses a page
  // boundary, or when its first lines ask for it; it is laid out again at its new top.
  if (paginated) {
    const SubpixelLength paginated_top =
        PaginateBlockChild(new_top, child, pass, margins.at_before_side());
    if (paginated_top != new_top) PlaceAndLayOutChild(child, paginated_top, pass);
  }

  if (!self_collapsing) {
    if (!margins.can_collapse_after_with_last_child()) {
      margins.set_can_collapse_after_with_last_child(true);
    }
    if (margins.at_before_side()) margins.set_at_before_side(false);
  }
  PlaceChildInline(child);
  ShiftBesideFloats(child, room);
  SetLogicalHeight(LogicalHeight() + ChildLogicalHeight(*child));
  if (margins.ChildKeepsAfterMarginSeparate(*child)) {
    SetLogicalHeight(LogicalHeight() + ChildAfterMargin(*child));
    margins.ClearMargin();
  }
  CopyOverhangingFloats(child);
  if (paginated) UpdateChildFragmentationInfo(*child);
  if (paginated && child->IsBlockFlow()) {
    const SubpixelLength forced = static_cast<BlockFlowBox*>(child)->FirstForcedBreakOffset();
    if (forced != SubpixelLength()) SetFirstForcedBreakOffset(new_top + forced);
  }
  // A relatively positioned child moves from where the flow put it; what follows does not.
  const runtime_base::SubpixelPoint offset = OffsetInOwnSpace(child->RelativeOffset());
  if (offset != runtime_base::SubpixelPoint()) {
    child->geometry().frame_rect.location = child->FrameRect().location + offset;
  }
}

void BlockFlowBox::LayOutColumnSpanner(BoxLayoutNode* child, BlockChildrenPass& pass) {
  MarginCollapseState& margins = pass.margins;
  ComputeChildBlockMargins(child);
  // The margin pending above ends the column set; the spanner's own margins do not collapse
  // with what is in the columns.
  SetLogicalHeight(LogicalHeight() + margins.Margin());
  margins.ClearMargin();
  margins.set_at_before_side(false);
  SkipColumnSpanner(pass.column_flow, child, LogicalHeight());
  const BlockFlowBox* container =
      pass.column_flow->Parent() != nullptr && pass.column_flow->Parent()->IsBlockFlow()
          ? static_cast<const BlockFlowBox*>(pass.column_flow->Parent())
          : nullptr;
  const SubpixelLength across =
      container != nullptr ? container->ContentLogicalWidth() : PassContentLogicalWidth();
  BoxExtraData& data = child->EnsureRareData();
  if ((data.override_flags & 1) == 0 ||
      data.override_containing_block_content_logical_width != across) {
    data.override_flags |= 1;
    data.override_containing_block_content_logical_width = across;
    child->SetFlagA(kNeedsSelfLayout);
  }
  PlaceAndLayOutChild(child, LogicalHeight() + ChildBeforeMargin(*child), pass);
  PlaceChildInline(child);
  SetLogicalHeight(ChildLogicalTop(*child) + ChildLogicalHeight(*child) + ChildAfterMargin(*child));
  pass.column_flow->EndColumnSpanner(LogicalHeight());
}

void BlockFlowBox::ApplyBreakBeforeChild(BoxLayoutNode* child, BlockChildrenPass& pass) {
  if (pass.at_first_in_flow_child) {
    // The first child's break-before belongs to the block.
    SetBreakBefore(JoinBreakValues(BreakBefore(), child->BreakBefore()));
    return;
  }
  const uint8_t between = JoinBreakValues(pass.previous_break_after, child->BreakBefore());
  if (!IsForcedBreakValue(between)) return;
  pass.margins.ClearMargin();
  const SubpixelLength old_height = LogicalHeight();
  const SubpixelLength new_top = HonourForcedBreak(old_height, between);
  SetLogicalHeight(new_top);
  child->SetPaginationStrut(new_top - old_height);
}

SubpixelLength BlockFlowBox::PaginateBlockChild(SubpixelLength top, BoxLayoutNode* child,
                                                BlockChildrenPass& pass, bool at_before_side) {
  const SubpixelLength content_strut =
      child->IsBlockFlow() ? static_cast<BlockFlowBox*>(child)->ChildPaginationStrut()
                           : SubpixelLength();
  const SubpixelLength with_content = top + content_strut;
  const SubpixelLength after_unsplittable =
      child->BreakabilityInFlow() != kBreaksAllowed ? PushUnsplittableChild(*child, top) : top;
  const SubpixelLength previous = child->PaginationStrut();
  const SubpixelLength strut = std::max(with_content, after_unsplittable) - top + previous;
  SubpixelLength new_top = top;
  if (strut != SubpixelLength()) {
    bool can_break = !pass.at_first_in_flow_child || !at_before_side;
    if (!can_break && child->BreakabilityInFlow() == kBreaksForbidden && !AcceptsChildStrut())
      can_break = true;
    if (can_break) {
      child->SetPaginationStrut(strut);
      new_top = top + strut - previous;
    } else {
      // The block moves instead, with this child at its top.
      if (AcceptsChildStrut()) {
        SetChildPaginationStrut(strut + top);
        if (child->IsBlockFlow()) {
          static_cast<BlockFlowBox*>(child)->SetChildPaginationStrut(SubpixelLength());
        }
      }
      child->SetPaginationStrut(SubpixelLength());
    }
  }
  SetLogicalHeight(LogicalHeight() + (new_top - top));
  return new_top;
}

void BlockFlowBox::SetOutOfFlowStaticPosition(BoxLayoutNode* child, BlockChildrenPass& pass) {
  // Laid out into pages, a forced break after the child before it puts it on the next page.
  const SubpixelLength top = PageHeightIsKnown()
                                 ? HonourForcedBreak(LogicalHeight(), pass.previous_break_after)
                                 : LogicalHeight();
  // An inline-level box (before it left the flow) starts where a line at its top would: beside
  // the floats there. A block-level one starts at the content edge.
  SubpixelLength start;
  if (WasInlineLevelBeforeLeavingTheFlow(*child)) {
    start = IsLeftToRight() ? LineLeftEdge(top, false, SubpixelLength())
                            : LineRightEdge(top, false, SubpixelLength());
  } else {
    start = IsLeftToRight() ? PassContentLeft() : PassContentRightEdge();
  }
  RegisterOutOfFlowChild(child, {start, StaticTopInFlow(pass.margins, top)});
}

void BlockFlowBox::PlaceFloatAtCurrentHeight(BoxLayoutNode* child,
                                             const MarginCollapseState& margins,
                                             uint8_t previous_break_after) {
  // Below the margin pending from the child before it, unless that margin may still collapse
  // through the block's top (it then lies outside the block). Laid out into pages, a forced
  // break after the child before it puts it on the next page.
  SubpixelLength top = StaticTopInFlow(margins, LogicalHeight());
  if (PageHeightIsKnown()) top = HonourForcedBreak(top, previous_break_after);
  PositionFloat(child, top);
}

bool BlockFlowBox::PlaceAndLayOutChild(BoxLayoutNode* child, SubpixelLength new_top,
                                       BlockChildrenPass& pass) {
  // What the child's last layout told the column flow goes: it is laid out again.
  if (pass.column_flow != nullptr) pass.column_flow->RestoreColumnState(pass.column_state);
  if (child->IsBlockFlow()) {
    auto* block = static_cast<BlockFlowBox*>(child);
    if (!block->floats_.empty() || !floats_.empty()) {
      MarkFloatDescendantsIfMoved(block, new_top, pass.previous_float_bottom);
    }
    // The floats inside the child reach the children after it, however the margins place them.
    const SubpixelLength lowest = block->floats_.LowestFloatBottom(kClearBoth);
    if (!IsWritingModeRootChild(*child) && !lowest.IsIndefinite()) {
      pass.previous_float_bottom =
          std::max(pass.previous_float_bottom, ChildLogicalTop(*child) + lowest);
    }
  }
  const bool moved = ChildLogicalTop(*child) != new_top;
  SetChildLogicalTop(child, new_top);
  Document* document = GetDocument();
  KILN_CHECK(document != nullptr && document->lifecycle_state() == kLifecycleLayoutRunning,
             "block children are laid out only while the document is in layout");
  // A box that narrows beside floats meets other floats at its new place.
  // Laid out into pages, one that meets the page boundaries elsewhere lays out again too.
  if (!child->NeedsLayout()) {
    if (moved && child->NarrowsBesideFloats()) {
      child->SetFlagA(kNormalChildNeedsLayout);
    } else if (pass.margins.paginated()) {
      MarkChildForPageRelayout(*child, this);
    }
  }
  bool needed_layout = child->NeedsLayout();
  if (needed_layout) {
    child->Layout();
    if (pass.margins.paginated()) UpdateChildFragmentationInfo(*child);
  }
  KILN_CHECK(!child->NeedsLayout(), "a block child still needs layout after its layout");
  return needed_layout;
}

void BlockFlowBox::MarkFloatDescendantsIfMoved(BlockFlowBox* child, SubpixelLength new_top,
                                               SubpixelLength previous_float_bottom) {
  const bool avoids_floats = AvoidsFloats(*child);
  bool mark = false;
  // Moved with floats inside it: they meet its content elsewhere.
  if (new_top != ChildLogicalTop(*child) && !avoids_floats && !child->floats_.empty()) mark = true;
  // At no real place (the top saturated): nothing of its last layout holds.
  if (new_top == SubpixelLength::Max() || new_top == SubpixelLength::Min()) mark = true;
  // Floats of this block or of the children before it reach down beside it.
  if (!avoids_floats || child->NarrowsBesideFloats()) {
    SubpixelLength lowest = floats_.LowestFloatBottom(kClearBoth);
    lowest =
        lowest.IsIndefinite() ? previous_float_bottom : std::max(lowest, previous_float_bottom);
    if (lowest > new_top) mark = true;
  }
  if (mark) child->MarkFloatDescendantsForLayout(nullptr, /*in_layout=*/true);
}

void BlockFlowBox::SetChildLogicalTop(BoxLayoutNode* child, SubpixelLength top) {
  const bool moves = ChildLogicalTop(*child) != top;
  // This block's block axis is the inline axis of a child whose lines run across its own.
  if (child->IsHorizontal() == IsHorizontal()) {
    child->SetLogicalTop(top);
  } else {
    child->SetLogicalLeft(top);
  }
  if (moves && !child->NeedsLayout()) child->MarkForPaintInvalidation();
}

void BlockFlowBox::SetChildLogicalLeft(BoxLayoutNode* child, SubpixelLength left) {
  const bool moves = ChildLogicalLeft(*child) != left;
  if (child->IsHorizontal() == IsHorizontal()) {
    child->SetLogicalLeft(left);
  } else {
    child->SetLogicalTop(left);
  }
  if (moves && !child->NeedsLayout()) child->MarkForPaintInvalidation();
}

SubpixelLength BlockFlowBox::ChildBeforeMargin(const BoxLayoutNode& child) const {
  return runtime_base::OutsetsLogicalBefore(child.geometry().margins, WritingModeOf());
}

SubpixelLength BlockFlowBox::ChildAfterMargin(const BoxLayoutNode& child) const {
  return runtime_base::OutsetsLogicalAfter(child.geometry().margins, WritingModeOf());
}

SubpixelLength BlockFlowBox::ChildStartMargin(const BoxLayoutNode& child) const {
  return child.MarginStartInStyle(style());
}

void BlockFlowBox::PlaceChildInline(BoxLayoutNode* child) {
  SubpixelLength start = PassContentStart();
  SubpixelLength total_available = PassBorderBoxLogicalWidth();
  SubpixelLength position = start + ChildStartMargin(*child);
  if (!IsLeftToRight()) position = total_available - position - ChildLogicalWidth(*child);
  SetChildLogicalLeft(child, position);
}

void BlockFlowBox::FinishAfterEdge(BoxLayoutNode* last_child, SubpixelLength before_edge,
                                   SubpixelLength after_edge, BlockChildrenPass& pass) {
  MarginCollapseState& margins = pass.margins;
  margins.set_at_after_side(true);
  if (last_child != nullptr && margins.last_child_self_collapsing_with_clearance()) {
    SetLogicalHeight(LogicalHeight() -
                     margins.ChildCollapsedMarginSet(*last_child).positive_before);
  }
  if (margins.can_collapse_after_with_children() && !margins.can_collapse_after_with_last_child()) {
    margins.clear_can_collapse_after_with_children();
  }
  Document* document = GetDocument();
  bool quirky = document != nullptr && document->InQuirksMode() && margins.quirk_container() &&
                margins.has_margin_after_quirk();
  if (!margins.discard_margin() && !margins.CanCollapseWithMarginAfter() &&
      !margins.CanCollapseWithMarginBefore() && !quirky) {
    SetLogicalHeight(LogicalHeight() + margins.Margin());
  }
  SetLogicalHeight(std::max(LogicalHeight() + after_edge, before_edge + after_edge));
  margins.StoreCollapsedMarginAfter();
  // The last child's break-after applies after this block too.
  if (last_child != nullptr && PageHeightIsKnown()) {
    SetBreakAfter(JoinBreakValues(BreakAfter(), last_child->BreakAfter()));
  }
}

}  // namespace engine
