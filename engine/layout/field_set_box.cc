#include "engine/layout/field_set_box.h"

#include <algorithm>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/forms/field_set_element.h"
#include "runtime_base/layout/layout_lengths.h"

namespace engine {
namespace {

SubpixelLength Max0(SubpixelLength value) { return std::max(value, SubpixelLength()); }

// Where a legend sits along the inline axis of its field set, from its text-align: the older
// and the plain forms of left, right and centre name physical sides; start, end and justify
// follow the field set's direction.
enum class LegendSide { kStart, kCentre, kEnd };

LegendSide LegendSideOf(const ComputedStyle& legend_style, bool left_to_right) {
  switch (TextAlignKind(legend_style)) {
    case 0:  // left
    case 4:
      return left_to_right ? LegendSide::kStart : LegendSide::kEnd;
    case 1:  // right
    case 5:
      return left_to_right ? LegendSide::kEnd : LegendSide::kStart;
    case 2:  // centre
    case 6:
      return LegendSide::kCentre;
    case 8:  // end
      return LegendSide::kEnd;
    default:
      return LegendSide::kStart;
  }
}

// The legend's start or end margin along the field set's inline axis, as its style gives it (an
// auto margin counts 0).
SubpixelLength SideMargin(const BoxLayoutNode& legend, bool start, bool ltr, SubpixelLength base) {
  if (legend.style() == nullptr) return SubpixelLength();
  const Length(&margins)[4] = legend.style()->box().margins;
  const uint32_t mode = legend.WritingModeOf();
  return runtime_base::LengthMinimumValue(start ? runtime_base::LengthQuadStart(margins, mode, ltr)
                                                : runtime_base::LengthQuadEnd(margins, mode, ltr),
                                          base);
}

}  // namespace

BoxLayoutNode* FieldSetBox::RenderedLegend() const {
  Node* node = GetNode();
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  Element* legend = FirstLegendChild(static_cast<const Element&>(*node));
  if (legend == nullptr) return nullptr;
  LayoutNode* box = legend->GetLayoutNode();
  if (box == nullptr || box->Parent() != this || !box->IsBox()) return nullptr;
  auto* legend_box = static_cast<BoxLayoutNode*>(box);
  if (legend_box->IsFloating() || legend_box->IsOutOfFlowPositioned()) return nullptr;
  return legend_box;
}

BoxLayoutNode* FieldSetBox::LayOutCaptionChildFirst(bool relayout_children,
                                                    SubpixelLength* content_top) {
  has_legend_ = false;
  border_offset_ = SubpixelLength();
  legend_extra_ = SubpixelLength();
  legend_gap_ = runtime_base::SubpixelRect();
  BoxLayoutNode* legend = RenderedLegend();
  if (legend == nullptr) return nullptr;
  if (!legend->may_need_paint_invalidation()) legend->MarkMayNeedPaintInvalidation();
  PrepareChildDirtyBits(relayout_children, legend);
  ComputeChildBlockMargins(legend);
  if (legend->NeedsLayout()) legend->Layout();

  // Block axis: the legend's margin box is centred on the border when the border is the thicker;
  // otherwise the legend starts at the top (below its margin) and the border is centred on the
  // legend's border box.
  const SubpixelLength border = BorderBefore();
  const SubpixelLength margin_before = ChildBeforeMargin(*legend);
  const SubpixelLength height = ChildLogicalHeight(*legend);
  const SubpixelLength band = margin_before + height + ChildAfterMargin(*legend);
  SubpixelLength legend_top;
  if (band <= border) {
    legend_top = (border - band).Half() + margin_before;
  } else {
    legend_top = margin_before;
    border_offset_ = Max0(margin_before + (height - border).Half());
  }
  SetChildLogicalTop(legend, legend_top);
  const SubpixelLength below = std::max(band, border_offset_ + border);
  legend_extra_ = below - border;

  // Inline axis: at the content start plus its margins, or centred or at the end in the content
  // box as its text-align asks.
  const bool ltr = IsLeftToRight();
  const SubpixelLength width = ChildLogicalWidth(*legend);
  // The margins the style gives (auto ones count 0): the used end margin of a block that does
  // not fill the line takes up the rest of it.
  const SubpixelLength available = PassContentLogicalWidth();
  const SubpixelLength margin_start = SideMargin(*legend, /*start=*/true, ltr, available);
  const SubpixelLength margin_end = SideMargin(*legend, /*start=*/false, ltr, available);
  SubpixelLength from_start = margin_start;
  switch (legend->style() != nullptr ? LegendSideOf(*legend->style(), ltr) : LegendSide::kStart) {
    case LegendSide::kCentre:
      from_start = Max0(available - width - margin_start - margin_end).Half() + margin_start;
      break;
    case LegendSide::kEnd:
      from_start = std::max(margin_start, available - width - margin_end);
      break;
    case LegendSide::kStart:
      break;
  }
  SubpixelLength left = PassContentStart() + from_start;
  if (!ltr) left = PassBorderBoxLogicalWidth() - left - width;
  SetChildLogicalLeft(legend, left);

  has_legend_ = true;
  if (IsHorizontal()) {
    legend_gap_ = {{legend->FrameRect().x(), border_offset_},
                   {legend->FrameRect().width(), border}};
  }
  *content_top = below + PaddingBefore();
  return legend;
}

bool FieldSetBox::DecorationsBehindCaption(SubpixelLength* top_inset,
                                           runtime_base::SubpixelRect* gap) const {
  // Only the horizontal modes keep the border's before side at the top.
  if (!has_legend_ || !IsHorizontal() || NeedsLayout()) return false;
  *top_inset = border_offset_;
  *gap = legend_gap_;
  return true;
}

void FieldSetBox::ComputeLogicalHeight(SubpixelLength logical_height, SubpixelLength logical_top,
                                       LogicalExtentValues* values) const {
  BlockFlowBox::ComputeLogicalHeight(logical_height, logical_top, values);
  if (has_legend_ && !StyleLogicalHeight().IsAuto()) values->extent += legend_extra_;
}

}  // namespace engine
