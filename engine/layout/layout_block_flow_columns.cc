// A block laid out in columns: while its style gives a column count or width, an anonymous
// column flow holds all its content (it is made when the style asks for columns and gives the
// content back when the style stops asking), and each layout lays that flow out in its columns
// before anything else.

#include "base/check/check.h"
#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/layout/column_flow_box.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_invalidation.h"
#include "runtime_base/style/style_difference.h"

namespace engine {
namespace {

// Column flags of the style: bits 0 and 1 set (width and count auto) ask for no columns.
constexpr uint32_t kNoColumns = 3;

// Element kinds that never lay their content out in columns.
constexpr int32_t kKindsWithoutColumns[] = {32, 2, 6, 44, 10};

}  // namespace

void BlockFlowBox::AfterStyleChange(uint32_t difference, const ComputedStyle* old_style) {
  BlockContainerBox::AfterStyleChange(difference, old_style);
  if (runtime_base::StyleDifferenceNeedsFullLayout(difference) || old_style == nullptr) {
    SyncColumnFlowWithStyle(old_style);
  }
  if (column_flow_ == nullptr || style() == nullptr) return;
  // The flow's style follows the block's (what it inherits, with display block).
  if (old_style != nullptr) {
    ComputedStyle* flow_style = AnonymousStyleWithDisplay(*style(), kDisplayBlock);
    column_flow_->SetStyle(flow_style);
    ComputedStyle::Release(flow_style);
  }
  if (old_style != nullptr && !ColumnRuleEquivalent(*old_style, *style())) {
    column_flow_->AfterColumnRuleStyleChange();
  }
}

uint32_t BlockFlowBox::ColumnFlowKindOf(const ComputedStyle& style) const {
  // Overflow-y (second word bits 28-30) of a paged value asks for pages; such a flow is not laid
  // out here.
  const uint32_t overflow_y = style.Bits(1, 28, 3);
  if (overflow_y == 5 || overflow_y == 6) return 2;
  if ((style.extra().columns->flags & kNoColumns) == kNoColumns) return 0;
  return 1;
}

bool BlockFlowBox::KeepsClearOfFloats() const {
  if (BoxLayoutNode::KeepsClearOfFloats()) return true;
  return style() != nullptr && (style()->extra().columns->flags & kNoColumns) != kNoColumns;
}

ColumnFlowBox* BlockFlowBox::CreateColumnFlow(uint32_t kind) {
  if (kind != 1 || style() == nullptr) return nullptr;
  return ColumnFlowBox::Create(GetDocument(), *style());
}

void BlockFlowBox::SyncColumnFlowWithStyle(const ComputedStyle* old_style) {
  const uint32_t kind = style() != nullptr ? ColumnFlowKindOf(*style()) : 0;
  // A flow the style no longer asks for gives its children (and the floats it lists) back.
  if (column_flow_ != nullptr &&
      (old_style == nullptr || kind != ColumnFlowKindOf(*old_style) || kind != 1)) {
    ColumnFlowBox* flow = column_flow_;
    column_flow_ = nullptr;
    const bool inline_content = flow->ChildrenInline() && flow->FirstChild() != nullptr;
    flow->MoveChildrenAndFloatsTo(this);
    LayoutNode::RemoveChild(flow);
    LayoutNode::Destroy(flow);
    SetChildrenInline(inline_content || FirstChild() == nullptr);
    MarkNeedsLayout(layout_reason::kStyleChange);
  }
  if (kind == 0 || column_flow_ != nullptr) return;
  for (int32_t excluded : kKindsWithoutColumns) {
    if (IsOfKind(excluded)) return;
  }
  ColumnFlowBox* flow = CreateColumnFlow(kind);
  if (flow == nullptr) return;
  // The flow takes the block's children as they are: lines stay lines, blocks stay blocks.
  RemoveFloatsFromDescendants();
  flow->SetChildrenInline(ChildrenInline());
  if (ChildrenInline()) DropLineBoxes();
  LayoutNode* first = FirstChild();
  LayoutNode::AddChild(flow, nullptr);
  if (first != nullptr && first != flow) MoveChildrenTo(flow, first, flow, nullptr);
  SetChildrenInline(false);
  column_flow_ = flow;

  MarkNeedsLayout(layout_reason::kStyleChange);
}

BoxLayoutNode* BlockFlowBox::LayOutColumnFlowFirst(bool relayout_children) {
  ColumnFlowBox* flow = column_flow_;
  if (flow == nullptr) return nullptr;
  KILN_CHECK(flow->Parent() == this, "a block's column flow is its child");
  const SubpixelLength top = BorderBefore() + PaddingBefore();
  if (flow->LogicalTop() != top) flow->SetLogicalTop(top);
  flow->LayOutColumnFlowColumns(relayout_children);
  PlaceChildInline(flow);
  // The columns are as high as the flow stands in the block.
  SetLogicalHeight(top + flow->LogicalHeight());
  return flow;
}

}  // namespace engine
