/*
 * Reads and writes the single-length properties of a computed style by property id. Three lookup
 * tables, for the box, size and geometry lengths, are tried first by both directions, and the
 * remaining ids go through a switch. The read wraps plain numbers into fixed Lengths and returns
 * false where the style holds a keyword or auto state instead of a length. The write compares with
 * the stored value and takes a writable group or record through the StyleDataRef accessors,
 * because styles share these until one of them changes. It handles fewer ids than the read and
 * returns false, with the style untouched, for the others.
 */
#include "engine/animation/interpolation/length_property_access.h"

#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::ExtraData;
using runtime_base::Length;
using runtime_base::LengthPair;
using runtime_base::LengthPairAndFloat;
using runtime_base::LengthType;
using runtime_base::PaintData;
using runtime_base::StyleDataRef;
using runtime_base::TransformDataGroup;

// The length-mode field of baseline-shift (bits 4-5 of the paint group's first flag word): 0
// the length, 1 and 2 the sub and super keywords.
constexpr uint32_t kBaselineShiftModeMask = 3u << 4;
// The vertical-align kind whose value is the length.
constexpr uint32_t kVerticalAlignLengthKind = 9;
// Bit 0 of the column record's flags: the column width is auto.
constexpr uint32_t kColumnWidthIsAuto = 1;
// The line-style field of the outline's edge word.
constexpr uint32_t kOutlineStyleGate = 0xFu << 27;

Length FixedFloat(float value) { return Length(value, LengthType::kFixed); }

// `value` truncated to an integer, saturating (a NaN gives 0): style text can give offsets far
// beyond the integer range.
int32_t SaturatingInteger(float value) {
  // NaN is the only value that differs from itself.
  if (!(value == value)) return 0;
  // 2147483520 is the largest float below 2^31, as floats of that size are 128 apart. Casting a
  // float beyond the integer range is undefined, so the limits are handled before the cast.
  if (value >= 2147483520.0f) return 2147483647;
  // The lower limit is exact as a float. The result is spelled as a difference because 2147483648
  // does not fit an int literal.
  if (value <= -2147483648.0f) return -2147483647 - 1;
  // The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
  return static_cast<int32_t>(value);
}
Length FixedInteger(int32_t value) { return Length(value, LengthType::kFixed); }

// The box group's length of a property of group 4 (insets, margins, paddings); null for others.
// `Box` is the group, const or writable.
template <typename Box>
auto BoxLength(Box& box, int32_t property) -> decltype(&box.insets[0]) {
  // The returned pointer is const or writable as `Box` is, so the read and the write share one
  // table and cannot disagree on which side an id means.
  switch (property) {
    case kPropertyBottom:
      return &box.insets[runtime_base::kBottomSide];
    case kPropertyLeft:
      return &box.insets[runtime_base::kLeftSide];
    case kPropertyRight:
      return &box.insets[runtime_base::kRightSide];
    case kPropertyTop:
      return &box.insets[runtime_base::kTopSide];
    case kPropertyMarginBottom:
      return &box.margins[runtime_base::kBottomSide];
    case kPropertyMarginLeft:
      return &box.margins[runtime_base::kLeftSide];
    case kPropertyMarginRight:
      return &box.margins[runtime_base::kRightSide];
    case kPropertyMarginTop:
      return &box.margins[runtime_base::kTopSide];
    case kPropertyPaddingBottom:
      return &box.paddings[runtime_base::kBottomSide];
    case kPropertyPaddingLeft:
      return &box.paddings[runtime_base::kLeftSide];
    case kPropertyPaddingRight:
      return &box.paddings[runtime_base::kRightSide];
    case kPropertyPaddingTop:
      return &box.paddings[runtime_base::kTopSide];
    default:
      return nullptr;
  }
}

// The same scheme for the size group: a null result tells the caller to try the next table.
template <typename Size>
auto SizeLength(Size& size, int32_t property) -> decltype(&size.width) {
  switch (property) {
    case kPropertyHeight:
      return &size.height;
    case kPropertyMaxHeight:
      return &size.max_height;
    case kPropertyMaxWidth:
      return &size.max_width;
    case kPropertyMinHeight:
      return &size.min_height;
    case kPropertyMinWidth:
      return &size.min_width;
    case kPropertyWidth:
      return &size.width;
    default:
      return nullptr;
  }
}

// The same scheme for the geometry record, which hangs off the paint group; writing through the
// result needs both of them to be the style's own.
template <typename Geometry>
auto GeometryLength(Geometry& geometry, int32_t property) -> decltype(&geometry.cx) {
  switch (property) {
    case kPropertyCx:
      return &geometry.cx;
    case kPropertyCy:
      return &geometry.cy;
    case kPropertyR:
      return &geometry.r;
    case kPropertyRx:
      return &geometry.rx;
    case kPropertyRy:
      return &geometry.ry;
    case kPropertyX:
      return &geometry.x;
    case kPropertyY:
      return &geometry.y;
    default:
      return nullptr;
  }
}

// Copies the three parts out by value, so the copy stays valid after the transform record has been
// replaced by a writable one.
LengthPairAndFloat TransformOrigin(const runtime_base::TransformData& transform) {
  return LengthPairAndFloat{LengthPair{transform.origin_x, transform.origin_y}, transform.origin_z};
}

}  // namespace

// `out` is written only when the result is true; on false it keeps what the caller had there.
bool GetLengthProperty(int32_t property, const ComputedStyle& style, Length* out) {
  const auto give = [out](const Length& length) {
    *out = length;
    return true;
  };
  // The tables hand out the stored Length whatever its type, so true does not promise a number: a
  // width of auto is given as auto, and the caller has to look at the type.
  if (const Length* length = BoxLength(style.box(), property)) return give(*length);
  if (const Length* length = SizeLength(style.size(), property)) return give(*length);
  if (const Length* length = GeometryLength(*style.paint().geometry, property)) {
    return give(*length);
  }
  const ExtraData& extra = style.extra();
  switch (property) {
    case kPropertyBaselineShift:
      // With a keyword mode set, the stored length is not the property's value.
      if ((style.paint().bits_a & kBaselineShiftModeMask) != 0) return false;
      return give(style.paint().filter_paint->baseline_shift);
    case kPropertyBorderBottomWidth:
      return give(FixedFloat(style.PackedWidth67()));
    case kPropertyBorderLeftWidth:
      return give(FixedFloat(style.PackedWidth79()));
    case kPropertyBorderRightWidth:
      return give(FixedFloat(style.PackedWidth84()));
    case kPropertyBorderTopWidth:
      return give(FixedFloat(style.PackedWidth92()));
    case kPropertyColumnGap:
      return give(FixedFloat(extra.columns->gap));
    case kPropertyColumnRuleWidth:
      // Passed as an integer, unlike the border widths above, so this width reaches the Length as
      // a whole number.
      return give(FixedInteger(style.PackedWidth116()));
    case kPropertyColumnWidth:
      // While the auto bit is set, the width field does not count.
      if ((extra.columns->flags & kColumnWidthIsAuto) != 0) return false;
      return give(FixedFloat(extra.columns->width));
    case kPropertyFlexBasis:
      return give(extra.flex->basis);
    case kPropertyLetterSpacing:
      return give(FixedFloat(style.font().font.letter_spacing));
    case kPropertyWordSpacing:
      return give(FixedFloat(style.font().font.word_spacing));
    case kPropertyLineHeight: {
      const Length& line_height = style.font().line_height;
      // The same refusal as in SetLengthProperty, so the line height is neither read nor written
      // as a percentage or calculation.
      if (line_height.IsPercent() || line_height.IsCalculated()) return false;
      return give(line_height);
    }
    case kPropertyOutlineOffset:
      // The offset counts only while the outline has a style.
      return give(FixedInteger((extra.outline.edge.word & kOutlineStyleGate) != 0
                                   ? SaturatingInteger(extra.outline.offset)
                                   : 0));
    case kPropertyOutlineWidth:
      return give(FixedInteger(style.PackedWidth225()));
    case kPropertyPerspective:
      // Written as a negated comparison so that 0, negative numbers and NaN all count as having no
      // perspective length.
      if (!(extra.perspective > 0)) return false;
      return give(FixedFloat(extra.perspective));
    case kPropertyShapeMargin:
      return give(extra.shape_margin);
    case kPropertyStrokeDashoffset:
      return give(style.paint().stroke->dash_offset);
    case kPropertyStrokeWidth:
      return give(style.paint().stroke->width);
    case kPropertyTextIndent:
      return give(style.inherited_extra().text_indent);
    case kPropertyVerticalAlign:
      // For the other kinds the alignment is not given by the stored length.
      if (VerticalAlignKind(style) != kVerticalAlignLengthKind) return false;
      return give(style.size().vertical_align);
    case kPropertyWebkitBorderHorizontalSpacing:
      return give(FixedInteger(style.font().horizontal_border_spacing));
    case kPropertyWebkitBorderVerticalSpacing:
      return give(FixedInteger(style.font().vertical_border_spacing));
    case kPropertyWebkitPerspectiveOriginX:
      return give(extra.perspective_origin.first);
    case kPropertyWebkitPerspectiveOriginY:
      return give(extra.perspective_origin.second);
    case kPropertyWebkitTransformOriginX:
      return give(extra.transform->origin_x);
    case kPropertyWebkitTransformOriginY:
      return give(extra.transform->origin_y);
    case kPropertyWebkitTransformOriginZ:
      return give(FixedFloat(extra.transform->origin_z));
    default:
      return false;
  }
}

// The packed widths take their initial value from a constant. Every other id is read from the
// initial style, so a property whose initial value is not a length gives false here too.
bool InitialLengthProperty(int32_t property, Length* out) {
  switch (property) {
    case kPropertyBorderBottomWidth:
    case kPropertyBorderLeftWidth:
    case kPropertyBorderRightWidth:
    case kPropertyBorderTopWidth:
    case kPropertyColumnRuleWidth:
    case kPropertyOutlineWidth:
      *out = FixedFloat(kInitialPackedWidth);
      return true;
    default:
      return GetLengthProperty(property, ComputedStyle::InitialStyle(), out);
  }
}

// True means that the property is handled here, also when the new length equals the stored one and
// nothing is written.
bool SetLengthProperty(int32_t property, ComputedStyle* style, const Length& length) {
  if (const Length* stored = BoxLength(style->box(), property)) {
    // The lambda looks the slot up again because `stored` may point into a group shared with other
    // styles, while the write has to go to the style's own. The lookup cannot give null there, as
    // the same id has just matched.
    style->SetLengthIfChanged(*stored, length, [property](ComputedStyle* s) {
      return BoxLength(*StyleDataRef::Access208(s), property);
    });
    return true;
  }
  if (const Length* stored = SizeLength(style->size(), property)) {
    style->SetLengthIfChanged(*stored, length, [property](ComputedStyle* s) {
      return SizeLength(*StyleDataRef::Access68(s), property);
    });
    return true;
  }
  // Tested on the const group first, so that an id from another table does not make the paint
  // group the style's own for nothing.
  if (GeometryLength(*style->paint().geometry, property) != nullptr) {
    // The paint group is the style's own before the comparison; only the record is spared.
    PaintData* paint = StyleDataRef::Access72(style);
    // Looked up after the group was taken, since taking it may have put a new copy in place of the
    // shared one.
    const Length* stored = GeometryLength(*paint->geometry, property);
    style->SetLengthIfChanged(*stored, length, [paint, property](ComputedStyle*) {
      return GeometryLength(*StyleDataRef::AccessGeometry(paint), property);
    });
    return true;
  }
  switch (property) {
    case kPropertyBaselineShift: {
      PaintData* paint = StyleDataRef::Access72(style);
      // Has to happen even when the length itself is unchanged: a style with a sub or super
      // keyword may already store the same length, and the keyword would still hide it. The paint
      // group must be the style's own before the bits are cleared.
      paint->bits_a &= ~kBaselineShiftModeMask;
      style->SetLengthIfChanged(paint->filter_paint->baseline_shift, length, [&](ComputedStyle*) {
        return &StyleDataRef::AccessRecord9d(paint)->baseline_shift;
      });
      return true;
    }
    case kPropertyStrokeDashoffset: {
      PaintData* paint = StyleDataRef::Access72(style);
      style->SetLengthIfChanged(paint->stroke->dash_offset, length, [&](ComputedStyle*) {
        // Only the stroke record is fetched here, as the paint group was already made the style's
        // own above.
        return &StyleDataRef::AccessRecord9b(paint)->dash_offset;
      });
      return true;
    }
    case kPropertyFlexBasis:
      style->SetLengthIfChanged(style->extra().flex->basis, length, [](ComputedStyle* s) {
        // Two levels have to be writable, the extra group and the flex record inside it; the
        // nested calls take them in that order.
        return &StyleDataRef::AccessRecord5a(StyleDataRef::Access(s))->basis;
      });
      return true;
    case kPropertyShapeMargin:
      style->SetLengthIfChanged(style->extra().shape_margin, length, [](ComputedStyle* s) {
        return &StyleDataRef::Access(s)->shape_margin;
      });
      return true;
    case kPropertyLineHeight:
      // A percentage or a calculation would not be the computed line height: refused.
      if (length.IsPercent() || length.IsCalculated()) return false;
      style->SetLengthIfChanged(style->font().line_height, length, [](ComputedStyle* s) {
        return &StyleDataRef::AccessFont(s)->line_height;
      });
      return true;
    case kPropertyWebkitPerspectiveOriginX:
      // The origin is written as a pair, so the other coordinate is passed back unchanged.
      style->SetLengthPairIfChanged(LengthPair{length, style->extra().perspective_origin.second});
      return true;
    case kPropertyWebkitPerspectiveOriginY:
      style->SetLengthPairIfChanged(LengthPair{style->extra().perspective_origin.first, length});
      return true;
    case kPropertyWebkitTransformOriginX:
    case kPropertyWebkitTransformOriginY: {
      // The origin is handled as a triple: one coordinate is replaced, and the other one and the
      // depth are carried over from the stored values.
      const LengthPairAndFloat stored = TransformOrigin(*style->extra().transform);
      LengthPairAndFloat triple = stored;
      if (property == kPropertyWebkitTransformOriginX) {
        triple.pair.first = length;
      } else {
        triple.pair.second = length;
      }
      // Returning before the accessors below keeps the extra group and the transform record shared
      // when nothing changes.
      if (LengthPairAndFloat::Equals(stored, triple)) return true;
      // The outer group first, then the record in it; a writable record inside a shared group
      // would change other styles as well.
      runtime_base::TransformData* transform =
          TransformDataGroup::Access(StyleDataRef::Access(style));
      transform->origin_x = triple.pair.first;
      transform->origin_y = triple.pair.second;
      transform->origin_z = triple.z;
      return true;
    }
    // Ids that can be read but have no case above, such as the border widths, the letter spacing
    // and the text indent, end here.
    default:
      return false;
  }
}

// Tells which properties must not go below 0. Interpolation can overshoot: a width going from 10
// to 20 at fraction -2 gives -10. Insets, margins, the cx, cy, x and y positions, offsets and
// origins are left out because negative values are meaningful for them.
bool LengthPropertyIsNonNegative(int32_t property) {
  switch (property) {
    case kPropertyBorderBottomWidth:
    case kPropertyBorderLeftWidth:
    case kPropertyBorderRightWidth:
    case kPropertyBorderTopWidth:
    case kPropertyColumnGap:
    case kPropertyColumnWidth:
    case kPropertyFlexBasis:
    case kPropertyHeight:
    case kPropertyLineHeight:
    case kPropertyMaxHeight:
    case kPropertyMaxWidth:
    case kPropertyMinHeight:
    case kPropertyMinWidth:
    case kPropertyOutlineWidth:
    case kPropertyPaddingBottom:
    case kPropertyPaddingLeft:
    case kPropertyPaddingRight:
    case kPropertyPaddingTop:
    case kPropertyPerspective:
    case kPropertyR:
    case kPropertyRx:
    case kPropertyRy:
    case kPropertyShapeMargin:
    case kPropertyStrokeWidth:
    case kPropertyWebkitBorderHorizontalSpacing:
    case kPropertyWebkitBorderVerticalSpacing:
    case kPropertyWidth:
      return true;
    default:
      return false;
  }
}

}  // namespace engine
