// The property appliers' groups, shared between property_appliers.cc (the dispatch table and
// the initial, inherit and value switches) and one file per group of properties. Internal to
// the style resolver: everything here works on the style being built in a resolution state.

#ifndef ENGINE_CSS_RESOLVER_PROPERTY_APPLIER_GROUPS_H_
#define ENGINE_CSS_RESOLVER_PROPERTY_APPLIER_GROUPS_H_

#include <math.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/css/computed/computed_style_difference.h"
#include "engine/css/computed/direction_aware_property.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_function_names.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/grid_template_areas_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/css/values/token_sequence.h"
#include "engine/heap/ref_string_utf8.h"

#include "engine/css/resolver/property_appliers.h"

namespace engine {
namespace style_appliers {

using runtime_base::EdgeRecord;
using runtime_base::Length;
using runtime_base::StyleColor;

inline constexpr float kMediumBorderWidth = 3;
inline constexpr float kMaximumEffectiveZoom = 1e6f;
inline constexpr float kWeightOfStored[] = {100, 200, 300, 400, 500, 600, 700, 800, 900};

using FilterListRef = runtime_base::StyleGroupRef<runtime_base::FilterOperationList>;

// The outline's edge word: bit 0 the colour is the current colour, bits 27-30 the line style,
// bit 31 the style is auto.
inline constexpr uint32_t kOutlineAutoBit = runtime_base::OutlineRecord::kAutoBit;

// Column flags: bit 0 the width is auto, bit 1 the count is auto, bit 2 the gap is normal,
// bit 3 the fill is auto (else balance), bit 4 the box spans all columns of its column flow.
inline constexpr uint32_t kColumnWidthAuto = 1;
inline constexpr uint32_t kColumnCountAuto = 2;
inline constexpr uint32_t kColumnGapNormal = 4;
inline constexpr uint32_t kColumnFillAuto = 8;
inline constexpr uint32_t kColumnSpanAll = 16;

// A text colour (caret, emphasis, fill, stroke). Each is a colour of the inherited extra group with
// a current-colour flag in its bits_a: bit 0 the stroke colour, bit 1 the fill colour, bit 2 the
// emphasis colour, bit 4 the caret colour (bit 3: the caret colour is auto). A colour value: kind 0
// auto, 1 current colour, 2 explicit.
struct AutoColor {
  uint32_t kind = 1;
  uint32_t color = 0;
};

// A field of a background layer's bits. Layer bits: 0-1 attachment (scroll, local, fixed), 2-3 clip
// and 4-5 origin (border-box, padding-box, content-box, text), 6-8 and 9-11 the repeats (repeat,
// no-repeat, round, space), 16-17 the size kind (0 contain, 1 cover, 2 the two lengths).
struct LayerBits {
  int shift;
  int width;
};

// property_applier_values.cc
int32_t KeywordOf(const StyleValue* value);
const NumericStyleValue* NumericOf(const StyleValue* value);
bool IsFontRelativeUnit(int32_t unit);
bool IsViewportUnit(int32_t unit);
// Units whose lengths need the box (percentages), the font or the viewport to resolve.
bool IsRelativeLengthUnit(int32_t unit);
// `data` without the zoom: absolute and viewport units convert at zoom 1 and the font sizes
// that font-relative units read are unzoomed.
LengthConversionData UnzoomedConversionData(const LengthConversionData& data);
float Finite(double value);
bool ToPixels(StyleResolutionState& state, const NumericStyleValue& numeric, float* pixels);
bool ToLength(StyleResolutionState& state, const StyleValue* value, Length* out);
// A line height other than normal: a number as a percentage of the font size (so children
// inherit the factor), a percentage of the computed font size (truncated to a whole percentage
// first) as fixed pixels, a length at the style's zoom times the frame's text zoom factor; false
// for anything else.
bool ConvertLineHeight(StyleResolutionState& state, const StyleValue* value, Length* out);
// A length, percentage or length-percentage calculation as a Length: a fixed length or a
// percentage when one term is all there is, else a calculated length; false for calculations of
// other kinds.
bool CalculationToLength(StyleResolutionState& state, const CalcValue& calc, Length* out);
// The same through conversion data alone (the use of viewport and root-font units is recorded on
// `conversion.style` when it is set).
bool CalculationToLength(const LengthConversionData& conversion, const CalcValue& calc,
                         Length* out);
// One component of a position (an edge keyword or center, a length or percentage, or an edge
// keyword with its offset) as a Length from the left or top edge; false for anything else.
bool PositionComponentToLength(StyleResolutionState& state, const StyleValue* value, Length* out);
bool ResolveColor(const StyleValue* value, uint32_t current, uint32_t* out, bool* is_current);
Length* BoxLengthSlot(runtime_base::BoxData* box, int32_t id);
Length* SizeSlot(runtime_base::SizeData* size, int32_t id);
int EdgeOf(int32_t id);
uint32_t BorderWidthUnits(float pixels);
int CornerOf(int32_t id);
void SetCorner(ComputedStyle& style, int corner, const runtime_base::LengthPair& radius);
uint32_t FontWeightStoredForNumber(double weight);
ComputedStyle& S(StyleResolutionState& state);
void SetColorFor(StyleResolutionState& state, uint32_t color);
void SetBackgroundColor(StyleResolutionState& state, StyleColor color);
void SetBorderColor(StyleResolutionState& state, int edge, StyleColor color);
// A border edge's width in px (`edge` left, right, top or bottom) stored in 1/64 px, truncated and
// capped at the largest width the packed word holds; written only when it differs.
void SetBorderEdgeWidth(ComputedStyle& style, int edge, float width);
void SetBorderWidthUnits(StyleResolutionState& state, int edge, uint32_t units);
StyleColor BorderColorOf(const ComputedStyle& style, int edge);
runtime_base::FlexData* MutableFlex(ComputedStyle& style);
// Sets the older box's flex factor (-webkit-box-flex) or ordinal group, writing only a change.
void SetLegacyBoxNumber(ComputedStyle& style, int32_t id, float value);

// The emphasis mark (runtime_base::InheritedExtraData::emphasis_mark) of a shape keyword; 0 for
// none and every keyword that names no shape. The setters write only a changed value and say
// whether they did.
uint32_t EmphasisMarkForKeyword(int32_t keyword);
// The stored text-align kind of a keyword: left .. -webkit-center 0-6, end 8, any other 7.
uint32_t TextAlignKindForKeyword(int32_t keyword);
bool SetEmphasisFill(ComputedStyle* style, uint32_t fill);
bool SetEmphasisMark(ComputedStyle* style, uint32_t mark);

// The style every element starts from before its declarations apply (property_appliers.cc).
const ComputedStyle& InitialStyle();

// property_appliers_vector_graphics.cc: the fill and stroke paints and opacities, the stroke's
// lengths, the stop, flood and lighting colours and the shape geometry.
void ApplyInitialVectorGraphics(StyleResolutionState& state, int32_t id);
void ApplyInheritVectorGraphics(StyleResolutionState& state, int32_t id,
                                const ComputedStyle& parent);
void ApplyValueVectorGraphics(StyleResolutionState& state, int32_t id, const StyleValue* value);

// property_appliers_box_extras.cc: the single-axis origins, the line clamp, the named page, the
// older box's flex group, the text size adjustment and the motion path's distance and path.
void ApplyInitialBoxExtra(StyleResolutionState& state, int32_t id);
void ApplyInheritBoxExtra(StyleResolutionState& state, int32_t id, const ComputedStyle& parent);
void ApplyValueBoxExtra(StyleResolutionState& state, int32_t id, const StyleValue* value);

// property_appliers_inherited_extras.cc: the image orientation, the underline position, the
// hyphen character, the custom highlight name and the vector-graphics markers.
void ApplyInitialInheritedExtra(StyleResolutionState& state, int32_t id);
void ApplyInheritInheritedExtra(StyleResolutionState& state, int32_t id,
                                const ComputedStyle& parent);
void ApplyValueInheritedExtra(StyleResolutionState& state, int32_t id, const StyleValue* value);

// property_appliers_geometry.cc
void SetPositionPair(ComputedStyle& style, int32_t id, const runtime_base::LengthPair& position);
void SetTransformOrigin(ComputedStyle& style, const Length& x, const Length& y, float z);
void SetClipRect(ComputedStyle& style, const runtime_base::LengthEdges* box);
void SetPageSize(ComputedStyle& style, int32_t type, float width, float height);
bool PageSizeForKeyword(int32_t keyword, float* width, float* height);
bool PageLengthPixels(StyleResolutionState& state, const NumericStyleValue& numeric, float* pixels);
void ApplyValuePageSize(StyleResolutionState& state, const StyleValue* value);
int16_t BorderSpacingOf(const ComputedStyle& style, int32_t id);
void SetBorderSpacing(StyleResolutionState& state, int32_t id, float pixels);

// property_appliers_text.cc
// Stores a keyword field, asking the font assembly to recompute the font's orientation when the
// writing mode or the text orientation changes (defined in property_appliers.cc).
void WriteKeywordAndRaiseFontFlag(StyleResolutionState& state, int32_t id, uint32_t stored);
void SetTextIndent(ComputedStyle& style, const Length& length, bool each_line, bool hanging);
void ApplyInitialTextIndent(StyleResolutionState& state);
void ApplyInheritTextIndent(StyleResolutionState& state);
void ApplyValueTextIndent(StyleResolutionState& state, const StyleValue* value);
void ApplyInitialColor(StyleResolutionState& state);
void ApplyInheritColor(StyleResolutionState& state);
void ApplyValueColor(StyleResolutionState& state, const StyleValue* value);
// The stored kinds of the cursor, the resize handle and the text orientation (0 mixed, 1
// upright, 2 sideways), as their keyword fields hold them.
uint32_t CursorKind(const ComputedStyle& style);
uint32_t ResizeKind(const ComputedStyle& style);
uint32_t TextOrientationKind(const ComputedStyle& style);
uint32_t CursorKindForKeyword(int32_t keyword);
void SetCursorImages(ComputedStyle& style,
                     runtime_base::StyleGroupRef<runtime_base::CursorImages> images);
void ApplyInitialCursor(StyleResolutionState& state);
void ApplyInheritCursor(StyleResolutionState& state);
void ApplyValueCursor(StyleResolutionState& state, const StyleValue* value);
void ApplyValueInlineDirection(StyleResolutionState& state, const StyleValue* value);
void ApplyValueResizeKind(StyleResolutionState& state, const StyleValue* value);
void ApplyValueWritingMode(StyleResolutionState& state, int32_t id, const StyleValue* value);
void ApplyValueTextOrientation(StyleResolutionState& state, int32_t id, const StyleValue* value);
uint32_t VerticalAlignKindForKeyword(int32_t keyword);
void SetVerticalAlignLength(ComputedStyle* style, const Length& length);
void ApplyInheritVerticalAlign(StyleResolutionState& state);
void ApplyValueVerticalAlign(StyleResolutionState& state, const StyleValue* value);
void SetEmphasisString(ComputedStyle* style, const std::u16string& text);
void ApplyInitialEmphasis(StyleResolutionState& state);
void ApplyInheritEmphasis(StyleResolutionState& state);
void ApplyValueEmphasis(StyleResolutionState& state, const StyleValue* value);
void ApplyInheritCaretColor(StyleResolutionState& state);
void ApplyValueCaretColor(StyleResolutionState& state, const StyleValue* value);

// property_appliers_colors_and_layers.cc: the controls' accent colour and colour scheme, written
// whole (`accent_kind` 0 auto, 1 the current colour, 2 `accent`; the scheme as
// InheritedExtraData keeps it).
void WriteAccentColor(StyleResolutionState& state, uint8_t accent_kind, uint32_t accent);
void WriteColorScheme(StyleResolutionState& state, uint16_t scheme);
void ApplyValueAccentColor(StyleResolutionState& state, const StyleValue* value);
void ApplyValueColorScheme(StyleResolutionState& state, const StyleValue* value);
void ApplyValueTextAlign(StyleResolutionState& state, const StyleValue* value);
void SetBaselineShift(ComputedStyle* style, uint32_t kind, const Length* length);
void ApplyInitialBaselineShift(StyleResolutionState& state);
void ApplyInheritBaselineShift(StyleResolutionState& state);
void ApplyValueBaselineShift(StyleResolutionState& state, const StyleValue* value);
void ApplyValueRegionKind(StyleResolutionState& state, const StyleValue* value);

// property_appliers_font_size_family.cc
LengthConversionData FontSizeConversionData(StyleResolutionState& state);
bool IsFontRelativeFontSizeUnit(int32_t unit);
float ComputeFontSizeFromLength(StyleResolutionState& state, const NumericStyleValue& numeric,
                                float parent_size);
FontSizeValue ConvertFontSize(StyleResolutionState& state, const StyleValue* value);
void ApplyFontSize(StyleResolutionState& state, const StyleValue* value);
uint32_t GenericFamilyForKeyword(int32_t keyword);
std::pair<uint32_t, std::string> ConvertFamilyItem(const StyleValue* item);
std::pair<uint32_t, runtime_base::FontFamilyList> ConvertFontFamily(const StyleValue* value);
void ApplyFontFamily(StyleResolutionState& state, const StyleValue* value);
void ApplyFontWeight(StyleResolutionState& state, const StyleValue* value);

// property_appliers_effects.cc
// Generated content (property_appliers_content.cc).
// The stored list style (runtime_base::ListStyleKind) of a list-style-type keyword or none; 0
// (disc) for any other keyword.
uint32_t ListStyleKindForKeyword(int32_t keyword);
void SetContent(ComputedStyle& style,
                runtime_base::StyleGroupRef<runtime_base::ContentList> content);
void ApplyValueContent(StyleResolutionState& state, const StyleValue* value);
void ApplyInitialCounterDirectives(StyleResolutionState& state, int32_t id);
void ApplyInheritCounterDirectives(StyleResolutionState& state, int32_t id);
void ApplyCounterDirectives(StyleResolutionState& state, int32_t id, const StyleValue* value);
void SetQuotes(ComputedStyle& style, runtime_base::StyleGroupRef<runtime_base::QuoteList> quotes);
void ApplyQuotes(StyleResolutionState& state, const StyleValue* value);
// list-style-image: none, or an image (a placeholder until the cascade is done).
void SetListStyleImage(ComputedStyle& style, runtime_base::StyleImage* image);
void ApplyListStyleImage(StyleResolutionState& state, const StyleValue* value);

// property_appliers_edge_images.cc: the border image and the mask box image, by part and whole.
// `mask` chooses the mask box image's record; a null record is the initial edge image.
void SetImageFrame(ComputedStyle& style, bool mask,
                   runtime_base::StyleGroupRef<runtime_base::EdgeImageData> record);
void SetNinePartImageFromValue(StyleResolutionState& state, int32_t id, const StyleValue* value,
                               runtime_base::StyleGroupRef<runtime_base::EdgeImageData>* record);
void ApplyInitialEdgeImage(StyleResolutionState& state, int32_t id);
void ApplyInheritEdgeImage(StyleResolutionState& state, int32_t id, const ComputedStyle& parent);
void ApplyValueImageFrame(StyleResolutionState& state, int32_t id, const StyleValue* value);
void ApplyEdgeImageValue(StyleResolutionState& state, int32_t id, const StyleValue* value);
// The mask of a reflection before its value is read: no slices, the middle filled, automatic
// widths.
void SetMaskDefaults(runtime_base::EdgeImageData* data);
// The reflection of a direction, offset and mask value; null for anything else.
runtime_base::StyleGroupRef<runtime_base::ReflectionSpec> ConvertBoxReflection(
    StyleResolutionState& state, const StyleValue& value);
void ApplyBoxReflection(StyleResolutionState& state, const StyleValue* value);

// touch-action, will-change, paint-order, text-decoration-skip, offset-anchor,
// offset-position, the scroll-snap-coordinate, -destination and -points properties and
// stroke-dasharray and contain: each reset
// to its initial value, copied from `parent`, or set from a value of its shape (any other value
// changes nothing).
// will-change: the flags of its keywords, the properties it names, and whether this element or
// an ancestor announced a change of its contents.
constexpr uint8_t kChangeHintFirstFlag = 1;   // contents
constexpr uint8_t kChangeHintSecondFlag = 2;  // scroll-position
void SetChangeHintProperties(ComputedStyle& style, const std::vector<int32_t>& properties);
void ApplyInitialChangeHints(StyleResolutionState& state);
void ApplyInheritChangeHints(StyleResolutionState& state);
void ApplyValueChangeHints(StyleResolutionState& state, const StyleValue* value);
void ResetHintProperty(ComputedStyle& style, int32_t id);
void InheritHintProperty(ComputedStyle& style, int32_t id, const ComputedStyle& parent);
void ApplyHintProperty(StyleResolutionState& state, int32_t id, const StyleValue* value);

runtime_base::TransformData* MutableTransform(ComputedStyle& style);
// A rotate value's list: an axis (x, y or z, or three numbers) and an angle, or the angle alone
// about z. False for a list of another shape.
bool ConvertRotateValue(const StyleValueList& list, runtime_base::AxisAngleRotation* out);
void SetTransformOperations(ComputedStyle& style, runtime_base::TransformOperationList operations);
void ApplyTransform(StyleResolutionState& state, const StyleValue* value);
void SetOffsetRotate(ComputedStyle& style, uint32_t kind, float angle);
// translate, rotate and scale: the inherited record (absent for none) is stored as it is;
// "none" or a value of the property's shape becomes the record, any other value changes nothing.
void SetIndividualTransform(ComputedStyle& style, int32_t id,
                            const runtime_base::TransformData& from);
void ResetIndividualTransform(ComputedStyle& style, int32_t id);
void ApplyIndividualTransform(StyleResolutionState& state, int32_t id, const StyleValue* value);
void ApplyOffsetRotate(StyleResolutionState& state, const StyleValue* value);
const runtime_base::StyleGroupRef<runtime_base::ShadowSpecList>& ShadowsOf(
    const ComputedStyle& style, int32_t id);
void SetShadows(ComputedStyle& style, int32_t id,
                runtime_base::StyleGroupRef<runtime_base::ShadowSpecList> shadows);
bool ConvertShadow(StyleResolutionState& state, const ShadowStyleValue& value,
                   runtime_base::ShadowSpec* out);
bool ConvertShadowList(StyleResolutionState& state, const StyleValueList& list,
                       runtime_base::StyleGroupRef<runtime_base::ShadowSpecList>* out);
void ApplyShadows(StyleResolutionState& state, int32_t id, const StyleValue* value);
const FilterListRef& FiltersOf(const ComputedStyle& style, int32_t id);
void SetFilters(ComputedStyle& style, int32_t id, FilterListRef filters);
// The amount of a factor or hue-rotate filter function with its argument (null when it has none).
double FilterAmount(const FunctionStyleValue& function, const StyleValue* argument);
// A url() filter; its element is resolved after the cascade (LoadPendingReferences).
runtime_base::ReferenceFilterOperation ToReferenceFilterOperation(const UrlStyleValue& url);
bool ToFilterOperation(StyleResolutionState& state, const FunctionStyleValue& function,
                       runtime_base::FilterOperation* out);
void CountFilterTypeUse(Document* document, const runtime_base::FilterOperationList& filters);
bool ConvertFilterOperations(StyleResolutionState& state, const StyleValueList& list,
                             FilterListRef* out);
void ApplyFilters(StyleResolutionState& state, int32_t id, const StyleValue* value);
void SetClipPath(ComputedStyle& style,
                 runtime_base::StyleGroupRef<runtime_base::ClipPathData> clip);
// A url() clip path with the element the URL names in `document` (unresolved without one).
runtime_base::ReferenceClipOperation ToReferenceClipOperation(const UrlStyleValue& url,
                                                              const Document* document);
// The clip path of a shape value (with its box) or a URL; null for anything else.
runtime_base::StyleGroupRef<runtime_base::ClipPathData> ConvertClipPath(StyleResolutionState& state,
                                                                        const StyleValue& value);
void ApplyClipPath(StyleResolutionState& state, const StyleValue* value);
void SetShapeOutside(ComputedStyle& style,
                     runtime_base::StyleGroupRef<runtime_base::ShapeSpec> shape);
// The float area shape of a box keyword, an image (a placeholder until loaded) or a basic shape
// with its box; null for anything else.
runtime_base::StyleGroupRef<runtime_base::ShapeSpec> ConvertShapeValue(StyleResolutionState& state,
                                                                       const StyleValue& value);
void ApplyShapeOutside(StyleResolutionState& state, const StyleValue* value);

// property_appliers_grid_alignment.cc
runtime_base::GridData* MutableGrid(ComputedStyle& style);
// The two grid directions.
inline constexpr int kGridColumns = 0;
inline constexpr int kGridRows = 1;
// Adds every line of `ordered` to the entries of its names in `named`; each entry's lines end
// ascending.
void ConvertOrderedToNamedLines(const runtime_base::OrderedNamedLinesMap& ordered,
                                runtime_base::NamedLinesMap* named);
// Adds the implicit lines of every area in `direction`: its start line to "<name>-start" and its
// end line to "<name>-end", keeping each entry ascending.
void AddImplicitLinesFromAreas(const runtime_base::NamedAreaMap& areas,
                               runtime_base::NamedLinesMap* named, int direction);
// Whether two maps hold the same names with the same lines.
bool NamedLinesMapsEqual(const runtime_base::NamedLinesMap& a,
                         const runtime_base::NamedLinesMap& b);
void UpdateNamedLines(ComputedStyle& style);
// The most track sizes a grid track list or size list keeps (kMaxGridTrackSizes; tests lower it).
size_t& GridTrackSizeLimit();
void CopyGridValue(ComputedStyle& style, int32_t id, const runtime_base::GridData& from);
const runtime_base::GridData& InitialGrid();
std::string CustomIdentText(const StyleValue* value);
bool ConvertGridTrackBreadth(StyleResolutionState& state, const StyleValue* value,
                             runtime_base::TrackBreadth* out);
bool ConvertGridTrackSize(StyleResolutionState& state, const StyleValue* value,
                          runtime_base::TrackSizing* out);
// Each name of `names` gets `line` in its entry of `named` (when given), and `line`'s entry of
// `ordered` gets the names in order.
void AddNamedGridLines(const StyleValueList& names, int64_t line,
                       runtime_base::NamedLinesMap* named,
                       runtime_base::OrderedNamedLinesMap* ordered);
bool ConvertGridAutoRepeat(StyleResolutionState& state, const GridAutoRepeatValue& value,
                           runtime_base::GridTrackList* out);
bool ConvertGridTrackList(StyleResolutionState& state, const StyleValue* value,
                          runtime_base::GridTrackList* out);
bool ConvertGridPosition(const StyleValue* value, runtime_base::GridLinePlacement* out);
// The track sizes of a list (or of a lone size), at most GridTrackSizeLimit() of them kept.
bool ConvertGridTrackSizeList(StyleResolutionState& state, const StyleValue* value,
                              std::vector<runtime_base::TrackSizing>* out);
// The flow of one or two of row, column and dense: by rows unless column comes, sparse unless
// dense comes (row then dense, column then dense, dense then column; the first word decides).
uint8_t ConvertGridAutoFlow(const StyleValue* value);
// The named areas with their row and column counts; every store happens only on a change and
// the lines the areas name are rebuilt with them.
void ApplyInitialGridAreas(StyleResolutionState& state);
void ApplyInheritGridAreas(StyleResolutionState& state);
void ApplyValueGridAreas(StyleResolutionState& state, const StyleValue* value);
void ApplyGridValue(StyleResolutionState& state, int32_t id, const StyleValue* value);
bool IsContentAlignment(int32_t id);
uint32_t AlignmentSlot(int32_t id);
void CollectKeywords(const StyleValue* value, std::vector<int32_t>* out);
// The self or items alignment of a value: the position (auto and unknown keywords 0, then
// normal, stretch, baseline, last baseline, center, start, end, self-start, self-end, flex-start,
// flex-end, left, right as 1 to 13), the legacy flag and the overflow (0 none, 1 unsafe, 2 safe).
struct ItemAlignment {
  uint32_t position = 0;
  bool legacy = false;
  uint32_t overflow = 0;
  // The stored word: bits 0-3 the position, bit 4 legacy, bits 5-6 the overflow.
  uint32_t Word() const { return (position & 0xF) | (legacy ? 1u << 4 : 0) | (overflow & 3) << 5; }
};
// The content alignment of a value: the position (normal and unknown keywords 0, then baseline,
// last baseline, center, start, end, flex-start, flex-end, left, right as 1 to 9), the
// distribution (0 none, then space-between, space-around, space-evenly, stretch) and the overflow.
struct ContentAlignment {
  uint32_t position = 0;
  uint32_t distribution = 0;
  uint32_t overflow = 0;
  // The stored word: bits 0-3 the position, bits 4-6 the distribution, bits 7-8 the overflow.
  uint32_t Word() const { return (position & 0xF) | (distribution & 7) << 4 | (overflow & 3) << 7; }
};
uint32_t ItemPositionForKeyword(int32_t keyword);
uint32_t ContentPositionForKeyword(int32_t keyword);
// The alignment the keywords of `value` give (a keyword, a pair such as "last baseline" or
// "unsafe center", a content alignment's three parts, or a list of them), starting from cleared
// fields; false when a keyword is none the alignment can hold (the value is then not applied).
bool ConvertSelfAlignment(const StyleValue* value, ItemAlignment* out);
bool ConvertContentAlignment(const StyleValue* value, ContentAlignment* out);
bool AlignmentWord(int32_t id, const StyleValue* value, uint32_t* word);
void SetAlignmentWord(ComputedStyle& style, int32_t id, uint32_t word);
void SetTabSize(ComputedStyle& style, float size, bool is_length);

// property_appliers_outline_columns.cc
void SetOutline(StyleResolutionState& state, int32_t id, const runtime_base::OutlineRecord& from,
                bool from_parent_visited, const StyleColor* visited);
runtime_base::OutlineRecord InitialOutline();
void SetDecorationColor(StyleResolutionState& state, StyleColor color);
void SetColumnField(StyleResolutionState& state, int32_t id, const runtime_base::ColumnData& from);
runtime_base::ColumnData InitialColumns();
void ApplyOutlineValue(StyleResolutionState& state, int32_t id, const StyleValue* value);
void ApplyInitialAutoLineStyle(StyleResolutionState& state);
void ApplyInheritAutoLineStyle(StyleResolutionState& state);
void ApplyValueAutoLineStyle(StyleResolutionState& state, const StyleValue* value);
void ApplyColumnValue(StyleResolutionState& state, int32_t id, const StyleValue* value);

// property_appliers_colors_and_layers.cc
uint32_t* TextColorSlot(runtime_base::InheritedExtraData* data, int32_t id);
uint32_t TextColorCurrentBit(int32_t id);
AutoColor ReadTextColor(const ComputedStyle& style, int32_t id);
void WriteTextColor(StyleResolutionState& state, int32_t id, const AutoColor& color);
// The caret colour of a style and its visited-link twin.
AutoColor CaretColor(const ComputedStyle& style);
AutoColor VisitedCaretColor(const ComputedStyle& style);
// Stores a caret colour per link mode: into CaretColor while the state applies to the regular
// style, into VisitedCaretColor while it applies to the visited-link style.
void WriteCaretColor(StyleResolutionState& state, const AutoColor& color);
// Whether `id` sets a field of the mask layers (else of the background layers).
bool IsMaskLayerProperty(int32_t id);
// The background layer property whose field `id` sets (itself for the background's and for the
// mask image).
int32_t LayerFieldOf(int32_t id);
LayerBits LayerBitsOf(int32_t id);
// The layer field `id` sets.
runtime_base::LayerField LayerFieldKindOf(int32_t id);
void SetLayerBits(runtime_base::LayerRecord* layer, LayerBits bits, uint32_t value);
void InitializeLayer(runtime_base::LayerRecord* layer, bool mask = false);
void CopyLayerField(int32_t id, const runtime_base::LayerRecord& from,
                    runtime_base::LayerRecord* to);
// The layer mappers: each reads one layer's value of its field into `layer` and returns false
// for a value the field cannot hold (the layer is then left as it was).
// The image: none, or a placeholder of the image for `id` (the background's or the mask's image
// property) until the cascade is done.
bool SetLayerImage(StyleResolutionState& state, int32_t id, runtime_base::LayerRecord* layer,
                   const StyleValue* value);
// repeat 0, no-repeat 1, round 2, space 3; any other identifier 0.
bool SetLayerRepeatX(runtime_base::LayerRecord* layer, const StyleValue* value);
bool SetLayerRepeatY(runtime_base::LayerRecord* layer, const StyleValue* value);
// contain and cover (size kinds 0 and 1, both lengths auto), else a width and an optional height
// (size kind 2, an absent height auto).
bool SetLayerSize(StyleResolutionState& state, runtime_base::LayerRecord* layer,
                  const StyleValue* value);
// Positions: the near edge keyword 0%, center 50%, the far one 100%; an edge keyword with an
// offset keeps the offset from the near edge and is 100% less it from the far one; a length or
// percentage as it is.
bool ConvertPositionLengthX(StyleResolutionState& state, const StyleValue* value, Length* out);
bool ConvertPositionLengthY(StyleResolutionState& state, const StyleValue* value, Length* out);
// A position pair (x, then y) as two lengths along their axes; false for a value of another shape.
bool ConvertPositionPair(StyleResolutionState& state, const StyleValue* value,
                         runtime_base::LengthPair* out);
// A list of position pairs, in order; false (and `out` left as it was) when an item is no pair.
bool ConvertPositionPairList(StyleResolutionState& state, const StyleValue* value,
                             std::vector<runtime_base::LengthPair>* out);
// The transform origin: x and y along their axes, a depth in zoomed pixels (0 without one).
struct OriginValue {
  Length x;
  Length y;
  float z = 0;
};
bool ConvertOriginValue(StyleResolutionState& state, const StyleValue* value, OriginValue* out);
// The four sides of a clip rectangle value (which gives them top, right, bottom, left), each a
// length or auto; false for a value of another shape.
bool ConvertClipRect(StyleResolutionState& state, const StyleValue* value,
                     runtime_base::LengthEdges* box);
// A line width: thin, medium and thick as unzoomed pixels (`*keyword` set), or a length in zoomed
// pixels, a width strictly between 0 and 1 drawn as 1 and one within a hair of a whole number
// taken as it. False for a value of another shape.
inline constexpr double kLineWidthRoundingSlack = 1.0 / 64;
bool ConvertLineWidth(StyleResolutionState& state, const StyleValue* value, float* pixels,
                      bool* keyword);
// The open and close strings of a quotes value, pair by pair; "none" gives no pairs. False for a
// value of another shape.
bool ConvertQuotePairs(const StyleValue* value,
                       runtime_base::StyleGroupRef<runtime_base::QuoteList>* out);
// A length, percentage or length-percentage calculation converted as if the style had no zoom;
// false for a value of another shape.
bool ConvertUnzoomedLength(StyleResolutionState& state, const StyleValue* value, Length* out);
// A size: the intrinsic sizing keywords (with their prefixed forms) as their sizing lengths,
// auto and none as themselves, any other value through the common length conversion.
bool ConvertSizingLength(StyleResolutionState& state, const StyleValue* value, Length* out);
// The two items of a pair (a lone value is both) as lengths; false when either is not a length,
// percentage or calculation.
bool ConvertLengthPair(StyleResolutionState& state, const StyleValue* value,
                       runtime_base::LengthPair* out);
// One length per item of a list; plain numbers are user units, pixels at the style's zoom.
bool ConvertLengthList(StyleResolutionState& state, const StyleValue* value,
                       std::vector<Length>* out);
// A function of one length gives that length with `*present` set; any other value gives 100%
// with `*present` cleared. False when the function's argument is not a length.
bool ConvertFunctionLength(StyleResolutionState& state, const StyleValue* value, Length* out,
                           bool* present);
// A rotation of "auto", "reverse" and angles: starting from a fixed angle of 0, auto makes the
// rotation follow the path, reverse follows it turned by half a turn, and every angle adds to
// the angle (held to the float range). False for a value with another kind of item.
inline constexpr double kHalfTurnDegrees = 180;
bool ConvertRotationList(const StyleValue* value, uint32_t* kind, float* angle);
bool SetLayerPositionX(StyleResolutionState& state, runtime_base::LayerRecord* layer,
                       const StyleValue* value);
bool SetLayerPositionY(StyleResolutionState& state, runtime_base::LayerRecord* layer,
                       const StyleValue* value);
// The background blend mode (KeywordKindC) and the mask composite operator (KeywordKindA) of an
// identifier.
bool SetLayerBlendMode(runtime_base::LayerRecord* layer, const StyleValue* value);
bool SetLayerComposite(runtime_base::LayerRecord* layer, const StyleValue* value);
// A mask layer's source type: auto 0, alpha 1, luminance 2.
bool SetLayerMaskSourceType(runtime_base::LayerRecord* layer, const StyleValue* value);
// Composite operators: copy 1, source-over 2, ... plus-lighter 11 in keyword order; clear and
// any other keyword 0.
uint32_t KeywordKindA(int32_t keyword);
// Layer boxes: border-box (and any other keyword) 0, padding-box and padding 1, content-box and
// content 2, text 3.
uint32_t KeywordKindB(int32_t keyword);
// Blend modes: multiply 1, screen 2, overlay 3, darken 4 ... luminosity 15 in keyword order;
// normal and any other keyword 0.
uint32_t KeywordKindC(int32_t keyword);
// The mapper of `id` for one layer's value, noting that the list reached the layer's field.
bool ReadLayerValue(StyleResolutionState& state, int32_t id, const StyleValue* item,
                    runtime_base::LayerRecord* layer);
void ApplyBackgroundLayers(StyleResolutionState& state, int32_t id, const StyleValue* value);
void ResetBackgroundLayers(StyleResolutionState& state, int32_t id,
                           const runtime_base::LayerRecord* from);

// property_appliers_variables.cc
// The longhand value of `id` from a value with references or a pending substitution.
const StyleValue* ResolveVariableValue(int32_t id, const StyleValue* value,
                                       StyleResolutionState& state);
void ApplyValueCustomProperty(StyleResolutionState& state, const StyleValue* value);

// property_appliers_fonts.cc: the font fields the font assembly merges.
runtime_base::FontSettingListRef ConvertFeatureSettings(const StyleValue* value);
runtime_base::FontSettingListRef ConvertVariationSettings(const StyleValue* value);
// Keywords 33..38 (small-caps .. titling-caps) give 1..6, others 0.
uint32_t MapKeywords33To38(int32_t keyword);
// The four ligature pairs: two bits each, 2 the plain keyword, 1 its "no-" form.
uint32_t ConvertVariantPairFlags(const StyleValue* value);
// The numeric variant: three two-bit pairs, then ordinal (bit 6) and slashed zero (bit 7).
uint32_t ConvertVariantBitFlags(const StyleValue* value);
bool IsFontAssemblyProperty(int32_t id);
void ApplyFontAssemblyInitial(int32_t id, StyleResolutionState& state);
void ApplyFontAssemblyInherit(int32_t id, StyleResolutionState& state);
void ApplyValueLocale(StyleResolutionState& state, const StyleValue* value);
void ApplyFontAssemblyValue(int32_t id, StyleResolutionState& state, const StyleValue* value);

// property_appliers_animations.cc: the animation and transition list longhands.
bool IsAnimationListProperty(int32_t id);
// Sets the longhand's list from `value` (a comma list or one item), its initial list, or the
// parent's list; an item that does not fit leaves the list as it was.
void ApplyAnimationListProperty(int32_t id, StyleResolutionState& state, const StyleValue* value,
                                bool initial, bool inherit);

// property_appliers.cc
void ApplyInitial(int32_t id, StyleResolutionState& state);
void ApplyInherit(int32_t id, StyleResolutionState& state);
void ApplyValue(int32_t id, StyleResolutionState& state, const StyleValue* value);

}  // namespace style_appliers
}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_PROPERTY_APPLIER_GROUPS_H_
