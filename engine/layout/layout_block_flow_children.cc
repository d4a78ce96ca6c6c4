// The block children of a block-flow box: each in turn gets its block position from the collapsed
// margins, is laid out, placed in the inline direction and grows the box (CSS 2.1 9.4.1 and
// 8.3.1). Floats and positioned children are laid out in the flow like other blocks until float
// placement and positioned layout exist; clearance and pagination do not move children yet.

#include <algorithm>

#include "base/check/check.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/margin_collapse_state.h"

namespace engine {

struct BlockFlowBox::ChildrenPass {
  MarginCollapseState margins;
  bool at_first_in_flow_child = true;
};

void BlockFlowBox::RunChildrenLoop(bool relayout_children, SubpixelLength before_edge,
                                   SubpixelLength after_edge) {
  ChildrenPass pass{MarginCollapseState(this, before_edge, after_edge)};
  BoxLayoutNode* last_normal_flow_child = nullptr;
  LayoutNode* next = FirstChild();
  while (next != nullptr) {
    KILN_CHECK(next->IsBox(), "the children of a block with block children are boxes");
    auto* child = static_cast<BoxLayoutNode*>(next);
    next = child->NextSibling();
    if (!child->may_need_paint_invalidation()) child->MarkMayNeedPaintInvalidation();
    PrepareChildDirtyBits(relayout_children, child);
    ChildLayoutStep(child, pass);
    pass.at_first_in_flow_child = false;
    last_normal_flow_child = child;
  }
  FinishAfterEdge(last_normal_flow_child, before_edge, after_edge, pass);
}

void BlockFlowBox::ChildLayoutStep(BoxLayoutNode* child, ChildrenPass& pass) {
  MarginCollapseState& margins = pass.margins;
  ComputeChildBlockMargins(child);
  SubpixelLength estimate = margins.EstimateChildTop(child);
  PlaceAndLayOutChild(child, estimate);

  bool self_collapsing =
      child->IsBlockFlow() && static_cast<BlockFlowBox*>(child)->IsSelfCollapsing();
  bool discard_before = margins.ChildDiscardsBeforeMargin(*child);
  bool discard_after = margins.ChildDiscardsAfterMargin(*child);
  SubpixelLength new_top =
      margins.CollapseChildMargins(child, self_collapsing, discard_before, discard_after);

  // A wrong estimate (the collapsed margins differ from it) lays the child out at its real top.
  if (new_top != estimate || child->NeedsLayout()) PlaceAndLayOutChild(child, new_top);

  if (!self_collapsing) {
    if (!margins.can_collapse_after_with_last_child()) {
      margins.set_can_collapse_after_with_last_child(true);
    }
    if (margins.at_before_side()) margins.set_at_before_side(false);
  }
  PlaceChildInline(child);
  SetLogicalHeight(LogicalHeight() + child->LogicalHeight());
  if (margins.ChildKeepsAfterMarginSeparate(*child)) {
    SetLogicalHeight(LogicalHeight() + child->MarginAfter());
    margins.ClearMargin();
  }
}

bool BlockFlowBox::PlaceAndLayOutChild(BoxLayoutNode* child, SubpixelLength new_top) {
  SetChildLogicalTop(child, new_top);
  Document* document = GetDocument();
  KILN_CHECK(document != nullptr && document->lifecycle_state() == kLifecycleLayoutRunning,
             "block children are laid out only while the document is in layout");
  bool needed_layout = child->NeedsLayout();
  if (needed_layout) child->Layout();
  KILN_CHECK(!child->NeedsLayout(), "a block child still needs layout after its layout");
  return needed_layout;
}

void BlockFlowBox::SetChildLogicalTop(BoxLayoutNode* child, SubpixelLength top) {
  child->SetLogicalTop(top);
}

void BlockFlowBox::PlaceChildInline(BoxLayoutNode* child) {
  SubpixelLength start = BorderStart() + PaddingStart();
  SubpixelLength total_available = ContentLogicalWidth() + BorderAndPaddingLogicalWidth();
  SubpixelLength position = start + child->MarginStartFor(*this);
  if (!IsLeftToRight()) position = total_available - position - child->LogicalWidth();
  child->SetLogicalLeft(position);
}

void BlockFlowBox::FinishAfterEdge(BoxLayoutNode* last_child, SubpixelLength before_edge,
                                   SubpixelLength after_edge, ChildrenPass& pass) {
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
}

}  // namespace engine
