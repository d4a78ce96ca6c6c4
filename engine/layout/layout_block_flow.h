// BlockFlowBox: a block container laid out in normal flow. A new one lays its children out as
// lines (children-inline); the first block-level child moves the inline children into an
// anonymous block and the block's children become blocks. Margin-collapsing values and break
// values live in extra data, made only when a setter stores a value other than the default.
//
//   engine::BlockFlowBox* box = new engine::BlockFlowBox(element);
//   engine::BlockFlowBox* anonymous = engine::BlockFlowBox::CreateAnonymous(document);
//
// Main thread.

#ifndef ENGINE_LAYOUT_LAYOUT_BLOCK_FLOW_H_
#define ENGINE_LAYOUT_LAYOUT_BLOCK_FLOW_H_

#include <memory>

#include "engine/layout/block_container_box.h"
#include "engine/layout/floating_box_list.h"
#include "engine/layout/hit_test_point.h"
#include "engine/layout/hit_test_result.h"

namespace engine {

class ColumnFlowBox;
class InlineOutOfFlowBoxes;
class MarginCollapseState;

// The collapsing margins and break values of a block that has non-default ones.
struct BlockFlowExtraData {
  // The defaults: the margin values from the box's own before and after margins, everything
  // else cleared (no widow break line).
  void Init(SubpixelLength margin_before, SubpixelLength margin_after);

  SubpixelLength positive_margin_before;
  SubpixelLength negative_margin_before;
  SubpixelLength positive_margin_after;
  SubpixelLength negative_margin_after;
  SubpixelLength child_pagination_strut;
  SubpixelLength first_forced_break_offset;
  int32_t widow_break_line = -1;
  // Whether the current layout already moved a line to the next page to avoid a widow.
  bool widow_break_taken = false;
  uint8_t break_before = 0;
  uint8_t break_after = 0;
  bool discard_margin_before = false;
  bool discard_margin_after = false;
};

class BlockFlowBox : public BlockContainerBox {
 public:
  explicit BlockFlowBox(Node* node);
  ~BlockFlowBox() override;

  static BlockFlowBox* CreateAnonymous(Document* document);

  const char* Name() const override { return "BlockFlowBox"; }
  bool IsBlockFlow() const override { return true; }

  // Keeps inline-level and block-level children apart. A block laid out in columns gives its
  // new children to its column flow.
  void AddChild(LayoutNode* child, LayoutNode* before = nullptr) override;

  // --- Columns (column_flow_box.cc, layout_block_flow_columns.cc) ---
  // The anonymous flow that holds the block's content while its style gives a column count or
  // width; null otherwise.
  ColumnFlowBox* column_flow() const { return column_flow_; }
  // After a style change: the block's own hooks, then the column flow made, kept or taken away
  // to match the new style (the flow's style follows the block's), and its rules repainted
  // when they changed.
  void AfterStyleChange(uint32_t difference, const ComputedStyle* old_style) override;
  // Makes or removes the column flow as the current style asks: a flow whose kind differs from
  // the one `old_style` asked for gives its children back to this block and goes; a new one
  // takes all the block's children.
  void SyncColumnFlowWithStyle(const ComputedStyle* old_style);
  // The kind of flow `style` asks this block for: 1 columns, 2 pages (not laid out here: no flow
  // is made for it), 0 none.
  uint32_t ColumnFlowKindOf(const ComputedStyle& style) const;
  // Whether the block keeps its border box clear of floats: as any box does, and also when its
  // style gives a column count or width (its columns are a formatting context of their own).
  bool KeepsClearOfFloats() const override;
  // A new flow of `kind` for this block (null for kinds without one).
  ColumnFlowBox* CreateColumnFlow(uint32_t kind);
  // Lays out the column flow ahead of the other children: it stands below the block's before
  // border and padding, laid out in its columns, and the block's height reaches below them.
  // Returns the flow (null without one), which the children loop then skips.
  BoxLayoutNode* LayOutColumnFlowFirst(bool relayout_children);
  // After `child`, a child of this block that floated or lay out of the flow, comes back into
  // the flow as a block-level box: among inline children it may not stay, so the inline runs
  // around it go into anonymous blocks, and when this block is itself an anonymous wrapper it
  // gives its children to its parent and is destroyed (`this` may be gone on return).
  void ChildTurnedBlockLevel(LayoutNode* child);
  // After `child`, a block child of this block, began to float or left the flow: where all the
  // other children are anonymous wrappers of inline content, they dissolve and this block holds
  // lines again, the child among them; otherwise the child joins the wrapper before it (or,
  // failing that, the one after it), so that it is placed among the lines beside it.
  void ChildLeftNormalFlow(LayoutNode* child);
  // Unlinks `child`. Among block children, the anonymous blocks of inline content on either
  // side of a removed block become one, and an anonymous block left as the only child gives its
  // inline content back to this block; where only anonymous wrappers of inline content remain,
  // they dissolve too. While the document is torn down the child is only unlinked.
  LayoutNode* RemoveChild(LayoutNode* child) override;
  // Whether `block` is an anonymous block flow that may merge with a neighbour or dissolve into
  // its parent.
  static bool CanMergeAnonymousBlock(const LayoutNode& block);
  // Moves the children of `next`, the anonymous block after this one, to the end of this block
  // and destroys `next`; false, nothing changed, unless both are mergeable anonymous blocks.
  bool MergeAdjacentAnonymousBlocks(BlockFlowBox* next);
  // Moves the floating and out-of-flow siblings right after this anonymous block into it, and
  // merges the anonymous block after them into it when there is one.
  void AdoptFollowingFloatSiblings();
  // Gives the children of anonymous child `child` to this block in its place, this block taking
  // its children-inline state, and destroys it.
  void UnwrapAnonymousBlockChild(BlockFlowBox* child);

  // The margins of `child` on this block's before, after and start sides: a child whose
  // writing mode differs has them on other physical sides than its own before and after.
  SubpixelLength ChildBeforeMargin(const BoxLayoutNode& child) const;
  SubpixelLength ChildAfterMargin(const BoxLayoutNode& child) const;
  SubpixelLength ChildStartMargin(const BoxLayoutNode& child) const;
  // Where `child` stands and how far it reaches along this block's block and inline axes: a
  // child whose lines run across this block's has its own logical sides the other way.
  SubpixelLength ChildLogicalTop(const BoxLayoutNode& child) const {
    return IsHorizontal() ? child.FrameRect().y() : child.FrameRect().x();
  }
  SubpixelLength ChildLogicalLeft(const BoxLayoutNode& child) const {
    return IsHorizontal() ? child.FrameRect().x() : child.FrameRect().y();
  }
  SubpixelLength ChildLogicalHeight(const BoxLayoutNode& child) const {
    return IsHorizontal() ? child.FrameRect().height() : child.FrameRect().width();
  }
  SubpixelLength ChildLogicalWidth(const BoxLayoutNode& child) const {
    return IsHorizontal() ? child.FrameRect().width() : child.FrameRect().height();
  }
  // A move on the page (a relative offset) in the space this block keeps its children's places
  // in: a vertical-rl block keeps them from its right edge, so a move to the right is the other
  // way there.
  runtime_base::SubpixelPoint OffsetInOwnSpace(runtime_base::SubpixelPoint offset) const {
    if (WritingModeOf() != runtime_base::kVerticalRightToLeftWritingMode) return offset;
    return {SubpixelLength() - offset.x(), offset.y()};
  }

  // --- Margin collapsing values (defaults from the box's own margins) ---
  SubpixelLength PositiveBeforeMargin() const;
  SubpixelLength NegativeBeforeMargin() const;
  SubpixelLength PositiveAfterMargin() const;
  SubpixelLength NegativeAfterMargin() const;
  void SetBeforeMarginValues(SubpixelLength positive, SubpixelLength negative);
  void SetAfterMarginValues(SubpixelLength positive, SubpixelLength negative);
  SubpixelLength CollapsedMarginBefore() const override;
  SubpixelLength CollapsedMarginAfter() const override;
  void SetChildPaginationStrut(SubpixelLength strut);
  SubpixelLength ChildPaginationStrut() const;
  bool HasWidowBreakLine() const { return extra_ != nullptr && extra_->widow_break_line >= 0; }
  int32_t WidowBreakLine() const { return extra_ != nullptr ? extra_->widow_break_line : -1; }
  bool WidowBreakTaken() const { return extra_ != nullptr && extra_->widow_break_taken; }
  void ResetRareMarginValues();

  // Whether the block's margins collapse through it: never while it needs layout; otherwise as
  // its last layout found.
  bool IsSelfCollapsing() const { return !NeedsLayout() && self_collapsing_; }
  void SetSelfCollapsing(bool on) { self_collapsing_ = on; }

  BlockFlowExtraData* extra_data() const { return extra_.get(); }

  // The lines of its inline children, as the last line layout left them.
  runtime_base::LineBoxSequence* line_boxes() override { return &line_boxes_; }
  // With inline children: the baseline of the last line box (or of an empty line the block
  // keeps); else as a block container's.
  int32_t InlineLevelBaseline(LineDirection direction) const override;
  // The first line's baseline below the block's top (its block children's without lines).
  int32_t FirstLineBaselineOffset() const override;
  // With inline children, the marked boxes on the lines (RefreshInlineChildrenOverflow); else
  // as a block container's.
  bool RefreshChildOverflowForStyle() override;
  // Walks the inline content through its inline boxes: each marked atomic inline-level box or
  // float, not out-of-flow, works its overflow out again. True when one of them reaches this
  // block's overflow.
  bool RefreshInlineChildrenOverflow();

  // --- Positions and selection gaps ---
  // Through the lines when the children are inline (layout_position_for_point.cc).
  AffinityPosition PositionForPoint(runtime_base::SubpixelPoint point) const override;
  // The position for `contents` (a point among the scrolled contents, in the lines' space) in
  // `leaf`, a text box on `line`, one of this block's lines: the character boundary nearest the
  // point along the line, upstream at the end of a line that wraps; the block's first position
  // when the leaf shows no node's text.
  AffinityPosition PositionInLeaf(const runtime_base::RootLineBox& line,
                                  const runtime_base::TextBox& leaf,
                                  runtime_base::SubpixelPoint contents) const;
  // The line's own edges where they differ from the content edges (floats narrow a line), else
  // the block container's answer.
  SubpixelLength SelectionGapLeftEdge(const BlockContainerBox& root_block,
                                      SubpixelLength position) const override;
  SubpixelLength SelectionGapRightEdge(const BlockContainerBox& root_block,
                                       SubpixelLength position) const override;
  // Drops the lines first when the children are inline: they point at the children that move.
  void MoveChildrenTo(BlockContainerBox* target, LayoutNode* start, LayoutNode* end,
                      LayoutNode* before) override;
  // Moves every child to the end of `target`, and lists there (moved into its space) the floats
  // this block lists that `target` does not.
  void MoveChildrenAndFloatsTo(BlockFlowBox* target);
  // Forgets the lines of the last inline layout (they name boxes that may be gone).
  void DropLineBoxes();
  // `child`, among this block's inline content, changed what its line holds: the lines around
  // it lay out again (with the containers above when `mark_container_chain` holds). Nothing for
  // a block with block children.
  void InvalidateLinesAroundChild(const LayoutNode& child, bool mark_container_chain);

  // --- Geometry (layout_geometry.cc) ---
  // The block's own border box; what it shows is that box alone until blocks continue inline
  // content across a block child, when the continuations add theirs.
  void OwnQuadsInDocument(std::vector<runtime_base::LayoutQuad>* quads) const;
  void QuadsInDocument(std::vector<runtime_base::LayoutQuad>* quads) const override;
  void RectsInDocument(std::vector<SubpixelRect>* rects) const override;

  // --- Line offsets ---
  // The content edges a line at `position` (a logical top, `height` tall) may use, narrowed by
  // the floats beside it, with the text indent applied when `indent` holds; and the width
  // between them, never below 0.
  SubpixelLength LineLeftEdge(SubpixelLength position, bool indent, SubpixelLength height) const;
  SubpixelLength LineRightEdge(SubpixelLength position, bool indent, SubpixelLength height) const;
  SubpixelLength LineWidthAvailable(SubpixelLength position, bool indent,
                                    SubpixelLength height) const;
  // `offset`, a line's left edge, moved by the text indent in left-to-right direction (from
  // right to left the indent moves the right edge instead).
  SubpixelLength ApplyLineLeftAdjustment(SubpixelLength offset) const;
  // The same edges measured from the start side: the offset of the line's start from the
  // block's start edge, and of its end from the block's end edge. The text indent never moves
  // the end.
  SubpixelLength LineStartBesideFloats(SubpixelLength position, bool indent,
                                       SubpixelLength height) const;
  SubpixelLength LineEndBesideFloats(SubpixelLength position, SubpixelLength height) const;

  // --- Floats (float_layout.cc) ---
  // The floats the block's content flows around, as its last content pass left them.
  const FloatSet& floating_boxes() const { return floats_; }
  // Where a float of margin box `size` goes on its side, at `top` or below: the first place,
  // stepping down from float bottom to float bottom, where it fits beside the floats already
  // there (or none is beside it). The step always moves down.
  runtime_base::SubpixelPoint ComputeFloatLocation(runtime_base::SubpixelSize size, bool left,
                                                   SubpixelLength top) const;
  // How far below `top` a child goes: below the floats its clear value names, and for a box
  // that avoids floats (a formatting-context root in flow) down to where it fits beside them.
  // 0 when nothing moves it.
  SubpixelLength ClearanceFor(const BoxLayoutNode& child, SubpixelLength top) const;
  // Whether `child` keeps its border box clear of floats: an in-flow block-level box that
  // establishes a formatting context (or replaced content).
  static bool AvoidsFloats(const BoxLayoutNode& child);
  bool ContainsFloat(const BoxLayoutNode* float_box) const;
  // The lowest bottom of the listed floats on the sides `clear` names (kClearLeft, kClearRight,
  // kClearBoth); 0 when there are none.
  SubpixelLength LowestFloatBottom(uint32_t clear) const;
  // Whether a float the block lists reaches below its height (into what follows it), and
  // whether `float_box` does; both false for a block without a parent.
  bool FloatsOverhang() const;
  bool FloatOverhangs(const BoxLayoutNode* float_box) const;
  // Takes the float out of the list; with inline children the lines beside it lay out again.
  void RemoveFloat(const BoxLayoutNode* float_box);
  // Marks the block for layout, and inside it the blocks that list `float_to_remove` (null: any
  // float) or narrow beside floats, and the boxes with an auto width that keep clear of floats;
  // the float leaves the lists on the way. Outside layout (`in_layout` false) the containers
  // above a newly marked box are marked too.
  void MarkFloatDescendantsForLayout(const BoxLayoutNode* float_to_remove, bool in_layout);
  // Marks the following sibling blocks that list `float_to_remove` (null: any of this block's
  // floats) the same way.
  void MarkFloatSiblingsForLayout(const BoxLayoutNode* float_to_remove);
  // A float that stops floating (it leaves the flow or stays in it) leaves the lists of every
  // block it reached into, and those blocks lay out again: their lines flow back where it was.
  static void RemoveFloatFromBlockLists(BoxLayoutNode& float_box);
  // Marks the following blocks that list this block's floats for layout and empties the list;
  // the second also empties the lists of the blocks inside, marking each for layout.
  void RemoveFloats();
  void RemoveFloatsFromDescendants();
  // The block's float set (a member: it is there from the start).
  FloatSet& CreateFloatSet();
  // Lists `float_box` as met and not yet placed (the entry held already when it is listed).
  FloatEntry* AddFloat(BoxLayoutNode* float_box);
  // Places the floats met and not yet placed, one after another, the first at `top` or below
  // (never above a float placed before); each narrows `line_width` (when given) as it is placed.
  // False when none was pending.
  bool PlacePendingFloats(SubpixelLength top, FloatLineWidth* line_width);
  // Takes the last floats out again, from the last, until `last_float` or a float placed above
  // `offset` is the last.
  void RemoveFloatsBelow(const BoxLayoutNode* last_float, SubpixelLength offset);
  // Places the pending floats at the current height, then moves the height below the floats on
  // the sides `clear` names.
  void ClearFloats(uint32_t clear);
  // Whether `entry` reaches below the block's height.
  bool IsOverhangingFloat(const FloatEntry& entry) const;
  // The block's height with its overflow, or lower where its floats reach.
  SubpixelLength LogicalHeightWithFloats() const;
  // Where the border box of the float of `entry` starts in the block's space.
  SubpixelLength FloatXIncludingMargin(const FloatEntry& entry) const;
  SubpixelLength FloatYIncludingMargin(const FloatEntry& entry) const;
  // `point` mirrored for a block whose x axis is flipped (vertical-rl), else itself.
  runtime_base::SubpixelPoint FlipFloatForWritingMode(const FloatEntry& entry,
                                                      runtime_base::SubpixelPoint point) const;
  // Moves the job of painting `float_box` to the right block among those that list it: none
  // for a float in a layer of its own, else the first that does not let it hang out further or
  // paints in a layer of its own.
  static void UpdateAncestorFloatPaintFlags(const BoxLayoutNode& float_box);
  // Tests the floats this block paints, from the last to the first, against `location` (the
  // block placed at `accumulated_offset` in the location's space); the first whose border box
  // holds the location is recorded in `result`.
  bool HitTestFloats(HitTestResult& result, const HitTestPoint& location,
                     runtime_base::SubpixelPoint accumulated_offset) const;
  // Gives the block the floats of its children that reach below its height, when its height
  // came out lower than its content reached (`unconstrained_height`); when none does, only the
  // lowest child's last float is kept, as not hanging out.
  void TakeOverhangingFloatsFromChildren(SubpixelLength unconstrained_height);
  void RecordLowestChildFloat(BoxLayoutNode* child);
  // The floats of `child` that reach below this block's height so far go into this block's
  // list (the outermost block they hang out into paints them); with
  // `make_child_paint_other_floats`, the floats inside the child that nobody paints are the
  // child's to paint.
  void CopyOverhangingFloats(BoxLayoutNode* child, bool make_child_paint_other_floats);
  // The block's overflow after layout, with the floats placed inside it (also those in inline
  // boxes or hanging out of a child block).
  void ComputeBoxOverflow(SubpixelLength client_logical_bottom, bool recompute_floats) override;

  // --- Block fragmentation (block_fragmentation.cc) ---
  // A forced break value at `offset` moves it to the top of the next page (unless it is one
  // already); the first such offset is recorded. Other values leave it.
  SubpixelLength HonourForcedBreak(SubpixelLength offset, uint8_t value);
  // Where a child that may not be broken goes: to the next page when it does not fit on this
  // one (unless it is already at a page top, where it would not fit either).
  SubpixelLength PushUnsplittableChild(const BoxLayoutNode& child, SubpixelLength offset) const;
  // The part of the margin between `margin_edge` and `child`'s border edge `border_edge` that
  // is kept: a margin that reaches past a page boundary ends there (a margin at the top of a
  // page is kept, unless a forced break before the child put it there).
  SubpixelLength TruncateMarginAtPageBoundary(const BoxLayoutNode& child,
                                              SubpixelLength margin_edge,
                                              SubpixelLength border_edge,
                                              uint8_t previous_break_after) const;
  // Where a float whose margin box starts at `top` goes on the pages: down by the strut its
  // first lines hand up (with its before margin), to the next page when its before margin
  // reaches the boundary, or when it may not be broken and crosses one. Returns the new top.
  SubpixelLength PaginateFloatTop(BoxLayoutNode& float_box, SubpixelLength top);
  // Whether a strut a line or child asks for belongs on this block as a whole (it then moves to
  // the next page with its content).
  bool AcceptsChildStrut() const;
  // Whether the strut of line `line_index` (from 1) at `offset`, `line_height` tall, moves the
  // whole block: its first line at its content top that fits on a page, and the lines up to
  // the orphans count.
  bool StrutBelongsOnBlock(int32_t line_index, SubpixelLength offset, SubpixelLength line_height,
                           SubpixelLength page_height) const;
  // The block's own break values joined with those its first child (before) and last child
  // (after) hand up while it is laid out into pages.
  uint8_t BreakBefore() const override;
  uint8_t BreakAfter() const override;
  // Store a break value handed up from the first (before) or last (after) child, auto where the
  // block may not honour it; the other value stays. An auto value on a block without extra data
  // makes none.
  void SetBreakBefore(uint8_t value);
  void SetBreakAfter(uint8_t value);
  // The block offset of the first forced break inside the block; 0 on a block without extra
  // data makes none.
  void SetFirstForcedBreakOffset(SubpixelLength offset);
  // Forgets what the last layout into pages handed up: the strut, the first forced break and
  // the children's break values.
  void ResetPaginationState();
  SubpixelLength FirstForcedBreakOffset() const {
    return extra_ != nullptr ? extra_->first_forced_break_offset : SubpixelLength();
  }

  // --- Layout ---
  // Lays the block out when it needs it (only while its document is in layout). A block nested
  // in more than kMaxLaidOutBlockDepth blocks being laid out, a float as any other, is left
  // unlaid out, its subtree with it (no size, nothing painted, marked clean), so that layout's
  // recursion stays within the native stack however deep the tree is.
  void Layout() override;
  static constexpr int32_t kMaxLaidOutBlockDepth = 512;
  // How many block layouts are running on this thread, one inside the other.
  static int32_t LayoutDepth();
  // One layout of the block: its width, its content (lines or block children), its height.
  void BlockLayoutPass(bool relayout_children);
  // The number of second content passes running (process-wide): a pass runs again when the
  // block's preferred widths were dirtied while its content was laid out.
  static int32_t NestedRelayoutCount();
  // The line that a widow adjustment asks the next content pass to break before (-1: none).
  void SetWidowBreakLine(int32_t line);
  void ClearWidowBreakLine();
  // The line chosen to avoid a widow was broken before: the line is cleared and the layout
  // remembers it, so that it chooses no other.
  void TakeWidowBreak();
  // Whether the margins collapse through the block, as the last layout left it.
  bool ComputeSelfCollapsing() const;
  // The box of a dialog shown modally: when its position is absolute or fixed and both its top
  // and bottom are auto, it goes to the middle of the viewport (or to the top of what is shown
  // when it is taller), and keeps that top through later layouts while it stays open; with
  // another style the dialog is not centred by layout.
  void CentreDialogBox();
  // Whether the block's before and after margins come from quirky lengths (set for each content
  // pass from the style).
  bool HasMarginBeforeQuirk() const { return margin_before_quirk_; }
  bool HasMarginAfterQuirk() const { return margin_after_quirk_; }
  void SetHasMarginBeforeQuirk(bool on) { margin_before_quirk_ = on; }
  void SetHasMarginAfterQuirk(bool on) { margin_after_quirk_ = on; }
  bool DiscardsBeforeMargin() const { return extra_ != nullptr && extra_->discard_margin_before; }
  bool DiscardsAfterMargin() const { return extra_ != nullptr && extra_->discard_margin_after; }
  void SetDiscardBeforeMargin(bool on);
  void SetDiscardAfterMargin(bool on);

 protected:
  // One pass over the content: lines for inline children, else the block children.
  virtual void LayOutContent(bool relayout_children);
  // A child that stands over the block's before border rather than in its content (a field
  // set's legend): laid out and placed ahead of the other children, which the children loop then
  // lays out below `*content_top` (the block offset the content starts at). Null, `content_top`
  // untouched, for blocks without one.
  virtual BoxLayoutNode* LayOutCaptionChildFirst(bool relayout_children,
                                                 SubpixelLength* content_top) {
    (void)relayout_children;
    (void)content_top;
    return nullptr;
  }
  // The child's logical top or left in this block's writing mode; a child that moves while it
  // needs no layout is marked for repaint, as its layout will not do it.
  void SetChildLogicalTop(BoxLayoutNode* child, SubpixelLength top);
  void SetChildLogicalLeft(BoxLayoutNode* child, SubpixelLength left);
  // An out-of-flow child is not laid out in the flow: where it would have been is kept, and the
  // block it is placed against lays it out.
  void RegisterOutOfFlowChild(BoxLayoutNode* child, runtime_base::SubpixelPoint static_position);
  // The same for a child of a flex or grid container, whose static position is a rectangle
  // (`area`, in this block's space) the child aligns in by `align_x` and `align_y` (0 left or
  // top, 1 centre, 2 right or bottom) once its size is known.
  void RegisterAlignedOutOfFlowChild(BoxLayoutNode* child, const runtime_base::SubpixelRect& area,
                                     uint8_t align_x, uint8_t align_y);

 private:
  friend class MarginCollapseState;
  friend class InlineOutOfFlowBoxes;
  struct BlockChildrenPass;

  void PrepareForContentPass();
  void LayOutInlineChildren(bool relayout_children, SubpixelLength after_edge);
  // Moves the text boxes of relatively positioned inline boxes by their offsets, once the lines
  // are laid out.
  void MoveRelativelyPositionedText();
  // The block children (layout_block_flow_children.cc).
  // `caption`, when not null, was laid out ahead of the loop, which leaves it alone.
  void RunChildrenLoop(bool relayout_children, SubpixelLength before_edge,
                       SubpixelLength after_edge, const BoxLayoutNode* caption);
  void ChildLayoutStep(BoxLayoutNode* child, BlockChildrenPass& pass);
  // Lays out a child spanning all columns: below the pending margin, across the container's
  // whole content width, between the column set above it and the one below.
  void LayOutColumnSpanner(BoxLayoutNode* child, BlockChildrenPass& pass);
  // Registers an out-of-flow block child where it would have been in the flow: below the
  // pending margin, and in the inline direction at the content edge, or beside the floats there
  // when it was inline-level before it left the flow.
  void SetOutOfFlowStaticPosition(BoxLayoutNode* child, BlockChildrenPass& pass);
  // `aligned`: the box's static-position rectangle was just recorded; else it has none.
  void RegisterOutOfFlowChild(BoxLayoutNode* child, runtime_base::SubpixelPoint static_position,
                              bool aligned);
  // A forced break between the previous child and `child` moves `child` to the next page.
  void ApplyBreakBeforeChild(BoxLayoutNode* child, BlockChildrenPass& pass);
  // Moves `child` (laid out at `top`) down by the strut its content or its unsplittable height
  // asks for, or hands the strut to this block; returns its new top.
  SubpixelLength PaginateBlockChild(SubpixelLength top, BoxLayoutNode* child,
                                    BlockChildrenPass& pass, bool at_before_side);
  bool PlaceAndLayOutChild(BoxLayoutNode* child, SubpixelLength new_top, BlockChildrenPass& pass);
  // Marks the block child for layout when at `new_top` the floats around it may meet its content
  // elsewhere: it moved with floats inside it, or floats of this block or of the children before
  // it (`previous_float_bottom`) reach below its top.
  void MarkFloatDescendantsIfMoved(BlockFlowBox* child, SubpixelLength new_top,
                                   SubpixelLength previous_float_bottom);
  void PlaceChildInline(BoxLayoutNode* child);
  void FinishAfterEdge(BoxLayoutNode* last_child, SubpixelLength before_edge,
                       SubpixelLength after_edge, BlockChildrenPass& pass);
  BlockFlowExtraData& EnsureExtraData();
  // Floats (float_layout.cc): lists again, before a content pass, the floats of the parent
  // that reach into this block (the floats of earlier siblings that hang out of them are the
  // parent's by then); lays out and places a floating child at the current height (or, laid
  // out already, as high as `top`: a float among lines goes no higher than the line it is met
  // on); gives the floats of `child` that reach below this block's height so far to this block;
  // grows a formatting-context root around its floats.
  void RebuildFloatList();
  // Lists the floats of `source` that reach below `top_offset` in its space, moved into this
  // block's space: this block's origin lies at (`left_offset`, `top_offset`) in `source`'s.
  // Nothing for a formatting-context root.
  void CopyIntrudingFloats(const BlockFlowBox& source, SubpixelLength left_offset,
                           SubpixelLength top_offset);
  void LayOutFloatingChild(BoxLayoutNode* child);
  // Lays a floating block container out again where it now sits.
  void RelayOutFloatInPlace(BoxLayoutNode* child);
  // A floating block child goes at the current height below the pending margin (unless that
  // margin still collapses through the block's top).
  void PlaceFloatAtCurrentHeight(BoxLayoutNode* child, const MarginCollapseState& margins,
                                 uint8_t previous_break_after);
  // Lists `child` and places it at `top` or below.
  void PositionFloat(BoxLayoutNode* child, SubpixelLength top);
  // Places the listed, pending float `child` at `top` or below: its margin box goes to
  // `margin_rect`; returns the margin box's top.
  SubpixelLength PositionFloat(BoxLayoutNode* child, SubpixelLength top,
                               runtime_base::SubpixelRect* margin_rect);
  void CopyOverhangingFloats(BoxLayoutNode* child);
  void GrowAroundFloats(SubpixelLength after_edge);
  // A child that avoids floats at `top`: the room beside them (the content edges when there are
  // none), which an auto-width child takes as its containing block's width; after its layout
  // the child moves into that room.
  void PrepareToAvoidFloats(BoxLayoutNode* child, SubpixelLength top, FloatSet::Room* room);
  void ShiftBesideFloats(BoxLayoutNode* child, const FloatSet::Room& room);
  // The width `child` needs beside floats: its border box (its margins may lie over them), or
  // just some room for an auto-width child, which narrows.
  static SubpixelLength WidthBesideFloats(const BoxLayoutNode& child);
  // Before the first block child arrives: moves each run of inline-level children (with the
  // floats and out-of-flow boxes among them) into an anonymous block, a run ending before
  // `insertion_point`; floats and out-of-flow boxes with no inline-level sibling in their run
  // stay children of this block.
  void WrapInlineChildren(LayoutNode* insertion_point);
  // Where every child that is neither floating nor out of the flow is an anonymous block of
  // inline content, dissolves them all and takes inline children again; true when it did. An
  // anonymous block never does (its parent does, for it).
  bool InlineChildrenIfPossible();

  std::unique_ptr<BlockFlowExtraData> extra_;
  ColumnFlowBox* column_flow_ = nullptr;
  bool self_collapsing_ = false;
  bool margin_before_quirk_ = false;
  bool margin_after_quirk_ = false;
  runtime_base::LineBoxSequence line_boxes_;
  FloatSet floats_;
};

// A copy of `entry` for another block's list, its margin box moved by `shift` into that block's
// space; the copy paints nothing until that block's layout says so.
FloatEntry CloneFloatEntry(const FloatEntry& entry, runtime_base::SubpixelPoint shift);

// The outset on the logical left side: left for a horizontal box, top for a vertical one.
SubpixelLength OutsetsLogicalLeft(const runtime_base::BoxOutsets& outsets, bool horizontal);
// Marks the lines of `block` between `logical_top` and `logical_bottom` for layout (a content
// pass lays out every line of a block, so the block's lines are marked); nothing for an empty
// range or a block without inline children.
void DirtyLinesInRange(BlockFlowBox& block, SubpixelLength logical_top,
                       SubpixelLength logical_bottom, const void* line);

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_BLOCK_FLOW_H_
