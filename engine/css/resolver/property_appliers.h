// ApplyProperty: applies one declared value of a property to the style being built in a
// resolution state. It substitutes var() references against the style's resolved custom
// properties (a value that fails to substitute or parse is unset), turns the CSS-wide keywords into
// initial and inherit requests, skips properties the current link mode must not touch, then calls
// the property's applier from the dispatch table over ids 3-423 (ids without an applier are
// recorded as no-ops).
//
//   ApplyProperty(kPropertyMarginTop, state, value);   // the box group's top margin
//
// Id 2 is the custom property: a value is kept in the state until the cascade resolves every
// custom property's references together (CustomPropertyResolver); inherit, initial and unset
// write the style's custom property table at once. Main thread only.

#ifndef ENGINE_CSS_RESOLVER_PROPERTY_APPLIERS_H_
#define ENGINE_CSS_RESOLVER_PROPERTY_APPLIERS_H_

#include <stdint.h>

#include <optional>
#include <string>

#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/style_filter_data.h"
#include "runtime_base/style/style_transform_data.h"

namespace engine {

void ApplyProperty(int32_t property, StyleResolutionState& state, const StyleValue* value);

// Whether the dispatch table has an applier for `property` (false: applying it does nothing).
bool HasPropertyApplier(int32_t property);

// Whether the visited-link pass may write `property` (the colours with visited twins).
bool IsVisitedLinkProperty(int32_t property);

// A fresh style holding the initial values of every applied property, and a fresh style that
// inherits the inherited properties of `parent`.
ComputedStyle* CreateInitialStyle();
ComputedStyle* CreateInheritingStyle(const ComputedStyle& parent);

// The filter operations of `value` (a filter property's value) for a surface drawn away from any
// element: lengths against a fixed context (the initial font, a view of kOffscreenFilterView,
// zoom 1), url() references left out, no feature counted, a shadow without a colour in opaque
// black. Empty for a keyword and for a list with an item that does not convert.
inline constexpr ViewportSizeForUnits kOffscreenFilterView{300, 150};
runtime_base::StyleGroupRef<runtime_base::FilterOperationList> ConvertOffscreenFilterOperations(
    const StyleValue& value);

// The text of a string (UTF-8).
std::string StyleTextUtf8(const RefString& text);

// Whether a transform list has a length that needs a font, the viewport or the box to resolve:
// an argument in a percentage, a font-relative or a viewport unit, also inside a calculation.
// Lists of px, angles and numbers resolve without any of them; "none" and other values have no
// such length.
bool TransformListHasRelativeLengths(const StyleValue* list);

// The kind of operation a transform function keyword (kKeywordMatrix ... kKeywordTranslate3d)
// makes; any other keyword reads as kScale.
runtime_base::TransformOperationKind FunctionKeywordToTransformKind(int32_t keyword);

// The operation kind of a filter function id (kFunctionGrayscale ... kFunctionDropShadow); kNone
// for a function that is no filter.
runtime_base::FilterOperation::Kind FilterKeywordToType(int32_t function);

// The operations of a transform value, one per function in order, with lengths converted through
// `conversion` (zoomed; a translation's percentages and calculations stay relative to the box).
// "none" gives an empty list. A value of another shape, or a function whose arguments its kind
// does not take, gives no list: the transform applier and the script matrices share this one
// conversion, and both keep what they had then.
std::optional<runtime_base::TransformOperationList> CreateTransformOperations(
    const StyleValue* value, const LengthConversionData& conversion);

// `value` with its relative lengths resolved at zoom 1 through `data`: font-relative and
// viewport lengths become px, calculations of lengths and percentages their sum of px and
// percent (a percentage stays one). Lists are rebuilt item by item; other values, and px and
// other absolute lengths outside a calculation, come back unchanged. `data.style` must be set
// when the value may hold viewport or root-font units (their use is recorded on it).
const StyleValue* ResolveRelativeLengthValue(const LengthConversionData& data,
                                             const StyleValue* value);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_PROPERTY_APPLIERS_H_
