// A box's borders, padding and client geometry, read from its style on demand (nothing is cached
// on the box). Every sum saturates.

#include <algorithm>

#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"

namespace engine {

using runtime_base::LengthMinimumValue;
using runtime_base::LengthQuadAfter;
using runtime_base::LengthQuadBefore;
using runtime_base::LengthQuadEnd;
using runtime_base::LengthQuadStart;

namespace {

// The layout length of an edge's drawn width: 0 for the line styles none and hidden. Widths
// below 2^24 units pass through a float exactly, so they are taken as they stand; wider ones
// round as the float conversion rounds them.
SubpixelLength EdgeWidth(const runtime_base::EdgeRecord& edge) {
  // UsedWidth() settles whether the edge is drawn at all, while WidthUnits() is the stored width
  // whatever the line style. Both are needed: a hidden edge with 192 units has a used width of 0
  // and must come out as 0, not as 192 raw units.
  const float used = edge.UsedWidth();
  const uint32_t units = edge.WidthUnits();
  if (used == 0 || units >= (1u << 24)) return SubpixelLength::FromFloat(used);
  // Below 2^24 the value always fits in int32_t, so the cast cannot change it.
  return SubpixelLength::FromRaw(static_cast<int32_t>(units));
}

// The drawn width of one side: 0 for the line styles none and hidden.
SubpixelLength DrawnWidth(const ComputedStyle* style, int side) {
  if (style == nullptr) return SubpixelLength();
  // The side indexes the array directly, so it must be one of the four side constants.
  return EdgeWidth(style->box().edges.edges[side]);
}

// The width a box lays out one side's border with: the width its table gave it in the
// collapsing border model, else its style's drawn width.
SubpixelLength BorderWidthOn(const BoxExtraData* rare, const ComputedStyle* style, int side) {
  // Collapsed widths replace the style's completely: a collapsed width of 0 stays 0 even if the
  // style asks for a border, and the line style is not looked at. They also apply when the style
  // is null.
  if (rare != nullptr && rare->has_collapsed_borders) {
    const runtime_base::BoxOutsets& widths = rare->collapsed_borders;
    switch (side) {
      case runtime_base::kTopSide:
        return widths.top;
      case runtime_base::kRightSide:
        return widths.right;
      case runtime_base::kBottomSide:
        return widths.bottom;
      // Left is the default case, so every value other than top, right or bottom ends up here.
      default:
        return widths.left;
    }
  }
  return DrawnWidth(style, side);
}

// A default-constructed length is zero, so this turns negative differences into 0.
SubpixelLength Max0(SubpixelLength value) { return std::max(value, SubpixelLength()); }

}  // namespace

// --- Margins ---

SubpixelLength BoxLayoutNode::MarginStartInStyle(const ComputedStyle* other) const {
  // The margins are this box's own, taken from its geometry rather than from a style. The other
  // style only decides which physical side counts as the start; with a null one, writing mode 0
  // and left to right are assumed.
  return runtime_base::OutsetsLogicalStart(geometry_.margins,
                                           other != nullptr ? other->GetWritingMode() : 0,
                                           other == nullptr || !other->IsRightToLeft());
}
SubpixelLength BoxLayoutNode::MarginEndInStyle(const ComputedStyle* other) const {
  return runtime_base::OutsetsLogicalEnd(geometry_.margins,
                                         other != nullptr ? other->GetWritingMode() : 0,
                                         other == nullptr || !other->IsRightToLeft());
}

// --- Borders ---

SubpixelLength BoxLayoutNode::BorderTop() const {
  return BorderWidthOn(rare_data_.get(), style(), runtime_base::kTopSide);
}
SubpixelLength BoxLayoutNode::BorderBottom() const {
  return BorderWidthOn(rare_data_.get(), style(), runtime_base::kBottomSide);
}
SubpixelLength BoxLayoutNode::BorderLeft() const {
  return BorderWidthOn(rare_data_.get(), style(), runtime_base::kLeftSide);
}
SubpixelLength BoxLayoutNode::BorderRight() const {
  return BorderWidthOn(rare_data_.get(), style(), runtime_base::kRightSide);
}
SubpixelLength BoxLayoutNode::BorderBefore() const {
  // The flow-relative getters turn their side into a physical one with this box's own writing
  // mode, then take the same route as the physical getters, so collapsed widths apply to them too.
  return BorderWidthOn(rare_data_.get(), style(),
                       runtime_base::QuadIndexOf(runtime_base::BeforeSide(WritingModeOf())));
}
SubpixelLength BoxLayoutNode::BorderAfter() const {
  return BorderWidthOn(rare_data_.get(), style(),
                       runtime_base::QuadIndexOf(runtime_base::AfterSide(WritingModeOf())));
}
SubpixelLength BoxLayoutNode::BorderStart() const {
  // Start and end depend on the text direction as well as the writing mode, unlike before and
  // after.
  return BorderWidthOn(
      rare_data_.get(), style(),
      runtime_base::QuadIndexOf(runtime_base::StartSide(WritingModeOf(), IsLeftToRight())));
}
SubpixelLength BoxLayoutNode::BorderEnd() const {
  return BorderWidthOn(
      rare_data_.get(), style(),
      runtime_base::QuadIndexOf(runtime_base::EndSide(WritingModeOf(), IsLeftToRight())));
}

runtime_base::BoxOutsets BoxLayoutNode::BorderWidths() const {
  // This makes the same choice as BorderWidthOn, but once for all four sides. The two must stay in
  // step, or the sums built on BorderWidths() would disagree with the single-side getters.
  if (rare_data_ != nullptr && rare_data_->has_collapsed_borders) {
    return rare_data_->collapsed_borders;
  }
  const ComputedStyle* own = style();
  if (own == nullptr) return {};
  // Binding a reference to an array of four copies nothing and stops compiling if the number of
  // edges changes.
  const runtime_base::EdgeRecord(&edges)[4] = own->box().edges.edges;
  return {EdgeWidth(edges[runtime_base::kTopSide]), EdgeWidth(edges[runtime_base::kRightSide]),
          EdgeWidth(edges[runtime_base::kBottomSide]), EdgeWidth(edges[runtime_base::kLeftSide])};
}

bool BoxLayoutNode::HasBorder() const {
  // As in BorderWidthOn, collapsed widths decide alone; the style's edges are not consulted even
  // when all four collapsed widths are 0.
  if (rare_data_ != nullptr && rare_data_->has_collapsed_borders) {
    const runtime_base::BoxOutsets& widths = rare_data_->collapsed_borders;
    return widths.top > SubpixelLength() || widths.right > SubpixelLength() ||
           widths.bottom > SubpixelLength() || widths.left > SubpixelLength();
  }
  if (style() == nullptr) return false;
  for (const runtime_base::EdgeRecord& edge : style()->box().edges.edges) {
    if (edge.WidthUnits() != 0 && edge.LineStyle() != runtime_base::kEdgeStyleNone) return true;
  }
  return false;
}

// --- Padding: percentages on every side resolve against the containing block's width ---

namespace {

SubpixelLength PaddingFrom(const BoxLayoutNode& box, const Length& length) {
  // Fixed lengths (most paddings, 0 among them) need nothing of the containing block.
  if (length.IsFixed()) return SubpixelLength::FromFloat(length.Value());
  // The base stays zero for a length that is neither fixed nor a percentage or calculation, which
  // spares the lookup of the containing block. With a containing content width of 300, a padding
  // of 10% resolves to 30, on the top and bottom as well as on the left and right.
  SubpixelLength base;
  if (runtime_base::IsPercentOrCalculated(length)) base = box.ContainingContentWidth();
  return LengthMinimumValue(length, base);
}

}  // namespace

SubpixelLength BoxLayoutNode::PaddingTop() const {
  return style() ? PaddingFrom(*this, style()->box().paddings[runtime_base::kTopSide])
                 : SubpixelLength();
}
SubpixelLength BoxLayoutNode::PaddingBottom() const {
  return style() ? PaddingFrom(*this, style()->box().paddings[runtime_base::kBottomSide])
                 : SubpixelLength();
}
SubpixelLength BoxLayoutNode::PaddingLeft() const {
  return style() ? PaddingFrom(*this, style()->box().paddings[runtime_base::kLeftSide])
                 : SubpixelLength();
}
SubpixelLength BoxLayoutNode::PaddingRight() const {
  return style() ? PaddingFrom(*this, style()->box().paddings[runtime_base::kRightSide])
                 : SubpixelLength();
}
SubpixelLength BoxLayoutNode::PaddingBefore() const {
  // The writing mode only picks which of the four lengths is used; PaddingFrom resolves a
  // percentage against the same containing width whichever side is picked.
  return style() ? PaddingFrom(*this, LengthQuadBefore(style()->box().paddings, WritingModeOf()))
                 : SubpixelLength();
}
SubpixelLength BoxLayoutNode::PaddingAfter() const {
  return style() ? PaddingFrom(*this, LengthQuadAfter(style()->box().paddings, WritingModeOf()))
                 : SubpixelLength();
}
SubpixelLength BoxLayoutNode::PaddingStart() const {
  return style() ? PaddingFrom(*this, LengthQuadStart(style()->box().paddings, WritingModeOf(),
                                                      IsLeftToRight()))
                 : SubpixelLength();
}
SubpixelLength BoxLayoutNode::PaddingEnd() const {
  return style() ? PaddingFrom(*this, LengthQuadEnd(style()->box().paddings, WritingModeOf(),
                                                    IsLeftToRight()))
                 : SubpixelLength();
}

// --- Sums ---

SubpixelLength BoxLayoutNode::BorderAndPaddingBefore() const {
  return PaddingBefore() + BorderBefore();
}
SubpixelLength BoxLayoutNode::BorderAndPaddingAfter() const {
  return PaddingAfter() + BorderAfter();
}
SubpixelLength BoxLayoutNode::BorderAndPaddingHeight() const {
  return BorderBottom() + BorderTop() + PaddingTop() + PaddingBottom();
}

// The shortcut needs both tests. A box with a null style can still have collapsed borders, in
// which case HasBorder() is true and the full sum runs, with the padding getters adding 0.
SubpixelLength BoxLayoutNode::BorderAndPaddingLogicalHeight() const {
  // Most boxes have neither: answer without asking the padding getters.
  if (!HasBorder() &&
      (style() == nullptr || !runtime_base::LengthQuadIsNonZero(style()->box().paddings))) {
    return SubpixelLength();
  }
  return PaddingAfter() + BorderAfter() + (PaddingBefore() + BorderBefore());
}
SubpixelLength BoxLayoutNode::BorderAndPaddingLogicalWidth() const {
  return BorderEnd() + BorderStart() + PaddingStart() + PaddingEnd();
}
SubpixelLength BoxLayoutNode::PaddingLogicalHeight() const {
  return PaddingAfter() + PaddingBefore();
}
namespace {

// The style's paddings and the borders on two sides (`first`, then `second`), summed in that
// order: the style, the writing mode and the borders are read once for the four.
SubpixelLength StylePaddingAndBorderOn(const BoxLayoutNode& box, runtime_base::PhysicalSide first,
                                       runtime_base::PhysicalSide second) {
  const runtime_base::BoxOutsets borders = box.BorderWidths();
  // Both paddings stay 0 without a style, yet the borders are still added below, since they may be
  // collapsed ones.
  SubpixelLength first_padding;
  SubpixelLength second_padding;
  if (const ComputedStyle* style = box.style()) {
    const Length(&paddings)[4] = style->box().paddings;
    first_padding = PaddingFrom(box, paddings[runtime_base::QuadIndexOf(first)]);
    second_padding = PaddingFrom(box, paddings[runtime_base::QuadIndexOf(second)]);
  }
  return first_padding + second_padding + runtime_base::OutsetOnSide(borders, first) +
         runtime_base::OutsetOnSide(borders, second);
}

}  // namespace

SubpixelLength BoxLayoutNode::BorderAndStylePaddingLogicalWidth() const {
  const uint32_t mode = WritingModeOf();
  const bool ltr = IsLeftToRight();
  // This reads the style's paddings directly instead of calling PaddingStart() and PaddingEnd().
  return StylePaddingAndBorderOn(*this, runtime_base::StartSide(mode, ltr),
                                 runtime_base::EndSide(mode, ltr));
}
SubpixelLength BoxLayoutNode::BorderAndStylePaddingLogicalHeight() const {
  const uint32_t mode = WritingModeOf();
  return StylePaddingAndBorderOn(*this, runtime_base::BeforeSide(mode),
                                 runtime_base::AfterSide(mode));
}

SubpixelLength BoxLayoutNode::BorderAndPaddingLogicalLeft() const {
  // In a vertical writing mode lines run from top to bottom, so the logical left edge is the
  // physical top and no left scrollbar counts. Text direction plays no part here; the start and
  // end offsets deal with it.
  if (!IsHorizontal()) return PaddingTop() + BorderTop();
  // A vertical scrollbar on the left (right to left) comes before the content too.
  return PaddingLeft() + BorderLeft() + LeftScrollbarRoom();
}
SubpixelLength BoxLayoutNode::LeftScrollbarRoom() const {
  const int32_t bar = VerticalScrollbarWidth();
  // The whole && chain is the condition of the ?: operator. The width is tested first, so a box
  // without a bar never asks which side it is on.
  return bar != 0 && IsHorizontal() && VerticalScrollbarOnLeft() ? SubpixelLength::FromInt(bar)
                                                                 : SubpixelLength();
}
SubpixelLength BoxLayoutNode::ContentRightEdge() const {
  return BorderAndPaddingLogicalLeft() + ContentLogicalWidth();
}
SubpixelLength BoxLayoutNode::StartOffsetForContent() const {
  // Right to left, the start is measured from the far edge. Take a horizontal box 125 wide with
  // borders of 2, paddings of 3 and a scrollbar of 15 on the left: the content is 100 wide, its
  // logical left is 20 and its right edge 120, so the start offset is 5, the right border plus
  // padding.
  return IsLeftToRight() ? BorderAndPaddingLogicalLeft() : LogicalWidth() - ContentRightEdge();
}
SubpixelLength BoxLayoutNode::EndOffsetForContent() const {
  return IsLeftToRight() ? LogicalWidth() - ContentRightEdge() : BorderAndPaddingLogicalLeft();
}

// --- Box-sizing ---

SubpixelLength BoxLayoutNode::BorderBoxLogicalWidthForBoxSizing(float width) const {
  SubpixelLength value = SubpixelLength::FromFloat(width);
  SubpixelLength edges = BorderAndStylePaddingLogicalWidth();
  // With edges of 20, a width of 100 gives 100 under border-box sizing and 120 otherwise. A
  // border-box width of 10 gives 20, because the box cannot be narrower than its own borders and
  // padding.
  return UsesBorderBoxSizing() ? std::max(value, edges) : value + edges;
}
SubpixelLength BoxLayoutNode::ContentLogicalWidthForBoxSizing(float width) const {
  SubpixelLength value = SubpixelLength::FromFloat(width);
  // Only border-box sizing takes the edges off: 100 with edges of 20 leaves 80, and 10 leaves -10,
  // which is then raised to 0.
  if (UsesBorderBoxSizing()) value -= BorderAndStylePaddingLogicalWidth();
  return Max0(value);
}
SubpixelLength BoxLayoutNode::ContentLogicalHeightForBoxSizing(float height) const {
  SubpixelLength value = SubpixelLength::FromFloat(height);
  // The edges here are those on the before and after sides, though their percentage paddings still
  // depend on the containing block's width.
  if (UsesBorderBoxSizing()) value -= BorderAndStylePaddingLogicalHeight();
  return Max0(value);
}

// --- Client geometry ---

SubpixelLength BoxLayoutNode::ClientWidth() const {
  // The scrollbar's width comes off whichever side it sits on. Borders wider than the frame give 0
  // instead of a negative width.
  return Max0(FrameRect().width() - BorderLeft() - BorderRight() -
              SubpixelLength::FromInt(VerticalScrollbarWidth()));
}
SubpixelLength BoxLayoutNode::ClientHeight() const {
  return Max0(FrameRect().height() - BorderTop() - BorderBottom() -
              SubpixelLength::FromInt(HorizontalScrollbarHeight()));
}
SubpixelLength BoxLayoutNode::ContentLogicalWidth() const {
  bool horizontal = style() == nullptr || style()->IsHorizontalWritingMode();
  // The logical width lies along the physical height in vertical writing modes; a null style
  // counts as horizontal. Clamping again is necessary because the paddings can exceed a client
  // size that was already clamped.
  return Max0(horizontal ? ClientWidth() - PaddingLeft() - PaddingRight()
                         : ClientHeight() - PaddingTop() - PaddingBottom());
}
SubpixelLength BoxLayoutNode::ContentLogicalHeight() const {
  bool horizontal = style() == nullptr || style()->IsHorizontalWritingMode();
  // The axes are the reverse of those in ContentLogicalWidth(), so the two must change together.
  return Max0(horizontal ? ClientHeight() - PaddingTop() - PaddingBottom()
                         : ClientWidth() - PaddingLeft() - PaddingRight());
}
SubpixelLength BoxLayoutNode::ContentWidth() const {
  // This is the physical width in every writing mode, unlike ContentLogicalWidth().
  return Max0(ClientWidth() - PaddingLeft() - PaddingRight());
}
SubpixelLength BoxLayoutNode::ContentHeight() const {
  return Max0(ClientHeight() - PaddingTop() - PaddingBottom());
}
runtime_base::SubpixelSize BoxLayoutNode::ContentSize() const {
  SubpixelLength height = ContentHeight();
  return {ContentWidth(), height};
}
SubpixelLength BoxLayoutNode::ClientLeft() const {
  // No scrollbar sits on the left while there are none.
  return BorderLeft();
}

}  // namespace engine
