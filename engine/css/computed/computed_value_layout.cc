/*
 * Turns a layout node's borders, client size, scrollbar and flags, with lengths from a style, into
 * the used offsets and rectangles that computed values report. The node supplies its facts through
 * virtual queries, while paddings and the choice of measured box come from the style passed in.
 * ComputedValueNeedsLayout reads just the node's kind and the style's lengths, so a caller can ask
 * it before bringing layout up to date.
 */
#include "engine/css/computed/computed_value_layout.h"

#include "engine/css/properties/style_ids.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

namespace {

using runtime_base::Length;
using runtime_base::LengthType;

// Paddings resolve against the percentage base only when they are relative to it.
SubpixelLength PaddingOf(const Length& padding, SubpixelLength base) {
  // A calculation may contain a percentage, so it gets the real base too.
  bool relative = padding.IsPercent() || padding.IsCalculated();
  return ResolveLayoutLength(padding, relative ? base : SubpixelLength());
}

}  // namespace

// The sum is done in float pixels and then converted to 1/64 units: 12.5% of a 50px base is
// 6.25px, stored as 400.
SubpixelLength ResolveLayoutLength(const Length& length, SubpixelLength base) {
  return SubpixelLength::FromFloat(runtime_base::ResolveLengthFloat(length, base.ToFloat()));
}

SubpixelLength ComputedValueLayout::ClientLeftOffset() const {
  SubpixelLength offset = BorderLeft();
  if (ScrollbarOnLeft()) {
    int32_t width = VerticalScrollbarWidth();
    // The scrollbar width is a plain int32_t, so it is limited in both directions to the pixel
    // range of SubpixelLength before conversion.
    if (width > SubpixelLength::kMaxPixels) width = SubpixelLength::kMaxPixels;
    if (width < -SubpixelLength::kMaxPixels) width = -SubpixelLength::kMaxPixels;
    offset += SubpixelLength::FromInt(width);
  }
  return offset;
}

SubpixelRect ComputedValueLayout::ContentBoxRect(const runtime_base::ComputedStyle& style) const {
  const runtime_base::BoxData& box = style.box();
  // Top and bottom paddings use the width base as well, as CSS requires: with a 200px base, 10% is
  // 20px on all four sides.
  SubpixelLength base = PercentBaseWidth();
  SubpixelLength left = PaddingOf(box.paddings[runtime_base::kLeftSide], base);
  SubpixelLength right = PaddingOf(box.paddings[runtime_base::kRightSide], base);
  SubpixelLength top = PaddingOf(box.paddings[runtime_base::kTopSide], base);
  SubpixelLength bottom = PaddingOf(box.paddings[runtime_base::kBottomSide], base);
  SubpixelRect rect;
  rect.location = {BorderLeft() + left, BorderTop() + top};
  rect.size = {ClientWidth() - left - right, ClientHeight() - top - bottom};
  return rect;
}

SubpixelRect ComputedValueLayout::UsedSizeRect(const runtime_base::ComputedStyle& style) const {
  if (!IsBox()) return SubpixelRect();
  // With a 200px wide frame, 5px borders, 10px paddings and no scrollbar, this branch reports
  // 200px; the content box would give 170px.
  if (style.size().flags & 2) {
    SubpixelRect frame = FrameRect();
    SubpixelRect rect;
    rect.size = frame.size;
    return rect;
  }
  return ContentBoxRect(style);
}

bool ComputedValueLayout::HasUsedSize() const {
  uint32_t flags = Flags();
  // The second flag overrides the first: an unresolved size is refused only while
  // kSizeResolvedAnywayFlag is clear.
  if ((flags & kSizeUnresolvedFlag) != 0 && (flags & kSizeResolvedAnywayFlag) == 0) return false;
  return IsOfKind(kSizedBoxKind) && !IsOfKind(kUnsizedBoxKind);
}

bool ComputedValueNeedsLayout(int32_t property, const ComputedValueLayout* node,
                              const runtime_base::ComputedStyle& style) {
  if (node == nullptr) return false;
  const runtime_base::BoxData& box = style.box();
  auto not_fixed = [](const Length& length) { return !length.IsFixed(); };
  switch (property) {
    case kPropertyBottom:
    case kPropertyHeight:
    case kPropertyLeft:
    case kPropertyPerspectiveOrigin:
    case kPropertyRight:
    case kPropertyTop:
    case kPropertyTransform:
    case kPropertyTransformOrigin:
    case kPropertyTranslate:
    case kPropertyWidth:
      // The style's own value is not consulted here, so even a fixed width on a box asks for
      // layout.
      return node->IsBox();
    case kPropertyGrid:
    case kPropertyGridTemplate:
    case kPropertyGridTemplateColumns:
    case kPropertyGridTemplateRows:
      return node->IsOfKind(ComputedValueLayout::kTrackContainerKind);
    case kPropertyMargin:
    case kPropertyPadding: {
      if (!node->IsBox()) return false;
      const Length* sides = property == kPropertyMargin ? box.margins : box.paddings;
      // One side that is not fixed is enough for the whole shorthand.
      for (int i = 0; i < 4; ++i) {
        if (not_fixed(sides[i])) return true;
      }
      return false;
    }
    case kPropertyMarginBottom:
      return node->IsBox() && not_fixed(box.margins[runtime_base::kBottomSide]);
    case kPropertyMarginLeft:
      return node->IsBox() && not_fixed(box.margins[runtime_base::kLeftSide]);
    case kPropertyMarginRight:
      return node->IsBox() && not_fixed(box.margins[runtime_base::kRightSide]);
    case kPropertyMarginTop:
      return node->IsBox() && not_fixed(box.margins[runtime_base::kTopSide]);
    case kPropertyPaddingBottom:
      return node->IsBox() && not_fixed(box.paddings[runtime_base::kBottomSide]);
    case kPropertyPaddingLeft:
      return node->IsBox() && not_fixed(box.paddings[runtime_base::kLeftSide]);
    case kPropertyPaddingRight:
      return node->IsBox() && not_fixed(box.paddings[runtime_base::kRightSide]);
    case kPropertyPaddingTop:
      return node->IsBox() && not_fixed(box.paddings[runtime_base::kTopSide]);
    default:
      // A property that starts reporting a used value needs a case above, or callers will read it
      // without updating layout.
      return false;
  }
}

}  // namespace engine
