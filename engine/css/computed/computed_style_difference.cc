/*
 * Compares computed styles at two scales. StylePropertiesEqual and CustomPropertiesEqual look at
 * one property, which decides whether a transition may start; ComputeStyleChange looks at whole
 * styles and says how far a restyle has to reach. The whole-style checks split the four packed
 * words with InheritedWordBits into inherited and non-inherited bits and compare the data groups
 * by their refs. The masks are built once from the keyword field table, and
 * CopyIndependentInheritedValues uses the independent mask to move the same bits from parent to
 * child.
 */
#include "engine/css/computed/computed_style_difference.h"

#include <string.h>

#include "engine/css/computed/content_replacement.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "runtime_base/layout/native_theme.h"

namespace engine {

namespace {

using runtime_base::LayerRecord;
using runtime_base::Length;
using runtime_base::StyleColor;

bool FloatsEqual(float a, float b) { return a == b; }  // NaN is unequal (never stored)

// Bit 0 of the edge word marks the current colour. The stored colour is then left out, so two such
// edges are equal even when their stored colours differ.
StyleColor EdgeColor(const ComputedStyle& style, int edge) {
  const runtime_base::EdgeRecord& record = style.box().edges.edges[edge];
  return (record.word & 1) ? StyleColor::CurrentColor() : StyleColor::FromArgb(record.color);
}

// The visited colours of the four edges lie side by side from kVisitedBorderColors on, so the edge
// number is the offset. Both the normal and the visited colour have to match. The current colour
// is not resolved here, so a change of the text colour alone does not count as a border colour
// change.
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
  // The first layers come in by reference, so both pointers start non-null and the loop compares
  // at least one pair.
  const LayerRecord* x = &a;
  const LayerRecord* y = &b;
  while (x != nullptr && y != nullptr) {
    if (!compare(*x, *y)) return false;
    x = x->next();
    y = y->next();
  }
  // Both lists must have ended together. With two layers against three, x is null after two steps
  // while y is not, and the styles differ although all compared pairs matched.
  return x == nullptr && y == nullptr;
}

// Like EdgeColor, but for records whose colour is stored outside the edge, as with the outline and
// the column rule; the caller passes that colour in.
StyleColor EdgeRecordColor(const runtime_base::EdgeRecord& edge, uint32_t color) {
  return edge.IsCurrentColor() ? StyleColor::CurrentColor() : StyleColor::FromArgb(color);
}

// This and the next three are the comparers for LayersEqual. Each reads only what its own property
// sets, so a moved background does not make its image count as changed.
bool LayerImagesEqual(const LayerRecord& x, const LayerRecord& y) { return x.image == y.image; }
bool LayerXPositionsEqual(const LayerRecord& x, const LayerRecord& y) {
  return x.x_position == y.x_position;
}
bool LayerYPositionsEqual(const LayerRecord& x, const LayerRecord& y) {
  return x.y_position == y.y_position;
}
bool LayerSizesEqual(const LayerRecord& x, const LayerRecord& y) {
  return x.width == y.width && x.height == y.height;
}

bool LengthBoxesEqual(const runtime_base::LengthEdges& x, const runtime_base::LengthEdges& y) {
  return runtime_base::LengthEdges::Equals(x, y);
}

bool ImageLengthBoxesEqual(const runtime_base::ImageSideQuad& x,
                           const runtime_base::ImageSideQuad& y) {
  return runtime_base::ImageSideQuad::Equals(x, y);
}

// A style without an edge image record has the initial edge image (the border image's or, for
// `mask`, the mask box image's).
const runtime_base::EdgeImageData& EdgeImageOf(
    const runtime_base::StyleGroupRef<runtime_base::EdgeImageData>& image, bool mask) {
  // Both initial records are made on the first call, whichever one is asked for, and are never
  // freed, so the references returned to them stay valid until the program ends.
  static const runtime_base::EdgeImageData* const initial_border = [] {
    auto* record = new runtime_base::EdgeImageData();
    runtime_base::ResetEdgeImageToInitial(record, false);
    return record;
  }();
  static const runtime_base::EdgeImageData* const initial_mask = [] {
    auto* record = new runtime_base::EdgeImageData();
    runtime_base::ResetEdgeImageToInitial(record, true);
    return record;
  }();
  // Because the initial values stand in for an absent record, a style without one equals a style
  // whose record holds the initial values explicitly.
  if (image) return *image;
  return mask ? *initial_mask : *initial_border;
}

// A property without an entry in the keyword field table has nothing to compare here and counts as
// equal.
bool KeywordFieldsEqual(int32_t property, const ComputedStyle& a, const ComputedStyle& b) {
  const KeywordField* field = KeywordFieldFor(property);
  return field == nullptr || ReadKeywordField(*field, a) == ReadKeywordField(*field, b);
}

// A text colour as one of three kinds (automatic, the current colour, a stored colour) with the
// colour that only the stored kind uses.
struct TextColorKind {
  // 0 is automatic, 1 the current colour and 2 a stored colour.
  int kind;
  uint32_t color;
  // The colour counts for kind 2 only; for the other kinds the equal kind settles it.
  bool operator==(const TextColorKind& other) const {
    return kind == other.kind && (kind != 2 || color == other.color);
  }
};

// The automatic bit is tested first and wins when both bits are set. Passing 0 as auto_bit
// switches that kind off, since no bits can match it. The colour is dropped for kinds 0 and 1, so
// leftover colours cannot make two styles differ.
TextColorKind TextColorKindOf(uint32_t bits, uint32_t auto_bit, uint32_t current_bit,
                              uint32_t color) {
  if (bits & auto_bit) return {0, 0};
  if (bits & current_bit) return {1, 0};
  return {2, color};
}

// Bits 3 and 4 of bits_a hold the automatic and current-colour marks of the caret colour, bits 8
// and 9 those of its visited twin. With bits 3 and 4 both set, the caret is automatic.
bool CaretColorsEqual(const runtime_base::InheritedExtraData& x,
                      const runtime_base::InheritedExtraData& y) {
  return TextColorKindOf(x.bits_a, 1u << 3, 1u << 4, x.caret_color) ==
             TextColorKindOf(y.bits_a, 1u << 3, 1u << 4, y.caret_color) &&
         TextColorKindOf(x.bits_a, 1u << 8, 1u << 9, x.visited_caret_color) ==
             TextColorKindOf(y.bits_a, 1u << 8, 1u << 9, y.visited_caret_color);
}

// A stroke colour has no automatic kind, hence the 0 for that bit. Bit 0 marks the current colour,
// and bit 5 does so for the visited colour.
bool StrokeColorsEqual(const runtime_base::InheritedExtraData& x,
                       const runtime_base::InheritedExtraData& y) {
  return TextColorKindOf(x.bits_a, 0, 1u << 0, x.text_stroke_color) ==
             TextColorKindOf(y.bits_a, 0, 1u << 0, y.text_stroke_color) &&
         TextColorKindOf(x.bits_a, 0, 1u << 5, x.visited_text_stroke_color) ==
             TextColorKindOf(y.bits_a, 0, 1u << 5, y.visited_text_stroke_color);
}

// Paints: the kinds, and the colours only where the kind is a colour; then the same for the
// visited twins.
bool PaintsEqual(const runtime_base::PaintRecord& x, const runtime_base::PaintRecord& y) {
  constexpr uint32_t kColorPaint = 1;
  // A colour left behind in a paint of another kind must not count, so it is compared only after
  // the kinds are known to be equal and to be the colour kind.
  if (x.kind != y.kind || (x.kind == kColorPaint && x.color != y.color)) return false;
  return x.visited_kind == y.visited_kind &&
         (x.visited_kind != kColorPaint || x.visited_color == y.visited_color);
}

// The outline offset as the used value's bit pattern: 0 while the outline has no line style.
uint32_t OutlineOffsetBits(const runtime_base::OutlineRecord& outline) {
  // An offset has no effect without a line style. Offsets of 5 and 10 on two outlines without a
  // style both become 0 and compare equal.
  float offset = outline.edge.LineStyle() != 0 ? outline.offset : 0;
  uint32_t bits;
  // Copying the bytes reads the float's bits without breaking the aliasing rules. Unlike
  // FloatsEqual, comparing these bits tells 0 from -0.
  memcpy(&bits, &offset, sizeof(bits));
  return bits;
}

// A used width in whole pixels (low 16 bits), 0 when none of the `style_bits` is set.
uint16_t WholePixelWidth(const runtime_base::EdgeRecord& edge, uint32_t style_bits) {
  if ((edge.word & style_bits) == 0) return 0;
  // Widths are kept in 64ths of a pixel and the fraction is cut off: 100 units are 1.5625 pixels
  // and give 1. Widths of 64 and 127 units therefore compare equal.
  return static_cast<uint16_t>(static_cast<int32_t>(static_cast<float>(edge.WidthUnits()) / 64));
}

// The word bits that hold values (the resolver's own bookkeeping flags do not count).
constexpr uint32_t kBookkeepingBits = kChildrenUncacheableFlag | kExplicitInheritanceFlag |
                                      kUniqueStyleFlag | kCacheAllowedFlag |
                                      kUsesNamedPropertySetsFlag | kNonInheritedVariableUseFlag |
                                      kOwnIndependentValueFlag | kContextDependentMatchFlag;

// Compares one half of the four packed words, either the bits in the mask or those outside it.
// Called once each way, it covers each value bit exactly once, so a bit missing from the inherited
// mask is still compared, but as non-inherited.
bool WordsEqual(const ComputedStyle& a, const ComputedStyle& b, const uint32_t* mask,
                bool inherited) {
  for (int i = 0; i < 4; ++i) {
    uint32_t selected = inherited ? mask[i] : ~mask[i];
    // The bookkeeping flags all lie in word 3 and are removed from both halves. Otherwise two
    // styles with the same values would differ merely by how they were resolved.
    if (i == 3) selected &= ~kBookkeepingBits;
    if ((a.word(i) & selected) != (b.word(i) & selected)) return false;
  }
  return true;
}

// The inherited side of a style is its masked word bits plus the font, inherited extra and paint
// groups. A new inherited group has to be added here and in OnlyIndependentInheritedDiffer, or its
// changes would not reach the children.
bool InheritedDataEqual(const ComputedStyle& a, const ComputedStyle& b) {
  return WordsEqual(a, b, InheritedWordBits(), true) && a.font_ref() == b.font_ref() &&
         a.inherited_extra_ref() == b.inherited_extra_ref() && a.paint_ref() == b.paint_ref();
}

// Whether the inherited data of the two styles differs in the independently inherited values
// only.
bool OnlyIndependentInheritedDiffer(const ComputedStyle& a, const ComputedStyle& b) {
  // The independently inherited values are tracked as word bits only, so a difference in one of
  // these groups already means that something else has changed.
  if (a.font_ref() != b.font_ref() || a.inherited_extra_ref() != b.inherited_extra_ref() ||
      a.paint_ref() != b.paint_ref()) {
    return false;
  }
  const uint32_t* inherited = InheritedWordBits();
  const uint32_t* independent = IndependentInheritedWordBits();
  for (int i = 0; i < 4; ++i) {
    // Leaves the inherited bits that are not independent; these have to match. If nothing differs
    // at all the answer is also true, so the caller first makes sure that the inherited data is
    // unequal.
    uint32_t selected = inherited[i] & ~independent[i];
    if (i == 3) selected &= ~kBookkeepingBits;
    if ((a.word(i) & selected) != (b.word(i) & selected)) return false;
  }
  return true;
}

// The other side: the word bits outside the inherited mask and the five groups that
// InheritedDataEqual does not compare. Together the two functions cover the eight groups named in
// them, each once.
bool NonInheritedDataEqual(const ComputedStyle& a, const ComputedStyle& b) {
  return WordsEqual(a, b, InheritedWordBits(), false) && a.size_ref() == b.size_ref() &&
         a.rect_ref() == b.rect_ref() && a.layers_ref() == b.layers_ref() &&
         a.box_ref() == b.box_ref() && a.extra_ref() == b.extra_ref();
}

}  // namespace

// True means that the property gives no reason for a transition. A case has to compare all that
// the property stores, including the visited colour where there is one, and should leave out
// stored data that has no effect. A property without a case counts as equal, so making a new one
// animate needs a case here.
bool StylePropertiesEqual(int32_t property, const ComputedStyle& a, const ComputedStyle& b) {
  using runtime_base::kBottomSide;
  using runtime_base::kLeftSide;
  using runtime_base::kRightSide;
  using runtime_base::kTopSide;
  switch (property) {
    // Text and fonts.
    case kPropertyColor:
      // The visited colour is compared as well, because a change in it alone must also count as a
      // change of the property.
      return a.font().color == b.font().color && a.font().visited_color == b.font().visited_color;
    case kPropertyFontSize:
      return FloatsEqual(a.FontDescription().computed_size, b.FontDescription().computed_size);
    case kPropertyFontSizeAdjust:
      return FloatsEqual(a.FontDescription().size_adjust, b.FontDescription().size_adjust);
    case kPropertyLetterSpacing:
      return FloatsEqual(a.FontDescription().letter_spacing, b.FontDescription().letter_spacing);
    case kPropertyWordSpacing:
      return FloatsEqual(a.FontDescription().word_spacing, b.FontDescription().word_spacing);
    case kPropertyLineHeight:
      return a.font().line_height == b.font().line_height;
    case kPropertyWebkitBorderHorizontalSpacing:
      return a.font().horizontal_border_spacing == b.font().horizontal_border_spacing;
    case kPropertyWebkitBorderVerticalSpacing:
      return a.font().vertical_border_spacing == b.font().vertical_border_spacing;
    // These three are looked up in the keyword field table instead of being read through a named
    // member.
    case kPropertyFontStretch:
    case kPropertyFontWeight:
    case kPropertyVisibility:
      return KeywordFieldsEqual(property, a, b);
    case kPropertyTextDecorationSkip:
      return a.inherited_extra().text_decoration_skip == b.inherited_extra().text_decoration_skip;
    case kPropertyTextDecorationColor:
      return a.extra().text_decoration_color == b.extra().text_decoration_color &&
             a.extra().visited_colors[runtime_base::kVisitedDecorationColor] ==
                 b.extra().visited_colors[runtime_base::kVisitedDecorationColor];
    case kPropertyTextIndent:
      // The indent has two options beside its length; a change of either one alone makes the
      // property differ.
      return a.inherited_extra().text_indent == b.inherited_extra().text_indent &&
             a.inherited_extra().text_indent_first_option ==
                 b.inherited_extra().text_indent_first_option &&
             a.inherited_extra().text_indent_second_option ==
                 b.inherited_extra().text_indent_second_option;
    case kPropertyCaretColor:
      return CaretColorsEqual(a.inherited_extra(), b.inherited_extra());
    case kPropertyWebkitTextStrokeColor:
      return StrokeColorsEqual(a.inherited_extra(), b.inherited_extra());
    case kPropertyOrphans:
      return a.inherited_extra().orphans == b.inherited_extra().orphans;
    case kPropertyWidows:
      return a.inherited_extra().widows == b.inherited_extra().widows;

    // Background and mask layers.
    case kPropertyBackgroundColor:
      return a.layers().color == b.layers().color &&
             a.extra().visited_colors[runtime_base::kVisitedBackgroundColor] ==
                 b.extra().visited_colors[runtime_base::kVisitedBackgroundColor];
    case kPropertyBackgroundImage:
      // The layers are compared one by one, so adding a background layer makes the image, position
      // and size properties all differ, even when the layers in common are the same.
      return LayersEqual(a.layers().first, b.layers().first, LayerImagesEqual);
    case kPropertyBackgroundPositionX:
      return LayersEqual(a.layers().first, b.layers().first, LayerXPositionsEqual);
    case kPropertyBackgroundPositionY:
      return LayersEqual(a.layers().first, b.layers().first, LayerYPositionsEqual);
    case kPropertyBackgroundSize:
      return LayersEqual(a.layers().first, b.layers().first, LayerSizesEqual);
    // Unlike background-image, this does not walk the list, so a change in a second mask layer's
    // image leaves the property equal.
    case kPropertyWebkitMaskImage:
      // Only the first mask layer's image takes part.
      return LayerImagesEqual(a.extra().mask_layers, b.extra().mask_layers);
    case kPropertyWebkitMaskPositionX:
      return LayersEqual(a.extra().mask_layers, b.extra().mask_layers, LayerXPositionsEqual);
    case kPropertyWebkitMaskPositionY:
      return LayersEqual(a.extra().mask_layers, b.extra().mask_layers, LayerYPositionsEqual);
    case kPropertyWebkitMaskSize:
      return LayersEqual(a.extra().mask_layers, b.extra().mask_layers, LayerSizesEqual);

    // Borders, edge images and corners.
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
    // The corners are stored row by row, not clockwise: 0 top left, 1 top right, 2 bottom left, 3
    // bottom right. Indexing them in the order of the border-radius shorthand would swap the two
    // bottom corners.
    case kPropertyBorderTopLeftRadius:
      return a.box().edges.corners[0] == b.box().edges.corners[0];
    case kPropertyBorderTopRightRadius:
      return a.box().edges.corners[1] == b.box().edges.corners[1];
    case kPropertyBorderBottomLeftRadius:
      return a.box().edges.corners[2] == b.box().edges.corners[2];
    case kPropertyBorderBottomRightRadius:
      return a.box().edges.corners[3] == b.box().edges.corners[3];
    // The border image cases read the record through EdgeImageOf with false, since the record may
    // be absent; the mask box image cases pass true to get the other initial record.
    case kPropertyBorderImageOutset:
      return ImageLengthBoxesEqual(EdgeImageOf(a.box().edges.image, false).outsets,
                                   EdgeImageOf(b.box().edges.image, false).outsets);
    case kPropertyBorderImageSlice:
      // Bit 0 of the flags belongs to the slice property and has to match along with the four
      // slices. The repeat property below owns bits 1 to 4, so neither property reacts to the
      // other's bits.
      return LengthBoxesEqual(EdgeImageOf(a.box().edges.image, false).slices,
                              EdgeImageOf(b.box().edges.image, false).slices) &&
             (EdgeImageOf(a.box().edges.image, false).flags & 1) ==
                 (EdgeImageOf(b.box().edges.image, false).flags & 1);
    case kPropertyBorderImageRepeat:
      return (EdgeImageOf(a.box().edges.image, false).flags & (0xFu << 1)) ==
             (EdgeImageOf(b.box().edges.image, false).flags & (0xFu << 1));
    case kPropertyBorderImageSource:
      return EdgeImageOf(a.box().edges.image, false).image() ==
             EdgeImageOf(b.box().edges.image, false).image();
    case kPropertyBorderImageWidth:
      return ImageLengthBoxesEqual(EdgeImageOf(a.box().edges.image, false).widths,
                                   EdgeImageOf(b.box().edges.image, false).widths);
    // The mask box image cases mirror the border image ones, with the record taken from the extra
    // group and the mask's own initial values.
    case kPropertyWebkitMaskBoxImageOutset:
      return ImageLengthBoxesEqual(EdgeImageOf(a.extra().mask_image, true).outsets,
                                   EdgeImageOf(b.extra().mask_image, true).outsets);
    case kPropertyWebkitMaskBoxImageSlice:
      return LengthBoxesEqual(EdgeImageOf(a.extra().mask_image, true).slices,
                              EdgeImageOf(b.extra().mask_image, true).slices) &&
             (EdgeImageOf(a.extra().mask_image, true).flags & 1) ==
                 (EdgeImageOf(b.extra().mask_image, true).flags & 1);
    case kPropertyWebkitMaskBoxImageRepeat:
      return (EdgeImageOf(a.extra().mask_image, true).flags & (0xFu << 1)) ==
             (EdgeImageOf(b.extra().mask_image, true).flags & (0xFu << 1));
    case kPropertyWebkitMaskBoxImageSource:
      return EdgeImageOf(a.extra().mask_image, true).image() ==
             EdgeImageOf(b.extra().mask_image, true).image();
    case kPropertyWebkitMaskBoxImageWidth:
      return ImageLengthBoxesEqual(EdgeImageOf(a.extra().mask_image, true).widths,
                                   EdgeImageOf(b.extra().mask_image, true).widths);

    // Outline and column rule.
    case kPropertyOutlineColor:
      // The outline keeps its colour beside the edge record, so EdgeRecordColor gets both: the
      // edge says whether the current colour applies, and the colour counts only if it does not.
      return EdgeRecordColor(a.extra().outline.edge, a.extra().outline.color) ==
                 EdgeRecordColor(b.extra().outline.edge, b.extra().outline.color) &&
             a.extra().visited_colors[runtime_base::kVisitedOutlineColor] ==
                 b.extra().visited_colors[runtime_base::kVisitedOutlineColor];
    case kPropertyOutlineOffset:
      return OutlineOffsetBits(a.extra().outline) == OutlineOffsetBits(b.extra().outline);
    case kPropertyOutlineWidth:
      // The mask selects bits 27 to 30 of the edge word. With none of them set the width counts as
      // 0, so a change of width on an outline without a style starts nothing.
      return WholePixelWidth(a.extra().outline.edge, 0xFu << 27) ==
             WholePixelWidth(b.extra().outline.edge, 0xFu << 27);
    case kPropertyColumnCount:
      return a.extra().columns->count == b.extra().columns->count;
    case kPropertyColumnGap:
      // The gap is kept as two numbers, a length and a percentage, and either one can change
      // alone.
      return FloatsEqual(a.extra().columns->gap, b.extra().columns->gap) &&
             FloatsEqual(a.extra().columns->gap_percent, b.extra().columns->gap_percent);
    case kPropertyColumnWidth:
      return FloatsEqual(a.extra().columns->width, b.extra().columns->width);
    case kPropertyColumnRuleColor: {
      const runtime_base::ColumnData& x = *a.extra().columns;
      const runtime_base::ColumnData& y = *b.extra().columns;
      return EdgeRecordColor(x.rule, x.rule_color) == EdgeRecordColor(y.rule, y.rule_color) &&
             x.visited_rule_color == y.visited_rule_color;
    }
    case kPropertyColumnRuleWidth:
      // The rule's style is tested in bits 28 to 30, one bit fewer than the outline's mask, so the
      // two masks cannot be exchanged. Whole pixels are compared here too.
      return WholePixelWidth(a.extra().columns->rule, 7u << 28) ==
             WholePixelWidth(b.extra().columns->rule, 7u << 28);

    // Box geometry.
    case kPropertyBottom:
      // Insets, margins and paddings are arrays indexed by the same side constants as the border
      // edges.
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
    case kPropertyClip:
      return LengthBoxesEqual(a.rect().clip, b.rect().clip);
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
    case kPropertyZIndex:
      // An automatic z-index has no number to compare.
      return ZIndexIsAuto(a) == ZIndexIsAuto(b) &&
             (ZIndexIsAuto(a) || a.size().z_index == b.size().z_index);
    case kPropertyVerticalAlign:
      // The length matters only for kind 9. For other kinds a leftover length is ignored, and
      // equal kinds are enough.
      return VerticalAlignKind(a) == VerticalAlignKind(b) &&
             (VerticalAlignKind(a) != 9 || a.size().vertical_align == b.size().vertical_align);

    // Flexible boxes, opacity and the rest of ExtraData.
    case kPropertyFlexBasis:
      return a.extra().flex->basis == b.extra().flex->basis;
    case kPropertyFlexGrow:
      return FloatsEqual(a.extra().flex->grow, b.extra().flex->grow);
    case kPropertyFlexShrink:
      return FloatsEqual(a.extra().flex->shrink, b.extra().flex->shrink);
    case kPropertyOpacity:
      return FloatsEqual(a.extra().opacity, b.extra().opacity);
    case kPropertyOrder:
      return a.extra().order == b.extra().order;
    case kPropertyObjectPosition:
      return a.extra().object_position == b.extra().object_position;
    case kPropertyPerspective:
      return FloatsEqual(a.extra().perspective, b.extra().perspective);
    case kPropertyPerspectiveOrigin:
      // Compares both halves of the pair; the two cases below compare one half each, so a change
      // of x alone leaves the y property equal.
      return a.extra().perspective_origin == b.extra().perspective_origin;
    case kPropertyWebkitPerspectiveOriginX:
      return a.extra().perspective_origin.first == b.extra().perspective_origin.first;
    case kPropertyWebkitPerspectiveOriginY:
      return a.extra().perspective_origin.second == b.extra().perspective_origin.second;
    case kPropertyTransform:
      // The transform list and the separate translate, rotate and scale properties share one
      // record but are compared field by field, so that a change of one does not start a
      // transition on the others.
      return a.extra().transform->operations == b.extra().transform->operations;
    case kPropertyOffsetAnchor:
      return a.extra().offset_anchor == b.extra().offset_anchor;
    case kPropertyContain:
      return a.extra().contain == b.extra().contain;
    case kPropertyStrokeDasharray:
      return a.paint().stroke->dash_array == b.paint().stroke->dash_array;
    case kPropertyOffsetPosition:
      return a.extra().offset_position == b.extra().offset_position;
    case kPropertyTranslate:
      return a.extra().transform->translate == b.extra().transform->translate;
    case kPropertyRotate:
      return a.extra().transform->rotate == b.extra().transform->rotate;
    case kPropertyScale:
      return a.extra().transform->scale == b.extra().transform->scale;
    case kPropertyTransformOrigin:
      // The full property needs all three parts to match, while the X, Y and Z cases below test
      // one part each.
      return a.extra().transform->origin_x == b.extra().transform->origin_x &&
             a.extra().transform->origin_y == b.extra().transform->origin_y &&
             FloatsEqual(a.extra().transform->origin_z, b.extra().transform->origin_z);
    case kPropertyWebkitTransformOriginX:
      return a.extra().transform->origin_x == b.extra().transform->origin_x;
    case kPropertyWebkitTransformOriginY:
      return a.extra().transform->origin_y == b.extra().transform->origin_y;
    case kPropertyWebkitTransformOriginZ:
      return FloatsEqual(a.extra().transform->origin_z, b.extra().transform->origin_z);
    case kPropertyOffsetRotate:
    case kPropertyOffsetRotation:
      // Both names hold one rotation: the angle and whether it follows the path.
      return FloatsEqual(a.extra().transform->offset_rotate_angle,
                         b.extra().transform->offset_rotate_angle) &&
             a.extra().transform->offset_rotate_kind == b.extra().transform->offset_rotate_kind;
    case kPropertyBoxShadow:
      return a.extra().box_shadows == b.extra().box_shadows;
    case kPropertyFilter:
      return a.extra().filter == b.extra().filter;
    case kPropertyBackdropFilter:
      return a.extra().backdrop_filter == b.extra().backdrop_filter;
    case kPropertyTextShadow:
      return a.inherited_extra().text_shadows == b.inherited_extra().text_shadows;
    case kPropertyShapeImageThreshold:
      return FloatsEqual(a.extra().shape_image_threshold, b.extra().shape_image_threshold);
    case kPropertyShapeMargin:
      return a.extra().shape_margin == b.extra().shape_margin;

    // Vector graphics.
    case kPropertyFill:
      // Fill and stroke share PaintsEqual. Their opacities are properties of their own and are
      // left out here, so fading a fill does not also count as a change of its paint.
      return PaintsEqual(a.paint().fill->paint, b.paint().fill->paint);
    case kPropertyFillOpacity:
      return FloatsEqual(a.paint().fill->opacity, b.paint().fill->opacity);
    case kPropertyStroke:
      return PaintsEqual(a.paint().stroke->paint, b.paint().stroke->paint);
    case kPropertyStrokeOpacity:
      return FloatsEqual(a.paint().stroke->opacity, b.paint().stroke->opacity);
    case kPropertyStrokeMiterlimit:
      return FloatsEqual(a.paint().stroke->miter_limit, b.paint().stroke->miter_limit);
    case kPropertyStrokeWidth:
      return a.paint().stroke->width == b.paint().stroke->width;
    case kPropertyStrokeDashoffset:
      return a.paint().stroke->dash_offset == b.paint().stroke->dash_offset;
    case kPropertyStopColor:
      return a.paint().stop->color == b.paint().stop->color;
    case kPropertyStopOpacity:
      return FloatsEqual(a.paint().stop->opacity, b.paint().stop->opacity);
    case kPropertyFloodColor:
      // The flood, lighting and baseline shift values live in one record; each case reads a single
      // field of it.
      return a.paint().filter_paint->flood_color == b.paint().filter_paint->flood_color;
    case kPropertyFloodOpacity:
      return FloatsEqual(a.paint().filter_paint->flood_opacity,
                         b.paint().filter_paint->flood_opacity);
    case kPropertyLightingColor:
      return a.paint().filter_paint->lighting_color == b.paint().filter_paint->lighting_color;
    case kPropertyBaselineShift:
      return a.paint().filter_paint->baseline_shift == b.paint().filter_paint->baseline_shift;
    case kPropertyCx:
      // The geometry properties are compared as stored lengths, so 50% and a pixel length that
      // would come to the same size are still different.
      return a.paint().geometry->cx == b.paint().geometry->cx;
    case kPropertyCy:
      return a.paint().geometry->cy == b.paint().geometry->cy;
    case kPropertyR:
      return a.paint().geometry->r == b.paint().geometry->r;
    case kPropertyRx:
      return a.paint().geometry->rx == b.paint().geometry->rx;
    case kPropertyRy:
      return a.paint().geometry->ry == b.paint().geometry->ry;
    case kPropertyX:
      return a.paint().geometry->x == b.paint().geometry->x;
    case kPropertyY:
      return a.paint().geometry->y == b.paint().geometry->y;
    default:
      // Every other property compares equal: only the properties above start transitions.
      return true;
  }
}

// A name that neither style has is equal, and one that only one of them has is not. Otherwise the
// values are compared as text, so 1px and 1.0px differ although they mean the same length.
bool CustomPropertiesEqual(std::string_view name, const ComputedStyle& a, const ComputedStyle& b) {
  const std::string* first = CustomPropertyValue(a, name);
  const std::string* second = CustomPropertyValue(b, name);
  if (first == nullptr || second == nullptr) return first == second;
  return *first == *second;
}

// The inherited properties that ComputeStyleChange treats more lightly than the rest. A property
// added here also needs a keyword field in one of the four words; without one
// IndependentInheritedWordBits skips it and its change counts as an ordinary inherited one.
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

// Builds the mask on the first call and returns the same array from then on. It has four words,
// indexed like ComputedStyle::word().
const uint32_t* InheritedWordBits() {
  static const uint32_t* const bits = [] {
    // The array is static because the pointer to it outlives the lambda that fills it.
    static uint32_t words[4] = {};
    uint32_t count = 0;
    const KeywordField* fields = KeywordFields(&count);
    for (uint32_t i = 0; i < count; ++i) {
      const KeywordField& f = fields[i];
      // A field whose home is above 3 lies outside the four words and has no bits in the mask;
      // without this test it would write past the end of the array.
      if (static_cast<int>(f.home) > 3 || !IsInheritedProperty(f.property)) continue;
      // Makes a run of ones as wide as the field and moves it into place: a width of 4 and a shift
      // of 17 give 15 << 17, or 0x1E0000. The width has to stay below 32 for the shift to be
      // defined.
      words[static_cast<int>(f.home)] |= ((1u << f.width) - 1) << f.shift;
    }
    // The link state, the text alignment and the visual ordering travel with the inherited words.
    words[2] |= 3u << 17;
    // These bits are set by hand in addition to the table's fields. If they were missing, a change
    // in them would count as non-inherited and would not by itself lead to an inherit result.
    words[1] |= 0xFu << 17;
    words[3] |= kVisualOrderFlag;
    return words;
  }();
  return bits;
}

// Built in the same way as InheritedWordBits, but from the short list of independent properties
// and without the bits added by hand.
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

// Overwrites the style's bits without asking whether the style sets one of these properties
// itself, so the caller has to rule that out first. Bits outside the mask stay as they are.
void CopyIndependentInheritedValues(const ComputedStyle& parent, ComputedStyle* style) {
  const uint32_t* bits = IndependentInheritedWordBits();
  for (int i = 0; i < 4; ++i) {
    for (int bit = 0; bit < 32; ++bit) {
      // SetBits is given one bit at a time, so the loop needs no knowledge of where fields begin
      // and end. A field of two bits is simply copied in two steps.
      if ((bits[i] >> bit) & 1) style->SetBits(i, bit, 1, (parent.word(i) >> bit) & 1);
    }
  }
}

// The same object is equal without a look at its data. Equal here means equal values: the
// bookkeeping flags in word 3 may still differ, so one style cannot be assumed to carry the
// other's flags.
bool ComputedStylesEqual(const ComputedStyle& a, const ComputedStyle& b) {
  return &a == &b || (InheritedDataEqual(a, b) && NonInheritedDataEqual(a, b));
}

// Goes from the strongest answer to weaker ones. Whatever needs new boxes returns first, then the
// inherited and non-inherited comparisons decide how far the change reaches. A changed font gives
// inherit, a change confined to the independent bits gives independent inherit, and a changed
// width alone gives no-inherit or, with the explicit inheritance flag, force.
StyleChange ComputeStyleChange(const ComputedStyle* old_style, const ComputedStyle* new_style) {
  // Also covers two null styles, so the next test only meets the case where at most one of them is
  // null.
  if (old_style == new_style) return kStyleChangeNone;
  if (old_style == nullptr || new_style == nullptr) return kStyleChangeReattach;
  if (DisplayKind(*old_style) != DisplayKind(*new_style)) return kStyleChangeReattach;
  // A control's built-in parts are boxed only while the theme does not draw it: a change of
  // appearance builds its boxes again.
  if (runtime_base::ThemeAppearanceOf(*old_style) != runtime_base::ThemeAppearanceOf(*new_style)) {
    return kStyleChangeReattach;
  }
  // An image that starts or stops replacing the element's content changes its kind of box.
  if ((ContentReplacementImage(*old_style) == nullptr) !=
      (ContentReplacementImage(*new_style) == nullptr)) {
    // Only the presence of a replacing image is compared. Going from one image to another does not
    // return here and is left to the comparisons below.
    return kStyleChangeReattach;
  }
  // Both results are taken up front, because the branch for inherited differences also asks about
  // the non-inherited data.
  bool inherited_equal = InheritedDataEqual(*old_style, *new_style);
  bool non_inherited_equal = NonInheritedDataEqual(*old_style, *new_style);
  // A restyled element with before or after rules resolves their styles again even when its
  // own is unchanged: which of those rules match may have changed without touching it.
  constexpr uint32_t kGeneratingPseudoKinds = (1u << 3) | (1u << 4);
  if (inherited_equal && non_inherited_equal) {
    // The kinds are read from the new style, and either of the two bits is enough to have the
    // pseudo-elements updated.
    return (new_style->extra().pseudo_rule_kinds & kGeneratingPseudoKinds) != 0
               ? kStyleChangeUpdatePseudoElements
               : kStyleChangeNone;
  }
  if (!inherited_equal) {
    // A difference in any other inherited value settles the answer before the explicit inheritance
    // flag is looked at.
    if (!OnlyIndependentInheritedDiffer(*old_style, *new_style)) return kStyleChangeInherit;
    // Here only independent values differ on the inherited side. If non-inherited data changed as
    // well and the flag is set, independent inherit would be too weak: copying the independent
    // bits does not bring the non-inherited values to children that inherit them explicitly.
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
