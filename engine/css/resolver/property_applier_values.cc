// The value helpers every group uses (keywords, numbers, lengths, colours) and where a box
// value lives in a style (box lengths, sizes, edges, corners, border widths, colours).

#include "engine/css/resolver/property_applier_groups.h"

#include <stdint.h>

#include <algorithm>
#include <cmath>

#include "engine/css/computed/computed_style_values.h"

namespace engine {
namespace style_appliers {

// --- Value helpers ---

int32_t KeywordOf(const StyleValue* value) {
  // Zero stands for "no keyword", for null as for any other class of value; ToLength and
  // PositionComponentToLength rely on it to go on to the numeric case.
  return value != nullptr && value->IsA(StyleValueClass::kIdentifier)
             ? To<IdentifierStyleValue>(*value).keyword()
             : 0;
}

// The pointer is borrowed from the value, and null covers both a null value and one of another
// class, so callers need a single test.
const NumericStyleValue* NumericOf(const StyleValue* value) {
  return value != nullptr && value->IsA(StyleValueClass::kNumeric) ? &To<NumericStyleValue>(*value)
                                                                   : nullptr;
}

bool IsFontRelativeUnit(int32_t unit) {
  return unit == kUnitEms || unit == kUnitExs || unit == kUnitRems || unit == kUnitChs ||
         unit == kUnitQuirkyEms;
}

// A range test: it holds only while the viewport units are numbered without gaps between these two
// ends. A unit added outside them would not mark the style as using viewport units.
bool IsViewportUnit(int32_t unit) { return unit >= kUnitViewportWidth && unit <= kUnitViewportMax; }

// Absolute units such as pixels give false, which is how ResolveNumericLength knows to leave them
// alone.
bool IsRelativeLengthUnit(int32_t unit) {
  return unit == kUnitPercentage || IsFontRelativeUnit(unit) || IsViewportUnit(unit);
}

// Font sizes arrive with the zoom already in them, so clearing the zoom alone is not enough. At
// zoom 2 a font size of 32 goes back to 16, and 2em gives 32 px instead of 64. A zoom of zero or
// less divides nothing but is still replaced by 1.
LengthConversionData UnzoomedConversionData(const LengthConversionData& data) {
  LengthConversionData unzoomed = data;
  if (data.zoom > 0 && data.zoom != 1) {
    unzoomed.font_size /= data.zoom;
    unzoomed.root_font_size /= data.zoom;
    unzoomed.font_metrics_scale /= data.zoom;
  }
  unzoomed.zoom = 1;
  return unzoomed;
}

// Keeps NaN and infinities out of stored floats.
float Finite(double value) {
  // NaN is the one value unequal to itself. It has to be caught before the clamp, whose
  // comparisons would let it through.
  if (!(value == value)) return 0;
  // Half the largest float leaves room for a stored value to be doubled without becoming infinite.
  constexpr double kLargest = std::numeric_limits<float>::max() / 2;
  return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

// Pixels of a length value: absolute units are zoomed, font-relative ones already are.
bool ToPixels(StyleResolutionState& state, const NumericStyleValue& numeric, float* pixels) {
  int32_t unit = numeric.UnitType();
  // A bare number is accepted only when it is zero: 0 gives 0 pixels, 5 is refused. On false the
  // output is left unwritten.
  if (!IsLengthUnit(unit) && !(unit == kUnitNumber && numeric.DoubleValue() == 0)) return false;
  double number = numeric.DoubleValue();
  if (unit == kUnitNumber) {
    *pixels = 0;
    return true;
  }
  // The conversion scales absolute and viewport units by the zoom already.
  double px = state.conversion_data().ToPixels(number, static_cast<uint32_t>(unit));
  if (IsViewportUnit(unit)) state.style()->SetUsesViewportUnits();
  if (unit == kUnitRems) state.style()->SetUsesRootFontUnits();
  *pixels = Finite(px);
  return true;
}

// A Length of a length, percentage or keyword value; false when the value is none of these.
bool ConvertLineHeight(StyleResolutionState& state, const StyleValue* value, Length* out) {
  // Keywords stop here, since only numeric values go on; the caller has to deal with them.
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return false;
  const ComputedStyle& style = *state.style();
  // A bare number stays relative, as a percentage: 1.5 becomes 150%. A percentage, below, is
  // turned into pixels at once from this style's font size, so the font size must be settled
  // before this runs.
  if (numeric->UnitType() == kUnitNumber || numeric->UnitType() == kUnitInteger) {
    *out = Length::Percent(Finite(numeric->DoubleValue() * 100));
    return true;
  }
  // With a font size of 20, 150% gives 30 px, and 133.7% is cut to 133% and gives 26.6 px.
  if (numeric->UnitType() == kUnitPercentage) {
    // The percentage is taken whole (saturating at the 32-bit range) before it scales the font
    // size.
    const double percent =
        std::trunc(std::clamp(static_cast<double>(Finite(numeric->DoubleValue())),
                              static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    *out = Length::Fixed(Finite(style.FontSize() * percent / 100));
    return true;
  }
  if (!ToLength(state, value, out)) return false;
  // Text zoom enlarges the text and the lines it stands on alike; the font size already carries
  // it, the style's zoom came with the conversion.
  const float text_zoom = state.font_assembler().TextZoomFactor();
  // Only fixed results are scaled: 20 px at a text zoom of 1.5 becomes 30 px. A percentage or a
  // mixed calculation passes through unchanged.
  if (out->IsFixed() && text_zoom != 1) *out = Length::Fixed(Finite(out->Value() * text_zoom));
  return true;
}

// Auto and none succeed here, so a caller that cannot take them must test for them before or after
// the call. Any other keyword fails, and so does null, which passes the switch as 0 and is stopped
// by the numeric test.
bool ToLength(StyleResolutionState& state, const StyleValue* value, Length* out) {
  switch (KeywordOf(value)) {
    case kKeywordAuto:
      *out = Length::Auto();
      return true;
    case kKeywordNone:
      *out = Length::None();
      return true;
    case 0:
      break;
    default:
      return false;
  }
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return false;
  if (const CalcValue* calc = numeric->calc()) return CalculationToLength(state, *calc, out);
  // The percentage is kept as it is, because what it refers to is not known here.
  if (numeric->UnitType() == kUnitPercentage) {
    *out = Length::Percent(Finite(numeric->DoubleValue()));
    return true;
  }
  float pixels = 0;
  if (!ToPixels(state, *numeric, &pixels)) return false;
  *out = Length::Fixed(pixels);
  // A quirky em gives a quirky length: quirks-mode block layout may drop a margin made of one.
  if (numeric->UnitType() == kUnitQuirkyEms) out->set_flags(1);
  return true;
}

// Unlike ToLength, this takes no keywords, makes no exception for a bare zero and leaves the zoom
// out of the pixels: at zoom 2, 10px stays 10 where ToLength gives 20.
bool ConvertUnzoomedLength(StyleResolutionState& state, const StyleValue* value, Length* out) {
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return false;
  const LengthConversionData data = UnzoomedConversionData(state.conversion_data());
  // The unzoomed copy keeps the style pointer of the original data, through which this overload
  // marks viewport and root font units when the pointer is set.
  if (const CalcValue* calc = numeric->calc()) return CalculationToLength(data, *calc, out);
  const int32_t unit = numeric->UnitType();
  if (unit == kUnitPercentage) {
    *out = Length::Percent(Finite(numeric->DoubleValue()));
    return true;
  }
  if (!IsLengthUnit(unit)) return false;
  if (IsViewportUnit(unit)) state.style()->SetUsesViewportUnits();
  if (unit == kUnitRems) state.style()->SetUsesRootFontUnits();
  *out = Length::Fixed(Finite(data.ToPixels(numeric->DoubleValue(), static_cast<uint32_t>(unit))));
  return true;
}

// A single value serves for both halves, so 5px gives (5px, 5px).
bool ConvertLengthPair(StyleResolutionState& state, const StyleValue* value,
                       runtime_base::LengthPair* out) {
  if (value == nullptr) return false;
  const StyleValue* first = value;
  const StyleValue* second = value;
  if (value->IsA(StyleValueClass::kPair)) {
    first = To<StyleValuePair>(*value).first();
    second = To<StyleValuePair>(*value).second();
  }
  // Both halves are built in a local pair, so a failure in the second leaves the caller's pair
  // untouched.
  runtime_base::LengthPair pair;
  // The keyword test comes first because ToLength would accept auto and none, which are not wanted
  // in a pair.
  if (KeywordOf(first) != 0 || KeywordOf(second) != 0 || !ToLength(state, first, &pair.first) ||
      !ToLength(state, second, &pair.second)) {
    return false;
  }
  *out = pair;
  return true;
}

// There are three outcomes. Without a function the result is true, with 100% and present false;
// with a usable first argument it is true and present is true; with an empty function or a bad
// argument it is false and neither output is written. Arguments after the first are not looked at.
bool ConvertFunctionLength(StyleResolutionState& state, const StyleValue* value, Length* out,
                           bool* present) {
  if (value == nullptr || !value->IsA(StyleValueClass::kFunction)) {
    *out = Length::Percent(100);
    *present = false;
    return true;
  }
  const auto& function = To<FunctionStyleValue>(*value);
  Length length;
  // The size must be tested before item 0 is read.
  if (function.size() == 0 || KeywordOf(function.item(0)) != 0 ||
      !ToLength(state, function.item(0), &length)) {
    return false;
  }
  *out = length;
  *present = true;
  return true;
}

bool PositionComponentToLength(StyleResolutionState& state, const StyleValue* value, Length* out) {
  if (value == nullptr) return false;
  // An edge keyword with its offset: from the left or top edge the offset itself, from the
  // right or bottom edge 100% less the offset.
  if (value->IsA(StyleValueClass::kPair)) {
    const auto& pair = To<StyleValuePair>(*value);
    const int32_t edge = KeywordOf(pair.first());
    Length offset;
    // An offset has to be something that can be subtracted from 100%, which auto and none are not.
    if (!ToLength(state, pair.second(), &offset) || offset.IsAuto() || offset.IsNone()) {
      return false;
    }
    if (edge == kKeywordLeft || edge == kKeywordTop) {
      *out = offset;
      return true;
    }
    // Only the four edges can carry an offset; a pair that starts with center, or with no keyword
    // at all, is refused.
    if (edge != kKeywordRight && edge != kKeywordBottom) return false;
    // The offset is split into pixels and percent so that both can be negated. From the right
    // edge, 30% gives 70%, 10px gives 100% - 10px, and 10px + 20% gives 80% - 10px. The result is
    // not marked non-negative, as a large offset may rightly pass the opposite edge.
    float pixels = 0;
    float percent = 0;
    if (offset.IsPercent()) {
      percent = offset.Value();
    } else if (offset.IsFixed()) {
      pixels = offset.Value();
    } else {
      pixels = offset.Calculation().pixels;
      percent = offset.Calculation().percent;
    }
    *out = pixels == 0 ? Length::Percent(100 - percent)
                       : Length::Calculated(-pixels, 100 - percent, false);
    return true;
  }
  // Keywords become percentages, so a later change of the box size needs no new conversion.
  switch (KeywordOf(value)) {
    case kKeywordLeft:
    case kKeywordTop:
      *out = Length::Percent(0);
      return true;
    case kKeywordCenter:
      *out = Length::Percent(50);
      return true;
    case kKeywordRight:
    case kKeywordBottom:
      *out = Length::Percent(100);
      return true;
    default:
      break;
  }
  // When this fails on auto or none, the output has already been overwritten with it; callers
  // should use it only on true.
  return ToLength(state, value, out) && !out->IsAuto() && !out->IsNone();
}

bool CalculationToLength(const LengthConversionData& conversion, const CalcValue& calc,
                         Length* out) {
  const int32_t category = calc.category();
  // Calculations of other kinds, such as plain numbers, are refused before anything is marked or
  // written.
  if (category != kCalcLength && category != kCalcPercent && category != kCalcPercentLength) {
    return false;
  }
  if (conversion.style != nullptr) {
    // Asking whether all leaves are free of viewport units and negating the answer tells whether
    // at least one leaf uses them. The root font test below works the same way.
    if (!calc.AllLeafUnits([](int32_t unit) { return !IsViewportUnit(unit); })) {
      conversion.style->SetUsesViewportUnits();
    }
    if (!calc.AllLeafUnits([](int32_t unit) { return unit != kUnitRems; })) {
      conversion.style->SetUsesRootFontUnits();
    }
  }
  // Absolute lengths are zoomed and font-relative ones come zoomed with the font: the sum is
  // taken over unzoomed font sizes and face metrics, then zoomed as a whole.
  LengthConversionData data = conversion;
  // A zoom of zero or less counts as 1, which keeps the divisions below defined.
  const float zoom = data.zoom > 0 ? data.zoom : 1;
  data.font_size /= zoom;
  data.root_font_size /= zoom;
  data.font_metrics_scale /= zoom;
  data.zoom = 1;
  double pixels = 0;
  double percent = 0;
  // For 1em + 10px at zoom 2 with a zoomed font size of 32, the sum is 16 + 10 = 26, and zooming
  // gives 52, the same as 32 + 20. Without the divisions above the font part would be zoomed
  // twice. The percentage takes no zoom.
  calc.root()->AccumulatePixelsAndPercent(data, 1, &pixels, &percent);
  pixels *= zoom;
  // A negative result can be cut to zero here only when one part stands alone: -5px becomes 0. For
  // 10% - 5px the sign depends on what the percentage refers to, so the sum is kept and the flag
  // goes with it.
  if (calc.non_negative()) {
    if (percent == 0 && pixels < 0) pixels = 0;
    if (pixels == 0 && percent < 0) percent = 0;
  }
  // A pure percentage calculation that comes to zero stays 0% and does not become 0 px, while 10px
  // + 0% collapses to a fixed 10 px.
  if (percent == 0 && category != kCalcPercent) {
    *out = Length::Fixed(Finite(pixels));
  } else if (pixels == 0) {
    *out = Length::Percent(Finite(percent));
  } else {
    *out = Length::Calculated(Finite(pixels), Finite(percent), calc.non_negative());
  }
  return true;
}

// This overload marks the style held by the state, so the marks are made even if the conversion
// data carries no style pointer.
bool CalculationToLength(StyleResolutionState& state, const CalcValue& calc, Length* out) {
  if (!calc.AllLeafUnits([](int32_t unit) { return !IsViewportUnit(unit); })) {
    state.style()->SetUsesViewportUnits();
  }
  if (!calc.AllLeafUnits([](int32_t unit) { return unit != kUnitRems; })) {
    state.style()->SetUsesRootFontUnits();
  }
  return CalculationToLength(state.conversion_data(), calc, out);
}

// The output gets a usable colour for currentcolor too, namely the one passed in; the flag,
// cleared before any return, lets the caller store the reference instead of the colour.
bool ResolveColor(const StyleValue* value, uint32_t current, uint32_t* out, bool* is_current) {
  *is_current = false;
  if (value == nullptr) return false;
  if (value->IsA(StyleValueClass::kColor)) {
    *out = To<ColorStyleValue>(*value).color();
    return true;
  }
  int32_t keyword = KeywordOf(value);
  if (keyword == kKeywordCurrentcolor) {
    *out = current;
    *is_current = true;
    return true;
  }
  return keyword != 0 && StyleColorFromKeyword(keyword, out);
}

// Where a box length lives: margins, paddings or insets, and the side.
Length* BoxLengthSlot(runtime_base::BoxData* box, int32_t id) {
  // The default case is the bottom inset, so the id must be one of the twelve box lengths: a wrong
  // id would silently give access to that inset. The pointer leads into the given box and lives no
  // longer than it.
  switch (id) {
    case kPropertyMarginLeft:
      return &box->margins[runtime_base::kLeftSide];
    case kPropertyMarginRight:
      return &box->margins[runtime_base::kRightSide];
    case kPropertyMarginTop:
      return &box->margins[runtime_base::kTopSide];
    case kPropertyMarginBottom:
      return &box->margins[runtime_base::kBottomSide];
    case kPropertyPaddingLeft:
      return &box->paddings[runtime_base::kLeftSide];
    case kPropertyPaddingRight:
      return &box->paddings[runtime_base::kRightSide];
    case kPropertyPaddingTop:
      return &box->paddings[runtime_base::kTopSide];
    case kPropertyPaddingBottom:
      return &box->paddings[runtime_base::kBottomSide];
    case kPropertyLeft:
      return &box->insets[runtime_base::kLeftSide];
    case kPropertyRight:
      return &box->insets[runtime_base::kRightSide];
    case kPropertyTop:
      return &box->insets[runtime_base::kTopSide];
    default:
      return &box->insets[runtime_base::kBottomSide];
  }
}

Length* SizeSlot(runtime_base::SizeData* size, int32_t id) {
  // As above, an id that is not listed ends in the default, here the maximum height.
  switch (id) {
    case kPropertyWidth:
      return &size->width;
    case kPropertyHeight:
      return &size->height;
    case kPropertyMinWidth:
      return &size->min_width;
    case kPropertyMaxWidth:
      return &size->max_width;
    case kPropertyMinHeight:
      return &size->min_height;
    default:
      return &size->max_height;
  }
}

// Colour and width ids of one side share an index; any unlisted id counts as the bottom side.
int EdgeOf(int32_t id) {
  switch (id) {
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

// Border widths are kept in 1/64 px; a width between 0 and 1 px is drawn as 1 px.
uint32_t BorderWidthUnits(float pixels) {
  // The lift to 1 px comes before the scaling: 0.4 gives 64 units, while 2.3 gives 147 (147.2
  // rounded down). Zero stays zero, and negative widths are clamped to it.
  if (pixels > 0 && pixels < 1) pixels = 1;
  double units = floor(static_cast<double>(pixels) * 64);
  return static_cast<uint32_t>(std::clamp(units, 0.0, static_cast<double>(0x3FFFFFF)));
}

// The corners of EdgeSet::corners: top left, top right, bottom left, bottom right.
int CornerOf(int32_t id) {
  switch (id) {
    case kPropertyBorderTopLeftRadius:
      return 0;
    case kPropertyBorderTopRightRadius:
      return 1;
    case kPropertyBorderBottomLeftRadius:
      return 2;
    default:
      return 3;
  }
}

void SetCorner(ComputedStyle& style, int corner, const runtime_base::LengthPair& radius) {
  // Comparing first means that mutable access to the box is requested only for a real change. The
  // setters below follow the same pattern.
  if (style.box().edges.corners[corner] == radius) return;
  style.MutableBox()->edges.corners[corner] = radius;
}

// Font weights by stored value (the keyword table's order): 100, 200, 300, normal, 500, 600,
// bold, 800, 900.
uint32_t FontWeightStoredForNumber(double weight) {
  // Halves round up, so 450 goes to 5 and is stored as 4, the place of weight 500.
  int rounded = static_cast<int>(lround(std::clamp(weight, 1.0, 1000.0) / 100.0));
  // The first and last entries are doubled so that weights rounding to 0 or to 1000 share the
  // places of 100 and 900: 1 is stored as 0 and 950 as 8.
  static constexpr uint32_t kByHundreds[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8};
  return kByHundreds[std::clamp(rounded, 0, 10)];
}

void ApplyInitial(int32_t id, StyleResolutionState& state);
void ApplyInherit(int32_t id, StyleResolutionState& state);
void ApplyValue(int32_t id, StyleResolutionState& state, const StyleValue* value);

ComputedStyle& S(StyleResolutionState& state) { return *state.style(); }

void SetColorFor(StyleResolutionState& state, uint32_t color) {
  runtime_base::FontData* font = nullptr;
  // The regular and visited colours are tested apart, so one call may write both, either or none.
  if (state.apply_to_regular() && S(state).font().color != color) {
    font = S(state).MutableFont();
    font->color = color;
  }
  if (state.apply_to_visited() && S(state).font().visited_color != color) {
    S(state).MutableFont()->visited_color = color;
  }
}

void SetBackgroundColor(StyleResolutionState& state, StyleColor color) {
  if (state.apply_to_regular() && !(S(state).layers().color == color)) {
    S(state).MutableLayers()->color = color;
  }
  if (state.apply_to_visited() &&
      !(S(state).extra().visited_colors[runtime_base::kVisitedBackgroundColor] == color)) {
    S(state).MutableExtra()->visited_colors[runtime_base::kVisitedBackgroundColor] = color;
  }
}

void SetBorderColor(StyleResolutionState& state, int edge, StyleColor color) {
  if (state.apply_to_regular()) {
    const EdgeRecord& record = S(state).box().edges.edges[edge];
    // Bit 0 of the word says that the edge uses the current colour. The other bits hold different
    // data and must survive, so only this one is replaced: 0x80 becomes 0x81 for currentcolor and
    // goes back for a plain colour.
    uint32_t word = (record.word & ~1u) | (color.IsCurrentColor() ? 1u : 0u);
    if (record.color != color.color || record.word != word) {
      // The record is fetched again through the mutable box, since the reference above is
      // read-only; the new word was worked out beforehand.
      EdgeRecord& mutable_record = S(state).MutableBox()->edges.edges[edge];
      mutable_record.color = color.color;
      mutable_record.word = word;
    }
  }
  // The visited border colours lie in a row, one per edge, in the order of the edge index.
  int visited = runtime_base::kVisitedBorderColors + edge;
  if (state.apply_to_visited() && !(S(state).extra().visited_colors[visited] == color)) {
    S(state).MutableExtra()->visited_colors[visited] = color;
  }
}

void SetBorderEdgeWidth(ComputedStyle& style, int edge, float width) {
  constexpr double kLargestUnits = 0x3FFFFFF;
  const double units =
      std::trunc(std::clamp(static_cast<double>(Finite(width)) * 64, 0.0, kLargestUnits));
  const uint32_t stored = static_cast<uint32_t>(units);
  if (style.box().edges.edges[edge].WidthUnits() == stored) return;
  style.MutableBox()->edges.edges[edge].SetWidthUnits(stored);
}

// The units are stored as given, without a clamp, so they should come from BorderWidthUnits or
// keep to its range.
void SetBorderWidthUnits(StyleResolutionState& state, int edge, uint32_t units) {
  if (S(state).box().edges.edges[edge].WidthUnits() == units) return;
  S(state).MutableBox()->edges.edges[edge].SetWidthUnits(units);
}

StyleColor BorderColorOf(const ComputedStyle& style, int edge) {
  const EdgeRecord& record = style.box().edges.edges[edge];
  // The flag bit decides before the stored colour is looked at, matching what SetBorderColor
  // writes.
  return (record.word & 1) ? StyleColor::CurrentColor() : StyleColor::FromArgb(record.color);
}

runtime_base::FlexData* MutableFlex(ComputedStyle& style) {
  // Access is made mutable from the outside in: first the extra data, then the flex data it holds.
  return runtime_base::FlexData::MutableAccess(&style.MutableExtra()->flex);
}

void SetLegacyBoxNumber(ComputedStyle& style, int32_t id, float value) {
  const runtime_base::LegacyFlexBoxData& current = *style.extra().deprecated_flex;
  // Any id other than the box flex one is taken as the ordinal group.
  const bool flex = id == kPropertyWebkitBoxFlex;
  if ((flex ? current.flex : current.ordinal_group) == value) return;
  runtime_base::LegacyFlexBoxData* data =
      runtime_base::LegacyFlexBoxData::MutableAccess(&style.MutableExtra()->deprecated_flex);
  (flex ? data->flex : data->ordinal_group) = value;
}

}  // namespace style_appliers

namespace {

// A numeric value with its relative lengths resolved through `data` (unzoomed); null when it
// is not a length, a percentage or a calculation of them.
const StyleValue* ResolveNumericLength(const LengthConversionData& data,
                                       const NumericStyleValue& numeric) {
  StyleValuePool& pool = StyleValuePool::Instance();
  if (const CalcValue* calc = numeric.calc()) {
    const int32_t category = calc->category();
    // Null tells the caller to keep the original value; it is not an error.
    if (category != kCalcLength && category != kCalcPercent && category != kCalcPercentLength) {
      return nullptr;
    }
    double pixels = 0;
    double percent = 0;
    calc->root()->AccumulatePixelsAndPercent(data, 1, &pixels, &percent);
    runtime_base::StyleCalculation sum{};
    sum.pixels = style_appliers::Finite(pixels);
    sum.percent = style_appliers::Finite(percent);
    // The non-negative flag is only passed on; nothing is cut to zero here, and the percent part
    // stays beside the pixels.
    sum.non_negative = calc->non_negative();
    return CalculatedLengthStyleValue(sum, 1);
  }
  const int32_t unit = numeric.UnitType();
  if (!style_appliers::IsRelativeLengthUnit(unit)) return nullptr;
  // The percentage is returned as the same object, so the result may be the input itself and not a
  // new value.
  if (unit == kUnitPercentage) return &numeric;
  // With an unzoomed font size of 16, 2em becomes a value of 32 px.
  return pool.CreateNumeric(
      style_appliers::Finite(data.ToPixels(numeric.DoubleValue(), static_cast<uint32_t>(unit))),
      kUnitPixels);
}

}  // namespace

const StyleValue* ResolveRelativeLengthValue(const LengthConversionData& data,
                                             const StyleValue* value) {
  // Null gives null, which also lets a list with null items pass through the loop below.
  if (value == nullptr) return nullptr;
  // Plain lists and functions are rebuilt around their resolved items. Image sets, line names
  // and automatic repetitions hold no length a value of this kind resolves; they stay as given.
  if (value->IsA(StyleValueClass::kList) || value->IsA(StyleValueClass::kFunction)) {
    const auto& list = To<StyleValueList>(*value);
    StyleValueList* result =
        value->IsA(StyleValueClass::kFunction)
            ? FunctionStyleValue::Create(To<FunctionStyleValue>(*value).function())
            : StyleValueList::Create(list.separator());
    // Items keep their order and number, and nested lists are handled by the recursion. The data
    // is handed on as received because each numeric leaf removes the zoom for itself. The
    // container is new even if no item changed, so comparing pointers does not show whether
    // anything was resolved.
    for (uint32_t i = 0; i < list.size(); ++i) {
      result->Append(ResolveRelativeLengthValue(data, list.item(i)));
    }
    return result;
  }
  const NumericStyleValue* numeric = style_appliers::NumericOf(value);
  if (numeric == nullptr) return value;
  const StyleValue* resolved =
      ResolveNumericLength(style_appliers::UnzoomedConversionData(data), *numeric);
  // Absolute lengths, plain numbers and other calculations come back as null from the helper and
  // are returned unchanged.
  return resolved != nullptr ? resolved : value;
}

}  // namespace engine
