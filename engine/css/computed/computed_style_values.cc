#include "engine/css/computed/computed_style_values.h"

#include "engine/css/computed/keyword_fields.h"
#include "engine/css/resolver/font_builder.h"
#include "engine/css/resolver/style_flags.h"
#include "engine/css/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

using runtime_base::ComputedStyle;
using runtime_base::Length;
using runtime_base::LengthType;

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

const StyleValue* Keyword(int32_t keyword) {
  return keyword > 0 ? Pool().GetIdentifierStyleValue(keyword) : nullptr;
}

float Unzoomed(float pixels, const ComputedStyle& style) {
  float zoom = style.EffectiveZoom();
  return zoom > 0 ? pixels / zoom : pixels;
}

const StyleValue* Pixels(float pixels, const ComputedStyle& style) {
  return Pool().CreateNumeric(Unzoomed(pixels, style), kUnitPixels);
}

const StyleValue* LengthValue(const Length& length, const ComputedStyle& style) {
  switch (length.type()) {
    case LengthType::kFixed:
      return Pixels(length.Value(), style);
    case LengthType::kPercent:
      return Pool().CreateNumeric(length.Value(), kUnitPercentage);
    case LengthType::kAuto:
      return Keyword(kKeywordAuto);
    case LengthType::kMinContent:
      return Keyword(389);
    case LengthType::kMaxContent:
      return Keyword(390);
    case LengthType::kFillAvailable:
      return Keyword(387);
    case LengthType::kFitContent:
      return Keyword(391);
    case LengthType::kNone:
      return Keyword(kKeywordNone);
    default:
      return nullptr;
  }
}

const StyleValue* ColorValue(uint32_t color) { return Pool().GetColorStyleValue(color); }

const StyleValue* StyleColorValue(const runtime_base::StyleColor& color,
                                  const ComputedStyle& style) {
  return ColorValue(color.Resolve(style.font().color));
}

int EdgeFor(int32_t property) {
  switch (property) {
    case kPropertyBorderLeftColor:
    case kPropertyBorderLeftWidth:
      return runtime_base::kLeftSide;
    case kPropertyBorderRightColor:
    case kPropertyBorderRightWidth:
      return runtime_base::kRightSide;
    case kPropertyBorderTopColor:
    case kPropertyBorderTopWidth:
      return runtime_base::kTopSide;
    default:
      return runtime_base::kBottomSide;
  }
}

}  // namespace

const StyleValue* StyleValueForProperty(int32_t property, const ComputedStyle& style) {
  using runtime_base::kBottomSide;
  using runtime_base::kLeftSide;
  using runtime_base::kRightSide;
  using runtime_base::kTopSide;
  const runtime_base::BoxData& box = style.box();
  const runtime_base::SizeData& size = style.size();
  switch (property) {
    case kPropertyColor:
      return ColorValue(style.font().color);
    case kPropertyBackgroundColor:
      return StyleColorValue(style.layers().color, style);
    case kPropertyBorderBottomColor:
    case kPropertyBorderLeftColor:
    case kPropertyBorderRightColor:
    case kPropertyBorderTopColor: {
      const runtime_base::EdgeRecord& edge = box.edges.edges[EdgeFor(property)];
      return ColorValue((edge.word & 1) ? style.font().color : edge.color);
    }
    case kPropertyBorderBottomWidth:
    case kPropertyBorderLeftWidth:
    case kPropertyBorderRightWidth:
    case kPropertyBorderTopWidth:
      return Pixels(box.edges.edges[EdgeFor(property)].UsedWidth(), style);
    case kPropertyFloat:
      if (DisplayKindOf(style) != kDisplayNone &&
          (PositionKindOf(style) == kPositionAbsolute || PositionKindOf(style) == kPositionFixed)) {
        return Keyword(kKeywordNone);
      }
      break;
    case kPropertyFontSize:
      return Pixels(style.FontSize(), style);
    case kPropertyFontFamily: {
      static constexpr int32_t kGenericKeywords[] = {0,
                                                     0,
                                                     kKeywordSerif,
                                                     kKeywordSansSerif,
                                                     kKeywordMonospace,
                                                     kKeywordCursive,
                                                     kKeywordFantasy,
                                                     0};
      uint32_t family = GenericFamilyOf(style.FontDescription());
      return Keyword(kGenericKeywords[family] != 0 ? kGenericKeywords[family] : kKeywordSerif);
    }
    case kPropertyLineHeight: {
      const Length& line_height = style.font().line_height;
      if (line_height.IsPercent() && line_height.Value() < 0) return Keyword(kKeywordNormal);
      if (line_height.IsPercent()) {
        return Pixels(style.FontSize() * line_height.Value() / 100, style);
      }
      return LengthValue(line_height, style);
    }
    case kPropertyLetterSpacing:
      return style.FontDescription().letter_spacing == 0
                 ? Keyword(kKeywordNormal)
                 : Pixels(style.FontDescription().letter_spacing, style);
    case kPropertyWordSpacing:
      return Pixels(style.FontDescription().word_spacing, style);
    case kPropertyMarginBottom:
      return LengthValue(box.margins[kBottomSide], style);
    case kPropertyMarginLeft:
      return LengthValue(box.margins[kLeftSide], style);
    case kPropertyMarginRight:
      return LengthValue(box.margins[kRightSide], style);
    case kPropertyMarginTop:
      return LengthValue(box.margins[kTopSide], style);
    case kPropertyPaddingBottom:
      return LengthValue(box.paddings[kBottomSide], style);
    case kPropertyPaddingLeft:
      return LengthValue(box.paddings[kLeftSide], style);
    case kPropertyPaddingRight:
      return LengthValue(box.paddings[kRightSide], style);
    case kPropertyPaddingTop:
      return LengthValue(box.paddings[kTopSide], style);
    case kPropertyBottom:
      return LengthValue(box.insets[kBottomSide], style);
    case kPropertyLeft:
      return LengthValue(box.insets[kLeftSide], style);
    case kPropertyRight:
      return LengthValue(box.insets[kRightSide], style);
    case kPropertyTop:
      return LengthValue(box.insets[kTopSide], style);
    case kPropertyWidth:
      return LengthValue(size.width, style);
    case kPropertyHeight:
      return LengthValue(size.height, style);
    case kPropertyMinWidth:
      return LengthValue(size.min_width, style);
    case kPropertyMinHeight:
      return LengthValue(size.min_height, style);
    case kPropertyMaxWidth:
      return LengthValue(size.max_width, style);
    case kPropertyMaxHeight:
      return LengthValue(size.max_height, style);
    case kPropertyOpacity:
      return Pool().CreateNumeric(style.extra().opacity, kUnitNumber);
    case kPropertyOrder:
      return Pool().CreateNumeric(style.extra().order, kUnitInteger);
    case kPropertyZIndex:
      if (ZIndexIsAuto(style)) return Keyword(kKeywordAuto);
      return Pool().CreateNumeric(size.z_index, kUnitInteger);
    case kPropertyTextIndent:
      return LengthValue(style.inherited_extra().text_indent, style);
    case kPropertyVerticalAlign: {
      uint32_t kind = VerticalAlignKindOf(style);
      if (kind == 9) return LengthValue(size.vertical_align, style);
      return kind <= 8 ? Keyword(kKeywordBaseline + static_cast<int32_t>(kind)) : nullptr;
    }
    case kPropertyOutlineColor: {
      const runtime_base::OutlineRecord& outline = style.extra().outline;
      return ColorValue((outline.edge.word & 1) ? style.font().color : outline.color);
    }
    case kPropertyOutlineOffset: {
      const runtime_base::OutlineRecord& outline = style.extra().outline;
      return Pixels(outline.edge.LineStyle() != 0 ? outline.offset : 0, style);
    }
    case kPropertyOutlineStyle: {
      const runtime_base::OutlineRecord& outline = style.extra().outline;
      if (outline.edge.word & (1u << 31)) return Keyword(kKeywordAuto);
      uint32_t line = outline.edge.LineStyle();
      return Keyword(line == 0 ? kKeywordNone : static_cast<int32_t>(line) + 3);
    }
    case kPropertyOutlineWidth:
      return Pixels(style.extra().outline.edge.UsedWidth(), style);
    case kPropertyFlexGrow:
      return Pool().CreateNumeric(style.extra().flex->grow, kUnitNumber);
    case kPropertyFlexShrink:
      return Pool().CreateNumeric(style.extra().flex->shrink, kUnitNumber);
    case kPropertyFlexBasis:
      return LengthValue(style.extra().flex->basis, style);
    case kPropertyWidows:
      return Pool().CreateNumeric(style.inherited_extra().widows, kUnitInteger);
    case kPropertyOrphans:
      return Pool().CreateNumeric(style.inherited_extra().orphans, kUnitInteger);
    case kPropertyTextDecorationColor:
      return StyleColorValue(style.extra().text_decoration_color, style);
    default:
      break;
  }
  const KeywordField* field = KeywordFieldFor(property);
  if (field == nullptr) return nullptr;
  return Keyword(field->KeywordOf(ReadKeywordField(*field, style)));
}

RefString ComputedTextForProperty(int32_t property, const ComputedStyle& style) {
  const StyleValue* value = StyleValueForProperty(property, style);
  return value != nullptr ? value->ToText() : RefString();
}

}  // namespace engine
