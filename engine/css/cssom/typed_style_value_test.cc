/*
 * Checks the typed values against the parsed style values they are read from and written to,
 * without running script. Most tests walk a table of cases, with SCOPED_TRACE naming the row that
 * failed. Shared values of the StyleValuePool are compared by pointer, so those checks prove
 * identity and not only equal text. Refusals are checked in two parts: a null result and the type
 * error code left in a BindingErrorState. The last test covers the property and value check of
 * supports conditions.
 */
#include "engine/css/cssom/typed_style_value.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/supports_property_value.h"
#include "engine/css/cssom/typed_calc_length.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_constructors.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {
namespace {

// The text passes through the dump helper, so expectations are compared with its escaped form. The
// texts compared in these tests are plain ASCII.
std::string Utf8(const RefString& text) { return EscapeForDumpText(text); }

// The CSS-wide values are separate shared values here, not identifier values, so each has its own
// row. "Sidebar" keeps its capital, which shows that a custom identifier's text is not lowercased.
TEST(TypedKeywordValueTest, ReadsKeywordsFromStyleValues) {
  StyleValuePool& pool = StyleValuePool::Instance();
  struct Case {
    const StyleValue* value;
    const char* keyword;  // null: no keyword value
  } cases[] = {
      {pool.GetIdentifierStyleValue(kKeywordAuto), "auto"},
      {pool.inherit_value(), "inherit"},
      {pool.initial_value(), "initial"},
      {pool.unset_value(), "unset"},
      {CreateCustomIdentValue(StyleText("Sidebar")), "Sidebar"},
      // A custom identifier that stands for a property name is not a keyword.
      {CreatePropertyIdValue(kPropertyWidth), nullptr},
      {pool.CreateNumeric(3, kUnitPixels), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.value->ToText()));
    TypedKeywordValue* keyword = TypedKeywordValue::FromStyleValue(*c.value);
    // The rows without a keyword must leave the loop here, since the checks below dereference the
    // result.
    if (c.keyword == nullptr) {
      EXPECT_EQ(keyword, nullptr);
      continue;
    }
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(Utf8(keyword->keyword()), c.keyword);
  }
}

TEST(TypedKeywordValueTest, WritesSharedKeywordsOrCustomIdentifiers) {
  StyleValuePool& pool = StyleValuePool::Instance();
  // The upper-case text finds the shared auto value, so the keyword lookup ignores ASCII case.
  EXPECT_EQ(TypedKeywordValue::Create(StyleText("AUTO"))->ToStyleValue(),
            pool.GetIdentifierStyleValue(kKeywordAuto));
  EXPECT_EQ(TypedKeywordValue::Create(StyleText("inherit"))->ToStyleValue(), pool.inherit_value());
  EXPECT_EQ(TypedKeywordValue::Create(StyleText("unset"))->ToStyleValue(), pool.unset_value());

  // Texts that name no keyword, a one-character text and one longer than any keyword name are
  // custom identifiers.
  for (const char* text : {"sidebar", "x", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopq"}) {
    SCOPED_TRACE(text);
    const StyleValue* value = TypedKeywordValue::Create(StyleText(text))->ToStyleValue();
    ASSERT_TRUE(value->IsA(StyleValueClass::kCustomIdent));
    // Property 0 means that the identifier stands for no property, which is the plain kind that
    // FromStyleValue reads back as a keyword.
    EXPECT_EQ(To<CustomIdentStyleValue>(*value).property(), 0);
    EXPECT_EQ(Utf8(To<CustomIdentStyleValue>(*value).text().string()), text);
  }
}

TEST(TypedKeywordValueTest, CheckedCreationRefusesEmptyText) {
  // Each call gets a state of its own, so the code read afterwards can only come from that call.
  BindingErrorState errors;
  EXPECT_EQ(TypedKeywordValue::CreateChecked(StyleText(""), &errors), nullptr);
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  BindingErrorState none;
  // A null RefString is a different input from the empty text above and is refused in the same
  // way.
  EXPECT_EQ(TypedKeywordValue::CreateChecked(RefString(), &none), nullptr);
  EXPECT_EQ(none.code(), kTypeErrorCode);
  BindingErrorState fine;
  ASSERT_NE(TypedKeywordValue::CreateChecked(StyleText("block"), &fine), nullptr);
  EXPECT_FALSE(fine.HadError());
}

TEST(TypedUnitNameTest, UnitNamesForScripts) {
  struct Case {
    const char* name;
    int32_t unit;         // TypedUnitFromName
    int32_t length_unit;  // TypedLengthUnitFromName
  } cases[] = {
      {"number", kUnitNumber, 0},
      {"NUMBER", kUnitNumber, 0},
      {"percent", kUnitPercentage, kUnitPercentage},
      {"PerCent", kUnitPercentage, kUnitPercentage},
      {"%", kUnitPercentage, kUnitPercentage},
      {"px", kUnitPixels, kUnitPixels},
      {"EM", kUnitEms, kUnitEms},
      {"deg", kUnitDegrees, kUnitDegrees},
      {"bogus", 0, 0},
      {"", 0, 0},
  };
  // The two lookups differ only for the number name. "deg" comes back from the length lookup as
  // well; it is TypedSimpleLength::CreateFromUnitName that narrows the result to units 2..16.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TypedUnitFromName(StyleText(c.name)), c.unit);
    EXPECT_EQ(TypedLengthUnitFromName(StyleText(c.name)), c.length_unit);
  }
}

TEST(TypedUnitValueTest, CreationFromUnitNames) {
  // The names cover each base type, from plain number to flex. "number" is accepted here, while
  // the simple length test below expects it to be refused.
  for (const char* name :
       {"number", "percent", "px", "ch", "deg", "turn", "ms", "khz", "dppx", "fr"}) {
    SCOPED_TRACE(name);
    BindingErrorState errors;
    TypedUnitValue* value = TypedUnitValue::CreateFromUnitName(2, StyleText(name), &errors);
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(errors.HadError());
    EXPECT_EQ(value->unit(), TypedUnitFromName(StyleText(name)));
  }
  // Unknown names are refused with a type error that ends with the name.
  for (const char* name : {"bogus", "", "inches"}) {
    SCOPED_TRACE(name);
    BindingErrorState errors;
    EXPECT_EQ(TypedUnitValue::CreateFromUnitName(2, StyleText(name), &errors), nullptr);
    EXPECT_EQ(errors.code(), kTypeErrorCode);
    std::string message = Utf8(errors.message());
    // The tail compared is as long as the name. For the empty name it is empty too, so that row
    // really tests only the null result and the code.
    EXPECT_EQ(message.substr(message.size() - strlen(name)), name);
  }
}

// User units and quirky ems count as lengths, while the integer unit belongs to no named type and
// gives "unknown".
TEST(TypedUnitValueTest, TypeNamesAndDegrees) {
  struct Case {
    int32_t unit;
    const char* type;
  } cases[] = {
      {kUnitNumber, "number"},    {kUnitPercentage, "percent"},  {kUnitEms, "length"},
      {kUnitUserUnits, "length"}, {kUnitQuirkyEms, "length"},    {kUnitTurns, "angle"},
      {kUnitSeconds, "time"},     {kUnitKilohertz, "frequency"}, {kUnitDotsPerInch, "resolution"},
      {kUnitFraction, "flex"},    {kUnitInteger, "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_STREQ(TypedUnitValue::Create(1, c.unit)->TypeName(), c.type);
  }
  // The expected angles follow from a full circle of 360 degrees: 1 turn is 360, 200 of 400
  // gradians is 180, and pi radians is 180. Pixels are no angle and give exactly 0.
  EXPECT_DOUBLE_EQ(TypedUnitValue::Create(1, kUnitTurns)->ToDegrees(), 360);
  EXPECT_DOUBLE_EQ(TypedUnitValue::Create(200, kUnitGradians)->ToDegrees(), 180);
  EXPECT_DOUBLE_EQ(TypedUnitValue::Create(M_PI, kUnitRadians)->ToDegrees(), 180);
  EXPECT_DOUBLE_EQ(TypedUnitValue::Create(45, kUnitDegrees)->ToDegrees(), 45);
  EXPECT_EQ(TypedUnitValue::Create(5, kUnitPixels)->ToDegrees(), 0);
}

TEST(TypedUnitValueTest, ConvertsNumericStyleValuesButNotCalculations) {
  StyleValuePool& pool = StyleValuePool::Instance();
  TypedUnitValue* value =
      TypedUnitValue::FromNumericStyleValue(*pool.CreateNumeric(30, kUnitDegrees));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->unit(), kUnitDegrees);
  EXPECT_EQ(value->value(), 30);
  EXPECT_EQ(Utf8(value->ToStyleValue()->ToText()), "30deg");

  // A sum of 1px and 1em has no single unit, so it can serve as the calculated value that
  // FromNumericStyleValue must turn down. The cast is needed because ToStyleValue returns the base
  // class.
  TypedCalcLengthSlots terms;
  terms.Set(kUnitPixels, 1);
  terms.Set(kUnitEms, 1);
  const auto* calc =
      static_cast<const NumericStyleValue*>(TypedCalcLength::Create(terms)->ToStyleValue());
  EXPECT_EQ(TypedUnitValue::FromNumericStyleValue(*calc), nullptr);
}

TEST(TypedSimpleLengthTest, CreationFromUnitNames) {
  BindingErrorState errors;
  TypedSimpleLength* length = TypedSimpleLength::CreateFromUnitName(4, StyleText("rem"), &errors);
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->unit(), kUnitRems);
  EXPECT_FALSE(length->ContainsPercent());
  // The same error state serves both successful calls and is tested once after them.
  EXPECT_TRUE(TypedSimpleLength::CreateFromUnitName(4, StyleText("%"), &errors)->ContainsPercent());
  EXPECT_FALSE(errors.HadError());

  // Units of other types are no lengths.
  for (const char* name : {"deg", "number", "s", "nope"}) {
    SCOPED_TRACE(name);
    BindingErrorState refused;
    EXPECT_EQ(TypedSimpleLength::CreateFromUnitName(4, StyleText(name), &refused), nullptr);
    EXPECT_EQ(refused.code(), kTypeErrorCode);
    std::string message = Utf8(refused.message());
    EXPECT_EQ(message.substr(message.size() - strlen(name)), name);
  }
}

TEST(TypedSimpleLengthTest, ArithmeticAndConversions) {
  TypedSimpleLength* a = TypedSimpleLength::Create(10, kUnitPixels);
  TypedSimpleLength* b = TypedSimpleLength::Create(4, kUnitPixels);
  EXPECT_EQ(a->Add(*b)->value(), 14);
  EXPECT_EQ(a->Subtract(*b)->value(), 6);
  EXPECT_EQ(a->Multiply(3)->value(), 30);
  EXPECT_EQ(a->Divide(4)->value(), 2.5);
  // Division by zero is no error here: 10 / 0 follows floating-point rules and gives infinity.
  EXPECT_TRUE(isinf(a->Divide(0)->value()));
  EXPECT_EQ(a->value(), 10);  // operands never change
  EXPECT_EQ(a->Add(*b)->unit(), kUnitPixels);

  StyleValuePool& pool = StyleValuePool::Instance();
  // Small integral pixel values come back as the shared values.
  EXPECT_EQ(a->ToStyleValue(), pool.CreateNumeric(10, kUnitPixels));
  TypedNumericValue* read = TypedNumericValue::FromStyleValue(*pool.CreateNumeric(2.5, kUnitEms));
  // The kind is asserted before the casts below, which are unchecked.
  ASSERT_EQ(read->Kind(), TypedValueKind::kSimpleLength);
  EXPECT_EQ(static_cast<TypedSimpleLength*>(read)->unit(), kUnitEms);
  EXPECT_EQ(static_cast<TypedSimpleLength*>(read)->value(), 2.5);
}

TEST(TypedLengthValueTest, SameUnitsStaySimpleOthersBecomeSums) {
  TypedLengthValue* px = TypedSimpleLength::Create(10, kUnitPixels);
  TypedLengthValue* more_px = TypedSimpleLength::Create(2, kUnitPixels);
  TypedLengthValue* em = TypedSimpleLength::Create(3, kUnitEms);

  // Both operands are in px, so 10 - 2 stays a simple length of 8px.
  TypedLengthValue* same = TypedLengthValue::Subtract(px, more_px);
  ASSERT_EQ(same->Kind(), TypedValueKind::kSimpleLength);
  EXPECT_EQ(same->AsSimpleLength()->value(), 8);

  TypedLengthValue* mixed = TypedLengthValue::Add(px, em);
  ASSERT_EQ(mixed->Kind(), TypedValueKind::kCalcLength);
  // The em term is written first although px was the left operand, so the order of terms does not
  // follow the order of operands.
  EXPECT_EQ(Utf8(mixed->ToStyleValue()->ToText()), "calc(3em + 10px)");

  // Subtracting a simple length from a sum touches only the term of its unit: 10px - 2px leaves
  // 8px and the 3em stays.
  TypedLengthValue* back = TypedLengthValue::Subtract(mixed, more_px);
  EXPECT_EQ(Utf8(back->ToStyleValue()->ToText()), "calc(3em + 8px)");

  // A simple length read as a number has no term to add to.
  TypedLengthValue* number = TypedSimpleLength::Create(1, kUnitNumber);
  EXPECT_EQ(TypedLengthValue::Add(px, number), nullptr);
}

// Property names match without regard to case and aliases count, but the value must also parse for
// that property: red suits color and not width. A custom property takes free-form content, yet an
// empty value is refused for it too.
TEST(SupportsPropertyValueTest, PropertyAndValueTests) {
  struct Case {
    const char* name;
    const char* value;
    bool supported;
  } cases[] = {
      {"width", "10px", true},
      {"WIDTH", "10px", true},
      {"width", "red", false},
      {"color", "red", true},
      {"-webkit-transform", "none", true},  // an alias
      {"no-such-property", "10px", false},
      {"--x", "anything { at all }", true},
      {"--x", "", false},
      {"width", "", false},
  };
  for (const Case& c : cases) {
    // The first operand is made a std::string because two character pointers cannot be joined with
    // +.
    SCOPED_TRACE(std::string(c.name) + ": " + c.value);
    EXPECT_EQ(EvaluateSupportsPropertyValue(StyleText(c.name), StyleText(c.value)), c.supported);
  }
}

}  // namespace
}  // namespace engine
