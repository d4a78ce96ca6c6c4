#include "engine/layout/layout_block_flow.h"

#include "engine/layout/column_flow_box.h"

#include "base/check/check.h"
#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/layout/column_flow_box.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {
namespace {

SubpixelLength Positive(SubpixelLength margin) {
  return margin > SubpixelLength() ? margin : SubpixelLength();
}

SubpixelLength Negative(SubpixelLength margin) {
  return margin < SubpixelLength() ? -margin : SubpixelLength();
}

}  // namespace

BlockFlowBox::BlockFlowBox(Node* node) : BlockContainerBox(node) { SetChildrenInline(true); }

BlockFlowBox::~BlockFlowBox() = default;

BlockFlowBox* BlockFlowBox::CreateAnonymous(Document* document) {
  auto* box = new BlockFlowBox(nullptr);
  box->SetAnonymousDocument(document);
  return box;
}

void BlockFlowBox::AddChild(LayoutNode* child, LayoutNode* before) {
  // Laid out in columns, the block's content is its column flow's.
  if (column_flow_ != nullptr && child != column_flow_) {
    column_flow_->AddChild(child, before == column_flow_ ? column_flow_->FirstChild() : before);
    return;
  }
  if (before != nullptr && before->Parent() != this) {
    BlockContainerBox::AddChild(child, before);
    return;
  }
  bool block_level =
      !child->IsInlineLevel() && !child->IsFloating() && !child->IsOutOfFlowPositioned();
  if (!ChildrenInline() || !block_level) {
    if (ChildrenInline()) {
      LayoutNode::AddChild(child, before);
    } else {
      BlockContainerBox::AddChild(child, before);
    }
    return;
  }
  // The first block child: the inline children move into anonymous blocks, split at the
  // insertion point, and the block goes between them.
  WrapInlineChildren(before);
  if (before != nullptr && before->Parent() != this) before = before->Parent();
  LayoutNode::AddChild(child, before);
  // An anonymous block that now holds a block is no longer wanted: its children move up.
  LayoutNode* parent = Parent();
  if (IsAnonymousBlock() && parent != nullptr && parent->IsBlockContainer()) {
    static_cast<BlockContainerBox*>(parent)->DissolveAnonymousChild(this);
  }
}

void BlockFlowBox::ChildTurnedBlockLevel(LayoutNode* child) {
  KILN_CHECK(child->Parent() == this, "only a child of this block turns block-level in it");
  // Among block children a block-level child is already where it belongs.
  if (!ChildrenInline()) return;
  WrapInlineChildren(nullptr);
  MarkNeedsLayout(layout_reason::kAnonymousBlockChange);
  // A wrapper made for inline content has no use once it holds a block: the anonymous blocks
  // and the child move up, so the child becomes a block child of the box its content is in.
  LayoutNode* parent = Parent();
  if (IsAnonymousBlock() && parent != nullptr && parent->IsBlockContainer()) {
    static_cast<BlockContainerBox*>(parent)->DissolveAnonymousChild(this);
  }
}

void BlockFlowBox::ChildLeftNormalFlow(LayoutNode* child) {
  KILN_CHECK(child->Parent() == this, "only a child of this block leaves the flow in it");
  if (ChildrenInline() || InlineChildrenIfPossible()) return;
  auto anonymous_flow = [](LayoutNode* node) {
    return node != nullptr && node->IsAnonymousBlock() && node->IsBlockFlow();
  };
  LayoutNode* previous = child->PreviousSibling();
  LayoutNode* next = child->NextSibling();
  if (anonymous_flow(previous)) {
    // The child and the floats and out-of-flow boxes after it go to the end of the wrapper.
    auto* wrapper = static_cast<BlockFlowBox*>(previous);
    for (LayoutNode* moving = child;
         moving != nullptr &&
         (moving == child || moving->IsFloating() || moving->IsOutOfFlowPositioned());) {
      LayoutNode* after = moving->NextSibling();
      MoveChildrenTo(wrapper, moving, after, nullptr);
      moving = after;
    }
    // The text after it is now next to the text before it: one wrapper holds both.
    LayoutNode* following = wrapper->NextSibling();
    if (anonymous_flow(following) && following->ChildrenInline() && wrapper->ChildrenInline()) {
      auto* merged = static_cast<BlockFlowBox*>(following);
      if (merged->FirstChild() != nullptr) {
        merged->MoveChildrenTo(wrapper, merged->FirstChild(), nullptr, nullptr);
      }
      ChildListRemove(merged);
      LayoutNode::Destroy(merged);
    }
    return;
  }
  if (anonymous_flow(next))
    MoveChildrenTo(static_cast<BlockFlowBox*>(next), child, next, next->FirstChild());
}

LayoutNode* BlockFlowBox::RemoveChild(LayoutNode* child) {
  if (child == column_flow_) column_flow_ = nullptr;
  Document* document = GetDocument();
  if (document != nullptr && document->lifecycle_state() >= kLifecycleTeardownRunning) {
    return LayoutNode::RemoveChild(child);
  }
  if (ChildrenInline()) {
    LayoutNode::RemoveChild(child);
    // With nothing left to show, the lines of the last layout name only boxes that are gone.
    if (FirstChild() == nullptr) DropLineBoxes();
    return child;
  }
  const bool left_flow_or_wrapper =
      child->IsFloating() || child->IsOutOfFlowPositioned() || child->IsAnonymousBlock();
  LayoutNode* previous = child->PreviousSibling();
  LayoutNode* next = child->NextSibling();
  bool merged = false;
  // A block gone from between two runs of inline content: the runs are one again, in the
  // wrapper before it.
  if (previous != nullptr && next != nullptr && !child->IsInlineLevel() &&
      previous->IsBlockFlow() && next->IsBlockFlow()) {
    merged = static_cast<BlockFlowBox*>(previous)->MergeAdjacentAnonymousBlocks(
        static_cast<BlockFlowBox*>(next));
    if (merged) next = nullptr;
  }
  LayoutNode::RemoveChild(child);
  // Floats and out-of-flow boxes between the wrapper before the gap and the inline content
  // after them go into the wrapper, as they would have in a page loaded without the block.
  if (!merged && previous != nullptr && next != nullptr && CanMergeAnonymousBlock(*previous) &&
      (next->IsFloating() || next->IsOutOfFlowPositioned())) {
    static_cast<BlockFlowBox*>(previous)->AdoptFollowingFloatSiblings();
    merged = previous->NextSibling() == nullptr;
    next = nullptr;
  }
  LayoutNode* remaining = previous != nullptr ? previous : next;
  if (remaining != nullptr && remaining->IsBlockFlow() && remaining->PreviousSibling() == nullptr &&
      remaining->NextSibling() == nullptr && (merged || CanMergeAnonymousBlock(*remaining))) {
    UnwrapAnonymousBlockChild(static_cast<BlockFlowBox*>(remaining));
  }
  if (FirstChild() != nullptr && !left_flow_or_wrapper) InlineChildrenIfPossible();
  return child;
}

bool BlockFlowBox::CanMergeAnonymousBlock(const LayoutNode& block) {
  return block.IsAnonymousBlock() && block.IsBlockFlow();
}

bool BlockFlowBox::MergeAdjacentAnonymousBlocks(BlockFlowBox* next) {
  if (!CanMergeAnonymousBlock(*this) || !CanMergeAnonymousBlock(*next)) return false;
  KILN_CHECK(next->Parent() == Parent(), "only a sibling merges into a block");
  MarkNeedsLayout(layout_reason::kAnonymousBlockChange);
  // Two wrappers of inline content hold lines; two of block children hold blocks. Were they
  // to differ, the inline run goes into a wrapper of its own among the blocks.
  if (ChildrenInline() != next->ChildrenInline()) {
    if (ChildrenInline()) {
      WrapInlineChildren(nullptr);
    } else {
      next->WrapInlineChildren(nullptr);
    }
  }
  next->MoveChildrenAndFloatsTo(this);
  next->DropLineBoxes();
  if (LayoutNode* parent = next->Parent()) parent->ChildListRemove(next);
  LayoutNode::Destroy(next);
  return true;
}

void BlockFlowBox::AdoptFollowingFloatSiblings() {
  LayoutNode* parent = Parent();
  if (parent == nullptr || !parent->IsBlockFlow()) return;
  auto* block_parent = static_cast<BlockFlowBox*>(parent);
  for (LayoutNode* sibling = NextSibling();
       sibling != nullptr && (sibling->IsFloating() || sibling->IsOutOfFlowPositioned());) {
    LayoutNode* after = sibling->NextSibling();
    block_parent->MoveChildrenTo(this, sibling, after, nullptr);
    sibling = after;
  }
  LayoutNode* following = NextSibling();
  if (following != nullptr && following->IsBlockFlow()) {
    MergeAdjacentAnonymousBlocks(static_cast<BlockFlowBox*>(following));
  }
}

void BlockFlowBox::UnwrapAnonymousBlockChild(BlockFlowBox* child) {
  KILN_CHECK(child->Parent() == this, "only a child of this block is unwrapped into it");
  const bool children_inline = child->ChildrenInline();
  // Its lines name the boxes that move; this block's lines, if any, name none of them.
  child->DropLineBoxes();
  DropLineBoxes();
  DissolveAnonymousChild(child);
  SetChildrenInline(children_inline);
  MarkNeedsLayout(layout_reason::kAnonymousBlockChange);
}

bool BlockFlowBox::InlineChildrenIfPossible() {
  if (IsAnonymousBlock()) return false;
  bool any = false;
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->IsFloating() || child->IsOutOfFlowPositioned()) continue;
    if (!child->IsAnonymousBlock() || !child->IsBlockFlow() || !child->ChildrenInline()) {
      return false;
    }
    any = true;
  }
  if (!any) return false;
  // The wrappers' lines name boxes that move; they and this block lay out again.
  for (LayoutNode* child = FirstChild(); child != nullptr;) {
    LayoutNode* next = child->NextSibling();
    if (child->IsAnonymousBlock()) DissolveAnonymousChild(child);
    child = next;
  }
  SetChildrenInline(true);
  MarkNeedsLayout(layout_reason::kAnonymousBlockChange);
  return true;
}

void BlockFlowBox::WrapInlineChildren(LayoutNode* insertion_point) {
  // The lines of the last inline layout name text boxes that may be gone by now; a block with
  // block children has none.
  // Note: they go even when no child is left, as the text they name may just have been removed.
  DropLineBoxes();
  SetChildrenInline(false);
  // A run is a stretch of inline-level, floating and out-of-flow children, ended before the
  // insertion point. A run with inline-level content goes into an anonymous block; a run of
  // floats and out-of-flow boxes alone stays among the block children, where they are placed
  // as block children are (and where the blocks beside a float measure themselves against it).
  auto in_run = [](const LayoutNode* node) {
    return node->IsInlineLevel() || node->IsFloating() || node->IsOutOfFlowPositioned();
  };
  LayoutNode* child = FirstChild();
  while (child != nullptr) {
    if (!in_run(child)) {
      child = child->NextSibling();
      continue;
    }
    LayoutNode* run_start = child;
    bool has_inline = run_start->IsInlineLevel();
    LayoutNode* run_end = run_start->NextSibling();
    while (run_end != nullptr && run_end != insertion_point && in_run(run_end)) {
      has_inline = has_inline || run_end->IsInlineLevel();
      run_end = run_end->NextSibling();
    }
    child = run_end;
    if (!has_inline) continue;
    BlockContainerBox* wrapper = MakeAnonymousWrapper(*this, kDisplayBlock);
    ChildListInsert(wrapper, run_start);
    for (LayoutNode* moving = run_start; moving != run_end;) {
      LayoutNode* next = moving->NextSibling();
      ChildListRemove(moving);
      wrapper->ChildListInsert(moving, nullptr);
      moving = next;
    }
    wrapper->MarkNeedsLayoutInNewPlace(layout_reason::kAnonymousBlockChange);
  }
}

void BlockFlowExtraData::Init(SubpixelLength margin_before, SubpixelLength margin_after) {
  *this = BlockFlowExtraData();
  positive_margin_before = Positive(margin_before);
  negative_margin_before = Negative(margin_before);
  positive_margin_after = Positive(margin_after);
  negative_margin_after = Negative(margin_after);
}

BlockFlowExtraData& BlockFlowBox::EnsureExtraData() {
  if (extra_ == nullptr) {
    extra_ = std::make_unique<BlockFlowExtraData>();
    extra_->Init(BoxLayoutNode::CollapsedMarginBefore(), BoxLayoutNode::CollapsedMarginAfter());
  }
  return *extra_;
}

SubpixelLength BlockFlowBox::PositiveBeforeMargin() const {
  return extra_ ? extra_->positive_margin_before : Positive(BoxLayoutNode::CollapsedMarginBefore());
}
SubpixelLength BlockFlowBox::NegativeBeforeMargin() const {
  return extra_ ? extra_->negative_margin_before : Negative(BoxLayoutNode::CollapsedMarginBefore());
}
SubpixelLength BlockFlowBox::PositiveAfterMargin() const {
  return extra_ ? extra_->positive_margin_after : Positive(BoxLayoutNode::CollapsedMarginAfter());
}
SubpixelLength BlockFlowBox::NegativeAfterMargin() const {
  return extra_ ? extra_->negative_margin_after : Negative(BoxLayoutNode::CollapsedMarginAfter());
}

void BlockFlowBox::SetBeforeMarginValues(SubpixelLength positive, SubpixelLength negative) {
  if (extra_ == nullptr && positive == PositiveBeforeMargin() &&
      negative == NegativeBeforeMargin()) {
    return;
  }
  BlockFlowExtraData& extra = EnsureExtraData();
  extra.positive_margin_before = positive;
  extra.negative_margin_before = negative;
}

void BlockFlowBox::SetAfterMarginValues(SubpixelLength positive, SubpixelLength negative) {
  if (extra_ == nullptr && positive == PositiveAfterMargin() && negative == NegativeAfterMargin()) {
    return;
  }
  BlockFlowExtraData& extra = EnsureExtraData();
  extra.positive_margin_after = positive;
  extra.negative_margin_after = negative;
}

SubpixelLength BlockFlowBox::CollapsedMarginBefore() const {
  return PositiveBeforeMargin() - NegativeBeforeMargin();
}

SubpixelLength BlockFlowBox::CollapsedMarginAfter() const {
  return PositiveAfterMargin() - NegativeAfterMargin();
}

void BlockFlowBox::SetChildPaginationStrut(SubpixelLength strut) {
  SubpixelLength value = strut > SubpixelLength() ? strut : SubpixelLength();
  if (extra_ == nullptr && value == SubpixelLength()) return;
  EnsureExtraData().child_pagination_strut = value;
}

SubpixelLength BlockFlowBox::ChildPaginationStrut() const {
  return extra_ ? extra_->child_pagination_strut : SubpixelLength();
}

void BlockFlowBox::ResetRareMarginValues() {
  if (extra_ == nullptr) return;
  SubpixelLength before = BoxLayoutNode::CollapsedMarginBefore();
  SubpixelLength after = BoxLayoutNode::CollapsedMarginAfter();
  extra_->positive_margin_before = Positive(before);
  extra_->negative_margin_before = Negative(before);
  extra_->positive_margin_after = Positive(after);
  extra_->negative_margin_after = Negative(after);
  extra_->discard_margin_before = extra_->discard_margin_after = false;
}

void BlockFlowBox::MoveChildrenTo(BlockContainerBox* target, LayoutNode* start, LayoutNode* end,
                                  LayoutNode* before) {
  if (ChildrenInline()) DropLineBoxes();
  BlockContainerBox::MoveChildrenTo(target, start, end, before);
}

void BlockFlowBox::MoveChildrenAndFloatsTo(BlockFlowBox* target) {
  // The floats this block lists go to the target's list (those it does not list already), in
  // its space, so that it knows of them until its next layout lists them again.
  if (!floats_.empty()) {
    const runtime_base::SubpixelPoint shift = FrameRect().location - target->FrameRect().location;
    for (const FloatEntry& entry : floats_.records()) {
      if (target->floats_.Find(entry.box) != nullptr) continue;
      target->floats_.Add(CloneFloatEntry(entry, shift));
    }
  }
  if (FirstChild() != nullptr) MoveChildrenTo(target, FirstChild(), nullptr, nullptr);
}

void BlockFlowBox::DropLineBoxes() { line_boxes_.Clear(); }

void BlockFlowBox::InvalidateLinesAroundChild(const LayoutNode& child, bool mark_container_chain) {
  if (!ChildrenInline() || child.Parent() == nullptr) return;
  // A content pass lays every line out again: the lines around the child are this block's.
  SetFlagA(kNormalChildNeedsLayout);
  if (mark_container_chain) MarkAncestorsForLayout();
}

FloatEntry CloneFloatEntry(const FloatEntry& entry, runtime_base::SubpixelPoint shift) {
  FloatEntry copy = entry;
  copy.rect.location = entry.rect.location + shift;
  // The block the copy goes to decides again, at its layout, which block paints the float.
  copy.should_paint = false;
  copy.lowest_non_overhanging = false;
  return copy;
}

SubpixelLength BlockFlowBox::SelectionGapLeftEdge(const BlockContainerBox& root_block,
                                                  SubpixelLength position) const {
  SubpixelLength left = LineLeftEdge(position, false, SubpixelLength());
  if (left == BorderAndPaddingLogicalLeft()) {
    return BlockContainerBox::SelectionGapLeftEdge(root_block, position);
  }
  // A line narrowed by a float: its own edge, carried into the root block's space.
  for (const BlockContainerBox* b = this; b != nullptr && b != &root_block;
       b = b->ContainingBlock()) {
    left += b->LogicalLeft();
  }
  return left;
}

SubpixelLength BlockFlowBox::SelectionGapRightEdge(const BlockContainerBox& root_block,
                                                   SubpixelLength position) const {
  SubpixelLength right = LineRightEdge(position, false, SubpixelLength());
  if (right == ContentRightEdge()) {
    return BlockContainerBox::SelectionGapRightEdge(root_block, position);
  }
  for (const BlockContainerBox* b = this; b != nullptr && b != &root_block;
       b = b->ContainingBlock()) {
    right += b->LogicalLeft();
  }
  return right;
}

}  // namespace engine
