/*
 * Parses an easing text through the style parser and converts the single list item to a counted
 * timing function. Refusals report a type error and return a null handle, and some are counted on
 * the document first.
 */
#include "engine/animation/timing/easing_text.h"

#include <string>

#include "engine/animation/timing/timing_function_conversion.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Texts of an older easing syntax carry this marker.
constexpr char kOldSyntaxMarker[] = "function";
// Compared with the whole text, so a copy with different spacing is counted under the other
// feature.
constexpr char kOldStepsStartText[] = "function(x) { return x < 1 ? 0 : 1; }";

}  // namespace

TimingFunctionRef ParseEasingText(const RefString& text, Document* document,
                                  BindingErrorState* errors) {
  if (text.IsEmpty()) {
    errors->ThrowTypeError("An easing cannot be empty.");
    return TimingFunctionRef();
  }
  const StyleValue* value = StylePropertyParser::ParseValueForProperty(
      kPropertyTransitionTimingFunction, text, *StyleParserContext::Default());
  // This test must stay ahead of the To<StyleValueList> cast below, which relies on values of a
  // lower class having been turned away.
  if (value == nullptr ||
      static_cast<int32_t>(value->value_class()) < static_cast<int32_t>(StyleValueClass::kList)) {
    const std::string utf8 = RefStringToUtf8(text);
    // Counting needs a document, but the error is reported with or without one.
    if (document != nullptr && utf8.find(kOldSyntaxMarker) != std::string::npos) {
      document->CountFeatureUse(utf8 == kOldStepsStartText ? kRefusedStepsStartEasingFeature
                                                           : kRefusedOtherOldEasingFeature);
    }
    errors->ThrowTypeError(("'" + utf8 + "' is not a valid easing.").c_str());
    return TimingFunctionRef();
  }
  const auto& list = To<StyleValueList>(*value);
  // "ease, linear" parses as a list of two and is refused here, not by the parser.
  if (list.size() != 1) {
    errors->ThrowTypeError("An easing names one timing function; several were given.");
    return TimingFunctionRef();
  }
  return ConvertTimingFunction(*list.item(0), /*allow_middle_position=*/true);
}

}  // namespace engine
