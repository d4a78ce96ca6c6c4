/*
 * Places the children of a block container along its block axis while collapsing their vertical
 * margins with each other and with the container's own. The state carries the margin still pending
 * below the last child, with its positive and negative parts apart, while the box's logical height
 * serves as the running position. For one child, EstimateChildTop reads the state left by the
 * previous child, so it has to come before CollapseChildMargins, which replaces that state;
 * ApplyClearance then corrects the result for floats. StoreCollapsedMarginAfter hands what is
 * pending after the last child to the box. Margins that pass through the box's top are stored on
 * the box instead of moving the height.
 */
#include "engine/layout/margin_collapse_state.h"

#include <algorithm>

#include "engine/dom/nodes/document.h"
#include "engine/layout/fragmentation_breaks.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_invalidation.h"

namespace engine {
namespace {

// Collapsing takes the largest positive margin minus the largest negative one, so the two parts
// are kept as separate magnitudes, neither below zero. Margins 30, 10 and -20 give 30 - 20 = 10;
// folding them into one signed number along the way would lose the parts a later margin has to be
// compared with.
SubpixelLength PositivePart(SubpixelLength m) {
  return m > SubpixelLength() ? m : SubpixelLength();
}
SubpixelLength NegativePart(SubpixelLength m) {
  return m < SubpixelLength() ? -m : SubpixelLength();
}

// A child whose writing mode differs from its parent's.
bool IsWritingModeRoot(const BoxLayoutNode& child) {
  const LayoutNode* parent = child.Parent();
  // Without a parent or a style there is nothing to compare, and the child counts as a root.
  if (parent == nullptr || parent->style() == nullptr || child.style() == nullptr) return true;
  return parent->style()->GetWritingMode() != child.style()->GetWritingMode();
}

}  // namespace

MarginCollapseState::MarginCollapseState(BlockFlowBox* box, SubpixelLength before_border_padding,
                                         SubpixelLength after_border_padding)
    : box_(box) {
  // A box that fails this test keeps its children's margins inside, at both edges; the two edge
  // flags below build on it.
  can_collapse_with_children_ =
      !box->EstablishesFormattingContext() && !box->IsLayoutView() && !box->IsFragmentationFlow();
  // Any border or padding at the edge separates the child's margin from the box's, so only exactly
  // zero lets them meet.
  can_collapse_before_with_children_ =
      can_collapse_with_children_ && before_border_padding == SubpixelLength();
  const Length* height = box->style() != nullptr ? &box->StyleLogicalHeight() : nullptr;
  // The after edge also needs an auto height: with a set height, the last child's margin does not
  // end where the box ends. A box without a style has no set height.
  can_collapse_after_with_children_ =
      can_collapse_with_children_ && after_border_padding == SubpixelLength() &&
      (height == nullptr || (height->IsAuto() && height->Value() == 0));
  // Table cells and the body are the containers that drop quirky margins, and they do so in quirks
  // mode only.
  quirk_container_ = box->IsOfKind(kLayoutKindTableCell) || IsBodyElementBox(*box);
  paginated_ = box->PageHeightIsKnown();
  Document* document = box->GetDocument();
  in_quirks_mode_ = document != nullptr && document->InQuirksMode();
  discard_margin_ = can_collapse_before_with_children_ && box->DiscardsBeforeMargin();
  if (can_collapse_before_with_children_ && !discard_margin_) {
    // The box's own before margin starts as the pending one when it can meet the first child's.
    // Otherwise the box's margin stays out of the children's sums.
    positive_margin_ = box->PositiveBeforeMargin();
    negative_margin_ = box->NegativeBeforeMargin();
  }
}

bool MarginCollapseState::ChildHasQuirkyBeforeMargin(const BoxLayoutNode& child) const {
  return box_->ChildHasQuirkyBeforeMargin(child);
}

bool MarginCollapseState::ChildHasQuirkyAfterMargin(const BoxLayoutNode& child) const {
  return box_->ChildHasQuirkyAfterMargin(child);
}

// Gives the child's margins as seen along the box's block axis, whatever the child's own writing
// mode. The results are magnitudes, ready for the max and subtract steps of the callers.
CollapsedMarginSet MarginCollapseState::ChildCollapsedMarginSet(const BoxLayoutNode& child) const {
  CollapsedMarginSet set;
  // Splits two signed margins into the four parts: before -8 and after 12 give {0, 8, 12, 0}.
  auto split = [](SubpixelLength before, SubpixelLength after) {
    return CollapsedMarginSet{PositivePart(before), NegativePart(before), PositivePart(after),
                              NegativePart(after)};
  };
  if (!IsWritingModeRoot(child)) {
    if (child.IsBlockFlow()) {
      // A block stores margins that may already include those of its descendants, with both parts
      // possibly nonzero. Its plain MarginBefore() would give only one signed value.
      const auto& block = static_cast<const BlockFlowBox&>(child);
      set = {block.PositiveBeforeMargin(), block.NegativeBeforeMargin(),
             block.PositiveAfterMargin(), block.NegativeAfterMargin()};
      return set;
    }
    return split(child.MarginBefore(), child.MarginAfter());
  }
  if (child.IsHorizontal() != box_->IsHorizontal()) {
    // The child's block axis is perpendicular to the box's, so its stored before and after parts
    // describe the wrong edges; the physical margins are read in the box's writing mode instead.
    const runtime_base::BoxOutsets& m = child.geometry().margins;
    return split(runtime_base::OutsetsLogicalBefore(m, box_->WritingModeOf()),
                 runtime_base::OutsetsLogicalAfter(m, box_->WritingModeOf()));
  }
  // Same orientation, opposite block direction: before and after swap.
  if (child.IsBlockFlow()) {
    const auto& block = static_cast<const BlockFlowBox&>(child);
    set = {block.PositiveAfterMargin(), block.NegativeAfterMargin(), block.PositiveBeforeMargin(),
           block.NegativeBeforeMargin()};
    return set;
  }
  return split(child.MarginAfter(), child.MarginBefore());
}

bool MarginCollapseState::ChildDiscardsBeforeMargin(const BoxLayoutNode& child) const {
  // No style field selects the discard mode yet; a block's stored flag still counts.
  if (!IsWritingModeRoot(child)) {
    return child.IsBlockFlow() && static_cast<const BlockFlowBox&>(child).DiscardsBeforeMargin();
  }
  // A perpendicular child has its block edges on the other axis, so its flags say nothing about
  // this edge. With the same orientation the directions are opposite, and the child's after edge
  // lies at the box's before edge.
  if (child.IsHorizontal() != box_->IsHorizontal()) return false;
  return child.IsBlockFlow() && static_cast<const BlockFlowBox&>(child).DiscardsAfterMargin();
}

bool MarginCollapseState::ChildDiscardsAfterMargin(const BoxLayoutNode& child) const {
  if (!IsWritingModeRoot(child)) {
    return child.IsBlockFlow() && static_cast<const BlockFlowBox&>(child).DiscardsAfterMargin();
  }
  if (child.IsHorizontal() != box_->IsHorizontal()) return false;
  return child.IsBlockFlow() && static_cast<const BlockFlowBox&>(child).DiscardsBeforeMargin();
}

// Styles carry no margin-collapse mode yet, so no margin is kept separate.
bool MarginCollapseState::ChildKeepsBeforeMarginSeparate(const BoxLayoutNode&) const {
  return false;
}
bool MarginCollapseState::ChildKeepsAfterMarginSeparate(const BoxLayoutNode&) const {
  return false;
}

// Merges the child's margins into the state and returns the child's top in the box. On entry the
// box's logical height ends at the previous content, with the pending margin not yet added; on
// return it includes the margin above a child that has content, but not the child itself.
SubpixelLength MarginCollapseState::CollapseChildMargins(BoxLayoutNode* child, bool self_collapsing,
                                                         bool discard_before, bool discard_after) {
  // The two margins of a self-collapsing child are one margin, so discarding at its after edge
  // discards at its before edge too.
  discard_before = discard_before || (discard_after && self_collapsing);
  CollapsedMarginSet v = ChildCollapsedMarginSet(*child);
  SubpixelLength pos_top = v.positive_before;
  SubpixelLength neg_top = v.negative_before;
  if (self_collapsing) {
    // Nothing separates the before and after margins of such a child, so its after margin also
    // counts at the top.
    pos_top = std::max(pos_top, v.positive_after);
    neg_top = std::max(neg_top, v.negative_after);
  }
  bool top_quirk = ChildHasQuirkyBeforeMargin(*child);
  bool quirks = InQuirksMode();

  if (CanCollapseWithMarginBefore()) {
    if (!discard_before && !discard_margin_) {
      // In quirks mode a quirky margin is dropped at the top of the body or a cell, so it must not
      // enlarge the box's own margin. Otherwise the margin moves out through the box: a box with
      // 10 and a child with 25 end with 25 on the box, and the child stays at its top.
      if (!(quirks && quirk_container_ && top_quirk)) {
        box_->SetBeforeMarginValues(std::max(pos_top, box_->PositiveBeforeMargin()),
                                    std::max(neg_top, box_->NegativeBeforeMargin()));
      }
      if (!determined_margin_before_quirk_) {
        // The first margin that is not quirky and does not sum to zero settles the question for
        // the box; later children cannot turn it back.
        if (!top_quirk && pos_top - neg_top != SubpixelLength()) {
          box_->SetHasMarginBeforeQuirk(false);
          determined_margin_before_quirk_ = true;
        } else if (top_quirk && box_->MarginBefore() == SubpixelLength()) {
          box_->SetHasMarginBeforeQuirk(true);
        }
      }
    } else {
      box_->SetDiscardBeforeMargin(true);
    }
  }
  if (discard_before) {
    // Drops the margin pending from earlier siblings as well. The flag stays set across
    // self-collapsing children until a child with content replaces it below.
    discard_margin_ = true;
    ClearMargin();
  }
  // Has to be set before the height is advanced, as the test there reads it to decide whether the
  // margin at the top is dropped.
  if (quirk_container_ && at_before_side_ && pos_top - neg_top != SubpixelLength()) {
    has_margin_before_quirk_ = top_quirk;
  }

  SubpixelLength before_collapse = box_->LogicalHeight();
  SubpixelLength top = before_collapse;
  LayoutNode* previous_node = child->PreviousSibling();
  BlockFlowBox* previous = nullptr;
  // Floats and positioned boxes do not take part in margin collapsing, so one directly before the
  // child leaves no previous block.
  if (previous_node != nullptr && previous_node->IsBlockFlow() && !previous_node->IsFloating() &&
      !previous_node->IsOutOfFlowPositioned()) {
    previous = static_cast<BlockFlowBox*>(previous_node);
  }
  if (!CanCollapseWithMarginBefore() && previous != nullptr &&
      last_child_self_collapsing_with_clearance_) {
    // After a cleared self-collapsing sibling, ApplyClearance left the height at that sibling's
    // top plus its negative margin. Taking off the positive part gives the point where its margin
    // starts: top 50 with parts 20 and 5 gives 55, then 35. The pending margin, which contains the
    // same 20 and 5, is then added from there and not counted twice.
    box_->SetLogicalHeight(box_->LogicalHeight() -
                           ChildCollapsedMarginSet(*previous).positive_before);
  }

  if (self_collapsing) {
    if (!discard_before && !discard_margin_) {
      SubpixelLength collapsed_pos = std::max(positive_margin_, v.positive_before);
      SubpixelLength collapsed_neg = std::max(negative_margin_, v.negative_before);
      // The height does not move for a self-collapsing child; its margins only join the pending
      // ones. With height 100, pending 10, before 20 and after 30, the child's top is 120 and 30
      // stays pending, so a next sibling without margins starts at 130. The after margin is left
      // out of the child's own top.
      positive_margin_ = std::max(collapsed_pos, v.positive_after);
      negative_margin_ = std::max(collapsed_neg, v.negative_after);
      if (!CanCollapseWithMarginBefore()) {
        top = box_->LogicalHeight() + collapsed_pos - collapsed_neg;
      }
    }
  } else {
    if (ChildKeepsBeforeMarginSeparate(*child)) {
      SubpixelLength pending = CanCollapseWithMarginBefore() ? SubpixelLength() : Margin();
      box_->SetLogicalHeight(box_->LogicalHeight() + pending + box_->ChildBeforeMargin(*child));
      top = box_->LogicalHeight();
    } else if (!discard_before) {
      // At the top of a box that lets margins through, the margin is already on the box, and
      // adding it here would count it twice. Elsewhere the gap is the collapsed one: height 100,
      // pending 20 and a child with parts 30 and 5 give 100 + 30 - 5 = 125.
      if (!at_before_side_ || (!can_collapse_before_with_children_ &&
                               !(quirks && quirk_container_ && has_margin_before_quirk_))) {
        box_->SetLogicalHeight(box_->LogicalHeight() + std::max(positive_margin_, pos_top) -
                               std::max(negative_margin_, neg_top));
        top = box_->LogicalHeight();
      }
    }
    discard_margin_ = discard_after;
    if (discard_after) {
      ClearMargin();
    } else {
      // The child's content separates its margins, so its after margin replaces the pending one
      // instead of being merged with it.
      positive_margin_ = v.positive_after;
      negative_margin_ = v.negative_after;
    }
    // A zero margin leaves the earlier answer about quirkiness in place.
    if (Margin() != SubpixelLength()) has_margin_after_quirk_ = ChildHasQuirkyAfterMargin(*child);
  }

  // A negative margin pulls the child up beside what came before it: the floats of the earlier
  // siblings that reach below its new top now hang out of them into the box.
  if (top < before_collapse) {
    // The height stands at the child's new top only while floats are copied; the saved value is
    // put back after the loop, since later steps build on it.
    const SubpixelLength height = box_->LogicalHeight();
    box_->SetLogicalHeight(top);
    for (LayoutNode* node = previous; node != nullptr && node->IsBlockFlow();
         node = node->PreviousSibling()) {
      auto* sibling = static_cast<BlockFlowBox*>(node);
      const SubpixelLength lowest = sibling->floats_.LowestFloatBottom(kClearBoth);
      // Float bottoms are relative to the sibling, so its top is added: a sibling at 40 with a
      // float down to 80 reaches 120 and hangs past a top of 100. The walk goes from the nearest
      // sibling back and ends at the first one that does not reach below the top.
      if (lowest.IsIndefinite() || box_->ChildLogicalTop(*sibling) + lowest <= top) break;
      box_->CopyOverhangingFloats(sibling);
    }
    box_->SetLogicalHeight(height);
  }
  // The child laid out at its estimate met the floats lower down: beside them now, it lays out
  // again.
  if (previous != nullptr && top < before_collapse && !box_->floats_.empty() &&
      !BlockFlowBox::AvoidsFloats(*child)) {
    const SubpixelLength lowest = box_->floats_.LowestFloatBottom(kClearBoth);
    // A child already marked for layout needs no second mark, trace or paint request.
    if (!lowest.IsIndefinite() && lowest > top && !child->HasFlagA(LayoutNode::kNeedsSelfLayout)) {
      child->SetFlagA(LayoutNode::kNeedsSelfLayout);
      if (LayoutInvalidationTracer tracer = GetLayoutInvalidationTracer()) {
        tracer(*child, layout_reason::kAncestorMarginCollapsing);
      }
      // The mark on the child alone is not enough: its ancestors have to be marked for layout to
      // come down to it.
      child->MarkAncestorsForLayout();
      child->RequestPaintInvalidationWithoutGeometryChange(
          runtime_base::kPaintInvalidationForFlowChange);
    }
  }
  return top;
}

// Moves the child below the floats it clears and returns its new top. The two old values are the
// box's before margin parts from before this child's margins were merged in, so the caller has to
// save them ahead of CollapseChildMargins.
SubpixelLength MarginCollapseState::ApplyClearance(BoxLayoutNode* child,
                                                   SubpixelLength old_positive_before,
                                                   SubpixelLength old_negative_before,
                                                   SubpixelLength top, bool self_collapsing,
                                                   bool discard) {
  const SubpixelLength increase = box_->ClearanceFor(*child, top);
  // Reset before the early return, so that the flag cannot remain from an earlier child when this
  // one needs no clearance.
  last_child_self_collapsing_with_clearance_ = false;
  if (increase <= SubpixelLength()) return top;
  if (self_collapsing) {
    // Its margins collapse with the next sibling's but no longer with the box's after margin;
    // the height goes back to where its own top margin starts, which the next sibling's margin
    // rule takes off again.
    last_child_self_collapsing_with_clearance_ = true;
    discard_margin_ = discard;
    const CollapsedMarginSet v = ChildCollapsedMarginSet(*child);
    if (discard) {
      ClearMargin();
    } else {
      positive_margin_ = std::max(v.positive_before, v.positive_after);
      negative_margin_ = std::max(v.negative_before, v.negative_after);
    }
    can_collapse_after_with_last_child_ = false;
    box_->SetLogicalHeight(box_->ChildLogicalTop(*child) + v.negative_before);
  } else {
    box_->SetLogicalHeight(box_->LogicalHeight() + increase);
  }
  if (CanCollapseWithMarginBefore()) {
    // Clearance separates the child from the box's top, so its margin must not remain merged into
    // the box's before margin. From here on the box is past its before side, and later margins
    // move the height.
    box_->SetBeforeMarginValues(old_positive_before, old_negative_before);
    at_before_side_ = false;
    // No style selects the discard mode of the before edge yet.
    box_->SetDiscardBeforeMargin(false);
  }
  return top + increase;
}

// Estimates the before margin the child will have once its descendants' margins have collapsed
// through its top. The results grow by max at each level, so the caller passes in zeros: a child
// with 10, its first child with 30 and the next one with -5 give 30 and 5, a margin of 25. An
// early return keeps what the outer levels gathered, except on discard, which clears it.
void MarginCollapseState::EstimateChildBeforeMargin(const BlockFlowBox& box, BoxLayoutNode* child,
                                                    SubpixelLength* positive,
                                                    SubpixelLength* negative, bool* discard) {
  // The walk goes down the first children while their top margins collapse through their
  // parents' tops; each step holds the next state, so the depth is bounded by the tree's and each
  // level is visited once.
  const BlockFlowBox* container = &box;
  while (true) {
    // A quirky margin that the quirks container drops is not estimated.
    Document* document = container->GetDocument();
    if (document != nullptr && document->InQuirksMode() &&
        container->ChildHasQuirkyBeforeMargin(*child) &&
        (container->IsOfKind(kLayoutKindTableCell) || IsBodyElementBox(*container))) {
      return;
    }
    if (child->IsBlockFlow() && static_cast<const BlockFlowBox*>(child)->DiscardsBeforeMargin()) {
      *positive = *negative = SubpixelLength();
      *discard = true;
      return;
    }
    const SubpixelLength m = child->MarginBefore();
    *positive = std::max(*positive, PositivePart(m));
    *negative = std::max(*negative, NegativePart(m));
    // Deeper only through a block of blocks in the same writing mode whose top lets its first
    // child's margin through.
    if (!child->IsBlockFlow() || child->ChildrenInline() || IsWritingModeRoot(*child)) return;
    auto* block = static_cast<BlockFlowBox*>(child);
    // A temporary state, built only to ask whether this block's top lets margins through.
    // Constructing it changes nothing on the block.
    const MarginCollapseState inner(block, block->BorderAndPaddingBefore(),
                                    block->BorderAndPaddingAfter());
    if (!inner.can_collapse_before_with_children()) return;
    LayoutNode* first = block->FirstChild();
    // Floats and positioned boxes do not stop margins from meeting, so the first child in flow is
    // the one that counts.
    while (first != nullptr && (first->IsFloating() || first->IsOutOfFlowPositioned())) {
      first = first->NextSibling();
    }
    if (first == nullptr || !first->IsBox()) return;
    auto* grandchild = static_cast<BoxLayoutNode*>(first);
    if (grandchild->NeedsLayout()) {
      // A grandchild that still needs layout may hold old margins, so they are computed here. Its
      // quirk flags are renewed from the style as well, because the next turn of the loop asks
      // about them before it reads the margin.
      BoxLayoutNode::ComputeChildBlockMargins(grandchild);
      if (grandchild->IsBlockFlow() && grandchild->style() != nullptr) {
        auto* inner_block = static_cast<BlockFlowBox*>(grandchild);
        const Length(&margins)[4] = grandchild->style()->box().margins;
        inner_block->SetHasMarginBeforeQuirk(
            (runtime_base::LengthQuadBefore(margins, grandchild->WritingModeOf()).flags() & 1) !=
            0);
        inner_block->SetHasMarginAfterQuirk(
            (runtime_base::LengthQuadAfter(margins, grandchild->WritingModeOf()).flags() & 1) != 0);
      }
    }
    // A cleared child with no top margin of its own may sit lower, below floats: no estimate.
    const uint32_t clear =
        grandchild->style() != nullptr ? grandchild->style()->Bits(2, 13, 2) : kClearNone;
    if (clear != kClearNone && grandchild->MarginBefore() == SubpixelLength()) return;
    // Container and child move down together, so that the quirk test of the next turn asks the
    // child's actual parent.
    container = block;
    child = grandchild;
  }
}

// Predicts the child's top before its margins are collapsed, without changing the pending margin.
// While the child's margin would still pass through the box's top, no margin is added and the
// estimate starts from the plain height.
SubpixelLength MarginCollapseState::EstimateChildTop(BoxLayoutNode* child,
                                                     uint8_t previous_break_after,
                                                     bool at_first_in_flow_child) {
  const SubpixelLength height = box_->LogicalHeight();
  SubpixelLength estimate = height;
  SubpixelLength positive;
  SubpixelLength negative;
  bool discard = false;
  if (!CanCollapseWithMarginBefore()) {
    // A child about to be laid out anew has no collapsed margins yet: they are estimated from
    // its style and its first children's.
    if (child->SelfNeedsLayout()) {
      EstimateChildBeforeMargin(*box_, child, &positive, &negative, &discard);
    } else {
      const CollapsedMarginSet v = ChildCollapsedMarginSet(*child);
      positive = v.positive_before;
      negative = v.negative_before;
      discard = ChildDiscardsBeforeMargin(*child);
    }
    if (!discard) {
      // The same sum as in CollapseChildMargins, so the estimate agrees with the final top when
      // the margins were estimated right: height 100, pending 20 and parts 30 and 5 give 125.
      estimate =
          estimate + std::max(positive_margin_, positive) - std::max(negative_margin_, negative);
    }
  }
  const bool paginated = paginated_;
  if (paginated) {
    // The truncated margin comes back as an offset from the height, not as a position.
    estimate =
        height + box_->TruncateMarginAtPageBoundary(*child, height, estimate, previous_break_after);
  }
  // Below the floats it clears: a cleared child is then laid out once, where it stays.
  estimate = estimate + box_->ClearanceFor(*child, estimate);
  if (!paginated || at_first_in_flow_child) return estimate;
  // A forced break before the child puts it at the top of the next page, below its margin.
  const uint8_t between = JoinBreakValues(previous_break_after, child->BreakBefore());
  if (IsForcedBreakValue(between)) {
    // The break is taken from the height without margins, and only the child's own margin is added
    // after it; the pending margin of the previous sibling is left out. A break that leads to 800
    // with parts 20 and 5 gives 815. The larger value wins, so clearance already in the estimate
    // is not undone.
    SubpixelLength forced = box_->HonourForcedBreak(height, between);
    if (!discard) forced = forced + positive - negative;
    return std::max(estimate, forced);
  }
  if (child->BreakabilityInFlow() != BoxLayoutNode::kBreaksAllowed)
    estimate = box_->PushUnsplittableChild(*child, estimate);
  return estimate;
}

void MarginCollapseState::StoreCollapsedMarginAfter() {
  // While margins still collapse with the box's top, they are already in its before margin, and
  // storing them again at the after edge would count them twice.
  if (!CanCollapseWithMarginAfter() || CanCollapseWithMarginBefore()) return;
  if (discard_margin_) {
    box_->SetDiscardAfterMargin(true);
    return;
  }
  // The box's own after margin collapses with what the last child left pending: 10 on the box and
  // 25 pending give 25.
  box_->SetAfterMarginValues(std::max(box_->PositiveAfterMargin(), positive_margin_),
                             std::max(box_->NegativeAfterMargin(), negative_margin_));
  if (!has_margin_after_quirk_) {
    // One margin that is not quirky makes the result not quirky. A quirky one marks the box only
    // if the box has no after margin of its own.
    box_->SetHasMarginAfterQuirk(false);
  } else if (box_->MarginAfter() == SubpixelLength()) {
    box_->SetHasMarginAfterQuirk(true);
  }
}

}  // namespace engine
