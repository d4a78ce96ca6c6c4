// One layout of a block-flow box: its width, a content pass inside a pushed layout state (lines
// for inline children, the children loop for block children, with the floats they flow around),
// then its height from the style, the out-of-flow boxes placed against it and whether its margins
// collapse through it. Multi-column flows, pagination and overflow rectangles are not laid out
// yet; the steps that need them are left out.

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "base/check/check.h"
#include "engine/css/computed/style_flags.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/html/elements/dialog_element.h"
#include "engine/layout/block_line_truncation.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/layout/inline_children_layout.h"

namespace engine {
namespace {

int32_t g_nested_relayout_count = 0;
// How many block layouts are running on this thread, one inside the other.
thread_local int32_t g_block_layout_depth = 0;

// The statistics counters of the view of `box`'s document, when its frame view keeps them.
LayoutStatisticsCounters* StatisticsOf(const BoxLayoutNode& box) {
  LayoutView* view = LayoutViewOf(box);
  return view != nullptr ? view->layout_statistics() : nullptr;
}

// The vertical scroll offset of the frame view showing `node`'s document, in whole pixels
// (rounded down); 0 without one.
int32_t FrameVerticalScrollOffset(const LayoutNode& node) {
  Document* document = node.GetDocument();
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  DomFrameHooks* frames = DomServices::Current().frame;
  FrameView* view = frame != nullptr && frames != nullptr ? frames->ViewOf(frame) : nullptr;
  if (view == nullptr) return 0;
  float x = 0;
  float y = 0;
  frames->ViewScrollOffset(view, &x, &y);
  if (!(y > 0)) return 0;
  return y >= 33554432.0f ? 33554432 : static_cast<int32_t>(y);
}

bool InLayoutState(const LayoutNode& node) {
  Document* document = node.GetDocument();
  return document != nullptr && document->lifecycle_state() == kLifecycleLayoutRunning;
}

}  // namespace

int32_t BlockFlowBox::NestedRelayoutCount() { return g_nested_relayout_count; }

int32_t BlockFlowBox::LayoutDepth() { return g_block_layout_depth; }

void BlockFlowBox::Layout() {
  if (!NeedsLayout()) return;
  if (g_block_layout_depth >= kMaxLaidOutBlockDepth) {
    // Too deep to lay out: the subtree keeps no size and is marked clean.
    for (LayoutNode* node = this; node != nullptr; node = node->NextInPreOrder(this)) {
      node->SetFlagA(kNeedsLayoutMask | kLayoutRequestFlag, false);
    }
    return;
  }
  ++g_block_layout_depth;
  BlockLayoutPass(false);
  --g_block_layout_depth;
}

void BlockFlowBox::SetWidowBreakLine(int32_t line) {
  if (line < 0 && extra_ == nullptr) return;
  EnsureExtraData().widow_break_line = line;
}

void BlockFlowBox::ClearWidowBreakLine() {
  if (extra_ != nullptr) extra_->widow_break_line = -1;
}

void BlockFlowBox::TakeWidowBreak() {
  BlockFlowExtraData& extra = EnsureExtraData();
  extra.widow_break_line = -1;
  extra.widow_break_taken = true;
}

void BlockFlowBox::SetDiscardBeforeMargin(bool on) {
  if (!on && extra_ == nullptr) return;
  EnsureExtraData().discard_margin_before = on;
}

void BlockFlowBox::SetDiscardAfterMargin(bool on) {
  if (!on && extra_ == nullptr) return;
  EnsureExtraData().discard_margin_after = on;
}

namespace {

// The text indent of `block`'s style; a percentage resolves against the containing block's
// content width.
SubpixelLength TextIndentOf(const BlockFlowBox& block) {
  if (block.style() == nullptr) return SubpixelLength();
  const Length& indent = block.style()->inherited_extra().text_indent;
  SubpixelLength base;
  if (runtime_base::IsPercentOrCalculated(indent)) {
    if (const BlockContainerBox* cb = block.ContainingBlock()) base = cb->PassContentLogicalWidth();
  }
  return runtime_base::LengthMinimumValue(indent, base);
}

}  // namespace

SubpixelLength BlockFlowBox::LineLeftEdge(SubpixelLength position, bool indent,
                                          SubpixelLength height) const {
  SubpixelLength left = floats_.LogicalLeftOffsetForFloats(PassContentLeft(), position, height,
                                                           /*around_shapes=*/true);
  return indent ? ApplyLineLeftAdjustment(left) : left;
}

SubpixelLength BlockFlowBox::ApplyLineLeftAdjustment(SubpixelLength offset) const {
  return IsLeftToRight() ? offset + TextIndentOf(*this) : offset;
}

SubpixelLength BlockFlowBox::LineRightEdge(SubpixelLength position, bool indent,
                                           SubpixelLength height) const {
  SubpixelLength right = floats_.LogicalRightOffsetForFloats(PassContentRightEdge(), position,
                                                             height, /*around_shapes=*/true);
  if (indent && !IsLeftToRight()) right -= TextIndentOf(*this);
  return right;
}

SubpixelLength BlockFlowBox::LineStartBesideFloats(SubpixelLength position, bool indent,
                                                   SubpixelLength height) const {
  if (IsLeftToRight()) return LineLeftEdge(position, indent, height);
  return PassBorderBoxLogicalWidth() - LineRightEdge(position, indent, height);
}

SubpixelLength BlockFlowBox::LineEndBesideFloats(SubpixelLength position,
                                                 SubpixelLength height) const {
  if (IsLeftToRight()) return PassBorderBoxLogicalWidth() - LineRightEdge(position, false, height);
  return LineLeftEdge(position, false, height);
}

SubpixelLength BlockFlowBox::LineWidthAvailable(SubpixelLength position, bool indent,
                                                SubpixelLength height) const {
  return std::max(SubpixelLength(),
                  LineRightEdge(position, indent, height) - LineLeftEdge(position, indent, height));
}

void BlockFlowBox::BlockLayoutPass(bool relayout_children) {
  if (!relayout_children && SimplifiedLayoutPass()) return;
  // What the statistics count of this pass: its kind on the way in, its size change on the way out.
  // The view is found once for the pass's statistics and the layout states it pushes.
  LayoutView* view = LayoutViewOf(*this);
  LayoutStatisticsCounters* statistics = view != nullptr ? view->layout_statistics() : nullptr;
  const BlockSizeSnapshot snapshot{this, FrameRect().width().Raw(), FrameRect().height().Raw()};
  CountLayoutNodeKinds(statistics, *this);
  if (statistics != nullptr) ++statistics->values[kLayoutStatDepth];
  KILN_CHECK(InLayoutState(*this), "a block is laid out only while its document is in layout");
  const SubpixelLength old_height = LogicalHeight();
  const SubpixelLength old_left = LogicalLeft();
  // Bars the style keeps always (or an auto axis kept from the last layout) narrow the content
  // box the children are laid out in.
  if (UpdateScrollbarRoomFromStyle()) relayout_children = true;
  bool width_changed = UpdateLogicalWidthReportingChange();
  if (width_changed) relayout_children = true;
  // A new height for percentages reaches the boxes whose heights are percentages of it, however
  // deep they sit.
  if (TakePercentHeightBaseChange()) MarkPercentHeightBoxesForLayout();

  // An auto axis whose overflow changed takes or drops its bar, and the block is laid out again
  // in the new room: each axis changes once at most, so two more layouts at most.
  uint8_t scrollbar_axes_changed = 0;
  LayoutPassState final_state;
  while (true) {
    // A widow adjustment asks for one more content pass, breaking before the line it chose. There
    // is only one, and the line is cleared after it: a line the pass never reaches (the page
    // height unknown, fewer lines than before) would otherwise repeat the pass forever.
    bool widow_retry_done = false;
    if (extra_ != nullptr) extra_->widow_break_taken = false;
    bool preferred_widths_were_dirty = HasFlagA(kPreferredWidthsDirty);
    while (true) {
      // Each content pass runs inside a state of its own, so the boxes it lays out see this block
      // and whether its width changed.
      LayoutPassState state;
      EnterLayoutPassState(&state, *this, width_changed, view);
      LayOutContent(relayout_children);
      // Content that changed the block's preferred widths while it was laid out (a shrink-to-fit
      // box's content) may change its width: one more pass at the new width.
      if (!preferred_widths_were_dirty && HasFlagA(kPreferredWidthsDirty)) {
        ++g_nested_relayout_count;
        if (UpdateLogicalWidthReportingChange()) relayout_children = true;
        LayOutContent(relayout_children);
        --g_nested_relayout_count;
      }
      LeaveLayoutPassState(&state, view);
      if (HasWidowBreakLine() && !widow_retry_done) {
        widow_retry_done = true;
        // The pass again is a layout of a block laid out once already.
        SetFlagA(kEverHadLayout);
        continue;
      }
      break;
    }
    ClearWidowBreakLine();

    // The block sizes itself inside a final state, popped once it is clean.
    final_state = LayoutPassState();
    EnterLayoutPassState(&final_state, *this, width_changed, view);
    const SubpixelLength unconstrained_height = LogicalHeight();
    const SubpixelLength client_logical_bottom = ClientAreaLogicalBottom();
    UpdateLogicalHeight();
    // A height lower than the content reached lets the children's floats hang out of it.
    if (!ChildrenInline()) TakeOverhangingFloatsFromChildren(unconstrained_height);
    // The out-of-flow boxes placed against this block, now that its size is known: all of them
    // again when its width or height changed (or it is the root element's box), every one from
    // its start when the block moved sideways, else those that need it or whose place or room
    // changed.
    Node* node = GetNode();
    const bool relayout_positioned = relayout_children || LogicalHeight() != old_height ||
                                     (node != nullptr && node->document() != nullptr &&
                                      node == node->document()->documentElement());
    LayOutOutOfFlowDescendants(relayout_positioned, LogicalLeft() != old_left
                                                        ? kLayOutAllAfterMove
                                                        : kLayOutChangedOutOfFlow);
    ComputeBoxOverflow(client_logical_bottom, /*recompute_floats=*/false);
    if (!UpdateScrollbarRoomFromOverflow(&scrollbar_axes_changed)) break;
    LeaveLayoutPassState(&final_state, view);
    relayout_children = true;
  }
  SetFlagA(kSelfNeedsOverflowRecalc, false);
  if (ClipsOverflow()) UpdateScrollableAreaAfterLayout();
  // A dialog shown modally that its style leaves free to sit anywhere is centred by layout.
  if (GetNode() != nullptr && IsDialogElement(*GetNode()) && IsOutOfFlowPositioned()) {
    CentreDialogBox();
  }
  // What the layout moved or resized is repainted.
  SetFlagA(kEverHadLayout);
  MarkForPaintInvalidation();
  MarkPaintInvalidationPath();
  SetSelfCollapsing(false);
  MarkLaidOut();
  SetSelfCollapsing(ComputeSelfCollapsing());
  LeaveLayoutPassState(&final_state, view);
  KILN_CHECK(!NeedsLayout(), "a block still needs layout after its layout");
  if (statistics != nullptr) --statistics->values[kLayoutStatDepth];
  CountBlockSizeChange(statistics, snapshot);
}

void BlockFlowBox::LayOutContent(bool relayout_children) {
  PrepareForContentPass();
  SubpixelLength before_edge = BorderAndPaddingBefore();
  SubpixelLength after_edge = BorderAndPaddingAfter() + BlockDirectionScrollbar();
  SetLogicalHeight(before_edge);
  ResetPaginationState();
  // The width is settled for this pass: the edges the content is placed against are read once.
  KeepContentEdgesForPass();
  RebuildFloatList();
  // A caption child over the before border pushes the content down below it.
  const BoxLayoutNode* caption =
      ChildrenInline() ? nullptr : LayOutCaptionChildFirst(relayout_children, &before_edge);
  if (caption != nullptr) SetLogicalHeight(before_edge);
  if (ChildrenInline()) {
    LayOutInlineChildren(relayout_children, after_edge);
  } else {
    RunChildrenLoop(relayout_children, before_edge, after_edge, caption);
  }
  GrowAroundFloats(after_edge);
  ForgetContentEdges();
}

void BlockFlowBox::PrepareForContentPass() {
  if (FirstChild() == nullptr && !IsAnonymousBlock()) SetChildrenInline(true);
  if (IsOfKind(kLayoutKindTableCell) || style() == nullptr) return;
  ResetRareMarginValues();
  const Length(&margins)[4] = style()->box().margins;
  SetHasMarginBeforeQuirk((runtime_base::LengthQuadBefore(margins, WritingModeOf()).flags() & 1) !=
                          0);
  SetHasMarginAfterQuirk((runtime_base::LengthQuadAfter(margins, WritingModeOf()).flags() & 1) !=
                         0);
}

namespace {

// Lays out the atomic inline-level boxes (inline-blocks and the like) of a block's lines and
// moves them where their line puts them.
class AtomicInlineBoxes final : public runtime_base::AtomicInlineLayout {
 public:
  // Whether `box`'s lines run across those of `block`, the block whose line it sits on.
  static bool RunsAcrossLines(const BoxLayoutNode& box, const BlockContainerBox* block) {
    return block != nullptr && block->IsHorizontal() != box.IsHorizontal();
  }
  Metrics LayOut(runtime_base::LayoutNodeBase& node) override {
    auto& box = static_cast<BoxLayoutNode&>(static_cast<LayoutNode&>(node));
    BoxLayoutNode::ComputeChildBlockMargins(&box);
    // Lines are always laid out again, and so is what sits on them.
    box.SetFlagA(LayoutNode::kNeedsSelfLayout);
    box.Layout();
    ShrinkToWidestLine(box);
    Metrics metrics;
    metrics.width = box.MarginStart() + box.LogicalWidth() + box.MarginEnd();
    // On vertical lines the box stands across the line as wide as it is.
    const BlockContainerBox* block = box.ContainingBlock();
    // A box whose lines run the other way takes its own height along a horizontal line and its
    // width along a vertical one, with the margins on those sides.
    if (RunsAcrossLines(box, block)) {
      const runtime_base::BoxOutsets& m = box.geometry().margins;
      metrics.width = block->IsHorizontal() ? m.left + box.FrameRect().width() + m.right
                                            : m.top + box.FrameRect().height() + m.bottom;
    }
    const BoxLayoutNode::LineDirection direction = block != nullptr && !block->IsHorizontal()
                                                       ? BoxLayoutNode::kVerticalLines
                                                       : BoxLayoutNode::kHorizontalLines;
    metrics.height =
        box.LineHeightForLine(false, direction, BoxLayoutNode::kPositionOnContainingLine);
    // Its last line's baseline, else its bottom margin edge, on the line's baseline.
    metrics.baseline = SubpixelLength::FromInt(
        box.BaselineForLine(BoxLayoutNode::kAlphabeticBaseline, false, direction,
                            BoxLayoutNode::kPositionOnContainingLine));
    return metrics;
  }
  // A block inside an inline box is as wide as its containing block lets it be, and its line as
  // tall as its margin box.
  Metrics LayOutBlock(runtime_base::LayoutNodeBase& node) override {
    auto& box = static_cast<BoxLayoutNode&>(static_cast<LayoutNode&>(node));
    BoxLayoutNode::ComputeChildBlockMargins(&box);
    box.SetFlagA(LayoutNode::kNeedsSelfLayout);
    box.Layout();
    Metrics metrics;
    metrics.width = box.MarginStart() + box.LogicalWidth() + box.MarginEnd();
    metrics.height = box.MarginBefore() + box.LogicalHeight() + box.MarginAfter();
    metrics.baseline = metrics.height;
    return metrics;
  }
  // An auto-width box shrinks to its content: laid out at the width it may fill, it is laid out
  // again as wide as its widest line when that is narrower (replaced content has its own width).
  // (Content that is not all lines keeps the width it may fill.)
  static void ShrinkToWidestLine(BoxLayoutNode& box) {
    if (box.style() == nullptr || !box.StyleLogicalWidth().IsAuto() || !box.IsBlockFlow() ||
        box.ShouldSizeAsReplaced() || !box.ChildrenInline() || box.line_boxes() == nullptr) {
      return;
    }
    SubpixelLength widest;
    for (const runtime_base::RootLineBox& line : box.line_boxes()->lines()) {
      widest = std::max(widest, line.rect.width());
    }
    const SubpixelLength fill = box.LogicalWidth() - box.BorderAndPaddingLogicalWidth();
    if (widest >= fill) return;
    BoxExtraData& extra = box.EnsureRareData();
    const SubpixelLength previous = extra.override_content_logical_width;
    extra.override_content_logical_width = widest;
    box.SetFlagA(LayoutNode::kNeedsSelfLayout);
    box.Layout();
    box.EnsureRareData().override_content_logical_width = previous;
  }

  void Place(runtime_base::LayoutNodeBase& node, runtime_base::SubpixelPair location) override {
    auto& box = static_cast<BoxLayoutNode&>(static_cast<LayoutNode&>(node));
    // The box moves by its own relative offset and by those of the inline boxes it sits in.
    runtime_base::SubpixelPoint offset = box.RelativeOffset();
    if (const BlockContainerBox* block = box.ContainingBlock()) {
      offset = offset + InlineAncestorsRelativeOffset(box, *block);
    }
    // The offset moves the box on the page. Vertical lines are laid out along their inline axis
    // and shown turned, each box mirrored across its line's extent: a move down the page is a
    // move along the line, and a move to the right one towards the line's top side.
    const BlockContainerBox* block = box.ContainingBlock();
    const bool vertical = block != nullptr && !block->IsHorizontal();
    const SubpixelLength offset_along = vertical ? offset.y() : offset.x();
    const SubpixelLength offset_across = vertical ? SubpixelLength() - offset.x() : offset.y();
    if (RunsAcrossLines(box, block)) {
      // Its own axes are the line's the other way round: its top is the place along the line,
      // after the margin on the line's left side (the top one on a vertical line), and its left
      // the place across the line, after the margin on the line's before side (the right one in
      // vertical-rl, whose places run from the right).
      const runtime_base::BoxOutsets& m = box.geometry().margins;
      SubpixelLength along = m.left;
      SubpixelLength across = m.top;
      if (vertical) {
        along = m.top;
        across = block->WritingModeOf() == runtime_base::kVerticalRightToLeftWritingMode ? m.right
                                                                                         : m.left;
      }
      box.SetLogicalTop(location.first + along + offset_along);
      box.SetLogicalLeft(location.second + across + offset_across);
      return;
    }
    // The line is laid out from the left: the box starts after its left margin, which is its
    // end one from right to left (for an atomic box on the line as for a block inside an inline
    // box, whose margins fill its line).
    const SubpixelLength left_margin = box.IsLeftToRight() ? box.MarginStart() : box.MarginEnd();
    box.SetLogicalLeft(location.first + left_margin + offset_along);
    box.SetLogicalTop(location.second + box.MarginBefore() + offset_across);
  }
};

// The lines of a block laid out into pages: a line that would cross a page boundary moves to
// the next page, or, when it is one of the block's first lines (up to its orphans), the whole
// block moves there: the strut is handed to the block. A line the block chose to avoid a widow
// goes to the next page even when it would fit.
class PaginatedLines final : public runtime_base::LinePagination {
 public:
  explicit PaginatedLines(BlockFlowBox& block) : block_(block) {}
  SubpixelLength StrutBeforeLine(int32_t line_index, SubpixelLength top,
                                 SubpixelLength height) override {
    const SubpixelLength strut = StrutFor(line_index, top, height);
    // The column flow the lines are laid out in learns how far they reach.
    block_.NotifyColumnFlowContentLaidOut(top + strut + height);
    return strut;
  }

 private:
  SubpixelLength StrutFor(int32_t line_index, SubpixelLength top, SubpixelLength height) {
    const SubpixelLength offset = top;
    const SubpixelLength page_height = block_.PageHeightAt(offset);
    if (page_height == SubpixelLength()) return SubpixelLength();
    const SubpixelLength remaining =
        block_.RemainingPageHeightAt(offset, BlockContainerBox::kBoundaryOnLatterPage);
    const bool widow_break = line_index == block_.WidowBreakLine();
    // A line at the top of a page already follows a break (and a taller one stays there). When
    // it is one of the lines that go over with the block (the first line below the block's
    // border and padding, or a line up to the orphans), the block starts that page instead,
    // with the lines and the border and padding before the line.
    if (remaining == page_height) {
      if (widow_break) block_.TakeWidowBreak();
      NoteLineAfterBreak(line_index);
      if (offset != SubpixelLength() && block_.PageLogicalOffset() > SubpixelLength() &&
          block_.StrutBelongsOnBlock(line_index, offset, height, page_height)) {
        block_.SetChildPaginationStrut(offset);
      }
      return SubpixelLength();
    }
    if (remaining >= height && !widow_break) {
      // The first line fits on the page after the one the block starts on: the block's border
      // and padding go over with it.
      if (line_index == 1 && block_.AcceptsChildStrut()) {
        const SubpixelLength strut = remaining + offset - page_height;
        if (strut > SubpixelLength() && offset + height <= page_height &&
            block_.PageLogicalOffset() > SubpixelLength()) {
          block_.SetChildPaginationStrut(strut);
        }
      }
      return SubpixelLength();
    }
    const SubpixelLength strut = block_.StrutToFitContent(offset, remaining, height);
    // A line taller than a page stays where it is.
    if (height > block_.PageHeightAt(offset + strut)) return SubpixelLength();
    if (widow_break) block_.TakeWidowBreak();
    if (block_.StrutBelongsOnBlock(line_index, offset, height, page_height)) {
      block_.SetChildPaginationStrut(offset + strut);
      return SubpixelLength();
    }
    NoteLineAfterBreak(line_index);
    return strut;
  }

 public:
  // Once the block's `line_count` lines are laid out: when its last page break leaves fewer
  // than its widows lines on the page after it, chooses the line to break before instead, so
  // that enough lines go over with them; the block lays its lines out again breaking there.
  // Note: the lines left before the break never go below the orphans: when both cannot hold,
  // the break stays where it fell.
  void ChooseWidowBreak(int32_t line_count) {
    if (last_line_after_break_ <= 1 || block_.WidowBreakTaken()) return;
    // The whole block moves to the next page: its lines are laid out again there.
    if (block_.ChildPaginationStrut() != SubpixelLength()) return;
    const auto* style = block_.style();
    const int32_t widows = style != nullptr ? style->inherited_extra().widows : 2;
    const int32_t orphans = style != nullptr ? style->inherited_extra().orphans : 2;
    const int32_t after = line_count - last_line_after_break_ + 1;
    if (after >= widows) return;
    const int32_t line = last_line_after_break_ - (widows - after);
    if (line - 1 < std::max(orphans, 1)) return;
    block_.SetWidowBreakLine(line);
  }

 private:
  void NoteLineAfterBreak(int32_t line_index) {
    if (line_index > 1) last_line_after_break_ = line_index;
  }

  BlockFlowBox& block_;
  // The last line (from 1) that starts a page after one of the block's lines; 0: none.
  int32_t last_line_after_break_ = 0;
};

// The lines of a block narrowed beside its floats. The block's content edges stay put while its
// lines are laid out (floats and boxes on the lines are its children), so they are read once
// and the floats are asked once per question, for both sides.
class FloatLineOffsets final : public runtime_base::LineOffsets {
 public:
  explicit FloatLineOffsets(const BlockFlowBox& block)
      : block_(block),
        content_left_(block.PassContentLeft()),
        content_right_(block.PassContentRightEdge()) {}
  Room RoomAt(SubpixelLength top, SubpixelLength height) const override {
    // No float (yet): every line has the content box.
    if (block_.floating_boxes().empty()) {
      return {content_left_, std::max(SubpixelLength(), content_right_ - content_left_)};
    }
    const FloatSet::Room room =
        block_.floating_boxes().RoomAt(top, height, content_left_, content_right_,
                                       /*around_shapes=*/true);
    return {room.left, std::max(SubpixelLength(), room.right - room.left)};
  }
  SubpixelLength NextWiderRoomBelow(SubpixelLength top) const override {
    return block_.floating_boxes().NextFloatBottomBelow(top, /*around_shapes=*/true);
  }

 private:
  const BlockFlowBox& block_;
  const SubpixelLength content_left_;
  const SubpixelLength content_right_;
};

}  // namespace

// The floats and out-of-flow boxes among a block's inline content, placed as line layout meets
// them: a float on its side beside or below the line, an out-of-flow box registered with its
// place on the line as its static position.
class InlineOutOfFlowBoxes final : public runtime_base::InlineOutOfFlowLayout {
 public:
  explicit InlineOutOfFlowBoxes(BlockFlowBox& block) : block_(block) {}
  SubpixelLength LayOutFloat(runtime_base::LayoutNodeBase& node) override {
    BoxLayoutNode& box = BoxOf(node);
    block_.LayOutFloatingChild(&box);
    const runtime_base::BoxOutsets& m = box.geometry().margins;
    return box.FrameRect().width() + m.left + m.right;
  }
  void PlaceFloat(runtime_base::LayoutNodeBase& node, SubpixelLength top) override {
    block_.PositionFloat(&BoxOf(node), top);
  }
  void SetStaticPosition(runtime_base::LayoutNodeBase& node,
                         runtime_base::SubpixelPair position) override {
    block_.RegisterOutOfFlowChild(&BoxOf(node), position);
  }

 private:
  static BoxLayoutNode& BoxOf(runtime_base::LayoutNodeBase& node) {
    return static_cast<BoxLayoutNode&>(static_cast<LayoutNode&>(node));
  }
  BlockFlowBox& block_;
};

int32_t BlockFlowBox::InlineLevelBaseline(LineDirection direction) const {
  if (!ChildrenInline()) return BlockContainerBox::InlineLevelBaseline(direction);
  // overflow-x (word 1 bits 25-27) other than visible, or layout containment (contain bit 0):
  // the bottom margin edge.
  if (style() != nullptr &&
      (style()->Bits(1, 25, 3) != 0 || (style()->extra().contain & 1u) != 0)) {
    return BlockContainerBox::InlineLevelBaseline(direction);
  }
  if (!line_boxes_.empty()) return line_boxes_.lines().back().baseline.Raw() / 64;
  if (!KeepsLineWhenEmpty()) return -1;
  return EmptyLineBaseline(*this, direction);
}

int32_t BlockFlowBox::FirstLineBaselineOffset() const {
  if (!ChildrenInline()) return BlockContainerBox::FirstLineBaselineOffset();
  // A block whose lines run across its parent's has no baseline to give it, except to a grid
  // container, which aligns its items by their own baselines.
  const LayoutNode* parent = Parent();
  const bool same_orientation =
      parent != nullptr && parent->IsBox() &&
      static_cast<const BoxLayoutNode*>(parent)->IsHorizontal() == IsHorizontal();
  if (!same_orientation && (parent == nullptr || !parent->IsOfKind(kLayoutKindGridContainer))) {
    return -1;
  }
  if (line_boxes_.empty()) return -1;
  return line_boxes_.lines().front().baseline.Raw() / 64;
}

void BlockFlowBox::LayOutInlineChildren(bool relayout_children, SubpixelLength after_edge) {
  // Lines are laid out again whatever changed; the line layout itself keeps a line it would make
  // the same.
  (void)relayout_children;
  AtomicInlineBoxes atomic_inlines;
  FloatLineOffsets line_offsets(*this);
  InlineOutOfFlowBoxes out_of_flow(*this);
  runtime_base::InlineLayoutInput input;
  input.atomic_inlines = &atomic_inlines;
  // The floats met on the lines narrow the lines after them, so the offsets are asked even
  // when no float is known yet.
  input.line_offsets = &line_offsets;
  input.out_of_flow = &out_of_flow;
  PaginatedLines pagination(*this);
  if (PageHeightIsKnown()) input.pagination = &pagination;
  // The lines fill the content width (the first one less the text indent), where floats leave
  // room for them.
  input.line_width_available =
      std::max(SubpixelLength(), PassContentRightEdge() - PassContentLeft());
  input.content_top = LogicalHeight();
  input.content_start = PassContentLeft();
  input.first_line_indent = TextIndentOf(*this);
  input.first_line_style = FirstLineStyleSource() != nullptr;
  // A block laid out before keeps the shaped runs of its short texts: its next layouts at a new
  // width (a window resized, a table's columns shared out again whenever a cell's content
  // changes) only break lines again, and shape nothing that did not change. A block laid out once
  // copies nothing.
  input.keep_shaped_runs = IsOfKind(kLayoutKindTableCell) || HasFlagA(kEverHadLayout);
  if (style() != nullptr) {
    input.indent_each_line = style()->inherited_extra().text_indent_first_option;
    input.indent_hanging = style()->inherited_extra().text_indent_second_option;
  }
  runtime_base::InlineLayoutResult lines = runtime_base::InlineChildrenLayout(*this, input);
  lines.height = TruncateBlockLines(*this, input, lines);
  MoveRelativelyPositionedText();
  if (input.pagination != nullptr) pagination.ChooseWidowBreak(lines.line_count);
  SetLogicalHeight(LogicalHeight() + lines.height + after_edge);
  LayoutStatisticsCounters* statistics = StatisticsOf(*this);
  for (LayoutNode* node = FirstChild(); node != nullptr;) {
    // An out-of-flow box is laid out by the block it is placed against, a float already was:
    // their subtrees keep their own marks.
    if (node->IsFloating() || node->IsOutOfFlowPositioned()) {
      node = static_cast<LayoutNode*>(node->NextInPreOrderAfterChildren(this));
      continue;
    }
    // Boxes on the lines count in their own passes, which leave their subtrees clean (or
    // unlaid out below the depth bound); text and inline boxes here. Not walking into the
    // boxes keeps a chain of nested inline blocks linear.
    node->ClearNeedsLayout();
    if (node->IsBox()) {
      node = static_cast<LayoutNode*>(node->NextInPreOrderAfterChildren(this));
      continue;
    }
    CountLayoutNodeKinds(statistics, *node);
    node->SetFlagA(kEverHadLayout);
    node = node->NextInPreOrder(this);
  }
}

void BlockFlowBox::MoveRelativelyPositionedText() {
  // The lines are laid out as if no inline box were moved; then the text and the pieces of each
  // relatively positioned inline box move by its offset (and its ancestors'), which is where they
  // paint, are hit and are measured. The lines keep their rectangles and baselines.
  // Lines holding only this block's own text and no inline box have nothing to move.
  bool moves_nothing = true;
  for (const runtime_base::RootLineBox& line : line_boxes_.lines()) {
    if (!line.inline_boxes.empty()) moves_nothing = false;
    for (const runtime_base::TextBox& text : line.text_boxes) {
      if (text.node != nullptr && static_cast<const LayoutNode*>(text.node)->Parent() != this) {
        moves_nothing = false;
      }
    }
    if (!moves_nothing) break;
  }
  if (moves_nothing) return;
  // Each inline box's offset with its ancestors' is summed once, so that boxes nested deep
  // cost their number, not their number times the depth.
  std::unordered_map<const LayoutNode*, runtime_base::SubpixelPoint> moved_by;
  std::vector<const LayoutNode*> chain;
  // The offset of `box` (an inline box) and of the inline boxes around it.
  auto offset_with_ancestors = [&](const LayoutNode* box) {
    chain.clear();
    runtime_base::SubpixelPoint offset;
    for (const LayoutNode* n = box; n != nullptr && n != this && n->IsInlineBox();
         n = n->Parent()) {
      auto known = moved_by.find(n);
      if (known != moved_by.end()) {
        offset = known->second;
        break;
      }
      chain.push_back(n);
    }
    for (size_t k = chain.size(); k-- > 0;) {
      offset = offset + RelativeOffsetIn(*chain[k], this);
      moved_by.emplace(chain[k], offset);
    }
    return offset;
  };
  for (runtime_base::RootLineBox& line : line_boxes_.mutable_lines()) {
    for (runtime_base::TextBox& text : line.text_boxes) {
      if (text.node == nullptr) continue;
      const runtime_base::SubpixelPoint offset =
          offset_with_ancestors(static_cast<const LayoutNode*>(text.node)->Parent());
      if (offset == runtime_base::SubpixelPoint()) continue;
      text.rect.location = text.rect.location + offset;
      text.baseline = text.baseline + offset.y();
    }
    // Each inline box's piece moves with the box's own offset and its ancestors'.
    for (runtime_base::InlineBoxFragment& fragment : line.inline_boxes) {
      const auto* box = static_cast<const LayoutNode*>(fragment.node);
      const runtime_base::SubpixelPoint offset =
          box->IsInlineBox() ? offset_with_ancestors(box)
                             : RelativeOffsetIn(*box, this) + offset_with_ancestors(box->Parent());
      fragment.rect.location = fragment.rect.location + offset;
    }
  }
}

void BlockFlowBox::CentreDialogBox() {
  auto* dialog = static_cast<DialogElement*>(GetNode());
  const int32_t mode = dialog->centering_mode();
  if (mode == kDialogNotCentered || style() == nullptr) return;
  const uint32_t position = PositionKind(*style());
  const Length(&insets)[4] = style()->box().insets;
  // Only a box whose insets leave its top free can be moved there.
  const bool centrable = (position == kPositionAbsolute || position == kPositionFixed) &&
                         insets[runtime_base::kTopSide].IsAuto() &&
                         insets[runtime_base::kBottomSide].IsAuto();
  auto move_to = [this](SubpixelLength top) {
    if (FrameRect().y() == top) return;
    geometry().frame_rect.location = {FrameRect().x(), top};
    if (!NeedsLayout()) MarkForPaintInvalidation();
  };
  if (mode == kDialogCentered) {
    // Centred once already: it keeps that place through later layouts.
    if (centrable) move_to(SubpixelLength::FromRaw(dialog->centred_top()));
    return;
  }
  if (!centrable) {
    dialog->set_centering_mode(kDialogNotCentered);
    return;
  }
  LayoutView* view = LayoutViewOf(*this);
  // A fixed box sits against the viewport itself; an absolute one against the document, which
  // may be scrolled.
  SubpixelLength top;
  if (position != kPositionFixed) top = SubpixelLength::FromInt(FrameVerticalScrollOffset(*this));
  const SubpixelLength visible =
      SubpixelLength::FromInt(view != nullptr ? view->viewport_height() : 0);
  // Taller than the viewport, it starts at the top of what is shown, never above it.
  if (FrameRect().height() < visible) {
    top = top + SubpixelLength::FromRaw((visible - FrameRect().height()).Raw() / 2);
  }
  move_to(top);
  dialog->set_centred_top(top.Raw());
  dialog->set_centering_mode(kDialogCentered);
}

bool BlockFlowBox::ComputeSelfCollapsing() const {
  // A block with a height never collapses through itself: that is asked first, as most have one.
  if (LogicalHeight() > SubpixelLength()) return false;
  if (EstablishesFormattingContext()) return false;
  if (BorderAndPaddingLogicalHeight() != SubpixelLength()) return false;
  if (style() == nullptr) return true;
  const Length& min_height = StyleLogicalMinHeight();
  if ((min_height.IsFixed() || min_height.IsPercent()) && min_height.Value() > 0) return false;
  if (min_height.IsCalculated()) return false;
  const Length& height = StyleLogicalHeight();
  if (!height.IsAuto()) {
    bool as_auto = false;
    if (runtime_base::IsPercentOrCalculated(height)) {
      Document* document = GetDocument();
      if (document != nullptr && !document->InQuirksMode()) {
        as_auto = true;
        for (const BlockContainerBox* cb = ContainingBlock(); cb != nullptr && !cb->IsLayoutView();
             cb = cb->ContainingBlock()) {
          if ((cb->style() != nullptr && cb->StyleLogicalHeight().IsFixed()) ||
              cb->IsOfKind(kLayoutKindTableCell)) {
            as_auto = false;
            break;
          }
        }
      }
    }
    if (!as_auto) {
      if (!height.IsFixed() && !height.IsPercent()) return false;
      if (height.Value() != 0) return false;
    }
  }
  if (ChildrenInline()) return line_boxes_.empty();
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->IsFloating() || child->IsOutOfFlowPositioned()) continue;
    if (child->IsBox() && static_cast<BoxLayoutNode*>(child)->IsColumnSpanAll()) continue;
    if (child->IsBlockFlow() && static_cast<BlockFlowBox*>(child)->IsSelfCollapsing()) continue;
    return false;
  }
  return true;
}

}  // namespace engine
