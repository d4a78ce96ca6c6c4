/*
 * Checks a request to register a custom property and enters it in the document's registry. The
 * checks go from the name, through an existing registration and the syntax, to the initial value;
 * the first to fail reports an error and returns before an entry is written. An initial value has
 * to parse under the syntax and be the same for every element, after which it is reduced to its
 * computed form and stored with the tokens it was written as. Last, the document's style state is
 * told and the document is marked for restyling.
 */
#include "engine/css/cssom/custom_property_registration.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/computed/computed_style_values.h"
#include "engine/css/cssom/document_style_objects_state.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/parser/property_syntax.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_token.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/css/values/token_sequence.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"

namespace engine {
namespace {

// Units whose values are the same for every element: everything but lengths, and the absolute
// lengths (user units among them), which convert to pixels by a fixed factor.
bool IsIndependentUnit(int32_t unit) {
  // A unit that is not a length passes unless its number is 32 to 35. A length passes only as a
  // user unit or within the range from pixels to picas, so inches pass and ems do not. That range
  // test relies on the order of the unit constants: no relative unit may be placed between the two
  // ends.
  if (!IsLengthUnit(unit)) return unit < 32 || unit > 35;
  return (unit >= kUnitPixels && unit <= kUnitPicas) || unit == kUnitUserUnits;
}

// Whether tokens hold a reference that is resolved per element (var() or env()).
bool HoldsVariableReference(const TokenSequenceData& data) {
  // The scan runs flat over all tokens, so a var() nested in another function, as in
  // calc(var(--x)), is found without recursion. Only function tokens count: the plain word var is
  // no reference.
  StyleTokenRange range = data.Range();
  for (const StyleToken* token = range.begin(); token != range.end(); ++token) {
    if (token->type() != kFunctionToken) continue;
    if (token->TextEqualsIgnoringCase("var") || token->TextEqualsIgnoringCase("env")) return true;
  }
  return false;
}

// The computed form of a computationally independent value, as an element with no font or
// viewport of its own would compute it at the default zoom: a length in pixels, a calculation of
// lengths and percentages as its pixel and percentage parts, a list item by item. Anything else
// stays as it is.
const StyleValue* ComputedIndependentValue(const StyleValue& value,
                                           const LengthConversionData& conversion) {
  if (value.value_class() == StyleValueClass::kList) {
    const auto& list = static_cast<const StyleValueList&>(value);
    // Builds a new list and leaves the parsed one as it was. Null items are carried over so that
    // the others keep their positions: "1in 2px" becomes 96 and 2 pixels.
    StyleValueList* computed = StyleValueList::Create(list.separator());
    for (uint32_t i = 0; i < list.size(); ++i) {
      const StyleValue* item = list.item(i);
      computed->Append(item != nullptr ? ComputedIndependentValue(*item, conversion) : nullptr);
    }
    return computed;
  }
  // A value that needs no conversion is returned itself, not as a copy, so the result can be the
  // very object that was passed in.
  if (value.value_class() != StyleValueClass::kNumeric) return &value;
  const auto& numeric = static_cast<const NumericStyleValue&>(value);
  const int32_t unit = numeric.UnitType();
  if (IsLengthUnit(unit)) {
    return StyleValuePool::Instance().CreateNumeric(numeric.ComputeLengthDouble(conversion),
                                                    kUnitPixels);
  }
  // The percentage has no base to resolve against here, so it stays apart from the lengths:
  // calc(1in + 5%) becomes 96 pixels and 5 percent.
  if (numeric.IsCalculated() && unit == kUnitCalculatedPercentWithLength) {
    const runtime_base::Length length = numeric.ConvertToLength(conversion);
    return CalculatedLengthStyleValue(length.Calculation(), conversion.zoom);
  }
  return &value;
}

// The result is false in every case, so a failed check can report and return in one statement.
// With null `errors` the message is dropped, but the call still fails.
bool Fail(BindingErrorState* errors, int32_t code, const char* message) {
  if (errors != nullptr) errors->ThrowDomException(code, message);
  return false;
}

}  // namespace

bool IsComputationallyIndependent(const StyleValue& value) {
  StyleValueClass c = value.value_class();
  if (c == StyleValueClass::kVariableReference) {
    const TokenSequenceData* data = static_cast<const ValueWithReferences&>(value).data();
    // Values of this class can also hold plain tokens, such as free text under the syntax "*", so
    // the tokens decide and not the class.
    return data == nullptr || !HoldsVariableReference(*data);
  }
  // Every class numbered from kList upwards is cast to StyleValueList, so a class added after it
  // must derive from that type or be handled before this line, as variable references are.
  if (static_cast<int32_t>(c) >= static_cast<int32_t>(StyleValueClass::kList)) {
    const auto& list = static_cast<const StyleValueList&>(value);
    for (uint32_t i = 0; i < list.size(); ++i) {
      const StyleValue* item = list.item(i);
      if (item != nullptr && !IsComputationallyIndependent(*item)) return false;
    }
    return true;
  }
  if (c != StyleValueClass::kNumeric) return true;
  const auto& numeric = static_cast<const NumericStyleValue&>(value);
  // A calculation is judged by its leaves and not by its resulting unit: calc(10px + 5%) passes,
  // and calc(10px + 1em) fails on its em.
  if (const CalcValue* calc = numeric.calc()) return calc->AllLeafUnits(&IsIndependentUnit);
  return IsIndependentUnit(numeric.UnitType());
}

bool RegisterCustomProperty(Document& document, const CustomPropertyDescriptor& descriptor,
                            BindingErrorState* errors) {
  const RefString& name = descriptor.name;
  // The length test guards the two index reads. A bare "--" has length 2 and passes.
  if (name.IsNull() || name.Length() < 2 || name[0] != '-' || name[1] != '-') {
    return Fail(errors, kSyntaxErrorCode,
                "The name is not a custom property name (one starting with '--').");
  }
  DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(document);
  if (state == nullptr) {
    return Fail(errors, kInvalidStateErrorCode, "The document has no style to register with.");
  }
  PropertyRegistry* registry = state->EnsurePropertyRegistry();
  InternedString key(name);
  // Looking for the name before parsing the syntax means that a taken name reports the duplicate
  // error even if its syntax is bad as well.
  if (registry->Find(key) != nullptr) {
    return Fail(errors, kPropertyAlreadyRegisteredCode,
                "A custom property of this name is registered already.");
  }
  RefString syntax_text = descriptor.syntax;
  // Only a null syntax stands for "*"; an empty one goes to the parser as it is.
  if (syntax_text.IsNull()) MakeRefString(&syntax_text, "*");
  PropertySyntax syntax = PropertySyntax::Parse(syntax_text);
  if (!syntax.IsValid()) {
    return Fail(errors, kSyntaxErrorCode, "The syntax is not a valid custom property syntax.");
  }
  // The animation engine makes the syntax's interpolators on the registration's first animated
  // use and keeps them with it (RegisteredCustomProperty::animation_data).

  const StyleValue* initial = nullptr;
  TokenSequenceData* initial_tokens = nullptr;
  if (!descriptor.initial_value.IsNull()) {
    StyleTokenizer tokenizer(descriptor.initial_value);
    const StyleParserContext* context = StyleParserContext::ForDocument(document);
    initial = syntax.ParseValue(tokenizer.Range(), *context);
    if (initial == nullptr) {
      return Fail(errors, kSyntaxErrorCode, "The initial value does not fit the syntax.");
    }
    // This has to come before the conversion below, which would turn 1em into pixels at the
    // default font size and so hide that it depends on the element.
    if (!IsComputationallyIndependent(*initial)) {
      return Fail(
          errors, kSyntaxErrorCode,
          "The initial value depends on other values (such as font sizes), which it may not.");
    }
    LengthConversionData conversion;
    // The font sizes only complete the conversion data: font-relative lengths were refused above,
    // so the sizes do not show in the result.
    conversion.font_size = runtime_base::kDefaultFontSize;
    conversion.root_font_size = runtime_base::kDefaultFontSize;
    initial = ComputedIndependentValue(*initial, conversion);
    // The tokens keep the value as it was written, while `initial` holds the computed form: for
    // "1in" the tokens still say 1in and the value is 96 pixels.
    initial_tokens = TokenSequenceData::Create(tokenizer.Range());
  } else if (!syntax.IsUniversal()) {
    return Fail(errors, kSyntaxErrorCode, "A syntax other than '*' needs an initial value.");
  }
  // For "*" without an initial value, both `initial` and `initial_tokens` are null here. `syntax`
  // is moved from and must not be read afterwards.
  registry->Set(key, std::move(syntax), descriptor.inherits, initial, initial_tokens);
  state->CustomPropertyRegistered();
  // Marked after the entry is in place, so that the restyle finds the new registration.
  document.MarkForStyleRecalc(kNodeSubtreeStyleChange, "a custom property was registered");
  return true;
}

}  // namespace engine
