// MarginCollapseState: the running state of margin collapsing while a block lays out its block
// children (CSS 2.1 8.3.1): whether margins may still collapse through the block's before and
// after edges, the pending margin as its largest positive and most negative parts, and the quirk
// and discard flags. CollapsedMarginSet is a child's four collapsing margin parts.
//
//   MarginCollapseState state(block, before_border_padding, after_border_padding);
//   SubpixelLength top = state.CollapseChildMargins(child, self_collapsing, false, false);
//
// One per pass over a block's children; main thread.

#ifndef ENGINE_LAYOUT_MARGIN_COLLAPSE_STATE_H_
#define ENGINE_LAYOUT_MARGIN_COLLAPSE_STATE_H_

#include "engine/layout/box_layout_node.h"

namespace engine {

class BlockFlowBox;

struct CollapsedMarginSet {
  SubpixelLength positive_before;
  SubpixelLength negative_before;
  SubpixelLength positive_after;
  SubpixelLength negative_after;
};

class MarginCollapseState {
 public:
  MarginCollapseState(BlockFlowBox* box, SubpixelLength before_border_padding,
                      SubpixelLength after_border_padding);

  // --- The child rules ---
  // The child's margins as they collapse in the box's writing mode.
  CollapsedMarginSet ChildCollapsedMarginSet(const BoxLayoutNode& child) const;
  bool ChildDiscardsBeforeMargin(const BoxLayoutNode& child) const;
  bool ChildDiscardsAfterMargin(const BoxLayoutNode& child) const;
  bool ChildKeepsBeforeMarginSeparate(const BoxLayoutNode& child) const;
  bool ChildKeepsAfterMarginSeparate(const BoxLayoutNode& child) const;
  // Collapses the child's margins with the pending one: moves the box's logical height and
  // answers the child's logical top.
  SubpixelLength CollapseChildMargins(BoxLayoutNode* child, bool self_collapsing,
                                      bool discard_before, bool discard_after);
  // Moves the child at `top` below the floats its clear value names (or to where a box that
  // avoids floats fits beside them) and answers its new top. The clearance separates its margins
  // from what came before: the box's before margin goes back to `old_positive_before` and
  // `old_negative_before` (its values before the child's margins collapsed into it), and a
  // self-collapsing child keeps its own margins pending for the next sibling. `discard`: the
  // child's margins are discarded.
  SubpixelLength ApplyClearance(BoxLayoutNode* child, SubpixelLength old_positive_before,
                                SubpixelLength old_negative_before, SubpixelLength top,
                                bool self_collapsing, bool discard);
  // The child's logical top before its layout, from its margins as they stand (estimated by
  // EstimateChildBeforeMargin when it is to be laid out anew) and the floats it clears. Laid
  // out into pages, its margin ends at a page boundary, a forced break after
  // `previous_break_after` (the child before it) starts the next page and a child that may not
  // be broken goes there whole when it would cross the boundary.
  SubpixelLength EstimateChildTop(BoxLayoutNode* child, uint8_t previous_break_after,
                                  bool at_first_in_flow_child);
  // Raises `positive` and `negative` by the before margin of `child` (a child of `box`) and the
  // before margins of its first children that collapse through its top, as far as they are known
  // before their layout; a discarded margin sets both to 0 and `discard`. A quirky margin that the
  // container drops leaves them as they are.
  static void EstimateChildBeforeMargin(const BlockFlowBox& box, BoxLayoutNode* child,
                                        SubpixelLength* positive, SubpixelLength* negative,
                                        bool* discard);
  // Hands the pending margin to the box's after margin when it collapses through the after edge.
  void StoreCollapsedMarginAfter();

  // --- Flags ---
  bool can_collapse_with_children() const { return can_collapse_with_children_; }
  bool can_collapse_before_with_children() const { return can_collapse_before_with_children_; }
  bool can_collapse_after_with_children() const { return can_collapse_after_with_children_; }
  void clear_can_collapse_after_with_children() { can_collapse_after_with_children_ = false; }
  bool can_collapse_after_with_last_child() const { return can_collapse_after_with_last_child_; }
  void set_can_collapse_after_with_last_child(bool on) { can_collapse_after_with_last_child_ = on; }
  bool quirk_container() const { return quirk_container_; }
  bool at_before_side() const { return at_before_side_; }
  void set_at_before_side(bool on) { at_before_side_ = on; }
  bool at_after_side() const { return at_after_side_; }
  void set_at_after_side(bool on) { at_after_side_ = on; }
  bool has_margin_after_quirk() const { return has_margin_after_quirk_; }
  bool discard_margin() const { return discard_margin_; }
  bool last_child_self_collapsing_with_clearance() const {
    return last_child_self_collapsing_with_clearance_;
  }
  // Whether the box is laid out into pages (its page height is known), read once for the pass:
  // the page height does not change while the box lays out its children.
  bool paginated() const { return paginated_; }

  bool CanCollapseWithMarginBefore() const {
    return at_before_side_ && can_collapse_before_with_children_;
  }
  bool CanCollapseWithMarginAfter() const {
    return at_after_side_ && can_collapse_after_with_children_;
  }

  // --- The pending margin ---
  SubpixelLength positive_margin() const { return positive_margin_; }
  SubpixelLength negative_margin() const { return negative_margin_; }
  SubpixelLength Margin() const { return positive_margin_ - negative_margin_; }
  void ClearMargin() { positive_margin_ = negative_margin_ = SubpixelLength(); }

 private:
  bool InQuirksMode() const { return in_quirks_mode_; }
  bool ChildHasQuirkyBeforeMargin(const BoxLayoutNode& child) const;
  bool ChildHasQuirkyAfterMargin(const BoxLayoutNode& child) const;

  BlockFlowBox* box_;
  bool can_collapse_with_children_ = false;
  bool can_collapse_before_with_children_ = false;
  bool can_collapse_after_with_children_ = false;
  bool can_collapse_after_with_last_child_ = true;
  bool quirk_container_ = false;
  bool paginated_ = false;
  // Whether the box's document is in quirks mode, read once for the pass.
  bool in_quirks_mode_ = false;
  bool at_before_side_ = true;
  bool at_after_side_ = false;
  bool has_margin_before_quirk_ = false;
  bool has_margin_after_quirk_ = false;
  bool determined_margin_before_quirk_ = false;
  bool discard_margin_ = false;
  bool last_child_self_collapsing_with_clearance_ = false;
  SubpixelLength positive_margin_;
  SubpixelLength negative_margin_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_MARGIN_COLLAPSE_STATE_H_
