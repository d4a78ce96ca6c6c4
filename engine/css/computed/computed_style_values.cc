/*
 * Converts what a ComputedStyle stores, with the used sizes of an optional layout node, back into
 * CSS style values. The entry points at the end call ValueWithContext, which answers
 * layout-dependent properties, lists and shorthands and passes the rest to StoredValueForProperty,
 * whose last resort is the keyword field table. Many shorthands call ValueWithContext again for
 * their longhands, and a null from one, meaning no value, can leave the shorthand null too. Stored
 * and laid-out lengths carry the effective zoom, which is divided out as values are built, except
 * for fixed lengths in a drawing's own units.
 */
#include "engine/css/computed/computed_style_values.h"

#include "engine/css/computed/basic_shape_conversion.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "base/check/check.h"

#include "engine/css/computed/basic_shape_conversion.h"
#include "engine/css/computed/computed_value_layout.h"
#include "engine/css/computed/direction_aware_property.h"
#include "engine/css/computed/font_assembler.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_function_names.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/byte_stream_style_value.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/grid_area_names.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value_constructors.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

namespace {

using runtime_base::ComputedStyle;
using runtime_base::Length;
using runtime_base::LengthType;

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

// An id of 0 or less gives null. The keyword tables below rely on this: a 0 entry marks a stored
// code that has no keyword, and looking it up yields no value instead of a wrong word.
const StyleValue* Keyword(int32_t keyword) {
  return keyword > 0 ? Pool().GetIdentifierStyleValue(keyword) : nullptr;
}

// Lengths in the style include the effective zoom, so dividing by it gives back CSS pixels: 30
// stored at zoom 1.5 reads 20. A zoom of 0 or less leaves the number alone, which keeps the
// division away from zero.
float Unzoomed(float pixels, const ComputedStyle& style) {
  float zoom = style.EffectiveZoom();
  return zoom > 0 ? pixels / zoom : pixels;
}

// The argument must still carry the zoom. A number that is already in CSS pixels would be divided
// a second time here, so such numbers go to the pool directly, as UnzoomedLengthValue does.
const StyleValue* PixelsValue(float pixels, const ComputedStyle& style) {
  return Pool().CreateNumeric(Unzoomed(pixels, style), kUnitPixels);
}

}  // namespace

// Takes the zoom as a number rather than a style, and sits outside the unnamed namespace so that
// other code can call it. With pixels -30, percent 50 and zoom 1.5 the result is the calculation
// 50% - 20px; with percent 0 it is the plain length -20px, or 0px when the calculation may not be
// negative.
const StyleValue* CalculatedLengthStyleValue(const runtime_base::StyleCalculation& calculation,
                                             float zoom) {
  // The zoom comes off the pixel term alone. The percentage is a share of some other length and
  // carries no zoom itself.
  const float pixels = zoom > 0 ? calculation.pixels / zoom : calculation.pixels;
  // When both terms are 0 this branch is taken too, and the percentage test inside it fails, so
  // the result is 0px rather than 0%.
  if (calculation.pixels == 0 || calculation.percent == 0) {
    // A lone term reads as a plain length or percentage, clamped as the calculation was.
    float number = calculation.percent != 0 ? calculation.percent : pixels;
    // A lone term can be clamped at once because its sign is known. -20px with the non-negative
    // flag becomes 0px, while the mixed case further down has to carry the flag along instead.
    if (calculation.non_negative && number < 0) number = 0;
    return Pool().CreateNumeric(number, calculation.percent != 0 ? kUnitPercentage : kUnitPixels);
  }
  // The sign of the pixel term moves into the operator and the leaf holds its magnitude, so the
  // sum reads 50% - 20px and not 50% + -20px. The percentage comes first whatever its sign.
  const CalcExpressionNode* sum = CreateCalcBinary(
      CreateCalcLeaf(Pool().CreateNumeric(calculation.percent, kUnitPercentage), false),
      CreateCalcLeaf(Pool().CreateNumeric(pixels < 0 ? -pixels : pixels, kUnitPixels), false),
      pixels < 0 ? '-' : '+');
  // The node constructor may give no node, and a calculation cannot be built around a missing sum,
  // so the null goes up to the caller.
  if (sum == nullptr) return nullptr;
  // A sum of percent and pixels has no known sign until the percentage has a base, so the
  // non-negative rule travels inside the calculation and is not applied here.
  return NumericStyleValue::CreateCalculated(
      MakeGarbageCollected<CalcValue>(sum, calculation.non_negative));
}

namespace {

// Fixed and calculated lengths lose the zoom on the way, percentages are written as stored, and
// the sizing types become keywords. A length type without a case gives null, and the helpers that
// build pairs and length lists then give up as a whole instead of writing half a value.
const StyleValue* StyleValueFromLength(const Length& length, const ComputedStyle& style) {
  switch (length.type()) {
    case LengthType::kFixed:
      return PixelsValue(length.Value(), style);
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
    case LengthType::kCalculated:
      return CalculatedLengthStyleValue(length.Calculation(), style.EffectiveZoom());
    default:
      return nullptr;
  }
}

const StyleValue* ColorValue(uint32_t color) { return Pool().GetColorStyleValue(color); }

// The stored colour is resolved against the style's own text colour first, so the result is a
// concrete colour and not a word that a reader would have to resolve again.
const StyleValue* StyleColorValue(const runtime_base::StyleColor& color,
                                  const ComputedStyle& style) {
  return ColorValue(color.Resolve(style.font().color));
}

// The default branch stands for the bottom side, so any other property would read the bottom edge
// as well. Callers pass just the four border colour ids or the four border width ids.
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
  // The bits hold, from the lowest: attachment (2 bits), clip (2), origin (2), horizontal repeat
  // (3), vertical repeat (3), blend mode (4), size kind (2) from bit 16 and composite (5) from bit
  // 18; the mask source type has 2 bits from bit 28. RepeatPairValue reads the two repeat fields
  // at the same positions, so a change of layout has to be made there too.
  uint32_t bits = layer.bits;
  switch (property) {
    case kPropertyBackgroundAttachment: {
      static constexpr int32_t kAttachments[] = {kKeywordScroll, kKeywordLocal, kKeywordFixed, 0};
      // Three codes have a keyword. Code 3 maps to 0 in the table, which Keyword turns into null.
      return Keyword(kAttachments[bits & 3]);
    }
    case kPropertyBackgroundClip:
    case kPropertyBackgroundOrigin: {
      static constexpr int32_t kBoxes[] = {kKeywordBorderBox, kKeywordPaddingBox,
                                           kKeywordContentBox, kKeywordText};
      // Clip and origin share one table and differ in the shift alone. With bits 0x24, clip is
      // (0x24 >> 2) & 3 = 1, padding-box, and origin is (0x24 >> 4) & 3 = 2, content-box.
      return Keyword(kBoxes[(bits >> (property == kPropertyBackgroundClip ? 2 : 4)) & 3]);
    }
    case kPropertyBackgroundRepeatX:
    case kPropertyBackgroundRepeatY: {
      static constexpr int32_t kRepeats[] = {
          kKeywordRepeat, kKeywordNoRepeat, kKeywordRound, kKeywordSpace, 0, 0, 0, 0};
      // The field is three bits wide for four keywords, so the table has eight entries to keep
      // every possible code inside it. Codes 4 to 7 give null.
      return Keyword(kRepeats[(bits >> (property == kPropertyBackgroundRepeatX ? 6 : 9)) & 7]);
    }
    case kPropertyBackgroundPositionX:
      return StyleValueFromLength(layer.x_position, style);
    case kPropertyBackgroundPositionY:
      return StyleValueFromLength(layer.y_position, style);
    case kPropertyBackgroundBlendMode: {
      // normal, multiply, screen, overlay, then darken .. luminosity in keyword order.
      const uint32_t mode = (bits >> 12) & 15;
      // From darken on, the keyword is computed and not looked up: mode 4 is darken itself and
      // mode 15 is darken + 11. This holds as long as those twelve keyword ids stay consecutive
      // and in the order of the stored modes.
      return Keyword(mode == 0   ? kKeywordNormal
                     : mode == 1 ? kKeywordMultiply
                     : mode == 2 ? kKeywordScreen
                     : mode == 3 ? kKeywordOverlay
                                 : kKeywordDarken + static_cast<int32_t>(mode - 4));
    }
    case kPropertyMaskSourceType: {
      static constexpr int32_t kSources[] = {kKeywordAuto, kKeywordAlpha, kKeywordLuminance,
                                             kKeywordAuto};
      // Code 3 reads as auto, like code 0, so all values of the two-bit field give a keyword.
      return Keyword(kSources[(bits >> 28) & 3]);
    }
    case kPropertyWebkitMaskComposite: {
      // clear .. plus-lighter in keyword order; what no keyword names reads as clear.
      const uint32_t op = (bits >> 18) & 31;
      // The twelve composite keywords must have consecutive ids starting at clear: op 0 is clear
      // and op 11 is clear + 11. The bound also stops the codes 12 to 31 of the five-bit field
      // from running into unrelated keywords.
      return Keyword(op <= 11 ? kKeywordClear + static_cast<int32_t>(op) : kKeywordClear);
    }
    // Any property without a case above is read as the background size, so this function must not
    // be handed an id it does not know. Size kinds 0 and 1 are the two keywords; kinds 2 and 3
    // both mean that the stored width and height count.
    default: {
      uint32_t kind = (bits >> 16) & 3;
      if (kind == 0) return Keyword(kKeywordContain);
      if (kind == 1) return Keyword(kKeywordCover);
      // An automatic height is left out, so a size of 50px by auto reads as the single length
      // 50px, and auto by auto as the single word auto.
      if (layer.height.IsAuto()) return StyleValueFromLength(layer.width, style);
      StyleValueList* pair = StyleValueList::Create(kSpaceSeparator);
      pair->Append(StyleValueFromLength(layer.width, style));
      pair->Append(StyleValueFromLength(layer.height, style));
      return pair;
    }
  }
}

// The alignment word of an alignment property (see the alignment appliers for the layout).
uint32_t AlignmentWord(int32_t property, const ComputedStyle& style) {
  // The style keeps six alignment words in this fixed order. A property that is not one of the
  // first five reads slot 5, which belongs to justify-self, so other ids must not come here.
  uint32_t slot = property == kPropertyAlignContent     ? 0
                  : property == kPropertyAlignItems     ? 1
                  : property == kPropertyAlignSelf      ? 2
                  : property == kPropertyJustifyContent ? 3
                  : property == kPropertyJustifyItems   ? 4
                                                        : 5;
  return style.extra().alignment_words[slot];
}

// A list of one is unwrapped, so a value such as center compares and prints as a plain keyword. An
// empty list is returned as it is.
const StyleValue* SingleOrList(StyleValueList* list) {
  return list->size() == 1 ? list->item(0) : list;
}

// "last baseline" as a pair, plain "baseline" alone.
void AppendBaseline(bool last, StyleValueList* list) {
  // The two words go in as one pair item, not as two items. A list holding nothing else then still
  // has size 1, and SingleOrList returns the pair itself.
  list->Append(last ? CreatePairValue(Keyword(kKeywordLast), Keyword(kKeywordBaseline), 0)
                    : Keyword(kKeywordBaseline));
}

// Content alignment (align-content, justify-content): the distribution, the position and the
// overflow position, as keywords.
const StyleValue* AlignmentValue(int32_t property, const ComputedStyle& style) {
  // Two zeros are placeholders that the code below does not look up: distribution 0 means none is
  // set, and position 2 is the last baseline, which AppendBaseline writes as a pair.
  static constexpr int32_t kDistributions[] = {
      0, kKeywordSpaceBetween, kKeywordSpaceAround, kKeywordSpaceEvenly, kKeywordStretch, 0, 0, 0};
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
  // The low four bits are the position, the next three the distribution and the two after them the
  // overflow position. The word 0x13 has position 3 and distribution 1 and reads space-between
  // center; the word 0 reads normal.
  uint32_t word = AlignmentWord(property, style);
  uint32_t position = word & 0xF;
  uint32_t distribution = (word >> 4) & 7;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (distribution != 0) list->Append(Keyword(kDistributions[distribution]));
  if (position == 2) {
    AppendBaseline(true, list);
  } else if (position != 0 || distribution == 0) {
    // The word normal is written for position 0 when there is no distribution to write, so the
    // list is not left empty. With a distribution it would add nothing: the word 0x10 reads
    // space-between alone.
    list->Append(Keyword(kPositions[position]));
  }
  uint32_t overflow = (word >> 7) & 3;
  // Without a distribution, an overflow position is dropped for normal and for both baselines,
  // which are positions 0 to 2. From center on, or next to any distribution, it is written.
  if (overflow != 0 && (position > 2 || distribution != 0)) {
    list->Append(Keyword(overflow == 1 ? kKeywordUnsafe : kKeywordSafe));
  }
  return SingleOrList(list);
}

// Self and item alignment (align-items, align-self, justify-items, justify-self): "legacy",
// the position and the overflow position, as keywords.
const StyleValue* AlignmentPairValue(int32_t property, const ComputedStyle& style) {
  // Codes 0 and 1 both read as normal. The zeros at 3 and 4 are the first and last baseline, which
  // are written by AppendBaseline before this table would be used.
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
  // This word is laid out differently from the content alignment word: four bits of position, then
  // the legacy flag in bit 4 and the overflow position in bits 5 and 6. The word 0x1C has the flag
  // and position 12 and reads legacy left.
  uint32_t word = AlignmentWord(property, style);
  uint32_t position = word & 0xF;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (word & (1u << 4)) list->Append(Keyword(kKeywordLegacy));
  if (position == 3 || position == 4) {
    AppendBaseline(position == 4, list);
  } else if (position != 0 || (word & (1u << 4)) == 0) {
    // Position 0 is written as normal just when the legacy flag is off. With the flag and no
    // position, legacy stands alone.
    list->Append(Keyword(kPositions[position]));
  }
  uint32_t overflow = (word >> 5) & 3;
  // Positions up to 4 are normal, stretch and the baselines, for which the overflow position is
  // dropped. It is written from center (5) on.
  if (overflow != 0 && position > 4) {
    list->Append(Keyword(overflow == 1 ? kKeywordUnsafe : kKeywordSafe));
  }
  return SingleOrList(list);
}

// One radius of a corner: percentages as they are, lengths in pixels.
const StyleValue* CornerComponent(const Length& length, const ComputedStyle& style) {
  if (length.IsPercent()) return Pool().CreateNumeric(length.Value(), kUnitPercentage);
  return StyleValueFromLength(length, style);
}

// The horizontal and the vertical radius of a corner.
const StyleValue* CornerPairList(const runtime_base::LengthPair& corner,
                                 const ComputedStyle& style) {
  const StyleValue* first = CornerComponent(corner.first, style);
  const StyleValue* second = CornerComponent(corner.second, style);
  // Either radius may lack a value. Returning null here means a corner is not written with one
  // radius missing, and it lets CornerValue read both items without checking them.
  if (first == nullptr || second == nullptr) return nullptr;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(first);
  list->Append(second);
  return list;
}

// A corner: its one radius when both say the same, else the pair.
const StyleValue* CornerValue(const runtime_base::LengthPair& corner, const ComputedStyle& style) {
  // The null test has to come before the cast to a list. After it the pair is known to hold two
  // values, and they are compared as built values: radii of 10px and 10px read 10px, while 10px
  // and 20px stay a pair.
  const StyleValue* pair = CornerPairList(corner, style);
  if (pair == nullptr) return nullptr;
  const auto& list = To<StyleValueList>(*pair);
  return StyleValue::Equals(*list.item(0), *list.item(1)) ? list.item(0) : pair;
}

// A length whose percentages are of the font size (the line height): in pixels, normal for the
// negative percentage that stands for it.
const StyleValue* FontSizeRelativeLengthValue(const Length& length, const ComputedStyle& style) {
  // Calculated lengths and the none type are ruled out before the number is asked for, so the sign
  // test is made on a stored number alone. Zero is not negative and reads as a length, not as
  // normal.
  if (!length.IsCalculated() && length.type() != LengthType::kNone && length.Value() < 0) {
    return Keyword(kKeywordNormal);
  }
  // The stored font size carries the zoom, so the resolved height does as well, and PixelsValue
  // takes it off. A line height of 120% at a stored font size of 30 gives 36, which reads 24px at
  // zoom 1.5.
  return PixelsValue(runtime_base::ResolveLengthFloat(length, style.FontSize()), style);
}

// Decoration lines as keywords in their order (bit 0 underline, 1 overline, 2 line-through,
// 3 blink); none without any.
const StyleValue* FlagListA(uint32_t lines) {
  // Also used for the decorations in effect, where the argument is the union of several sets of
  // lines. The value 5 has bits 0 and 2 and reads underline line-through. Apart from none the
  // result is a list, even for a single line.
  if (lines == 0) return Keyword(kKeywordNone);
  static constexpr int32_t kLineKeywords[] = {kKeywordUnderline, kKeywordOverline,
                                              kKeywordLineThrough, kKeywordBlink};
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (int bit = 0; bit < 4; ++bit) {
    if (lines & (1u << bit)) list->Append(Keyword(kLineKeywords[bit]));
  }
  return list;
}

// What decorations skip: objects (bit 0), then ink (bit 1); an empty list for neither.
const StyleValue* FlagListB(uint32_t skip) {
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (skip & 1) list->Append(Keyword(kKeywordObjects));
  if (skip & 2) list->Append(Keyword(kKeywordInk));
  return list;
}

// The touch actions: auto for all six, none for no pan and no zoom, manipulation for every pan
// and pinch-zoom; else the pans (pan-x for both directions) and pinch-zoom. Double-tap zoom
// alone has no word and gives an empty list.
const StyleValue* SixFlagSetValue(uint32_t bits) {
  // The six bits are pan-left, pan-right, pan-up, pan-down, pinch-zoom and double-tap zoom, from
  // the lowest. The single words are matched against the whole value first; what is left is put
  // together by direction. The value 0x17 reads pan-x pan-up pinch-zoom.
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (bits == 0x3F) {
    list->Append(Keyword(kKeywordAuto));
    return list;
  }
  if (bits == 0) {
    list->Append(Keyword(kKeywordNone));
    return list;
  }
  if (bits == 0x1F) {
    list->Append(Keyword(kKeywordManipulation));
    return list;
  }
  // Left and right are bits 0 and 1, up and down bits 2 and 3. Both bits of a direction together
  // give the value 3 and the shorter word, pan-x or pan-y.
  uint32_t horizontal = bits & 3;
  uint32_t vertical = (bits >> 2) & 3;
  if (horizontal != 0) {
    list->Append(Keyword(horizontal == 3   ? kKeywordPanX
                         : horizontal == 1 ? kKeywordPanLeft
                                           : kKeywordPanRight));
  }
  if (vertical != 0) {
    list->Append(Keyword(vertical == 3   ? kKeywordPanY
                         : vertical == 1 ? kKeywordPanUp
                                         : kKeywordPanDown));
  }
  if (bits & 0x10) list->Append(Keyword(kKeywordPinchZoom));
  return list;
}

// The containment: none, strict for all four kinds, content for all but size; else the kinds
// in the order size, layout, style, paint.
const StyleValue* ContainmentValue(uint32_t bits) {
  // The bits are layout, style, paint and size from the lowest, which is not the order of writing,
  // as size comes first in the text. The value 0xA reads size style. The exact matches for strict
  // and content must come before the list, or all four kinds would be spelled out.
  if (bits == 0) return Keyword(kKeywordNone);
  if (bits == 0xF) return Keyword(kKeywordStrict);
  if (bits == 0x7) return Keyword(kKeywordContent);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (bits & 0x8) list->Append(Keyword(kKeywordSize));
  if (bits & 0x1) list->Append(Keyword(kKeywordLayout));
  if (bits & 0x2) list->Append(Keyword(kKeywordStyle));
  if (bits & 0x4) list->Append(Keyword(kKeywordPaint));
  return list;
}

// The announced changes: contents, scroll-position, then each property; auto for none.
const StyleValue* PropertyIdListValue(const runtime_base::ExtraData& extra) {
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  if (extra.change_hints.ChangeHintFirstFlag()) list->Append(Keyword(kKeywordContents));
  if (extra.change_hints.ChangeHintSecondFlag()) list->Append(Keyword(kKeywordScrollPosition));
  for (int32_t property : extra.change_hints.properties) {
    list->Append(CreatePropertyIdValue(property));
  }
  // The word auto depends on the list having stayed empty, not on a flag, so any hint appended
  // above suppresses it.
  if (list->size() == 0) list->Append(Keyword(kKeywordAuto));
  return list;
}

// The paint order: normal, else the shortest run of items that, with the ones left out
// following in their usual order (fill, stroke, markers), says the same.
const StyleValue* PaintOrderValue(uint32_t order) {
  // Each item takes two bits, the first painted one lowest: 1 fill, 2 stroke, 3 markers. Fill,
  // stroke, markers is 57 and reads fill; stroke, fill, markers is 54 and reads stroke; fill,
  // markers, stroke is 45 and reads fill markers.
  if (order == 0) return Keyword(kKeywordNormal);
  static constexpr int32_t kItems[] = {0, kKeywordFill, kKeywordStroke, kKeywordMarkers};
  uint32_t items[3] = {order & 3, (order >> 2) & 3, (order >> 4) & 3};
  // The first item is always written; a later one only when the usual order would not put it
  // there.
  uint32_t written = 1;
  // Tries a prefix of one item, then of two, and stops at the first from which the rest follows by
  // itself. When the word names three different items, a prefix of two leaves one item over, which
  // is bound to match, so no more than two are written.
  for (uint32_t count = 1; count < 3; ++count) {
    // This is the smallest item not used yet, walking the usual order while skipping what the
    // prefix already names. For 45 and a prefix of fill it starts at stroke (2), but the stored
    // second item is markers (3), so one more item has to be written.
    uint32_t next = 1;
    bool matches = true;
    for (uint32_t i = count; i < 3; ++i) {
      auto given = [&](uint32_t item) {
        for (uint32_t j = 0; j < count; ++j) {
          if (items[j] == item) return true;
        }
        return false;
      };
      while (given(next)) ++next;
      if (items[i] != next) matches = false;
      ++next;
    }
    if (matches) break;
    written = count + 1;
  }
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (uint32_t i = 0; i < written; ++i) list->Append(Keyword(kItems[items[i]]));
  return list;
}

// The family list: the well-known generic names read as their keywords, whichever way they were
// written; any other name is a family name.
const StyleValue* FontFamilyListValue(const runtime_base::FontFamilyList& families) {
  static constexpr struct {
    const char* name;
    int32_t keyword;
  } kWellKnown[] = {
      {"cursive", kKeywordCursive},      {"fantasy", kKeywordFantasy},
      {"monospace", kKeywordMonospace},  {"-webkit-pictograph", kKeywordWebkitPictograph},
      {"sans-serif", kKeywordSansSerif}, {"serif", kKeywordSerif}};
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  for (const std::string& name : families.Names()) {
    const StyleValue* member = nullptr;
    for (const auto& known : kWellKnown) {
      // The comparison is exact, including upper and lower case, so a family stored as Serif stays
      // a family name. No match leaves the member null, which the next step uses as its sign to
      // build a name value.
      if (name == known.name) member = Keyword(known.keyword);
    }
    if (member == nullptr) {
      // Family names are stored as UTF-8, while the pool takes a RefString, so the name is
      // converted first. The same conversion comes back wherever a stored std::string ends up in a
      // style value.
      RefString text;
      MakeRefStringFromUtf8(&text, name.data(), name.size());
      member = Pool().FontFamilyNameValue(text);
    }
    list->Append(member);
  }
  return list;
}

}  // namespace

// The value as the style stores it, for the properties that need nothing else.
// The emphasis mark: none, its string, its fill alone (auto shape), or its fill and shape.
static const StyleValue* EmphasisStyleValue(const runtime_base::InheritedExtraData& data) {
  // Listed in the order of the mark codes 2 to 6. Code 0 is no mark, 1 a fill without a shape and
  // 7 a string, and these three are answered before the table is used.
  static constexpr int32_t kShapes[] = {kKeywordDot, kKeywordCircle, kKeywordDoubleCircle,
                                        kKeywordTriangle, kKeywordSesame};
  // Filled is written out although it may be what the author left unsaid, so a filled dot reads
  // filled dot and not just dot.
  const StyleValue* fill = Keyword(data.emphasis_fill != 0 ? kKeywordOpen : kKeywordFilled);
  switch (data.emphasis_mark) {
    case 0:
      return Keyword(kKeywordNone);
    case 1:
      return fill;
    case 7:
      return MakeStyleValue<StringStyleValue>(MakeRefString16(
          data.emphasis_string.data(), static_cast<uint32_t>(data.emphasis_string.size())));
    default: {
      StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
      list->Append(fill);
      // Subtracting 2 turns the codes 2 to 6 into the indexes 0 to 4: code 4 is index 2,
      // double-circle. The minimum holds any code above 7 at the last entry, so the index cannot
      // leave the table.
      list->Append(Keyword(kShapes[std::min<uint32_t>(data.emphasis_mark, 6) - 2]));
      return list;
    }
  }
}

// Reads the style alone and knows nothing of layout, so percentages and auto come out as stored. A
// property without a case, and a float that is not overridden by positioning, goes on to the
// keyword field table at the end.
static const StyleValue* StoredValueForProperty(int32_t property, const ComputedStyle& style) {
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
      // Bit 0 of the edge word says that the edge takes the text colour, and edge.color is not
      // used then. Outlines and column rules keep the same flag in their own edge words.
      return ColorValue((edge.word & 1) ? style.font().color : edge.color);
    }
    case kPropertyBorderBottomWidth:
    case kPropertyBorderLeftWidth:
    case kPropertyBorderRightWidth:
    case kPropertyBorderTopWidth:
      return PixelsValue(box.edges.edges[EdgeFor(property)].UsedWidth(), style);
    case kPropertyFloat:
      // An absolutely or fixed positioned box does not float, so its float reads as none whatever
      // the style stores. A box with display none is exempt and keeps its stored keyword, which
      // the table after the switch reads.
      if (DisplayKind(style) != kDisplayNone &&
          (PositionKind(style) == kPositionAbsolute || PositionKind(style) == kPositionFixed)) {
        return Keyword(kKeywordNone);
      }
      break;
    case kPropertyFontSize:
      return PixelsValue(style.FontSize(), style);
    case kPropertyFontFamily: {
      static constexpr int32_t kGenericKeywords[] = {0,
                                                     0,
                                                     kKeywordSerif,
                                                     kKeywordSansSerif,
                                                     kKeywordMonospace,
                                                     kKeywordCursive,
                                                     kKeywordFantasy,
                                                     0};
      const runtime_base::FontFamilyList& families = style.FontDescription().family_list;
      // With no family names the description still has a generic family. Its code selects a
      // keyword, and codes without one fall back to serif, so the property does not read as an
      // empty list.
      if (families.Names().empty()) {
        uint32_t family = GenericFamilyOf(style.FontDescription());
        return Keyword(kGenericKeywords[family] != 0 ? kGenericKeywords[family] : kKeywordSerif);
      }
      return FontFamilyListValue(families);
    }
    case kPropertyLineHeight:
      return FontSizeRelativeLengthValue(style.font().line_height, style);
    case kPropertyLetterSpacing:
      // A letter spacing of 0 reads as the word normal. The word spacing below has no such word,
      // so 0 reads 0px there.
      return style.FontDescription().letter_spacing == 0
                 ? Keyword(kKeywordNormal)
                 : PixelsValue(style.FontDescription().letter_spacing, style);
    case kPropertyWordSpacing:
      return PixelsValue(style.FontDescription().word_spacing, style);
    case kPropertyMarginBottom:
      return StyleValueFromLength(box.margins[kBottomSide], style);
    case kPropertyMarginLeft:
      return StyleValueFromLength(box.margins[kLeftSide], style);
    case kPropertyMarginRight:
      return StyleValueFromLength(box.margins[kRightSide], style);
    case kPropertyMarginTop:
      return StyleValueFromLength(box.margins[kTopSide], style);
    case kPropertyPaddingBottom:
      return StyleValueFromLength(box.paddings[kBottomSide], style);
    case kPropertyPaddingLeft:
      return StyleValueFromLength(box.paddings[kLeftSide], style);
    case kPropertyPaddingRight:
      return StyleValueFromLength(box.paddings[kRightSide], style);
    case kPropertyPaddingTop:
      return StyleValueFromLength(box.paddings[kTopSide], style);
    case kPropertyBottom:
      return StyleValueFromLength(box.insets[kBottomSide], style);
    case kPropertyLeft:
      return StyleValueFromLength(box.insets[kLeftSide], style);
    case kPropertyRight:
      return StyleValueFromLength(box.insets[kRightSide], style);
    case kPropertyTop:
      return StyleValueFromLength(box.insets[kTopSide], style);
    case kPropertyWidth:
      return StyleValueFromLength(size.width, style);
    case kPropertyHeight:
      return StyleValueFromLength(size.height, style);
    case kPropertyMinWidth:
      return StyleValueFromLength(size.min_width, style);
    case kPropertyMinHeight:
      return StyleValueFromLength(size.min_height, style);
    case kPropertyMaxWidth:
      return StyleValueFromLength(size.max_width, style);
    case kPropertyMaxHeight:
      return StyleValueFromLength(size.max_height, style);
    case kPropertyOpacity:
      return Pool().CreateNumeric(style.extra().opacity, kUnitNumber);
    case kPropertyOrder:
      return Pool().CreateNumeric(style.extra().order, kUnitInteger);
    case kPropertyZIndex:
      // The number in z_index says nothing about auto, so the flag has to be asked first; reading
      // the number alone would turn an automatic index into an integer.
      if (ZIndexIsAuto(style)) return Keyword(kKeywordAuto);
      return Pool().CreateNumeric(size.z_index, kUnitInteger);
    case kPropertyClip: {
      // auto, or rect() of the four sides, each a length or auto.
      const runtime_base::ClipData& rect = style.rect();
      // Bit 0 of the flags marks an automatic clip, and the four lengths are not read then.
      // Otherwise they are passed in the order top, right, bottom, left, which is the order of the
      // arguments of rect(), and not in the order of the stored sides.
      if ((rect.flags & 1u) != 0) return Keyword(kKeywordAuto);
      using runtime_base::kBottomSide;
      using runtime_base::kLeftSide;
      using runtime_base::kRightSide;
      using runtime_base::kTopSide;
      return CreateQuadValue(0, StyleValueFromLength(rect.clip[kTopSide], style),
                             StyleValueFromLength(rect.clip[kRightSide], style),
                             StyleValueFromLength(rect.clip[kBottomSide], style),
                             StyleValueFromLength(rect.clip[kLeftSide], style));
    }
    case kPropertyTextIndent: {
      const StyleValue* length = StyleValueFromLength(style.TextIndent(), style);
      // Without an option the length is returned bare, so the common case is a plain length and
      // not a list of one. With both options the text is the length, then hanging, then each-line.
      if (!style.TextIndentFirstOption() && !style.TextIndentSecondOption()) return length;
      StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
      list->Append(length);
      if (style.TextIndentSecondOption()) list->Append(Keyword(kKeywordHanging));
      if (style.TextIndentFirstOption()) list->Append(Keyword(kKeywordEachLine));
      return list;
    }
    case kPropertyZoom:
      // This is the property's own number. The division of lengths uses EffectiveZoom instead,
      // which is a separate value.
      return Pool().CreateNumeric(style.rect().zoom, kUnitNumber);
    case kPropertyVerticalAlign: {
      // Kinds 0 to 8 are keywords with consecutive ids starting at baseline, so kind 2 is baseline
      // + 2. Kind 9 means that a stored length counts, and higher kinds have no value.
      uint32_t kind = VerticalAlignKind(style);
      if (kind == 9) return StyleValueFromLength(size.vertical_align, style);
      return kind <= 8 ? Keyword(kKeywordBaseline + static_cast<int32_t>(kind)) : nullptr;
    }
    case kPropertyOutlineColor: {
      const runtime_base::OutlineRecord& outline = style.extra().outline;
      return ColorValue((outline.edge.word & 1) ? style.font().color : outline.color);
    }
    case kPropertyOutlineOffset: {
      const runtime_base::OutlineRecord& outline = style.extra().outline;
      // An outline without a line style has no offset to speak of, so the stored offset is
      // replaced by 0 and the property reads 0px.
      return PixelsValue(outline.edge.LineStyle() != 0 ? outline.offset : 0, style);
    }
    case kPropertyOutlineStyle: {
      const runtime_base::OutlineRecord& outline = style.extra().outline;
      // Automatic outlines are marked apart from the line style codes, so the question has to come
      // before the code is turned into a keyword.
      if (outline.LineStyleIsAuto()) return Keyword(kKeywordAuto);
      uint32_t line = outline.LineStyleKind();
      // A code other than 0 lies three below its keyword id: code 1 gives id 4. The shift depends
      // on the line style keywords keeping the order of the stored codes. The column rule style
      // uses the same mapping.
      return Keyword(line == 0 ? kKeywordNone : static_cast<int32_t>(line) + 3);
    }
    case kPropertyOutlineWidth:
      return PixelsValue(style.extra().outline.edge.UsedWidth(), style);
    case kPropertyFlexGrow:
      return Pool().CreateNumeric(style.extra().flex->grow, kUnitNumber);
    case kPropertyFlexShrink:
      return Pool().CreateNumeric(style.extra().flex->shrink, kUnitNumber);
    case kPropertyFlexBasis:
      return StyleValueFromLength(style.extra().flex->basis, style);
    case kPropertyWidows:
      return Pool().CreateNumeric(style.inherited_extra().widows, kUnitInteger);
    case kPropertyOrphans:
      return Pool().CreateNumeric(style.inherited_extra().orphans, kUnitInteger);
    case kPropertyTextDecorationColor:
      return StyleColorValue(style.extra().text_decoration_color, style);
    case kPropertyColumnCount: {
      // The flags of the column record are, from the lowest bit: automatic width, automatic count,
      // normal gap, automatic fill and span all. Where a flag stands for auto or normal, the
      // number beside it is not to be read, so the flag is tested first.
      const runtime_base::ColumnData& columns = *style.extra().columns;
      if (columns.flags & 2) return Keyword(kKeywordAuto);
      return Pool().CreateNumeric(columns.count, kUnitNumber);
    }
    case kPropertyColumnFill:
      return Keyword((style.extra().columns->flags & 8) ? kKeywordAuto : kKeywordBalance);
    case kPropertyColumnSpan:
      return Keyword((style.extra().columns->flags & 16) ? kKeywordAll : kKeywordNone);
    case kPropertyColumnGap: {
      const runtime_base::ColumnData& columns = *style.extra().columns;
      if (columns.flags & 4) return Keyword(kKeywordNormal);
      // A negative gap_percent means that the gap is a length and not a percentage. A stored 0 is
      // a real percentage and reads 0%.
      if (columns.gap_percent >= 0)
        return Pool().CreateNumeric(columns.gap_percent, kUnitPercentage);
      return PixelsValue(columns.gap, style);
    }
    case kPropertyColumnWidth: {
      const runtime_base::ColumnData& columns = *style.extra().columns;
      if (columns.flags & 1) return Keyword(kKeywordAuto);
      return PixelsValue(columns.width, style);
    }
    case kPropertyColumnRuleColor: {
      const runtime_base::ColumnData& columns = *style.extra().columns;
      return ColorValue((columns.rule.word & 1) ? style.font().color : columns.rule_color);
    }
    case kPropertyColumnRuleStyle: {
      uint32_t line = style.extra().columns->rule.LineStyle();
      return Keyword(line == 0 ? kKeywordNone : static_cast<int32_t>(line) + 3);
    }
    // The cut to whole pixels is made on the zoomed width and the division by the zoom follows it.
    // A used width of 3.7 at zoom 2 becomes 3 and reads 1.5px, so the text itself may have a
    // fraction.
    case kPropertyColumnRuleWidth:
      // Used widths of column rules are whole pixels.
      return PixelsValue(static_cast<float>(static_cast<uint16_t>(
                             static_cast<int32_t>(style.extra().columns->rule.UsedWidth()))),
                         style);
    case kPropertyTabSize:
      // One number serves both forms and the flag says which. As a length it loses the zoom; as a
      // count of characters it is written as stored, since zoom does not change how many
      // characters a tab spans.
      return style.inherited_extra().tab_size_is_length != 0
                 ? PixelsValue(style.inherited_extra().tab_size, style)
                 : Pool().CreateNumeric(style.inherited_extra().tab_size, kUnitNumber);
    case kPropertyAlignContent:
    case kPropertyJustifyContent:
      return AlignmentValue(property, style);
    case kPropertyAlignItems:
    case kPropertyAlignSelf:
    case kPropertyJustifyItems:
    case kPropertyJustifySelf:
      return AlignmentPairValue(property, style);
    case kPropertyCaretColor:
    case kPropertyWebkitTextEmphasisColor:
    case kPropertyWebkitTextFillColor:
    case kPropertyWebkitTextStrokeColor: {
      const runtime_base::InheritedExtraData& data = style.inherited_extra();
      // Picks the bits of bits_a that make each colour follow the text colour: bit 0 for the
      // stroke, bit 1 for the fill, bit 2 for the emphasis mark and bits 3 and 4 for the caret,
      // where either one is enough.
      uint32_t flags = property == kPropertyCaretColor                ? (3u << 3)
                       : property == kPropertyWebkitTextEmphasisColor ? 4u
                       : property == kPropertyWebkitTextFillColor     ? 2u
                                                                      : 1u;
      if (data.bits_a & flags) return ColorValue(style.font().color);
      // Reached once the flags have ruled out the text colour, so the stored number is a colour of
      // its own. The chain tests the properties in the same order as the one above, and the two
      // have to be kept in step.
      uint32_t color = property == kPropertyCaretColor                ? data.caret_color
                       : property == kPropertyWebkitTextEmphasisColor ? data.text_emphasis_color
                       : property == kPropertyWebkitTextFillColor     ? data.text_fill_color
                                                                      : data.text_stroke_color;
      return ColorValue(color);
    }
    case kPropertyWebkitTextStrokeWidth:
      return PixelsValue(style.inherited_extra().text_stroke_width, style);
    case kPropertyWebkitTextEmphasisStyle:
      return EmphasisStyleValue(style.inherited_extra());
    case kPropertyBackgroundAttachment:
    case kPropertyBackgroundClip:
    case kPropertyBackgroundOrigin:
    case kPropertyBackgroundPositionX:
    case kPropertyBackgroundPositionY:
    case kPropertyBackgroundRepeatX:
    case kPropertyBackgroundRepeatY:
    case kPropertyBackgroundSize: {
      // Gives one member per layer. With a single layer its value is returned without the list,
      // unlike PerLayerList further down, which keeps a list even for one layer.
      StyleValueList* list = StyleValueList::Create(kCommaSeparator);
      // The first layer is stored inside the style and the others hang off it through next(), so
      // there is at least one member and the list cannot come out empty.
      for (const runtime_base::LayerRecord* layer = &style.layers().first; layer != nullptr;
           layer = layer->next()) {
        list->Append(LayerValue(property, *layer, style));
      }
      return list->size() == 1 ? list->item(0) : list;
    }
    // The corners are stored top-left, top-right, bottom-left, bottom-right. The last two are
    // swapped against the order in which the border-radius shorthand writes them.
    case kPropertyBorderTopLeftRadius:
      return CornerValue(box.edges.corners[0], style);
    case kPropertyBorderTopRightRadius:
      return CornerValue(box.edges.corners[1], style);
    case kPropertyBorderBottomLeftRadius:
      return CornerValue(box.edges.corners[2], style);
    case kPropertyBorderBottomRightRadius:
      return CornerValue(box.edges.corners[3], style);
    case kPropertyTextDecorationLine:
      return FlagListA(style.rect().decoration_lines);
    case kPropertyTextDecorationSkip:
      return FlagListB(style.inherited_extra().text_decoration_skip);
    case kPropertyTouchAction:
      return SixFlagSetValue(style.extra().touch_action);
    case kPropertyContain:
      return ContainmentValue(style.extra().contain);
    case kPropertyWillChange:
      return PropertyIdListValue(style.extra());
    case kPropertyPaintOrder:
      return PaintOrderValue(style.inherited_extra().paint_order);
    default:
      break;
  }
  // Properties whose value is one of a set of keywords need no case above: the table says where
  // the style keeps the code and which keyword it means. A property that is in neither place has
  // no value and gives null.
  const KeywordField* field = KeywordFieldFor(property);
  if (field == nullptr) return nullptr;
  return Keyword(field->KeywordOf(ReadKeywordField(*field, style)));
}

namespace {

// --- Values that read the layout node ---

const StyleValue* LayoutPixels(SubpixelLength length, const ComputedStyle& style) {
  // Sizes from layout are in zoomed pixels like the lengths of the style, so they pass through the
  // same division. At zoom 2 a laid-out width of 300 reads 150px.
  return PixelsValue(length.ToFloat(), style);
}

// True for lengths that may need a base before they are pixels. A calculated length counts too,
// because it can hold a percentage beside its pixels.
bool IsRelativeLength(const Length& length) { return length.IsPercent() || length.IsCalculated(); }

// Gives null when either half is missing, so callers can pass the results of two conversions
// straight in and test just the pair.
const StyleValue* PairList(const StyleValue* first, const StyleValue* second) {
  if (first == nullptr || second == nullptr) return nullptr;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(first);
  list->Append(second);
  return list;
}

// A position that may be auto (its first length automatic): auto, else the two lengths.
const StyleValue* OptionalPairValue(const runtime_base::LengthPair& pair,
                                    const ComputedStyle& style) {
  // Only the first length is tested, because an automatic pair is marked there. What the second
  // one holds does not matter then.
  if (pair.first.IsAuto()) return Keyword(kKeywordAuto);
  return PairList(StyleValueFromLength(pair.first, style),
                  StyleValueFromLength(pair.second, style));
}

// Two lengths of a pair, x then y.
const StyleValue* LengthPairList(const runtime_base::LengthPair& pair, const ComputedStyle& style) {
  return PairList(StyleValueFromLength(pair.first, style),
                  StyleValueFromLength(pair.second, style));
}

// A list of lengths (the stroke's dashes): none while empty.
const StyleValue* LengthListValue(const std::vector<Length>& lengths, const ComputedStyle& style) {
  if (lengths.empty()) return Keyword(kKeywordNone);
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  for (const Length& length : lengths) {
    const StyleValue* value = StyleValueFromLength(length, style);
    // One length without a value voids the whole list. Skipping it would change the meaning of the
    // pattern, since the dashes and gaps alternate by position.
    if (value == nullptr) return nullptr;
    list->Append(value);
  }
  return list;
}

// A list of pairs (the snap coordinates): none while empty.
const StyleValue* PairListValue(const std::vector<runtime_base::LengthPair>& pairs,
                                const ComputedStyle& style) {
  if (pairs.empty()) return Keyword(kKeywordNone);
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  for (const runtime_base::LengthPair& pair : pairs) {
    const StyleValue* value = LengthPairList(pair, style);
    if (value == nullptr) return nullptr;
    list->Append(value);
  }
  return list;
}

// Snap points: none, or repeat() of their length.
const StyleValue* FunctionLengthValue(const runtime_base::ExtraData::SnapPoints& points,
                                      const ComputedStyle& style) {
  // The flag decides before the length is looked at. With it, a stored length of 100 at zoom 1
  // reads repeat(100px).
  if (!points.repeat) return Keyword(kKeywordNone);
  const StyleValue* length = StyleValueFromLength(points.length, style);
  return length != nullptr ? CreateFunctionValue(kKeywordRepeat, length) : nullptr;
}

// Width and height: the used size once laid out, auto for a node without one.
const StyleValue* SizeValue(bool width, const ComputedStyle& style,
                            const ComputedValueContext& context) {
  const Length& stored = width ? style.size().width : style.size().height;
  // The stored length is all there is without layout, so a width of 50% reads 50%. Once the node
  // has a used size the same width reads as pixels, for example 200px in a container 400px wide.
  if (context.layout == nullptr) return StyleValueFromLength(stored, style);
  // A node without a used size of its own (an inline box, a table column) reports the computed
  // value, as it would without layout: a fixed or relative size stays what the style says.
  if (!context.layout->HasUsedSize()) return StyleValueFromLength(stored, style);
  SubpixelRect rect = context.layout->UsedSizeRect(style);
  return LayoutPixels(width ? rect.width() : rect.height(), style);
}

// Minimum sizes: an automatic minimum is auto inside a flexible or grid container, else 0.
const StyleValue* MinimumSizeValue(const Length& stored, const ComputedStyle& style,
                                   const ComputedValueContext& context) {
  // Any minimum but auto is written from the style, percentages included, even for a laid-out box.
  // The layout node plays no part here; for the automatic case it is the parent's style that
  // matters.
  if (!stored.IsAuto()) return StyleValueFromLength(stored, style);
  if (context.parent_style != nullptr) {
    uint32_t display = DisplayKind(*context.parent_style);
    // The range test covers the flexible and grid displays, block and inline, as long as their
    // codes stay next to each other between these two. Without a parent style the automatic
    // minimum reads 0px.
    if (display >= kDisplayFlex && display <= kDisplayInlineGrid) return Keyword(kKeywordAuto);
  }
  return PixelsValue(0, style);
}

const StyleValue* MarginValue(int side, const ComputedStyle& style,
                              const ComputedValueContext& context) {
  const Length& stored = style.box().margins[side];
  const ComputedValueLayout* layout = context.layout;
  // A fixed margin is the same with and without layout, so it comes straight from the style.
  // Percentages and auto need the box, and a laid-out node that is not a box falls back to the
  // stored value as well.
  if (stored.IsFixed() || layout == nullptr || !layout->IsBox()) {
    return StyleValueFromLength(stored, style);
  }
  switch (side) {
    case runtime_base::kLeftSide:
      return LayoutPixels(layout->MarginLeft(), style);
    case runtime_base::kRightSide:
      // The right margin of an over-constrained box is what layout made of it, not the
      // specified percentage: resolve the stored value instead.
      if (IsRelativeLength(stored)) {
        // With a stored right margin of 10% and a base of 300 this reads 30px, even where layout
        // widened the margin to fill the line. An automatic margin has nothing to resolve and
        // reads what layout gave it.
        return LayoutPixels(ResolveLayoutLength(stored, layout->PercentBaseWidth()), style);
      }
      return LayoutPixels(layout->MarginRight(), style);
    case runtime_base::kTopSide:
      return LayoutPixels(layout->MarginTop(), style);
    default:
      return LayoutPixels(layout->MarginBottom(), style);
  }
}

const StyleValue* PaddingValue(int side, const ComputedStyle& style,
                               const ComputedValueContext& context) {
  const Length& stored = style.box().paddings[side];
  const ComputedValueLayout* layout = context.layout;
  if (stored.IsFixed() || layout == nullptr || !layout->IsBox()) {
    return StyleValueFromLength(stored, style);
  }
  // The base is asked for just when the length depends on it; other types resolve against 0.
  // Padding percentages refer to the width on all four sides, so top and bottom use the base width
  // too.
  SubpixelLength base = IsRelativeLength(stored) ? layout->PercentBaseWidth() : SubpixelLength();
  return LayoutPixels(ResolveLayoutLength(stored, base), style);
}

int OppositeSide(int side) {
  switch (side) {
    case runtime_base::kLeftSide:
      return runtime_base::kRightSide;
    case runtime_base::kRightSide:
      return runtime_base::kLeftSide;
    case runtime_base::kTopSide:
      return runtime_base::kBottomSide;
    default:
      return runtime_base::kTopSide;
  }
}

// The questions are asked in a fixed order. A percentage on a positioned box is resolved, any
// other inset that is not auto is written as stored, and auto is then worked out from the kind of
// positioning. Code that comes after the second step can take the inset to be auto.
const StyleValue* InsetValue(int side, const ComputedStyle& style,
                             const ComputedValueContext& context) {
  const Length& inset = style.box().insets[side];
  const Length& opposite = style.box().insets[OppositeSide(side)];
  const ComputedValueLayout* layout = context.layout;
  bool horizontal = side == runtime_base::kLeftSide || side == runtime_base::kRightSide;
  // Unlike margins and paddings, vertical insets are percentages of the height. This is a function
  // and not a value because layout may be null, and it is called just where a box has been
  // confirmed.
  auto base = [&]() {
    return horizontal ? layout->PercentBaseWidth() : layout->PercentBaseHeight();
  };
  bool box = layout != nullptr && layout->IsBox();
  ComputedValueLayout::Positioning positioning =
      layout != nullptr ? layout->PositioningKind() : ComputedValueLayout::kStaticPositioning;
  // A percentage on a statically positioned box has no effect on layout, so it is not resolved and
  // reads as the percentage that was stored.
  if (IsRelativeLength(inset) && box && positioning != ComputedValueLayout::kStaticPositioning) {
    return LayoutPixels(ResolveLayoutLength(inset, base()), style);
  }
  if (!inset.IsAuto()) return StyleValueFromLength(inset, style);
  if (layout == nullptr) return Keyword(kKeywordAuto);
  if (positioning == ComputedValueLayout::kRelativePositioning ||
      positioning == ComputedValueLayout::kStickyPositioning) {
    // An automatic inset of a relatively positioned box is the negated opposite one.
    if (opposite.IsAuto()) return PixelsValue(0, style);
    // The opposite percentage is resolved on the same axis and negated: with left auto and right
    // 10% of a base of 200, left reads -20px. Without a box there is no base to use, so the answer
    // stays auto.
    if (IsRelativeLength(opposite)) {
      if (!box) return Keyword(kKeywordAuto);
      return PixelsValue(-runtime_base::ResolveLengthFloat(opposite, base().ToFloat()), style);
    }
    // With left auto and right 15px at zoom 1, left reads -15px. The two insets shift the box
    // along one line, so the one that was not given is the other with its sign turned.
    if (opposite.IsFixed()) return PixelsValue(-opposite.Value(), style);
    return StyleValueFromLength(opposite, style);
  }
  if (positioning == ComputedValueLayout::kOutOfFlowPositioning && box) {
    // The inset of an out-of-flow box is measured from where layout put it. Without a containing
    // block there is nothing to measure against, and auto is the answer left.
    const ComputedValueLayout* container = layout->ContainingBlock();
    if (container == nullptr) return Keyword(kKeywordAuto);
    SubpixelRect frame = layout->FrameRect();
    // The frame is placed against the border box of the container, while insets count from inside
    // its border, so the container's border is taken off. For a frame at 25 and an offset of 5 the
    // position is 20, and with a left margin of 8 the left inset reads 12px at zoom 1.
    SubpixelLength x = frame.x() - container->ClientLeftOffset();
    SubpixelLength y = frame.y() - container->BorderTop();
    switch (side) {
      case runtime_base::kLeftSide:
        return LayoutPixels(x - layout->MarginLeft(), style);
      case runtime_base::kTopSide:
        return LayoutPixels(y - layout->MarginTop(), style);
      case runtime_base::kRightSide:
        // Measured back from the far edge: for a container 300 wide, a right margin of 10 and a
        // box 100 wide at position 20, the right inset is 300 - 10 - (20 + 100) = 170. The bottom
        // inset does the same with heights.
        return LayoutPixels(
            container->ClientWidth() - layout->MarginRight() - (x + layout->BorderBoxWidth()),
            style);
      default:
        return LayoutPixels(
            container->ClientHeight() - layout->MarginBottom() - (y + layout->BorderBoxHeight()),
            style);
    }
  }
  // Reached for static positioning and for an out-of-flow node that is not a box. An automatic
  // inset stays auto in both cases.
  return Keyword(kKeywordAuto);
}

// A pair of lengths against the box size (the perspective origin).
const StyleValue* BoxPairValue(const runtime_base::LengthPair& pair, const ComputedStyle& style,
                               const ComputedValueContext& context) {
  // Without layout the percentages are kept. With it, 50% 50% on a frame of 200 by 100 reads 100px
  // 50px at zoom 1.
  if (context.layout == nullptr) {
    return PairList(StyleValueFromLength(pair.first, style),
                    StyleValueFromLength(pair.second, style));
  }
  // A laid-out node that is not a box has no frame, so an empty rectangle is used and its
  // percentages come out as 0px instead of staying percentages.
  SubpixelRect frame = context.layout->IsBox() ? context.layout->FrameRect() : SubpixelRect();
  return PairList(LayoutPixels(ResolveLayoutLength(pair.first, frame.width()), style),
                  LayoutPixels(ResolveLayoutLength(pair.second, frame.height()), style));
}

// One axis of the perspective or transform origin: against the laid-out box's width (x) or
// height (y), else as stored.
const StyleValue* OriginAxisValue(int32_t property, const ComputedStyle& style,
                                  const ComputedValueContext& context) {
  const bool x =
      property == kPropertyWebkitPerspectiveOriginX || property == kPropertyWebkitTransformOriginX;
  const bool perspective = property == kPropertyWebkitPerspectiveOriginX ||
                           property == kPropertyWebkitPerspectiveOriginY;
  const runtime_base::TransformData& transform = *style.extra().transform;
  // Both origins pass through here, one axis at a time. The property id gives two independent
  // answers, which axis and which origin, and together they select one of four stored lengths.
  const Length& length = perspective ? (x ? style.extra().perspective_origin.first
                                          : style.extra().perspective_origin.second)
                                     : (x ? transform.origin_x : transform.origin_y);
  // Here a laid-out node that is not a box gets the stored length, percentages included. This
  // differs from BoxPairValue, which resolves such a node against an empty rectangle.
  if (context.layout == nullptr || !context.layout->IsBox()) {
    return StyleValueFromLength(length, style);
  }
  SubpixelRect frame = context.layout->FrameRect();
  return LayoutPixels(ResolveLayoutLength(length, x ? frame.width() : frame.height()), style);
}

// --- Transforms ---

constexpr uint32_t kTransformLayerBit = 1u << 21;

// A bit in the style counts as a transform even when the list of operations is empty.
// TransformValue then goes on to build a matrix and does not answer none.
bool StyleHasTransform(const ComputedStyle& style) {
  return !style.extra().transform->operations.empty() ||
         (style.extra().bits_a & kTransformLayerBit) != 0;
}

// The transform as one matrix for the laid-out box: matrix() with six numbers when it stays in
// the plane, else matrix3d() with sixteen in column order; none until the box is laid out.
const StyleValue* TransformValue(const ComputedStyle& style, const ComputedValueContext& context) {
  if (context.layout == nullptr || !StyleHasTransform(style)) return Keyword(kKeywordNone);
  float width = 0;
  float height = 0;
  // Percentages in the operations need the size of the box. It is snapped to whole pixels using
  // the position as well as the size, and for a node that is not a box both sizes stay 0, so
  // percentages contribute nothing.
  if (context.layout->IsBox()) {
    SubpixelRect frame = context.layout->FrameRect();
    width = static_cast<float>(runtime_base::SnapSizeToPixel(frame.width(), frame.x()));
    height = static_cast<float>(runtime_base::SnapSizeToPixel(frame.height(), frame.y()));
  }
  runtime_base::TransformMatrix matrix;
  runtime_base::ApplyTransformOperations(style.extra().transform->operations, width, height,
                                         &matrix);
  float zoom = style.EffectiveZoom();
  if (zoom > 0) {
    // Column 3 holds the translation, the one part of the matrix measured in pixels, so only it
    // loses the zoom. Scale and rotation factors have no unit. A move of 20 stored at zoom 2 reads
    // 10.
    for (int row = 0; row < 3; ++row) matrix.m[3][row] /= zoom;
  }
  // A composition of huge factors can overflow: keep infinities and the NaN of infinity times
  // zero out of script-visible text, before deciding whether the matrix stays in the plane.
  constexpr double kLargest = std::numeric_limits<float>::max();
  for (auto& column : matrix.m) {
    for (double& value : column) {
      // A NaN is unequal to itself, so the comparison fails for it and it becomes 0, while
      // infinities are cut to the largest float. The clamp alone would not catch a NaN.
      value = value == value ? std::clamp(value, -kLargest, kLargest) : 0;
    }
  }
  auto number = [](double value) { return Pool().CreateNumeric(value, kUnitNumber); };
  FunctionStyleValue* function;
  // A matrix that stays in the plane is fully described by the x and y parts of columns 0, 1 and
  // 3, written column by column with the translation last. An identity reads matrix(1, 0, 0, 1, 0,
  // 0).
  if (matrix.IsAffine()) {
    function = FunctionStyleValue::Create(kKeywordMatrix);
    for (double value : {matrix.m[0][0], matrix.m[0][1], matrix.m[1][0], matrix.m[1][1],
                         matrix.m[3][0], matrix.m[3][1]}) {
      function->Append(number(value));
    }
  } else {
    function = FunctionStyleValue::Create(kKeywordMatrix3d);
    // The index runs down each column before moving on: i / 4 is the column and i % 4 the row in
    // it. Number 12 is therefore m[3][0], the horizontal move, which the zoom division above has
    // already treated.
    for (int i = 0; i < 16; ++i) function->Append(number(matrix.m[i / 4][i % 4]));
  }
  // The property is a list of functions, so the single matrix is still wrapped in a list of one.
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(function);
  return list;
}

// The origin's x and y against the box, then z when it is not 0.
const StyleValue* TransformOriginValue(const ComputedStyle& style,
                                       const ComputedValueContext& context) {
  const runtime_base::TransformData& transform = *style.extra().transform;
  const StyleValue* pair = BoxPairValue({transform.origin_x, transform.origin_y}, style, context);
  if (pair == nullptr || transform.origin_z == 0) return pair;
  // The pair is held through a pointer to const, so the third value goes into a copy of the list
  // and the pair itself is left as it was.
  StyleValueList* list = To<StyleValueList>(*pair).Copy();
  list->Append(PixelsValue(transform.origin_z, style));
  return list;
}

// The individual translation: x, then y when it or z is not 0, then z when it is not 0; against
// the laid-out box, percentages are of its size.
const StyleValue* TranslateValue(const ComputedStyle& style, const ComputedValueContext& context) {
  const auto& translate = style.extra().transform->translate;
  if (!translate) return Keyword(kKeywordNone);
  // The percentage of x is taken of the frame's width and that of y of its height. Without a box
  // the stored length is written, so 50% stays 50%.
  auto length = [&](const Length& value, bool horizontal) {
    if (context.layout == nullptr || !context.layout->IsBox()) {
      return StyleValueFromLength(value, style);
    }
    SubpixelRect frame = context.layout->FrameRect();
    return LayoutPixels(ResolveLayoutLength(value, horizontal ? frame.width() : frame.height()),
                        style);
  };
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(length(translate->x, true));
  // Just a fixed 0 counts as zero. A y of 0% is not fixed and is written out.
  bool y_is_zero = translate->y.IsFixed() && translate->y.Value() == 0;
  // The y value has to be present whenever z is, because the position in the list tells them
  // apart: x 10, y 0 and z 5 reads 10px 0px 5px, while x 10 with y and z both 0 reads 10px.
  if (!y_is_zero || translate->z != 0) list->Append(length(translate->y, false));
  if (translate->z != 0) list->Append(PixelsValue(translate->z, style));
  return list;
}

// The individual rotation: the axis when it is not the z axis, then the angle in degrees.
const StyleValue* RotateValue(const ComputedStyle& style) {
  const auto& rotate = style.extra().transform->rotate;
  if (!rotate) return Keyword(kKeywordNone);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // A rotation around the z axis, stored as 0 0 1, is the usual one in the plane and reads as its
  // angle alone, such as 45deg. Around the x axis it reads 1 0 0 45deg, with the axis numbers as
  // stored.
  if (rotate->axis_x != 0 || rotate->axis_y != 0 || rotate->axis_z != 1) {
    for (double component : {rotate->axis_x, rotate->axis_y, rotate->axis_z}) {
      list->Append(Pool().CreateNumeric(component, kUnitNumber));
    }
  }
  list->Append(Pool().CreateNumeric(rotate->angle, kUnitDegrees));
  return list;
}

// The individual scale: x, then y unless y and z are both 1, then z unless it is 1.
const StyleValue* ScaleValue(const ComputedStyle& style) {
  const auto& scale = style.extra().transform->scale;
  if (!scale) return Keyword(kKeywordNone);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(Pool().CreateNumeric(scale->x, kUnitNumber));
  // A z other than 1 forces y to be written too, since the position tells the factors apart: 2, 1,
  // 3 reads 2 1 3, but 2, 1, 1 reads 2.
  if (scale->y != 1 || scale->z != 1) list->Append(Pool().CreateNumeric(scale->y, kUnitNumber));
  if (scale->z != 1) list->Append(Pool().CreateNumeric(scale->z, kUnitNumber));
  return list;
}

// The offset rotation: "auto" first when it follows the path, then the angle in degrees, which
// is always written ("auto 0deg", "auto 180deg" for reverse, "30deg").
const StyleValue* OffsetRotateValue(const ComputedStyle& style) {
  const runtime_base::TransformData& transform = *style.extra().transform;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (transform.offset_rotate_kind == runtime_base::kOffsetRotateAuto) {
    list->Append(Keyword(kKeywordAuto));
  }
  list->Append(Pool().CreateNumeric(transform.offset_rotate_angle, kUnitDegrees));
  return list;
}

// --- Shadows ---

// One shadow: colour, offsets and blur, the spread only where the property has one, and inset.
const StyleValue* ShadowValue(const runtime_base::ShadowRecord& shadow, bool with_spread,
                              const ComputedStyle& style) {
  // All the lengths lose the zoom, and the colour is resolved against the style's text colour.
  // Null is passed for the spread and for inset when the shadow has no such part to show.
  return CreateShadowValue(
      PixelsValue(shadow.x, style), PixelsValue(shadow.y, style), PixelsValue(shadow.blur, style),
      with_spread ? PixelsValue(shadow.spread, style) : nullptr,
      shadow.inset ? Keyword(kKeywordInset) : nullptr, StyleColorValue(shadow.color, style));
}

// Box shadows ask for the spread, text shadows do not. No record and a record with an empty list
// both read none, so callers need not tell them apart.
const StyleValue* ShadowListValue(
    const runtime_base::StyleGroupRef<runtime_base::ShadowRecordList>& list, bool with_spread,
    const ComputedStyle& style) {
  if (!list || list->shadows.empty()) return Keyword(kKeywordNone);
  StyleValueList* values = StyleValueList::Create(kCommaSeparator);
  for (const runtime_base::ShadowRecord& shadow : list->shadows) {
    values->Append(ShadowValue(shadow, with_spread, style));
  }
  return values;
}

// --- Filters ---

InternedString InternedText(const std::string& text) {
  RefString string;
  MakeRefStringFromUtf8(&string, text.data(), text.size());
  return InternedString(string);
}

// The keyword of a shape's reference box (0: none given).
int32_t ShapeBoxKeyword(int32_t box) {
  // The 0 is a signal and not a keyword id: ShapeInBoxValue tests for it and then returns the
  // shape without a box behind it.
  switch (box) {
    case runtime_base::kShapeBoxMargin:
      return kKeywordMarginBox;
    case runtime_base::kShapeBoxBorder:
      return kKeywordBorderBox;
    case runtime_base::kShapeBoxPadding:
      return kKeywordPaddingBox;
    case runtime_base::kShapeBoxContent:
      return kKeywordContentBox;
    default:
      return 0;
  }
}

// A basic shape followed by the box it was given, if any.
const StyleValue* ShapeInBoxValue(const ComputedStyle& style, const BasicShape& shape,
                                  int32_t box) {
  const StyleValue* value = ShapeToStyleValue(style, shape);
  const int32_t keyword = ShapeBoxKeyword(box);
  // Without a box the shape is returned as it is and not as a list of one, so a plain circle()
  // reads the same as the shape value itself.
  if (keyword == 0) return value;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(value);
  list->Append(Keyword(keyword));
  return list;
}

// The clip path: none, the URL as written, or the shape followed by the box it was given.
const StyleValue* ClipPathValue(const ComputedStyle& style) {
  using runtime_base::ClipPathData;
  const ClipPathData* clip = style.extra().clip_path.get();
  if (clip == nullptr) return Keyword(kKeywordNone);
  if (clip->kind == ClipPathData::kReference) {
    // The stored url serves as both arguments here. The filter references further down have a
    // separate absolute form to pass as the second one.
    return MakeStyleValue<UrlStyleValue>(InternedText(clip->reference.url),
                                         InternedText(clip->reference.url));
  }
  return ShapeInBoxValue(style, *clip->shape, clip->box);
}

// Declared ahead of its definition because shapes and cursors come first and need it; the
// definition stands with the other value conversions after the font section.
const StyleValue* ComputedImageValue(const runtime_base::StyleImage* slot);

// The float area shape: none, the box, the image, or the shape followed by its box.
const StyleValue* ShapeOutsideValue(const ComputedStyle& style) {
  using runtime_base::ShapeSpec;
  const ShapeSpec* spec = style.extra().shape_outside.get();
  if (spec == nullptr) return Keyword(kKeywordNone);
  switch (spec->kind) {
    case ShapeSpec::kBox:
      return Keyword(ShapeBoxKeyword(spec->box));
    case ShapeSpec::kImage: {
      const StyleValue* image = ComputedImageValue(spec->image);
      // An image may have no value, in which case the property reads none, the same answer as for
      // a style without a shape.
      return image != nullptr ? image : Keyword(kKeywordNone);
    }
    case ShapeSpec::kBasicShape:
      return ShapeInBoxValue(style, *spec->shape, spec->box);
  }
  return Keyword(kKeywordNone);
}

// One function per operation: amounts as plain numbers, the hue rotation in degrees, the blur
// radius in pixels and a drop shadow without spread.
const StyleValue* OperationListValue(
    const runtime_base::StyleGroupRef<runtime_base::FilterOperationList>& filters,
    const ComputedStyle& style) {
  using Operation = runtime_base::FilterOperation;
  if (!filters || filters->operations.empty()) return Keyword(kKeywordNone);
  // Indexed by the kind of the operation, so the entries must keep the order of that enumeration.
  // A new kind needs its function at the matching place, and the bound in the loop has to move
  // with it.
  static constexpr int32_t kFunctions[] = {
      0,
      kFunctionGrayscale,
      kFunctionSepia,
      kFunctionSaturate,
      kFunctionHueRotate,
      kFunctionInvert,
      kFunctionOpacity,
      kFunctionBrightness,
      kFunctionContrast,
      kFunctionBlur,
      kFunctionDropShadow,
  };
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (const Operation& operation : filters->operations) {
    if (operation.kind == Operation::kReference) {
      list->Append(MakeStyleValue<UrlStyleValue>(InternedText(operation.reference.url),
                                                 InternedText(operation.reference.absolute_url)));
      continue;
    }
    // The table ends with the drop shadow, so a kind past it is skipped before it can be used as
    // an index. References are dealt with above and are not looked up in the table at all.
    if (operation.kind > Operation::kDropShadow) continue;
    const StyleValue* argument;
    switch (operation.kind) {
      case Operation::kDropShadow:
        argument = ShadowValue(operation.shadow, false, style);
        break;
      case Operation::kHueRotate:
        argument = Pool().CreateNumeric(operation.amount, kUnitDegrees);
        break;
      case Operation::kBlur:
        argument = PixelsValue(static_cast<float>(operation.amount), style);
        break;
      default:
        argument = Pool().CreateNumeric(operation.amount, kUnitNumber);
        break;
    }
    const StyleValue* function = CreateFunctionValue(kFunctions[operation.kind], argument);
    list->Append(function);
  }
  return list;
}

// --- Grid ---

const StyleValue* CustomIdent(const std::string& name);

// A breadth is either a flexible factor or a length, and the flag says which field to read. A
// factor is written in fr and has no zoom to take off.
const StyleValue* TrackSizeValue(const runtime_base::TrackBreadth& breadth,
                                 const ComputedStyle& style) {
  if (breadth.is_flex) return Pool().CreateNumeric(breadth.flex, kUnitFraction);
  return StyleValueFromLength(breadth.length, style);
}

// A track size; minmax(auto, <flex>) reads as the flexible factor alone.
const StyleValue* TrackSizeEntryValue(const runtime_base::TrackSizing& size,
                                      const ComputedStyle& style) {
  using runtime_base::TrackSizing;
  switch (size.kind) {
    case TrackSizing::kBreadth:
      return TrackSizeValue(size.min, style);
    case TrackSizing::kMinMax: {
      // A bare factor already implies an automatic minimum, so minmax(auto, 2fr) and 2fr say the
      // same and the shorter form is written. With any other minimum, as in minmax(100px, 2fr),
      // the function is kept.
      if (!size.min.is_flex && size.min.length.IsAuto() && size.max.is_flex) {
        return TrackSizeValue(size.max, style);
      }
      FunctionStyleValue* function = FunctionStyleValue::Create(kKeywordMinmax);
      function->Append(TrackSizeValue(size.min, style));
      function->Append(TrackSizeValue(size.max, style));
      return function;
    }
    case TrackSizing::kFitContent: {
      FunctionStyleValue* function = FunctionStyleValue::Create(kKeywordFitContent);
      function->Append(StyleValueFromLength(size.fit_content, style));
      return function;
    }
  }
  return nullptr;
}

// Used for the automatic rows and columns, which have no line names and no repetition, so the
// sizes simply follow one another.
const StyleValue* TrackSizeListValue(const std::vector<runtime_base::TrackSizing>& sizes,
                                     const ComputedStyle& style) {
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (const runtime_base::TrackSizing& size : sizes) {
    list->Append(TrackSizeEntryValue(size, style));
  }
  return list;
}

// Appends "[name ...]" when there are names.
void AppendGridLineNames(const std::vector<std::string>* names, StyleValueList* list) {
  if (names == nullptr || names->empty()) return;
  GridLineNamesValue* value = CreateLineNameList();
  for (const std::string& name : *names) value->Append(CustomIdent(name));
  list->Append(value);
}

// Null means that the line has no names. The pointer leads into the map itself, so it is good just
// as long as the map is neither changed nor destroyed.
const std::vector<std::string>* GridLineNamesAt(const runtime_base::OrderedNamedLinesMap& map,
                                                int64_t line) {
  auto found = map.find(line);
  return found != map.end() ? &found->second : nullptr;
}

// The explicit tracks as given: named lines between the sizes, the automatic repetition at its
// place.
const StyleValue* GridTrackListValue(const runtime_base::GridTrackList& tracks,
                                     const ComputedStyle& style) {
  if (tracks.empty()) return Keyword(kKeywordNone);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  int64_t count = static_cast<int64_t>(tracks.tracks.size());
  // A list of n tracks has n + 1 lines around them, hence the inclusive bound; the last pass
  // writes the names of the closing line and no track.
  for (int64_t line = 0; line <= count; ++line) {
    AppendGridLineNames(GridLineNamesAt(tracks.line_names, line), list);
    // The repetition goes after the names of its line and before the track of that line. With
    // tracks 100px and 200px, an insertion point of 1 and a repeated 50px, the text is 100px, then
    // the repeat of 50px, then 200px.
    if (tracks.repeat != runtime_base::GridTrackList::kNoRepeat && line == tracks.insertion_point) {
      auto* repeat = MakeStyleValue<GridAutoRepeatValue>(
          tracks.repeat == runtime_base::GridTrackList::kAutoFit ? kKeywordAutoFit
                                                                 : kKeywordAutoFill);
      int64_t repeat_count = static_cast<int64_t>(tracks.repeat_tracks.size());
      // The same walk over lines and tracks, now inside the repetition. It has its own line names,
      // counted from 0, and they go into the repeat value and not into the outer list.
      for (int64_t i = 0; i <= repeat_count; ++i) {
        AppendGridLineNames(GridLineNamesAt(tracks.repeat_line_names, i), repeat);
        if (i < repeat_count) repeat->Append(TrackSizeEntryValue(tracks.repeat_tracks[i], style));
      }
      list->Append(repeat);
      // Names given after the repetition are kept apart from those of the repetition's last line.
      // Inside it they would be read as part of every repeated pattern.
      AppendGridLineNames(&tracks.names_after_repeat, list);
    }
    if (line < count) list->Append(TrackSizeEntryValue(tracks.tracks[line], style));
  }
  return list;
}

void AppendNames(const std::vector<std::string>* names, std::vector<std::string>* out) {
  if (names != nullptr) out->insert(out->end(), names->begin(), names->end());
}

// Appends the names of line `index` of `map`, if it has any.
void LineNamesAtIndex(const runtime_base::OrderedNamedLinesMap& map, int64_t index,
                      std::vector<std::string>* names) {
  AppendNames(GridLineNamesAt(map, index), names);
}

// The names of used line `line` once the automatic repetition made `repeated` tracks: the
// repetition's first line joins the line before it, each further repetition starts with the
// names of the previous one's last line, and the explicit lines after it move along.
std::vector<std::string> LineNamesForTrack(const runtime_base::GridTrackList& tracks, int64_t line,
                                           int64_t repeated) {
  std::vector<std::string> names;
  int64_t start = tracks.insertion_point;
  int64_t period = static_cast<int64_t>(tracks.repeat_tracks.size());
  // Without a repetition, or ahead of it, used lines and specified lines have the same numbers.
  // The test for an empty period also keeps the remainders below from dividing by 0.
  if (tracks.repeat == runtime_base::GridTrackList::kNoRepeat || period == 0 || line < start) {
    LineNamesAtIndex(tracks.line_names, line, &names);
    return names;
  }
  if (line > start + repeated) {
    LineNamesAtIndex(tracks.line_names, line - repeated, &names);
    return names;
  }
  if (line == start) LineNamesAtIndex(tracks.line_names, start, &names);
  int64_t offset = line - start;
  if (offset > 0 && offset % period == 0) {
    LineNamesAtIndex(tracks.repeat_line_names, period, &names);
  } else if (offset > 0) {
    LineNamesAtIndex(tracks.repeat_line_names, offset % period, &names);
  }
  // The final line of the repetition takes the names written after it and does not start another
  // round. When nothing was repeated this is also the start line, which then has its own names and
  // the ones after the repetition.
  if (line == start + repeated) {
    AppendNames(&tracks.names_after_repeat, &names);
  } else if (offset % period == 0) {
    LineNamesAtIndex(tracks.repeat_line_names, 0, &names);
  }
  return names;
}

// The tracks a track container laid out: each used size in pixels with the names of the lines
// around it.
const StyleValue* UsedGridTrackListValue(const runtime_base::GridTrackList& tracks,
                                         const std::vector<SubpixelLength>& sizes, int64_t repeated,
                                         const ComputedStyle& style) {
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  int64_t count = static_cast<int64_t>(sizes.size());
  // Lines again outnumber tracks by one. The sizes already contain the repeated tracks one by one,
  // so the text has no repeat function in it, just pixels with the names that fall on each used
  // line.
  for (int64_t line = 0; line <= count; ++line) {
    std::vector<std::string> names = LineNamesForTrack(tracks, line, repeated);
    AppendGridLineNames(&names, list);
    if (line < count) list->Append(LayoutPixels(sizes[line], style));
  }
  return list;
}

const StyleValue* TrackListValue(const runtime_base::GridTrackList& tracks, bool columns,
                                 const ComputedStyle& style, const ComputedValueContext& context) {
  // This comes before layout is asked, so a grid without explicit tracks reads none even when
  // layout has made some of its own.
  if (tracks.empty()) return Keyword(kKeywordNone);
  const ComputedValueLayout* layout = context.layout;
  std::vector<SubpixelLength> sizes;
  int64_t repeated = 0;
  // Used sizes exist for a track container that can report them. For any other node, or without
  // layout, the list is written as the style gives it, with percentages, factors and the
  // repetition intact.
  if (layout != nullptr && layout->IsOfKind(ComputedValueLayout::kTrackContainerKind) &&
      layout->UsedTrackSizes(columns, &sizes, &repeated)) {
    // A negative count is treated as no repeated tracks, because LineNamesForTrack adds and
    // subtracts the count to move between used and specified lines.
    return UsedGridTrackListValue(tracks, sizes, std::max<int64_t>(repeated, 0), style);
  }
  return GridTrackListValue(tracks, style);
}

const StyleValue* PlacementValue(const runtime_base::GridLinePlacement& placement) {
  using runtime_base::GridLinePlacement;
  // Auto and a name alone are returned as single values. The other kinds build a list of the
  // number and an optional name, with span in front for that kind: a span of 2 with the name main
  // reads span 2 main.
  if (placement.kind == GridLinePlacement::kAuto) return Keyword(kKeywordAuto);
  if (placement.kind == GridLinePlacement::kName) return CustomIdent(placement.name);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (placement.kind == GridLinePlacement::kSpan) list->Append(Keyword(kKeywordSpan));
  list->Append(Pool().CreateNumeric(placement.integer, kUnitNumber));
  if (!placement.name.empty()) list->Append(CustomIdent(placement.name));
  return list;
}

const StyleValue* GridAutoFlowValue(uint8_t flow) {
  using runtime_base::GridData;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // The direction is written even when it is row, so dense packing by rows reads row dense and the
  // initial flow reads row.
  list->Append(Keyword((flow & GridData::kFlowColumn) ? kKeywordColumn : kKeywordRow));
  if (flow & GridData::kFlowDense) list->Append(Keyword(kKeywordDense));
  return list;
}

const StyleValue* GridAreasValue(const runtime_base::GridData& grid) {
  // The counts are cast to unsigned numbers at the end, where a negative one would turn into a
  // huge grid, so anything that is not positive is answered with none here.
  if (grid.areas.empty() || grid.area_rows <= 0 || grid.area_columns <= 0) {
    return Keyword(kKeywordNone);
  }
  NamedGridAreaMap areas;
  for (const runtime_base::GridArea& area : grid.areas) {
    RefString name;
    MakeRefStringFromUtf8(&name, area.name.data(), area.name.size());
    areas.Add(name, GridCellRect{{area.column_start, area.column_end, true},
                                 {area.row_start, area.row_end, true}});
  }
  return CreateAreasValue(areas, static_cast<uint64_t>(grid.area_rows),
                          static_cast<uint64_t>(grid.area_columns));
}

// The two template properties alone depend on layout, so the context goes no further than those.
// An id without a case gives null.
const StyleValue* GridValue(int32_t property, const ComputedStyle& style,
                            const ComputedValueContext& context) {
  const runtime_base::GridData& grid = *style.extra().grid;
  switch (property) {
    case kPropertyGridTemplateRows:
      return TrackListValue(grid.rows, false, style, context);
    case kPropertyGridTemplateColumns:
      return TrackListValue(grid.columns, true, style, context);
    case kPropertyGridAutoRows:
      return TrackSizeListValue(grid.auto_rows, style);
    case kPropertyGridAutoColumns:
      return TrackSizeListValue(grid.auto_columns, style);
    case kPropertyGridAutoFlow:
      return GridAutoFlowValue(grid.flow);
    case kPropertyGridTemplateAreas:
      return GridAreasValue(grid);
    case kPropertyGridRowStart:
      return PlacementValue(grid.row_start);
    case kPropertyGridRowEnd:
      return PlacementValue(grid.row_end);
    case kPropertyGridColumnStart:
      return PlacementValue(grid.column_start);
    case kPropertyGridColumnEnd:
      return PlacementValue(grid.column_end);
    default:
      return nullptr;
  }
}

// --- Nine-part edge images ---

const StyleValue* ImageLengthValue(const runtime_base::ImageSide& length,
                                   const ComputedStyle& style) {
  // Kind 1 is a plain number, written without a unit and without touching the zoom. Any other kind
  // is read as a length, which may also be auto.
  if (length.kind == 1) return Pool().CreateNumeric(length.number, kUnitNumber);
  return StyleValueFromLength(length.length, style);
}

// Boxes are stored left, right, top, bottom and written top, right, bottom, left with the
// fewest distinct value objects.
const StyleValue* ImageLengthBoxValue(const runtime_base::ImageSideQuad& box,
                                      const ComputedStyle& style) {
  const runtime_base::ImageSide& left = box[runtime_base::kLeftSide];
  const runtime_base::ImageSide& right = box[runtime_base::kRightSide];
  const runtime_base::ImageSide& top = box[runtime_base::kTopSide];
  const runtime_base::ImageSide& bottom = box[runtime_base::kBottomSide];
  // The stored sides are compared, not the finished values, so a value object is built just when
  // it is needed. Four equal sides share one object in all four places.
  const StyleValue* top_value = ImageLengthValue(top, style);
  if (top == right && top == bottom && top == left) {
    return CreateQuadValue(1, top_value, top_value, top_value, top_value);
  }
  const StyleValue* right_value = ImageLengthValue(right, style);
  // With top and bottom at 10 and left and right at 20, two objects are made and each is used
  // twice.
  if (bottom == top && left == right) {
    return CreateQuadValue(1, top_value, right_value, top_value, right_value);
  }
  const StyleValue* bottom_value = ImageLengthValue(bottom, style);
  const StyleValue* left_value = left == right ? right_value : ImageLengthValue(left, style);
  return CreateQuadValue(1, top_value, right_value, bottom_value, left_value);
}

const StyleValue* ImageSliceValueOf(const runtime_base::EdgeImageData& image) {
  // A slice is a number or a percentage and has no pixel unit, so the zoom is not divided out,
  // unlike for the widths and outsets.
  auto slice = [&](int side) -> const StyleValue* {
    const Length& length = image.slices[side];
    bool relative = length.IsPercent() || length.IsCalculated();
    return Pool().CreateNumeric(length.Value(), relative ? kUnitPercentage : kUnitNumber);
  };
  const runtime_base::LengthEdges& slices = image.slices;
  const Length& left = slices[runtime_base::kLeftSide];
  const Length& right = slices[runtime_base::kRightSide];
  const Length& top = slices[runtime_base::kTopSide];
  const Length& bottom = slices[runtime_base::kBottomSide];
  const StyleValue* top_value = slice(runtime_base::kTopSide);
  const StyleValue* quad;
  // The sharing follows the same steps as in ImageLengthBoxValue: one object for four equal sides,
  // two when opposite sides agree, three when just left and right do, else four.
  if (top == right && top == bottom && top == left) {
    quad = CreateQuadValue(1, top_value, top_value, top_value, top_value);
  } else {
    const StyleValue* right_value = slice(runtime_base::kRightSide);
    if (bottom == top && left == right) {
      quad = CreateQuadValue(1, top_value, right_value, top_value, right_value);
    } else {
      quad = CreateQuadValue(1, top_value, right_value, slice(runtime_base::kBottomSide),
                             left == right ? right_value : slice(runtime_base::kLeftSide));
    }
  }
  // Bit 0 of the flags is the fill option. The bits above it hold the two repeat rules, which
  // EdgeRepeatValue reads.
  return CreateImageSliceValue(quad, (image.flags & 1) != 0);
}

const StyleValue* EdgeRepeatValue(const runtime_base::EdgeImageData& image) {
  static constexpr int32_t kRepeats[] = {kKeywordStretch, kKeywordRound, kKeywordSpace,
                                         kKeywordRepeat};
  // The first rule sits in bits 1 and 2, the second in bits 3 and 4. Flags of 0x18 give 0 and 3
  // and read stretch repeat.
  return CreatePairValue(Keyword(kRepeats[(image.flags >> 1) & 3]),
                         Keyword(kRepeats[(image.flags >> 3) & 3]), 0);
}

// The initial edge images: no image, stretched; slices of 100%, widths of 1 and outsets of 0
// for a border image; slices of 0 with fill, automatic widths and outsets of 0 for a mask box
// image.
runtime_base::EdgeImageData* MakeInitialEdgeImage(bool mask) {
  // The caller owns the new object. EdgeImageRecord makes one of each kind and keeps it for as
  // long as the program runs.
  auto* image = new runtime_base::EdgeImageData();
  runtime_base::ResetEdgeImageToInitial(image, mask);
  return image;
}

// A style without an edge image record reads as the initial edge image.
const runtime_base::EdgeImageData& EdgeImageRecord(
    const runtime_base::StyleGroupRef<runtime_base::EdgeImageData>& image, bool mask) {
  // Built once, on the first call, and not deleted, so the references returned below stay valid
  // however long a caller holds them.
  static const runtime_base::EdgeImageData* const initial_border = MakeInitialEdgeImage(false);
  static const runtime_base::EdgeImageData* const initial_mask = MakeInitialEdgeImage(true);
  return image ? *image : mask ? *initial_mask : *initial_border;
}

const StyleValue* ComputedImageValue(const runtime_base::StyleImage* slot);

// The whole edge image: none without an image, else its source, its slices / widths / outsets
// and its repeat rules.
const StyleValue* EdgeImageValue(const runtime_base::EdgeImageData& image,
                                 const ComputedStyle& style) {
  // The image decides for the whole value. Without one the slices, widths, outsets and repeat
  // rules are not written even if the style holds some.
  const StyleValue* source = ComputedImageValue(image.image());
  if (source == nullptr) return Keyword(kKeywordNone);
  // Slices, widths and outsets are one item of the outer list, held together by slashes, so the
  // text is the source, then slice / width / outset, then the repeat rules.
  StyleValueList* sizes = StyleValueList::Create(kSlashSeparator);
  sizes->Append(ImageSliceValueOf(image));
  sizes->Append(ImageLengthBoxValue(image.widths, style));
  sizes->Append(ImageLengthBoxValue(image.outsets, style));
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(source);
  list->Append(sizes);
  list->Append(EdgeRepeatValue(image));
  return list;
}

// The cursor: its keyword alone, or its images with their hot spots and then the keyword, comma
// separated.
const StyleValue* CursorValue(const ComputedStyle& style) {
  // The table entry is used without a test, so the cursor property has to stay in the keyword
  // field table.
  const KeywordField& field = *KeywordFieldFor(kPropertyCursor);
  const StyleValue* keyword = Keyword(field.KeywordOf(ReadKeywordField(field, style)));
  const auto& images = style.inherited_extra().cursor_images;
  if (!images || images->entries.empty()) return keyword;
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  for (const runtime_base::CursorImageEntry& entry : images->entries) {
    const StyleValue* image = ComputedImageValue(entry.image);
    // An image without a value is passed over instead of voiding the list. The keyword goes in
    // after the loop in any case, as the fallback that a cursor list ends with.
    if (image == nullptr) continue;
    list->Append(CreateTaggedValue(image, entry.hot_spot_x, entry.hot_spot_y, entry.has_hot_spot));
  }
  list->Append(keyword);
  return list;
}

// The reflection: none, or its side, its offset and its mask when the mask has an image.
const StyleValue* BoxReflectValue(const ComputedStyle& style) {
  using runtime_base::ReflectionSpec;
  const ReflectionSpec* reflect = style.extra().box_reflect.get();
  if (reflect == nullptr) return Keyword(kKeywordNone);
  static constexpr int32_t kDirections[4] = {kKeywordBelow, kKeywordAbove, kKeywordLeft,
                                             kKeywordRight};
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // The mask keeps the index within the four directions. Direction 0 with an offset of 0 and no
  // mask reads below 0px.
  list->Append(Keyword(kDirections[reflect->direction & 3]));
  list->Append(StyleValueFromLength(reflect->offset, style));
  // A mask record can exist without an image. Writing it would add the word none behind the
  // offset, so it is left out.
  if (reflect->mask && reflect->mask->image() != nullptr) {
    list->Append(EdgeImageValue(*reflect->mask, style));
  }
  return list;
}

// Parts of an edge image; `part` names the border-image longhand.
const StyleValue* EdgeImagePartValue(int32_t part, const runtime_base::EdgeImageData& image,
                                     const ComputedStyle& style) {
  // Any part without a case is read as the source. The mask box image comes through here as well,
  // with its ids already changed to those of the border image.
  switch (part) {
    case kPropertyBorderImageOutset:
      return ImageLengthBoxValue(image.outsets, style);
    case kPropertyBorderImageRepeat:
      return EdgeRepeatValue(image);
    case kPropertyBorderImageSlice:
      return ImageSliceValueOf(image);
    case kPropertyBorderImageWidth:
      return ImageLengthBoxValue(image.widths, style);
    default: {
      const StyleValue* source = ComputedImageValue(image.image());
      return source != nullptr ? source : Keyword(kKeywordNone);
    }
  }
}

// --- Paints ---

// A fill or stroke paint: none, a colour, or the current colour (read as the style's colour).
const StyleValue* PaintValue(const runtime_base::PaintRecord& paint, const ComputedStyle& style) {
  switch (paint.kind) {
    case 0:
      return Keyword(kKeywordNone);
    case 1:
      return ColorValue(paint.color);
    case 2:
      return ColorValue(style.font().color);
    default:
      // FIXME: paint server references read once paints record them.
      return nullptr;
  }
}

// Path data: none for no path, else path() of its commands.
const StyleValue* PathValue(const runtime_base::PathDataRef& path) {
  if (!path) return Keyword(kKeywordNone);
  // The path data stays shared with the style. A reference is taken for the new value before the
  // raw pointer is handed over, so the value does not depend on the style staying alive.
  runtime_base::PathData::Retain(path.get());
  return MakeStyleValue<ByteStreamStyleValue>(path.get());
}

const StyleValue* NumberValue(float number) { return Pool().CreateNumeric(number, kUnitNumber); }

// A length that zoom does not scale (it applies in the drawing's own units): a fixed length as
// pixels as stored.
const StyleValue* UnzoomedLengthValue(const Length& length, const ComputedStyle& style) {
  // A fixed 10 reads 10px at any zoom here, where StyleValueFromLength would give 5px at zoom 2.
  if (length.type() == LengthType::kFixed) {
    return Pool().CreateNumeric(length.Value(), kUnitPixels);
  }
  return StyleValueFromLength(length, style);
}

// --- Fonts ---

const StyleValue* FontEnumKeywordValue(const ComputedStyle& style) {
  // The capitals take three bits starting at bit 6. Codes 1 to 6 map to consecutive keyword ids
  // beginning at small-caps, so code 3 is small-caps + 2, and code 7 has no value.
  uint32_t caps = (style.FontDescription().bits_a >> 6) & 7;
  if (caps == 0) return Keyword(kKeywordNormal);
  return caps <= 6 ? Keyword(kKeywordSmallCaps + static_cast<int32_t>(caps) - 1) : nullptr;
}

// Ligatures: four two-bit fields (common, discretionary, historical, contextual), 1 meaning the
// "no-" form.
const StyleValue* FontKeywordSetA(const ComputedStyle& style) {
  // The shift brings the four fields down to bit 0, the common ligatures lowest. In each field 0
  // means nothing was said and leaves the words out.
  uint32_t bits = style.FontDescription().bits_a >> 23;
  uint32_t fields[4] = {bits & 3, (bits >> 2) & 3, (bits >> 4) & 3, (bits >> 6) & 3};
  if ((fields[0] | fields[1] | fields[2] | fields[3]) == 0) return Keyword(kKeywordNormal);
  // All four turned off has its own word, none, which FontVariantShorthandValue looks for. It must
  // be tested before the list is built, or the four words would be spelled out here.
  if (fields[0] == 1 && fields[1] == 1 && fields[2] == 1 && fields[3] == 1) {
    return Keyword(kKeywordNone);
  }
  static constexpr int32_t kOn[4] = {kKeywordCommonLigatures, kKeywordDiscretionaryLigatures,
                                     kKeywordHistoricalLigatures, kKeywordContextual};
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (int i = 0; i < 4; ++i) {
    if (fields[i] == 0) continue;
    // The no- keyword is taken as the id right after the positive one, so each pair must stay
    // adjacent in that order. The fields 1, 0, 0, 2 read no-common-ligatures contextual.
    list->Append(Keyword(fields[i] == 1 ? kOn[i] + 1 : kOn[i]));
  }
  return list;
}

const StyleValue* FontKeywordSetB(const ComputedStyle& style) {
  // Eight bits from bit 14: figures, spacing and fractions take two bits each, then one bit for
  // ordinal and one for the slashed zero. A value of 0x49 has figures 1, spacing 2 and the ordinal
  // bit and reads lining-nums tabular-nums ordinal.
  uint32_t bits = (style.FontDescription().bits_b >> 14) & 0xFF;
  if (bits == 0) return Keyword(kKeywordNormal);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (bits & 3) list->Append(Keyword((bits & 3) == 1 ? kKeywordLiningNums : kKeywordOldstyleNums));
  if ((bits >> 2) & 3) {
    list->Append(Keyword(((bits >> 2) & 3) == 1 ? kKeywordProportionalNums : kKeywordTabularNums));
  }
  if ((bits >> 4) & 3) {
    list->Append(
        Keyword(((bits >> 4) & 3) == 1 ? kKeywordDiagonalFractions : kKeywordStackedFractions));
  }
  if (bits & (1u << 6)) list->Append(Keyword(kKeywordOrdinal));
  if (bits & (1u << 7)) list->Append(Keyword(kKeywordSlashedZero));
  return list;
}

// Feature settings ("normal" without any) as tag and value pairs in their order; variation
// settings likewise with number values.
const StyleValue* FontSettingsValue(const runtime_base::FontSettingListRef& settings,
                                    bool variations) {
  if (!settings || settings->entries().empty()) return Keyword(kKeywordNormal);
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  for (const runtime_base::FontSetting& setting : settings->entries()) {
    InternedString tag = InternedText(setting.tag);
    // Both settings share one record type and differ in what their number may be: a variation axis
    // takes fractions, a feature takes a whole number.
    if (variations) {
      list->Append(MakeStyleValue<FontVariationValue>(tag, static_cast<float>(setting.value)));
    } else {
      list->Append(MakeStyleValue<FontFeatureValue>(tag, static_cast<int32_t>(setting.value)));
    }
  }
  return list;
}

const StyleValue* FontLocaleValue(const ComputedStyle& style) {
  // No locale record and a record with empty text both read auto. A real locale is written as a
  // string, not as an identifier.
  if (!style.FontDescription().aux || style.FontDescription().aux->text().empty()) {
    return Keyword(kKeywordAuto);
  }
  const std::string& locale = style.FontDescription().aux->text();
  RefString text;
  MakeRefStringFromUtf8(&text, locale.data(), locale.size());
  return MakeStyleValue<StringStyleValue>(text);
}

const StyleValue* StringValue16(const std::u16string& text) {
  return MakeStyleValue<StringStyleValue>(
      MakeRefString16(text.data(), static_cast<uint32_t>(text.size())));
}

const StyleValue* CounterNameValue(const std::string& name) {
  RefString text;
  MakeRefStringFromUtf8(&text, name.data(), name.size());
  return MakeStyleValue<CustomIdentStyleValue>(InternedString(text));
}

// The value of an image a style holds: a fetched image as the url it was fetched from, a
// generated or pending one as the value it stands for.
const StyleValue* ComputedImageValue(const runtime_base::StyleImage* slot) {
  // Null stands for no image. Callers either put none in its place or leave the image out of their
  // list, depending on whether the property has to show something there.
  if (slot == nullptr) return nullptr;
  const ComputedImage& image = *ComputedImageOfSlot(slot);
  if (const StyleImage* fetched = image.AsStyleImage()) {
    // The stored address is converted to UTF-8 for the URL parser. The fetched image goes along
    // with it, so the value refers to the image the style already holds.
    return ImageStyleValue::CreateFromUrl(
        runtime_base::ParsedUrl(RefStringToUtf8(fetched->Url().string())), fetched);
  }
  return ValueOfComputedImage(image);
}

// Generated content: normal without a list, none for an empty one; else one value per item
// (strings, counter functions, quote keywords; no-open-quote by its name).
const StyleValue* ContentListValue(const ComputedStyle& style) {
  const runtime_base::ContentList* content = style.extra().content.get();
  // On the content-generating pseudo-elements (before and after) normal content is none.
  if (content == nullptr) {
    const uint32_t kind = PseudoKind(style);
    return Keyword(kind == 3 || kind == 4 ? kKeywordNone : kKeywordNormal);
  }
  if (content->items.empty()) return Keyword(kKeywordNone);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (const runtime_base::ContentItem& item : content->items) {
    switch (item.kind) {
      case runtime_base::ContentItem::kText:
        list->Append(StringValue16(item.text));
        break;
      case runtime_base::ContentItem::kCounter: {
        // The list style is stored as a code of list-style-type, so that property's table
        // translates it. A code without a keyword is written as decimal, and the counter always
        // has a style to show.
        const int32_t keyword = KeywordFieldFor(kPropertyListStyleType)
                                    ->KeywordOf(static_cast<uint32_t>(item.list_style));
        // The text of the item has a second use here: for a counter it is the separator, and just
        // when the flag says there is one. Otherwise null is passed and the value stands for a
        // single counter.
        list->Append(CreateCounterValue(CounterNameValue(item.counter_name),
                                        Keyword(keyword != 0 ? keyword : kKeywordDecimal),
                                        item.has_separator ? StringValue16(item.text) : nullptr));
        break;
      }
      case runtime_base::ContentItem::kQuote:
        switch (item.quote) {
          case runtime_base::ContentItem::kCloseQuote:
            list->Append(Keyword(kKeywordCloseQuote));
            break;
          case runtime_base::ContentItem::kNoOpenQuote:
            list->Append(MakeStyleValue<CustomIdentStyleValue>(InternedString("no-open-quote")));
            break;
          case runtime_base::ContentItem::kNoCloseQuote:
            list->Append(Keyword(kKeywordNoCloseQuote));
            break;
          default:
            list->Append(Keyword(kKeywordOpenQuote));
            break;
        }
        break;
      case runtime_base::ContentItem::kImage:
        // An image that has no value is left out, and the items around it are still written.
        if (const StyleValue* image =
                ComputedImageValue(static_cast<const runtime_base::StyleImage*>(item.image))) {
          list->Append(image);
        }
        break;
    }
  }
  return list;
}

// counter-reset or counter-increment: each counter the style names for it with its value, none
// when it names none.
const StyleValue* CounterListValue(const ComputedStyle& style, bool reset) {
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (const runtime_base::CounterDirectiveList* counters = style.extra().counters.get()) {
    for (const runtime_base::CounterDirective& directive : counters->directives) {
      // One directive can carry a reset and an increment for the same counter, so each property
      // picks the directives that have its own half. A counter that is just incremented does not
      // show up under counter-reset.
      if (!(reset ? directive.has_reset : directive.has_increment)) continue;
      // Name and number are two neighbouring items of one flat list, so two counters read chapter
      // 1 section 0 with no separator between the pairs.
      list->Append(CounterNameValue(directive.name));
      list->Append(
          Pool().CreateNumeric(reset ? directive.reset : directive.increment, kUnitInteger));
    }
  }
  // Tested after the loop and not before it, because a record may hold directives that all belong
  // to the other property.
  if (list->size() == 0) return Keyword(kKeywordNone);
  return list;
}

// quotes: no value while the style keeps the initial marks, none for no pairs, else the strings.
const StyleValue* QuotesValue(const ComputedStyle& style) {
  const runtime_base::QuoteList* quotes = style.inherited_extra().quotes.get();
  if (quotes == nullptr) return nullptr;
  // An empty list of pairs was set on purpose and reads none, which is why it is kept apart from
  // the missing list above, where there is no value at all.
  if (quotes->pairs.empty()) return Keyword(kKeywordNone);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (const auto& [open, close] : quotes->pairs) {
    list->Append(StringValue16(open));
    list->Append(StringValue16(close));
  }
  return list;
}

// Null and values of another class count as not being the keyword, so callers can test a result
// without checking it first.
bool IsKeywordValue(const StyleValue* value, int32_t keyword) {
  return value != nullptr && value->IsA(StyleValueClass::kIdentifier) &&
         To<IdentifierStyleValue>(*value).keyword() == keyword;
}

}  // namespace

namespace {

// Declared here because the shorthands call it for their longhands while it calls them for the
// shorthands. The recursion ends because a longhand has a case of its own or goes to the stored
// value.
const StyleValue* ValueWithContext(int32_t property, const ComputedStyle& style,
                                   const ComputedValueContext& context);

// --- Shorthands, assembled from their longhands ---

const StyleValue* LonghandsList(int32_t shorthand, ListSeparator separator,
                                const ComputedStyle& style, const ComputedValueContext& context) {
  // Longhands are written in the order of the table, with nothing left out, even those at their
  // initial values. They see the same context, so a shorthand reports used sizes wherever its
  // longhands do.
  LonghandList longhands = ShorthandLonghands(shorthand);
  StyleValueList* list = StyleValueList::Create(separator);
  for (uint32_t i = 0; i < longhands.count; ++i) {
    const StyleValue* value = ValueWithContext(longhands.longhands[i], style, context);
    // A longhand without a conversion yet leaves the shorthand without one.
    if (value == nullptr) return nullptr;
    list->Append(value);
  }
  return list;
}

bool Alike(const StyleValue* a, const StyleValue* b) { return StyleValue::MembersEqual(a, b); }

// Four sides (top, right, bottom, left), written with the fewest values that say the same.
const StyleValue* BoxShorthandValue(int32_t shorthand, const ComputedStyle& style,
                                    const ComputedValueContext& context) {
  // The loop takes exactly four longhands in the order top, right, bottom, left. A shorthand with
  // fewer, or in another order, must not be sent here.
  LonghandList longhands = ShorthandLonghands(shorthand);
  const StyleValue* sides[4];
  for (int i = 0; i < 4; ++i) {
    sides[i] = ValueWithContext(longhands.longhands[i], style, context);
    if (sides[i] == nullptr) return nullptr;
  }
  // Each value that is needed makes the ones before it needed, because the position tells the
  // sides apart. Sides 1, 2, 1, 2 read 1 2; sides 1, 2, 3, 2 read 1 2 3; and sides 1, 1, 1, 5 need
  // all four, although the first three agree.
  bool fourth_alike = Alike(sides[1], sides[3]);
  bool need_third = !(Alike(sides[0], sides[2]) && fourth_alike);
  bool need_second = !Alike(sides[0], sides[1]) || need_third;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(sides[0]);
  if (need_second) list->Append(sides[1]);
  if (need_third) list->Append(sides[2]);
  if (!fourth_alike) list->Append(sides[3]);
  return list;
}

// The border: the top border's value when every side says the same.
const StyleValue* BorderShorthandValue(const ComputedStyle& style,
                                       const ComputedValueContext& context) {
  // There is no way to write four different borders in one border value, so a side that differs,
  // or has no value, leaves the shorthand without one. The sides are themselves shorthands and are
  // read through ValueWithContext.
  const StyleValue* top = ValueWithContext(kPropertyBorderTop, style, context);
  if (top == nullptr) return nullptr;
  for (int32_t side : {kPropertyBorderRight, kPropertyBorderBottom, kPropertyBorderLeft}) {
    const StyleValue* value = ValueWithContext(side, style, context);
    if (value == nullptr || !Alike(value, top)) return nullptr;
  }
  return top;
}

// The corners in the order top-left, top-right, bottom-right, bottom-left, horizontal radii
// then (when they differ) vertical ones after a slash.
const StyleValue* CornerShorthandValue(const ComputedStyle& style) {
  const runtime_base::LengthPair* corners = style.box().edges.corners;
  // Run twice, once for the horizontal radii and once for the vertical ones. Each side of the
  // slash is shortened by itself, so one may have a single value while the other has four.
  auto side_list = [&](bool second) -> StyleValueList* {
    auto component = [&](int i) -> const Length& {
      return second ? corners[i].second : corners[i].first;
    };
    // Storage order: top-left, top-right, bottom-left, bottom-right.
    const Length& c1 = component(0);
    const Length& c2 = component(1);
    const Length& c3 = component(2);
    const Length& c4 = component(3);
    // In writing order the fourth value, bottom-left, may be dropped when it equals top-right, the
    // third, bottom-right, when it equals top-left, and the second when it equals the first.
    // Top-left and bottom-right at 10 with the other two at 20 read 10px 20px.
    bool a = !(c2 == c3);
    bool need3 = a || !(c4 == c1);
    bool need2 = need3 || !(c2 == c1);
    StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
    list->Append(CornerComponent(c1, style));
    if (need2) list->Append(CornerComponent(c2, style));
    if (need3) list->Append(CornerComponent(c4, style));
    if (a) list->Append(CornerComponent(c3, style));
    return list;
  };
  StyleValueList* horizontal = side_list(false);
  StyleValueList* vertical = side_list(true);
  // Radii without a value were appended as null, so both lists are searched before they are
  // compared and used.
  for (uint32_t i = 0; i < horizontal->size(); ++i) {
    if (horizontal->item(i) == nullptr) return nullptr;
  }
  for (uint32_t i = 0; i < vertical->size(); ++i) {
    if (vertical->item(i) == nullptr) return nullptr;
  }
  StyleValueList* result = StyleValueList::Create(kSlashSeparator);
  result->Append(horizontal);
  // The vertical list is written just when it differs, so corners with equal radii read 10px and
  // not 10px / 10px.
  if (!StyleValue::Equals(*horizontal, *vertical)) result->Append(vertical);
  return result;
}

// The font shorthand: only when the variant longhands it cannot say hold their defaults.
const StyleValue* FontShorthandValue(const ComputedStyle& style,
                                     const ComputedValueContext& context) {
  // Font has no words for ligatures and numeric forms, so a style that sets them cannot be written
  // as font without losing them, and null says so.
  if (!IsKeywordValue(FontKeywordSetA(style), kKeywordNormal) ||
      !IsKeywordValue(FontKeywordSetB(style), kKeywordNormal)) {
    return nullptr;
  }
  const StyleValue* caps = FontEnumKeywordValue(style);
  // Of the capitals the shorthand can express normal and small-caps. Any other form, or a code
  // without a keyword, leaves it without a value.
  if (!IsKeywordValue(caps, kKeywordNormal) && !IsKeywordValue(caps, kKeywordSmallCaps)) {
    return nullptr;
  }
  const StyleValue* parts[] = {ValueWithContext(kPropertyFontStyle, style, context), caps,
                               ValueWithContext(kPropertyFontWeight, style, context),
                               ValueWithContext(kPropertyFontStretch, style, context)};
  StyleValueList* size = StyleValueList::Create(kSlashSeparator);
  size->Append(PixelsValue(style.FontSize(), style));
  // This may append null. The size list is not used until the test further down has looked at that
  // item, so the order of the test and the final appends matters.
  size->Append(ValueWithContext(kPropertyLineHeight, style, context));
  const StyleValue* family = ValueWithContext(kPropertyFontFamily, style, context);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // The four words come first, then the size with the line height behind a slash, then the
  // families. All four are written even when they are normal.
  for (const StyleValue* part : parts) {
    if (part == nullptr) return nullptr;
    list->Append(part);
  }
  if (size->item(1) == nullptr || family == nullptr) return nullptr;
  list->Append(size);
  list->Append(family);
  return list;
}

// The variant shorthand: normal, none, or the non-default variants.
const StyleValue* FontVariantShorthandValue(const ComputedStyle& style,
                                            const ComputedValueContext& context) {
  LonghandList longhands = ShorthandLonghands(kPropertyFontVariant);
  const StyleValue* values[3] = {};
  // The first flag stays true while everything is normal, the second while the ligatures are none
  // and the rest is normal. Neither can be decided until all longhands have been read.
  bool all_normal = true;
  bool none_ligatures_only = true;
  for (uint32_t i = 0; i < longhands.count && i < 3; ++i) {
    values[i] = ValueWithContext(longhands.longhands[i], style, context);
    if (values[i] == nullptr) return nullptr;
    bool normal = IsKeywordValue(values[i], kKeywordNormal);
    if (!normal) all_normal = false;
    if (longhands.longhands[i] == kPropertyFontVariantLigatures) {
      if (!IsKeywordValue(values[i], kKeywordNone)) none_ligatures_only = false;
    } else if (!normal) {
      none_ligatures_only = false;
    }
  }
  if (all_normal) return Keyword(kKeywordNormal);
  if (none_ligatures_only) return Keyword(kKeywordNone);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (uint32_t i = 0; i < longhands.count && i < 3; ++i) {
    // Normal longhands are dropped, which cannot empty the list because the case of all normal has
    // returned above.
    if (IsKeywordValue(values[i], kKeywordNormal)) continue;
    if (IsKeywordValue(values[i], kKeywordNone)) {
      // As a value of the shorthand, none stands alone and cannot be followed by other words.
      // Ligatures set to none beside small-caps are therefore spelled out as the four no-
      // keywords, which mean the same.
      StyleValueList* none = StyleValueList::Create(kSpaceSeparator);
      for (int32_t keyword : {kKeywordNoCommonLigatures, kKeywordNoDiscretionaryLigatures,
                              kKeywordNoHistoricalLigatures, kKeywordNoContextual}) {
        none->Append(Keyword(keyword));
      }
      list->Append(none);
      continue;
    }
    list->Append(values[i]);
  }
  return list;
}

// --- Lists per animation, transition and layer ---

const StyleValue* Seconds(double value) { return Pool().CreateNumeric(value, kUnitSeconds); }

const StyleValue* TimingFunctionValue(const runtime_base::StyleTimingFunction& function) {
  using runtime_base::StyleTimingFunction;
  if (function.kind == StyleTimingFunction::kCubicBezier) {
    // The recorded preset decides, not the numbers of the curve. A curve marked custom is written
    // as cubic-bezier() even if its points are those of a preset.
    switch (function.preset) {
      case StyleTimingFunction::kEase:
        return Keyword(kKeywordEase);
      case StyleTimingFunction::kEaseIn:
        return Keyword(kKeywordEaseIn);
      case StyleTimingFunction::kEaseOut:
        return Keyword(kKeywordEaseOut);
      case StyleTimingFunction::kEaseInOut:
        return Keyword(kKeywordEaseInOut);
      case StyleTimingFunction::kCustomCurve:
        return CreateCubicBezierValue(function.x1, function.y1, function.x2, function.y2);
      default:
        return nullptr;
    }
  }
  if (function.kind == StyleTimingFunction::kSteps) {
    // A single step reads as its keyword, never as a function.
    if (function.steps <= 1) {
      return Keyword(function.step_position == StyleTimingFunction::kStepStart ? kKeywordStepStart
                                                                               : kKeywordStepEnd);
    }
    return CreateStepsValue(function.steps, static_cast<int32_t>(function.step_position));
  }
  return Keyword(kKeywordLinear);
}

const StyleValue* CustomIdent(const std::string& name) {
  RefString text;
  MakeRefStringFromUtf8(&text, name.data(), name.size());
  return MakeStyleValue<CustomIdentStyleValue>(InternedString(text));
}

// Entry k of a vector that repeats cyclically; an empty vector beside stored entries is a broken
// record.
template <typename T>
const T& Cyclic(const std::vector<T>& entries, size_t k) {
  // The check comes first because a remainder by an empty size is undefined. With three animations
  // and two durations, animation 2 takes the duration at index 0.
  KILN_CHECK(!entries.empty(), "an animation record vector is empty");
  return entries[k % entries.size()];
}

const StyleValue* IterationCountValue(double count) {
  // An endless animation is stored as infinity, which has no number to write, so it is turned into
  // its keyword before the pool is asked for one.
  if (count == std::numeric_limits<double>::infinity()) return Keyword(kKeywordInfinite);
  return Pool().CreateNumeric(count, kUnitNumber);
}

const StyleValue* DirectionValue(uint8_t direction) {
  static constexpr int32_t kDirections[] = {kKeywordNormal, kKeywordReverse, kKeywordAlternate,
                                            kKeywordAlternateReverse};
  // The mask keeps the stored byte within the four entries. FillModeValue does the same.
  return Keyword(kDirections[direction & 3]);
}

const StyleValue* FillModeValue(uint8_t fill) {
  static constexpr int32_t kFills[] = {kKeywordNone, kKeywordForwards, kKeywordBackwards,
                                       kKeywordBoth};
  return Keyword(kFills[fill & 3]);
}

const StyleValue* PlayStateValue(uint8_t state) {
  return Keyword(state == 0 ? kKeywordRunning : kKeywordPaused);
}

const StyleValue* TransitionPropertyValue(const runtime_base::TransitionProperty& property) {
  switch (property.kind) {
    case runtime_base::TransitionProperty::kNone:
      return Keyword(kKeywordNone);
    case runtime_base::TransitionProperty::kCustomName:
      return CustomIdent(property.name);
    default: {
      // A known property is kept by its id, and its name is copied together with its length. Known
      // and custom names both end up as identifiers, so they print alike.
      StyleNameText name = PropertyNameText(property.property);
      return CustomIdent(std::string(name.characters, name.length));
    }
  }
}

// Writes the entries just as stored, with no repetition to match the number of names; that is done
// by the shorthands alone, through Cyclic. One entry without a value leaves the whole list without
// one.
template <typename T, typename Convert>
const StyleValue* ListOf(const std::vector<T>& entries, Convert convert) {
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  for (const T& entry : entries) {
    const StyleValue* value = convert(entry);
    if (value == nullptr) return nullptr;
    list->Append(value);
  }
  return list;
}

// Gives the initial value the same shape, a comma separated list, that a style with a record has,
// so readers of one longhand need not handle two forms.
const StyleValue* OneItemList(const StyleValue* value) {
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  list->Append(value);
  return list;
}

// transition-property: one member per transition; all without transitions.
const StyleValue* TransitionPropertiesValue(const runtime_base::TransitionDataList* record) {
  if (record == nullptr) return OneItemList(Keyword(kKeywordAll));
  return ListOf(record->properties, TransitionPropertyValue);
}

const StyleValue* DefaultTimingFunction() {
  return TimingFunctionValue(runtime_base::StyleTimingFunction());
}

const StyleValue* AnimationsValue(int32_t property, const ComputedStyle& style) {
  const runtime_base::AnimationDataList* record = style.extra().animations.get();
  // A style without a record has no animations, and each longhand reads its initial value. The
  // longhands come as lists of one; the shorthand comes as one space separated list of all eight
  // values.
  if (record == nullptr) {
    switch (property) {
      case kPropertyAnimationDelay:
      case kPropertyAnimationDuration:
        return OneItemList(Seconds(0));
      case kPropertyAnimationDirection:
        return OneItemList(DirectionValue(0));
      case kPropertyAnimationFillMode:
        return OneItemList(FillModeValue(0));
      case kPropertyAnimationIterationCount:
        return OneItemList(IterationCountValue(1));
      case kPropertyAnimationName:
        return OneItemList(Keyword(kKeywordNone));
      case kPropertyAnimationPlayState:
        return OneItemList(PlayStateValue(0));
      case kPropertyAnimationTimingFunction:
        return OneItemList(DefaultTimingFunction());
      default: {
        StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
        // The duration must come before the delay, since the shorthand takes the first time as the
        // duration and the second as the delay.
        for (const StyleValue* value :
             {Keyword(kKeywordNone), Seconds(0), DefaultTimingFunction(), Seconds(0),
              IterationCountValue(1), DirectionValue(0), FillModeValue(0), PlayStateValue(0)}) {
          list->Append(value);
        }
        return list;
      }
    }
  }
  switch (property) {
    case kPropertyAnimationDelay:
      return ListOf(record->delays, Seconds);
    case kPropertyAnimationDuration:
      return ListOf(record->durations, Seconds);
    case kPropertyAnimationDirection:
      return ListOf(record->directions, DirectionValue);
    case kPropertyAnimationFillMode:
      return ListOf(record->fill_modes, FillModeValue);
    case kPropertyAnimationIterationCount:
      return ListOf(record->iteration_counts, IterationCountValue);
    case kPropertyAnimationName:
      return ListOf(record->names, CustomIdent);
    case kPropertyAnimationPlayState:
      return ListOf(record->play_states, PlayStateValue);
    case kPropertyAnimationTimingFunction:
      return ListOf(record->timing_functions, TimingFunctionValue);
    default: {
      StyleValueList* list = StyleValueList::Create(kCommaSeparator);
      // The names set the number of animations. Longer lists of the other longhands are cut off at
      // that count and shorter ones start over.
      for (size_t k = 0; k < record->names.size(); ++k) {
        // The name comes first and the times keep the order of duration, then delay. The style
        // without a record above uses the same order, and the two should change together.
        const StyleValue* members[] = {CustomIdent(record->names[k]),
                                       Seconds(Cyclic(record->durations, k)),
                                       TimingFunctionValue(Cyclic(record->timing_functions, k)),
                                       Seconds(Cyclic(record->delays, k)),
                                       IterationCountValue(Cyclic(record->iteration_counts, k)),
                                       DirectionValue(Cyclic(record->directions, k)),
                                       FillModeValue(Cyclic(record->fill_modes, k)),
                                       PlayStateValue(Cyclic(record->play_states, k))};
        StyleValueList* animation = StyleValueList::Create(kSpaceSeparator);
        for (const StyleValue* member : members) {
          // A timing function can be without a value. One such member voids the whole shorthand,
          // since leaving it out would read as the initial function.
          if (member == nullptr) return nullptr;
          animation->Append(member);
        }
        list->Append(animation);
      }
      return list;
    }
  }
}

const StyleValue* TransitionsValue(int32_t property, const ComputedStyle& style) {
  const runtime_base::TransitionDataList* record = style.extra().transitions.get();
  // Built like the animations: no record means the initial values, with the word all standing for
  // the property.
  if (record == nullptr) {
    switch (property) {
      case kPropertyTransitionDelay:
      case kPropertyTransitionDuration:
        return OneItemList(Seconds(0));
      case kPropertyTransitionTimingFunction:
        return OneItemList(DefaultTimingFunction());
      case kPropertyTransitionProperty:
        return TransitionPropertiesValue(nullptr);
      default: {
        StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
        for (const StyleValue* value :
             {Keyword(kKeywordAll), Seconds(0), DefaultTimingFunction(), Seconds(0)}) {
          list->Append(value);
        }
        return list;
      }
    }
  }
  switch (property) {
    case kPropertyTransitionDelay:
      return ListOf(record->delays, Seconds);
    case kPropertyTransitionDuration:
      return ListOf(record->durations, Seconds);
    case kPropertyTransitionTimingFunction:
      return ListOf(record->timing_functions, TimingFunctionValue);
    case kPropertyTransitionProperty:
      return TransitionPropertiesValue(record);
    default: {
      StyleValueList* list = StyleValueList::Create(kCommaSeparator);
      // The transitioned properties set the count here, as the names do for animations, and the
      // other lists repeat to fit: three properties with one duration all get that duration.
      for (size_t k = 0; k < record->properties.size(); ++k) {
        const StyleValue* members[] = {TransitionPropertyValue(record->properties[k]),
                                       Seconds(Cyclic(record->durations, k)),
                                       TimingFunctionValue(Cyclic(record->timing_functions, k)),
                                       Seconds(Cyclic(record->delays, k))};
        StyleValueList* transition = StyleValueList::Create(kSpaceSeparator);
        for (const StyleValue* member : members) {
          if (member == nullptr) return nullptr;
          transition->Append(member);
        }
        list->Append(transition);
      }
      return list;
    }
  }
}

const StyleValue* RepeatPairValue(const runtime_base::LayerRecord& layer,
                                  const ComputedStyle& style) {
  const StyleValue* x = LayerValue(kPropertyBackgroundRepeatX, layer, style);
  const StyleValue* y = LayerValue(kPropertyBackgroundRepeatY, layer, style);
  uint32_t a = (layer.bits >> 6) & 7;
  uint32_t b = (layer.bits >> 9) & 7;
  // Equal codes need a single word. Code 0 is repeat and code 1 no-repeat, so 0 with 1 reads
  // repeat-x and 1 with 0 reads repeat-y; any other mix, such as round with space, is written as
  // two words.
  if (a == b) return x;
  if (a == 0 && b == 1) return Keyword(kKeywordRepeatX);
  if (a == 1 && b == 0) return Keyword(kKeywordRepeatY);
  return PairList(x, y);
}

const StyleValue* LayerPositionValue(const runtime_base::LayerRecord& layer,
                                     const ComputedStyle& style) {
  return PairList(StyleValueFromLength(layer.x_position, style),
                  StyleValueFromLength(layer.y_position, style));
}

// One member per layer, from the first layer along the chain.
const StyleValue* PerLayerList(int32_t property, const runtime_base::LayerRecord& first,
                               const ComputedStyle& style) {
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  for (const runtime_base::LayerRecord* layer = &first; layer != nullptr; layer = layer->next()) {
    // The image is treated apart because null has another meaning for it: a layer without an image
    // reads none, while for the other properties null is a missing value that voids the list
    // below.
    if (property == kPropertyBackgroundImage) {
      const StyleValue* image = ComputedImageValue(layer->image);
      list->Append(image != nullptr ? image : Keyword(kKeywordNone));
      continue;
    }
    // Repeat and position are pairs of two fields and have helpers of their own. Everything else
    // goes to LayerValue, which reads ids it does not know as the size.
    const StyleValue* value = property == kPropertyBackgroundRepeat ? RepeatPairValue(*layer, style)
                              : property == kPropertyBackgroundPosition
                                  ? LayerPositionValue(*layer, style)
                                  : LayerValue(property, *layer, style);
    if (value == nullptr) return nullptr;
    list->Append(value);
  }
  return list;
}

// The background: per layer, position and size around a slash; the colour in the last layer.
const StyleValue* BackgroundShorthandValue(const ComputedStyle& style,
                                           const ComputedValueContext& context) {
  StyleValueList* result = StyleValueList::Create(kCommaSeparator);
  for (const runtime_base::LayerRecord* layer = &style.layers().first; layer != nullptr;
       layer = layer->next()) {
    StyleValueList* before = StyleValueList::Create(kSpaceSeparator);
    // The colour belongs to the background as a whole, and the shorthand accepts it in the last
    // layer alone. With one layer, the first is also the last and gets it.
    if (layer->next() == nullptr) {
      before->Append(ValueWithContext(kPropertyBackgroundColor, style, context));
    }
    const StyleValue* image = ComputedImageValue(layer->image);
    before->Append(image != nullptr ? image : Keyword(kKeywordNone));
    before->Append(RepeatPairValue(*layer, style));
    before->Append(LayerValue(kPropertyBackgroundAttachment, *layer, style));
    before->Append(LayerPositionValue(*layer, style));
    // Position and size stand on either side of the slash, so the layer is split at that point. A
    // plain layer reads none repeat scroll 0% 0% / auto padding-box border-box, with the colour in
    // front if it is the last.
    StyleValueList* after = StyleValueList::Create(kSpaceSeparator);
    after->Append(LayerValue(kPropertyBackgroundSize, *layer, style));
    // The origin goes before the clip: when two boxes are written, the first is taken as the
    // origin and the second as the clip.
    after->Append(LayerValue(kPropertyBackgroundOrigin, *layer, style));
    after->Append(LayerValue(kPropertyBackgroundClip, *layer, style));
    StyleValueList* member = StyleValueList::Create(kSlashSeparator);
    member->Append(before);
    member->Append(after);
    result->Append(member);
  }
  return result;
}

const StyleValue* ValueWithContext(int32_t property, const ComputedStyle& style,
                                   const ComputedValueContext& context) {
  using runtime_base::kBottomSide;
  using runtime_base::kLeftSide;
  using runtime_base::kRightSide;
  using runtime_base::kTopSide;
  // Properties that depend on direction and writing mode are turned into physical ones first, so
  // the cases below need to name just the physical sides. This switch is asked before the one in
  // StoredValueForProperty, and a case here takes precedence.
  property = ResolveDirectionAwareProperty(property, style.IsRightToLeft() ? 1 : 0,
                                           style.GetWritingMode());
  switch (property) {
    case kPropertyWidth:
      return SizeValue(true, style, context);
    case kPropertyHeight:
      return SizeValue(false, style, context);
    case kPropertyMinWidth:
      return MinimumSizeValue(style.size().min_width, style, context);
    case kPropertyMinHeight:
      return MinimumSizeValue(style.size().min_height, style, context);
    case kPropertyMarginLeft:
      return MarginValue(kLeftSide, style, context);
    case kPropertyMarginRight:
      return MarginValue(kRightSide, style, context);
    case kPropertyMarginTop:
      return MarginValue(kTopSide, style, context);
    case kPropertyMarginBottom:
      return MarginValue(kBottomSide, style, context);
    case kPropertyPaddingLeft:
      return PaddingValue(kLeftSide, style, context);
    case kPropertyPaddingRight:
      return PaddingValue(kRightSide, style, context);
    case kPropertyPaddingTop:
      return PaddingValue(kTopSide, style, context);
    case kPropertyPaddingBottom:
      return PaddingValue(kBottomSide, style, context);
    case kPropertyLeft:
      return InsetValue(kLeftSide, style, context);
    case kPropertyRight:
      return InsetValue(kRightSide, style, context);
    case kPropertyTop:
      return InsetValue(kTopSide, style, context);
    case kPropertyBottom:
      return InsetValue(kBottomSide, style, context);
    case kPropertyPerspectiveOrigin:
      return BoxPairValue(style.extra().perspective_origin, style, context);
    case kPropertyStrokeDasharray:
      return LengthListValue(style.paint().stroke->dash_array, style);
    case kPropertyScrollSnapCoordinate:
      return PairListValue(style.extra().scroll_snap_coordinates, style);
    case kPropertyScrollSnapDestination:
      return LengthPairList(style.extra().scroll_snap_destination, style);
    case kPropertyScrollSnapPointsX:
      return FunctionLengthValue(style.extra().scroll_snap_points[0], style);
    case kPropertyScrollSnapPointsY:
      return FunctionLengthValue(style.extra().scroll_snap_points[1], style);
    case kPropertyOffsetAnchor:
      return OptionalPairValue(style.extra().offset_anchor, style);
    case kPropertyOffsetPosition:
      return OptionalPairValue(style.extra().offset_position, style);
    case kPropertyObjectPosition:
      return PairList(StyleValueFromLength(style.extra().object_position.first, style),
                      StyleValueFromLength(style.extra().object_position.second, style));
    case kPropertyTransform:
      return TransformValue(style, context);
    case kPropertyTransformOrigin:
      return TransformOriginValue(style, context);
    case kPropertyOffsetRotate:
    case kPropertyOffsetRotation:
      return OffsetRotateValue(style);
    case kPropertyTranslate:
      return TranslateValue(style, context);
    case kPropertyRotate:
      return RotateValue(style);
    case kPropertyScale:
      return ScaleValue(style);
    case kPropertyGridTemplateRows:
    case kPropertyGridTemplateColumns:
    case kPropertyGridAutoRows:
    case kPropertyGridAutoColumns:
    case kPropertyGridAutoFlow:
    case kPropertyGridTemplateAreas:
    case kPropertyGridRowStart:
    case kPropertyGridRowEnd:
    case kPropertyGridColumnStart:
    case kPropertyGridColumnEnd:
      return GridValue(property, style, context);
    case kPropertyPerspective:
      // Zero and negative numbers both mean that there is no perspective, so they read none and
      // not 0px.
      return style.extra().perspective > 0 ? PixelsValue(style.extra().perspective, style)
                                           : Keyword(kKeywordNone);
    case kPropertyFilter:
      return OperationListValue(style.extra().filter, style);
    case kPropertyClipPath:
      return ClipPathValue(style);
    case kPropertyShapeOutside:
      return ShapeOutsideValue(style);
    case kPropertyShapeImageThreshold:
      return Pool().CreateNumeric(style.extra().shape_image_threshold, kUnitNumber);
    case kPropertyWebkitBoxReflect:
      return BoxReflectValue(style);
    case kPropertyBackdropFilter:
      return OperationListValue(style.extra().backdrop_filter, style);
    case kPropertyBoxShadow:
      return ShadowListValue(style.extra().box_shadows, true, style);
    case kPropertyTextShadow:
      return ShadowListValue(style.inherited_extra().text_shadows, false, style);
    case kPropertyFill:
      return PaintValue(style.paint().fill->paint, style);
    case kPropertyStroke:
      return PaintValue(style.paint().stroke->paint, style);
    case kPropertyStrokeWidth:
      return UnzoomedLengthValue(style.paint().stroke->width, style);
    case kPropertyStrokeDashoffset:
      return UnzoomedLengthValue(style.paint().stroke->dash_offset, style);
    case kPropertyStrokeMiterlimit:
      return NumberValue(style.paint().stroke->miter_limit);
    case kPropertyFillOpacity:
      return NumberValue(style.paint().fill->opacity);
    case kPropertyStrokeOpacity:
      return NumberValue(style.paint().stroke->opacity);
    case kPropertyStopOpacity:
      return NumberValue(style.paint().stop->opacity);
    case kPropertyFloodOpacity:
      return NumberValue(style.paint().filter_paint->flood_opacity);
    case kPropertyStopColor:
      return ColorValue(style.paint().stop->color);
    case kPropertyFloodColor:
      return ColorValue(style.paint().filter_paint->flood_color);
    case kPropertyLightingColor:
      return ColorValue(style.paint().filter_paint->lighting_color);
    case kPropertyCx:
      return UnzoomedLengthValue(style.paint().geometry->cx, style);
    case kPropertyCy:
      return UnzoomedLengthValue(style.paint().geometry->cy, style);
    case kPropertyR:
      return UnzoomedLengthValue(style.paint().geometry->r, style);
    case kPropertyRx:
    case kPropertyRy: {
      const Length& radius =
          property == kPropertyRx ? style.paint().geometry->rx : style.paint().geometry->ry;
      return radius.IsAuto() ? Keyword(kKeywordAuto) : UnzoomedLengthValue(radius, style);
    }
    case kPropertyX:
      return UnzoomedLengthValue(style.paint().geometry->x, style);
    case kPropertyY:
      return UnzoomedLengthValue(style.paint().geometry->y, style);
    case kPropertyD:
      return PathValue(style.paint().geometry->path);
    case kPropertyOffsetPath:
      return PathValue(style.extra().offset_path);
    case kPropertyImageOrientation:
      return Keyword(style.inherited_extra().image_orientation == 1 ? kKeywordNone
                                                                    : kKeywordFromImage);
    case kPropertyTextUnderlinePosition: {
      const uint8_t bits = style.inherited_extra().underline_position;
      // The bits are under, left and right from the lowest, and 0 is auto. A value of 3 reads
      // under left; a single bit gives the plain keyword.
      if (bits == 0) return Keyword(kKeywordAuto);
      StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
      if ((bits & 1u) != 0) list->Append(Keyword(kKeywordUnder));
      if ((bits & 2u) != 0) list->Append(Keyword(kKeywordLeft));
      if ((bits & 4u) != 0) list->Append(Keyword(kKeywordRight));
      return SingleOrList(list);
    }
    case kPropertyWebkitHyphenateCharacter: {
      const std::u16string& text = style.inherited_extra().hyphenate_character;
      return text.empty() ? Keyword(kKeywordAuto) : StringValue16(text);
    }
    case kPropertyWebkitHighlight: {
      const std::u16string& text = style.inherited_extra().highlight_name;
      return text.empty() ? Keyword(kKeywordNone) : StringValue16(text);
    }
    case kPropertyMarkerStart:
    case kPropertyMarkerMid:
    case kPropertyMarkerEnd: {
      const int index = property == kPropertyMarkerStart ? 0
                        : property == kPropertyMarkerMid ? 1
                                                         : 2;
      const std::string& url = style.inherited_extra().markers[index];
      if (url.empty()) return Keyword(kKeywordNone);
      return MakeStyleValue<UrlStyleValue>(InternedText(url), InternedText(url));
    }
    case kPropertyBaselineShift:
      // Kinds 1 and 2 are keywords. Any other kind means the shift is a length, including the
      // initial one.
      switch (style.BaselineShiftKind()) {
        case 1:
          return Keyword(kKeywordSub);
        case 2:
          return Keyword(kKeywordSuper);
        default:
          return StyleValueFromLength(style.BaselineShiftLength(), style);
      }
    case kPropertyOffsetDistance:
      return StyleValueFromLength(style.extra().offset_distance, style);
    case kPropertyWebkitPerspectiveOriginX:
    case kPropertyWebkitPerspectiveOriginY:
    case kPropertyWebkitTransformOriginX:
    case kPropertyWebkitTransformOriginY:
      return OriginAxisValue(property, style, context);
    case kPropertyWebkitTransformOriginZ:
      return PixelsValue(style.extra().transform->origin_z, style);
    case kPropertyWebkitLineClamp: {
      const runtime_base::ExtraData& extra = style.extra();
      // A negative number marks that no clamp is set. Otherwise the unit field tells a percentage
      // from a count of lines, for which the same number is used.
      if (extra.line_clamp < 0) return Keyword(kKeywordNone);
      return Pool().CreateNumeric(extra.line_clamp,
                                  extra.line_clamp_unit == 1 ? kUnitPercentage : kUnitNumber);
    }
    case kPropertyPage:
      if (style.extra().page_name.empty()) return Keyword(kKeywordAuto);
      return CounterNameValue(style.extra().page_name);
    case kPropertyWebkitBoxFlexGroup:
      return NumberValue(style.extra().deprecated_flex->flex_group);
    case kPropertyTextSizeAdjust: {
      const float adjust = style.inherited_extra().text_size_adjust;
      // Two negative meanings share one field: exactly -1 is auto and any other negative number is
      // none, so auto has to be tested first. From 0 on the number is the percentage itself, and
      // 100 reads 100%.
      if (adjust == -1) return Keyword(kKeywordAuto);
      if (adjust < 0) return Keyword(kKeywordNone);
      return Pool().CreateNumeric(adjust, kUnitPercentage);
    }
    case kPropertyFontVariantCaps:
      return FontEnumKeywordValue(style);
    case kPropertyFontVariantLigatures:
      return FontKeywordSetA(style);
    case kPropertyFontVariantNumeric:
      return FontKeywordSetB(style);
    case kPropertyWebkitBorderHorizontalSpacing:
      return PixelsValue(style.font().horizontal_border_spacing, style);
    case kPropertyWebkitBorderVerticalSpacing:
      return PixelsValue(style.font().vertical_border_spacing, style);
    case kPropertyBorderSpacing: {
      // One length when both spacings are equal, else the horizontal one, then the vertical.
      const auto horizontal = style.font().horizontal_border_spacing;
      const auto vertical = style.font().vertical_border_spacing;
      if (horizontal == vertical) return PixelsValue(horizontal, style);
      StyleValueList* pair = StyleValueList::Create(kSpaceSeparator);
      pair->Append(PixelsValue(horizontal, style));
      pair->Append(PixelsValue(vertical, style));
      return pair;
    }
    case kPropertyWebkitTapHighlightColor:
      return ColorValue(style.inherited_extra().tap_highlight_color);
    case kPropertyAccentColor: {
      const runtime_base::InheritedExtraData& data = style.inherited_extra();
      // Kind 0 is auto and kind 1 follows the text colour. The stored colour is read for the other
      // kinds alone.
      if (data.accent_color_kind == 0) return Keyword(kKeywordAuto);
      return ColorValue(data.accent_color_kind == 1 ? style.font().color : data.accent_color);
    }
    case kPropertyColorScheme: {
      uint32_t scheme = style.inherited_extra().color_scheme;
      if (scheme == 0) return Keyword(kKeywordNormal);
      StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
      // The schemes are packed two bits each with the first one lowest, and a 0 remainder ends the
      // list. The value 9 is 1 followed by 2 and reads light dark.
      for (; scheme != 0; scheme >>= 2) {
        list->Append(Keyword((scheme & 3) == 2 ? kKeywordDark : kKeywordLight));
      }
      return list;
    }
    case kPropertyWebkitTextDecorationsInEffect: {
      // Collects the lines of all decorations that reach this element. A line set by several of
      // them appears once, and the order in the text is that of the bits, not of the elements that
      // set them.
      uint32_t lines = 0;
      for (const auto& decoration : style.inherited_extra().propagated_decorations) {
        lines |= decoration.lines;
      }
      return FlagListA(lines);
    }
    case kPropertyFontFeatureSettings:
      return FontSettingsValue(style.FontDescription().settings, false);
    case kPropertyFontVariationSettings:
      return FontSettingsValue(style.FontDescription().second_settings, true);
    case kPropertyFontSizeAdjust:
      // Any negative number stands for none. An adjustment of 0 is a real value and reads 0.
      return style.FontDescription().size_adjust < 0
                 ? Keyword(kKeywordNone)
                 : Pool().CreateNumeric(style.FontDescription().size_adjust, kUnitNumber);
    case kPropertyWebkitLocale:
      return FontLocaleValue(style);
    case kPropertyContent:
      return ContentListValue(style);
    case kPropertyCounterIncrement:
    case kPropertyCounterReset:
      return CounterListValue(style, property == kPropertyCounterReset);
    case kPropertyQuotes:
      return QuotesValue(style);
    // Shorthands.
    case kPropertyBorderColor:
    case kPropertyBorderStyle:
    case kPropertyBorderWidth:
    case kPropertyMargin:
    case kPropertyPadding:
    case kPropertyInset:
      return BoxShorthandValue(property, style, context);
    case kPropertyBorder:
      return BorderShorthandValue(style, context);
    case kPropertyBorderRadius:
      return CornerShorthandValue(style);
    case kPropertyFont:
      return FontShorthandValue(style, context);
    case kPropertyFontVariant:
      return FontVariantShorthandValue(style, context);
    case kPropertyBorderBottom:
    case kPropertyBorderLeft:
    case kPropertyBorderRight:
    case kPropertyBorderTop:
    case kPropertyColumnRule:
    case kPropertyColumns:
    case kPropertyFlex:
    case kPropertyFlexFlow:
    case kPropertyGridGap:
    case kPropertyListStyle:
    case kPropertyMotion:
    case kPropertyOffset:
    case kPropertyOutline:
    case kPropertyPlaceContent:
    case kPropertyPlaceItems:
    case kPropertyPlaceSelf:
      return LonghandsList(property, kSpaceSeparator, style, context);
    case kPropertyTextDecoration:
      // Without the switch the property is not a shorthand: it reads as the decoration lines.
      if (!IsStyleSwitchOn(StyleSwitch::kTextDecorationLevel3)) {
        return ValueWithContext(kPropertyTextDecorationLine, style, context);
      }
      return LonghandsList(property, kSpaceSeparator, style, context);
    case kPropertyGrid:
    case kPropertyGridArea:
    case kPropertyGridColumn:
    case kPropertyGridRow:
    case kPropertyGridTemplate:
      return LonghandsList(property, kSlashSeparator, style, context);
    // Lists.
    case kPropertyAnimationDelay:
    case kPropertyAnimationDirection:
    case kPropertyAnimationDuration:
    case kPropertyAnimationFillMode:
    case kPropertyAnimationIterationCount:
    case kPropertyAnimationName:
    case kPropertyAnimationPlayState:
    case kPropertyAnimationTimingFunction:
    case kPropertyAnimation:
      return AnimationsValue(property, style);
    case kPropertyTransitionDelay:
    case kPropertyTransitionDuration:
    case kPropertyTransitionProperty:
    case kPropertyTransitionTimingFunction:
    case kPropertyTransition:
      return TransitionsValue(property, style);
    case kPropertyBackgroundRepeat:
    case kPropertyBackgroundPosition:
    case kPropertyBackgroundAttachment:
    case kPropertyBackgroundClip:
    case kPropertyBackgroundOrigin:
    case kPropertyBackgroundPositionX:
    case kPropertyBackgroundPositionY:
    case kPropertyBackgroundBlendMode:
      return PerLayerList(property, style.layers().first, style);
    case kPropertyWebkitMaskComposite:
    case kPropertyMaskSourceType:
      return PerLayerList(property, style.extra().mask_layers, style);
    case kPropertyBackground:
      return BackgroundShorthandValue(style, context);
    case kPropertyBorderImageOutset:
    case kPropertyBorderImageRepeat:
    case kPropertyBorderImageSlice:
    case kPropertyBorderImageSource:
    case kPropertyBorderImageWidth:
      return EdgeImagePartValue(property, EdgeImageRecord(style.box().edges.image, false), style);
    case kPropertyBorderImage:
    case kPropertyWebkitBorderImage:
      return EdgeImageValue(EdgeImageRecord(style.box().edges.image, false), style);
    case kPropertyWebkitMaskBoxImage:
      return EdgeImageValue(EdgeImageRecord(style.extra().mask_image, true), style);
    // Moving the id by the fixed distance lets one function read the parts of both images. This
    // needs the five mask ids to be in the same order as the five border image ids, so neither
    // group can be rearranged alone.
    case kPropertyWebkitMaskBoxImageOutset:
    case kPropertyWebkitMaskBoxImageRepeat:
    case kPropertyWebkitMaskBoxImageSlice:
    case kPropertyWebkitMaskBoxImageSource:
    case kPropertyWebkitMaskBoxImageWidth:
      // The mask's parts sit five ids above the border image's.
      return EdgeImagePartValue(
          property - (kPropertyWebkitMaskBoxImageOutset - kPropertyBorderImageOutset),
          EdgeImageRecord(style.extra().mask_image, true), style);
    case kPropertyBackgroundImage:
      return PerLayerList(property, style.layers().first, style);
    case kPropertyWebkitBackgroundClip:
      return PerLayerList(kPropertyBackgroundClip, style.layers().first, style);
    case kPropertyWebkitBackgroundOrigin:
      return PerLayerList(kPropertyBackgroundOrigin, style.layers().first, style);
    // The mask layers, read like the background's.
    case kPropertyWebkitMaskClip:
      // The mask layers have the same record type as the background layers, so they are passed
      // with the background's ids, by which the layer functions know the fields. Passing the
      // mask's own id would end in the default case and read the size.
      return PerLayerList(kPropertyBackgroundClip, style.extra().mask_layers, style);
    case kPropertyWebkitMaskImage:
      return PerLayerList(kPropertyBackgroundImage, style.extra().mask_layers, style);
    case kPropertyListStyleImage: {
      const StyleValue* image = ComputedImageValue(style.inherited_extra().list_style_image);
      return image != nullptr ? image : Keyword(kKeywordNone);
    }
    case kPropertyCursor:
      return CursorValue(style);
    case kPropertyWebkitMaskOrigin:
      return PerLayerList(kPropertyBackgroundOrigin, style.extra().mask_layers, style);
    case kPropertyWebkitMaskPosition:
      return PerLayerList(kPropertyBackgroundPosition, style.extra().mask_layers, style);
    case kPropertyWebkitMaskPositionX:
      return PerLayerList(kPropertyBackgroundPositionX, style.extra().mask_layers, style);
    case kPropertyWebkitMaskPositionY:
      return PerLayerList(kPropertyBackgroundPositionY, style.extra().mask_layers, style);
    case kPropertyWebkitMaskRepeat:
      return PerLayerList(kPropertyBackgroundRepeat, style.extra().mask_layers, style);
    case kPropertyWebkitMaskSize:
      return PerLayerList(kPropertyBackgroundSize, style.extra().mask_layers, style);
    default:
      break;
  }
  // Whatever needs neither layout nor assembly is answered from the style, and a property unknown
  // there too gives null.
  return StoredValueForProperty(property, style);
}

}  // namespace

// The form for callers that know the layout node or the parent's style. Either may be missing from
// the context: sizes then read as stored, and automatic minimums read 0px without a parent.
const StyleValue* StyleValueForProperty(int32_t property, const ComputedStyle& style,
                                        const ComputedValueContext& context) {
  return ValueWithContext(property, style, context);
}

// Uses a default context, for callers that have a style and nothing else. Percentages stay
// percentages, and a transform reads none since no box is there to resolve it against.
const StyleValue* StyleValueForProperty(int32_t property, const ComputedStyle& style) {
  return ValueWithContext(property, style, ComputedValueContext());
}

// Works without layout, like the overload above that it calls. A property without a value gives a
// default RefString, so a caller that must tell a missing value from an empty text has to ask for
// the style value instead.
RefString ComputedTextForProperty(int32_t property, const ComputedStyle& style) {
  const StyleValue* value = StyleValueForProperty(property, style);
  return value != nullptr ? value->ToText() : RefString();
}

}  // namespace engine
