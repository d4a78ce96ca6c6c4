/*
 * Applies one CSS declaration at a time to the style being resolved. ApplyProperty is the way in:
 * it replaces variable references, settles inherit, initial and unset, maps flow-relative and
 * prefixed ids to the ones stored, and hands the result to ApplyInitial, ApplyInherit or
 * ApplyValue. Those three switch on the same compile-time table from property id to kind of
 * handling, so related properties share one case. They work on the StyleResolutionState, which
 * carries the style, the parent's style and a font assembler that is flagged or given values when
 * font inputs change. Direction and writing mode have to be applied before flow-relative
 * properties. The last part builds one shared initial style, which is copied to start new styles.
 */
#include "engine/css/resolver/property_appliers.h"

#include <cmath>
#include <span>
#include <vector>

#include "base/check/check.h"
#include "engine/css/resolver/pending_style_resources.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/document_link_colors.h"

namespace engine {

namespace style_appliers {

// --- The dispatch table ---

enum class ApplierKind : uint8_t {
  // Has to stay the first enumerator: BuildDispatchTable value-initialises its array, so an id
  // that gets no entry reads as 0, which is this kind. ApplyInitial, ApplyInherit and ApplyValue
  // do nothing for it, and HasPropertyApplier reports such an id as unsupported.
  kNone,
  // A property held in one KeywordField, with values converted by that field's own StoredValueOf.
  // Direction, writing mode, text orientation, text-align, resize and the app region are stored in
  // the same way and share the initial and inherit cases, but they have kinds of their own because
  // their values need separate conversion functions.
  kKeyword,
  kDirection,
  kWritingMode,
  kTextOrientation,
  kCursor,
  kResize,
  kRegion,  // -webkit-app-region
  kBaselineShift,
  kBorderSpacing,  // the legacy horizontal and vertical table border spacings
  kTapHighlightColor,
  kFontAssembly,  // feature and variation settings, size adjust, variants, locale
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
  kClip,  // the clip rectangle
  kTextIndent,
  kSpacing,  // letter-spacing, word-spacing
  kOrder,
  kZoom,
  kOutline,
  // Also covers the two legacy box numbers, box-flex and box-ordinal-group, which are stored in
  // another record and branch off inside the cases for this kind.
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
  kEmphasis,  // the emphasis mark's fill, shape or string
  kTransform,
  kOffsetRotate,         // offset-rotate, offset-rotation
  kIndividualTransform,  // translate, rotate, scale
  // touch-action, will-change, paint-order, text-decoration-skip, offset-anchor, offset-position,
  // the older scroll snapping, stroke-dasharray and contain
  kHint,
  kShadow,
  kGrid,
  // Used for both filter and backdrop-filter; the id passed on to SetFilters, FiltersOf and
  // ApplyFilters tells them apart.
  kFilter,
  kClipPath,
  kShapeOutside,
  kShapeMargin,
  kShapeImageThreshold,
  kBoxReflect,
  kPerspective,
  kPageSize,
  kPositionPair,  // object-position, perspective-origin
  kTransformOrigin,
  kContent,
  kCounterDirectives,  // counter-reset, counter-increment
  kQuotes,
  kListStyleImage,
  kEdgeImage,       // the border image and the mask box image, whole and by part
  kControlScheme,   // accent-color, color-scheme
  kVectorGraphics,  // paints, stroke lengths, stop, flood and lighting colours, shape geometry
  // single-axis origins, line clamp, named page, flex group, text size adjustment, motion path
  kBoxExtra,
  // image orientation, underline position, hyphen character, highlight name, markers
  kInheritedExtra,
};

// Runs at compile time, because kDispatch is constexpr. An id past kLastPropertyId would therefore
// index outside the array during constant evaluation and fail to compile. When an id is assigned
// twice the last assignment wins, so a new entry should go in a single group. A new kind needs a
// case in ApplyInitial, ApplyInherit and ApplyValue as well.
constexpr std::array<ApplierKind, kLastPropertyId + 1> BuildDispatchTable() {
  // The empty braces set the whole array to kNone, so the assignments below only have to name the
  // supported properties.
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
    // An id given this kind must have a KeywordField, since the cases that handle it use the
    // result of KeywordFieldFor directly. The same holds for the other kinds that share those
    // cases, such as kDirection and kTextAlign.
    table[id] = ApplierKind::kKeyword;
  }
  for (int32_t id :
       {kPropertyTextDecorationStyle, kPropertyTextAlignLast, kPropertyTextJustify,
        kPropertyHyphens, kPropertyIsolation, kPropertyBreakInside, kPropertyBreakAfter,
        kPropertyBreakBefore, kPropertyImageRendering, kPropertyMixBlendMode, kPropertyObjectFit}) {
    table[id] = ApplierKind::kKeyword;
  }
  for (int32_t id : {kPropertyListStyleType, kPropertyTextOverflow, kPropertyBackfaceVisibility,
                     kPropertyPointerEvents, kPropertyWordBreak, kPropertyOverflowWrap}) {
    table[id] = ApplierKind::kKeyword;
  }
  table[kPropertyDirection] = ApplierKind::kDirection;
  table[kPropertyCursor] = ApplierKind::kCursor;
  // Both axes share a kind; SetBorderSpacing and BorderSpacingOf receive the id to pick the
  // horizontal or the vertical spacing.
  table[kPropertyWebkitBorderHorizontalSpacing] = ApplierKind::kBorderSpacing;
  table[kPropertyWebkitBorderVerticalSpacing] = ApplierKind::kBorderSpacing;
  table[kPropertyWebkitTapHighlightColor] = ApplierKind::kTapHighlightColor;
  table[kPropertyResize] = ApplierKind::kResize;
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
  table[kPropertyClip] = ApplierKind::kClip;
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
  table[kPropertyWebkitBoxFlex] = ApplierKind::kFlexNumber;
  // Grouped with flex-grow although its range differs: its initial value is 1 and ApplyValue does
  // not let it fall below 1, while box-flex and flex-grow start at 0 and may stay there.
  table[kPropertyWebkitBoxOrdinalGroup] = ApplierKind::kFlexNumber;
  table[kPropertyFlexBasis] = ApplierKind::kFlexBasis;
  table[kPropertyWidows] = ApplierKind::kLineCount;
  table[kPropertyOrphans] = ApplierKind::kLineCount;
  table[kPropertyTextDecorationColor] = ApplierKind::kDecorationColor;
  // grid-column-gap is handled with the column properties, next to column-gap, whereas
  // grid-row-gap goes to the grid kind further down. Code that changes how gaps are stored has to
  // look at both kinds.
  for (int32_t id : {kPropertyColumnCount, kPropertyColumnFill, kPropertyColumnGap,
                     kPropertyColumnRuleColor, kPropertyColumnRuleStyle, kPropertyColumnRuleWidth,
                     kPropertyColumnSpan, kPropertyColumnWidth, kPropertyGridColumnGap}) {
    table[id] = ApplierKind::kColumn;
  }
  table[kPropertyTextDecorationLine] = ApplierKind::kDecorationLine;
  table[kPropertyTabSize] = ApplierKind::kTabSize;
  table[kPropertyTransform] = ApplierKind::kTransform;
  table[kPropertyOffsetRotate] = ApplierKind::kOffsetRotate;
  table[kPropertyOffsetRotation] = ApplierKind::kOffsetRotate;
  table[kPropertyTranslate] = ApplierKind::kIndividualTransform;
  table[kPropertyRotate] = ApplierKind::kIndividualTransform;
  table[kPropertyScale] = ApplierKind::kIndividualTransform;
  for (int32_t hint :
       {kPropertyTouchAction, kPropertyWillChange, kPropertyPaintOrder, kPropertyTextDecorationSkip,
        kPropertyOffsetAnchor, kPropertyOffsetPosition, kPropertyScrollSnapCoordinate,
        kPropertyScrollSnapDestination, kPropertyScrollSnapPointsX, kPropertyScrollSnapPointsY,
        kPropertyStrokeDasharray, kPropertyContain}) {
    table[hint] = ApplierKind::kHint;
  }
  table[kPropertyBoxShadow] = ApplierKind::kShadow;
  table[kPropertyTextShadow] = ApplierKind::kShadow;
  table[kPropertyFilter] = ApplierKind::kFilter;
  table[kPropertyClipPath] = ApplierKind::kClipPath;
  table[kPropertyShapeOutside] = ApplierKind::kShapeOutside;
  table[kPropertyShapeMargin] = ApplierKind::kShapeMargin;
  table[kPropertyShapeImageThreshold] = ApplierKind::kShapeImageThreshold;
  table[kPropertyWebkitBoxReflect] = ApplierKind::kBoxReflect;
  table[kPropertyPerspective] = ApplierKind::kPerspective;
  table[kPropertyObjectPosition] = ApplierKind::kPositionPair;
  table[kPropertyPerspectiveOrigin] = ApplierKind::kPositionPair;
  table[kPropertyTransformOrigin] = ApplierKind::kTransformOrigin;
  table[kPropertySize] = ApplierKind::kPageSize;
  table[kPropertyContent] = ApplierKind::kContent;
  table[kPropertyCounterReset] = ApplierKind::kCounterDirectives;
  table[kPropertyCounterIncrement] = ApplierKind::kCounterDirectives;
  table[kPropertyQuotes] = ApplierKind::kQuotes;
  table[kPropertyListStyleImage] = ApplierKind::kListStyleImage;
  for (int32_t id :
       {kPropertyBorderImageOutset, kPropertyBorderImageRepeat, kPropertyBorderImageSlice,
        kPropertyBorderImageSource, kPropertyBorderImageWidth, kPropertyWebkitBorderImage,
        kPropertyWebkitMaskBoxImage, kPropertyWebkitMaskBoxImageOutset,
        kPropertyWebkitMaskBoxImageRepeat, kPropertyWebkitMaskBoxImageSlice,
        kPropertyWebkitMaskBoxImageSource, kPropertyWebkitMaskBoxImageWidth}) {
    table[id] = ApplierKind::kEdgeImage;
  }
  table[kPropertyBackdropFilter] = ApplierKind::kFilter;
  for (int32_t id : {kPropertyGridTemplateRows, kPropertyGridTemplateColumns, kPropertyGridAutoRows,
                     kPropertyGridAutoColumns, kPropertyGridAutoFlow, kPropertyGridTemplateAreas,
                     kPropertyGridRowStart, kPropertyGridRowEnd, kPropertyGridColumnStart,
                     kPropertyGridColumnEnd, kPropertyGridRowGap}) {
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
  table[kPropertyWebkitTextEmphasisStyle] = ApplierKind::kEmphasis;
  for (int32_t id :
       {kPropertyBackgroundAttachment, kPropertyBackgroundClip,      kPropertyBackgroundOrigin,
        kPropertyBackgroundPositionX,  kPropertyBackgroundPositionY, kPropertyBackgroundRepeatX,
        kPropertyBackgroundRepeatY,    kPropertyBackgroundSize,      kPropertyBackgroundImage,
        kPropertyWebkitMaskImage,      kPropertyWebkitMaskClip,      kPropertyWebkitMaskOrigin,
        kPropertyWebkitMaskPositionX,  kPropertyWebkitMaskPositionY, kPropertyWebkitMaskRepeatX,
        kPropertyWebkitMaskRepeatY,    kPropertyWebkitMaskSize,      kPropertyBackgroundBlendMode,
        kPropertyWebkitMaskComposite,  kPropertyMaskSourceType}) {
    table[id] = ApplierKind::kBackgroundLayer;
  }
  for (int32_t id : {kPropertyBorderTopLeftRadius, kPropertyBorderTopRightRadius,
                     kPropertyBorderBottomLeftRadius, kPropertyBorderBottomRightRadius}) {
    table[id] = ApplierKind::kCornerRadius;
  }
  for (int32_t id : {kPropertyFlexDirection, kPropertyFlexWrap}) table[id] = ApplierKind::kKeyword;
  // Enumerations of text, vector graphics, boxes and user interaction.
  // clang-format off
  for (int32_t id :
       {kPropertyFontKerning, kPropertyWebkitFontSmoothing, kPropertyTextRendering,
        kPropertyWebkitUserModify, kPropertyClipRule, kPropertyFillRule,
        kPropertyColorInterpolation, kPropertyColorInterpolationFilters, kPropertyColorRendering,
        kPropertyShapeRendering, kPropertyStrokeLinecap, kPropertyStrokeLinejoin,
        kPropertyTextAnchor, kPropertyTextCombineUpright, kPropertyWebkitTextCombine,
        kPropertyWordWrap, kPropertyWebkitBoxDirection, kPropertyWebkitPrintColorAdjust,
        kPropertySpeak, kPropertyUserSelect, kPropertyWebkitLineBreak, kPropertyWebkitRtlOrdering,
        kPropertyWebkitRubyPosition, kPropertyWebkitTextEmphasisPosition,
        kPropertyWebkitTextSecurity, kPropertyWebkitBoxAlign, kPropertyWebkitBoxOrient,
        kPropertyAlignmentBaseline, kPropertyWebkitAppearance, kPropertyTransformStyle,
        kPropertyDominantBaseline, kPropertyBufferedRendering, kPropertyOverflowAnchor,
        kPropertyScrollBehavior, kPropertyMaskType, kPropertyScrollSnapType,
        kPropertyTransformBox, kPropertyVectorEffect, kPropertyWebkitBoxDecorationBreak,
        kPropertyWebkitBoxLines, kPropertyWebkitBoxPack,
        kPropertyWebkitMarginTopCollapse, kPropertyWebkitMarginBeforeCollapse,
        kPropertyWebkitMarginBottomCollapse, kPropertyWebkitMarginAfterCollapse,
        kPropertyWebkitUserDrag}) {
    table[id] = ApplierKind::kKeyword;
  }
  // clang-format on
  table[kPropertyWebkitWritingMode] = ApplierKind::kWritingMode;
  for (int32_t id :
       {kPropertyFontFeatureSettings, kPropertyFontVariationSettings, kPropertyFontSizeAdjust,
        kPropertyFontVariantCaps, kPropertyFontVariantLigatures, kPropertyFontVariantNumeric,
        kPropertyWebkitLocale}) {
    table[id] = ApplierKind::kFontAssembly;
  }
  table[kPropertyWebkitAppRegion] = ApplierKind::kRegion;
  table[kPropertyBaselineShift] = ApplierKind::kBaselineShift;
  table[kPropertyTextOrientation] = ApplierKind::kTextOrientation;
  table[kPropertyWebkitTextOrientation] = ApplierKind::kTextOrientation;
  table[kPropertyAccentColor] = ApplierKind::kControlScheme;
  table[kPropertyColorScheme] = ApplierKind::kControlScheme;
  // clang-format off
  for (int32_t id :
       {kPropertyFill, kPropertyFillOpacity, kPropertyStroke, kPropertyStrokeOpacity,
        kPropertyStrokeWidth, kPropertyStrokeDashoffset, kPropertyStrokeMiterlimit,
        kPropertyStopColor, kPropertyStopOpacity, kPropertyFloodColor, kPropertyFloodOpacity,
        kPropertyLightingColor, kPropertyCx, kPropertyCy, kPropertyR, kPropertyRx, kPropertyRy,
        kPropertyX, kPropertyY, kPropertyD}) {
    table[id] = ApplierKind::kVectorGraphics;
  }
  // clang-format on
  for (int32_t id : {kPropertyWebkitPerspectiveOriginX, kPropertyWebkitPerspectiveOriginY,
                     kPropertyWebkitTransformOriginX, kPropertyWebkitTransformOriginY,
                     kPropertyWebkitTransformOriginZ, kPropertyWebkitLineClamp, kPropertyPage,
                     kPropertyWebkitBoxFlexGroup, kPropertyTextSizeAdjust, kPropertyOffsetDistance,
                     kPropertyOffsetPath}) {
    table[id] = ApplierKind::kBoxExtra;
  }
  for (int32_t id : {kPropertyImageOrientation, kPropertyTextUnderlinePosition,
                     kPropertyWebkitHyphenateCharacter, kPropertyWebkitHighlight,
                     kPropertyMarkerStart, kPropertyMarkerMid, kPropertyMarkerEnd}) {
    table[id] = ApplierKind::kInheritedExtra;
  }
  return table;
}

// Indexed by raw property id with no range test of its own. HasPropertyApplier and ApplyProperty
// compare the id with kFirstPropertyId and kLastPropertyId before they get here, and a new caller
// has to do the same.
constexpr std::array<ApplierKind, kLastPropertyId + 1> kDispatch = BuildDispatchTable();

// The effective zoom back to the parent's (1 without one), clamped.
void ResetEffectiveZoom(StyleResolutionState& state) {
  // Starts from the parent's effective zoom and not from the one in this style, so the result does
  // not depend on a zoom that an earlier declaration has already put into the style.
  float zoom = state.parent_style() != nullptr ? state.parent_style()->EffectiveZoom() : 1;
  zoom = std::clamp(Finite(zoom), kMinimumZoom, kMaximumEffectiveZoom);
  // Leaving early when nothing changes avoids asking for the writable group and keeps the font
  // assembler from being told of a zoom change that did not happen.
  if (S(state).EffectiveZoom() == zoom) return;
  S(state).MutableInheritedExtra()->effective_zoom = zoom;
  state.font_assembler().RaiseFlag(FontAssembler::kZoomChanged);
}

void ApplyZoomFactor(StyleResolutionState& state, float factor) {
  // SetZoom reports whether it changed the style, and only then is the flag raised. The callers in
  // this file run ResetEffectiveZoom first, so the factor applies to the parent's effective zoom.
  // Calling this twice without the reset in between would start the second time from whatever the
  // first call left.
  if (SetZoom(state.style(), factor)) state.font_assembler().RaiseFlag(FontAssembler::kZoomChanged);
}

// zoom: "normal" is a factor of 1; a percentage or a number is the factor, and 0 only resets the
// effective zoom to the parent's. Other keywords and values change nothing.
void ApplyValueZoom(StyleResolutionState& state, const StyleValue* value) {
  // "normal" takes the same two steps as the initial value in ApplyInitial: back to the parent's
  // effective zoom, then a factor of 1.
  if (KeywordOf(value) == kKeywordNormal) {
    ResetEffectiveZoom(state);
    ApplyZoomFactor(state, 1);
    return;
  }
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return;
  int32_t unit = numeric->UnitType();
  // Units are checked before anything is reset. A value with a length unit thus returns here with
  // the zoom from earlier declarations still in place.
  if (unit != kUnitPercentage && unit != kUnitNumber && unit != kUnitInteger) return;
  ResetEffectiveZoom(state);
  float factor = Finite(numeric->DoubleValue());
  // Percentages become plain factors: 150% is 1.5, the same as writing the number 1.5.
  if (unit == kUnitPercentage) factor /= 100;
  if (factor == 0) return;  // zero only resets
  ApplyZoomFactor(state, factor);
}

// Stores a keyword field; a changed writing mode or text orientation asks the font assembly to
// recompute the font's orientation.
void WriteKeywordAndRaiseFontFlag(StyleResolutionState& state, int32_t id, uint32_t stored) {
  const KeywordField* field = KeywordFieldFor(id);
  ComputedStyle& style = S(state);
  uint32_t old = ReadKeywordField(*field, style);
  // An unchanged value is neither written nor flagged, so repeating a declaration causes no new
  // font work.
  if (old == stored) return;
  WriteKeywordField(*field, &style, stored);
  // The flag goes up after the field is written, and only for the two kinds that affect the font's
  // orientation. Other keyword properties pass through with no word to the font assembler.
  if (kDispatch[id] == ApplierKind::kWritingMode) {
    state.font_assembler().RaiseFlag(FontAssembler::kWritingModeChanged);
  } else if (kDispatch[id] == ApplierKind::kTextOrientation) {
    state.font_assembler().RaiseFlag(FontAssembler::kOrientationChanged);
  }
}

constexpr uint32_t kDefaultTapHighlightColor = 0x66000000;

void SetTapHighlightColor(StyleResolutionState& state, uint32_t color) {
  // Compares first so that an equal colour does not request the writable inherited group.
  if (S(state).inherited_extra().tap_highlight_color == color) return;
  S(state).MutableInheritedExtra()->tap_highlight_color = color;
}

// Puts a property back to its initial value. ApplyInherit also comes here when there is no parent
// style, and ApplyValue does for a few keywords that mean the same as the initial value, such as
// "normal" for line-height and "auto" for clip and z-index. A change to one of those cases
// therefore changes what the keyword does. The switch has no default, which lets a compiler with
// switch warnings on name a kind that lacks a case.
void ApplyInitial(int32_t id, StyleResolutionState& state) {
  ComputedStyle& style = S(state);
  switch (kDispatch[id]) {
    case ApplierKind::kNone:
      return;
    case ApplierKind::kFontAssembly:
      return ApplyFontAssemblyInitial(id, state);
    case ApplierKind::kBorderSpacing:
      return SetBorderSpacing(state, id, 0);
    case ApplierKind::kTapHighlightColor:
      return SetTapHighlightColor(state, kDefaultTapHighlightColor);
    case ApplierKind::kCursor:
      return ApplyInitialCursor(state);
    case ApplierKind::kBaselineShift:
      return ApplyInitialBaselineShift(state);
    case ApplierKind::kKeyword:
    case ApplierKind::kResize:
    case ApplierKind::kRegion:
    case ApplierKind::kDirection:
    case ApplierKind::kWritingMode:
    case ApplierKind::kTextOrientation:
    case ApplierKind::kTextAlign:
      // The field's own record supplies the initial value, the same one InitialStyle writes for
      // the shared style, so the two cannot drift apart. Going through the helper keeps the font
      // flags right when writing mode or text orientation is reset.
      WriteKeywordAndRaiseFontFlag(state, id, KeywordFieldFor(id)->initial);
      return;
    case ApplierKind::kColor:
      return ApplyInitialColor(state);
    case ApplierKind::kBackgroundColor:
      SetBackgroundColor(state, StyleColor::FromArgb(runtime_base::kTransparentColor));
      return;
    case ApplierKind::kBorderColor:
      // Stored as a reference to the current colour and not as a fixed value, so the border goes
      // on following the element's colour.
      SetBorderColor(state, EdgeOf(id), StyleColor::CurrentColor());
      return;
    case ApplierKind::kBorderWidth:
      // The pixel width goes through BorderWidthUnits before it is stored, as InitialStyle does
      // for the four edges. Comparing or storing raw pixels here would mix two scales.
      SetBorderWidthUnits(state, EdgeOf(id), BorderWidthUnits(kMediumBorderWidth));
      return;
    case ApplierKind::kBoxLength: {
      // The four insets start as auto, the margins and paddings as a fixed 0. They share a kind
      // because BoxLengthSlot finds the right field for each id.
      bool inset = id == kPropertyLeft || id == kPropertyRight || id == kPropertyTop ||
                   id == kPropertyBottom;
      Length initial = inset ? Length::Auto() : Length::Fixed(0);
      // The cast only lets the non-const slot lookup be used for reading; nothing is written
      // through this pointer. The write goes through MutableBox, and only when the value differs.
      // Writing through the pointer instead would bypass the accessor for changes.
      Length* current = BoxLengthSlot(const_cast<runtime_base::BoxData*>(&style.box()), id);
      if (!(*current == initial)) *BoxLengthSlot(style.MutableBox(), id) = initial;
      return;
    }
    case ApplierKind::kSize: {
      // Maximum sizes start as none, meaning no limit, while width, height and the minimum sizes
      // start as auto.
      Length initial =
          (id == kPropertyMaxWidth || id == kPropertyMaxHeight) ? Length::None() : Length::Auto();
      if (id == kPropertyMinWidth || id == kPropertyMinHeight) initial = Length::Auto();
      Length* current = SizeSlot(const_cast<runtime_base::SizeData*>(&style.size()), id);
      if (!(*current == initial)) *SizeSlot(style.MutableSize(), id) = initial;
      return;
    }
    case ApplierKind::kLineHeight: {
      // "normal" has no length type of its own: it is held as -100 percent. Code that reads
      // line_height has to recognise this value before treating a percentage as a real one.
      Length normal(-100.0f, runtime_base::LengthType::kPercent);
      if (!(style.font().line_height == normal)) style.MutableFont()->line_height = normal;
      return;
    }
    case ApplierKind::kFontSize:
      // The three fields are the keyword size, whether the size is absolute, and the specified
      // size, as ApplyInherit fills them. The 4 is the same keyword size that InitialStyle stores,
      // so the two have to change together. The size is handed to the font assembler and not
      // written into the style here.
      state.font_assembler().SetSize(FontSizeValue{4, false, 0});
      return;
    case ApplierKind::kFontFamily:
      // Both parts of the family are reset. Setting only the generic family would leave the names
      // from an earlier declaration in the list.
      state.font_assembler().SetGenericFamily(kGenericFamilyStandard);
      state.font_assembler().SetFamilies(runtime_base::FontFamilyList());
      return;
    case ApplierKind::kFontWeight:
      WriteKeywordField(*KeywordFieldFor(id), &style, 3);
      return;
    case ApplierKind::kVerticalAlign:
      return SetVerticalAlignKind(&style, 0);
    case ApplierKind::kOpacity:
      if (style.extra().opacity != 1) style.MutableExtra()->opacity = 1;
      return;
    case ApplierKind::kTransform:
      SetTransformOperations(style, {});
      return;
    case ApplierKind::kOffsetRotate:
      SetOffsetRotate(style, runtime_base::kOffsetRotateAuto, 0);
      return;
    case ApplierKind::kIndividualTransform:
      ResetIndividualTransform(style, id);
      return;
    case ApplierKind::kHint:
      // will-change has functions of its own for initial and inherit, so it must branch off before
      // the generic reset that serves the other hint properties.
      if (id == kPropertyWillChange) return ApplyInitialChangeHints(state);
      ResetHintProperty(style, id);
      return;
    case ApplierKind::kShadow:
      SetShadows(style, id, {});
      return;
    case ApplierKind::kContent:
      SetContent(style, {});
      return;
    case ApplierKind::kCounterDirectives:
      ApplyInitialCounterDirectives(state, id);
      return;
    case ApplierKind::kQuotes:
      SetQuotes(style, {});
      return;
    case ApplierKind::kListStyleImage:
      SetListStyleImage(style, nullptr);
      return;
    case ApplierKind::kEdgeImage:
      ApplyInitialEdgeImage(state, id);
      return;
    case ApplierKind::kGrid:
      // Template areas take a separate path; the other grid properties copy just the field that
      // the id names out of a complete initial record. ApplyInherit has the same split, with the
      // parent's record as the source.
      if (id == kPropertyGridTemplateAreas) return ApplyInitialGridAreas(state);
      CopyGridValue(style, id, InitialGrid());
      return;
    case ApplierKind::kFilter:
      SetFilters(style, id, {});
      return;
    case ApplierKind::kClipPath:
      SetClipPath(style, {});
      return;
    case ApplierKind::kShapeOutside:
      SetShapeOutside(style, {});
      return;
    case ApplierKind::kShapeMargin:
      if (!(style.extra().shape_margin == Length::Fixed(0))) {
        style.MutableExtra()->shape_margin = Length::Fixed(0);
      }
      return;
    case ApplierKind::kShapeImageThreshold:
      if (style.extra().shape_image_threshold != 0) {
        style.MutableExtra()->shape_image_threshold = 0;
      }
      return;
    case ApplierKind::kBoxReflect:
      if (style.extra().box_reflect) style.MutableExtra()->box_reflect = {};
      return;
    case ApplierKind::kPerspective:
      if (style.extra().perspective != 0) style.MutableExtra()->perspective = 0;
      return;
    case ApplierKind::kPositionPair:
      // Both properties of this kind start at the centre, 50% on each axis.
      SetPositionPair(style, id, {Length::Percent(50), Length::Percent(50)});
      return;
    case ApplierKind::kTransformOrigin:
      SetTransformOrigin(style, Length::Percent(50), Length::Percent(50), 0);
      return;
    case ApplierKind::kPageSize:
      SetPageSize(style, 0, 0, 0);
      return;
    case ApplierKind::kClip:
      // A null rectangle stands for "auto". ApplyInherit passes null for the same purpose when the
      // parent has no clip.
      return SetClipRect(style, nullptr);
    case ApplierKind::kZIndex:
      // "auto" is bit 0 of the size flags, kept apart from the number. The number is cleared along
      // with it, so no old z-index stays behind the auto mark.
      if (!ZIndexIsAuto(style) || style.size().z_index != 0) {
        runtime_base::SizeData* size = style.MutableSize();
        size->flags |= 1;
        size->z_index = 0;
      }
      return;
    case ApplierKind::kTextIndent:
      return ApplyInitialTextIndent(state);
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
      // The reset has to come first: the factor of 1 is then applied to the parent's effective
      // zoom and not to this element's earlier one.
      ResetEffectiveZoom(state);
      ApplyZoomFactor(state, 1);
      return;
    case ApplierKind::kOutline: {
      // outline-style leaves before the shared path because it is set by functions of its own,
      // here and in ApplyInherit. The remaining outline properties pass a complete record together
      // with the id of the one being set.
      if (id == kPropertyOutlineStyle) return ApplyInitialAutoLineStyle(state);
      runtime_base::OutlineRecord initial = InitialOutline();
      StyleColor current = StyleColor::CurrentColor();
      SetOutline(state, id, initial, false, &current);
      return;
    }
    case ApplierKind::kFlexNumber: {
      // The legacy numbers go through SetLegacyBoxNumber, with 0 for box-flex and 1 for the
      // ordinal group. They have to leave before the code below, which treats any id other than
      // flex-grow as flex-shrink.
      if (id == kPropertyWebkitBoxFlex || id == kPropertyWebkitBoxOrdinalGroup) {
        SetLegacyBoxNumber(style, id, id == kPropertyWebkitBoxFlex ? 0 : 1);
        return;
      }
      // Growing starts at 0 and shrinking at 1, so by default an item gives up space but does not
      // take extra.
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
      // widows and orphans both start at 2 lines. The current value is read through the const
      // group first, and the writable one is requested only when it differs.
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
      // A null source means the initial layer values. ApplyInherit calls the same function with
      // the parent's layers.
      ResetBackgroundLayers(state, id, nullptr);
      return;
    case ApplierKind::kTextColor:
      // The first member is a kind: ApplyValue stores 1 for the current colour and 2 for an
      // explicit one, and only with 2 does the second member hold a colour. The caret starts with
      // kind 0 and the other text colours with kind 1, the current colour.
      WriteTextColor(state, id, AutoColor{id == kPropertyCaretColor ? 0u : 1u, 0});
      return;
    case ApplierKind::kControlScheme:
      if (id == kPropertyAccentColor) return WriteAccentColor(state, 0, 0);
      return WriteColorScheme(state, 0);
    case ApplierKind::kVectorGraphics:
      return ApplyInitialVectorGraphics(state, id);
    case ApplierKind::kBoxExtra:
      return ApplyInitialBoxExtra(state, id);
    case ApplierKind::kInheritedExtra:
      return ApplyInitialInheritedExtra(state, id);
    case ApplierKind::kAlignment:
      SetAlignmentWord(style, id, 0);
      return;
    case ApplierKind::kTabSize:
      // Eight, counted as a number and not as a length, which is what the false says.
      SetTabSize(style, 8, false);
      return;
    case ApplierKind::kTextStrokeWidth:
      if (style.inherited_extra().text_stroke_width != 0) {
        style.MutableInheritedExtra()->text_stroke_width = 0;
      }
      return;
    case ApplierKind::kEmphasis:
      return ApplyInitialEmphasis(state);
  }
}

// Copies a property from the parent's style. Values are taken as the parent stores them, without
// conversion or checks, because they were converted when the parent was resolved. ApplyProperty
// has already decided that inheriting is right and has set the flags that go with it.
void ApplyInherit(int32_t id, StyleResolutionState& state) {
  const ComputedStyle* parent = state.parent_style();
  // The caller tests for a parent node, which is not the same as a parent style. If the style is
  // missing, the initial value is used, so the code below may use the pointer freely.
  if (parent == nullptr) return ApplyInitial(id, state);
  ComputedStyle& style = S(state);
  switch (kDispatch[id]) {
    case ApplierKind::kNone:
      return;
    case ApplierKind::kFontAssembly:
      return ApplyFontAssemblyInherit(id, state);
    case ApplierKind::kBorderSpacing:
      return SetBorderSpacing(state, id, BorderSpacingOf(*parent, id));
    case ApplierKind::kTapHighlightColor:
      return SetTapHighlightColor(state, parent->inherited_extra().tap_highlight_color);
    case ApplierKind::kCursor:
      return ApplyInheritCursor(state);
    case ApplierKind::kBaselineShift:
      return ApplyInheritBaselineShift(state);
    case ApplierKind::kKeyword:
    case ApplierKind::kResize:
    case ApplierKind::kRegion:
    case ApplierKind::kDirection:
    case ApplierKind::kWritingMode:
    case ApplierKind::kTextOrientation:
    case ApplierKind::kTextAlign:
    case ApplierKind::kFontWeight:
      // font-weight joins the keyword fields here, although ApplyInitial and ApplyValue give it
      // cases of its own: copying the stored field needs no conversion.
      WriteKeywordAndRaiseFontFlag(state, id, ReadKeywordField(*KeywordFieldFor(id), *parent));
      return;
    case ApplierKind::kColor:
      return ApplyInheritColor(state);
    case ApplierKind::kBackgroundColor:
      SetBackgroundColor(state, parent->layers().color);
      return;
    case ApplierKind::kBorderColor:
      SetBorderColor(state, EdgeOf(id), BorderColorOf(*parent, EdgeOf(id)));
      return;
    case ApplierKind::kBorderWidth:
      // Taken over in width units, so there is no trip through pixels that could round the width a
      // second time.
      SetBorderWidthUnits(state, EdgeOf(id), parent->box().edges.edges[EdgeOf(id)].WidthUnits());
      return;
    case ApplierKind::kBoxLength: {
      // The parent's box is only read here, and the value is copied into a local before the
      // child's writable box is requested.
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
      // The length is copied as stored, so a parent's "normal", held as -100 percent, stays
      // "normal" in the child.
      style.MutableFont()->line_height = parent->font().line_height;
      return;
    case ApplierKind::kFontSize: {
      const runtime_base::FontSelectionSpec& f = parent->font().font;
      // The keyword size, the absolute flag and the specified size are passed on together, so the
      // font assembler gets the parent's size as it was specified.
      state.font_assembler().SetSize(
          FontSizeValue{KeywordSizeOf(f), IsAbsoluteFontSize(f), f.specified_size});
      return;
    }
    case ApplierKind::kFontFamily:
      state.font_assembler().SetGenericFamily(GenericFamilyOf(parent->font().font));
      state.font_assembler().SetFamilies(parent->font().font.family_list);
      return;
    case ApplierKind::kVerticalAlign:
      return ApplyInheritVerticalAlign(state);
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
    case ApplierKind::kIndividualTransform:
      // The parent's complete transform record is passed, and the id selects translate, rotate or
      // scale.
      SetIndividualTransform(style, id, *parent->extra().transform);
      return;
    case ApplierKind::kHint:
      if (id == kPropertyWillChange) return ApplyInheritChangeHints(state);
      InheritHintProperty(style, id, *parent);
      return;
    case ApplierKind::kShadow:
      SetShadows(style, id, ShadowsOf(*parent, id));
      return;
    case ApplierKind::kContent:
      SetContent(style, parent->extra().content);
      return;
    case ApplierKind::kCounterDirectives:
      ApplyInheritCounterDirectives(state, id);
      return;
    case ApplierKind::kQuotes:
      SetQuotes(style, parent->inherited_extra().quotes);
      return;
    case ApplierKind::kListStyleImage:
      SetListStyleImage(style, parent->inherited_extra().list_style_image);
      return;
    case ApplierKind::kEdgeImage:
      ApplyInheritEdgeImage(state, id, *parent);
      return;
    case ApplierKind::kGrid:
      if (id == kPropertyGridTemplateAreas) return ApplyInheritGridAreas(state);
      CopyGridValue(style, id, *parent->extra().grid);
      return;
    case ApplierKind::kFilter:
      SetFilters(style, id, FiltersOf(*parent, id));
      return;
    case ApplierKind::kClipPath:
      SetClipPath(style, parent->extra().clip_path);
      return;
    case ApplierKind::kShapeOutside:
      SetShapeOutside(style, parent->extra().shape_outside);
      return;
    case ApplierKind::kShapeMargin:
      if (!(style.extra().shape_margin == parent->extra().shape_margin)) {
        style.MutableExtra()->shape_margin = parent->extra().shape_margin;
      }
      return;
    case ApplierKind::kShapeImageThreshold:
      if (style.extra().shape_image_threshold != parent->extra().shape_image_threshold) {
        style.MutableExtra()->shape_image_threshold = parent->extra().shape_image_threshold;
      }
      return;
    case ApplierKind::kBoxReflect:
      if (!(style.extra().box_reflect == parent->extra().box_reflect)) {
        style.MutableExtra()->box_reflect = parent->extra().box_reflect;
      }
      return;
    case ApplierKind::kPerspective:
      if (style.extra().perspective != parent->extra().perspective) {
        style.MutableExtra()->perspective = parent->extra().perspective;
      }
      return;
    case ApplierKind::kPositionPair:
      SetPositionPair(style, id,
                      id == kPropertyObjectPosition ? parent->extra().object_position
                                                    : parent->extra().perspective_origin);
      return;
    case ApplierKind::kTransformOrigin: {
      const runtime_base::TransformData& from = *parent->extra().transform;
      SetTransformOrigin(style, from.origin_x, from.origin_y, from.origin_z);
      return;
    }
    case ApplierKind::kPageSize:
      SetPageSize(style, parent->PageSizeKind(), parent->PageSize().first,
                  parent->PageSize().second);
      return;
    case ApplierKind::kClip:
      // Bit 0 of the rect flags marks an auto clip. It is turned into the null pointer that
      // SetClipRect expects, so the parent's unused rectangle is not copied as if it were a real
      // one.
      return SetClipRect(style, (parent->rect().flags & 1u) != 0 ? nullptr : &parent->rect().clip);
    case ApplierKind::kZIndex: {
      runtime_base::SizeData* size = style.MutableSize();
      // Only bit 0, the auto mark, comes from the parent; the other bits belong to this style.
      // With own flags of binary 110 and a parent's of 001 the result is 111. Copying the byte
      // whole would overwrite the unrelated flags.
      size->flags = static_cast<uint8_t>((size->flags & ~1u) | (parent->size().flags & 1u));
      size->z_index = parent->size().z_index;
      return;
    }
    case ApplierKind::kTextIndent:
      return ApplyInheritTextIndent(state);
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
      // This is the parent's own zoom factor, not its effective zoom. The effective zoom was
      // already taken over by the reset in the line before, and the factor is then applied on top
      // of it.
      ApplyZoomFactor(state, parent->rect().zoom);
      return;
    case ApplierKind::kOutline:
      if (id == kPropertyOutlineStyle) return ApplyInheritAutoLineStyle(state);
      // The inherited outline brings the parent's visited-link colour along, where ApplyInitial
      // passes the current colour in that place.
      SetOutline(state, id, parent->extra().outline, true,
                 &parent->extra().visited_colors[runtime_base::kVisitedOutlineColor]);
      return;
    case ApplierKind::kFlexNumber:
      if (id == kPropertyWebkitBoxFlex || id == kPropertyWebkitBoxOrdinalGroup) {
        const runtime_base::LegacyFlexBoxData& from = *parent->extra().deprecated_flex;
        SetLegacyBoxNumber(style, id,
                           id == kPropertyWebkitBoxFlex ? from.flex : from.ordinal_group);
      } else if (id == kPropertyFlexGrow) {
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
      ResetBackgroundLayers(
          state, id,
          IsMaskLayerProperty(id) ? &parent->extra().mask_layers : &parent->layers().first);
      return;
    case ApplierKind::kTextColor:
      // The caret has a kind that the other text colours do not use, auto, and so it inherits
      // through a function of its own.
      if (id == kPropertyCaretColor) return ApplyInheritCaretColor(state);
      WriteTextColor(state, id, ReadTextColor(*parent, id));
      return;
    case ApplierKind::kControlScheme:
      if (id == kPropertyAccentColor) {
        return WriteAccentColor(state, parent->inherited_extra().accent_color_kind,
                                parent->inherited_extra().accent_color);
      }
      return WriteColorScheme(state, parent->inherited_extra().color_scheme);
    case ApplierKind::kVectorGraphics:
      return ApplyInheritVectorGraphics(state, id, *parent);
    case ApplierKind::kBoxExtra:
      return ApplyInheritBoxExtra(state, id, *parent);
    case ApplierKind::kInheritedExtra:
      return ApplyInheritInheritedExtra(state, id, *parent);
    case ApplierKind::kAlignment:
      SetAlignmentWord(style, id, parent->extra().alignment_words[AlignmentSlot(id)]);
      return;
    case ApplierKind::kTabSize:
      // The number and the flag that says whether it is a length have to travel together: 4 as a
      // number and 4 as a length are different tab sizes.
      SetTabSize(style, parent->inherited_extra().tab_size,
                 parent->inherited_extra().tab_size_is_length != 0);
      return;
    case ApplierKind::kTextStrokeWidth:
      style.MutableInheritedExtra()->text_stroke_width =
          parent->inherited_extra().text_stroke_width;
      return;
    case ApplierKind::kEmphasis:
      return ApplyInheritEmphasis(state);
  }
}

// Converts a specified value and stores it. The conversion comes before the write: when a value
// has the wrong type or cannot be converted, the cases here return and leave the property as it
// was. Most of them also compare with the stored value before calling a Mutable accessor. CSS-wide
// keywords and variable references have been dealt with by ApplyProperty and do not arrive here.
void ApplyValue(int32_t id, StyleResolutionState& state, const StyleValue* value) {
  ComputedStyle& style = S(state);
  switch (kDispatch[id]) {
    case ApplierKind::kNone:
      return;
    case ApplierKind::kFontAssembly:
      return ApplyFontAssemblyValue(id, state, value);
    case ApplierKind::kBorderSpacing: {
      const NumericStyleValue* numeric = NumericOf(value);
      float pixels = 0;
      // Nothing is stored unless the value is numeric and can be turned into pixels, so the 0
      // above is only a starting value and not a fallback.
      if (numeric != nullptr && ToPixels(state, *numeric, &pixels)) {
        SetBorderSpacing(state, id, pixels);
      }
      return;
    }
    case ApplierKind::kTapHighlightColor: {
      uint32_t color = 0;
      bool current = false;
      // The current colour is replaced here by the colour the style has at this moment, as this
      // field holds a plain colour with no mark for "current". The color property therefore has to
      // be applied earlier for the right one to be picked up. Borders and backgrounds below keep
      // the mark instead.
      if (ResolveColor(value, style.font().color, &color, &current)) {
        SetTapHighlightColor(state, current ? style.font().color : color);
      }
      return;
    }
    case ApplierKind::kKeyword: {
      uint32_t stored = 0;
      // A keyword the field does not know ends the case here, before anything is written.
      if (!KeywordFieldFor(id)->StoredValueOf(KeywordOf(value), &stored)) return;
      return WriteKeywordAndRaiseFontFlag(state, id, stored);
    }
    case ApplierKind::kCursor:
      return ApplyValueCursor(state, value);
    case ApplierKind::kResize:
      return ApplyValueResizeKind(state, value);
    case ApplierKind::kRegion:
      return ApplyValueRegionKind(state, value);
    case ApplierKind::kBaselineShift:
      return ApplyValueBaselineShift(state, value);
    case ApplierKind::kDirection:
      return ApplyValueInlineDirection(state, value);
    case ApplierKind::kWritingMode:
      return ApplyValueWritingMode(state, id, value);
    case ApplierKind::kTextOrientation:
      return ApplyValueTextOrientation(state, id, value);
    case ApplierKind::kTextAlign:
      return ApplyValueTextAlign(state, value);
    case ApplierKind::kColor:
      return ApplyValueColor(state, value);
    case ApplierKind::kBackgroundColor:
    case ApplierKind::kBorderColor: {
      uint32_t color = 0;
      bool current = false;
      if (!ResolveColor(value, 0, &color, &current)) return;
      // The current colour is kept as a mark and not resolved, so a color declaration applied
      // later still takes effect on the border or background.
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
      bool keyword = false;
      if (!ConvertLineWidth(state, value, &pixels, &keyword)) return;
      // The keyword widths are of an unzoomed box: a border zooms with its element.
      if (keyword) pixels *= state.conversion_data().zoom;
      SetBorderWidthUnits(state, EdgeOf(id), BorderWidthUnits(pixels));
      return;
    }
    case ApplierKind::kBoxLength: {
      Length length;
      // "auto" is let through to the slot but "none" is refused; the properties of this kind have
      // no such value.
      if (!ToLength(state, value, &length) || length.IsNone()) return;
      Length* current = BoxLengthSlot(const_cast<runtime_base::BoxData*>(&style.box()), id);
      if (!(*current == length)) *BoxLengthSlot(style.MutableBox(), id) = length;
      return;
    }
    case ApplierKind::kSize: {
      Length length;
      if (!ConvertSizingLength(state, value, &length)) return;
      Length* current = SizeSlot(const_cast<runtime_base::SizeData*>(&style.size()), id);
      if (!(*current == length)) *SizeSlot(style.MutableSize(), id) = length;
      return;
    }
    case ApplierKind::kLineHeight: {
      Length length;
      // Handled before the conversion because "normal" has to become the special -100 percent that
      // ApplyInitial stores.
      if (KeywordOf(value) == kKeywordNormal) return ApplyInitial(id, state);
      if (!ConvertLineHeight(state, value, &length)) return;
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
    case ApplierKind::kVerticalAlign:
      return ApplyValueVerticalAlign(state, value);
    case ApplierKind::kTransform:
      ApplyTransform(state, value);
      return;
    case ApplierKind::kOffsetRotate:
      ApplyOffsetRotate(state, value);
      return;
    case ApplierKind::kIndividualTransform:
      ApplyIndividualTransform(state, id, value);
      return;
    case ApplierKind::kHint:
      ApplyHintProperty(state, id, value);
      return;
    case ApplierKind::kShadow:
      ApplyShadows(state, id, value);
      return;
    case ApplierKind::kContent:
      ApplyValueContent(state, value);
      return;
    case ApplierKind::kCounterDirectives:
      ApplyCounterDirectives(state, id, value);
      return;
    case ApplierKind::kQuotes:
      ApplyQuotes(state, value);
      return;
    case ApplierKind::kListStyleImage:
      ApplyListStyleImage(state, value);
      return;
    case ApplierKind::kEdgeImage:
      ApplyEdgeImageValue(state, id, value);
      return;
    case ApplierKind::kGrid:
      // "none" for the template areas is the initial state, so it is sent to the same function and
      // ApplyGridValue does not see it for this property.
      if (id == kPropertyGridTemplateAreas && KeywordOf(value) == kKeywordNone) {
        return ApplyInitialGridAreas(state);
      }
      ApplyGridValue(state, id, value);
      return;
    case ApplierKind::kFilter:
      ApplyFilters(state, id, value);
      return;
    case ApplierKind::kClipPath:
      ApplyClipPath(state, value);
      return;
    case ApplierKind::kShapeOutside:
      ApplyShapeOutside(state, value);
      return;
    case ApplierKind::kShapeMargin: {
      // A length or percentage, never negative.
      Length margin;
      // The sign is tested only if the length has a plain value, as Value may be read only after
      // HasValue. A calculated length without one passes and is stored as it is.
      if (!ToLength(state, value, &margin) || margin.IsAuto() || margin.IsNone() ||
          (margin.HasValue() && margin.Value() < 0)) {
        return;
      }
      if (!(style.extra().shape_margin == margin)) style.MutableExtra()->shape_margin = margin;
      return;
    }
    case ApplierKind::kShapeImageThreshold: {
      // A number (or percentage) of full opacity, clamped to 0 to 1.
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      double number = numeric->DoubleValue();
      // 25% gives 0.25, just like the number 0.25; the clamp afterwards turns 1.5 into 1 and -0.5
      // into 0.
      if (numeric->UnitType() == kUnitPercentage) number /= 100;
      const float threshold = std::clamp(Finite(number), 0.0f, 1.0f);
      if (style.extra().shape_image_threshold != threshold) {
        style.MutableExtra()->shape_image_threshold = threshold;
      }
      return;
    }
    case ApplierKind::kBoxReflect:
      ApplyBoxReflection(state, value);
      return;
    case ApplierKind::kPerspective: {
      // "none" or a positive distance in zoomed pixels; 0 stands for none.
      float distance = 0;
      if (KeywordOf(value) != kKeywordNone) {
        const NumericStyleValue* numeric = NumericOf(value);
        if (numeric == nullptr || !ToPixels(state, *numeric, &distance)) return;
        // A negative distance is raised to 0 and so ends up as "none", since the same field
        // carries both meanings.
        distance = std::max(distance, 0.0f);
      }
      if (style.extra().perspective != distance) style.MutableExtra()->perspective = distance;
      return;
    }
    case ApplierKind::kPositionPair: {
      runtime_base::LengthPair position;
      if (ConvertPositionPair(state, value, &position)) SetPositionPair(style, id, position);
      return;
    }
    case ApplierKind::kTransformOrigin: {
      OriginValue origin;
      // The three parts are stored together after the whole value has been converted, so a value
      // that fails does not change just one axis.
      if (ConvertOriginValue(state, value, &origin)) {
        SetTransformOrigin(style, origin.x, origin.y, origin.z);
      }
      return;
    }
    case ApplierKind::kPageSize:
      ApplyValuePageSize(state, value);
      return;
    case ApplierKind::kOpacity: {
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      double number = numeric->DoubleValue();
      if (numeric->UnitType() == kUnitPercentage) number /= 100;
      // Out-of-range values are clamped and not refused: 40% becomes 0.4, 150% becomes 1 and -0.2
      // becomes 0.
      float opacity = std::clamp(Finite(number), 0.0f, 1.0f);
      if (style.extra().opacity != opacity) style.MutableExtra()->opacity = opacity;
      return;
    }
    case ApplierKind::kClip: {
      if (KeywordOf(value) == kKeywordAuto) return ApplyInitial(id, state);
      runtime_base::LengthEdges box;
      if (ConvertClipRect(state, value, &box)) SetClipRect(style, &box);
      return;
    }
    case ApplierKind::kZIndex: {
      if (KeywordOf(value) == kKeywordAuto) return ApplyInitial(id, state);
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      runtime_base::SizeData* size = style.MutableSize();
      // Clearing bit 0 is what makes the number count. Without it a style that was "auto" before
      // would go on being read as "auto" in spite of its new z-index. The other flag bits are
      // kept.
      size->flags &= static_cast<uint8_t>(~1u);
      size->z_index = numeric->IntValueClamped();
      return;
    }
    case ApplierKind::kTextIndent:
      return ApplyValueTextIndent(state, value);
    case ApplierKind::kSpacing: {
      float pixels = 0;
      // "normal" skips the conversion and keeps the 0 set above, the same spacing that
      // ApplyInitial stores. For anything else, a failed conversion leaves the old spacing.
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
      // The clamped integer is used for the comparison as well as for the write, so a number
      // outside the integer range compares equal to its stored form the next time.
      if (numeric != nullptr && style.extra().order != numeric->IntValueClamped()) {
        style.MutableExtra()->order = numeric->IntValueClamped();
      }
      return;
    }
    case ApplierKind::kZoom:
      return ApplyValueZoom(state, value);
    case ApplierKind::kOutline:
      ApplyOutlineValue(state, id, value);
      return;
    case ApplierKind::kFlexNumber: {
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      float number = std::max(Finite(numeric->DoubleValue()), 0.0f);
      if (id == kPropertyWebkitBoxFlex || id == kPropertyWebkitBoxOrdinalGroup) {
        // An ordinal group is at least 1: both 0 and -2 are first raised to 0 or kept there by the
        // line above, and then become 1.
        if (id == kPropertyWebkitBoxOrdinalGroup) number = std::max(number, 1.0f);
        SetLegacyBoxNumber(style, id, number);
      } else if (id == kPropertyFlexGrow) {
        if (style.extra().flex->grow != number) MutableFlex(style)->grow = number;
      } else if (style.extra().flex->shrink != number) {
        MutableFlex(style)->shrink = number;
      }
      return;
    }
    case ApplierKind::kFlexBasis: {
      Length length;
      // A flex basis may be auto, a length or a percentage; "none" converts to a Length too, so it
      // has to be refused separately.
      if (!ToLength(state, value, &length) || length.IsNone()) return;
      if (!(style.extra().flex->basis == length)) MutableFlex(style)->basis = length;
      return;
    }
    case ApplierKind::kLineCount: {
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      // The clamp comes before the cast because the field has 16 bits: 40000 becomes 32767, where
      // a bare cast would give -25536. The lower bound turns 0 and negative counts into 1.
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
      // Keeps the current colour as a mark, so the decoration follows later changes of the
      // element's colour.
      SetDecorationColor(state, current ? StyleColor::CurrentColor() : StyleColor::FromArgb(color));
      return;
    }
    case ApplierKind::kColumn:
      ApplyColumnValue(state, id, value);
      return;
    case ApplierKind::kDecorationLine: {
      // Bits: 1 underline, 2 overline, 4 line-through, 8 blink.
      uint32_t lines = 0;
      // Keywords it does not know add no bit, and that is how "none" works: it leaves lines at 0.
      // "underline line-through" gives 1 | 4 = 5. A repeated keyword changes nothing, since the
      // bits are joined with or.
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
      // The value may be a list of keywords or a single one, and both go through the same lambda.
      if (value->IsA(StyleValueClass::kList)) {
        const auto& list = To<StyleValueList>(*value);
        for (uint32_t i = 0; i < list.size(); ++i) add(list.item(i));
      } else {
        add(value);
      }
      // The new set replaces the old one and is not added to it, so a later "overline" removes an
      // earlier underline.
      if (style.rect().decoration_lines != lines) style.MutableRect()->decoration_lines = lines;
      return;
    }
    case ApplierKind::kCornerRadius: {
      // One length is both radii; a pair gives the horizontal then the vertical one.
      runtime_base::LengthPair radius;
      if (!ConvertLengthPair(state, value, &radius)) return;
      SetCorner(style, CornerOf(id), radius);
      return;
    }
    case ApplierKind::kBackgroundLayer:
      ApplyBackgroundLayers(state, id, value);
      return;
    case ApplierKind::kTabSize: {
      const NumericStyleValue* numeric = NumericOf(value);
      if (numeric == nullptr) return;
      // A plain number and a length are told apart by the flag passed to SetTabSize: 4 is stored
      // as 4 with false, and a length as its pixels with true. Negative values become 0 in both
      // forms.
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
    case ApplierKind::kControlScheme:
      // accent-color and color-scheme share a kind but not a value format, so the id picks the
      // conversion.
      if (id == kPropertyAccentColor) return ApplyValueAccentColor(state, value);
      return ApplyValueColorScheme(state, value);
    case ApplierKind::kVectorGraphics:
      return ApplyValueVectorGraphics(state, id, value);
    case ApplierKind::kBoxExtra:
      return ApplyValueBoxExtra(state, id, value);
    case ApplierKind::kInheritedExtra:
      return ApplyValueInheritedExtra(state, id, value);
    case ApplierKind::kTextColor: {
      // The caret branches off before the colour is resolved, as its auto value is not a colour
      // and needs its own conversion.
      if (id == kPropertyCaretColor) return ApplyValueCaretColor(state, value);
      uint32_t color = 0;
      bool current = false;
      if (!ResolveColor(value, 0, &color, &current)) return;
      // Kind 1 follows the current colour and leaves the second member at 0; kind 2 carries the
      // resolved colour.
      WriteTextColor(state, id, current ? AutoColor{1, 0} : AutoColor{2, color});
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
          // A keyword other than the three above also lands here, and without a numeric value the
          // case ends with the old width still in place.
          if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) return;
        }
      }
      pixels = std::max(pixels, 0.0f);
      if (style.inherited_extra().text_stroke_width != pixels) {
        style.MutableInheritedExtra()->text_stroke_width = pixels;
      }
      return;
    }
    case ApplierKind::kEmphasis:
      return ApplyValueEmphasis(state, value);
  }
}

// Filled by the first call of InitialStyle and kept from then on; nothing in this file releases
// it.
ComputedStyle* g_initial_style = nullptr;

// Builds the shared style on first use and returns the same one afterwards. What is set here has
// to agree with ApplyInitial: a property that was never declared shows these values, and one
// declared as "initial" shows those. Callers that want to change a style take a copy through
// CreateInitialStyle.
const ComputedStyle& InitialStyle() {
  if (g_initial_style == nullptr) {
    ComputedStyle* style = ComputedStyle::Create();
    uint32_t count = 0;
    const KeywordField* fields = KeywordFields(&count);
    // Goes through the complete list of keyword fields, so a field added there gets its initial
    // value here without a change to this function.
    for (uint32_t i = 0; i < count; ++i) WriteKeywordField(fields[i], style, fields[i].initial);
    runtime_base::BoxData* box = style->MutableBox();
    // The four edges start at medium, through the same unit conversion that ApplyInitial uses for
    // a border width.
    for (runtime_base::EdgeRecord& edge : box->edges.edges) {
      edge.SetWidthUnits(BorderWidthUnits(kMediumBorderWidth));
    }
    style->MutableExtra()->outline = InitialOutline();
    InitializeLayer(&style->MutableLayers()->first);
    // The extra argument marks this as a mask layer; the background layer one line up is set up
    // without it.
    InitializeLayer(&style->MutableExtra()->mask_layers, true);
    style->MutableExtra()->columns =
        runtime_base::StyleGroupRef<runtime_base::ColumnData>::Create(InitialColumns());
    // Has to match the 4 and the standard generic family that ApplyInitial gives to the font
    // assembler for font-size and font-family.
    SetKeywordSize(&style->MutableFont()->font, 4);
    SetGenericFamily(&style->MutableFont()->font, kGenericFamilyStandard);
    // On by default. ApplyProperty turns the flag off for a style that explicitly inherits a
    // non-inherited property.
    SetStyleFlag(style, kCacheAllowedFlag, true);
    // Assigned last, when the fields are filled in, so the pointer does not lead to a half-built
    // style.
    g_initial_style = style;
  }
  return *g_initial_style;
}

// ComputedStyle::InitialStyle is this style (its holder keeps a reference of its own).
ComputedStyle* CreateSharedInitialStyle() {
  // The const is cast away because the holder expects a plain pointer. The object is still the
  // shared one, so a change made through it would reach everything that uses InitialStyle.
  auto* style = const_cast<ComputedStyle*>(&InitialStyle());
  // The extra reference belongs to the caller; the one in g_initial_style stays separate, so the
  // holder can drop its own without destroying the style.
  style->Retain();
  return style;
}

// The bool exists only for its initialiser: the comma operator calls SetInitialStyleCreator while
// the program's static objects are set up, then yields true. Only the function's address is handed
// over at that point.
const bool g_initial_style_creator_installed =
    (ComputedStyle::SetInitialStyleCreator(&CreateSharedInitialStyle), true);

}  // namespace style_appliers

using namespace style_appliers;

std::string StyleTextUtf8(const RefString& text) { return RefStringToUtf8(text); }

// Returns a copy and not the shared style, so that the caller can apply properties to it.
ComputedStyle* CreateInitialStyle() { return ComputedStyle::CreateCopy(InitialStyle()); }

ComputedStyle* CreateInheritingStyle(const ComputedStyle& parent) {
  // Starting from the initial style means that whatever InheritFrom does not take from the parent
  // already has its initial value.
  ComputedStyle* style = CreateInitialStyle();
  style->InheritFrom(parent, InheritedWordBits());
  return style;
}

// Tells whether ApplyProperty can do something with an id. It has to repeat the special routes
// found there, namely custom properties, the two prefixed layer boxes and the animation lists,
// because these bypass the table or reach it under another id. A new special route in
// ApplyProperty needs a line here too.
bool HasPropertyApplier(int32_t property) {
  if (property == kPropertyVariable) return true;
  if (property == kPropertyWebkitBackgroundClip || property == kPropertyWebkitBackgroundOrigin) {
    return true;
  }
  if (IsAnimationListProperty(property)) return true;
  // The range test comes first, and the short circuit keeps an id outside it from indexing the
  // table.
  return property >= kFirstPropertyId && property <= kLastPropertyId &&
         kDispatch[property] != ApplierKind::kNone;
}

// Decides which properties ApplyProperty lets through when only the visited-link style is being
// filled. The ids are written as bare numbers, so renumbering the properties means updating this
// list by hand; the compiler will not notice a mismatch.
bool IsVisitedLinkProperty(int32_t property) {
  // The colours with visited-link twins.
  static constexpr int16_t kIds[] = {15,  49,  63,  77,  82,  88,  102, 114,
                                     131, 222, 271, 286, 399, 402, 405};
  for (int16_t id : kIds) {
    if (id == property) return true;
  }
  return false;
}

// Applies one declaration. The steps depend on their order: variables are resolved before the
// value's class is used, the CSS-wide keywords are settled before the id is mapped, and the table
// is consulted only with the mapped id. At most one of initial and inherit is true at the end.
void ApplyProperty(int32_t property, StyleResolutionState& state, const StyleValue* value) {
  // The null test also serves the recursive call below: if no value comes back from
  // ResolveVariableValue, the declaration is dropped here.
  if (value == nullptr || state.style() == nullptr) return;
  StyleValueClass value_class = value->value_class();
  // Custom properties are left out because their values go unresolved to ApplyValueCustomProperty.
  // For other properties the resolved value goes through this function from the start, so a
  // variable that holds "inherit" is treated like a written "inherit".
  if (property != kPropertyVariable && (value_class == StyleValueClass::kVariableReference ||
                                        value_class == StyleValueClass::kPendingSubstitution)) {
    const StyleValue* resolved = ResolveVariableValue(property, value, state);
    ApplyProperty(property, state, resolved);
    // Set whether or not the resolved value changed anything: what is recorded is that a
    // non-inherited property used a variable.
    if (!NonInheritedVariableUse(*state.style()) && !IsInheritedProperty(property)) {
      SetStyleFlag(state.style(), kNonInheritedVariableUseFlag, true);
    }
    return;
  }
  if (property == kPropertyVariable) {
    // Applied in the regular pass only. A pass for visited links alone skips custom properties.
    if (state.apply_to_regular()) ApplyValueCustomProperty(state, value);
    return;
  }
  if (property < kFirstPropertyId || property > kLastPropertyId) return;
  // Without a parent node there is nothing to inherit from, so "inherit" on a root counts as
  // "initial" in the next statement.
  bool inherit = state.HasParentNode() && value_class == StyleValueClass::kInherit;
  bool initial = value_class == StyleValueClass::kInitial ||
                 (!state.HasParentNode() && value_class == StyleValueClass::kInherit);
  // With the regular pass on, every property goes on from here; with only the visited pass on,
  // just the colours that have a visited twin do. The flags below are therefore not touched by
  // declarations that are skipped.
  if (!state.apply_to_regular() && !(state.apply_to_visited() && IsVisitedLinkProperty(property))) {
    return;
  }
  if (inherit) {
    ComputedStyle* parent = state.parent_style();
    // Marks the parent, not the child: one of its children takes a value that does not normally
    // inherit. This is the one place in the function that writes to the parent's style, and the
    // flag is tested first so that it is set only once.
    if (parent != nullptr && !IsInheritedProperty(property) &&
        !HasStyleFlag(*parent, kExplicitInheritanceFlag)) {
      SetStyleFlag(parent, kExplicitInheritanceFlag, true);
    }
    // A style that takes a non-inherited value from its parent is no one else's: another element
    // with the same declarations under a parent differing only in that value must not reuse it.
    if (!IsInheritedProperty(property) && state.style() != nullptr) {
      SetStyleFlag(state.style(), kCacheAllowedFlag, false);
    }
  } else if (value_class == StyleValueClass::kUnset) {
    // "unset" means inherit for an inherited property and initial for the others, and initial too
    // when there is no parent node. The two flags above can be skipped for it, as they concern
    // only non-inherited properties that inherit.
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
  // The prefixed layer boxes are the standard ones under their legacy names.
  if (property == kPropertyWebkitBackgroundClip) property = kPropertyBackgroundClip;
  // The mapping is needed before the lookup because the table has no entry for either prefixed id;
  // left as they are, they would end as kNone and be ignored.
  if (property == kPropertyWebkitBackgroundOrigin) property = kPropertyBackgroundOrigin;
  // Uses the mapped id and covers both plain values and "initial": in either case the style now
  // holds a value of its own for a property that can otherwise be passed down independently.
  if (!inherit && IsIndependentlyInheritedProperty(property)) {
    SetStyleFlag(state.style(), kOwnIndependentValueFlag, true);
  }
  // Animation and transition lists are not in the table, so they leave here with both decisions
  // passed along.
  if (IsAnimationListProperty(property)) {
    ApplyAnimationListProperty(property, state, value, initial, inherit);
    return;
  }
  // The three ways exclude each other. ApplyValue is reached only with an ordinary value, since
  // inherit, initial and unset have each set one of the two flags by now.
  if (initial) {
    ApplyInitial(property, state);
  } else if (inherit) {
    ApplyInherit(property, state);
  } else {
    ApplyValue(property, state, value);
  }
}

}  // namespace engine
