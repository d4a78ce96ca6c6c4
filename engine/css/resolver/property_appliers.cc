#include "engine/css/resolver/property_appliers.h"

#include <math.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/css/computed/computed_style_difference.h"
#include "engine/css/computed/direction_aware_property.h"
#include "engine/css/computed/keyword_fields.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/resolver/style_flags.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_function_names.h"
#include "engine/css/style_ids.h"
#include "engine/css/style_parser_context.h"
#include "engine/css/style_tables.h"
#include "engine/css/values/grid_template_areas_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/css/values/token_sequence.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

namespace {

using runtime_base::EdgeRecord;
using runtime_base::Length;
using runtime_base::StyleColor;

// --- Value helpers ---

int32_t KeywordOf(const StyleValue* value) {
  return value != nullptr && value->IsA(StyleValueClass::kIdentifier)
             ? To<IdentifierStyleValue>(*value).keyword()
             : 0;
}

const NumericStyleValue* NumericOf(const StyleValue* value) {
  return value != nullptr && value->IsA(StyleValueClass::kNumeric) ? &To<NumericStyleValue>(*value)
                                                                   : nullptr;
}

bool IsFontRelativeUnit(int32_t unit) {
  return unit == kUnitEms || unit == kUnitExs || unit == kUnitRems || unit == kUnitChs ||
         unit == kUnitQuirkyEms;
}

bool IsViewportUnit(int32_t unit) { return unit >= kUnitViewportWidth && unit <= kUnitViewportMax; }

// Keeps NaN and infinities out of stored floats.
float Finite(double value) {
  if (!(value == value)) return 0;
  constexpr double kLargest = std::numeric_limits<float>::max() / 2;
  return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

// Pixels of a length value: absolute units are zoomed, font-relative ones already are.
bool ToPixels(StyleResolutionState& state, const NumericStyleValue& numeric, float* pixels) {
  int32_t unit = numeric.UnitType();
  if (!IsLengthUnit(unit) && !(unit == kUnitNumber && numeric.DoubleValue() == 0)) return false;
  double number = numeric.DoubleValue();
  if (unit == kUnitNumber) {
    *pixels = 0;
    return true;
  }
  double px = state.conversion_data().ToPixels(number, static_cast<uint32_t>(unit));
  if (!IsFontRelativeUnit(unit)) px *= state.conversion_data().zoom;
  if (IsViewportUnit(unit)) state.style()->SetUsesViewportUnits();
  if (unit == kUnitRems) state.style()->SetUsesRootFontUnits();
  *pixels = Finite(px);
  return true;
}

// A Length of a length, percentage or keyword value; false when the value is none of these.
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
  if (numeric->UnitType() == kUnitPercentage) {
    *out = Length::Percent(Finite(numeric->DoubleValue()));
    return true;
  }
  float pixels = 0;
  if (!ToPixels(state, *numeric, &pixels)) return false;
  *out = Length::Fixed(pixels);
  return true;
}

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

// --- The dispatch table ---

enum class ApplierKind : uint8_t {
  kNone,
  kKeyword,
  kDirection,
  kWritingMode,
  kTextAlign,
  kColor,
  kBackgroundColor,
  kBorderColor,
  kBorderWidth,
  kBoxLength,  // margins, paddings, insets
  kSize,       // width, height and their bounds
  kLineHeight,
  kFontSize,
  kFontFamily,
  kFontWeight,
  kVerticalAlign,
  kOpacity,
  kZIndex,
  kTextIndent,
  kSpacing,  // letter-spacing, word-spacing
  kOrder,
  kZoom,
  kOutline,
  kFlexNumber,  // flex-grow, flex-shrink
  kFlexBasis,
  kLineCount,  // widows, orphans
  kDecorationColor,
  kColumn,
  kDecorationLine,
  kCornerRadius,
  kBackgroundLayer,
  kAlignment,
  kTabSize,
  kTextColor,  // caret, emphasis, fill and stroke colours
  kTextStrokeWidth,
  kTransform,
  kOffsetRotate,  // offset-rotate, offset-rotation
  kShadow,
  kGrid,
  kFilter,
  kPerspective,
  kPageSize,
};

constexpr std::array<ApplierKind, kLastPropertyId + 1> BuildDispatchTable() {
  std::array<ApplierKind, kLastPropertyId + 1> table{};
  for (int32_t id :
       {kPropertyFontStretch,     kPropertyFontStyle,         kPropertyBorderBottomStyle,
        kPropertyBorderLeftStyle, kPropertyBorderRightStyle,  kPropertyBorderTopStyle,
        kPropertyBorderCollapse,  kPropertyBoxSizing,         kPropertyCaptionSide,
        kPropertyClear,           kPropertyDisplay,           kPropertyEmptyCells,
        kPropertyFloat,           kPropertyListStylePosition, kPropertyOverflowX,
        kPropertyOverflowY,       kPropertyPosition,          kPropertyTableLayout,
        kPropertyTextTransform,   kPropertyUnicodeBidi,       kPropertyVisibility,
        kPropertyWhiteSpace}) {
    table[id] = ApplierKind::kKeyword;
  }
  for (int32_t id :
       {kPropertyTextDecorationStyle, kPropertyTextAlignLast, kPropertyTextJustify,
        kPropertyHyphens, kPropertyIsolation, kPropertyBreakInside, kPropertyBreakAfter,
        kPropertyBreakBefore, kPropertyImageRendering, kPropertyMixBlendMode, kPropertyObjectFit}) {
    table[id] = ApplierKind::kKeyword;
  }
  for (int32_t id : {kPropertyCursor, kPropertyListStyleType, kPropertyResize,
                     kPropertyTextOverflow, kPropertyBackfaceVisibility, kPropertyPointerEvents,
                     kPropertyWordBreak, kPropertyOverflowWrap}) {
    table[id] = ApplierKind::kKeyword;
  }
  table[kPropertyDirection] = ApplierKind::kDirection;
  table[kPropertyWritingMode] = ApplierKind::kWritingMode;
  table[kPropertyTextAlign] = ApplierKind::kTextAlign;
  table[kPropertyColor] = ApplierKind::kColor;
  table[kPropertyBackgroundColor] = ApplierKind::kBackgroundColor;
  for (int32_t id : {kPropertyBorderBottomColor, kPropertyBorderLeftColor,
                     kPropertyBorderRightColor, kPropertyBorderTopColor}) {
    table[id] = ApplierKind::kBorderColor;
  }
  for (int32_t id : {kPropertyBorderBottomWidth, kPropertyBorderLeftWidth,
                     kPropertyBorderRightWidth, kPropertyBorderTopWidth}) {
    table[id] = ApplierKind::kBorderWidth;
  }
  for (int32_t id :
       {kPropertyMarginBottom, kPropertyMarginLeft, kPropertyMarginRight, kPropertyMarginTop,
        kPropertyPaddingBottom, kPropertyPaddingLeft, kPropertyPaddingRight, kPropertyPaddingTop,
        kPropertyBottom, kPropertyLeft, kPropertyRight, kPropertyTop}) {
    table[id] = ApplierKind::kBoxLength;
  }
  for (int32_t id : {kPropertyWidth, kPropertyHeight, kPropertyMinWidth, kPropertyMaxWidth,
                     kPropertyMinHeight, kPropertyMaxHeight}) {
    table[id] = ApplierKind::kSize;
  }
  table[kPropertyLineHeight] = ApplierKind::kLineHeight;
  table[kPropertyFontSize] = ApplierKind::kFontSize;
  table[kPropertyFontFamily] = ApplierKind::kFontFamily;
  table[kPropertyFontWeight] = ApplierKind::kFontWeight;
  table[kPropertyVerticalAlign] = ApplierKind::kVerticalAlign;
  table[kPropertyOpacity] = ApplierKind::kOpacity;
  table[kPropertyZIndex] = ApplierKind::kZIndex;
  table[kPropertyTextIndent] = ApplierKind::kTextIndent;
  table[kPropertyLetterSpacing] = ApplierKind::kSpacing;
  table[kPropertyWordSpacing] = ApplierKind::kSpacing;
  table[kPropertyOrder] = ApplierKind::kOrder;
  table[kPropertyZoom] = ApplierKind::kZoom;
  for (int32_t id : {kPropertyOutlineColor, kPropertyOutlineOffset, kPropertyOutlineStyle,
                     kPropertyOutlineWidth}) {
    table[id] = ApplierKind::kOutline;
  }
  table[kPropertyFlexGrow] = ApplierKind::kFlexNumber;
  table[kPropertyFlexShrink] = ApplierKind::kFlexNumber;
  table[kPropertyFlexBasis] = ApplierKind::kFlexBasis;
  table[kPropertyWidows] = ApplierKind::kLineCount;
  table[kPropertyOrphans] = ApplierKind::kLineCount;
  table[kPropertyTextDecorationColor] = ApplierKind::kDecorationColor;
  for (int32_t id :
       {kPropertyColumnCount, kPropertyColumnFill, kPropertyColumnGap, kPropertyColumnRuleColor,
        kPropertyColumnRuleStyle, kPropertyColumnRuleWidth, kPropertyColumnWidth}) {
    table[id] = ApplierKind::kColumn;
  }
  table[kPropertyTextDecorationLine] = ApplierKind::kDecorationLine;
  table[kPropertyTabSize] = ApplierKind::kTabSize;
  table[kPropertyTransform] = ApplierKind::kTransform;
  table[kPropertyOffsetRotate] = ApplierKind::kOffsetRotate;
  table[kPropertyOffsetRotation] = ApplierKind::kOffsetRotate;
  table[kPropertyBoxShadow] = ApplierKind::kShadow;
  table[kPropertyTextShadow] = ApplierKind::kShadow;
  table[kPropertyFilter] = ApplierKind::kFilter;
  table[kPropertyPerspective] = ApplierKind::kPerspective;
  table[kPropertySize] = ApplierKind::kPageSize;
  table[kPropertyBackdropFilter] = ApplierKind::kFilter;
  for (int32_t id : {kPropertyGridTemplateRows, kPropertyGridTemplateColumns, kPropertyGridAutoRows,
                     kPropertyGridAutoColumns, kPropertyGridAutoFlow, kPropertyGridTemplateAreas,
                     kPropertyGridRowStart, kPropertyGridRowEnd, kPropertyGridColumnStart,
                     kPropertyGridColumnEnd}) {
    table[id] = ApplierKind::kGrid;
  }
  for (int32_t id : {kPropertyAlignContent, kPropertyAlignItems, kPropertyAlignSelf,
                     kPropertyJustifyContent, kPropertyJustifyItems, kPropertyJustifySelf}) {
    table[id] = ApplierKind::kAlignment;
  }
  for (int32_t id : {kPropertyCaretColor, kPropertyWebkitTextEmphasisColor,
                     kPropertyWebkitTextFillColor, kPropertyWebkitTextStrokeColor}) {
    table[id] = ApplierKind::kTextColor;
  }
  table[kPropertyWebkitTextStrokeWidth] = ApplierKind::kTextStrokeWidth;
  for (int32_t id :
       {kPropertyBackgroundAttachment, kPropertyBackgroundClip, kPropertyBackgroundOrigin,
        kPropertyBackgroundPositionX, kPropertyBackgroundPositionY, kPropertyBackgroundRepeatX,
        kPropertyBackgroundRepeatY, kPropertyBackgroundSize}) {
    table[id] = ApplierKind::kBackgroundLayer;
  }
  for (int32_t id : {kPropertyBorderTopLeftRadius, kPropertyBorderTopRightRadius,
                     kPropertyBorderBottomLeftRadius, kPropertyBorderBottomRightRadius}) {
    table[id] = ApplierKind::kCornerRadius;
  }
  for (int32_t id : {kPropertyFlexDirection, kPropertyFlexWrap}) table[id] = ApplierKind::kKeyword;
  return table;
}

constexpr std::array<ApplierKind, kLastPropertyId + 1> kDispatch = BuildDispatchTable();

// Where a box length lives: margins, paddings or insets, and the side.
Length* BoxLengthSlot(runtime_base::BoxData* box, int32_t id) {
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
  if (pixels > 0 && pixels < 1) pixels = 1;
  double units = floor(static_cast<double>(pixels) * 64);
  return static_cast<uint32_t>(std::clamp(units, 0.0, static_cast<double>(0x3FFFFFF)));
}

constexpr float kMediumBorderWidth = 3;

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
  if (style.box().edges.corners[corner] == radius) return;
  style.MutableBox()->edges.corners[corner] = radius;
}
constexpr float kMaximumEffectiveZoom = 1e6f;

// Font weights by stored value (the keyword table's order): 100, 200, 300, normal, 500, 600,
// bold, 800, 900.
uint32_t FontWeightStoredForNumber(double weight) {
  int rounded = static_cast<int>(lround(std::clamp(weight, 1.0, 1000.0) / 100.0));
  static constexpr uint32_t kByHundreds[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8};
  return kByHundreds[std::clamp(rounded, 0, 10)];
}
constexpr float kWeightOfStored[] = {100, 200, 300, 400, 500, 600, 700, 800, 900};

void ApplyInitial(int32_t id, StyleResolutionState& state);
void ApplyInherit(int32_t id, StyleResolutionState& state);
void ApplyValue(int32_t id, StyleResolutionState& state, const StyleValue* value);

ComputedStyle& S(StyleResolutionState& state) { return *state.style(); }

void SetColorFor(StyleResolutionState& state, uint32_t color) {
  runtime_base::FontData* font = nullptr;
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
    uint32_t word = (record.word & ~1u) | (color.IsCurrentColor() ? 1u : 0u);
    if (record.color != color.color || record.word != word) {
      EdgeRecord& mutable_record = S(state).MutableBox()->edges.edges[edge];
      mutable_record.color = color.color;
      mutable_record.word = word;
    }
  }
  int visited = runtime_base::kVisitedBorderColors + edge;
  if (state.apply_to_visited() && !(S(state).extra().visited_colors[visited] == color)) {
    S(state).MutableExtra()->visited_colors[visited] = color;
  }
}

void SetBorderWidthUnits(StyleResolutionState& state, int edge, uint32_t units) {
  if (S(state).box().edges.edges[edge].WidthUnits() == units) return;
  S(state).MutableBox()->edges.edges[edge].SetWidthUnits(units);
}

StyleColor BorderColorOf(const ComputedStyle& style, int edge) {
  const EdgeRecord& record = style.box().edges.edges[edge];
  return (record.word & 1) ? StyleColor::CurrentColor() : StyleColor::FromArgb(record.color);
}

runtime_base::FlexData* MutableFlex(ComputedStyle& style) {
  return runtime_base::FlexData::MutableAccess(&style.MutableExtra()->flex);
}

// --- Transforms ---

runtime_base::TransformData* MutableTransform(ComputedStyle& style) {
  return runtime_base::TransformData::MutableAccess(&style.MutableExtra()->transform);
}

// One transform function as an operation with zoomed lengths; false when an argument is not of
// the kind the function takes (the parser lets none through).
bool ToTransformOperation(StyleResolutionState& state, const FunctionStyleValue& function,
                          runtime_base::TransformOperation* out) {
  using Kind = runtime_base::TransformOperationKind;
  using Operation = runtime_base::TransformOperation;
  uint32_t count = function.size();
  double numbers[16] = {};
  auto number = [&](uint32_t i, double* value) {
    const NumericStyleValue* numeric = NumericOf(function.item(i));
    if (numeric == nullptr) return false;
    *value = Finite(numeric->DoubleValue());
    return true;
  };
  auto degrees = [&](uint32_t i, double* value) {
    const NumericStyleValue* numeric = NumericOf(function.item(i));
    if (numeric == nullptr) return false;
    *value = Finite(numeric->ComputeDegrees());
    return true;
  };
  auto pixels = [&](uint32_t i, double* value) {
    const NumericStyleValue* numeric = NumericOf(function.item(i));
    float px = 0;
    if (numeric == nullptr || !ToPixels(state, *numeric, &px)) return false;
    *value = px;
    return true;
  };
  auto length = [&](uint32_t i, Length* value) {
    return ToLength(state, function.item(i), value) && !value->IsAuto() && !value->IsNone();
  };
  Length x = Length::Fixed(0);
  Length y = Length::Fixed(0);
  double a = 0, b = 0, c = 0, d = 0;
  switch (function.function()) {
    case kKeywordScale:
      if (!number(0, &a) || (count > 1 && !number(1, &b))) return false;
      *out = Operation::Scale(Kind::kScale, a, count > 1 ? b : a, 1);
      return true;
    case kKeywordScalex:
      if (!number(0, &a)) return false;
      *out = Operation::Scale(Kind::kScaleX, a, 1, 1);
      return true;
    case kKeywordScaley:
      if (!number(0, &a)) return false;
      *out = Operation::Scale(Kind::kScaleY, 1, a, 1);
      return true;
    case kKeywordScalez:
      if (!number(0, &a)) return false;
      *out = Operation::Scale(Kind::kScaleZ, 1, 1, a);
      return true;
    case kKeywordScale3d:
      if (!number(0, &a) || !number(1, &b) || !number(2, &c)) return false;
      *out = Operation::Scale(Kind::kScale3D, a, b, c);
      return true;
    case kKeywordTranslate:
      if (!length(0, &x) || (count > 1 && !length(1, &y))) return false;
      *out = Operation::Translate(Kind::kTranslate, x, y, 0);
      return true;
    case kKeywordTranslatex:
      if (!length(0, &x)) return false;
      *out = Operation::Translate(Kind::kTranslateX, x, y, 0);
      return true;
    case kKeywordTranslatey:
      if (!length(0, &y)) return false;
      *out = Operation::Translate(Kind::kTranslateY, x, y, 0);
      return true;
    case kKeywordTranslatez:
      if (!pixels(0, &a)) return false;
      *out = Operation::Translate(Kind::kTranslateZ, x, y, a);
      return true;
    case kKeywordTranslate3d:
      if (!length(0, &x) || !length(1, &y) || !pixels(2, &a)) return false;
      *out = Operation::Translate(Kind::kTranslate3D, x, y, a);
      return true;
    case kKeywordRotate:
    case kKeywordRotatez:
      if (!degrees(0, &a)) return false;
      *out = Operation::Rotate(Kind::kRotate, 0, 0, 1, a);
      return true;
    case kKeywordRotatex:
      if (!degrees(0, &a)) return false;
      *out = Operation::Rotate(Kind::kRotateX, 1, 0, 0, a);
      return true;
    case kKeywordRotatey:
      if (!degrees(0, &a)) return false;
      *out = Operation::Rotate(Kind::kRotateY, 0, 1, 0, a);
      return true;
    case kKeywordRotate3d:
      if (!number(0, &a) || !number(1, &b) || !number(2, &c) || !degrees(3, &d)) return false;
      *out = Operation::Rotate(Kind::kRotate3D, a, b, c, d);
      return true;
    case kKeywordSkew:
      if (!degrees(0, &a) || (count > 1 && !degrees(1, &b))) return false;
      *out = Operation::Skew(Kind::kSkew, a, b);
      return true;
    case kKeywordSkewx:
      if (!degrees(0, &a)) return false;
      *out = Operation::Skew(Kind::kSkewX, a, 0);
      return true;
    case kKeywordSkewy:
      if (!degrees(0, &a)) return false;
      *out = Operation::Skew(Kind::kSkewY, 0, a);
      return true;
    case kKeywordMatrix:
    case kKeywordMatrix3d: {
      bool flat = function.function() == kKeywordMatrix;
      uint32_t expected = flat ? 6 : 16;
      if (count != expected) return false;
      for (uint32_t i = 0; i < count; ++i) {
        if (!number(i, &numbers[i])) return false;
      }
      // The translation is in pixels and zooms like every other length.
      double zoom = state.conversion_data().zoom;
      uint32_t first = flat ? 4 : 12;
      uint32_t end = flat ? 6 : 15;
      for (uint32_t i = first; i < end; ++i) numbers[i] = Finite(numbers[i] * zoom);
      *out = Operation::Matrix(flat ? Kind::kMatrix : Kind::kMatrix3D, numbers);
      return true;
    }
    case kKeywordPerspective:
      if (!pixels(0, &a)) return false;
      *out = Operation::Perspective(a);
      return true;
    default:
      return false;
  }
}

void SetTransformOperations(ComputedStyle& style, runtime_base::TransformOperationList operations) {
  if (style.extra().transform->operations == operations) return;
  MutableTransform(style)->operations = std::move(operations);
}

// "none", or a list of transform functions; a list with an item that gives no operation is
// dropped whole and leaves the style as it was.
void ApplyTransform(StyleResolutionState& state, const StyleValue* value) {
  ComputedStyle& style = *state.style();
  runtime_base::TransformOperationList operations;
  if (KeywordOf(value) == kKeywordNone) return SetTransformOperations(style, {});
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return;
  const auto& list = To<StyleValueList>(*value);
  operations.reserve(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    runtime_base::TransformOperation operation;
    if (item == nullptr || !item->IsA(StyleValueClass::kFunction) ||
        !ToTransformOperation(state, To<FunctionStyleValue>(*item), &operation)) {
      return;
    }
    operations.push_back(std::move(operation));
  }
  SetTransformOperations(style, std::move(operations));
}

// --- Offset rotation ---

void SetOffsetRotate(ComputedStyle& style, uint32_t kind, float angle) {
  const runtime_base::TransformData& transform = *style.extra().transform;
  if (transform.offset_rotate_kind == kind && transform.offset_rotate_angle == angle) return;
  runtime_base::TransformData* mutable_transform = MutableTransform(style);
  mutable_transform->offset_rotate_kind = kind;
  mutable_transform->offset_rotate_angle = angle;
}

// "auto" or "reverse" (the path's direction, reversed by a half turn), an angle, or a keyword
// with an angle added to it; a value of another shape leaves the style as it was.
void ApplyOffsetRotate(StyleResolutionState& state, const StyleValue* value) {
  if (value == nullptr) return;
  const StyleValueList* list =
      value->IsA(StyleValueClass::kList) ? &To<StyleValueList>(*value) : nullptr;
  uint32_t count = list != nullptr ? list->size() : 1;
  if (count == 0 || count > 2) return;
  int32_t keyword = 0;
  const NumericStyleValue* angle = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const StyleValue* item = list != nullptr ? list->item(i) : value;
    if (int32_t k = KeywordOf(item); k == kKeywordAuto || k == kKeywordReverse) {
      if (keyword != 0) return;
      keyword = k;
      continue;
    }
    const NumericStyleValue* numeric = NumericOf(item);
    if (numeric == nullptr || angle != nullptr ||
        UnitCategoryOf(numeric->UnitType()) != kUnitCategoryAngle) {
      return;
    }
    angle = numeric;
  }
  float degrees = angle != nullptr ? Finite(angle->ComputeDegrees()) : 0;
  ComputedStyle& style = *state.style();
  if (keyword == 0) return SetOffsetRotate(style, runtime_base::kOffsetRotateFixed, degrees);
  if (keyword == kKeywordReverse) degrees = Finite(static_cast<double>(degrees) + 180);
  SetOffsetRotate(style, runtime_base::kOffsetRotateAuto, degrees);
}

// --- Shadows ---

// Box shadows live with the box's other rarely set values; text shadows inherit.
const runtime_base::StyleGroupRef<runtime_base::ShadowList>& ShadowsOf(const ComputedStyle& style,
                                                                       int32_t id) {
  return id == kPropertyBoxShadow ? style.extra().box_shadows
                                  : style.inherited_extra().text_shadows;
}

void SetShadows(ComputedStyle& style, int32_t id,
                runtime_base::StyleGroupRef<runtime_base::ShadowList> shadows) {
  if (ShadowsOf(style, id) == shadows) return;
  if (id == kPropertyBoxShadow) {
    style.MutableExtra()->box_shadows = std::move(shadows);
  } else {
    style.MutableInheritedExtra()->text_shadows = std::move(shadows);
  }
}

// One shadow: its offsets, blur (never below 0) and spread in zoomed pixels, the inset keyword
// and a colour that is the current colour when none is given.
bool ToShadow(StyleResolutionState& state, const ShadowStyleValue& value,
              runtime_base::ShadowData* out) {
  float* lengths[4] = {&out->x, &out->y, &out->blur, &out->spread};
  for (int i = 0; i < 4; ++i) {
    *lengths[i] = 0;
    const StyleValue* member = value.member(i);
    if (member == nullptr) {
      if (i < 2) return false;
      continue;
    }
    const NumericStyleValue* numeric = NumericOf(member);
    if (numeric == nullptr || !ToPixels(state, *numeric, lengths[i])) return false;
  }
  out->blur = std::max(out->blur, 0.0f);
  out->inset = KeywordOf(value.member(4)) == kKeywordInset;
  out->color = StyleColor::CurrentColor();
  if (const StyleValue* color = value.member(5)) {
    uint32_t argb = 0;
    bool current = false;
    if (!ResolveColor(color, 0, &argb, &current)) return false;
    if (!current) out->color = StyleColor::FromArgb(argb);
  }
  return true;
}

// "none", or a comma list of shadows; a list with a shadow that does not convert leaves the style
// as it was.
void ApplyShadows(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  ComputedStyle& style = *state.style();
  if (KeywordOf(value) == kKeywordNone) return SetShadows(style, id, {});
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return;
  const auto& list = To<StyleValueList>(*value);
  if (list.size() == 0) return;
  auto shadows = runtime_base::StyleGroupRef<runtime_base::ShadowList>::Create();
  runtime_base::ShadowList* data = runtime_base::ShadowList::MutableAccess(&shadows);
  data->shadows.reserve(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    runtime_base::ShadowData shadow;
    if (item == nullptr || !item->IsA(StyleValueClass::kShadow) ||
        !ToShadow(state, To<ShadowStyleValue>(*item), &shadow)) {
      return;
    }
    data->shadows.push_back(shadow);
  }
  SetShadows(style, id, std::move(shadows));
}

// --- Filters ---

using FilterListRef = runtime_base::StyleGroupRef<runtime_base::FilterOperationList>;

const FilterListRef& FiltersOf(const ComputedStyle& style, int32_t id) {
  return id == kPropertyFilter ? style.extra().filter : style.extra().backdrop_filter;
}

void SetFilters(ComputedStyle& style, int32_t id, FilterListRef filters) {
  if (FiltersOf(style, id) == filters) return;
  (id == kPropertyFilter ? style.MutableExtra()->filter : style.MutableExtra()->backdrop_filter) =
      std::move(filters);
}

// One filter function; an empty argument list takes the function's default amount.
bool ToFilterOperation(StyleResolutionState& state, const FunctionStyleValue& function,
                       runtime_base::FilterOperation* out) {
  using Operation = runtime_base::FilterOperation;
  static constexpr struct {
    int32_t function;
    Operation::Kind kind;
  } kKinds[] = {
      {kFunctionGrayscale, Operation::kGrayscale},
      {kFunctionSepia, Operation::kSepia},
      {kFunctionSaturate, Operation::kSaturate},
      {kFunctionHueRotate, Operation::kHueRotate},
      {kFunctionInvert, Operation::kInvert},
      {kFunctionOpacity, Operation::kOpacity},
      {kFunctionBrightness, Operation::kBrightness},
      {kFunctionContrast, Operation::kContrast},
      {kFunctionBlur, Operation::kBlur},
      {kFunctionDropShadow, Operation::kDropShadow},
  };
  bool found = false;
  for (const auto& entry : kKinds) {
    if (entry.function == function.function()) {
      out->kind = entry.kind;
      found = true;
    }
  }
  if (!found || function.size() > 1) return false;
  const StyleValue* argument = function.size() == 1 ? function.item(0) : nullptr;
  switch (out->kind) {
    case Operation::kDropShadow:
      return argument != nullptr && argument->IsA(StyleValueClass::kShadow) &&
             ToShadow(state, To<ShadowStyleValue>(*argument), &out->shadow);
    case Operation::kHueRotate:
      out->amount = 0;
      if (argument == nullptr) return true;
      if (NumericOf(argument) == nullptr) return false;
      out->amount = Finite(NumericOf(argument)->ComputeDegrees());
      return true;
    case Operation::kBlur: {
      out->amount = 0;
      if (argument == nullptr) return true;
      float pixels = 0;
      if (NumericOf(argument) == nullptr || !ToPixels(state, *NumericOf(argument), &pixels)) {
        return false;
      }
      out->amount = std::max(pixels, 0.0f);
      return true;
    }
    default: {
      out->amount = 1;
      if (argument == nullptr) return true;
      const NumericStyleValue* numeric = NumericOf(argument);
      if (numeric == nullptr) return false;
      double amount = Finite(numeric->DoubleValue());
      if (numeric->UnitType() == kUnitPercentage) {
        amount /= 100;
      } else if (numeric->UnitType() != kUnitNumber && numeric->UnitType() != kUnitInteger) {
        return false;
      }
      out->amount = amount;
      return true;
    }
  }
}

// "none", or a list of url() references and filter functions; a list with an item that does
// not convert leaves the style as it was.
void ApplyFilters(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  ComputedStyle& style = *state.style();
  if (KeywordOf(value) == kKeywordNone) return SetFilters(style, id, {});
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return;
  const auto& list = To<StyleValueList>(*value);
  if (list.size() == 0) return;
  FilterListRef filters = FilterListRef::Create();
  runtime_base::FilterOperationList* data =
      runtime_base::FilterOperationList::MutableAccess(&filters);
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    runtime_base::FilterOperation operation;
    if (item != nullptr && item->IsA(StyleValueClass::kUrl)) {
      const auto& url = To<UrlStyleValue>(*item);
      operation.kind = runtime_base::FilterOperation::kReference;
      operation.url = StyleTextUtf8(url.relative().string());
      operation.absolute_url = StyleTextUtf8(url.absolute().string());
    } else if (item == nullptr || !item->IsA(StyleValueClass::kFunction) ||
               !ToFilterOperation(state, To<FunctionStyleValue>(*item), &operation)) {
      return;
    }
    data->operations.push_back(std::move(operation));
  }
  SetFilters(style, id, std::move(filters));
}

// --- Grid ---

runtime_base::GridData* MutableGrid(ComputedStyle& style) {
  return runtime_base::GridData::MutableAccess(&style.MutableExtra()->grid);
}

// Copies the one grid value `id` names from `from` (the initial record when null).
void CopyGridValue(ComputedStyle& style, int32_t id, const runtime_base::GridData& from) {
  const runtime_base::GridData& current = *style.extra().grid;
  switch (id) {
    case kPropertyGridTemplateRows:
      if (!(current.rows == from.rows)) MutableGrid(style)->rows = from.rows;
      return;
    case kPropertyGridTemplateColumns:
      if (!(current.columns == from.columns)) MutableGrid(style)->columns = from.columns;
      return;
    case kPropertyGridAutoRows:
      if (current.auto_rows != from.auto_rows) MutableGrid(style)->auto_rows = from.auto_rows;
      return;
    case kPropertyGridAutoColumns:
      if (current.auto_columns != from.auto_columns) {
        MutableGrid(style)->auto_columns = from.auto_columns;
      }
      return;
    case kPropertyGridAutoFlow:
      if (current.flow != from.flow) MutableGrid(style)->flow = from.flow;
      return;
    case kPropertyGridTemplateAreas:
      if (current.areas != from.areas || current.area_rows != from.area_rows ||
          current.area_columns != from.area_columns) {
        runtime_base::GridData* grid = MutableGrid(style);
        grid->areas = from.areas;
        grid->area_rows = from.area_rows;
        grid->area_columns = from.area_columns;
      }
      return;
    case kPropertyGridRowStart:
      if (!(current.row_start == from.row_start)) MutableGrid(style)->row_start = from.row_start;
      return;
    case kPropertyGridRowEnd:
      if (!(current.row_end == from.row_end)) MutableGrid(style)->row_end = from.row_end;
      return;
    case kPropertyGridColumnStart:
      if (!(current.column_start == from.column_start)) {
        MutableGrid(style)->column_start = from.column_start;
      }
      return;
    case kPropertyGridColumnEnd:
      if (!(current.column_end == from.column_end)) {
        MutableGrid(style)->column_end = from.column_end;
      }
      return;
    default:
      return;
  }
}

const runtime_base::GridData& InitialGrid() {
  // Kept for the life of the process.
  static const auto* initial = new runtime_base::StyleGroupRef<runtime_base::GridData>(
      runtime_base::StyleGroupRef<runtime_base::GridData>::Create());
  return **initial;
}

std::string CustomIdentText(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kCustomIdent)) return std::string();
  return StyleTextUtf8(To<CustomIdentStyleValue>(*value).text().string());
}

bool ToGridBreadth(StyleResolutionState& state, const StyleValue* value,
                   runtime_base::GridTrackBreadth* out) {
  switch (KeywordOf(value)) {
    case kKeywordAuto:
      *out = runtime_base::GridTrackBreadth::Of(Length::Auto());
      return true;
    case kKeywordMinContent:
      *out = runtime_base::GridTrackBreadth::Of(Length(runtime_base::LengthType::kMinContent));
      return true;
    case kKeywordMaxContent:
      *out = runtime_base::GridTrackBreadth::Of(Length(runtime_base::LengthType::kMaxContent));
      return true;
    default:
      break;
  }
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric != nullptr && numeric->stored_unit() == kUnitFraction) {
    *out =
        runtime_base::GridTrackBreadth::Flex(std::max<double>(Finite(numeric->DoubleValue()), 0));
    return true;
  }
  Length length;
  if (!ToLength(state, value, &length) || length.IsAuto() || length.IsNone()) return false;
  *out = runtime_base::GridTrackBreadth::Of(length);
  return true;
}

bool ToGridTrackSize(StyleResolutionState& state, const StyleValue* value,
                     runtime_base::GridTrackSize* out) {
  using runtime_base::GridTrackSize;
  if (value != nullptr && value->IsA(StyleValueClass::kFunction)) {
    const auto& function = To<FunctionStyleValue>(*value);
    if (function.function() == kKeywordMinmax && function.size() == 2) {
      runtime_base::GridTrackBreadth min;
      runtime_base::GridTrackBreadth max;
      if (!ToGridBreadth(state, function.item(0), &min) ||
          !ToGridBreadth(state, function.item(1), &max)) {
        return false;
      }
      *out = GridTrackSize::MinMax(min, max);
      return true;
    }
    if (function.function() == kKeywordFitContent && function.size() == 1) {
      Length limit;
      if (!ToLength(state, function.item(0), &limit) || limit.IsAuto() || limit.IsNone()) {
        return false;
      }
      *out = GridTrackSize::FitContent(limit);
      return true;
    }
    return false;
  }
  runtime_base::GridTrackBreadth breadth;
  if (!ToGridBreadth(state, value, &breadth)) return false;
  *out = GridTrackSize::Breadth(breadth);
  return true;
}

void AppendLineNames(const StyleValueList& names, int64_t line,
                     runtime_base::GridLineNameMap* map) {
  for (uint32_t i = 0; i < names.size(); ++i) {
    std::string name = CustomIdentText(names.item(i));
    if (!name.empty()) (*map)[line].push_back(std::move(name));
  }
}

// The tracks of one repeat(auto-fill | auto-fit, ...) with the lines between them.
bool ToGridRepeat(StyleResolutionState& state, const GridAutoRepeatValue& value,
                  runtime_base::GridTrackList* out) {
  out->repeat = value.keyword() == kKeywordAutoFit ? runtime_base::GridTrackList::kAutoFit
                                                   : runtime_base::GridTrackList::kAutoFill;
  for (uint32_t i = 0; i < value.size(); ++i) {
    const StyleValue* item = value.item(i);
    if (item != nullptr && item->IsA(StyleValueClass::kGridLineNames)) {
      AppendLineNames(To<StyleValueList>(*item), static_cast<int64_t>(out->repeat_tracks.size()),
                      &out->repeat_line_names);
      continue;
    }
    runtime_base::GridTrackSize size;
    if (!ToGridTrackSize(state, item, &size)) return false;
    out->repeat_tracks.push_back(std::move(size));
  }
  return !out->repeat_tracks.empty();
}

// "none", or tracks with named lines between them and at most one automatic repetition.
bool ToGridTrackList(StyleResolutionState& state, const StyleValue* value,
                     runtime_base::GridTrackList* out) {
  if (KeywordOf(value) == kKeywordNone) return true;
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return false;
  const auto& list = To<StyleValueList>(*value);
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    if (item == nullptr) return false;
    int64_t line = static_cast<int64_t>(out->tracks.size());
    if (item->IsA(StyleValueClass::kGridLineNames)) {
      const auto& names = To<StyleValueList>(*item);
      bool after_repeat =
          out->repeat != runtime_base::GridTrackList::kNoRepeat && line == out->insertion_point;
      if (!after_repeat) {
        AppendLineNames(names, line, &out->line_names);
        continue;
      }
      for (uint32_t n = 0; n < names.size(); ++n) {
        std::string name = CustomIdentText(names.item(n));
        if (!name.empty()) out->names_after_repeat.push_back(std::move(name));
      }
      continue;
    }
    if (item->IsA(StyleValueClass::kGridAutoRepeat)) {
      if (out->repeat != runtime_base::GridTrackList::kNoRepeat) return false;
      out->insertion_point = line;
      if (!ToGridRepeat(state, To<GridAutoRepeatValue>(*item), out)) return false;
      continue;
    }
    runtime_base::GridTrackSize size;
    if (!ToGridTrackSize(state, item, &size)) return false;
    out->tracks.push_back(std::move(size));
  }
  return true;
}

bool ToGridPlacement(const StyleValue* value, runtime_base::GridPlacement* out) {
  using runtime_base::GridPlacement;
  *out = GridPlacement();
  if (KeywordOf(value) == kKeywordAuto) return true;
  if (value != nullptr && value->IsA(StyleValueClass::kCustomIdent)) {
    out->kind = GridPlacement::kName;
    out->name = CustomIdentText(value);
    return !out->name.empty();
  }
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return false;
  const auto& list = To<StyleValueList>(*value);
  out->kind = GridPlacement::kLine;
  bool has_integer = false;
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    if (KeywordOf(item) == kKeywordSpan) {
      out->kind = GridPlacement::kSpan;
    } else if (const NumericStyleValue* numeric = NumericOf(item)) {
      out->integer = numeric->IntValueClamped();
      has_integer = true;
    } else if (item != nullptr && item->IsA(StyleValueClass::kCustomIdent)) {
      out->name = CustomIdentText(item);
    } else {
      return false;
    }
  }
  // "span name" spans one track to the line of that name.
  if (!has_integer) {
    if (out->kind != GridPlacement::kSpan || out->name.empty()) return false;
    out->integer = 1;
  }
  return true;
}

void ApplyGridValue(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  ComputedStyle& style = *state.style();
  runtime_base::GridData parsed = *style.extra().grid;
  switch (id) {
    case kPropertyGridTemplateRows:
    case kPropertyGridTemplateColumns: {
      runtime_base::GridTrackList tracks;
      if (!ToGridTrackList(state, value, &tracks)) return;
      (id == kPropertyGridTemplateRows ? parsed.rows : parsed.columns) = std::move(tracks);
      break;
    }
    case kPropertyGridAutoRows:
    case kPropertyGridAutoColumns: {
      std::vector<runtime_base::GridTrackSize> sizes;
      if (value != nullptr && value->IsA(StyleValueClass::kList)) {
        const auto& list = To<StyleValueList>(*value);
        for (uint32_t i = 0; i < list.size(); ++i) {
          runtime_base::GridTrackSize size;
          if (!ToGridTrackSize(state, list.item(i), &size)) return;
          sizes.push_back(std::move(size));
        }
      } else {
        runtime_base::GridTrackSize size;
        if (!ToGridTrackSize(state, value, &size)) return;
        sizes.push_back(std::move(size));
      }
      if (sizes.empty()) return;
      (id == kPropertyGridAutoRows ? parsed.auto_rows : parsed.auto_columns) = std::move(sizes);
      break;
    }
    case kPropertyGridAutoFlow: {
      using runtime_base::GridData;
      uint8_t direction = GridData::kFlowRow;
      uint8_t packing = GridData::kFlowSparse;
      auto take = [&](int32_t keyword) {
        if (keyword == kKeywordRow)
          direction = GridData::kFlowRow;
        else if (keyword == kKeywordColumn)
          direction = GridData::kFlowColumn;
        else if (keyword == kKeywordDense)
          packing = GridData::kFlowDense;
        else
          return false;
        return true;
      };
      if (value != nullptr && value->IsA(StyleValueClass::kList)) {
        const auto& list = To<StyleValueList>(*value);
        for (uint32_t i = 0; i < list.size(); ++i) {
          if (!take(KeywordOf(list.item(i)))) return;
        }
      } else if (!take(KeywordOf(value))) {
        return;
      }
      parsed.flow = direction | packing;
      break;
    }
    case kPropertyGridTemplateAreas: {
      parsed.areas.clear();
      parsed.area_rows = 0;
      parsed.area_columns = 0;
      if (KeywordOf(value) == kKeywordNone) break;
      if (value == nullptr || !value->IsA(StyleValueClass::kGridTemplateAreas)) return;
      const auto& areas = To<GridTemplateAreasValue>(*value);
      parsed.area_rows = static_cast<int64_t>(areas.row_count());
      parsed.area_columns = static_cast<int64_t>(areas.column_count());
      areas.areas().ForEach([&](const RefStringRecord* name, const GridCellRect& rect) {
        RefString text(const_cast<RefStringRecord*>(name));
        parsed.areas.push_back({StyleTextUtf8(text), rect.columns.start, rect.columns.end,
                                rect.rows.start, rect.rows.end});
      });
      // Bucket order depends on the table; keep the areas in name order so equal maps compare
      // equal.
      std::sort(parsed.areas.begin(), parsed.areas.end(),
                [](const runtime_base::GridArea& a, const runtime_base::GridArea& b) {
                  return a.name < b.name;
                });
      break;
    }
    case kPropertyGridRowStart:
    case kPropertyGridRowEnd:
    case kPropertyGridColumnStart:
    case kPropertyGridColumnEnd: {
      runtime_base::GridPlacement placement;
      if (!ToGridPlacement(value, &placement)) return;
      (id == kPropertyGridRowStart      ? parsed.row_start
       : id == kPropertyGridRowEnd      ? parsed.row_end
       : id == kPropertyGridColumnStart ? parsed.column_start
                                        : parsed.column_end) = std::move(placement);
      break;
    }
    default:
      return;
  }
  CopyGridValue(style, id, parsed);
}

// The outline's edge word: bit 0 the colour is the current colour, bits 27-30 the line style,
// bit 31 the style is auto.
constexpr uint32_t kOutlineAutoBit = 1u << 31;

void SetOutline(StyleResolutionState& state, int32_t id, const runtime_base::OutlineRecord& from,
                bool from_parent_visited, const StyleColor* visited) {
  (void)from_parent_visited;
  ComputedStyle& style = S(state);
  runtime_base::OutlineRecord record = style.extra().outline;
  switch (id) {
    case kPropertyOutlineColor:
      if (state.apply_to_regular()) {
        record.color = from.color;
        record.edge.word = (record.edge.word & ~1u) | (from.edge.word & 1u);
      }
      if (state.apply_to_visited() && visited != nullptr &&
          !(style.extra().visited_colors[runtime_base::kVisitedOutlineColor] == *visited)) {
        style.MutableExtra()->visited_colors[runtime_base::kVisitedOutlineColor] = *visited;
      }
      break;
    case kPropertyOutlineOffset:
      record.offset = from.offset;
      break;
    case kPropertyOutlineStyle:
      record.edge.SetLineStyle(from.edge.LineStyle());
      record.edge.word = (record.edge.word & ~kOutlineAutoBit) | (from.edge.word & kOutlineAutoBit);
      break;
    default:
      record.edge.SetWidthUnits(from.edge.WidthUnits());
      break;
  }
  if (!(record == style.extra().outline)) style.MutableExtra()->outline = record;
}

runtime_base::OutlineRecord InitialOutline() {
  runtime_base::OutlineRecord record;
  record.edge.word = 1;  // the current colour, no style
  record.edge.SetWidthUnits(3 * 64);
  return record;
}

void SetDecorationColor(StyleResolutionState& state, StyleColor color) {
  ComputedStyle& style = S(state);
  if (state.apply_to_regular() && !(style.extra().text_decoration_color == color)) {
    style.MutableExtra()->text_decoration_color = color;
  }
  if (state.apply_to_visited() &&
      !(style.extra().visited_colors[runtime_base::kVisitedDecorationColor] == color)) {
    style.MutableExtra()->visited_colors[runtime_base::kVisitedDecorationColor] = color;
  }
}

void ApplyOutlineValue(StyleResolutionState& state, int32_t id, const StyleValue* value);

// Column flags: bit 0 the width is auto, bit 1 the count is auto, bit 2 the gap is normal,
// bit 3 the fill is auto (else balance).
constexpr uint32_t kColumnWidthAuto = 1;
constexpr uint32_t kColumnCountAuto = 2;
constexpr uint32_t kColumnGapNormal = 4;
constexpr uint32_t kColumnFillAuto = 8;

// Copies the field of `id` from `from` into the style's column record.
void SetColumnField(StyleResolutionState& state, int32_t id, const runtime_base::ColumnData& from) {
  ComputedStyle& style = S(state);
  const runtime_base::ColumnData& current = *style.extra().columns;
  auto mutable_columns = [&]() {
    return runtime_base::ColumnData::MutableAccess(&style.MutableExtra()->columns);
  };
  auto copy_flag = [&](uint32_t flag) {
    if ((current.flags & flag) != (from.flags & flag)) {
      runtime_base::ColumnData* columns = mutable_columns();
      columns->flags = (columns->flags & ~flag) | (from.flags & flag);
    }
  };
  switch (id) {
    case kPropertyColumnCount:
      copy_flag(kColumnCountAuto);
      if (current.count != from.count) mutable_columns()->count = from.count;
      return;
    case kPropertyColumnFill:
      copy_flag(kColumnFillAuto);
      return;
    case kPropertyColumnGap:
      copy_flag(kColumnGapNormal);
      if (current.gap != from.gap) mutable_columns()->gap = from.gap;
      return;
    case kPropertyColumnRuleColor:
      if (state.apply_to_regular() && (current.rule_color != from.rule_color ||
                                       (current.rule.word & 1) != (from.rule.word & 1))) {
        runtime_base::ColumnData* columns = mutable_columns();
        columns->rule_color = from.rule_color;
        columns->rule.word = (columns->rule.word & ~1u) | (from.rule.word & 1u);
      }
      if (state.apply_to_visited() && !(current.visited_rule_color == from.visited_rule_color)) {
        mutable_columns()->visited_rule_color = from.visited_rule_color;
      }
      return;
    case kPropertyColumnRuleStyle:
      if (current.rule.LineStyle() != from.rule.LineStyle()) {
        mutable_columns()->rule.SetLineStyle(from.rule.LineStyle());
      }
      return;
    case kPropertyColumnRuleWidth:
      if (current.rule.WidthUnits() != from.rule.WidthUnits()) {
        mutable_columns()->rule.SetWidthUnits(from.rule.WidthUnits());
      }
      return;
    default:
      copy_flag(kColumnWidthAuto);
      if (current.width != from.width) mutable_columns()->width = from.width;
      return;
  }
}

runtime_base::ColumnData InitialColumns() {
  runtime_base::ColumnData columns;
  columns.flags = kColumnWidthAuto | kColumnCountAuto | kColumnGapNormal;
  columns.rule.word = 1;
  columns.rule.SetWidthUnits(3 * 64);
  return columns;
}

void ApplyColumnValue(StyleResolutionState& state, int32_t id, const StyleValue* value);

// --- Alignment ---
// Content words (align-content, justify-content): bits 0-3 the position (normal, baseline, last
// baseline, center, start, end, flex-start, flex-end, left, right), bits 4-6 the distribution
// (none, space-between, space-around, space-evenly, stretch), bits 7-8 the overflow (none,
// unsafe, safe). Item and self words: bits 0-3 the position (auto, normal, stretch, baseline,
// last baseline, center, start, end, self-start, self-end, flex-start, flex-end, left, right),
// bit 4 legacy, bits 5-6 the overflow.
bool IsContentAlignment(int32_t id) {
  return id == kPropertyAlignContent || id == kPropertyJustifyContent;
}

uint32_t AlignmentSlot(int32_t id) {
  switch (id) {
    case kPropertyAlignContent:
      return 0;
    case kPropertyAlignItems:
      return 1;
    case kPropertyAlignSelf:
      return 2;
    case kPropertyJustifyContent:
      return 3;
    case kPropertyJustifyItems:
      return 4;
    default:
      return 5;
  }
}

void CollectKeywords(const StyleValue* value, std::vector<int32_t>* out) {
  if (value == nullptr) return;
  if (value->IsA(StyleValueClass::kIdentifier)) {
    out->push_back(To<IdentifierStyleValue>(*value).keyword());
  } else if (value->IsA(StyleValueClass::kPair)) {
    CollectKeywords(To<StyleValuePair>(*value).first(), out);
    CollectKeywords(To<StyleValuePair>(*value).second(), out);
  } else if (value->IsA(StyleValueClass::kContentAlignment)) {
    const auto& content = To<ContentAlignmentValue>(*value);
    for (int32_t k : {content.distribution(), content.position(), content.overflow()}) {
      if (k != 0) out->push_back(k);
    }
  } else if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) CollectKeywords(list.item(i), out);
  }
}

// The stored word of an alignment value; false for keywords the word cannot hold.
bool AlignmentWord(int32_t id, const StyleValue* value, uint32_t* word) {
  std::vector<int32_t> keywords;
  CollectKeywords(value, &keywords);
  if (keywords.empty()) return false;
  bool content = IsContentAlignment(id);
  static constexpr int32_t kContentPositions[] = {
      kKeywordNormal, kKeywordBaseline,  kKeywordLastBaseline, kKeywordCenter, kKeywordStart,
      kKeywordEnd,    kKeywordFlexStart, kKeywordFlexEnd,      kKeywordLeft,   kKeywordRight};
  static constexpr int32_t kSelfPositions[] = {
      kKeywordAuto,      kKeywordNormal,  kKeywordStretch, kKeywordBaseline,  kKeywordLastBaseline,
      kKeywordCenter,    kKeywordStart,   kKeywordEnd,     kKeywordSelfStart, kKeywordSelfEnd,
      kKeywordFlexStart, kKeywordFlexEnd, kKeywordLeft,    kKeywordRight};
  static constexpr int32_t kDistributions[] = {0, kKeywordSpaceBetween, kKeywordSpaceAround,
                                               kKeywordSpaceEvenly, kKeywordStretch};
  uint32_t result = 0;
  bool last = false;
  for (int32_t keyword : keywords) {
    if (keyword == kKeywordFirst) continue;
    if (keyword == kKeywordLast) {
      last = true;
      continue;
    }
    if (keyword == kKeywordFirstBaseline) keyword = kKeywordBaseline;
    if (keyword == kKeywordBaseline && last) keyword = kKeywordLastBaseline;
    if (keyword == kKeywordUnsafe || keyword == kKeywordSafe) {
      uint32_t overflow = keyword == kKeywordUnsafe ? 1 : 2;
      result |= overflow << (content ? 7 : 5);
      continue;
    }
    if (!content && keyword == kKeywordLegacy) {
      result |= 1u << 4;
      continue;
    }
    bool found = false;
    if (content) {
      for (uint32_t i = 1; i < 5 && !found; ++i) {
        if (kDistributions[i] == keyword) {
          result |= i << 4;
          found = true;
        }
      }
    }
    const int32_t* positions = content ? kContentPositions : kSelfPositions;
    uint32_t count = content ? 10 : 14;
    for (uint32_t i = 0; i < count && !found; ++i) {
      if (positions[i] == keyword) {
        result = (result & ~0xFu) | i;
        found = true;
      }
    }
    if (!found) return false;
  }
  *word = result;
  return true;
}

void SetAlignmentWord(ComputedStyle& style, int32_t id, uint32_t word) {
  uint32_t slot = AlignmentSlot(id);
  if (style.extra().alignment_words[slot] == word) return;
  style.MutableExtra()->alignment_words[slot] = word;
}

// A tab size: a count of spaces, or a length in pixels.
void SetTabSize(ComputedStyle& style, float size, bool is_length) {
  const runtime_base::InheritedExtraData& data = style.inherited_extra();
  if (data.tab_size == size && (data.tab_size_is_length != 0) == is_length) return;
  runtime_base::InheritedExtraData* mutable_data = style.MutableInheritedExtra();
  mutable_data->tab_size = size;
  mutable_data->tab_size_is_length = is_length ? 1 : 0;
}

// --- Text colours ---
// Each is a colour of the inherited extra group with a current-colour flag in its bits_a: bit 0
// the stroke colour, bit 1 the fill colour, bit 2 the emphasis colour, bit 4 the caret colour
// (bit 3: the caret colour is auto). A colour value: kind 0 auto, 1 current colour, 2 explicit.
struct TextColor {
  uint32_t kind = 1;
  uint32_t color = 0;
};

uint32_t* TextColorSlot(runtime_base::InheritedExtraData* data, int32_t id) {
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

TextColor ReadTextColor(const ComputedStyle& style, int32_t id) {
  const runtime_base::InheritedExtraData& data = style.inherited_extra();
  TextColor color;
  if (id == kPropertyCaretColor && (data.bits_a & (1u << 3))) {
    color.kind = 0;
  } else if (data.bits_a & TextColorCurrentBit(id)) {
    color.kind = 1;
  } else {
    color.kind = 2;
    color.color = *TextColorSlot(const_cast<runtime_base::InheritedExtraData*>(&data), id);
  }
  return color;
}

void WriteTextColor(StyleResolutionState& state, int32_t id, const TextColor& color) {
  if (!state.apply_to_regular()) return;
  TextColor current = ReadTextColor(S(state), id);
  if (current.kind == color.kind && current.color == color.color) return;
  runtime_base::InheritedExtraData* data = S(state).MutableInheritedExtra();
  uint32_t current_bit = TextColorCurrentBit(id);
  uint32_t auto_bit = id == kPropertyCaretColor ? 1u << 3 : 0;
  data->bits_a &= ~(current_bit | auto_bit);
  if (color.kind == 0) data->bits_a |= auto_bit != 0 ? auto_bit : current_bit;
  if (color.kind == 1) data->bits_a |= current_bit;
  *TextColorSlot(data, id) = color.kind == 2 ? color.color : 0;
}

// --- Background layers ---
// Layer bits: 0-1 attachment (scroll, local, fixed), 2-3 clip and 4-5 origin (border-box,
// padding-box, content-box, text), 6-8 and 9-11 the repeats (repeat, no-repeat, round, space),
// 16-17 the size kind (0 contain, 1 cover, 2 the two lengths).
struct LayerBits {
  int shift;
  int width;
};

LayerBits LayerBitsOf(int32_t id) {
  switch (id) {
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
    default:
      return {16, 2};
  }
}

void SetLayerBits(runtime_base::LayerRecord* layer, LayerBits bits, uint32_t value) {
  uint32_t mask = ((1u << bits.width) - 1) << bits.shift;
  layer->bits = (layer->bits & ~mask) | ((value << bits.shift) & mask);
}

// A layer as the initial style has it (origin padding-box).
void InitializeLayer(runtime_base::LayerRecord* layer) {
  SetLayerBits(layer, LayerBitsOf(kPropertyBackgroundOrigin), 1);
}

// Copies the field of `id` from `from` into `to`.
void CopyLayerField(int32_t id, const runtime_base::LayerRecord& from,
                    runtime_base::LayerRecord* to) {
  switch (id) {
    case kPropertyBackgroundPositionX:
      to->x_position = from.x_position;
      return;
    case kPropertyBackgroundPositionY:
      to->y_position = from.y_position;
      return;
    case kPropertyBackgroundSize:
      to->width = from.width;
      to->height = from.height;
      [[fallthrough]];
    default: {
      LayerBits bits = LayerBitsOf(id);
      SetLayerBits(to, bits, (from.bits >> bits.shift) & ((1u << bits.width) - 1));
      return;
    }
  }
}

// Reads one layer's value of `id` into `layer`; false for a value the field cannot hold.
bool ReadLayerValue(StyleResolutionState& state, int32_t id, const StyleValue* item,
                    runtime_base::LayerRecord* layer) {
  runtime_base::LayerRecord initial;
  InitializeLayer(&initial);
  if (item->IsA(StyleValueClass::kInitial) || item->IsA(StyleValueClass::kUnset)) {
    CopyLayerField(id, initial, layer);
    return true;
  }
  int32_t keyword = KeywordOf(item);
  auto keyword_index = [&](std::initializer_list<int32_t> keywords, uint32_t* out) {
    uint32_t index = 0;
    for (int32_t k : keywords) {
      if (k == keyword) {
        *out = index;
        return true;
      }
      ++index;
    }
    return false;
  };
  uint32_t stored = 0;
  switch (id) {
    case kPropertyBackgroundAttachment:
      if (!keyword_index({kKeywordScroll, kKeywordLocal, kKeywordFixed}, &stored)) return false;
      SetLayerBits(layer, LayerBitsOf(id), stored);
      return true;
    case kPropertyBackgroundClip:
    case kPropertyBackgroundOrigin:
      if (!keyword_index({kKeywordBorderBox, kKeywordPaddingBox, kKeywordContentBox, kKeywordText},
                         &stored)) {
        return false;
      }
      SetLayerBits(layer, LayerBitsOf(id), stored);
      return true;
    case kPropertyBackgroundRepeatX:
    case kPropertyBackgroundRepeatY:
      if (!keyword_index({kKeywordRepeat, kKeywordNoRepeat, kKeywordRound, kKeywordSpace},
                         &stored)) {
        return false;
      }
      SetLayerBits(layer, LayerBitsOf(id), stored);
      return true;
    case kPropertyBackgroundPositionX:
    case kPropertyBackgroundPositionY: {
      Length position;
      if (keyword == kKeywordLeft || keyword == kKeywordTop) {
        position = Length::Percent(0);
      } else if (keyword == kKeywordCenter) {
        position = Length::Percent(50);
      } else if (keyword == kKeywordRight || keyword == kKeywordBottom) {
        position = Length::Percent(100);
      } else if (!ToLength(state, item, &position) || position.IsAuto() || position.IsNone()) {
        // FIXME: edge keywords with offsets arrive with the position converters.
        return false;
      }
      (id == kPropertyBackgroundPositionX ? layer->x_position : layer->y_position) = position;
      return true;
    }
    default: {
      if (keyword == kKeywordContain || keyword == kKeywordCover) {
        SetLayerBits(layer, LayerBitsOf(id), keyword == kKeywordContain ? 0 : 1);
        layer->width = Length::Auto();
        layer->height = Length::Auto();
        return true;
      }
      const StyleValue* first = item;
      const StyleValue* second = nullptr;
      if (item->IsA(StyleValueClass::kPair)) {
        first = To<StyleValuePair>(*item).first();
        second = To<StyleValuePair>(*item).second();
      }
      Length width;
      Length height = Length::Auto();
      if (!ToLength(state, first, &width) || width.IsNone()) return false;
      if (second != nullptr && (!ToLength(state, second, &height) || height.IsNone())) {
        return false;
      }
      SetLayerBits(layer, LayerBitsOf(id), 2);
      layer->width = width;
      layer->height = height;
      return true;
    }
  }
}

void ApplyBackgroundLayers(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  uint32_t count = 1;
  const StyleValueList* list = nullptr;
  if (value->IsA(StyleValueClass::kList) &&
      To<StyleValueList>(*value).separator() == kCommaSeparator) {
    list = &To<StyleValueList>(*value);
    count = list->size();
    if (count == 0) return;
  }
  // Read into a copy of the layers, so that a value the field cannot hold changes nothing.
  runtime_base::LayerRecord layers(S(state).layers().first);
  runtime_base::LayerRecord* layer = &layers;
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0) {
      if (layer->next() == nullptr) InitializeLayer(layer->AppendLayer());
      layer = layer->next();
    }
    if (!ReadLayerValue(state, id, list != nullptr ? list->item(i) : value, layer)) return;
  }
  if (layers == S(state).layers().first) return;
  runtime_base::LayerData* data = S(state).MutableLayers();
  // Copy field by field into the style's own chain (records cannot be assigned).
  runtime_base::LayerRecord* target = &data->first;
  for (const runtime_base::LayerRecord* source = &layers; source != nullptr;
       source = source->next()) {
    CopyLayerField(id, *source, target);
    if (source->next() != nullptr) {
      if (target->next() == nullptr) InitializeLayer(target->AppendLayer());
      target = target->next();
    }
  }
}

void ResetBackgroundLayers(StyleResolutionState& state, int32_t id,
                           const runtime_base::LayerRecord* from) {
  runtime_base::LayerRecord initial;
  InitializeLayer(&initial);
  runtime_base::LayerData* data = S(state).MutableLayers();
  const runtime_base::LayerRecord* source = from;
  for (runtime_base::LayerRecord* target = &data->first; target != nullptr;
       target = target->next()) {
    CopyLayerField(id, source != nullptr ? *source : initial, target);
    if (source != nullptr) source = source->next();
  }
}

// The effective zoom back to the parent's (1 without one), clamped.
void SetPageSize(ComputedStyle& style, int32_t type, float width, float height) {
  const runtime_base::ExtraData& extra = style.extra();
  if (extra.page_size_type == type && extra.page_width == width && extra.page_height == height) {
    return;
  }
  runtime_base::ExtraData* mutable_extra = style.MutableExtra();
  mutable_extra->page_size_type = type;
  mutable_extra->page_width = width;
  mutable_extra->page_height = height;
}

// The portrait size of a paper name in pixels (96 to the inch); false for another keyword.
bool PaperSize(int32_t keyword, float* width, float* height) {
  constexpr float kPixelsPerMillimetre = 96 / 25.4f;
  float millimetres[2] = {0, 0};
  switch (keyword) {
    case kKeywordA5:
      millimetres[0] = 148, millimetres[1] = 210;
      break;
    case kKeywordA4:
      millimetres[0] = 210, millimetres[1] = 297;
      break;
    case kKeywordA3:
      millimetres[0] = 297, millimetres[1] = 420;
      break;
    case kKeywordB5:
      millimetres[0] = 176, millimetres[1] = 250;
      break;
    case kKeywordB4:
      millimetres[0] = 250, millimetres[1] = 353;
      break;
    case kKeywordLetter:
      *width = 8.5f * 96, *height = 11 * 96;
      return true;
    case kKeywordLegal:
      *width = 8.5f * 96, *height = 14 * 96;
      return true;
    case kKeywordLedger:
      *width = 11 * 96, *height = 17 * 96;
      return true;
    default:
      return false;
  }
  *width = millimetres[0] * kPixelsPerMillimetre;
  *height = millimetres[1] * kPixelsPerMillimetre;
  return true;
}

// "auto" leaves the size to the printer (type 0), a lone orientation asks only for that
// orientation of it (1 landscape, 2 portrait); lengths or a paper name give an explicit size
// (type 3), a paper name turned by "landscape".
void ApplyPageSize(StyleResolutionState& state, const StyleValue* value) {
  const StyleValue* items[2] = {value, nullptr};
  if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    if (list.size() == 0 || list.size() > 2) return;
    items[0] = list.item(0);
    items[1] = list.size() == 2 ? list.item(1) : nullptr;
  }
  ComputedStyle& style = *state.style();
  int32_t first = KeywordOf(items[0]);
  if (items[1] == nullptr && first == kKeywordAuto) return SetPageSize(style, 0, 0, 0);
  if (items[1] == nullptr && first == kKeywordLandscape) return SetPageSize(style, 1, 0, 0);
  if (items[1] == nullptr && first == kKeywordPortrait) return SetPageSize(style, 2, 0, 0);
  float width = 0;
  float height = 0;
  if (first == 0) {
    const NumericStyleValue* w = NumericOf(items[0]);
    if (w == nullptr || !ToPixels(state, *w, &width)) return;
    height = width;
    if (items[1] != nullptr) {
      const NumericStyleValue* h = NumericOf(items[1]);
      if (h == nullptr || !ToPixels(state, *h, &height)) return;
    }
    return SetPageSize(style, 3, std::max(width, 0.0f), std::max(height, 0.0f));
  }
  int32_t second = items[1] != nullptr ? KeywordOf(items[1]) : 0;
  int32_t paper = PaperSize(first, &width, &height) ? first : second;
  int32_t orientation = paper == first ? second : first;
  if (!PaperSize(paper, &width, &height)) return;
  if (orientation == kKeywordLandscape) std::swap(width, height);
  SetPageSize(style, 3, width, height);
}

void ResetEffectiveZoom(StyleResolutionState& state) {
  float zoom = state.parent_style() != nullptr ? state.parent_style()->EffectiveZoom() : 1;
  zoom = std::clamp(Finite(zoom), kMinimumZoom, kMaximumEffectiveZoom);
  if (S(state).EffectiveZoom() == zoom) return;
  S(state).MutableInheritedExtra()->effective_zoom = zoom;
  state.font_builder().RaiseFlag(FontBuilder::kZoomChanged);
}

void ApplyZoomFactor(StyleResolutionState& state, float factor) {
  if (SetZoom(state.style(), factor)) state.font_builder().RaiseFlag(FontBuilder::kZoomChanged);
}

void ApplyInitial(int32_t id, StyleResolutionState& state) {
  ComputedStyle& style = S(state);
  switch (kDispatch[id]) {
    case ApplierKind::kNone:
      return;
    case ApplierKind::kKeyword:
    case ApplierKind::kDirection:
    case ApplierKind::kWritingMode:
    case ApplierKind::kTextAlign: {
      const KeywordField* field = KeywordFieldFor(id);
      uint32_t old = ReadKeywordField(*field, style);
      WriteKeywordField(*field, &style, field->initial);
      if (id == kPropertyWritingMode && old != field->initial) {
        state.font_builder().RaiseFlag(FontBuilder::kWritingModeChanged);
      }
      return;
    }
    case ApplierKind::kColor:
      SetColorFor(state, runtime_base::kBlackColor);
      return;
    case ApplierKind::kBackgroundColor:
      SetBackgroundColor(state, StyleColor::FromArgb(runtime_base::kTransparentColor));
      return;
    case ApplierKind::kBorderColor:
      SetBorderColor(state, EdgeOf(id), StyleColor::CurrentColor());
      return;
    case ApplierKind::kBorderWidth:
      SetBorderWidthUnits(state, EdgeOf(id), BorderWidthUnits(kMediumBorderWidth));
      return;
    case ApplierKind::kBoxLength: {
      bool inset = id == kPropertyLeft || id == kPropertyRight || id == kPropertyTop ||
                   id == kPropertyBottom;
      Length initial = inset ? Length::Auto() : Length::Fixed(0);
      Length* current = BoxLengthSlot(const_cast<runtime_base::BoxData*>(&style.box()), id);
      if (!(*current == initial)) *BoxLengthSlot(style.MutableBox(), id) = initial;
      return;
    }
    case ApplierKind::kSize: {
      Length initial =
          (id == kPropertyMaxWidth || id == kPropertyMaxHeight) ? Length::None() : Length::Auto();
      if (id == kPropertyMinWidth || id == kPropertyMinHeight) initial = Length::Auto();
      Length* current = SizeSlot(const_cast<runtime_base::SizeData*>(&style.size()), id);
      if (!(*current == initial)) *SizeSlot(style.MutableSize(), id) = initial;
      return;
    }
    case ApplierKind::kLineHeight: {
      Length normal(-100.0f, runtime_base::LengthType::kPercent);
      if (!(style.font().line_height == normal)) style.MutableFont()->line_height = normal;
      return;
    }
    case ApplierKind::kFontSize:
      state.font_builder().SetSize(FontSizeValue{4, false, 0});
      return;
    case ApplierKind::kFontFamily:
      state.font_builder().SetGenericFamily(kGenericFamilyStandard);
      state.font_builder().SetFamilies(runtime_base::FontFamilyList());
      return;
    case ApplierKind::kFontWeight:
      WriteKeywordField(*KeywordFieldFor(id), &style, 3);
      return;
    case ApplierKind::kVerticalAlign:
      SetVerticalAlignKind(&style, 0);
      return;
    case ApplierKind::kOpacity:
      if (style.extra().opacity != 1) style.MutableExtra()->opacity = 1;
      return;
    case ApplierKind::kTransform:
      SetTransformOperations(style, {});
      return;
    case ApplierKind::kOffsetRotate:
      SetOffsetRotate(style, runtime_base::kOffsetRotateAuto, 0);
      return;
    case ApplierKind::kShadow:
      SetShadows(style, id, {});
      return;
    case ApplierKind::kGrid:
      CopyGridValue(style, id, InitialGrid());
      return;
    case ApplierKind::kFilter:
      SetFilters(style, id, {});
      return;
    case ApplierKind::kPerspective:
      if (style.extra().perspective != 0) style.MutableExtra()->perspective = 0;
      return;
    case ApplierKind::kPageSize:
      SetPageSize(style, 0, 0, 0);
      return;
    case ApplierKind::kZIndex:
      if (!ZIndexIsAuto(style) || style.size().z_index != 0) {
        runtime_base::SizeData* size = style.MutableSize();
        size->flags |= 1;
        size->z_index = 0;
      }
      return;
    case ApplierKind::kTextIndent:
      if (!(style.inherited_extra().text_indent == Length::Fixed(0))) {
        style.MutableInheritedExtra()->text_indent = Length::Fixed(0);
      }
      return;
    case ApplierKind::kSpacing: {
      float& field = id == kPropertyLetterSpacing ? style.MutableFont()->font.letter_spacing
                                                  : style.MutableFont()->font.word_spacing;
      field = 0;
      return;
    }
    case ApplierKind::kOrder:
      if (style.extra().order != 0) style.MutableExtra()->order = 0;
      return;
    case ApplierKind::kZoom:
      ResetEffectiveZoom(state);
      ApplyZoomFactor(state, 1);
      return;
    case ApplierKind::kOutline: {
      runtime_base::OutlineRecord initial = InitialOutline();
      StyleColor current = StyleColor::CurrentColor();
      SetOutline(state, id, initial, false, &current);
      return;
    }
    case ApplierKind::kFlexNumber: {
      float value = id == kPropertyFlexGrow ? 0 : 1;
      float current =
          id == kPropertyFlexGrow ? style.extra().flex->grow : style.extra().flex->shrink;
      if (current == value) return;
      (id == kPropertyFlexGrow ? MutableFlex(style)->grow : MutableFlex(style)->shrink) = value;
      return;
    }
    case ApplierKind::kFlexBasis:
      if (!style.extra().flex->basis.IsAuto()) MutableFlex(style)->basis = Length::Auto();
      return;
    case ApplierKind::kLineCount:
      if ((id == kPropertyWidows ? style.inherited_extra().widows
                                 : style.inherited_extra().orphans) != 2) {
        (id == kPropertyWidows ? style.MutableInheritedExtra()->widows
                               : style.MutableInheritedExtra()->orphans) = 2;
      }
      return;
    case ApplierKind::kDecorationColor:
      SetDecorationColor(state, StyleColor::CurrentColor());
      return;
    case ApplierKind::kColumn: {
      runtime_base::ColumnData initial = InitialColumns();
      SetColumnField(state, id, initial);
      return;
    }
    case ApplierKind::kDecorationLine:
      if (style.rect().decoration_lines != 0) style.MutableRect()->decoration_lines = 0;
      return;
    case ApplierKind::kCornerRadius:
      SetCorner(style, CornerOf(id), {Length::Fixed(0), Length::Fixed(0)});
      return;
    case ApplierKind::kBackgroundLayer:
      ResetBackgroundLayers(state, id, nullptr);
      return;
    case ApplierKind::kTextColor:
      WriteTextColor(state, id, TextColor{id == kPropertyCaretColor ? 0u : 1u, 0});
      return;
    case ApplierKind::kAlignment:
      SetAlignmentWord(style, id, 0);
      return;
    case ApplierKind::kTabSize:
      SetTabSize(style, 8, false);
      return;
    case ApplierKind::kTextStrokeWidth:
      if (style.inherited_extra().text_stroke_width != 0) {
        style.MutableInheritedExtra()->text_stroke_width = 0;
      }
      return;
  }
}

void ApplyInherit(int32_t id, StyleResolutionState& state) {
  const ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return ApplyInitial(id, state);
  ComputedStyle& style = S(state);
  switch (kDispatch[id]) {
    case ApplierKind::kNone:
      return;
    case ApplierKind::kKeyword:
    case ApplierKind::kDirection:
    case ApplierKind::kWritingMode:
    case ApplierKind::kTextAlign:
    case ApplierKind::kFontWeight: {
      const KeywordField* field = KeywordFieldFor(id);
      uint32_t old = ReadKeywordField(*field, style);
      uint32_t stored = ReadKeywordField(*field, *parent);
      WriteKeywordField(*field, &style, stored);
      if (id == kPropertyWritingMode && old != stored) {
        state.font_builder().RaiseFlag(FontBuilder::kWritingModeChanged);
      }
      return;
    }
    case ApplierKind::kColor:
      SetColorFor(state, parent->font().color);
      return;
    case ApplierKind::kBackgroundColor:
      SetBackgroundColor(state, parent->layers().color);
      return;
    case ApplierKind::kBorderColor:
      SetBorderColor(state, EdgeOf(id), BorderColorOf(*parent, EdgeOf(id)));
      return;
    case ApplierKind::kBorderWidth:
      SetBorderWidthUnits(state, EdgeOf(id), parent->box().edges.edges[EdgeOf(id)].WidthUnits());
      return;
    case ApplierKind::kBoxLength: {
      Length value = *BoxLengthSlot(const_cast<runtime_base::BoxData*>(&parent->box()), id);
      *BoxLengthSlot(style.MutableBox(), id) = value;
      return;
    }
    case ApplierKind::kSize: {
      Length value = *SizeSlot(const_cast<runtime_base::SizeData*>(&parent->size()), id);
      *SizeSlot(style.MutableSize(), id) = value;
      return;
    }
    case ApplierKind::kLineHeight:
      style.MutableFont()->line_height = parent->font().line_height;
      return;
    case ApplierKind::kFontSize: {
      const runtime_base::FontSelectionSpec& f = parent->font().font;
      state.font_builder().SetSize(
          FontSizeValue{KeywordSizeOf(f), IsAbsoluteFontSize(f), f.specified_size});
      return;
    }
    case ApplierKind::kFontFamily:
      state.font_builder().SetGenericFamily(GenericFamilyOf(parent->font().font));
      state.font_builder().SetFamilies(parent->font().font.family_list);
      return;
    case ApplierKind::kVerticalAlign:
      SetVerticalAlignKind(&style, VerticalAlignKindOf(*parent));
      if (VerticalAlignKindOf(*parent) == 9) {
        style.MutableSize()->vertical_align = parent->size().vertical_align;
      }
      return;
    case ApplierKind::kOpacity:
      style.MutableExtra()->opacity = parent->extra().opacity;
      return;
    case ApplierKind::kTransform:
      SetTransformOperations(style, parent->extra().transform->operations);
      return;
    case ApplierKind::kOffsetRotate:
      SetOffsetRotate(style, parent->extra().transform->offset_rotate_kind,
                      parent->extra().transform->offset_rotate_angle);
      return;
    case ApplierKind::kShadow:
      SetShadows(style, id, ShadowsOf(*parent, id));
      return;
    case ApplierKind::kGrid:
      CopyGridValue(style, id, *parent->extra().grid);
      return;
    case ApplierKind::kFilter:
      SetFilters(style, id, FiltersOf(*parent, id));
      return;
    case ApplierKind::kPerspective:
      if (style.extra().perspective != parent->extra().perspective) {
        style.MutableExtra()->perspective = parent->extra().perspective;
      }
      return;
    case ApplierKind::kPageSize:
      SetPageSize(style, parent->extra().page_size_type, parent->extra().page_width,
                  parent->extra().page_height);
      return;
    case ApplierKind::kZIndex: {
      runtime_base::SizeData* size = style.MutableSize();
      size->flags = static_cast<uint8_t>((size->flags & ~1u) | (parent->size().flags & 1u));
      size->z_index = parent->size().z_index;
      return;
    }
    case ApplierKind::kTextIndent:
      style.MutableInheritedExtra()->text_indent = parent->inherited_extra().text_indent;
      return;
    case ApplierKind::kSpacing:
      if (id == kPropertyLetterSpacing) {
        style.MutableFont()->font.letter_spacing = parent->font().font.letter_spacing;
      } else {
        style.MutableFont()->font.word_spacing = parent->font().font.word_spacing;
      }
      return;
    case ApplierKind::kOrder:
      style.MutableExtra()->order = parent->extra().order;
      return;
    case ApplierKind::kZoom:
      ResetEffectiveZoom(state);
      ApplyZoomFactor(state, parent->rect().zoom);
      return;
    case ApplierKind::kOutline:
      SetOutline(state, id, parent->extra().outline, true,
                 &parent->extra().visited_colors[runtime_base::kVisitedOutlineColor]);
      return;
    case ApplierKind::kFlexNumber:
      if (id == kPropertyFlexGrow) {
        MutableFlex(style)->grow = parent->extra().flex->grow;
      } else {
        MutableFlex(style)->shrink = parent->extra().flex->shrink;
      }
      return;
    case ApplierKind::kFlexBasis:
      MutableFlex(style)->basis = parent->extra().flex->basis;
      return;
    case ApplierKind::kLineCount:
      if (id == kPropertyWidows) {
        style.MutableInheritedExtra()->widows = parent->inherited_extra().widows;
      } else {
        style.MutableInheritedExtra()->orphans = parent->inherited_extra().orphans;
      }
      return;
    case ApplierKind::kDecorationColor:
      SetDecorationColor(state, parent->extra().text_decoration_color);
      return;
    case ApplierKind::kColumn:
      SetColumnField(state, id, *parent->extra().columns);
      return;
    case ApplierKind::kDecorationLine:
      if (style.rect().decoration_lines != parent->rect().decoration_lines) {
        style.MutableRect()->decoration_lines = parent->rect().decoration_lines;
      }
      return;
    case ApplierKind::kCornerRadius:
      SetCorner(style, CornerOf(id), parent->box().edges.corners[CornerOf(id)]);
      return;
    case ApplierKind::kBackgroundLayer:
      ResetBackgroundLayers(state, id, &parent->layers().first);
      return;
    case ApplierKind::kTextColor:
      WriteTextColor(state, id, ReadTextColor(*parent, id));
      return;
    case ApplierKind::kAlignment:
      SetAlignmentWord(style, id, parent->extra().alignment_words[AlignmentSlot(id)]);
      return;
    case ApplierKind::kTabSize:
      SetTabSize(style, parent->inherited_extra().tab_size,
                 parent->inherited_extra().tab_size_is_length != 0);
      return;
    case ApplierKind::kTextStrokeWidth:
      style.MutableInheritedExtra()->text_stroke_width =
          parent->inherited_extra().text_stroke_width;
      return;
  }
}

void ApplyTextAlign(StyleResolutionState& state, const StyleValue* value) {
  const ComputedStyle* parent = state.parent_style();
  uint32_t parent_kind = parent != nullptr ? TextAlignKindOf(*parent) : 7;
  bool parent_ltr = parent == nullptr || !parent->IsRightToLeft();
  int32_t keyword = KeywordOf(value);
  uint32_t kind = 7;
  if (keyword != 0 && keyword != kKeywordWebkitMatchParent) {
    if (keyword == kKeywordInternalCenter && parent_kind != 7) {
      kind = parent_kind;
    } else if (keyword == kKeywordWebkitAuto) {
      kind = 7;
    } else if (keyword == kKeywordInternalCenter) {
      kind = 2;
    } else if (keyword >= kKeywordLeft && keyword <= kKeywordWebkitCenter) {
      kind = static_cast<uint32_t>(keyword - kKeywordLeft);
    } else if (keyword == kKeywordEnd) {
      kind = 8;
    }
  } else if (parent_kind == 7) {
    kind = parent_ltr ? 0 : 1;
  } else if (parent_kind == 8) {
    kind = parent_ltr ? 1 : 0;
  } else {
    kind = parent_kind;
  }
  SetTextAlignKind(state.style(), kind);
}

void ApplyFontSize(StyleResolutionState& state, const StyleValue* value) {
  const ComputedStyle* parent = state.parent_style();
  float parent_size =
      parent != nullptr ? parent->font().font.specified_size : runtime_base::kDefaultFontSize;
  bool parent_absolute = parent != nullptr && IsAbsoluteFontSize(parent->font().font);
  int32_t keyword = KeywordOf(value);
  if (keyword >= kKeywordXxSmall && keyword <= kKeywordWebkitXxxLarge) {
    state.font_builder().SetSize(
        FontSizeValue{static_cast<uint32_t>(keyword - kKeywordXxSmall + 1), false, 0});
    return;
  }
  if (keyword == kKeywordSmaller || keyword == kKeywordLarger) {
    float factor = keyword == kKeywordLarger ? 1.2f : 1 / 1.2f;
    state.font_builder().SetSize(FontSizeValue{0, parent_absolute, parent_size * factor});
    return;
  }
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return;
  int32_t unit = numeric->UnitType();
  double number = numeric->DoubleValue();
  if (unit == kUnitPercentage) {
    state.font_builder().SetSize(
        FontSizeValue{0, parent_absolute, Finite(parent_size * number / 100)});
    return;
  }
  if (!IsLengthUnit(unit)) return;
  // Font-relative units of font-size measure the parent's font.
  float size = 0;
  bool absolute = true;
  if (unit == kUnitEms || unit == kUnitQuirkyEms) {
    size = Finite(parent_size * number);
    absolute = parent_absolute;
  } else if (unit == kUnitExs || unit == kUnitChs) {
    size = Finite(parent_size * number / 2);
    absolute = parent_absolute;
  } else if (unit == kUnitRems) {
    const ComputedStyle* root = state.context().root_element_style;
    size = Finite(
        (root != nullptr ? root->font().font.specified_size : runtime_base::kDefaultFontSize) *
        number);
    state.style()->SetUsesRootFontUnits();
  } else {
    size = Finite(state.conversion_data().ToPixels(number, static_cast<uint32_t>(unit)));
    if (IsViewportUnit(unit)) state.style()->SetUsesViewportUnits();
  }
  state.font_builder().SetSize(FontSizeValue{0, absolute, std::max(size, 0.0f)});
}

uint32_t GenericFamilyForKeyword(int32_t keyword) {
  switch (keyword) {
    case kKeywordSerif:
      return kGenericFamilySerif;
    case kKeywordSansSerif:
      return kGenericFamilySansSerif;
    case kKeywordMonospace:
      return kGenericFamilyMonospace;
    case kKeywordCursive:
      return kGenericFamilyCursive;
    case kKeywordFantasy:
      return kGenericFamilyFantasy;
    default:
      return kGenericFamilyNone;
  }
}

// Keeps the list's families in order, generic keywords by their names; the list's first generic
// entry decides the font's kind.
void ApplyFontFamily(StyleResolutionState& state, const StyleValue* value) {
  uint32_t family = kGenericFamilyNone;
  std::vector<std::string> names;
  auto consider = [&](const StyleValue* item) {
    if (item == nullptr) return;
    if (family == kGenericFamilyNone) family = GenericFamilyForKeyword(KeywordOf(item));
    if (item->IsA(StyleValueClass::kFontFamily)) {
      names.push_back(StyleTextUtf8(To<FontFamilyValue>(*item).name()));
    } else if (int32_t keyword = KeywordOf(item); keyword != 0) {
      StyleNameText name = KeywordNameText(keyword);
      names.emplace_back(name.characters, name.length);
    }
  };
  if (value != nullptr && value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) consider(list.item(i));
  } else {
    consider(value);
  }
  state.font_builder().SetGenericFamily(family == kGenericFamilyNone ? kGenericFamilyStandard
                                                                     : family);
  state.font_builder().SetFamilies(runtime_base::FontFamilyList::FromNames(names));
}

void ApplyFontWeight(StyleResolutionState& state, const StyleValue* value) {
  const KeywordField* field = KeywordFieldFor(kPropertyFontWeight);
  const ComputedStyle* parent = state.parent_style();
  uint32_t parent_stored = parent != nullptr ? ReadKeywordField(*field, *parent) : 3;
  float parent_weight = kWeightOfStored[std::min(parent_stored, 8u)];
  int32_t keyword = KeywordOf(value);
  uint32_t stored = 3;
  if (keyword == kKeywordBolder) {
    stored = FontWeightStoredForNumber(parent_weight < 350 ? 400 : parent_weight < 550 ? 700 : 900);
  } else if (keyword == kKeywordLighter) {
    stored = FontWeightStoredForNumber(parent_weight < 550 ? 100 : parent_weight < 750 ? 400 : 700);
  } else if (keyword != 0) {
    if (!field->StoredValueOf(keyword, &stored)) return;
  } else if (const NumericStyleValue* numeric = NumericOf(value)) {
    stored = FontWeightStoredForNumber(numeric->DoubleValue());
  } else {
    return;
  }
  WriteKeywordField(*field, state.style(), stored);
}

void ApplyValue(int32_t id, StyleResolutionState& state, const StyleValue* value) {
  ComputedStyle& style = S(state);
  switch (kDispatch[id]) {
    case ApplierKind::kNone:
      return;
    case ApplierKind::kKeyword:
    case ApplierKind::kDirection:
    case ApplierKind::kWritingMode: {
      const KeywordField* field = KeywordFieldFor(id);
      // FIXME: cursor images arrive with style images; a cursor list keeps its keyword.
      if (id == kPropertyCursor && value->IsA(StyleValueClass::kList)) {
        const auto& list = To<StyleValueList>(*value);
        if (list.size() == 0) return;
        value = list.item(list.size() - 1);
      }
      uint32_t stored = 0;
      if (!field->StoredValueOf(KeywordOf(value), &stored)) return;
      uint32_t old = ReadKeywordField(*field, style);
      WriteKeywordField(*field, &style, stored);
      if (id == kPropertyWritingMode && old != stored) {
        state.font_builder().RaiseFlag(FontBuilder::kWritingModeChanged);
      }
      return;
    }
    case ApplierKind::kTextAlign:
      ApplyTextAlign(state, value);
      return;
    case ApplierKind::kColor: {
      if (KeywordOf(value) == kKeywordCurrentcolor) return ApplyInherit(id, state);
      uint32_t color = 0;
      bool current = false;
      if (ResolveColor(value, style.font().color, &color, &current)) SetColorFor(state, color);
      return;
    }
    case ApplierKind::kBackgroundColor:
    case ApplierKind::kBorderColor: {
      uint32_t color = 0;
      bool current = false;
      if (!ResolveColor(value, 0, &color, &current)) return;
      StyleColor stored = current ? StyleColor::CurrentColor() : StyleColor::FromArgb(color);
      if (kDispatch[id] == ApplierKind::kBackgroundColor) {
        SetBackgroundColor(state, stored);
      } else {
        SetBorderColor(state, EdgeOf(id), stored);
      }
      return;
    }
    case ApplierKind::kBorderWidth: {
      float pixels = 0;
      switch (KeywordOf(value)) {
        case kKeywordThin:
          pixels = 1 * state.conversion_data().zoom;
          break;
        case kKeywordMedium:
          pixels = kMediumBorderWidth * state.conversion_data().zoom;
          break;
        case kKeywordThick:
          pixels = 5 * state.conversion_data().zoom;
          break;
        default: {
          const NumericStyleValue* numeric = NumericOf(value);
          if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) return;
        }
      }
      SetBorderWidthUnits(state, EdgeOf(id), BorderWidthUnits(pixels));
      return;
    }
    case ApplierKind::kBoxLength: {
      Length length;
      if (!ToLength(state, value, &length) || length.IsNone()) return;
      Length* current = BoxLengthSlot(const_cast<runtime_base::BoxData*>(&style.box()), id);
      if (!(*current == length)) *BoxLengthSlot(style.MutableBox(), id) = length;
      return;
    }
    case ApplierKind::kSize: {
      Length length;
      if (!ToLength(state, value, &length)) return;
      Length* current = SizeSlot(const_cast<runtime_base::SizeData*>(&style.size()), id);
      if (!(*current == length)) *SizeSlot(style.MutableSize(), id) = length;
      return;
    }
    case ApplierKind::kLineHeight: {
      Length length;
      if (KeywordOf(value) == kKeywordNormal) return ApplyInitial(id, state);
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      if (numeric->UnitType() == kUnitNumber || numeric->UnitType() == kUnitInteger) {
        // A number (whole ones too) is kept as a percentage of the font size, so children inherit
        // the factor.
        length = Length::Percent(Finite(numeric->DoubleValue() * 100));
      } else if (numeric->UnitType() == kUnitPercentage) {
        length = Length::Fixed(Finite(style.FontSize() * numeric->DoubleValue() / 100));
      } else if (!ToLength(state, value, &length)) {
        return;
      }
      if (!(style.font().line_height == length)) style.MutableFont()->line_height = length;
      return;
    }
    case ApplierKind::kFontSize:
      ApplyFontSize(state, value);
      return;
    case ApplierKind::kFontFamily:
      ApplyFontFamily(state, value);
      return;
    case ApplierKind::kFontWeight:
      ApplyFontWeight(state, value);
      return;
    case ApplierKind::kVerticalAlign: {
      int32_t keyword = KeywordOf(value);
      if (keyword != 0) {
        uint32_t kind = 6;
        if (keyword >= kKeywordBaseline && keyword <= kKeywordTextBottom) {
          kind = static_cast<uint32_t>(keyword - kKeywordBaseline);
        } else if (keyword == kKeywordBottom) {
          kind = 7;
        } else if (keyword == kKeywordWebkitBaselineMiddle) {
          kind = 8;
        }
        SetVerticalAlignKind(&style, kind);
        return;
      }
      Length length;
      if (!ToLength(state, value, &length)) return;
      style.MutableSize()->vertical_align = length;
      SetVerticalAlignKind(&style, 9);
      return;
    }
    case ApplierKind::kTransform:
      ApplyTransform(state, value);
      return;
    case ApplierKind::kOffsetRotate:
      ApplyOffsetRotate(state, value);
      return;
    case ApplierKind::kShadow:
      ApplyShadows(state, id, value);
      return;
    case ApplierKind::kGrid:
      ApplyGridValue(state, id, value);
      return;
    case ApplierKind::kFilter:
      ApplyFilters(state, id, value);
      return;
    case ApplierKind::kPerspective: {
      // "none" or a positive distance in zoomed pixels; 0 stands for none.
      float distance = 0;
      if (KeywordOf(value) != kKeywordNone) {
        const NumericStyleValue* numeric = NumericOf(value);
        if (numeric == nullptr || !ToPixels(state, *numeric, &distance)) return;
        distance = std::max(distance, 0.0f);
      }
      if (style.extra().perspective != distance) style.MutableExtra()->perspective = distance;
      return;
    }
    case ApplierKind::kPageSize:
      ApplyPageSize(state, value);
      return;
    case ApplierKind::kOpacity: {
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      double number = numeric->DoubleValue();
      if (numeric->UnitType() == kUnitPercentage) number /= 100;
      float opacity = std::clamp(Finite(number), 0.0f, 1.0f);
      if (style.extra().opacity != opacity) style.MutableExtra()->opacity = opacity;
      return;
    }
    case ApplierKind::kZIndex: {
      if (KeywordOf(value) == kKeywordAuto) return ApplyInitial(id, state);
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      runtime_base::SizeData* size = style.MutableSize();
      size->flags &= static_cast<uint8_t>(~1u);
      size->z_index = numeric->IntValueClamped();
      return;
    }
    case ApplierKind::kTextIndent: {
      Length length;
      if (!ToLength(state, value, &length) || length.IsAuto() || length.IsNone()) return;
      if (!(style.inherited_extra().text_indent == length)) {
        style.MutableInheritedExtra()->text_indent = length;
      }
      return;
    }
    case ApplierKind::kSpacing: {
      float pixels = 0;
      if (KeywordOf(value) != kKeywordNormal) {
        const NumericStyleValue* numeric = NumericOf(value);
        if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) return;
      }
      if (id == kPropertyLetterSpacing) {
        if (style.font().font.letter_spacing != pixels) {
          style.MutableFont()->font.letter_spacing = pixels;
        }
      } else if (style.font().font.word_spacing != pixels) {
        style.MutableFont()->font.word_spacing = pixels;
      }
      return;
    }
    case ApplierKind::kOrder: {
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric != nullptr && style.extra().order != numeric->IntValueClamped()) {
        style.MutableExtra()->order = numeric->IntValueClamped();
      }
      return;
    }
    case ApplierKind::kZoom: {
      if (KeywordOf(value) == kKeywordNormal) {
        ResetEffectiveZoom(state);
        ApplyZoomFactor(state, 1);
        return;
      }
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      int32_t unit = numeric->UnitType();
      if (unit != kUnitPercentage && unit != kUnitNumber && unit != kUnitInteger) return;
      ResetEffectiveZoom(state);
      float factor = Finite(numeric->DoubleValue());
      if (unit == kUnitPercentage) factor /= 100;
      if (factor == 0) return;  // zero only resets
      ApplyZoomFactor(state, factor);
      return;
    }
    case ApplierKind::kOutline:
      ApplyOutlineValue(state, id, value);
      return;
    case ApplierKind::kFlexNumber: {
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      float number = std::max(Finite(numeric->DoubleValue()), 0.0f);
      if (id == kPropertyFlexGrow) {
        if (style.extra().flex->grow != number) MutableFlex(style)->grow = number;
      } else if (style.extra().flex->shrink != number) {
        MutableFlex(style)->shrink = number;
      }
      return;
    }
    case ApplierKind::kFlexBasis: {
      Length length;
      if (!ToLength(state, value, &length) || length.IsNone()) return;
      if (!(style.extra().flex->basis == length)) MutableFlex(style)->basis = length;
      return;
    }
    case ApplierKind::kLineCount: {
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      int16_t count = static_cast<int16_t>(std::clamp(numeric->IntValueClamped(), 1, 32767));
      if (id == kPropertyWidows) {
        if (style.inherited_extra().widows != count) style.MutableInheritedExtra()->widows = count;
      } else if (style.inherited_extra().orphans != count) {
        style.MutableInheritedExtra()->orphans = count;
      }
      return;
    }
    case ApplierKind::kDecorationColor: {
      uint32_t color = 0;
      bool current = false;
      if (!ResolveColor(value, 0, &color, &current)) return;
      SetDecorationColor(state, current ? StyleColor::CurrentColor() : StyleColor::FromArgb(color));
      return;
    }
    case ApplierKind::kColumn:
      ApplyColumnValue(state, id, value);
      return;
    case ApplierKind::kDecorationLine: {
      // Bits: 1 underline, 2 overline, 4 line-through, 8 blink.
      uint32_t lines = 0;
      auto add = [&](const StyleValue* item) {
        switch (KeywordOf(item)) {
          case kKeywordUnderline:
            lines |= 1;
            break;
          case kKeywordOverline:
            lines |= 2;
            break;
          case kKeywordLineThrough:
            lines |= 4;
            break;
          case kKeywordBlink:
            lines |= 8;
            break;
          default:
            break;
        }
      };
      if (value->IsA(StyleValueClass::kList)) {
        const auto& list = To<StyleValueList>(*value);
        for (uint32_t i = 0; i < list.size(); ++i) add(list.item(i));
      } else {
        add(value);
      }
      if (style.rect().decoration_lines != lines) style.MutableRect()->decoration_lines = lines;
      return;
    }
    case ApplierKind::kCornerRadius: {
      // One length is both radii; a pair gives the horizontal then the vertical one.
      const StyleValue* first = value;
      const StyleValue* second = value;
      if (value->IsA(StyleValueClass::kPair)) {
        first = To<StyleValuePair>(*value).first();
        second = To<StyleValuePair>(*value).second();
      }
      runtime_base::LengthPair radius;
      if (!ToLength(state, first, &radius.first) || !ToLength(state, second, &radius.second) ||
          radius.first.IsAuto() || radius.first.IsNone() || radius.second.IsAuto() ||
          radius.second.IsNone()) {
        return;
      }
      SetCorner(style, CornerOf(id), radius);
      return;
    }
    case ApplierKind::kBackgroundLayer:
      ApplyBackgroundLayers(state, id, value);
      return;
    case ApplierKind::kTabSize: {
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      if (numeric->UnitType() == kUnitNumber || numeric->UnitType() == kUnitInteger) {
        SetTabSize(style, std::max(Finite(numeric->DoubleValue()), 0.0f), false);
        return;
      }
      float pixels = 0;
      if (ToPixels(state, *numeric, &pixels)) SetTabSize(style, std::max(pixels, 0.0f), true);
      return;
    }
    case ApplierKind::kAlignment: {
      uint32_t word = 0;
      if (AlignmentWord(id, value, &word)) SetAlignmentWord(style, id, word);
      return;
    }
    case ApplierKind::kTextColor: {
      if (id == kPropertyCaretColor && KeywordOf(value) == kKeywordAuto) {
        WriteTextColor(state, id, TextColor{0, 0});
        return;
      }
      uint32_t color = 0;
      bool current = false;
      if (!ResolveColor(value, 0, &color, &current)) return;
      WriteTextColor(state, id, current ? TextColor{1, 0} : TextColor{2, color});
      return;
    }
    case ApplierKind::kTextStrokeWidth: {
      float pixels = 0;
      switch (KeywordOf(value)) {
        case kKeywordThin:
          pixels = 1;
          break;
        case kKeywordMedium:
          pixels = kMediumBorderWidth;
          break;
        case kKeywordThick:
          pixels = 5;
          break;
        default: {
          const NumericStyleValue* numeric = NumericOf(value);
          if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) return;
        }
      }
      pixels = std::max(pixels, 0.0f);
      if (style.inherited_extra().text_stroke_width != pixels) {
        style.MutableInheritedExtra()->text_stroke_width = pixels;
      }
      return;
    }
  }
}

void ApplyOutlineValue(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  runtime_base::OutlineRecord record = S(state).extra().outline;
  int32_t keyword = KeywordOf(value);
  switch (id) {
    case kPropertyOutlineColor: {
      uint32_t color = 0;
      bool current = false;
      if (!ResolveColor(value, 0, &color, &current)) return;
      record.color = color;
      record.edge.word = (record.edge.word & ~1u) | (current ? 1u : 0u);
      StyleColor visited = current ? StyleColor::CurrentColor() : StyleColor::FromArgb(color);
      SetOutline(state, id, record, false, &visited);
      return;
    }
    case kPropertyOutlineOffset: {
      const NumericStyleValue* numeric = NumericOf(value);
      float pixels = 0;
      if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) return;
      record.offset = pixels;
      break;
    }
    case kPropertyOutlineStyle:
      if (keyword == kKeywordAuto) {
        // Auto outlines draw solid.
        record.edge.SetLineStyle(runtime_base::kEdgeStyleSolid);
        record.edge.word |= kOutlineAutoBit;
      } else if (keyword >= kKeywordNone && keyword <= kKeywordDouble) {
        record.edge.SetLineStyle(keyword == kKeywordNone ? 0 : static_cast<uint32_t>(keyword - 3));
        record.edge.word &= ~kOutlineAutoBit;
      } else {
        return;
      }
      break;
    default: {
      float pixels = 0;
      if (keyword == kKeywordThin) {
        pixels = state.conversion_data().zoom;
      } else if (keyword == kKeywordMedium) {
        pixels = kMediumBorderWidth * state.conversion_data().zoom;
      } else if (keyword == kKeywordThick) {
        pixels = 5 * state.conversion_data().zoom;
      } else {
        const NumericStyleValue* numeric = NumericOf(value);
        if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) return;
      }
      record.edge.SetWidthUnits(BorderWidthUnits(pixels));
      break;
    }
  }
  SetOutline(state, id, record, false, nullptr);
}

void ApplyColumnValue(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  runtime_base::ColumnData columns = *S(state).extra().columns;
  int32_t keyword = KeywordOf(value);
  const NumericStyleValue* numeric = NumericOf(value);
  switch (id) {
    case kPropertyColumnCount:
      if (keyword == kKeywordAuto) {
        columns.flags |= kColumnCountAuto;
        columns.count = 0;
      } else if (numeric != nullptr) {
        columns.flags &= ~kColumnCountAuto;
        columns.count = static_cast<uint16_t>(std::clamp(numeric->IntValueClamped(), 1, 65535));
      } else {
        return;
      }
      break;
    case kPropertyColumnFill:
      if (keyword == kKeywordAuto) {
        columns.flags |= kColumnFillAuto;
      } else if (keyword == kKeywordBalance) {
        columns.flags &= ~kColumnFillAuto;
      } else {
        return;
      }
      break;
    case kPropertyColumnGap: {
      float pixels = 0;
      if (keyword == kKeywordNormal) {
        columns.flags |= kColumnGapNormal;
        columns.gap = 0;
      } else if (numeric != nullptr && ToPixels(state, *numeric, &pixels)) {
        columns.flags &= ~kColumnGapNormal;
        columns.gap = pixels;
      } else {
        return;
      }
      break;
    }
    case kPropertyColumnRuleColor: {
      uint32_t color = 0;
      bool current = false;
      if (!ResolveColor(value, 0, &color, &current)) return;
      columns.rule_color = color;
      columns.rule.word = (columns.rule.word & ~1u) | (current ? 1u : 0u);
      columns.visited_rule_color =
          current ? StyleColor::CurrentColor() : StyleColor::FromArgb(color);
      break;
    }
    case kPropertyColumnRuleStyle:
      if (keyword < kKeywordNone || keyword > kKeywordDouble) return;
      columns.rule.SetLineStyle(keyword == kKeywordNone ? 0 : static_cast<uint32_t>(keyword - 3));
      break;
    case kPropertyColumnRuleWidth: {
      float pixels = 0;
      if (keyword == kKeywordThin) {
        pixels = state.conversion_data().zoom;
      } else if (keyword == kKeywordMedium) {
        pixels = kMediumBorderWidth * state.conversion_data().zoom;
      } else if (keyword == kKeywordThick) {
        pixels = 5 * state.conversion_data().zoom;
      } else if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) {
        return;
      }
      columns.rule.SetWidthUnits(BorderWidthUnits(pixels));
      break;
    }
    default: {
      float pixels = 0;
      if (keyword == kKeywordAuto) {
        columns.flags |= kColumnWidthAuto;
        columns.width = 0;
      } else if (numeric != nullptr && ToPixels(state, *numeric, &pixels)) {
        columns.flags &= ~kColumnWidthAuto;
        columns.width = pixels;
      } else {
        return;
      }
      break;
    }
  }
  SetColumnField(state, id, columns);
}

// --- Custom properties and var() ---

// Substitutes every var(--name[, fallback]) of `text` plainly: the custom property's text, else
// the fallback (itself substituted), else the whole value fails. `depth` bounds fallbacks that
// nest references.
constexpr size_t kMaximumSubstitutedLength = 1 << 20;

bool SubstituteReferences(const ComputedStyle& style, const std::string& text, int depth,
                          std::string* out) {
  if (depth > 16) return false;
  const runtime_base::CustomPropertyTable* table = style.inherited_extra().custom_properties.get();
  size_t i = 0;
  while (i < text.size()) {
    size_t at = text.find("var(", i);
    if (at == std::string::npos ||
        (at > 0 && (isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '-'))) {
      if (at == std::string::npos) {
        out->append(text, i, std::string::npos);
        return true;
      }
      out->append(text, i, at + 4 - i);
      i = at + 4;
      continue;
    }
    out->append(text, i, at - i);
    // The matching parenthesis, and the first top-level comma.
    size_t open = at + 4;
    int nesting = 0;
    size_t comma = std::string::npos;
    size_t close = std::string::npos;
    for (size_t j = open; j < text.size(); ++j) {
      char c = text[j];
      if (c == '(') {
        ++nesting;
      } else if (c == ')') {
        if (nesting == 0) {
          close = j;
          break;
        }
        --nesting;
      } else if (c == ',' && nesting == 0 && comma == std::string::npos) {
        comma = j;
      }
    }
    if (close == std::string::npos) return false;
    size_t name_end = comma == std::string::npos ? close : comma;
    std::string name = text.substr(open, name_end - open);
    name.erase(0, name.find_first_not_of(" \t\n"));
    name.erase(name.find_last_not_of(" \t\n") + 1);
    const std::string* found = table != nullptr ? table->Find(name) : nullptr;
    if (found != nullptr) {
      // Values that reference each other repeatedly grow exponentially: past the limit the
      // value is invalid instead of exhausting memory.
      if (out->size() + found->size() > kMaximumSubstitutedLength) return false;
      out->append(*found);
    } else if (comma != std::string::npos) {
      std::string fallback;
      if (!SubstituteReferences(style, text.substr(comma + 1, close - comma - 1), depth + 1,
                                &fallback)) {
        return false;
      }
      if (out->size() + fallback.size() > kMaximumSubstitutedLength) return false;
      out->append(fallback);
    } else {
      return false;
    }
    i = close + 1;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\n\r\f");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\n\r\f");
  return text.substr(begin, end - begin + 1);
}

const StyleValue* CssWideValueForText(const std::string& text) {
  StyleValuePool& pool = StyleValuePool::Instance();
  if (text == "inherit") return pool.inherit_value();
  if (text == "initial") return pool.initial_value();
  if (text == "unset") return pool.unset_value();
  return nullptr;
}

RefString TextOf(const std::string& utf8) {
  RefString text;
  MakeRefStringFromUtf8(&text, utf8.data(), utf8.size());
  return text;
}

// The value a longhand gets from a value with var() references (or from its shorthand's), or
// unset when substitution or parsing fails.
const StyleValue* ResolveVariableValue(int32_t id, const StyleValue* value,
                                       const ComputedStyle& style) {
  const VariableReferenceValue* reference = nullptr;
  int32_t shorthand = 0;
  if (value->IsA(StyleValueClass::kPendingSubstitution)) {
    const auto& pending = To<PendingSubstitutionValue>(*value);
    reference = pending.value();
    shorthand = pending.shorthand();
  } else {
    reference = &To<VariableReferenceValue>(*value);
  }
  const StyleValue* unset = StyleValuePool::Instance().unset_value();
  if (reference == nullptr || reference->data() == nullptr) return unset;
  std::string substituted;
  if (!SubstituteReferences(style, StyleTextUtf8(reference->data()->Serialize()), 0,
                            &substituted)) {
    return unset;
  }
  std::string trimmed = Trimmed(substituted);
  if (const StyleValue* wide = CssWideValueForText(trimmed)) return wide;
  const StyleParserContext& context = *StyleParserContext::Default();
  if (shorthand == 0) {
    const StyleValue* parsed =
        StylePropertyParser::ParseValueForProperty(id, TextOf(trimmed), context);
    return parsed != nullptr ? parsed : unset;
  }
  MutablePropertySet* set = MutablePropertySet::Create(0);
  uint32_t result = set->ParseAndSetProperty(shorthand, TextOf(trimmed), false, nullptr);
  if ((result & 1) == 0) return unset;
  const StyleValue* longhand = set->GetPropertyValue(id);
  return longhand != nullptr ? longhand : unset;
}

void ApplyCustomProperty(StyleResolutionState& state, const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kCustomPropertyDeclaration)) return;
  const auto& declaration = To<CustomPropertyDeclarationValue>(*value);
  std::string name = StyleTextUtf8(declaration.name().string());
  ComputedStyle& style = S(state);
  const runtime_base::CustomPropertyTable* parent_table =
      state.parent_style() != nullptr
          ? state.parent_style()->inherited_extra().custom_properties.get()
          : nullptr;
  const std::string* inherited = parent_table != nullptr ? parent_table->Find(name) : nullptr;
  bool remove = false;
  std::string text;
  switch (declaration.data() == nullptr ? declaration.keyword() : 0) {
    case kKeywordInitial:
      remove = true;
      break;
    case kKeywordInherit:
    case kKeywordUnset:
      if (inherited == nullptr) {
        remove = true;
      } else {
        text = *inherited;
      }
      break;
    default:
      if (declaration.data() == nullptr) return;
      // A custom property's own references take what the style holds so far.
      if (!SubstituteReferences(style, StyleTextUtf8(declaration.data()->Serialize()), 0, &text)) {
        remove = true;
      }
      text = Trimmed(text);
      break;
  }
  const runtime_base::CustomPropertyTable* table = style.inherited_extra().custom_properties.get();
  if (remove) {
    if (table == nullptr || table->Find(name) == nullptr) return;
  } else if (table != nullptr) {
    const std::string* current = table->Find(name);
    if (current != nullptr && *current == text) return;
  }
  runtime_base::InheritedExtraData* extra = style.MutableInheritedExtra();
  if (!extra->custom_properties) {
    extra->custom_properties =
        runtime_base::StyleGroupRef<runtime_base::CustomPropertyTable>::Create();
  }
  runtime_base::CustomPropertyTable* mutable_table =
      runtime_base::CustomPropertyTable::MutableAccess(&extra->custom_properties);
  if (remove) {
    mutable_table->Remove(name);
  } else {
    mutable_table->Set(name, text);
  }
}

uint32_t g_inherited_bits[4];

void ComputeInheritedBits() {
  uint32_t count = 0;
  const KeywordField* fields = KeywordFields(&count);
  for (uint32_t i = 0; i < count; ++i) {
    const KeywordField& f = fields[i];
    if (static_cast<int>(f.home) > 3 || !IsInheritedProperty(f.property)) continue;
    g_inherited_bits[static_cast<int>(f.home)] |= ((1u << f.width) - 1) << f.shift;
  }
  // The link state and the text alignment travel with the inherited words.
  g_inherited_bits[2] |= 3u << 17;
  g_inherited_bits[1] |= 0xFu << 17;
}

ComputedStyle* g_initial_style = nullptr;

const ComputedStyle& InitialStyle() {
  if (g_initial_style == nullptr) {
    ComputeInheritedBits();
    ComputedStyle* style = ComputedStyle::Create();
    uint32_t count = 0;
    const KeywordField* fields = KeywordFields(&count);
    for (uint32_t i = 0; i < count; ++i) WriteKeywordField(fields[i], style, fields[i].initial);
    runtime_base::BoxData* box = style->MutableBox();
    for (runtime_base::EdgeRecord& edge : box->edges.edges) {
      edge.SetWidthUnits(BorderWidthUnits(kMediumBorderWidth));
    }
    style->MutableExtra()->outline = InitialOutline();
    InitializeLayer(&style->MutableLayers()->first);
    style->MutableExtra()->columns =
        runtime_base::StyleGroupRef<runtime_base::ColumnData>::Create(InitialColumns());
    SetKeywordSize(&style->MutableFont()->font, 4);
    SetGenericFamily(&style->MutableFont()->font, kGenericFamilyStandard);
    SetStyleFlag(style, kCacheAllowedFlag, true);
    g_initial_style = style;
  }
  return *g_initial_style;
}

}  // namespace

std::string StyleTextUtf8(const RefString& text) { return RefStringToUtf8(text); }

ComputedStyle* CreateInitialStyle() { return ComputedStyle::CreateCopy(InitialStyle()); }

ComputedStyle* CreateInheritingStyle(const ComputedStyle& parent) {
  ComputedStyle* style = CreateInitialStyle();
  style->InheritFrom(parent, g_inherited_bits);
  return style;
}

const uint32_t* InheritedWordBits() {
  InitialStyle();
  return g_inherited_bits;
}

bool HasPropertyApplier(int32_t property) {
  if (property == kPropertyVariable) return true;
  return property >= kFirstPropertyId && property <= kLastPropertyId &&
         kDispatch[property] != ApplierKind::kNone;
}

bool IsVisitedLinkProperty(int32_t property) {
  // The colours with visited-link twins.
  static constexpr int16_t kIds[] = {15,  49,  63,  77,  82,  88,  102, 114,
                                     131, 222, 271, 286, 399, 402, 405};
  for (int16_t id : kIds) {
    if (id == property) return true;
  }
  return false;
}

void ApplyProperty(int32_t property, StyleResolutionState& state, const StyleValue* value) {
  if (value == nullptr || state.style() == nullptr) return;
  StyleValueClass value_class = value->value_class();
  if (property != kPropertyVariable && (value_class == StyleValueClass::kVariableReference ||
                                        value_class == StyleValueClass::kPendingSubstitution)) {
    const StyleValue* resolved = ResolveVariableValue(property, value, *state.style());
    ApplyProperty(property, state, resolved);
    if (!IsInheritedProperty(property))
      SetStyleFlag(state.style(), kNonInheritedVariableUseFlag, true);
    return;
  }
  if (property == kPropertyVariable) {
    if (state.apply_to_regular()) ApplyCustomProperty(state, value);
    return;
  }
  if (property < kFirstPropertyId || property > kLastPropertyId) return;
  bool inherit = state.HasParentNode() && value_class == StyleValueClass::kInherit;
  bool initial = value_class == StyleValueClass::kInitial ||
                 (!state.HasParentNode() && value_class == StyleValueClass::kInherit);
  if (!state.apply_to_regular() && !(state.apply_to_visited() && IsVisitedLinkProperty(property))) {
    return;
  }
  if (inherit) {
    ComputedStyle* parent = state.parent_style();
    if (parent != nullptr && !IsInheritedProperty(property) &&
        !HasStyleFlag(*parent, kExplicitInheritanceFlag)) {
      SetStyleFlag(parent, kExplicitInheritanceFlag, true);
    }
  } else if (value_class == StyleValueClass::kUnset) {
    if (IsInheritedProperty(property) && state.HasParentNode()) {
      inherit = true;
    } else {
      initial = true;
    }
  }
  // Flow-relative properties apply to the physical property they mean here (the direction and
  // writing mode are applied before them).
  property = ResolveDirectionAwareProperty(property, state.style()->IsRightToLeft() ? 1 : 0,
                                           state.style()->GetWritingMode());
  if (!inherit && IsIndependentlyInheritedProperty(property)) {
    SetStyleFlag(state.style(), kOwnIndependentValueFlag, true);
  }
  if (initial) {
    ApplyInitial(property, state);
  } else if (inherit) {
    ApplyInherit(property, state);
  } else {
    ApplyValue(property, state, value);
  }
}

}  // namespace engine
