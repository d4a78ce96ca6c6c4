/*
 * Checks which typed form each kind of style value gets, mostly by parsing a declaration, reifying
 * it and comparing a short "kind text" description. Values that need a chosen calculation range or
 * an odd function argument are built by hand instead. The remaining tests look inside the result:
 * an unsupported value must parse back to an equal style value, and an unparsed one must keep its
 * segments.
 */
#include "engine/css/cssom/typed_value_reification.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/cssom/typed_transform_value.h"
#include "engine/css/cssom/typed_unparsed_value.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {
namespace {

const StyleValue* Parse(int32_t property, const char* text) {
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  // Bit 0 of the result tells whether the declaration was accepted. A rejected one gives null,
  // which Reified reports as "no parse", so a parsing failure reads differently from a wrong typed
  // form.
  if ((set->ParseAndSetProperty(property, StyleText(text), false, nullptr) & 1) == 0) {
    return nullptr;
  }
  return set->GetPropertyValue(property);
}

// The switch has no default, so compilers that check enum switches can point out a kind added
// later; the "?" after it covers a value outside the enum.
const char* KindName(TypedValueKind kind) {
  switch (kind) {
    case TypedValueKind::kKeyword:
      return "keyword";
    case TypedValueKind::kUnitValue:
      return "unit";
    case TypedValueKind::kNumber:
      return "number";
    case TypedValueKind::kImage:
      return "image";
    case TypedValueKind::kTransform:
      return "transform";
    case TypedValueKind::kSimpleLength:
      return "length";
    case TypedValueKind::kCalcLength:
      return "sum";
    case TypedValueKind::kTransformComponent:
      return "component";
    case TypedValueKind::kUnparsed:
      return "unparsed";
    case TypedValueKind::kUnsupported:
      return "unsupported";
  }
  return "?";
}

// Each typed value as "kind text", joined with " / ".
std::string Reified(int32_t property, const char* text) {
  const StyleValue* value = Parse(property, text);
  if (value == nullptr) return "no parse";
  std::string out;
  // An empty list would give an empty string, which is distinct from "no parse".
  for (TypedStyleValue* typed : ReifyStyleValueList(property, *value)) {
    if (!out.empty()) out += " / ";
    // Quotes in the text are escaped for the dump, which is why the expected strings below carry a
    // backslash before each quote.
    out += std::string(KindName(typed->Kind())) + " " + EscapeForDumpText(typed->ToText());
  }
  return out;
}

// The text after the kind shows where it came from. Typed forms write themselves anew, so scale(2)
// reads scale(2, 2) and the calc() sum puts 1em before 10px, while the unsupported margin keeps
// the order of the style value, 10px before 1em.
TEST(TypedValueReificationTest, ValuesTakeTheirTypedForms) {
  struct Case {
    int32_t property;
    const char* text;
    const char* reified;
  } cases[] = {
      {kPropertyWidth, "10px", "length 10px"},
      {kPropertyWidth, "50%", "length 50%"},
      {kPropertyWidth, "auto", "keyword auto"},
      {kPropertyColor, "inherit", "keyword inherit"},
      {kPropertyOpacity, "0.5", "number 0.5"},
      // A calculation of a length property is a sum; of any other property it has no form.
      {kPropertyWidth, "calc(10px + 1em)", "sum calc(1em + 10px)"},
      {kPropertyMarginTop, "calc(10px + 1em)", "unsupported calc(10px + 1em)"},
      // Keywords and named properties in a list: one keyword each.
      {kPropertyTransitionProperty, "width, opacity", "keyword width / keyword opacity"},
      // One item without a typed form makes the whole list one unsupported value.
      {kPropertyFontFamily, "serif, \"A B\"", "unsupported serif, \\\"A B\\\""},
      {kPropertyColor, "red", "keyword red"},
      {kPropertyColor, "#ff0000", "unsupported rgb(255, 0, 0)"},
      {kPropertyTransform, "rotate(45deg) scale(2)", "transform rotate(45deg) scale(2, 2)"},
      {kPropertyTransform, "translate(1px)", "unsupported translate(1px)"},
      {kPropertyWidth, "var(--w, 10px)", "unparsed var(--w, 10px)"},
      // A string has no typed form: its quoted text.
      {kPropertyWebkitLocale, "\"en\"", "unsupported \\\"en\\\""},
      // Images keep their absolute URL.
      {kPropertyBackgroundImage, "url(http://a.example/i.png), none",
       "image url(\\\"http://a.example/i.png\\\") / keyword none"},
  };
  for (const Case& c : cases) {
    // Names the failing row by its style text, as one loop runs them all.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Reified(c.property, c.text), c.reified);
  }
}

TEST(TypedValueReificationTest, CalculatedNumbersAreEvaluated) {
  struct Case {
    const char* calculation;
    int32_t range;
    const char* reified;
  } cases[] = {
      // A calculation that takes no negative numbers reads a result below 0 as 0.
      {"1 - 3", kValueRangeNonNegative, "number 0"},
      {"1 - 3", kValueRangeAll, "number -2"},
      {"0.25 * 2", kValueRangeNonNegative, "number 0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calculation);
    StyleTokenizer tokens(StyleText(c.calculation));
    // Building the value directly lets each row choose the range: 1 - 3 is -2, which stays -2 with
    // kValueRangeAll and becomes 0 with kValueRangeNonNegative. The property passed below has no
    // special form for calculations, so the number comes from ReifyNumericValue.
    const NumericStyleValue* value =
        NumericStyleValue::CreateCalculated(ParseCalcValue(tokens.Range(), c.range));
    TypedValueList reified = ReifyStyleValueList(kPropertyOpacity, *value);
    // Stops the test before reified[0] is read from a list of another size.
    ASSERT_EQ(reified.size(), 1u);
    ASSERT_EQ(reified[0]->Kind(), TypedValueKind::kNumber);
    EXPECT_EQ(std::string("number ") + EscapeForDumpText(reified[0]->ToText()), c.reified);
  }
}

// A transform function with a unitless zero where rotate needs an angle has no component, so
// the list it stands in is one unsupported value.
TEST(TypedValueReificationTest, RotateWithoutAnAngleMakesTheListUnsupported) {
  // The functions are put together by hand so that rotate can hold a plain number, whatever the
  // parser would make of rotate(0).
  StyleValuePool& pool = StyleValuePool::Instance();
  FunctionStyleValue* rotate = FunctionStyleValue::Create(kKeywordRotate);
  rotate->Append(pool.CreateNumeric(0, kUnitNumber));
  FunctionStyleValue* scale = FunctionStyleValue::Create(kKeywordScale);
  scale->Append(pool.CreateNumeric(2, kUnitNumber));
  // These two checks pin the cause: scale converts on its own and rotate does not, so the result
  // for the list below is due to rotate alone.
  EXPECT_EQ(TypedTransformComponent::FromStyleValue(*rotate), nullptr);
  ASSERT_NE(TypedTransformComponent::FromStyleValue(*scale), nullptr);

  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // The convertible function stands first, which shows that a component already made does not
  // survive a later failure.
  list->Append(scale);
  list->Append(rotate);
  TypedValueList reified = ReifyStyleValueList(kPropertyTransform, *list);
  ASSERT_EQ(reified.size(), 1u);
  EXPECT_EQ(reified[0]->Kind(), TypedValueKind::kUnsupported);
  // The text comes from the source list, so scale keeps its single argument; a typed scale would
  // read scale(2, 2).
  EXPECT_EQ(EscapeForDumpText(reified[0]->ToText()), "scale(2) rotate(0)");
}

TEST(TypedValueReificationTest, UnsupportedValuesParseBackForTheirProperty) {
  // A hex color has no typed form, so it becomes an unsupported value that remembers
  // kPropertyColor.
  const StyleValue* color = Parse(kPropertyColor, "#00ff00");
  TypedValueList reified = ReifyStyleValueList(kPropertyColor, *color);
  ASSERT_EQ(reified.size(), 1u);
  // The conversion takes no property argument, so it depends on the one stored during reification;
  // an unsupported value created with property 0 gives null here.
  const StyleValue* back = reified[0]->ToStyleValue();
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(StyleValue::Equals(*back, *color));
}

TEST(TypedValueReificationTest, VariableReferencesKeepTheirSegments) {
  // The single reference sits between two texts, so three segments are expected. The function's
  // opening and closing parentheses end up in different segments, "calc(" and " + 1px)".
  const StyleValue* value = Parse(kPropertyWidth, "calc(var(--a) + 1px)");
  ASSERT_NE(value, nullptr);
  TypedValueList reified = ReifyStyleValueList(kPropertyWidth, *value);
  ASSERT_EQ(reified.size(), 1u);
  ASSERT_EQ(reified[0]->Kind(), TypedValueKind::kUnparsed);
  // The cast is unchecked and relies on the kind asserted just above.
  const UnparsedSegmentList& segments = static_cast<TypedUnparsedValue*>(reified[0])->segments();
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(EscapeForDumpText(segments[0].text), "calc(");
  EXPECT_EQ(EscapeForDumpText(segments[1].reference->name()), "--a");
  EXPECT_EQ(EscapeForDumpText(segments[2].text), " + 1px)");
}

}  // namespace
}  // namespace engine
