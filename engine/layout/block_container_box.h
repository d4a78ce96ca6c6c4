// BlockContainerBox: a box whose children are either all block-level or all inline-level (CSS
// 2.1 9.2.1.1). Inline content next to block children is wrapped in anonymous blocks: AddChild
// reuses the anonymous block before the insertion point or makes one, inserting before a node
// inside an anonymous block goes through that block (splitting it for a block child), and a
// wrapper that is no longer wanted is dissolved, its children moving up.
//
//   block->AddChild(text_node);                    // into the anonymous block after a block child
//   block->DissolveAnonymousChild(wrapper);        // wrapper's children become block's
//
// Main thread.

#ifndef ENGINE_LAYOUT_BLOCK_CONTAINER_BOX_H_
#define ENGINE_LAYOUT_BLOCK_CONTAINER_BOX_H_

#include <vector>

#include "engine/layout/box_layout_node.h"
#include "engine/layout/tracked_box_set.h"

namespace engine {

class BlockContainerBox : public BoxLayoutNode {
 public:
  explicit BlockContainerBox(Node* node);
  ~BlockContainerBox() override;

  bool IsBlockContainer() const override { return true; }
  bool CanHaveChildren() const override { return true; }

  void AddChild(LayoutNode* child, LayoutNode* before = nullptr) override;
  // Inserts `child` before `descendant`, a node below one of this block's anonymous children;
  // a descendant under a non-anonymous child is a broken tree and traps.
  void InsertChildBeforeNested(LayoutNode* child, LayoutNode* descendant);
  // Splits the anonymous boxes between `descendant` and this block so that `descendant` heads
  // its branch; returns the direct child to insert before.
  LayoutNode* SplitAnonymousWrappersAt(LayoutNode* descendant);
  // Moves the children of anonymous child `child` up before its next sibling and destroys it.
  void DissolveAnonymousChild(LayoutNode* child);
  // Moves every child of this block to `target` before `before` (null: at the end).
  void MoveChildrenToBlock(BlockContainerBox* target, LayoutNode* before);
  // Moves the children from `start` to the end of this block to `target` before `before`.
  void MoveChildrenFrom(LayoutNode* start, BlockContainerBox* target, LayoutNode* before);

  // A new anonymous block (or flexible box for display flex and inline-flex, which lays out as a
  // block until flexible boxes exist) styled from `parent`.
  static BlockContainerBox* MakeAnonymousWrapper(const LayoutNode& parent, uint32_t display);
  BlockContainerBox* CreateAnonymousBoxLike(const LayoutNode& parent) const;

  // The box whose ::first-line style applies to this block's first line: this block when its
  // style has ::first-line rules, else, as long as the block is in flow, not atomic inline-level
  // and the first child of a parent that lays out like a block, the parent's answer. Null when
  // no ::first-line style reaches the line.
  const LayoutNode* FirstLineStyleSource() const;

  // --- Layout ---
  // Whether the block is the root of a block formatting context: its children's margins and
  // floats stay inside it.
  bool EstablishesFormattingContext() const;
  // The definite content height the block offers its children's percentage heights, or -64.
  SubpixelLength PercentHeightBase() const;
  // Recomputes the logical width; true when it changed or the width available to the children
  // did.
  virtual bool UpdateLogicalWidthReportingChange();
  bool TakeWidthAvailabilityChange();
  // Records that the width or height available to the children changed.
  void MarkAvailableSizesChanged(bool width, bool height) {
    width_availability_changed_ |= width;
    height_availability_changed_ |= height;
  }
  // A layout of only what moved or overflowed, when nothing in flow needs layout: the children
  // whose subtrees hold such boxes, then the out-of-flow boxes placed against this block. True
  // when that was enough; an out-of-flow child no block has taken yet needs the full pass.
  bool SimplifiedLayoutPass();
  // Where the client area ends in the block direction: the before border plus the client
  // height (its width in vertical modes).
  SubpixelLength ClientAreaLogicalBottom() const {
    return BorderBefore() + (IsHorizontal() ? ClientHeight() : ClientWidth());
  }
  // For a block that only moved (needs positioned-movement layout): stores the width, left,
  // height and top it gets at its new place without laying it out. False, the block unchanged
  // but for its left, when that is not enough: its width at the new place differs (a
  // shrink-to-fit width may have changed), or its height does and a descendant's height is a
  // percentage of it (or it is a flexible box).
  bool TryMoveOnlyLayout();
  // --- Content edges kept for a content pass ---
  // While the block lays out its content, its width, borders and padding stay as they are, so
  // the edges its children are sized and placed against are read once for the pass
  // (KeepContentEdgesForPass, as the pass starts) and kept until it ends (ForgetContentEdges).
  // Each answer equals the getter named beside it; outside a pass, or once the block's logical
  // width is no longer the one the edges were read at, the getter answers.
  void KeepContentEdgesForPass();
  void ForgetContentEdges() { content_edges_.known = false; }
  // ContentLogicalWidth().
  SubpixelLength PassContentLogicalWidth() const {
    return ContentEdgesHold() ? content_edges_.width : ContentLogicalWidth();
  }
  // BorderAndPaddingLogicalLeft().
  SubpixelLength PassContentLeft() const {
    return ContentEdgesHold() ? content_edges_.left : BorderAndPaddingLogicalLeft();
  }
  // ContentRightEdge().
  SubpixelLength PassContentRightEdge() const {
    return ContentEdgesHold() ? content_edges_.left + content_edges_.width : ContentRightEdge();
  }
  // BorderStart() + PaddingStart().
  SubpixelLength PassContentStart() const {
    if (!ContentEdgesHold()) return BorderStart() + PaddingStart();
    if (!content_edges_.sides_known) ReadContentEdgeSides();
    return content_edges_.start;
  }
  // ContentLogicalWidth() + BorderAndPaddingLogicalWidth().
  SubpixelLength PassBorderBoxLogicalWidth() const {
    if (!ContentEdgesHold()) return ContentLogicalWidth() + BorderAndPaddingLogicalWidth();
    if (!content_edges_.sides_known) ReadContentEdgeSides();
    return content_edges_.border_box_width;
  }

  // Marks an in-flow child for layout before the block lays it out: always when the children are
  // relaid out, and when the child's height depends on the block's.
  void PrepareChildDirtyBits(bool relayout_children, BoxLayoutNode* child);

  // --- Style changes (block_container_style_change.cc) ---
  // Before the swap: a block that stops being a containing block for absolutely or fixed
  // positioned descendants gives them up, and one that becomes one takes its descendants from
  // the block that held them; either way they register again where they now belong as the
  // blocks above them lay out.
  void BeforeStyleChange(uint32_t difference, const ComputedStyle* new_style) override;
  // After the swap: a block whose position changes re-registers itself and its descendants,
  // keeps whether it can contain fixed-position boxes, and records whether the width or height
  // available to its children changed.
  void AfterStyleChange(uint32_t difference, const ComputedStyle* old_style) override;
  // The anonymous blocks directly inside this block (wrappers of its inline content and of the
  // blocks split from inline boxes) take a style inheriting from its present one: they keep
  // their display and the one non-inherited field a wrapper takes from its parent. `difference`
  // is this block's own style change, which is what their inherited values can have changed.
  void RestyleAnonymousChildren(uint32_t difference);
  // The base flags, then whether the block clips its overflow: overflow-x other than visible,
  // unless the block's overflow is the viewport's (MayClipOverflow).
  void ApplyStyleFlags() override;
  // False for the box of the element whose overflow the viewport takes (CSS 2.1 11.1.1): the
  // document element, or the body when the document element is an HTML html element with
  // overflow visible. Boxes without an element may clip.
  virtual bool MayClipOverflow() const;
  // Overflow-x other than visible (the adjuster makes it so whenever overflow-y is), unless the
  // block's overflow is the viewport's.
  bool ClipsOverflowUnder(const ComputedStyle* style) const override;
  // Whether the boxes taken out of a block's set get a new containing block (they then lay out
  // again themselves) or keep theirs.
  enum ContainingBlockState : int32_t { kNewContainingBlock = 0, kSameContainingBlock = 1 };
  // Takes out of this block's set every box strictly below `limit` (every box when `limit` is
  // null) and marks the block above each box as having a child to lay out, so that it registers
  // the box again with the containing block it has then. A box getting a new containing block
  // is marked to lay out again and repainted whole.
  void RemoveOutOfFlowDescendants(const LayoutNode* limit, ContainingBlockState state);

  // --- Out-of-flow descendants (out_of_flow_layout.cc) ---
  // The out-of-flow boxes this block is the containing block of, in the order they were
  // registered. A box sits in at most one block's set: registering it here takes it out of any
  // other. The sets are process-wide, kept only for blocks that have some.
  void AddOutOfFlowDescendant(BoxLayoutNode* box);
  static void RemoveOutOfFlowDescendant(BoxLayoutNode* box);
  // This block's set, or null when it has none.
  const TrackedBoxSet* OutOfFlowDescendants() const;
  // The block whose set holds `box`, or null.
  static BlockContainerBox* OutOfFlowContainerOf(const BoxLayoutNode* box);
  // Marks every registered box for layout (its children need it) and the nodes above it.
  void MarkOutOfFlowDescendantsForLayout();
  // How a pass treats the registered boxes: lays out those that need it, or those whose
  // containing block or static position changed too (kLayOutChangedOutOfFlow); lays out only
  // those that need it and still places the rest (kLayOutOnlyMarkedOutOfFlow, when nothing but
  // a fixed-position box's ancestors may have moved); lays every one out again
  // (kLayOutAllAfterMove, after this block itself moved).
  enum OutOfFlowPassMode : int32_t {
    kLayOutChangedOutOfFlow = 0,
    kLayOutOnlyMarkedOutOfFlow = 1,
    kLayOutAllAfterMove = 2,
  };
  // Lays out and places every registered box that is still an out-of-flow descendant (others
  // leave the set), once this block's own size is known. `relayout_children`: every box is laid
  // out again, as this block's width changed. A box that needs no layout is only put back where
  // it was placed, in case the boxes between it and this block moved.
  void LayOutOutOfFlowDescendants(bool relayout_children, OutOfFlowPassMode mode);
  // Lays out and places one registered box. Traps unless the document is laying out, and when
  // the box still needs layout afterwards.
  void LayOutOutOfFlowDescendant(BoxLayoutNode* box, bool relayout_children,
                                 OutOfFlowPassMode mode);
  // A fixed-position box with a static position on an axis (both insets auto) sits where its
  // nearest absolutely positioned ancestor put it: when that ancestor moved the box's place
  // along the axis, it is marked for layout. Nothing for other boxes, nor for boxes with no
  // absolutely positioned ancestor below the view.
  void MarkMovedFixedDescendant(BoxLayoutNode* box);
  // Whether a registered box with a static position on an axis would now get another position
  // or extent along it than it was placed with (true for a box this block never placed).
  bool StaticPositionChanged(const BoxLayoutNode& box) const;
  // The rectangle, in this block's padding box, that `box` (a registered out-of-flow box) is
  // placed in, when it is not the whole padding box: a grid's child is placed in the grid area
  // its placement names. False for the padding box.
  virtual bool OutOfFlowContainingArea(const BoxLayoutNode& box,
                                       runtime_base::SubpixelRect* area) const;
  // Whether this block can be the containing block of fixed-position boxes: the view, or a box
  // with a transform.
  bool CanContainFixedPositionBoxes() const;

  // --- Percentage-height descendants (percent_height_descendants.cc) ---
  // The boxes below this block whose percentage heights resolved against its height, in the
  // order they did: laid out again when that height changes. A box is registered with at most
  // one block, which its rare data records.
  void RegisterPercentHeightBox(BoxLayoutNode* box);
  void UnregisterPercentHeightBox(BoxLayoutNode* box);
  bool HasPercentHeightDescendants() const;
  // This block's set, or null when it has none.
  const TrackedBoxSet* PercentHeightDescendants() const;
  // Marks every registered box still below this block, and the nodes between it and this
  // block, as having children that need layout, so that this block's layout reaches them (only
  // while this block is being laid out: the blocks above it are not marked).
  void MarkPercentHeightBoxesForLayout();
  // Whether the height offered to percentage heights differs from the last layout's; records
  // the new one.
  bool TakePercentHeightBaseChange();

  // --- Overflow (box_overflow.cc) ---
  // Rebuilds the scrollable overflow after a layout: the children's (floats with them, boxes
  // in flow with the margin after them), the lines, the out-of-flow boxes placed against this
  // block, each grown by the padding at the far end; then the ink overflow (RebuildInkOverflow).
  void RebuildOverflow();
  // The overflow computation run after a layout: RebuildOverflow(), and in a block flow the
  // floats placed inside it. `client_logical_bottom` is where the client area ended before the
  // layout; `recompute_floats` asks for the floats' overflow again after a style change.
  virtual void ComputeBoxOverflow(SubpixelLength client_logical_bottom, bool recompute_floats);
  // The parts of that rebuild, each with the block's OverflowClientRect() as `client`: the
  // children (the boxes in the flow, then the lines), the child boxes alone, the lines alone,
  // and the out-of-flow boxes placed against this block, wherever they sit below it.
  void AddChildrenOverflow(const SubpixelRect& client);
  void AddBlockChildrenOverflow(const SubpixelRect& client);
  void AddLineBoxesOverflow(const SubpixelRect& client);
  // The same two with the block's end paddings (right, bottom) already read as `padding_end`.
  void AddBlockChildrenOverflowWithin(const SubpixelRect& client,
                                      runtime_base::SubpixelPair padding_end);
  void AddLineBoxesOverflowWithin(const SubpixelRect& client,
                                  runtime_base::SubpixelPair padding_end);
  void AddPositionedDescendantsOverflow(const SubpixelRect& client);
  // Carries `child`'s scrollable overflow into this block, the child placed at `offset` in the
  // block's space: its border box and, unless it clips, its own overflow, with the margin after
  // an in-flow child and the block's padding beyond.
  void AddChildOverflow(const BoxLayoutNode& child, runtime_base::SubpixelPoint offset,
                        const SubpixelRect& client);
  // Grows the scrollable overflow by content reaching to `rect`, `margin_after` below it and
  // the padding beyond.
  void AddContentOverflow(const SubpixelRect& rect, SubpixelLength margin_after,
                          const SubpixelRect& client);
  // The same two with the block's right and bottom padding read once by the caller, which
  // carries many children or lines in a row.
  void AddChildOverflowWithin(const BoxLayoutNode& child, runtime_base::SubpixelPoint offset,
                              runtime_base::SubpixelPair padding_end, const SubpixelRect& client);
  void AddContentOverflowWithin(const SubpixelRect& rect, SubpixelLength margin_after,
                                runtime_base::SubpixelPair padding_end, const SubpixelRect& client);
  // Rebuilds the ink overflow: the text and inline box pieces of the lines, the ink overflow of
  // the boxes inside that are not positioned (through the inline boxes holding them), and the
  // block's own shadows and outline; and notes whether a positioned box sits among its
  // descendants.
  void RebuildInkOverflow();

  // --- Overflow after a style change (overflow_after_style_change.cc) ---
  // A style change that moved nothing but changed how far a box paints beyond itself (its
  // shadows, outline, border image) marks the box (LayoutNode bit 5) and the nodes above it
  // (bit 6); these walk the marks down and rebuild the overflow of the blocks on the way,
  // without a layout. Each answer says whether the block's parent must rebuild its own.
  //
  // Works this block's overflow out again when it or something below it is marked, clearing
  // its marks. True when its parent must rebuild: the block does not clip (its overflow reaches
  // the parent), or it clips and what it paints beyond itself changed; false when nothing was
  // marked or the block still needs layout (its layout rebuilds the overflow).
  bool RefreshOverflowForStyle();
  // The children's part: each marked child in flow (and what the lines hold, for inline
  // children), then the out-of-flow boxes placed against this block. True when any of them
  // reaches this block's overflow.
  virtual bool RefreshChildOverflowForStyle();
  // The marked out-of-flow boxes placed against this block; true when one that is not fixed
  // positioned reaches this block's overflow (a fixed box's does not: it stays where the
  // viewport puts it).
  bool RefreshOutOfFlowOverflowForStyle();

  // --- Page geometry (block_fragmentation.cc) ---
  // Where an offset exactly at a page boundary belongs: the page before it (0) or after (1).
  enum PageBoundarySide : int32_t { kBoundaryOnFormerPage = 0, kBoundaryOnLatterPage = 1 };
  // The page height at `offset` (a logical top in this block); 0 while not paginated.
  SubpixelLength PageHeightAt(SubpixelLength offset) const;
  bool PageHeightIsKnown() const;
  // The room left before the next page boundary below `offset` (only asked while paginated).
  SubpixelLength RemainingPageHeightAt(SubpixelLength offset, PageBoundarySide side) const;
  // Whether content of `height` starting at `offset` crosses a page boundary.
  bool SpansPageBreak(SubpixelLength offset, SubpixelLength height) const;
  // The strut that moves content of `height` from `offset` to a page where it fits, `strut`
  // being the room left on the current one: pages all have one height, so that room.
  SubpixelLength StrutToFitContent(SubpixelLength offset, SubpixelLength strut,
                                   SubpixelLength height) const;

  // Records where the page boundary that `child` crosses lies below its top (none: 0).
  void UpdateChildFragmentationInfo(BoxLayoutNode& child) const;
  // Whether `child`, which needs no layout otherwise, must be laid out again where it now sits
  // on the pages: a float always; another box when it now crosses a page boundary at another
  // distance from its top than at its last layout, or crosses one where it crossed none, or no
  // longer crosses the one it did.
  bool ChildPageOffsetChanged(const BoxLayoutNode& child) const;
  // Marks `child` as having content to lay out again (the normal-child bit) when this block's
  // pagination changed since its last layout, or, laid out into pages, when
  // ChildPageOffsetChanged holds. A child marked anew marks the boxes above it, up to `scope`
  // (the box whose layout is under way and lays the child out next; null outside a layout: the
  // whole chain) and not `scope` itself.
  void MarkChildForPageRelayout(BoxLayoutNode& child, const LayoutNode* scope) const;

  // --- Preferred widths (preferred_widths.cc) ---
  void RefreshPreferredWidths() override;
  // The content's min-content and max-content widths (inline content through the line
  // builder's measure, block children as their widest contribution with floats side by side).
  virtual runtime_base::SubpixelPair ContentIntrinsicWidths();
  // The min-content and max-content widths of block children: each in-flow child's contribution
  // with its fixed margins, floats side by side until a child clears them or a block in flow
  // comes, a block that keeps clear of floats beside the floats before it. Not 0 or above.
  runtime_base::SubpixelPair BlockChildrenIntrinsicWidths();
  // `child`'s min-content and max-content contribution, without margins: its preferred widths,
  // both one of them when its width is min-content or max-content, and its height when its
  // writing mode sets it across this block's lines.
  runtime_base::SubpixelPair ChildIntrinsicContribution(BoxLayoutNode& child) const;
  // The fixed start and end margins of `child` along this block's lines (others count 0).
  SubpixelLength ChildFixedInlineMargins(const BoxLayoutNode& child) const;

  // --- Caret rectangles (caret_rect.cc) ---
  // An empty block (or one whose first child is generated content) shows the caret where its
  // first line would start, as tall as that line; other blocks as any box does.
  runtime_base::SubpixelRect CaretRectInBox(const runtime_base::RootLineBox* line,
                                            int32_t caret_offset,
                                            SubpixelLength* extra_width) const override;

  // --- Positions and selection gaps ---
  // The block children's search: the last in-flow child with a height that the point lies below
  // the top of answers, else the first whose bottom the point lies above, else the block's start.
  AffinityPosition PositionForPoint(runtime_base::SubpixelPoint point) const override;
  // `point` (in the block's own space) among its scrolled contents: moved by the scroll offset
  // when the block clips its overflow. Layout's points are physical, so vertical-rl needs no
  // flipping around it.
  runtime_base::SubpixelPoint ScrolledContentPoint(runtime_base::SubpixelPoint point) const;
  // The position at the start (or end) of `box`, a text box on one of the block's lines: in its
  // text at the box's first (or past its last) character; without a text node behind the box,
  // the block's own first (or last) editing offset. Null for a null box.
  AffinityPosition PositionAtInlineBoxEdge(const runtime_base::TextBox* box, bool start) const;
  // Where a selection gap at `position` (a logical top in this block) begins and ends across the
  // line, in the space of `root_block`: this block's content edges when it is the root, else its
  // containing block's edges at the position moved into that block.
  virtual SubpixelLength SelectionGapLeftEdge(const BlockContainerBox& root_block,
                                              SubpixelLength position) const;
  virtual SubpixelLength SelectionGapRightEdge(const BlockContainerBox& root_block,
                                               SubpixelLength position) const;
  // Moves the children from `start` up to (not counting) `end` (null: to the last) to `target`
  // before `before`; every moved child and this block need layout.
  virtual void MoveChildrenTo(BlockContainerBox* target, LayoutNode* start, LayoutNode* end,
                              LayoutNode* before);

  // --- Line height and baselines (pixels; -1: no baseline) ---
  // `direction`: kHorizontalLines or kVerticalLines; `mode`: kPositionOnContainingLine or
  // kPositionOfInteriorLineBoxes.
  SubpixelLength LineHeightForLine(bool first_line, LineDirection direction,
                                   LineQueryMode mode) const override;
  int32_t BaselineForLine(FontBaselineType baseline_type, bool first_line, LineDirection direction,
                          LineQueryMode mode) const override;
  // The baseline of the block's last line box in normal flow, as an inline block's; -1 without
  // one (the caller then takes the bottom margin edge).
  virtual int32_t InlineLevelBaseline(LineDirection direction) const;
  // Whether an empty block still gets a line (an editing host does, and an input's shadow
  // root).
  virtual bool KeepsLineWhenEmpty() const;
  // The least height of a line holding a replaced box of `replaced_height`: the image's own in
  // quirks modes (when not 0), else at least this block's line height.
  SubpixelLength ReplacedLineHeightFloor(bool first_line, SubpixelLength replaced_height) const;
  // The baseline of the block's first line box, below its top: that of its first in-flow child
  // with one, -1 without (or when the block's lines run across its parent's).
  virtual int32_t FirstLineBaselineOffset() const;
  // The top margin (horizontal lines) or right margin (vertical lines), in whole pixels.
  int32_t LeadingMarginAcrossLine(LineDirection direction) const;
  // Whether `child`'s before (after) margin, in this block's terms, is a quirk margin (one the
  // default style gave, which quirks-mode blocks drop at their edges): its own when the child
  // has its parent's writing mode, the opposite one when it is flipped along the same
  // orientation, never across orientations (size_change_repaint.cc).
  bool ChildHasQuirkyBeforeMargin(const BoxLayoutNode& child) const;
  bool ChildHasQuirkyAfterMargin(const BoxLayoutNode& child) const;

 protected:
  bool height_availability_changed() const { return height_availability_changed_; }
  void clear_height_availability_changed() { height_availability_changed_ = false; }

 private:
  bool ChildHasQuirkyMargin(const BoxLayoutNode& child, bool before) const;
  // Drops this block's set of out-of-flow boxes (as the block goes).
  void ForgetOutOfFlowSet();
  // Where the area out-of-flow boxes are solved in (`area`, from the padding box's top-left)
  // starts in the space the block keeps its children's places in.
  runtime_base::SubpixelPoint PaddingOriginOf(const runtime_base::SubpixelRect& area) const;
  // Where `box` sits in flow, in this block's padding box; `parent_origin` is where the box's
  // parent's space starts in this block's.
  runtime_base::SubpixelPoint StaticPositionInContainer(
      const BoxLayoutNode& box, runtime_base::SubpixelPoint parent_origin) const;
  // How far the static position of `box` (`static_position`, in its parent's space) moves
  // because a column flow between the box's parent and this block shows it in a later column;
  // (0, 0) without one.
  runtime_base::SubpixelPoint ColumnTranslationForStaticPosition(
      const BoxLayoutNode& box, runtime_base::SubpixelPoint static_position) const;
  // Drops this block's set of percentage-height boxes (as the block goes).
  void ForgetPercentHeightSet();
  // Sets or clears the clips-overflow flag from the style, with the paint marks a change needs.
  void UpdateClipsOverflow();

  bool ContentEdgesHold() const {
    return content_edges_.known && content_edges_.logical_width == LogicalWidth();
  }
  // Reads the start and border-box edges, which only block children are placed against, the
  // first time a pass asks for them.
  void ReadContentEdgeSides() const;

  struct ContentEdges {
    // The logical width the edges were read at.
    SubpixelLength logical_width;
    SubpixelLength left;
    SubpixelLength width;
    SubpixelLength start;
    SubpixelLength border_box_width;
    bool known = false;
    bool sides_known = false;
  };
  mutable ContentEdges content_edges_;
  bool width_availability_changed_ = false;
  bool height_availability_changed_ = false;
  // Whether the block has a set in the registry of out-of-flow boxes, and in that of
  // percentage-height boxes: lookups are skipped without one.
  bool has_out_of_flow_set_ = false;
  bool has_percent_height_set_ = false;
  // The height the last layout offered its children's percentage heights (-64: none).
  SubpixelLength last_percent_height_base_ = SubpixelLength::Indefinite();
};

// The empty line's baseline of `block` with its font: ascent and half the leading below its
// border and padding before; -1 without a font.
int32_t EmptyLineBaseline(const BlockContainerBox& block, BoxLayoutNode::LineDirection direction);

// The logical axes of a box: its width and its height.
enum LogicalAxis : int32_t { kLogicalWidthAxis = 0, kLogicalHeightAxis = 1 };

// Whether a border width (0 for line styles none and hidden) or a padding on `axis` of the new
// style differs between `old_style` and `new_style`; the axis is read in the new style's
// writing mode.
bool AxisBordersOrPaddingDiffer(const ComputedStyle& old_style, const ComputedStyle& new_style,
                                LogicalAxis axis);

// Whether `ancestor` (the nearest box with a node of its own above a child) and `child` take a
// caret alike: both editable or both not. True without an ancestor, for a box without parent
// and for the document element's box.
bool SameEditability(const LayoutNode* ancestor, const LayoutNode& child);
// The position a point (in `parent`'s space) gives in `child`: the child's own answer, unless
// the child's editability differs from its parent's, when the point takes the place before the
// child (over its start half, downstream) or after it (upstream) without entering it.
AffinityPosition ChildPositionAcrossEditability(const BlockContainerBox& parent,
                                                const BoxLayoutNode& child,
                                                runtime_base::SubpixelPoint point);

// Whether `node` is the box of the document element, or of an HTML body element.
bool IsDocumentElementBox(const LayoutNode& node);
bool IsBodyElementBox(const LayoutNode& node);

// Whether `node` is a table part (cell, column, caption, row, section).
bool IsTableInternalBox(const LayoutNode& node);
// Whether `block`'s first line is also its parent's: the block is in flow, not atomic
// inline-level, and the first child of a parent that lays out its first line as a block does.
bool BeginsParentsFirstLine(const LayoutNode& block);

}  // namespace engine

#endif  // ENGINE_LAYOUT_BLOCK_CONTAINER_BOX_H_
