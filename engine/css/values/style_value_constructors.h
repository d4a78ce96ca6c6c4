// Constructors of the composite style values that the value parser, the custom-property parser
// and the conversion of computed styles back into values make: one call per value class, taking
// the members in their stored order and returning the new value.
//
//   const StyleValue* quad = CreateQuadValue(1, top, right, bottom, left);
//   const StyleValue* text = CreateStringValue(name);
//   GridLineNamesValue* names = CreateLineNameList();   // four names without heap storage
//
// Every value is allocated on the calling thread's collected heap under the shared style value
// type record; its first word holds the class number in bits 10..15 and zero below. Members are
// other values of the same heap (traced through the value) or counted strings (held once).

#ifndef ENGINE_CSS_VALUES_STYLE_VALUE_CONSTRUCTORS_H_
#define ENGINE_CSS_VALUES_STYLE_VALUE_CONSTRUCTORS_H_

#include <stdint.h>

#include "engine/css/values/grid_template_areas_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

const CounterStyleValue* CreateCounterValue(const StyleValue* name, const StyleValue* list_style,
                                            const StyleValue* separator);
const QuadStyleValue* CreateQuadValue(int32_t kind, const StyleValue* top, const StyleValue* right,
                                      const StyleValue* bottom, const StyleValue* left);
const CustomIdentStyleValue* CreatePropertyIdValue(int32_t property);
// A custom identifier of `text` (property id 0).
const CustomIdentStyleValue* CreateCustomIdentValue(const RefString& text);
const StringStyleValue* CreateStringValue(RefString text);
// A cursor image (class 14) with its hot spot; `has_hot_spot` says whether x and y were given.
const CursorImageValue* CreateTaggedValue(const StyleValue* image, int32_t x, int32_t y,
                                          bool has_hot_spot);
const CubicBezierTimingValue* CreateCubicBezierValue(double x1, double y1, double x2, double y2);
const StepsTimingValue* CreateStepsValue(int32_t steps, int32_t position);
const ImageSliceValue* CreateImageSliceValue(const StyleValue* slices, bool fill);
const FontFeatureValue* CreateFeatureValue(InternedString tag, int32_t value);
const FontVariationValue* CreateVariationValue(InternedString tag, float value);
// A reflection (class 30): its direction keyword, offset and mask edge image (null without).
const KeywordOffsetValue* CreatePositionedPathValue(const StyleValue* keyword,
                                                    const StyleValue* offset,
                                                    const StyleValue* mask);
const ShadowStyleValue* CreateShadowValue(const StyleValue* x, const StyleValue* y,
                                          const StyleValue* blur, const StyleValue* spread,
                                          const StyleValue* style, const StyleValue* color);
// Copies `areas` into a new grid template value of `rows` by `columns` cells.
const GridTemplateAreasValue* CreateAreasValue(const NamedGridAreaMap& areas, uint64_t rows,
                                               uint64_t columns);
// Takes over the reference `*data` holds (the caller's pointer is null on return).
const CustomPropertyDeclarationValue* CreateCustomPropertyValue(InternedString name,
                                                                TokenSequenceData** data);
// A value with var() references (class 35) over the record `*data` holds; takes over that
// reference (the caller's pointer is null on return).
const ValueWithReferences* CreateVariableReferenceValue(TokenSequenceData** data);
// A pair of values; `policy` says how the pair writes itself (0: one value when both are equal).
const StyleValuePair* CreatePairValue(const StyleValue* first, const StyleValue* second,
                                      int32_t policy);
// A function of `function` (a keyword id) over one argument.
const FunctionStyleValue* CreateFunctionValue(int32_t function, const StyleValue* argument);
// A URL value of `text` as written and as resolved (both the same text).
const UrlStyleValue* CreateUrlValue(InternedString text);
// An empty list of line names (class 42), four names held inline.
GridLineNamesValue* CreateLineNameList();
// The value of a nine-part edge image: a space-separated list of the image, then the slice with
// the width and outset after slashes (only those present; the slice alone when neither width nor
// outset is), then the repeat. Each part may be null and is then left out.
const StyleValueList* CreateEdgeImageValue(const StyleValue* image, const StyleValue* slice,
                                           const StyleValue* width, const StyleValue* outset,
                                           const StyleValue* repeat);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_STYLE_VALUE_CONSTRUCTORS_H_
