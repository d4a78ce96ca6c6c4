// Boxes laid out into pages: which break values a box honours, the page geometry a block sees
// (every page one height, from the layout view while the document is paginated), and where
// forced breaks and boxes that may not be broken move content. Column break values are honoured
// only inside a column fragmentation flow.

#include <algorithm>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/layout/fragmentation_breaks.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

// Zero stands for "not paginated" throughout, including for a node with no layout view, so callers
// compare with zero before using the height.
SubpixelLength PageHeightOf(const LayoutNode& node) {
  const LayoutView* view = LayoutViewOf(node);
  return view != nullptr ? view->page_logical_height() : SubpixelLength();
}

}  // namespace

// --- Break values ---

bool BoxLayoutNode::BreakBetweenIsControllable(uint8_t value) const {
  if (value == kBreakAuto) return true;
  // Only in-flow, block-level boxes can take a break before or after them.
  if (IsInlineLevel() || IsFloating() || IsOutOfFlowPositioned()) return false;
  const BlockContainerBox* cb = ContainingBlock();
  if (cb == nullptr || !cb->IsBlockFlow()) return false;
  const bool paginated = PageHeightOf(*this) != SubpixelLength();
  if (!paginated && EnclosingFragmentationFlow() == nullptr) return false;
  const bool column_value = IsColumnBreakValue(value);
  // The nearest fragmentation context up the containing-block chain decides: a paged flow
  // honours every value but the column ones, a column flow the column ones (others look further
  // up); a floating or out-of-flow block keeps its content in one piece.
  for (const BlockContainerBox* block = cb; !block->IsLayoutView();) {
    if (block->IsFragmentationFlow()) {
      if (value == kBreakAvoid) return true;
      if (block->IsPagedFlow()) return !column_value;
      // A page break value in a column flow falls through to the next container. In a paginated
      // document with no paged flow or out-of-flow block on the way, it reaches the layout view
      // and is honoured there.
      if (column_value) return true;
    } else if (block->IsFloating() || block->IsOutOfFlowPositioned()) {
      return false;
    }
    block = block->ContainingBlock();
    // Must come before the loop condition, which dereferences the block; a chain that ends without
    // a layout view honours nothing.
    if (block == nullptr) return false;
  }
  return paginated && !column_value;
}

// Tests run from the narrowest value to the widest: avoid-column looks only at the nearest flow,
// plain avoid accepts any flow, and whatever is left needs pages.
bool BoxLayoutNode::BreakInsideIsControllable(uint8_t value) const {
  if (value == kBreakInsideAuto) return true;
  const LayoutNode* flow = EnclosingFragmentationFlow();
  if (value == kBreakInsideAvoidColumn) return flow != nullptr && !flow->IsPagedFlow();
  if (value == kBreakInsideAvoid && flow != nullptr) return true;
  if (PageHeightOf(*this) != SubpixelLength()) return true;
  // Without a page height, a paged flow further out can still honour the value. With no enclosing
  // flow the loop does not run and the answer is false.
  for (const LayoutNode* node = flow; node != nullptr;) {
    if (node->IsFragmentationFlow() && node->IsPagedFlow()) return true;
    node = node->IsBox() ? static_cast<const BoxLayoutNode*>(node)->ContainingBlock() : nullptr;
  }
  return false;
}

uint8_t BoxLayoutNode::BreakBefore() const {
  if (style() == nullptr) return kBreakAuto;
  // break-before, word 1 bits 9-12. A value that is not honoured here reads as auto, so callers
  // need not check again.
  const uint8_t value = static_cast<uint8_t>(style()->Bits(1, 9, 4));
  return BreakBetweenIsControllable(value) ? value : uint8_t{kBreakAuto};
}

uint8_t BoxLayoutNode::BreakAfter() const {
  if (style() == nullptr) return kBreakAuto;
  // break-after, word 1 bits 5-8.
  const uint8_t value = static_cast<uint8_t>(style()->Bits(1, 5, 4));
  return BreakBetweenIsControllable(value) ? value : uint8_t{kBreakAuto};
}

// Distance from the top of the first page, found by adding logical tops up to the layout view: a
// box at 30 inside a block at 200 gives 230. It relies on the containing blocks already having
// their positions.
SubpixelLength BoxLayoutNode::PageLogicalOffset() const {
  if (PageHeightOf(*this) == SubpixelLength()) return SubpixelLength();
  SubpixelLength offset;
  for (const BoxLayoutNode* box = this; box != nullptr && !box->IsLayoutView();
       box = box->ContainingBlock()) {
    offset += box->LogicalTop();
  }
  return offset;
}

// The forbidding tests come first and win over break-inside, which can only turn allowed into
// avoided.
BoxLayoutNode::BreakInsidePolicy BoxLayoutNode::BreakabilityInFlow() const {
  if ((IsInlineLevel() && HasFlagA(kAtomicInlineLevel)) || TreatAsReplaced() ||
      IsUnsplittableScroller()) {
    return kBreaksForbidden;
  }
  if (style() == nullptr) return kBreaksAllowed;
  const LayoutNode* parent = Parent();
  // With a different writing mode from its parent, the box stacks its lines along another axis
  // than the one being broken.
  if (parent != nullptr && parent->style() != nullptr &&
      parent->style()->IsHorizontalWritingMode() != style()->IsHorizontalWritingMode()) {
    return kBreaksForbidden;
  }
  if (IsOutOfFlowPositioned() && PositionKind(*style()) == kPositionFixed)
    return kBreaksForbidden;
  // break-inside, word 2 bits 9-10.
  const uint8_t inside = static_cast<uint8_t>(style()->Bits(2, 9, 2));
  if (inside == kBreakInsideAuto || !BreakInsideIsControllable(inside)) return kBreaksAllowed;
  return kBreaksAvoided;
}

// A scroller stays whole only if it scrolls along the block axis and its height is limited by a
// height, a maximum or a positive minimum. With an automatic height and no limits it may be split.
bool BoxLayoutNode::IsUnsplittableScroller() const {
  if (!(IsHorizontal() ? ScrollsVertically() : ScrollsHorizontally())) return false;
  const LayoutView* view = LayoutViewOf(*this);
  if (view != nullptr && view->has_printing_logical_size()) return false;
  const auto intrinsic_or_auto = [](const Length& length) {
    switch (length.type()) {
      case runtime_base::LengthType::kAuto:
      case runtime_base::LengthType::kMinContent:
      case runtime_base::LengthType::kMaxContent:
      case runtime_base::LengthType::kFillAvailable:
      case runtime_base::LengthType::kFitContent:
        return true;
      default:
        return false;
    }
  };
  // Percentages and calculated lengths limit the box only when there is a definite height to
  // resolve them against. This check applies to the maximum and minimum, not to the height itself.
  const auto resolves = [this](const Length& length) {
    return !(length.IsPercent() || length.IsCalculated()) || CanResolvePercentHeight();
  };
  if (!intrinsic_or_auto(StyleLogicalHeight())) return true;
  const Length& max = StyleLogicalMaxHeight();
  if (!intrinsic_or_auto(max) && !max.IsNone() && resolves(max)) return true;
  const Length& min = StyleLogicalMinHeight();
  // HasValue is tested before Value is read, and a minimum of 0 limits nothing.
  return !intrinsic_or_auto(min) && min.HasValue() && min.Value() > 0 && resolves(min);
}

bool BoxLayoutNode::CanResolvePercentHeight() const {
  return !PercentageLogicalHeight(Length::Percent(100)).IsIndefinite();
}

void BoxLayoutNode::SetPaginationStrut(SubpixelLength strut) {
  // Absent rare data already means a strut of zero, so none is allocated for it; existing data is
  // still overwritten, which clears an old strut.
  if (rare_data() == nullptr && strut == SubpixelLength()) return;
  EnsureRareData().pagination_strut = strut;
}

// --- Page geometry ---

SubpixelLength BlockContainerBox::PageHeightAt(SubpixelLength) const { return PageHeightOf(*this); }

bool BlockContainerBox::PageHeightIsKnown() const {
  return PageHeightOf(*this) != SubpixelLength();
}

// The offset is in this block's coordinates and is moved to the document's before dividing. With
// pages of 100, a document offset of 250 leaves 50. At exactly 200 the latter page gives 100 and
// the former gives 0.
SubpixelLength BlockContainerBox::RemainingPageHeightAt(SubpixelLength offset,
                                                        PageBoundarySide side) const {
  const SubpixelLength height = PageHeightAt(offset);
  // Also keeps the remainder below from dividing by zero.
  if (height <= SubpixelLength()) return SubpixelLength();
  const int32_t page = height.Raw();
  const int32_t at = (offset + PageLogicalOffset()).Raw();
  // The remainder on the raw values follows the sign of the offset.
  int32_t rest = page - at % page;
  if (side == kBoundaryOnFormerPage) rest %= page;
  return SubpixelLength::FromRaw(rest);
}

// A box that ends exactly on the boundary does not span it: with pages of 100, at 80 a height of
// 20 fits and 21 does not.
bool BlockContainerBox::SpansPageBreak(SubpixelLength offset, SubpixelLength height) const {
  return PageHeightAt(offset) != SubpixelLength() &&
         RemainingPageHeightAt(offset, kBoundaryOnLatterPage) < height;
}

// With pages of one height, the next page is as good as any later one, so the proposed strut
// stands and the other arguments do not matter.
SubpixelLength BlockContainerBox::StrutToFitContent(SubpixelLength, SubpixelLength strut,
                                                    SubpixelLength) const {
  return strut;
}

// Only overflow past the far edge in the block direction counts; ink above the top does not
// lengthen the box.
SubpixelLength BoxLayoutNode::LogicalHeightWithVisibleOverflow() const {
  const SubpixelRect ink = InkOverflowRect();
  return std::max(LogicalHeight(), IsHorizontal() ? ink.MaxY() : ink.MaxX());
}

void BlockContainerBox::UpdateChildFragmentationInfo(BoxLayoutNode& child) const {
  // Cleared first, so a child that has moved off a boundary does not keep its old record. Zero can
  // mean "meets no boundary" because the latter side never leaves zero.
  if (child.rare_data() != nullptr) child.rare_data()->offset_to_next_page = SubpixelLength();
  const SubpixelLength top = child.LogicalTop();
  if (PageHeightAt(top) == SubpixelLength()) return;
  const SubpixelLength remaining = RemainingPageHeightAt(top, kBoundaryOnLatterPage);
  if (remaining < child.LogicalHeightWithVisibleOverflow()) {
    child.EnsureRareData().offset_to_next_page = remaining;
  }
}

// Compares the record left by UpdateChildFragmentationInfo with the child's present place. With
// pages of 100, a child recorded with 40 left may move from 60 to 160 unchanged, but at 170 it has
// 30 left and must be laid out again. A child without a record has changed only if it would now
// cross a boundary.
bool BlockContainerBox::ChildPageOffsetChanged(const BoxLayoutNode& child) const {
  if (child.IsFloating()) return true;
  const SubpixelLength top = child.LogicalTop();
  const SubpixelLength recorded = child.OffsetToNextPage();
  if (PageHeightAt(top) == SubpixelLength()) return recorded != SubpixelLength();
  const SubpixelLength remaining = RemainingPageHeightAt(top, kBoundaryOnLatterPage);
  // Every page has one height: a box that meets its boundary where it did lays out the same.
  if (recorded != SubpixelLength()) return recorded != remaining;
  return remaining < child.LogicalHeightWithVisibleOverflow();
}

void BlockContainerBox::MarkChildForPageRelayout(BoxLayoutNode& child,
                                                 const LayoutNode* scope) const {
  const LayoutView* view = LayoutViewOf(*this);
  const LayoutPassState* state = view != nullptr ? view->current_layout_pass_state() : nullptr;
  // The state of this block's own layout, when one is under way.
  while (state != nullptr && state->box != this) state = state->previous;
  // The search may end with no state, so both flag tests check for null.
  const bool pagination_changed =
      state != nullptr && (state->flags & LayoutPassState::kPaginationChanged) != 0;
  const bool paginated = PageHeightIsKnown() ||
                         (state != nullptr && (state->flags & LayoutPassState::kPaginated) != 0);
  if (!pagination_changed && !(paginated && ChildPageOffsetChanged(child))) return;
  // Read before the flag is set: a child that was already marked needs no second walk up its
  // ancestors.
  const bool was_marked = child.HasFlagA(kNormalChildNeedsLayout);
  child.SetFlagA(kNormalChildNeedsLayout);
  if (was_marked || &child == scope) return;
  if (scope == nullptr) {
    child.MarkAncestorsForLayout();
    return;
  }
  // The boxes from `scope` up are being laid out already and reach the child on their way down.
  for (LayoutNode* node = child.Parent();
       node != nullptr && node != scope && !node->HasFlagA(kNormalChildNeedsLayout);
       node = node->Parent()) {
    // The walk stops at the first marked ancestor, so it costs little when many siblings are
    // marked in turn.
    node->SetFlagA(kNormalChildNeedsLayout);
  }
}

// --- Moving content to the next page ---

uint8_t BlockFlowBox::BreakBefore() const {
  // Joins the box's own style value with the one stored through SetBreakBefore; either may be
  // auto.
  return JoinBreakValues(BoxLayoutNode::BreakBefore(),
                         extra_ != nullptr ? extra_->break_before : uint8_t{kBreakAuto});
}

uint8_t BlockFlowBox::BreakAfter() const {
  return JoinBreakValues(BoxLayoutNode::BreakAfter(),
                         extra_ != nullptr ? extra_->break_after : uint8_t{kBreakAuto});
}

void BlockFlowBox::SetBreakBefore(uint8_t value) {
  // An unhonoured value becomes auto but is still written when extra data exists, so it replaces
  // an earlier one.
  if (value != kBreakAuto && !BreakBetweenIsControllable(value)) value = kBreakAuto;
  if (extra_ == nullptr && value == kBreakAuto) return;
  EnsureExtraData().break_before = value & 0xf;
}

void BlockFlowBox::SetBreakAfter(uint8_t value) {
  if (value != kBreakAuto && !BreakBetweenIsControllable(value)) value = kBreakAuto;
  if (extra_ == nullptr && value == kBreakAuto) return;
  EnsureExtraData().break_after = value & 0xf;
}

void BlockFlowBox::SetFirstForcedBreakOffset(SubpixelLength offset) {
  if (extra_ == nullptr && offset == SubpixelLength()) return;
  EnsureExtraData().first_forced_break_offset = offset;
}

// HonourForcedBreak keeps the first offset it records, so without this reset a later layout would
// go on using the old one.
void BlockFlowBox::ResetPaginationState() {
  if (extra_ == nullptr) return;
  SetChildPaginationStrut(SubpixelLength());
  extra_->first_forced_break_offset = SubpixelLength();
  extra_->break_before = kBreakAuto;
  extra_->break_after = kBreakAuto;
}

// With pages of 100, a forced break at 130 records 130 and returns 200. At 200 the content already
// starts a page, so the offset comes back unchanged and nothing is recorded.
SubpixelLength BlockFlowBox::HonourForcedBreak(SubpixelLength offset, uint8_t value) {
  if (!IsForcedBreakValue(value) || PageHeightAt(offset) == SubpixelLength()) return offset;
  const SubpixelLength remaining = RemainingPageHeightAt(offset, kBoundaryOnLatterPage);
  if (remaining == PageHeightAt(offset)) return offset;
  if (FirstForcedBreakOffset() == SubpixelLength()) {
    SetFirstForcedBreakOffset(offset);
  }
  return offset + remaining;
}

SubpixelLength BlockFlowBox::PushUnsplittableChild(const BoxLayoutNode& child,
                                                   SubpixelLength offset) const {
  SubpixelLength height = child.LogicalHeight();
  // A float's margins move with it, so they must fit on the page too.
  if (child.IsFloating()) height += child.MarginBefore() + child.MarginAfter();
  if (PageHeightAt(offset) == SubpixelLength()) return offset;
  // With pages of 100, a child of height 50 at 70 has 30 left and moves to 100. One of height 150
  // also moves from 70, but stays put at 100.
  const SubpixelLength remaining = RemainingPageHeightAt(offset, kBoundaryOnLatterPage);
  if (remaining >= height) return offset;
  const SubpixelLength strut = StrutToFitContent(offset, remaining, height);
  // At the top of a page it would not fit on the next one either.
  if (remaining == strut && strut == PageHeightAt(offset)) return offset;
  if (child.IsBlockFlow()) {
    // A forced break inside the child, within the space left, already ends this page there, so
    // moving the whole child would gain nothing.
    const SubpixelLength forced = static_cast<const BlockFlowBox&>(child).FirstForcedBreakOffset();
    if (forced != SubpixelLength() && forced <= remaining) return offset;
  }
  return offset + strut;
}

// Cuts a margin where its page ends. With pages of 100, a margin from 80 to 110 shrinks to 20; one
// starting at 100 becomes 0, or stays whole after a forced break. Call it only while paginated:
// with no page height, a positive margin comes back as 0.
SubpixelLength BlockFlowBox::TruncateMarginAtPageBoundary(const BoxLayoutNode& child,
                                                          SubpixelLength margin_edge,
                                                          SubpixelLength border_edge,
                                                          uint8_t previous_break_after) const {
  const SubpixelLength margin = border_edge - margin_edge;
  if (margin <= SubpixelLength()) return margin;
  uint8_t between = previous_break_after;
  if (!child.IsFloating() && !child.IsOutOfFlowPositioned()) {
    between = JoinBreakValues(between, child.BreakBefore());
  }
  // A margin starting exactly at a boundary belongs to the page it ends, unless a forced break
  // put it there: that page starts with it.
  const PageBoundarySide side =
      !IsForcedBreakValue(between) && margin_edge + PageLogicalOffset() > SubpixelLength()
          ? kBoundaryOnFormerPage
          : kBoundaryOnLatterPage;
  return std::min(margin, RemainingPageHeightAt(margin_edge, side));
}

// A strut needs something before the block to push away from: inline content or an earlier in-flow
// sibling. A first child passes the question to its containing block, and the answer is false when
// the chain runs out.
bool BlockFlowBox::AcceptsChildStrut() const {
  for (const BoxLayoutNode* box = this; box != nullptr;) {
    if (box->IsOutOfFlowPositioned()) return false;
    const BlockContainerBox* cb = box->ContainingBlock();
    if (cb == nullptr || !cb->IsBlockFlow()) return false;
    if (cb->ChildrenInline()) return true;
    for (const LayoutNode* sibling = box->PreviousSibling(); sibling != nullptr;
         sibling = sibling->PreviousSibling()) {
      if (!sibling->IsFloating() && !sibling->IsOutOfFlowPositioned()) return true;
    }
    box = cb;
  }
  return false;
}

bool BlockFlowBox::StrutBelongsOnBlock(int32_t line_index, SubpixelLength offset,
                                       SubpixelLength line_height,
                                       SubpixelLength page_height) const {
  if (line_index <= 1) {
    // Past the border and padding, or too tall for one page along with its offset, the line is
    // moved by itself.
    if (offset > BorderAndPaddingBefore()) return false;
    if (line_height + std::max(SubpixelLength(), offset) > page_height) return false;
    return AcceptsChildStrut();
  }
  const int32_t orphans = style() != nullptr ? style()->inherited_extra().orphans : 2;
  // Moving the block avoids leaving fewer lines behind than orphans asks for. With orphans of 2,
  // an index of 2 may still move it and 3 may not.
  if (line_index > orphans) return false;
  return AcceptsChildStrut();
}

}  // namespace engine
