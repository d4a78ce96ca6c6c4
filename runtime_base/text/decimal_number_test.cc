#include "runtime_base/text/decimal_number.h"

#include <math.h>

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(DecimalNumberTest, TextGivesClassesAndExactValues) {
  struct Case {
    const char* text;
    DecimalNumber::Class number_class;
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
  EXPECT_FALSE(nan < DecimalNumber(0));
  EXPECT_FALSE(nan > DecimalNumber(0));
  EXPECT_FALSE(nan == nan);
}

}  // namespace
}  // namespace runtime_base
