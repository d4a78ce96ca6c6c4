#include "engine/css/cssom/typed_calc_length.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"

namespace engine {
namespace {

std::string EscapedText(const RefString& text) { return EscapeForDumpText(text); }

// The calc length of a calc() body, or null.
TypedCalcLength* FromCalcText(const char* body) {
  StyleTokenizer tokens(StyleText(body));
  const CalcValue* calc = ParseCalcValue(tokens.Range(), kValueRangeAll);
  if (calc == nullptr) return nullptr;
  return TypedCalcLength::FromStyleValue(*NumericStyleValue::CreateCalculated(calc));
}

std::string TextOf(const TypedCalcLength* length) {
  const StyleValue* value = length->ToStyleValue();
  return value == nullptr ? "(none)" : EscapedText(value->ToText());
}

TEST(TypedCalcLengthTest, WritesTermsInUnitOrderWithTheirSigns) {
  TypedCalcLengthSlots terms;
  terms.Set(kUnitPixels, 10);
  terms.Set(kUnitPercentage, -5);
  terms.Set(kUnitEms, -2);
  TypedCalcLength* length = TypedCalcLength::Create(terms);
  // The first term keeps its sign; later negative terms are subtracted.
  EXPECT_EQ(TextOf(length), "calc((-5% - 2em) + 10px)");
  EXPECT_TRUE(length->ContainsPercent());

  const auto* value = static_cast<const NumericStyleValue*>(length->ToStyleValue());
  EXPECT_EQ(value->stored_unit(), kUnitCalculated);
  EXPECT_FALSE(value->calc()->non_negative());

  EXPECT_EQ(TypedCalcLength::Create(TypedCalcLengthSlots{})->ToStyleValue(), nullptr);
}

TEST(TypedCalcLengthTest, ReadsParsedCalculations) {
  struct Case {
    const char* body;
    const char* text;  // of the typed value written back; null: no typed value
  } cases[] = {
      {"10px + 5%", "calc(5% + 10px)"},
      {"(10px + 2em) * 3", "calc(6em + 30px)"},
      {"2 * (1em - 4px)", "calc(2em - 8px)"},
      {"(4vw + 2px) / 2", "calc(1px + 2vw)"},
      {"1em - (2px + 3em)", "calc(-2em - 2px)"},
      {"20deg + 1turn", nullptr},  // angles have no length terms
      {"3 * 4", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    TypedCalcLength* length = FromCalcText(c.body);
    if (c.text == nullptr) {
      EXPECT_EQ(length, nullptr);
      continue;
    }
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(TextOf(length), c.text);
  }
}

TEST(TypedCalcLengthTest, TermwiseArithmetic) {
  TypedCalcLengthSlots terms;
  terms.Set(kUnitPixels, 10);
  terms.Set(kUnitPercentage, 50);
  TypedCalcLength* base = TypedCalcLength::Create(terms);

  // A simple length in a unit not present yet adds its term.
  TypedCalcLength* with_em = base->Add(TypedSimpleLength::Create(2, kUnitEms));
  EXPECT_TRUE(with_em->slots().Has(kUnitEms));
  EXPECT_EQ(with_em->slots().Get(kUnitEms), 2);
  EXPECT_FALSE(base->slots().Has(kUnitEms));

  // Subtracting a term absent here gives it negated; terms present only here stay.
  TypedCalcLengthSlots other_terms;
  other_terms.Set(kUnitViewportWidth, 3);
  other_terms.Set(kUnitPixels, 4);
  TypedCalcLength* difference = base->Subtract(TypedCalcLength::Create(other_terms));
  EXPECT_EQ(difference->slots().Get(kUnitViewportWidth), -3);
  EXPECT_EQ(difference->slots().Get(kUnitPixels), 6);
  EXPECT_EQ(difference->slots().Get(kUnitPercentage), 50);

  // A term that sums to 0 stays present.
  TypedCalcLength* zero = base->Subtract(TypedSimpleLength::Create(10, kUnitPixels));
  EXPECT_TRUE(zero->slots().Has(kUnitPixels));
  EXPECT_EQ(TextOf(zero), "calc(50% + 0px)");

  // Products and quotients scale present terms only.
  TypedCalcLength* doubled = base->Multiply(2);
  EXPECT_EQ(doubled->slots().present, base->slots().present);
  EXPECT_EQ(doubled->slots().Get(kUnitPixels), 20);
  EXPECT_EQ(doubled->slots().Get(kUnitEms), 0);
  EXPECT_EQ(base->Divide(4)->slots().Get(kUnitPercentage), 12.5);
  EXPECT_TRUE(isinf(base->Divide(0)->slots().Get(kUnitPixels)));
}

TEST(TypedCalcLengthTest, FromSimpleLengthAndDictionary) {
  TypedCalcLength* one = TypedCalcLength::FromSimpleLength(*TypedSimpleLength::Create(7, kUnitChs));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->slots().present, 1u << 14);
  EXPECT_EQ(TypedCalcLength::FromLength(one)->slots().Get(kUnitChs), 7);

  std::optional<double> members[15];
  BindingErrorState empty;
  EXPECT_EQ(TypedCalcLength::FromDictionary(members, &empty), nullptr);
  EXPECT_EQ(empty.code(), kTypeErrorCode);

  // One member of value 0 is a valid dictionary with one present term.
  members[3] = 0;
  BindingErrorState errors;
  TypedCalcLength* zero = TypedCalcLength::FromDictionary(members, &errors);
  ASSERT_NE(zero, nullptr);
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(zero->slots().present, 1u << 3);
  EXPECT_STREQ(kTypedCalcLengthMemberNames[3], "px");
}

}  // namespace
}  // namespace engine
