/*
 * Checks the integer, hexadecimal and double conversions in both directions, mainly at the limits
 * of each type and on malformed text. The failing cases matter as much as the others, because
 * callers may use the value a parser leaves behind when it returns false. Most of them therefore
 * check both the result and the output. The double test also sets errno and checks what the parser
 * leaves in it.
 */
#include "base/text/number_conversion.h"

#include <errno.h>
#include <math.h>

#include <limits>

#include <gtest/gtest.h>

namespace base {
namespace {

// value is what the output must hold after the call, also when ok is false.
template <typename Int>
struct ParseCase {
  const char* text;
  Int value;
  bool ok;
};

// Pairs on either side of a limit show where overflow starts: 2147483647 parses, while 2147483648
// fails and leaves 2147483647. In "--1" the second '-' is not a digit, so 0 stays.
TEST(NumberConversionTest, ParseIntIsStrict) {
  const ParseCase<int32_t> kCases[] = {
      {"+12", 12, true},
      {" 12", 12, false},
      {"12 ", 12, false},
      {"12a", 12, false},
      {"", 0, false},
      {"-", 0, false},
      {"+", 0, false},
      {"0", 0, true},
      {"-0", 0, true},
      {"007", 7, true},
      {"2147483647", 2147483647, true},
      {"2147483648", 2147483647, false},
      {"99999999999", 2147483647, false},
      {"-2147483648", std::numeric_limits<int32_t>::min(), true},
      {"-2147483649", std::numeric_limits<int32_t>::min(), false},
      {"--1", 0, false},
      {"1.5", 1, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // No row expects -77, so a parser that left its output unwritten would be caught.
    int32_t value = -77;
    EXPECT_EQ(ParseInt(StringSpan(c.text), &value), c.ok);
    EXPECT_EQ(value, c.value);
    // The wide form follows the same rules.
    std::u16string wide(c.text, c.text + strlen(c.text));
    // Reset so that the wide parser cannot pass on the narrow one's result.
    value = -77;
    EXPECT_EQ(ParseInt(WideStringSpan(wide), &value), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

TEST(NumberConversionTest, ParseSixtyFourBitAndUnsigned) {
  uint64_t u64 = 5;
  // An unsigned parser refuses the '-' itself, whatever follows, and replaces the 5 with 0.
  EXPECT_FALSE(ParseUint64(StringSpan("-0"), &u64));
  EXPECT_EQ(u64, 0u);
  EXPECT_TRUE(ParseUint64(StringSpan("18446744073709551615"), &u64));
  EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());
  // One above the maximum: the first 19 digits equal the maximum divided by 10, and the last
  // digit, 6, exceeds the remainder 5.
  EXPECT_FALSE(ParseUint64(StringSpan("18446744073709551616"), &u64));
  EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());
  uint32_t u32 = 5;
  EXPECT_FALSE(ParseUint(StringSpan("-1"), &u32));
  EXPECT_EQ(u32, 0u);
  EXPECT_TRUE(ParseUint(StringSpan("4294967295"), &u32));
  EXPECT_EQ(u32, 4294967295u);
  int64_t i64 = 0;
  // This magnitude is one more than the int64_t maximum, so it parses only because negative digits
  // are subtracted.
  EXPECT_TRUE(ParseInt64(StringSpan("-9223372036854775808"), &i64));
  EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
  EXPECT_FALSE(ParseInt64(StringSpan("9223372036854775808"), &i64));
  EXPECT_EQ(i64, std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(ParseInt64(WideStringSpan(u"-42"), &i64));
  EXPECT_EQ(i64, -42);
}

// "0x80000000" fails while "-0x80000000" gives the minimum, as the sign comes from '-' and not
// from the top bit. "12z" leaves 1 * 16 + 2 = 18.
TEST(NumberConversionTest, ParseHex) {
  const ParseCase<int32_t> kCases[] = {
      {"0x7fffffff", 2147483647, true},
      {"0x80000000", 2147483647, false},
      {"-0x10", -16, true},
      {"0x", 0, false},
      {"0X1A", 26, true},
      {"ff", 255, true},
      {"-0x80000000", std::numeric_limits<int32_t>::min(), true},
      {"0xg", 0, false},
      {"12z", 18, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    int32_t value = -77;
    EXPECT_EQ(ParseHexInt(StringSpan(c.text), &value), c.ok);
    EXPECT_EQ(value, c.value);
  }
  uint32_t u32;
  EXPECT_TRUE(ParseHexUint(StringSpan("0xFFFFFFFF"), &u32));
  EXPECT_EQ(u32, 0xFFFFFFFFu);
  int64_t i64;
  EXPECT_TRUE(ParseHexInt64(StringSpan("-0x8000000000000000"), &i64));
  EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
  uint64_t u64;
  // Sixteen digits without a prefix fill all 64 bits.
  EXPECT_TRUE(ParseHexUint64(StringSpan("ffffffffffffffff"), &u64));
  EXPECT_EQ(u64, ~uint64_t{0});
}

TEST(NumberConversionTest, FormatsIntegers) {
  // The magnitude 2147483648 does not fit int32_t, so this fails if the value is negated in its
  // own type.
  EXPECT_EQ(IntToDecimalString(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(IntToDecimalString(0), "0");
  EXPECT_EQ(IntToDecimalWideString(-7), u"-7");
  EXPECT_EQ(UintToDecimalString(4294967295u), "4294967295");
  EXPECT_EQ(UintToDecimalWideString(10), u"10");
  EXPECT_EQ(Int64ToDecimalString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(Int64ToDecimalWideString(std::numeric_limits<int64_t>::max()), u"9223372036854775807");
  EXPECT_EQ(Uint64ToDecimalString(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
}

TEST(NumberConversionTest, HexBytes) {
  const uint8_t kBytes[] = {0x0A, 0xFF, 0x00, 0x7E};
  EXPECT_EQ(BytesToHexText(kBytes, sizeof(kBytes)), "0AFF007E");
  EXPECT_EQ(BytesToHexText(kBytes, 0), "");
  // The 1 already present must survive, since parsed bytes are appended.
  std::vector<uint8_t> bytes = {1};
  EXPECT_TRUE(ParseHexBytes(StringSpan("0aFF"), &bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0x0A, 0xFF}));
  bytes.clear();
  // Three digits fail before the first pair is read, so not even 0xab is appended.
  EXPECT_FALSE(ParseHexBytes(StringSpan("abc"), &bytes));
  EXPECT_FALSE(ParseHexBytes(StringSpan(""), &bytes));
  EXPECT_TRUE(bytes.empty());
  // The pair "0a" is stored before "ZZ" stops the loop, and "11" is never reached.
  EXPECT_FALSE(ParseHexBytes(StringSpan("0aZZ11"), &bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x0A}));
}

TEST(NumberConversionTest, Doubles) {
  double value = 0;
  EXPECT_TRUE(ParseDouble("1.5", &value));
  EXPECT_EQ(value, 1.5);
  EXPECT_FALSE(ParseDouble(" 1.5", &value));
  EXPECT_EQ(value, 1.5);
  EXPECT_FALSE(ParseDouble("1.5 ", &value));
  EXPECT_FALSE(ParseDouble("", &value));
  // The explicit length keeps the zero as a second character; the conversion ends after one, so
  // the text is not read completely.
  EXPECT_FALSE(ParseDouble(std::string("1\0", 2), &value));
  // ParseDouble clears errno while it works, so a nonzero value here shows that it is put back.
  errno = EINVAL;
  EXPECT_TRUE(ParseDouble("-2e3", &value));
  EXPECT_EQ(errno, EINVAL);  // The caller's errno is kept when nothing went out of range.
  EXPECT_FALSE(ParseDouble("1e999", &value));
  EXPECT_TRUE(isinf(value));
  EXPECT_EQ(errno, ERANGE);
  // The shortest form has no zero before the point.
  EXPECT_EQ(DoubleToDecimalString(0.1), ".1");
  EXPECT_EQ(DoubleToDecimalString(-1e300), "-1e+300");
}

}  // namespace
}  // namespace base
