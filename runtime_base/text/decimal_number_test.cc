/*
 * Checks DecimalNumber mainly through its text forms: inputs are parsed with FromText, put through
 * an operation, and compared as strings or classes. The arithmetic tests build most operands from
 * text, so a parsing fault can surface there too. Comparing strings rather than doubles keeps a
 * wrong last digit visible, since 18 digits are more than a double can tell apart.
 */
#include "runtime_base/text/decimal_number.h"

#include <math.h>

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(DecimalNumberTest, TextGivesClassesAndExactValues) {
  struct Case {
    const char* text;
    DecimalNumber::Class number_class;
    // The ToString form, which exposes the normalised parts: 120 is held as 12 x 10^1 and prints
    // as 12e1, while 1.25E+2 becomes 125 x 10^0 and prints without an exponent.
    const char* shown;
  } cases[] = {
      {"0", DecimalNumber::kZero, "0"},
      {"-0.00", DecimalNumber::kZero, "0"},
      {"120", DecimalNumber::kFinite, "12e1"},
      {"0.05", DecimalNumber::kFinite, "5e-2"},
      {"+1.25E+2", DecimalNumber::kFinite, "125"},
      {"1e1001", DecimalNumber::kInfinity, "Infinity"},
      {"-1e1001", DecimalNumber::kInfinity, "-Infinity"},
      {"1e-1001", DecimalNumber::kZero, "0"},
      {"", DecimalNumber::kNotANumber, "NaN"},
      {".", DecimalNumber::kNotANumber, "NaN"},
      {"1e", DecimalNumber::kNotANumber, "NaN"},
      {"1 ", DecimalNumber::kNotANumber, "NaN"},
      {"--1", DecimalNumber::kNotANumber, "NaN"},
  };
  for (const Case& c : cases) {
    DecimalNumber value = DecimalNumber::FromText(c.text);
    EXPECT_EQ(value.number_class(), c.number_class) << c.text;
    EXPECT_EQ(value.ToString(), c.shown) << c.text;
  }
  EXPECT_EQ(DecimalNumber::FromText(u"-7.5").ToString(), "-75e-1");
  EXPECT_EQ(DecimalNumber::FromText("0.1").ToDouble(), 0.1);
  EXPECT_EQ(DecimalNumber::FromDouble(0.1).ToString(), "1e-1");
  EXPECT_EQ(DecimalNumber::FromDouble(-INFINITY).ToString(), "-Infinity");
  EXPECT_EQ(DecimalNumber::FromDouble(NAN).number_class(), DecimalNumber::kNotANumber);
  EXPECT_EQ(DecimalNumber(-300).ToString(), "-3e2");
}

TEST(DecimalNumberTest, ComparisonOrdersSignsMagnitudesAndInfinities) {
  // Each entry is less than the next.
  const char* ascending[] = {"-1e1001", "-10", "-9.99", "-1e-5", "0",
                             "1e-5",    "0.5", "0.51",  "5",     "1e1001"};
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    DecimalNumber a = DecimalNumber::FromText(ascending[i]);
    DecimalNumber b = DecimalNumber::FromText(ascending[i + 1]);
    EXPECT_TRUE(a < b) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_TRUE(b > a) << ascending[i + 1] << " > " << ascending[i];
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(-b < -a);
  }
  EXPECT_TRUE(DecimalNumber::FromText("-0") == DecimalNumber(0));
  EXPECT_TRUE(DecimalNumber::FromText("1.50") == DecimalNumber::FromText("15e-1"));
  DecimalNumber nan = DecimalNumber::FromText("x");
  // Compare gives 2 for a not-a-number operand, which fails the < 0, == 1 and == 0 checks behind
  // these operators, so even nan == nan is false.
  EXPECT_FALSE(nan < DecimalNumber(0));
  EXPECT_FALSE(nan > DecimalNumber(0));
  EXPECT_FALSE(nan == nan);
}

}  // namespace
}  // namespace runtime_base

namespace runtime_base {
namespace {

DecimalNumber D(const char* text) { return DecimalNumber::FromText(text); }

// 10^17 already fills all 18 digits, so adding 0.5 makes an exact tie: a last digit of 0 is even
// and stays, a last digit of 1 goes up to 2. Subtracting 0.50000000001 leaves 17 integer digits,
// which frees one place for the fraction, and .49999999999 rounds to .5.
TEST(DecimalNumberArithmeticTest, ResultsAreExactDecimals) {
  struct Case {
    const char* a;
    char op;
    const char* b;
    const char* result;  // ToPlainText
  } cases[] = {
      {"0.1", '+', "0.2", "0.3"},
      {"3", '-', "-100", "103"},
      {"-100", '+', "102", "2"},
      {"1.5", '-', "1.5", "0"},
      {"0.1", '*', "3", "0.3"},
      {"103", '/', "3", "34.3333333333333333"},
      {"1", '/', "8", "0.125"},
      {"-7", '/', "2", "-3.5"},
      {"1e20", '+', "1", "100000000000000000000"},
      // The 19th digit is rounded half to even, and a dropped tail below it breaks the tie.
      {"100000000000000000", '+', "0.5", "100000000000000000"},
      {"100000000000000001", '+', "0.5", "100000000000000002"},
      {"100000000000000000", '+', "0.50000000001", "100000000000000001"},
      {"100000000000000000", '-', "0.50000000001", "99999999999999999.5"},
      {"1e30", '-', "1e-30", "1e+30"},
      {"999999999999999999", '+', "1", "1000000000000000000"},
      {"2e-7", '*', "1", "2e-7"},
      {"0.000001", '*', "1", "0.000001"},
      {"1e21", '*', "1.5", "1.5e+21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + c.b);
    DecimalNumber a = D(c.a), b = D(c.b);
    // An operator character other than +, - and * falls through to division.
    DecimalNumber result = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a / b;
    EXPECT_EQ(result.ToPlainText(), c.result);
  }
}

TEST(DecimalNumberArithmeticTest, NonFiniteClassesFollowFloatingPointRules) {
  DecimalNumber inf = DecimalNumber::FromDouble(INFINITY);
  DecimalNumber nan = DecimalNumber::FromDouble(NAN);
  EXPECT_EQ((inf - inf).number_class(), DecimalNumber::kNotANumber);
  EXPECT_EQ((inf * DecimalNumber()).number_class(), DecimalNumber::kNotANumber);
  EXPECT_EQ((DecimalNumber() / DecimalNumber()).number_class(), DecimalNumber::kNotANumber);
  EXPECT_EQ((nan + DecimalNumber(1)).number_class(), DecimalNumber::kNotANumber);
  EXPECT_EQ((DecimalNumber(-1) / DecimalNumber()).ToPlainText(), "-Infinity");
  EXPECT_EQ((DecimalNumber(3) / inf).number_class(), DecimalNumber::kZero);
  // The exact results, 9e1001 and 1e-1001, lie just past the exponent range, so they become
  // infinity and zero as out-of-range text does.
  EXPECT_EQ((D("9e1000") * D("10")).number_class(), DecimalNumber::kInfinity);
  EXPECT_EQ((D("1e-1000") / D("10")).number_class(), DecimalNumber::kZero);
  EXPECT_EQ(DecimalNumber(5).Remainder(DecimalNumber()).number_class(), DecimalNumber::kNotANumber);
}

TEST(DecimalNumberArithmeticTest, IntegerRoundingAndRemainders) {
  // 2.5 and -2.5 pin down Round's halves away from zero (3 and -3), unlike the half-to-even rule
  // of the arithmetic. The ceiling of -0.7 must show as 0, without a minus sign.
  struct Case {
    const char* value;
    const char* floor;
    const char* ceiling;
    const char* round;
  } cases[] = {
      {"34.333", "34", "35", "34"}, {"-34.333", "-35", "-34", "-34"}, {"2.5", "2", "3", "3"},
      {"-2.5", "-3", "-2", "-3"},   {"0.001", "0", "1", "0"},         {"-0.7", "-1", "0", "-1"},
      {"120", "120", "120", "120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(D(c.value).Floor().ToPlainText(), c.floor);
    EXPECT_EQ(D(c.value).Ceiling().ToPlainText(), c.ceiling);
    EXPECT_EQ(D(c.value).Round().ToPlainText(), c.round);
  }
  EXPECT_EQ(D("103").Remainder(D("3")).ToPlainText(), "1");
  // -7.5 / 2 is -3.75, truncated to -3, and -7.5 - 2 x -3 leaves -1.5.
  EXPECT_EQ(D("-7.5").Remainder(D("2")).ToPlainText(), "-1.5");
  // With doubles, fmod(0.3, 0.1) is just under 0.1 because neither operand is exact; here the
  // quotient is exactly 3 and nothing is left.
  EXPECT_TRUE(D("0.3").Remainder(D("0.1")).IsZero());
  EXPECT_TRUE(D("5e-1").IsZero() == false && D("12e1").IsInteger() && !D("1.5").IsInteger());
  EXPECT_TRUE(D("2") >= D("2.0") && D("2") <= D("2") && !(D("NaN") <= D("1")));
}

}  // namespace
}  // namespace runtime_base
