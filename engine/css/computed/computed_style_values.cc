#include "engine/css/computed/computed_style_values.h"

#include "engine/css/computed/direction_aware_property.h"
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

// One background layer's value of `property` (the layer bits as the resolver stores them).
const StyleValue* LayerValue(int32_t property, const runtime_base::LayerRecord& layer,
                             const ComputedStyle& style) {
  uint32_t bits = layer.bits;
  switch (property) {
    case kPropertyBackgroundAttachment: {
      static constexpr int32_t kAttachments[] = {kKeywordScroll, kKeywordLocal, kKeywordFixed, 0};
      return Keyword(kAttachments[bits & 3]);
    }
    case kPropertyBackgroundClip:
    case kPropertyBackgroundOrigin: {
      static constexpr int32_t kBoxes[] = {kKeywordBorderBox, kKeywordPaddingBox,
                                           kKeywordContentBox, kKeywordText};
      return Keyword(kBoxes[(bits >> (property == kPropertyBackgroundClip ? 2 : 4)) & 3]);
    }
    case kPropertyBackgroundRepeatX:
    case kPropertyBackgroundRepeatY: {
      static constexpr int32_t kRepeats[] = {
          kKeywordRepeat, kKeywordNoRepeat, kKeywordRound, kKeywordSpace, 0, 0, 0, 0};
      return Keyword(kRepeats[(bits >> (property == kPropertyBackgroundRepeatX ? 6 : 9)) & 7]);
    }
    case kPropertyBackgroundPositionX:
      return LengthValue(layer.x_position, style);
    case kPropertyBackgroundPositionY:
      return LengthValue(layer.y_position, style);
    default: {
      uint32_t kind = (bits >> 16) & 3;
      if (kind == 0) return Keyword(kKeywordContain);
      if (kind == 1) return Keyword(kKeywordCover);
      if (layer.height.IsAuto()) return LengthValue(layer.width, style);
      StyleValueList* pair = StyleValueList::Create(kSpaceSeparator);
      pair->Append(LengthValue(layer.width, style));
      pair->Append(LengthValue(layer.height, style));
      return pair;
    }
  }
}

// An alignment word as a list of keywords (see the alignment appliers for the layout).
const StyleValue* AlignmentValue(int32_t property, const ComputedStyle& style) {
  bool content = property == kPropertyAlignContent || property == kPropertyJustifyContent;
  uint32_t slot = property == kPropertyAlignContent     ? 0
                  : property == kPropertyAlignItems     ? 1
                  : property == kPropertyAlignSelf      ? 2
                  : property == kPropertyJustifyContent ? 3
                  : property == kPropertyJustifyItems   ? 4
                                                        : 5;
  uint32_t word = style.extra().alignment_words[slot];
  uint32_t position = word & 0xF;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  auto baseline = [&](bool last) {
    if (last) list->Append(Keyword(kKeywordLast));
    list->Append(Keyword(kKeywordBaseline));
  };
  if (content) {
    static constexpr int32_t kDistributions[] = {
        0, kKeywordSpaceBetween, kKeywordSpaceAround, kKeywordSpaceEvenly, kKeywordStretch, 0, 0,
        0};
    static constexpr int32_t kPositions[] = {kKeywordNormal,
                                             kKeywordBaseline,
                                             0,
                                             kKeywordCenter,
                                             kKeywordStart,
                                             kKeywordEnd,
                                             kKeywordFlexStart,
                                             kKeywordFlexEnd,
                                             kKeywordLeft,
                                             kKeywordRight,
                                             0,
                                             0,
                                             0,
                                             0,
                                             0,
                                             0};
    uint32_t distribution = (word >> 4) & 7;
    if (distribution != 0) list->Append(Keyword(kDistributions[distribution]));
    if (position == 2) {
      baseline(true);
    } else if (position != 0 || distribution == 0) {
      list->Append(Keyword(kPositions[position]));
    }
    uint32_t overflow = (word >> 7) & 3;
    if (overflow != 0 && (position > 2 || distribution != 0)) {
      list->Append(Keyword(overflow == 1 ? kKeywordUnsafe : kKeywordSafe));
    }
  } else {
    static constexpr int32_t kPositions[] = {kKeywordNormal,
                                             kKeywordNormal,
                                             kKeywordStretch,
                                             0,
                                             0,
                                             kKeywordCenter,
                                             kKeywordStart,
                                             kKeywordEnd,
                                             kKeywordSelfStart,
                                             kKeywordSelfEnd,
                                             kKeywordFlexStart,
                                             kKeywordFlexEnd,
                                             kKeywordLeft,
                                             kKeywordRight,
                                             0,
                                             0};
    if (word & (1u << 4)) list->Append(Keyword(kKeywordLegacy));
    if (position == 3 || position == 4) {
      baseline(position == 4);
    } else if (position != 0 || (word & (1u << 4)) == 0) {
      list->Append(Keyword(kPositions[position]));
    }
    uint32_t overflow = (word >> 5) & 3;
    if (overflow != 0 && position > 4) {
      list->Append(Keyword(overflow == 1 ? kKeywordUnsafe : kKeywordSafe));
    }
  }
  return list->size() == 1 ? list->item(0) : list;
}

}  // namespace

const StyleValue* StyleValueForProperty(int32_t property, const ComputedStyle& style) {
  using runtime_base::kBottomSide;
  using runtime_base::kLeftSide;
  using runtime_base::kRightSide;
  using runtime_base::kTopSide;
  const runtime_base::BoxData& box = style.box();
  const runtime_base::SizeData& size = style.size();
  property = ResolveDirectionAwareProperty(property, style.IsRightToLeft() ? 1 : 0,
                                           style.GetWritingMode());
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
    case kPropertyColumnCount: {
      const runtime_base::ColumnData& columns = *style.extra().columns;
      if (columns.flags & 2) return Keyword(kKeywordAuto);
      return Pool().CreateNumeric(columns.count, kUnitNumber);
    }
    case kPropertyColumnFill:
      return Keyword((style.extra().columns->flags & 8) ? kKeywordAuto : kKeywordBalance);
    case kPropertyColumnGap: {
      const runtime_base::ColumnData& columns = *style.extra().columns;
      if (columns.flags & 4) return Keyword(kKeywordNormal);
      return Pixels(columns.gap, style);
    }
    case kPropertyColumnWidth: {
      const runtime_base::ColumnData& columns = *style.extra().columns;
      if (columns.flags & 1) return Keyword(kKeywordAuto);
      return Pixels(columns.width, style);
    }
    case kPropertyColumnRuleColor: {
      const runtime_base::ColumnData& columns = *style.extra().columns;
      return ColorValue((columns.rule.word & 1) ? style.font().color : columns.rule_color);
    }
    case kPropertyColumnRuleStyle: {
      uint32_t line = style.extra().columns->rule.LineStyle();
      return Keyword(line == 0 ? kKeywordNone : static_cast<int32_t>(line) + 3);
    }
    case kPropertyColumnRuleWidth:
      // Used widths of column rules are whole pixels.
      return Pixels(static_cast<float>(static_cast<uint16_t>(
                        static_cast<int32_t>(style.extra().columns->rule.UsedWidth()))),
                    style);
    case kPropertyTabSize:
      return style.inherited_extra().tab_size_is_length != 0
                 ? Pixels(style.inherited_extra().tab_size, style)
                 : Pool().CreateNumeric(style.inherited_extra().tab_size, kUnitNumber);
    case kPropertyAlignContent:
    case kPropertyAlignItems:
    case kPropertyAlignSelf:
    case kPropertyJustifyContent:
    case kPropertyJustifyItems:
    case kPropertyJustifySelf:
      return AlignmentValue(property, style);
    case kPropertyCaretColor:
    case kPropertyWebkitTextEmphasisColor:
    case kPropertyWebkitTextFillColor:
    case kPropertyWebkitTextStrokeColor: {
      const runtime_base::InheritedExtraData& data = style.inherited_extra();
      uint32_t flags = property == kPropertyCaretColor                ? (3u << 3)
                       : property == kPropertyWebkitTextEmphasisColor ? 4u
                       : property == kPropertyWebkitTextFillColor     ? 2u
                                                                      : 1u;
      if (data.bits_a & flags) return ColorValue(style.font().color);
      uint32_t color = property == kPropertyCaretColor                ? data.caret_color
                       : property == kPropertyWebkitTextEmphasisColor ? data.text_emphasis_color
                       : property == kPropertyWebkitTextFillColor     ? data.text_fill_color
                                                                      : data.text_stroke_color;
      return ColorValue(color);
    }
    case kPropertyWebkitTextStrokeWidth:
      return Pixels(style.inherited_extra().text_stroke_width, style);
    case kPropertyBackgroundAttachment:
    case kPropertyBackgroundClip:
    case kPropertyBackgroundOrigin:
    case kPropertyBackgroundPositionX:
    case kPropertyBackgroundPositionY:
    case kPropertyBackgroundRepeatX:
    case kPropertyBackgroundRepeatY:
    case kPropertyBackgroundSize: {
      StyleValueList* list = StyleValueList::Create(kCommaSeparator);
      for (const runtime_base::LayerRecord* layer = &style.layers().first; layer != nullptr;
           layer = layer->next()) {
        list->Append(LayerValue(property, *layer, style));
      }
      return list->size() == 1 ? list->item(0) : list;
    }
    case kPropertyBorderTopLeftRadius:
    case kPropertyBorderTopRightRadius:
    case kPropertyBorderBottomLeftRadius:
    case kPropertyBorderBottomRightRadius: {
      int corner = property == kPropertyBorderTopLeftRadius      ? 0
                   : property == kPropertyBorderTopRightRadius   ? 1
                   : property == kPropertyBorderBottomLeftRadius ? 2
                                                                 : 3;
      const runtime_base::LengthPair& radius = box.edges.corners[corner];
      const StyleValue* first = LengthValue(radius.first, style);
      if (radius.first == radius.second) return first;
      StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
      list->Append(first);
      list->Append(LengthValue(radius.second, style));
      return list;
    }
    case kPropertyTextDecorationLine: {
      uint32_t lines = style.rect().decoration_lines;
      if (lines == 0) return Keyword(kKeywordNone);
      StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
      static constexpr int32_t kLineKeywords[] = {kKeywordUnderline, kKeywordOverline,
                                                  kKeywordLineThrough, kKeywordBlink};
      for (int bit = 0; bit < 4; ++bit) {
        if (lines & (1u << bit)) list->Append(Keyword(kLineKeywords[bit]));
      }
      return list;
    }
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
