#include "engine/css/computed/computed_style_difference.h"

#include "engine/css/computed/keyword_fields.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_flags.h"
#include "engine/css/style_ids.h"

namespace engine {

namespace {

using runtime_base::LayerRecord;
using runtime_base::Length;
using runtime_base::StyleColor;

bool FloatsEqual(float a, float b) { return a == b; }  // NaN is unequal (never stored)

StyleColor EdgeColor(const ComputedStyle& style, int edge) {
  const runtime_base::EdgeRecord& record = style.box().edges.edges[edge];
  return (record.word & 1) ? StyleColor::CurrentColor() : StyleColor::FromArgb(record.color);
}

bool EdgeColorsEqual(const ComputedStyle& a, const ComputedStyle& b, int edge) {
  int visited = runtime_base::kVisitedBorderColors + edge;
  return EdgeColor(a, edge) == EdgeColor(b, edge) &&
         a.extra().visited_colors[visited] == b.extra().visited_colors[visited];
}

bool EdgeWidthsEqual(const ComputedStyle& a, const ComputedStyle& b, int edge) {
  return FloatsEqual(a.box().edges.edges[edge].UsedWidth(), b.box().edges.edges[edge].UsedWidth());
}

// Walks both layer lists in step; lists of different lengths are unequal.
template <typename Compare>
bool LayersEqual(const LayerRecord& a, const LayerRecord& b, Compare compare) {
  const LayerRecord* x = &a;
  const LayerRecord* y = &b;
  while (x != nullptr && y != nullptr) {
    if (!compare(*x, *y)) return false;
    x = x->next();
    y = y->next();
  }
  return x == nullptr && y == nullptr;
}

// The word bits that hold values (the resolver's own bookkeeping flags do not count).
constexpr uint32_t kBookkeepingBits = kChildrenUncacheableFlag | kExplicitInheritanceFlag |
                                      kUniqueStyleFlag | kCacheAllowedFlag |
                                      kUsesNamedPropertySetsFlag | kNonInheritedVariableUseFlag |
                                      kOwnIndependentValueFlag | kContextDependentMatchFlag;

bool WordsEqual(const ComputedStyle& a, const ComputedStyle& b, const uint32_t* mask,
                bool inherited) {
  for (int i = 0; i < 4; ++i) {
    uint32_t selected = inherited ? mask[i] : ~mask[i];
    if (i == 3) selected &= ~kBookkeepingBits;
    if ((a.word(i) & selected) != (b.word(i) & selected)) return false;
  }
  return true;
}

bool InheritedDataEqual(const ComputedStyle& a, const ComputedStyle& b) {
  return WordsEqual(a, b, InheritedWordBits(), true) && a.font_ref() == b.font_ref() &&
         a.inherited_extra_ref() == b.inherited_extra_ref() && a.paint_ref() == b.paint_ref();
}

// Whether the inherited data of the two styles differs in the independently inherited values
// only.
bool OnlyIndependentInheritedDiffer(const ComputedStyle& a, const ComputedStyle& b) {
  if (a.font_ref() != b.font_ref() || a.inherited_extra_ref() != b.inherited_extra_ref() ||
      a.paint_ref() != b.paint_ref()) {
    return false;
  }
  const uint32_t* inherited = InheritedWordBits();
  const uint32_t* independent = IndependentInheritedWordBits();
  for (int i = 0; i < 4; ++i) {
    uint32_t selected = inherited[i] & ~independent[i];
    if (i == 3) selected &= ~kBookkeepingBits;
    if ((a.word(i) & selected) != (b.word(i) & selected)) return false;
  }
  return true;
}

bool NonInheritedDataEqual(const ComputedStyle& a, const ComputedStyle& b) {
  return WordsEqual(a, b, InheritedWordBits(), false) && a.size_ref() == b.size_ref() &&
         a.rect_ref() == b.rect_ref() && a.layers_ref() == b.layers_ref() &&
         a.box_ref() == b.box_ref() && a.extra_ref() == b.extra_ref();
}

}  // namespace

bool StylePropertiesEqual(int32_t property, const ComputedStyle& a, const ComputedStyle& b) {
  using runtime_base::kBottomSide;
  using runtime_base::kLeftSide;
  using runtime_base::kRightSide;
  using runtime_base::kTopSide;
  switch (property) {
    case kPropertyColor:
      return a.font().color == b.font().color && a.font().visited_color == b.font().visited_color;
    case kPropertyFontSize:
      return FloatsEqual(a.FontDescription().computed_size, b.FontDescription().computed_size);
    case kPropertyLetterSpacing:
      return FloatsEqual(a.FontDescription().letter_spacing, b.FontDescription().letter_spacing);
    case kPropertyWordSpacing:
      return FloatsEqual(a.FontDescription().word_spacing, b.FontDescription().word_spacing);
    case kPropertyLineHeight:
      return a.font().line_height == b.font().line_height;
    case kPropertyBackgroundColor:
      return a.layers().color == b.layers().color &&
             a.extra().visited_colors[runtime_base::kVisitedBackgroundColor] ==
                 b.extra().visited_colors[runtime_base::kVisitedBackgroundColor];
    case kPropertyBackgroundImage:
      return LayersEqual(
          a.layers().first, b.layers().first,
          [](const LayerRecord& x, const LayerRecord& y) { return x.image == y.image; });
    case kPropertyBackgroundPositionX:
      return LayersEqual(
          a.layers().first, b.layers().first,
          [](const LayerRecord& x, const LayerRecord& y) { return x.x_position == y.x_position; });
    case kPropertyBackgroundPositionY:
      return LayersEqual(
          a.layers().first, b.layers().first,
          [](const LayerRecord& x, const LayerRecord& y) { return x.y_position == y.y_position; });
    case kPropertyBackgroundSize:
      return LayersEqual(a.layers().first, b.layers().first,
                         [](const LayerRecord& x, const LayerRecord& y) {
                           return x.width == y.width && x.height == y.height;
                         });
    case kPropertyBorderBottomColor:
      return EdgeColorsEqual(a, b, kBottomSide);
    case kPropertyBorderLeftColor:
      return EdgeColorsEqual(a, b, kLeftSide);
    case kPropertyBorderRightColor:
      return EdgeColorsEqual(a, b, kRightSide);
    case kPropertyBorderTopColor:
      return EdgeColorsEqual(a, b, kTopSide);
    case kPropertyBorderBottomWidth:
      return EdgeWidthsEqual(a, b, kBottomSide);
    case kPropertyBorderLeftWidth:
      return EdgeWidthsEqual(a, b, kLeftSide);
    case kPropertyBorderRightWidth:
      return EdgeWidthsEqual(a, b, kRightSide);
    case kPropertyBorderTopWidth:
      return EdgeWidthsEqual(a, b, kTopSide);
    case kPropertyBottom:
      return a.box().insets[kBottomSide] == b.box().insets[kBottomSide];
    case kPropertyLeft:
      return a.box().insets[kLeftSide] == b.box().insets[kLeftSide];
    case kPropertyRight:
      return a.box().insets[kRightSide] == b.box().insets[kRightSide];
    case kPropertyTop:
      return a.box().insets[kTopSide] == b.box().insets[kTopSide];
    case kPropertyMarginBottom:
      return a.box().margins[kBottomSide] == b.box().margins[kBottomSide];
    case kPropertyMarginLeft:
      return a.box().margins[kLeftSide] == b.box().margins[kLeftSide];
    case kPropertyMarginRight:
      return a.box().margins[kRightSide] == b.box().margins[kRightSide];
    case kPropertyMarginTop:
      return a.box().margins[kTopSide] == b.box().margins[kTopSide];
    case kPropertyPaddingBottom:
      return a.box().paddings[kBottomSide] == b.box().paddings[kBottomSide];
    case kPropertyPaddingLeft:
      return a.box().paddings[kLeftSide] == b.box().paddings[kLeftSide];
    case kPropertyPaddingRight:
      return a.box().paddings[kRightSide] == b.box().paddings[kRightSide];
    case kPropertyPaddingTop:
      return a.box().paddings[kTopSide] == b.box().paddings[kTopSide];
    case kPropertyWidth:
      return a.size().width == b.size().width;
    case kPropertyHeight:
      return a.size().height == b.size().height;
    case kPropertyMinWidth:
      return a.size().min_width == b.size().min_width;
    case kPropertyMaxWidth:
      return a.size().max_width == b.size().max_width;
    case kPropertyMinHeight:
      return a.size().min_height == b.size().min_height;
    case kPropertyMaxHeight:
      return a.size().max_height == b.size().max_height;
    case kPropertyOpacity:
      return FloatsEqual(a.extra().opacity, b.extra().opacity);
    case kPropertyOrder:
      return a.extra().order == b.extra().order;
    case kPropertyZIndex:
      return ZIndexIsAuto(a) == ZIndexIsAuto(b) && a.size().z_index == b.size().z_index;
    case kPropertyTextIndent:
      return a.inherited_extra().text_indent == b.inherited_extra().text_indent;
    case kPropertyVerticalAlign:
      return VerticalAlignKindOf(a) == VerticalAlignKindOf(b) &&
             (VerticalAlignKindOf(a) != 9 || a.size().vertical_align == b.size().vertical_align);
    case kPropertyAlignContent:
      return a.extra().alignment_words[0] == b.extra().alignment_words[0];
    case kPropertyAlignItems:
      return a.extra().alignment_words[1] == b.extra().alignment_words[1];
    case kPropertyAlignSelf:
      return a.extra().alignment_words[2] == b.extra().alignment_words[2];
    case kPropertyJustifyContent:
      return a.extra().alignment_words[3] == b.extra().alignment_words[3];
    case kPropertyJustifyItems:
      return a.extra().alignment_words[4] == b.extra().alignment_words[4];
    case kPropertyJustifySelf:
      return a.extra().alignment_words[5] == b.extra().alignment_words[5];
    default:
      break;
  }
  if (const KeywordField* field = KeywordFieldFor(property)) {
    return ReadKeywordField(*field, a) == ReadKeywordField(*field, b);
  }
  return true;
}

bool IsIndependentlyInheritedProperty(int32_t property) {
  switch (property) {
    case kPropertyVisibility:
    case kPropertyPointerEvents:
    case kPropertyWhiteSpace:
    case kPropertyBorderCollapse:
    case kPropertyEmptyCells:
    case kPropertyListStylePosition:
      return true;
    default:
      return false;
  }
}

const uint32_t* IndependentInheritedWordBits() {
  static const uint32_t* const bits = [] {
    static uint32_t words[4] = {};
    uint32_t count = 0;
    const KeywordField* fields = KeywordFields(&count);
    for (uint32_t i = 0; i < count; ++i) {
      const KeywordField& f = fields[i];
      if (static_cast<int>(f.home) > 3 || !IsIndependentlyInheritedProperty(f.property)) continue;
      words[static_cast<int>(f.home)] |= ((1u << f.width) - 1) << f.shift;
    }
    return words;
  }();
  return bits;
}

void CopyIndependentInheritedValues(const ComputedStyle& parent, ComputedStyle* style) {
  const uint32_t* bits = IndependentInheritedWordBits();
  for (int i = 0; i < 4; ++i) {
    for (int bit = 0; bit < 32; ++bit) {
      if ((bits[i] >> bit) & 1) style->SetBits(i, bit, 1, (parent.word(i) >> bit) & 1);
    }
  }
}

bool ComputedStylesEqual(const ComputedStyle& a, const ComputedStyle& b) {
  return &a == &b || (InheritedDataEqual(a, b) && NonInheritedDataEqual(a, b));
}

StyleChange ComputeStyleChange(const ComputedStyle* old_style, const ComputedStyle* new_style) {
  if (old_style == new_style) return kStyleChangeNone;
  if (old_style == nullptr || new_style == nullptr) return kStyleChangeReattach;
  if (DisplayKindOf(*old_style) != DisplayKindOf(*new_style)) return kStyleChangeReattach;
  bool inherited_equal = InheritedDataEqual(*old_style, *new_style);
  bool non_inherited_equal = NonInheritedDataEqual(*old_style, *new_style);
  if (inherited_equal && non_inherited_equal) return kStyleChangeNone;
  if (!inherited_equal) {
    if (!OnlyIndependentInheritedDiffer(*old_style, *new_style)) return kStyleChangeInherit;
    if (!non_inherited_equal && HasStyleFlag(*old_style, kExplicitInheritanceFlag)) {
      return kStyleChangeForce;
    }
    return kStyleChangeIndependentInherit;
  }
  // Children that inherit a non-inherited property explicitly must follow it.
  if (HasStyleFlag(*old_style, kExplicitInheritanceFlag)) return kStyleChangeForce;
  return kStyleChangeNoInherit;
}

}  // namespace engine
