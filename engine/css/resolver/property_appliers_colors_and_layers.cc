// The text colours (caret, emphasis, fill, stroke) and the background layers.

#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/values/gradient_image.h"
#include "engine/css/values/image_style_values.h"
#include "engine/dom/nodes/document.h"

namespace engine {
namespace style_appliers {

// --- Text colours ---

uint32_t* TextColorSlot(runtime_base::InheritedExtraData* data, int32_t id) {
  // An id outside the three cases lands in the stroke colour's field, so callers pass one of the
  // four text colour properties.
  switch (id) {
    case kPropertyCaretColor:
      return &data->caret_color;
    case kPropertyWebkitTextEmphasisColor:
      return &data->text_emphasis_color;
    case kPropertyWebkitTextFillColor:
      return &data->text_fill_color;
    default:
      return &data->text_stroke_color;
  }
}

// The bit of bits_a that says the property follows the current colour instead of the colour in its
// slot. Bit 3 is left out of this table: it is the caret's auto bit, which ReadTextColor tests on
// its own.
uint32_t TextColorCurrentBit(int32_t id) {
  switch (id) {
    case kPropertyCaretColor:
      return 1u << 4;
    case kPropertyWebkitTextEmphasisColor:
      return 1u << 2;
    case kPropertyWebkitTextFillColor:
      return 1u << 1;
    default:
      return 1u << 0;
  }
}

// Decodes a colour from its flag bits and its slot. Kind 0 is auto, kind 1 the current colour and
// kind 2 a plain colour; the slot is read for kind 2 alone, so whatever it holds under the other
// kinds has no effect.
AutoColor ReadTextColor(const ComputedStyle& style, int32_t id) {
  const runtime_base::InheritedExtraData& data = style.inherited_extra();
  AutoColor color;
  // The caret's auto bit is tested before its current-colour bit and wins if both are set. For the
  // other three colours bit 3 means nothing, hence the check of the id.
  if (id == kPropertyCaretColor && (data.bits_a & (1u << 3))) {
    color.kind = 0;
  } else if (data.bits_a & TextColorCurrentBit(id)) {
    color.kind = 1;
  } else {
    color.kind = 2;
    // The cast only lets the reader share TextColorSlot with the writer; nothing is written
    // through it.
    color.color = *TextColorSlot(const_cast<runtime_base::InheritedExtraData*>(&data), id);
  }
  return color;
}

AutoColor CaretColor(const ComputedStyle& style) {
  return ReadTextColor(style, kPropertyCaretColor);
}

// The caret colour for visited links has flag bits and a colour field of its own, but the kinds
// are numbered as in ReadTextColor: 0 auto, 1 current colour, 2 a plain colour. Auto is again
// tested first.
AutoColor VisitedCaretColor(const ComputedStyle& style) {
  const runtime_base::InheritedExtraData& data = style.inherited_extra();
  if ((data.bits_a & runtime_base::InheritedExtraData::kVisitedCaretColorIsAuto) != 0) {
    return AutoColor{0, 0};
  }
  if ((data.bits_a & runtime_base::InheritedExtraData::kVisitedCaretColorIsCurrent) != 0) {
    return AutoColor{1, 0};
  }
  return AutoColor{2, data.visited_caret_color};
}

void WriteCaretColor(StyleResolutionState& state, const AutoColor& color) {
  // Only a plain colour carries a value. Storing 0 for auto and current colour keeps a leftover
  // colour from making two equal settings look different.
  const uint32_t stored = color.kind == 2 ? color.color : 0;
  // The regular and the visited colour are written independently, as one declaration may apply to
  // either or to both.
  if (state.apply_to_regular()) (void)S(state).SetTriStateColorIfChanged(color.kind, stored);
  if (state.apply_to_visited()) {
    (void)S(state).SetVisitedTriStateColorIfChanged(color.kind, stored);
  }
}

// The caret goes to its own writer because it has a visited colour as well. The fill, stroke and
// emphasis colours written below have only the regular one, so a pass that applies to visited
// alone leaves them untouched.
void WriteTextColor(StyleResolutionState& state, int32_t id, const AutoColor& color) {
  if (id == kPropertyCaretColor) return WriteCaretColor(state, color);
  if (!state.apply_to_regular()) return;
  AutoColor current = ReadTextColor(S(state), id);
  // Compare before asking for mutable data, so that a declaration that changes nothing leaves the
  // inherited group alone.
  if (current.kind == color.kind && current.color == color.color) return;
  runtime_base::InheritedExtraData* data = S(state).MutableInheritedExtra();
  uint32_t current_bit = TextColorCurrentBit(id);
  uint32_t auto_bit = id == kPropertyCaretColor ? 1u << 3 : 0;
  // Clear the old flag before setting a new one. If the current-colour bit stayed set when a plain
  // colour is written, ReadTextColor would go on reporting kind 1 and never look at the slot.
  data->bits_a &= ~(current_bit | auto_bit);
  // The colours that reach this point have no auto bit, so kind 0 sets the current-colour bit and
  // reads back as kind 1.
  if (color.kind == 0) data->bits_a |= auto_bit != 0 ? auto_bit : current_bit;
  if (color.kind == 1) data->bits_a |= current_bit;
  *TextColorSlot(data, id) = color.kind == 2 ? color.color : 0;
}

// --- The controls' accent colour and colour scheme ---

void WriteAccentColor(StyleResolutionState& state, uint8_t accent_kind, uint32_t accent) {
  if (!state.apply_to_regular()) return;
  const runtime_base::InheritedExtraData& data = S(state).inherited_extra();
  // The colour counts for kind 2 only. Zeroing it for auto (0) and current colour (1) makes the
  // comparison below treat two such settings as equal whatever colour came along.
  if (accent_kind != 2) accent = 0;
  if (data.accent_color_kind == accent_kind && data.accent_color == accent) return;
  runtime_base::InheritedExtraData* mutable_data = S(state).MutableInheritedExtra();
  mutable_data->accent_color_kind = accent_kind;
  mutable_data->accent_color = accent;
}

void WriteColorScheme(StyleResolutionState& state, uint16_t scheme) {
  if (!state.apply_to_regular()) return;
  if (S(state).inherited_extra().color_scheme == scheme) return;
  S(state).MutableInheritedExtra()->color_scheme = scheme;
}

// Auto is stored as kind 0, the current colour as kind 1 and a resolved colour as kind 2. A value
// that does not resolve to a colour leaves the earlier accent in place.
void ApplyValueAccentColor(StyleResolutionState& state, const StyleValue* value) {
  if (KeywordOf(value) == kKeywordAuto) return WriteAccentColor(state, 0, 0);
  uint32_t color = 0;
  bool current = false;
  if (!ResolveColor(value, 0, &color, &current)) return;
  // For the current colour the value in color is dropped by WriteAccentColor, so it need not be
  // cleared here.
  WriteAccentColor(state, current ? 1 : 2, color);
}

// Packs the keywords into 16 bits, two per keyword, the first in the lowest pair: light is 1, dark
// is 2, and 0 ends the list. So "light dark" becomes 1 | (2 << 2) = 9 and "dark light" becomes 2 |
// (1 << 2) = 6; the order is kept. Normal is 0, a list with no keyword.
void ApplyValueColorScheme(StyleResolutionState& state, const StyleValue* value) {
  if (KeywordOf(value) == kKeywordNormal) return WriteColorScheme(state, 0);
  // Gives 0 for a keyword other than light and dark, which both callers below take as a reason to
  // drop the declaration.
  const auto code = [](const StyleValue* item) -> uint16_t {
    const int32_t keyword = KeywordOf(item);
    return keyword == kKeywordLight ? 1 : keyword == kKeywordDark ? 2 : 0;
  };
  uint16_t scheme = 0;
  if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    // The parser keeps at most eight keywords; anything else leaves the value as it was.
    if (list.size() == 0 || list.size() > 8) return;
    for (uint32_t i = 0; i < list.size(); ++i) {
      const uint16_t one = code(list.item(i));
      // One unknown keyword drops the whole list. The scheme is built in a local, so the style
      // keeps its earlier value.
      if (one == 0) return;
      // The eighth keyword is shifted by 14, so its two bits are the top ones of the 16. A longer
      // list would lose keywords here.
      scheme |= static_cast<uint16_t>(one << (2 * i));
    }
  } else {
    scheme = code(value);
    if (scheme == 0) return;
  }
  WriteColorScheme(state, scheme);
}

// --- Background layers ---

bool IsMaskLayerProperty(int32_t id) {
  // This list decides which chain of layers a property reads and writes and which initial values
  // its new layers get. A mask property left out of it would be stored in the background's layers.
  switch (id) {
    case kPropertyMaskSourceType:
    case kPropertyWebkitMaskClip:
    case kPropertyWebkitMaskComposite:
    case kPropertyWebkitMaskImage:
    case kPropertyWebkitMaskOrigin:
    case kPropertyWebkitMaskPositionX:
    case kPropertyWebkitMaskPositionY:
    case kPropertyWebkitMaskRepeatX:
    case kPropertyWebkitMaskRepeatY:
    case kPropertyWebkitMaskSize:
      return true;
    default:
      return false;
  }
}

// The mask layers' fields are the background layers' fields of the same name, read and stored
// alike; the image keeps its own id, as it loads for the mask.
int32_t LayerFieldOf(int32_t id) {
  switch (id) {
    case kPropertyWebkitMaskClip:
      return kPropertyBackgroundClip;
    case kPropertyWebkitMaskOrigin:
      return kPropertyBackgroundOrigin;
    case kPropertyWebkitMaskPositionX:
      return kPropertyBackgroundPositionX;
    case kPropertyWebkitMaskPositionY:
      return kPropertyBackgroundPositionY;
    case kPropertyWebkitMaskRepeatX:
      return kPropertyBackgroundRepeatX;
    case kPropertyWebkitMaskRepeatY:
      return kPropertyBackgroundRepeatY;
    case kPropertyWebkitMaskSize:
      return kPropertyBackgroundSize;
    // Besides the background ids, this passes through the mask image, the composite operator and
    // the mask source type, so the tables that switch on the result must name those three by their
    // mask ids.
    default:
      return id;
  }
}

// Where a field sits in the layer's packed bits, as shift and width. Attachment takes bits 0 to 1,
// clip 2 to 3, origin 4 to 5, the repeats 6 to 8 and 9 to 11, the blend mode 12 to 15, the size
// kind 16 to 17, the composite operator 18 to 22 and the mask source type 28 to 29. The ranges
// must not overlap, as SetLayerBits rewrites a whole range.
LayerBits LayerBitsOf(int32_t id) {
  switch (LayerFieldOf(id)) {
    case kPropertyBackgroundAttachment:
      return {0, 2};
    case kPropertyBackgroundClip:
      return {2, 2};
    case kPropertyBackgroundOrigin:
      return {4, 2};
    case kPropertyBackgroundRepeatX:
      return {6, 3};
    case kPropertyBackgroundRepeatY:
      return {9, 3};
    case kPropertyBackgroundBlendMode:
      return {12, 4};
    case kPropertyWebkitMaskComposite:
      return {18, 5};
    case kPropertyMaskSourceType:
      return {28, 2};
    // The size kind is the default. An id whose field is not packed, such as a position or an
    // image, would get the size's bits too, so it must not be asked for here.
    default:
      return {16, 2};
  }
}

// Replaces one field and leaves the other bits as they were. For the vertical repeat, {9, 3}, the
// mask is 7 << 9 = 0xE00, and a value of 3 is stored as 0x600. A value too wide for its field is
// cut to the field's width and cannot spill into its neighbour.
void SetLayerBits(runtime_base::LayerRecord* layer, LayerBits bits, uint32_t value) {
  uint32_t mask = ((1u << bits.width) - 1) << bits.shift;
  layer->bits = (layer->bits & ~mask) | ((value << bits.shift) & mask);
}

// A layer as the initial style has it: a background layer's origin is the padding box, a mask
// layer's the border box; a mask layer lies over those beneath it (source-over).
void InitializeLayer(runtime_base::LayerRecord* layer, bool mask) {
  // These are KeywordKindB's numbers, 0 for the border box and 1 for the padding box, so a layer
  // set up here equals one set by the matching keyword.
  SetLayerBits(layer, LayerBitsOf(kPropertyBackgroundOrigin), mask ? 0 : 1);
  SetLayerBits(layer, LayerBitsOf(kPropertyWebkitMaskComposite),
               mask ? KeywordKindA(kKeywordSourceOver) : 0);
}

// Names the record's field for a property, for copying it and for the bit in is_set. A mask
// property gives the same field as its background counterpart, and both image ids give the image
// field. Size is the default, so a new layer property needs a case here as well as in LayerBitsOf
// if it is packed.
runtime_base::LayerField LayerFieldKindOf(int32_t id) {
  using runtime_base::LayerField;
  switch (LayerFieldOf(id)) {
    case kPropertyBackgroundAttachment:
      return LayerField::kAttachment;
    case kPropertyBackgroundClip:
      return LayerField::kClip;
    case kPropertyBackgroundOrigin:
      return LayerField::kOrigin;
    case kPropertyBackgroundRepeatX:
      return LayerField::kRepeatX;
    case kPropertyBackgroundRepeatY:
      return LayerField::kRepeatY;
    case kPropertyBackgroundPositionX:
      return LayerField::kPositionX;
    case kPropertyBackgroundPositionY:
      return LayerField::kPositionY;
    case kPropertyBackgroundBlendMode:
      return LayerField::kBlendMode;
    case kPropertyWebkitMaskComposite:
      return LayerField::kComposite;
    case kPropertyMaskSourceType:
      return LayerField::kMaskType;
    case kPropertyBackgroundImage:
    case kPropertyWebkitMaskImage:
      return LayerField::kImage;
    default:
      return LayerField::kSize;
  }
}

// Copies the field of `id` from `from` into `to`, with whether a list reached it.
void CopyLayerField(int32_t id, const runtime_base::LayerRecord& from,
                    runtime_base::LayerRecord* to) {
  to->CopyField(LayerFieldKindOf(id), from);
}

namespace {

// The index of `keyword` in `keywords`, when it is there.
bool KeywordIndex(int32_t keyword, std::initializer_list<int32_t> keywords, uint32_t* out) {
  // The position in the list is the number that gets stored, so reordering a caller's list changes
  // the meaning of the stored bits. When the keyword is missing, out is left as it was.
  uint32_t index = 0;
  for (int32_t k : keywords) {
    if (k == keyword) {
      *out = index;
      return true;
    }
    ++index;
  }
  return false;
}

// The attachment, clip and origin fields: a keyword of the field's table, else nothing.
bool SetLayerAttachment(runtime_base::LayerRecord* layer, const StyleValue* value) {
  // Stored as scroll 0, local 1 and fixed 2, the order of the list below.
  uint32_t stored = 0;
  if (!KeywordIndex(KeywordOf(value), {kKeywordScroll, kKeywordLocal, kKeywordFixed}, &stored)) {
    return false;
  }
  SetLayerBits(layer, LayerBitsOf(kPropertyBackgroundAttachment), stored);
  return true;
}

bool SetLayerBox(int32_t id, runtime_base::LayerRecord* layer, const StyleValue* value) {
  // The prefixed properties' short box names (border, padding, content) are the boxes'.
  const int32_t keyword = KeywordOf(value);
  // KeywordKindB gives 0 both for the border box and for a keyword it does not know. The two
  // border names are therefore checked by name, and any other keyword with kind 0 is refused.
  if (keyword != kKeywordBorderBox && keyword != kKeywordBorder && KeywordKindB(keyword) == 0) {
    return false;
  }
  // LayerBitsOf folds a mask id into its background one, so the id can be passed as it came, for
  // clip and origin of either chain.
  SetLayerBits(layer, LayerBitsOf(id), KeywordKindB(keyword));
  return true;
}

}  // namespace

// The number of a composite operator: copy is 1, and the keywords after it count up in the order
// of their ids as far as plus-lighter. This relies on those ids being consecutive. 0 stands for a
// keyword outside the range, which keeps it apart from copy.
uint32_t KeywordKindA(int32_t keyword) {
  return keyword >= kKeywordCopy && keyword <= kKeywordPlusLighter
             ? static_cast<uint32_t>(keyword - kKeywordCopy + 1)
             : 0;
}

// Note: the padding box is 1 and the content box 2 under either name, so that the two boxes
// never share a kind.
uint32_t KeywordKindB(int32_t keyword) {
  switch (keyword) {
    case kKeywordText:
      return 3;
    case kKeywordContentBox:
    case kKeywordContent:
      return 2;
    case kKeywordPaddingBox:
    case kKeywordPadding:
      return 1;
    default:
      return 0;
  }
}

// The number of a blend mode. Multiply, screen and overlay are 1, 2 and 3; from darken on, the
// number follows the keyword's id, darken being 4 and the next keyword 5, so the ids from darken
// to luminosity must stay in order. 0 is normal and also whatever the table does not know. The
// field has four bits, so 15 is the highest number that fits.
uint32_t KeywordKindC(int32_t keyword) {
  switch (keyword) {
    case kKeywordOverlay:
      return 3;
    case kKeywordMultiply:
      return 1;
    case kKeywordScreen:
      return 2;
    default:
      return keyword >= kKeywordDarken && keyword <= kKeywordLuminosity
                 ? static_cast<uint32_t>(keyword - kKeywordDarken + 4)
                 : 0;
  }
}

bool SetLayerImage(StyleResolutionState& state, int32_t id, runtime_base::LayerRecord* layer,
                   const StyleValue* value) {
  // None is a valid value: it clears the image and still reports success, so the layer counts as
  // set by the list. Failure, below, leaves the layer's image as it was.
  if (KeywordOf(value) == kKeywordNone) {
    layer->image = nullptr;
    return true;
  }
  // A placeholder while the cascade runs: the image loads once the style is done, so a layer
  // image that a later declaration overrides is never fetched.
  const ComputedImage* image = state.pending_resources().GetStyleImage(id, *value);
  if (image == nullptr) return false;
  layer->image = ToImageSlot(image);
  return true;
}

namespace {

bool SetLayerRepeat(int32_t id, runtime_base::LayerRecord* layer, const StyleValue* value) {
  // An identifier outside the table repeats (0); other values are not repeat values.
  if (!value->IsA(StyleValueClass::kIdentifier)) return false;
  // Stored as repeat 0, no-repeat 1, round 2 and space 3.
  uint32_t stored = 0;
  if (!KeywordIndex(KeywordOf(value),
                    {kKeywordRepeat, kKeywordNoRepeat, kKeywordRound, kKeywordSpace}, &stored)) {
    stored = 0;
  }
  SetLayerBits(layer, LayerBitsOf(id), stored);
  return true;
}

}  // namespace

// The background's id serves the mask layers too, since LayerBitsOf gives both the same bits.
bool SetLayerRepeatX(runtime_base::LayerRecord* layer, const StyleValue* value) {
  return SetLayerRepeat(kPropertyBackgroundRepeatX, layer, value);
}

bool SetLayerRepeatY(runtime_base::LayerRecord* layer, const StyleValue* value) {
  return SetLayerRepeat(kPropertyBackgroundRepeatY, layer, value);
}

// The packed size kind is 0 for contain, 1 for cover and 2 for explicit lengths; width and height
// matter for kind 2. A single 50% gives kind 2 with width 50% and height auto.
bool SetLayerSize(StyleResolutionState& state, runtime_base::LayerRecord* layer,
                  const StyleValue* value) {
  const int32_t keyword = KeywordOf(value);
  if (keyword == kKeywordContain || keyword == kKeywordCover) {
    SetLayerBits(layer, LayerBitsOf(kPropertyBackgroundSize), keyword == kKeywordContain ? 0 : 1);
    // Put the lengths back to auto, so that lengths from an earlier declaration do not linger and
    // make two layers with the same keyword compare as different.
    layer->width = Length::Auto();
    layer->height = Length::Auto();
    return true;
  }
  // One value is the width, the height auto; a pair gives both.
  const StyleValue* first = value;
  const StyleValue* second = nullptr;
  if (value->IsA(StyleValueClass::kPair)) {
    first = To<StyleValuePair>(*value).first();
    second = To<StyleValuePair>(*value).second();
  }
  Length width;
  Length height = Length::Auto();
  // Both lengths are converted into locals first, so a bad second value cannot leave the layer
  // with a new width and an old height. Auto is accepted for either one, none is not.
  if (!ToLength(state, first, &width) || width.IsNone()) return false;
  if (second != nullptr && (!ToLength(state, second, &height) || height.IsNone())) return false;
  SetLayerBits(layer, LayerBitsOf(kPropertyBackgroundSize), 2);
  layer->width = width;
  layer->height = height;
  return true;
}

namespace {

// A position along one axis: `near` and `far` are the axis' edge keywords (left and right, top
// and bottom), the centre keyword 50%; an edge keyword with its offset counts from its edge.
bool ConvertPositionLength(StyleResolutionState& state, const StyleValue* value, int32_t near,
                           int32_t far, Length* out) {
  // On the horizontal axis left, center and right become 0%, 50% and 100%, and on the vertical one
  // top, center and bottom do. When the result is false, out may already hold the refused value,
  // so a caller must not use it.
  const int32_t keyword = KeywordOf(value);
  if (keyword == near) {
    *out = Length::Percent(0);
  } else if (keyword == kKeywordCenter) {
    *out = Length::Percent(50);
  } else if (keyword == far) {
    *out = Length::Percent(100);
  } else if (value->IsA(StyleValueClass::kPair)) {
    if (To<StyleValuePair>(*value).first() == nullptr) return false;
    const int32_t edge = KeywordOf(To<StyleValuePair>(*value).first());
    // The edge must belong to this axis: "right 10px" passes for the horizontal position, while
    // "top 10px" is refused there. Center with an offset is refused too.
    if (edge != near && edge != far) return false;
    // The whole pair is handed on, as the edge decides from which side the offset counts.
    return PositionComponentToLength(state, value, out);
  } else if (!ToLength(state, value, out) || out->IsAuto() || out->IsNone()) {
    return false;
  }
  return true;
}

}  // namespace

bool ConvertPositionLengthX(StyleResolutionState& state, const StyleValue* value, Length* out) {
  return ConvertPositionLength(state, value, kKeywordLeft, kKeywordRight, out);
}

bool ConvertPositionLengthY(StyleResolutionState& state, const StyleValue* value, Length* out) {
  return ConvertPositionLength(state, value, kKeywordTop, kKeywordBottom, out);
}

// The first item is the horizontal position and the second the vertical one. If the second fails,
// out->first has already been written, so callers treat out as usable on success only.
bool ConvertPositionPair(StyleResolutionState& state, const StyleValue* value,
                         runtime_base::LengthPair* out) {
  if (value == nullptr || !value->IsA(StyleValueClass::kPair)) return false;
  const auto& pair = To<StyleValuePair>(*value);
  return pair.first() != nullptr && pair.second() != nullptr &&
         ConvertPositionLengthX(state, pair.first(), &out->first) &&
         ConvertPositionLengthY(state, pair.second(), &out->second);
}

bool ConvertPositionPairList(StyleResolutionState& state, const StyleValue* value,
                             std::vector<runtime_base::LengthPair>* out) {
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return false;
  const auto& list = To<StyleValueList>(*value);
  // The pairs gather in a local vector and move to out at the end, so one bad item leaves the
  // caller's list untouched. An empty list succeeds and gives an empty vector.
  std::vector<runtime_base::LengthPair> pairs(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (!ConvertPositionPair(state, list.item(i), &pairs[i])) return false;
  }
  *out = std::move(pairs);
  return true;
}

// Takes two or three items: horizontal, vertical and an optional depth. The parts are written to
// out as they convert, so after a failure out may be half filled.
bool ConvertOriginValue(StyleResolutionState& state, const StyleValue* value, OriginValue* out) {
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return false;
  const auto& list = To<StyleValueList>(*value);
  if (list.size() < 2 || list.size() > 3) return false;
  if (list.item(0) == nullptr || list.item(1) == nullptr ||
      !ConvertPositionLengthX(state, list.item(0), &out->x) ||
      !ConvertPositionLengthY(state, list.item(1), &out->y)) {
    return false;
  }
  // With two items the depth is 0. A third one must be numeric and convert to pixels; percentages
  // and keywords are not tried as positions here.
  out->z = 0;
  if (list.size() == 3) {
    const NumericStyleValue* depth = NumericOf(list.item(2));
    if (depth == nullptr || !ToPixels(state, *depth, &out->z)) return false;
  }
  return true;
}

bool SetLayerPositionX(StyleResolutionState& state, runtime_base::LayerRecord* layer,
                       const StyleValue* value) {
  // The result goes straight into the layer, and a refused value may already have been written
  // there. ApplyBackgroundLayers hands in a layer of its working copy, which it drops on failure.
  return ConvertPositionLengthX(state, value, &layer->x_position);
}

bool SetLayerPositionY(StyleResolutionState& state, runtime_base::LayerRecord* layer,
                       const StyleValue* value) {
  return ConvertPositionLengthY(state, value, &layer->y_position);
}

bool SetLayerBlendMode(runtime_base::LayerRecord* layer, const StyleValue* value) {
  if (!value->IsA(StyleValueClass::kIdentifier)) return false;
  // An identifier outside KeywordKindC's table is stored as 0, the same as normal. Only a value
  // that is no identifier at all is refused.
  SetLayerBits(layer, LayerBitsOf(kPropertyBackgroundBlendMode), KeywordKindC(KeywordOf(value)));
  return true;
}

// The plain operators as the prefixed ones that paint them: the layer is the source, what the
// layers beneath it made the destination.
int32_t PrefixedCompositeKeyword(int32_t keyword) {
  switch (keyword) {
    case kKeywordAdd:
      return kKeywordSourceOver;
    case kKeywordSubtract:
      return kKeywordSourceOut;
    case kKeywordIntersect:
      return kKeywordSourceIn;
    case kKeywordExclude:
      return kKeywordXor;
    // The prefixed operators pass through unchanged, so both spellings end in one stored number:
    // add and source-over give equal layers.
    default:
      return keyword;
  }
}

bool SetLayerComposite(runtime_base::LayerRecord* layer, const StyleValue* value) {
  if (!value->IsA(StyleValueClass::kIdentifier)) return false;
  SetLayerBits(layer, LayerBitsOf(kPropertyWebkitMaskComposite),
               KeywordKindA(PrefixedCompositeKeyword(KeywordOf(value))));
  return true;
}

bool SetLayerMaskSourceType(runtime_base::LayerRecord* layer, const StyleValue* value) {
  // Stored as auto 0, alpha 1 and luminance 2.
  uint32_t stored = 0;
  // An image layer's source is its alpha, so matching the source is the automatic type.
  int32_t keyword = KeywordOf(value) == kKeywordMatchSource ? kKeywordAuto : KeywordOf(value);
  if (!KeywordIndex(keyword, {kKeywordAuto, kKeywordAlpha, kKeywordLuminance}, &stored)) {
    return false;
  }
  SetLayerBits(layer, LayerBitsOf(kPropertyMaskSourceType), stored);
  return true;
}

namespace {

bool ReadLayerField(StyleResolutionState& state, int32_t id, const StyleValue* item,
                    runtime_base::LayerRecord* layer) {
  // An item of the list may itself be initial or unset; both mean the initial value here. It is
  // taken from a fresh layer of the right chain because the chains differ: a background's origin
  // starts at the padding box, a mask's at the border box.
  if (item->IsA(StyleValueClass::kInitial) || item->IsA(StyleValueClass::kUnset)) {
    runtime_base::LayerRecord initial;
    InitializeLayer(&initial, IsMaskLayerProperty(id));
    CopyLayerField(id, initial, layer);
    return true;
  }
  // LayerFieldOf lets one case serve a background property and its mask twin. Images keep their
  // own ids, so both are listed, and the id goes on to SetLayerImage for the pending load.
  switch (LayerFieldOf(id)) {
    case kPropertyBackgroundImage:
    case kPropertyWebkitMaskImage:
      return SetLayerImage(state, id, layer, item);
    case kPropertyBackgroundAttachment:
      return SetLayerAttachment(layer, item);
    case kPropertyBackgroundClip:
    case kPropertyBackgroundOrigin:
      return SetLayerBox(id, layer, item);
    case kPropertyBackgroundRepeatX:
      return SetLayerRepeatX(layer, item);
    case kPropertyBackgroundRepeatY:
      return SetLayerRepeatY(layer, item);
    case kPropertyBackgroundPositionX:
      return SetLayerPositionX(state, layer, item);
    case kPropertyBackgroundPositionY:
      return SetLayerPositionY(state, layer, item);
    case kPropertyBackgroundBlendMode:
      return SetLayerBlendMode(layer, item);
    case kPropertyWebkitMaskComposite:
      return SetLayerComposite(layer, item);
    case kPropertyMaskSourceType:
      return SetLayerMaskSourceType(layer, item);
    default:
      return SetLayerSize(state, layer, item);
  }
}

}  // namespace

// Reads one layer's value of `id` into `layer`, noting that the list reached it; false for a
// value the field cannot hold.
bool ReadLayerValue(StyleResolutionState& state, int32_t id, const StyleValue* item,
                    runtime_base::LayerRecord* layer) {
  if (!ReadLayerField(state, id, item, layer)) return false;
  // Mark the field after the read, not before: for an initial or unset item the read copies the
  // field from a fresh layer together with its unset mark, which would wipe out a bit set earlier.
  layer->is_set |= runtime_base::LayerFieldBit(LayerFieldKindOf(id));
  return true;
}

// The chain of layers `id` sets: the mask layers for the mask properties, else the background's.
const runtime_base::LayerRecord& LayerChainOf(const ComputedStyle& style, int32_t id) {
  // The first layer is stored in the style's group itself, so the chain has at least one layer and
  // callers need no check for an empty one.
  return IsMaskLayerProperty(id) ? style.extra().mask_layers : style.layers().first;
}

runtime_base::LayerRecord* MutableLayerChainOf(ComputedStyle& style, int32_t id) {
  return IsMaskLayerProperty(id) ? &style.MutableExtra()->mask_layers
                                 : &style.MutableLayers()->first;
}

// Works in two passes. The first reads the values into a copy of the chain, one layer per list
// item, and may stop at any bad item; the second writes the field into the style if something
// changed.
void ApplyBackgroundLayers(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  uint32_t count = 1;
  const StyleValueList* list = nullptr;
  // Only a comma separates layers. A list with another separator is the value of a single layer
  // and is passed on whole.
  if (value->IsA(StyleValueClass::kList) &&
      To<StyleValueList>(*value).separator() == kCommaSeparator) {
    list = &To<StyleValueList>(*value);
    count = list->size();
    if (count == 0) return;
  }
  // Read into a copy of the layers, so that a value the field cannot hold changes nothing.
  runtime_base::LayerRecord layers(LayerChainOf(S(state), id));
  runtime_base::LayerRecord* layer = &layers;
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0) {
      // A list longer than the chain adds layers. They are given initial values first, so their
      // other fields are right although this property sets just one.
      if (layer->next() == nullptr) {
        InitializeLayer(layer->AppendLayer(), IsMaskLayerProperty(id));
      }
      layer = layer->next();
    }
    // Leaving here drops the copy along with the layers already read from the list, so the style
    // keeps its earlier value in full.
    if (!ReadLayerValue(state, id, list != nullptr ? list->item(i) : value, layer)) return;
  }
  // The layers past the list are left as no list reached them: once the cascade is done the list
  // repeats over them.
  runtime_base::LayerRecord initial;
  InitializeLayer(&initial, IsMaskLayerProperty(id));
  // With three layers and a list of two, the first two hold the listed values, and the third gets
  // the initial value with its mark cleared. Without this, the third would keep a value from an
  // earlier, longer list and still look set.
  for (runtime_base::LayerRecord* past = layer->next(); past != nullptr; past = past->next()) {
    CopyLayerField(id, initial, past);
  }
  // Ask for the mutable chain only when the copy differs from the style's.
  if (layers == LayerChainOf(S(state), id)) return;
  // Copy field by field into the style's own chain (records cannot be assigned).
  runtime_base::LayerRecord* target = MutableLayerChainOf(S(state), id);
  // Copying one field is enough: the copy was taken from this chain, and no other field of the
  // existing layers was touched. The copy never gets shorter than the chain, so the walk reaches
  // each layer of the target.
  for (const runtime_base::LayerRecord* source = &layers; source != nullptr;
       source = source->next()) {
    CopyLayerField(id, *source, target);
    if (source->next() != nullptr) {
      if (target->next() == nullptr) {
        InitializeLayer(target->AppendLayer(), IsMaskLayerProperty(id));
      }
      target = target->next();
    }
  }
}

// Sets the field over the whole chain: from the layers of from when it is given, and to the
// initial value when from is null. Target layers beyond the end of from get the initial value as
// well.
void ResetBackgroundLayers(StyleResolutionState& state, int32_t id,
                           const runtime_base::LayerRecord* from) {
  runtime_base::LayerRecord initial;
  InitializeLayer(&initial, IsMaskLayerProperty(id));
  const runtime_base::LayerRecord* source = from;
  // An inherited list longer than the chain lengthens it.
  for (runtime_base::LayerRecord* target = MutableLayerChainOf(S(state), id); target != nullptr;
       target = target->next()) {
    CopyLayerField(id, source != nullptr ? *source : initial, target);
    // Step the source before looking at the target's next layer, so that a layer is appended only
    // while there is still one to copy. With three source layers and one target layer, this adds
    // two.
    if (source != nullptr) source = source->next();
    if (source != nullptr && target->next() == nullptr) {
      InitializeLayer(target->AppendLayer(), IsMaskLayerProperty(id));
    }
  }
}

}  // namespace style_appliers
}  // namespace engine
