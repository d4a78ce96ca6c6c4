/*
 * Checks how lengths convert into unit components, mix, clamp and turn back into Lengths or style
 * values. Conversions are examined slot by slot through Component, while the mixing tests go
 * through the fixture's Mix, which merges two converted values, interpolates them and builds a
 * Length. The fixture's style has a computed font size of 16, so em values have known pixel
 * results.
 */
#include "engine/animation/interpolation/length_mixing.h"

#include <string>

#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::LengthType;

// Takes the bare expression, without the calc( ) around it. The full value range lets negative
// terms through the parser.
const NumericStyleValue* Calc(const std::string& text) {
  StyleTokenizer tokens(StyleText(text));
  return NumericStyleValue::CreateCalculated(ParseCalcValue(tokens.Range(), kValueRangeAll));
}

const NumericStyleValue* Number(double value, int32_t unit) {
  return StyleValuePool::Instance().CreateNumeric(value, unit);
}

// Dereferences the list unchecked, so the value must have converted; hence the assertions before
// its use on doubtful input.
double Component(const ConvertedValue& value, int i) {
  return value.mix->AsList().Get(i).AsNumber().value();
}

// Owns one style per test and the conversion data made from it; the data is built after the font
// size is set, and the style is released at the end.
class LengthMixingTest : public testing::Test {
 protected:
  void SetUp() override {
    style_ = runtime_base::ComputedStyle::Create();
    style_->MutableFont()->font.computed_size = 16;
    data_ = LengthConversionData::Init(style_, nullptr, nullptr, 1);
  }
  void TearDown() override { runtime_base::ComputedStyle::Release(style_); }

  // start mixed towards end at `fraction`, as a Length.
  Length Mix(ConvertedValue start, ConvertedValue end, double fraction, int32_t range) {
    ConvertedPair pair = LengthMixing::MergeSingles(std::move(start), std::move(end));
    // The clone only provides a list of the right shape for Interpolate to write into; its
    // starting numbers do not matter.
    std::unique_ptr<MixValue> result = pair.start->Clone();
    // The fraction may lie outside 0 to 1: from 10 to 20 at -2 gives 10 - 2 * 10 = -10.
    pair.start->Interpolate(*pair.end, fraction, *result);
    return LengthMixing::CreateLength(*result, pair.fixed.get(), data_, range);
  }

  runtime_base::ComputedStyle* style_ = nullptr;
  LengthConversionData data_;
};

TEST_F(LengthMixingTest, ConvertsUnitsIntoComponents) {
  ConvertedValue sum = LengthMixing::ConvertNumeric(*Calc("10px + 2em"));
  ASSERT_TRUE(sum);
  EXPECT_EQ(Component(sum, 0), 10);
  EXPECT_EQ(Component(sum, 2), 2);
  EXPECT_EQ(sum.fixed, nullptr);

  ConvertedValue half = LengthMixing::ConvertNumeric(*Number(50, kUnitPercentage));
  EXPECT_EQ(Component(half, 1), 50);
  EXPECT_NE(half.fixed, nullptr);
  // Pointer equality shows that a single marker is shared, not merely one of the same kind.
  EXPECT_EQ(half.fixed.get(), LengthMixing::PercentMarker(true).get());

  ConvertedValue inch = LengthMixing::ConvertNumeric(*Number(1, kUnitInches));
  EXPECT_EQ(Component(inch, 0), ConversionFactorToCanonicalUnit(kUnitInches));

  // A calculation's products, quotients and differences scale their terms.
  ConvertedValue scaled = LengthMixing::ConvertNumeric(*Calc("(10px - 4vw) * 2 + 50% / 5"));
  ASSERT_TRUE(scaled);
  // The factor 2 reaches both terms in the parentheses: 10 * 2 = 20 and -4 * 2 = -8. The quotient
  // is scaled by itself, 50 / 5 = 10.
  EXPECT_EQ(Component(scaled, 0), 20);
  EXPECT_EQ(Component(scaled, 6), -8);
  EXPECT_EQ(Component(scaled, 1), 10);

  // Not lengths: numbers, angles, keywords.
  EXPECT_FALSE(LengthMixing::ConvertNumeric(*Number(3, kUnitNumber)));
  EXPECT_FALSE(LengthMixing::ConvertNumeric(*Number(3, kUnitDegrees)));
  // The inherit keyword is not a numeric value at all and is turned away by the class test, before
  // any unit is looked at.
  EXPECT_FALSE(LengthMixing::ConvertNumeric(*StyleValuePool::Instance().inherit_value()));
}

// Runs each length type at zoom 2, so that pixels halve while percentages stay as they are.
TEST_F(LengthMixingTest, OnlyPercentFixedAndCalculatedLengthsConvert) {
  struct Case {
    Length length;
    bool converts;
    double pixels, percent;
    bool marked;
  } cases[] = {
      {Length::Fixed(12), true, 6, 0, false},  // zoom 2 unzooms the pixels
      {Length::Percent(30), true, 0, 30, true},
      {Length::Calculated(8, 25, false), true, 4, 25, true},
      {Length::None(), false, 0, 0, false},
      {Length::Auto(), false, 0, 0, false},
      {Length(LengthType::kFitContent), false, 0, 0, false},
  };
  for (const Case& c : cases) {
    ConvertedValue value = LengthMixing::ConvertLength(c.length, 2);
    // Stops the test on a mismatch, because reading components of an empty value would dereference
    // null.
    ASSERT_EQ(static_cast<bool>(value), c.converts) << static_cast<int>(c.length.type());
    if (!c.converts) continue;
    EXPECT_EQ(Component(value, 0), c.pixels);
    EXPECT_EQ(Component(value, 1), c.percent);
    EXPECT_EQ(value.fixed != nullptr, c.marked);
  }
}

// Each case ends in a different result type, depending on which parts are left after mixing.
TEST_F(LengthMixingTest, MixedLengthsBecomeFixedPercentOrCalculated) {
  Length calculated =
      Mix(LengthMixing::ConvertLength(Length::Fixed(10), 1), LengthMixing::CreatePercent(50), 0.5,
          kValueRangeAll);
  ASSERT_EQ(calculated.type(), LengthType::kCalculated);
  // Both parts move halfway on their own: 10px towards 0 gives 5, and 0% towards 50 gives 25.
  EXPECT_EQ(calculated.Calculation().pixels, 5);
  EXPECT_EQ(calculated.Calculation().percent, 25);

  Length percent =
      Mix(LengthMixing::ConvertLength(Length::Fixed(0), 1), LengthMixing::CreatePercent(50), 0.5,
          kValueRangeAll);
  // With no pixels left, the result is a plain percentage rather than a calculation with a zero in
  // it.
  EXPECT_EQ(percent, Length::Percent(25));

  // A percentage mixed to 0% keeps the percent type through its marker.
  Length zero_percent =
      Mix(LengthMixing::CreatePercent(0), LengthMixing::CreatePercent(0), 0.5, kValueRangeAll);
  EXPECT_EQ(zero_percent, Length::Percent(0));

  // Font-relative components convert through the style: 1em is 16px here.
  Length ems = Mix(LengthMixing::ConvertNumeric(*Number(1, kUnitEms)),
                   LengthMixing::ConvertLength(Length::Fixed(0), 1), 0, kValueRangeAll);
  EXPECT_EQ(ems, Length::Fixed(16));
}

// The -2 rows extrapolate 10 to 20 down to -10, which the non-negative range raises to 0. The
// 1e300 rows exceed what a float can hold and must end at its limits instead of infinity.
TEST_F(LengthMixingTest, NonNegativeRangesClampAndHugeValuesStayFinite) {
  struct Case {
    double from, to, fraction;
    int32_t range;
    Length expected;
  } cases[] = {
      {10, 20, -2, kValueRangeNonNegative, Length::Fixed(0)},
      {10, 20, -2, kValueRangeAll, Length::Fixed(-10)},
      {0, 1e300, 1, kValueRangeAll, Length::Fixed(std::numeric_limits<float>::max())},
      {0, -1e300, 1, kValueRangeAll, Length::Fixed(-std::numeric_limits<float>::max())},
  };
  for (const Case& c : cases) {
    // The null marker states that no percentage takes part, so the results stay fixed lengths.
    Length result = Mix({LengthMixing::CreatePixels(c.from), nullptr},
                        {LengthMixing::CreatePixels(c.to), nullptr}, c.fraction, c.range);
    EXPECT_EQ(result, c.expected) << c.from << " -> " << c.to << " at " << c.fraction;
  }
  Length negative_percent = Mix(LengthMixing::CreatePercent(10), LengthMixing::CreatePercent(20),
                                -2, kValueRangeNonNegative);
  // 10% - 2 * 10% is -10%, raised to 0 with the percent type kept.
  EXPECT_EQ(negative_percent, Length::Percent(0));
  Length clamped_calc = Mix(LengthMixing::ConvertLength(Length::Fixed(10), 1),
                            LengthMixing::CreatePercent(50), 0.5, kValueRangeNonNegative);
  ASSERT_TRUE(clamped_calc.IsCalculated());
  // A calculation is not clamped when it is made; it carries the flag instead.
  EXPECT_TRUE(clamped_calc.Calculation().non_negative);
}

TEST_F(LengthMixingTest, SubtractFromFullAndEndEdgePositions) {
  ConvertedValue ten = LengthMixing::ConvertLength(Length::Fixed(10), 1);
  LengthMixing::SubtractFromFull(ten);
  EXPECT_EQ(Component(ten, 0), -10);
  EXPECT_EQ(Component(ten, 1), 100);
  // The marker appears although the input was a pure pixel length, since the result now contains a
  // percentage.
  EXPECT_NE(ten.fixed, nullptr);

  // "right 10px" is 100% - 10px; mixing it with "left" (0%) mixes both parts separately.
  const StyleValue* right_ten = StyleValuePair::Create(
      StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordPositionRight), Number(10, kUnitPixels),
      0);
  ConvertedValue end = ConvertPositionComponent(*right_ten);
  ASSERT_TRUE(end);
  EXPECT_EQ(Component(end, 0), -10);
  EXPECT_EQ(Component(end, 1), 100);
  ConvertedValue start =
      ConvertPositionComponent(*StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordPositionLeft));
  Length mixed = Mix(std::move(start), std::move(end), 0.5, kValueRangeAll);
  ASSERT_TRUE(mixed.IsCalculated());
  // Halfway between 0% and 100% - 10px: -10 / 2 = -5 pixels and 100 / 2 = 50 percent.
  EXPECT_EQ(mixed.Calculation().pixels, -5);
  EXPECT_EQ(mixed.Calculation().percent, 50);

  EXPECT_EQ(Component(ConvertPositionComponent(
                          *StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordPositionCenter)),
                      1),
            50);
  // An identifier that is not accepted as a position gives an empty value.
  EXPECT_FALSE(ConvertPositionComponent(*StyleValuePool::Instance().GetIdentifierStyleValue(261)));
}

// The two zero cases differ only in their marker: without it the empty sum is written as 0px, with
// it as 0%. A single remaining term is written plainly, and calc() appears only from two terms on.
TEST_F(LengthMixingTest, StyleValuesOfMixedComponents) {
  struct Case {
    ConvertedValue value;
    const char* text;
  };
  Case cases[] = {
      {{LengthMixing::CreateNeutral(), nullptr}, "0px"},
      {LengthMixing::ConvertNumeric(*Number(3, kUnitEms)), "3em"},
      {LengthMixing::CreatePercent(0), "0%"},
      {LengthMixing::ConvertNumeric(*Calc("10px + 2em")), "calc(10px + 2em)"},
  };
  for (const Case& c : cases) {
    const NumericStyleValue* value =
        LengthMixing::CreateStyleValue(*c.value.mix, c.value.fixed.get());
    EXPECT_EQ(EscapeForDumpText(value->ToText()), c.text);
  }
}

}  // namespace
}  // namespace engine
