/*
 * Checks the decimal reader and the shortest writer against three kinds of reference: fixed
 * tables, the C library's strtod and printf, and the big-integer routines in base::internal. Most
 * doubles are compared by bit pattern, through two small helpers that turn a double into its bits
 * and back. The random tests use constant seeds, so a failure comes back with the same values, and
 * many assertions stream the text or bits that failed. Digit strings obtained along the way are
 * handed back to the free lists before the next one is requested.
 */
#include "base/text/double_conversion.h"

#include <errno.h>
#include <fenv.h>
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/internal/exact_double_conversion.h"

namespace base {
namespace {

// Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself, neither of which == does.
uint64_t Bits(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Accepts any pattern, infinities and NaNs included, so callers that pass random bits filter with
// isfinite. FromBits(1) is the smallest subnormal, about 4.9e-324.
double FromBits(uint64_t bits) {
  double value;
  memcpy(&value, &bits, sizeof(value));
  return value;
}

// The returned pointer is the local buffer, so the text is copied into the std::string before the
// buffer goes out of scope.
std::string Shortest(double value) {
  char buffer[kShortestDoubleBufferSize];
  return FormatDoubleShortest(buffer, value);
}

struct ReadCase {
  const char* text;
  double value;
  int end_offset;  // Where the parsed prefix ends, from the start of the text.
  // Also true for subnormal results: "4.9e-324" reads as a non-zero double and still reports the
  // range error.
  bool range_error;
};

TEST(StringToDoubleTest, ReadsPrefixesAndReportsRange) {
  // An exponent without digits is left unread, so "1e+" ends at offset 1, and "INFINITE" stops
  // after "inf". 9007199254740993 is 2^53 + 1, midway between ...992 and ...994, and goes to the
  // even significand, ...992; for ...995 the even neighbour is the upper one, ...996. Values match
  // by bits, so a lone "-" must give +0.
  const ReadCase kCases[] = {
      {"  -1.5e3x", -1500.0, 8, false},
      {"1e", 1.0, 1, false},
      {"1e+", 1.0, 1, false},
      {"+", 0.0, 0, false},
      {"-", 0.0, 0, false},
      {".", 0.0, 0, false},
      {"", 0.0, 0, false},
      {"abc", 0.0, 0, false},
      {".5", 0.5, 2, false},
      {"5.", 5.0, 2, false},
      {"0.1", 0.1, 3, false},
      {"00012.50000", 12.5, 11, false},
      {"1E2", 100.0, 3, false},
      {"\t\n\v\f\r 7", 7.0, 7, false},
      {"0x10", 0.0, 1, false},  // Hexadecimal floating point is not read.
      {"1e400", INFINITY, 5, true},
      {"-1e400", -INFINITY, 6, true},
      {"1e-400", 0.0, 6, true},
      {"4.9e-324", FromBits(1), 8, true},
      {"2.2250738585072011e-308", FromBits(0x000FFFFFFFFFFFFFull), 23, true},
      {"2.2250738585072014e-308", DBL_MIN, 23, false},
      {"0e99999", 0.0, 7, false},
      {"1e0000000000000000000000000005", 1e5, 30, false},
      {"1e123456789", INFINITY, 11, true},
      {"1e-123456789", 0.0, 12, true},
      {"1.7976931348623157e308", DBL_MAX, 22, false},
      {"1.7976931348623158e308", DBL_MAX, 22, false},
      {"1.7976931348623159e308", INFINITY, 22, true},
      {"9007199254740993", 9007199254740992.0, 16, false},  // Halfway: ties to even.
      {"9007199254740995", 9007199254740996.0, 16, false},
      {"123456789012345678901234567890", 1.2345678901234568e29, 30, false},
      {"inf", INFINITY, 3, false},
      {"-Infinity", -INFINITY, 9, false},
      {"INFINITE", INFINITY, 3, false},
  };
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.text);
    // Without this reset, ERANGE left by one row would make the next row look out of range.
    errno = 0;
    const char* end = nullptr;
    double value = StringToDouble(c.text, &end);
    EXPECT_EQ(Bits(value), Bits(c.value)) << value;
    EXPECT_EQ(end - c.text, c.end_offset);
    EXPECT_EQ(errno == ERANGE, c.range_error);
  }
}

TEST(StringToDoubleTest, ReadsNanWithPayload) {
  const char* end;
  double plain = StringToDouble("nan", &end);
  EXPECT_TRUE(isnan(plain));
  EXPECT_EQ(*end, '\0');
  double negative = StringToDouble("-NaN", &end);
  EXPECT_TRUE(isnan(negative));
  EXPECT_TRUE(signbit(negative));
  const char* text = "nan(12ab)x";
  double payload = StringToDouble(text, &end);
  // The hex digits fill the low fraction bits under exponent 0x7FF. The expected pattern has bit
  // 51, the quiet bit, clear, so the payload is taken exactly as written.
  EXPECT_EQ(Bits(payload), 0x7FF00000000012ABull);
  EXPECT_EQ(end - text, 9);
  text = "nan(zz)";
  StringToDouble(text, &end);
  EXPECT_EQ(end - text, 3);  // Not a payload: the word alone.
}

TEST(StringToDoubleTest, LongInputsRoundCorrectly) {
  // 60 significant digits, and a tie broken only by a digit far past the limit kept in full.
  std::string sixty = "1.23456789012345678901234567890123456789012345678901234567890";
  EXPECT_EQ(Bits(StringToDouble(sixty.c_str(), nullptr)), Bits(strtod(sixty.c_str(), nullptr)));
  std::string halfway = "9007199254740993";  // Exactly between two doubles.
  // The last digit lies 2001 places after the point, yet it lifts the value above the midpoint, so
  // the result is ...994 and not the even ...992.
  std::string just_above = halfway + "." + std::string(2000, '0') + "1";
  EXPECT_EQ(StringToDouble(halfway.c_str(), nullptr), 9007199254740992.0);
  EXPECT_EQ(StringToDouble(just_above.c_str(), nullptr), 9007199254740994.0);
  // The digit 1 stands at 10^-5001, and e5010 brings it to 10^9. Neither the run of zeros nor the
  // exponent may be judged out of range alone.
  std::string leading_zeros = "0." + std::string(5000, '0') + "1e5010";
  EXPECT_EQ(StringToDouble(leading_zeros.c_str(), nullptr), 1e9);
}

TEST(StringToDoubleTest, MatchesCorrectlyRoundedReadingOfRandomDecimals) {
  std::mt19937_64 random(20240501);
  char text[64];
  for (int i = 0; i < 200000; ++i) {
    int digits = 1 + static_cast<int>(random() % 25);
    // Exponents run from -340 to 319, so with 1 to 25 digits the texts cover overflow, underflow
    // and subnormals, as well as more digits than a 19-digit significand holds.
    int exponent = static_cast<int>(random() % 660) - 340;
    int at = 0;
    for (int d = 0; d < digits; ++d) text[at++] = static_cast<char>('0' + random() % 10);
    snprintf(text + at, sizeof(text) - at, "e%d", exponent);
    ASSERT_EQ(Bits(StringToDouble(text, nullptr)), Bits(strtod(text, nullptr))) << text;
  }
}

TEST(StringToDoubleTest, SlowPathUnderOtherRoundingModes) {
  // The reading does not depend on the processor's rounding mode: it still reads to nearest.
  ASSERT_EQ(fesetround(FE_UPWARD), 0);
  double value = StringToDouble("0.1", nullptr);
  // The mode is restored before the comparison, so nothing after the reading rounds upward.
  fesetround(FE_TONEAREST);
  EXPECT_EQ(value, 0.1);
}

TEST(DoubleToStringTest, GivesDigitsPointAndSign) {
  int point;
  int sign;
  char* end;
  char* digits = DoubleToString(-1.25, &point, &sign, &end);
  EXPECT_STREQ(digits, "125");
  // The digits are read as 0.125 x 10^1, which makes the point 1 for 1.25.
  EXPECT_EQ(point, 1);
  EXPECT_EQ(sign, 1);
  EXPECT_EQ(end, digits + 3);
  FreeDigitString(digits);
  digits = DoubleToString(-0.0, &point, &sign, &end);
  EXPECT_STREQ(digits, "0");
  EXPECT_EQ(point, 1);
  EXPECT_EQ(sign, 1);
  FreeDigitString(digits);
  digits = DoubleToString(INFINITY, &point, &sign, nullptr);
  EXPECT_STREQ(digits, "Infinity");
  EXPECT_EQ(point, 9999);
  // The words for infinity and NaN come from DoubleToString like any digits and are given back the
  // same way.
  FreeDigitString(digits);
  digits = DoubleToString(-NAN, &point, &sign, nullptr);
  EXPECT_STREQ(digits, "NaN");
  EXPECT_EQ(point, 9999);
  EXPECT_EQ(sign, 1);
  FreeDigitString(digits);
}

TEST(FormatDoubleShortestTest, Layouts) {
  // The rows sit on both sides of each switch of form. 1e-4 has three zeros after the point and
  // stays plain, while 1e-5 has four and takes an exponent; 100000 has five zeros after its digit
  // and stays plain, while 1e6 has six. The literal 9007199254740993.0 is already rounded to
  // ...992 before it is formatted.
  const struct {
    double value;
    const char* text;
  } kCases[] = {
      {0.1, ".1"},
      {-0.0, "-0"},
      {0.0, "0"},
      {250, "250"},
      {1e21, "1e+21"},
      {1e-7, "1e-07"},
      {1.5e-7, "1.5e-07"},
      {1.5, "1.5"},
      {-1e-4, "-.0001"},
      {1e-5, "1e-05"},
      {0.001, ".001"},
      {100000, "100000"},
      {1e6, "1e+06"},
      {123456, "123456"},
      {1.25, "1.25"},
      {5e-324, "5e-324"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {-DBL_MIN, "-2.2250738585072014e-308"},
      {1e23, "1e+23"},
      {9007199254740993.0, "9007199254740992"},
      {INFINITY, "Infinity"},
      {-INFINITY, "-Infinity"},
      {NAN, "NaN"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Shortest(c.value), c.text);
  }
}

// The smallest precision at which the C library's correctly rounded output reads back.
int PrintfShortestLength(double value) {
  char text[64];
  for (int precision = 1; precision <= 17; ++precision) {
    // %e prints one digit before the point, so precision - 1 fraction digits give `precision`
    // significant digits.
    snprintf(text, sizeof(text), "%.*e", precision - 1, value);
    if (strtod(text, nullptr) == value) return precision;
  }
  // Seventeen significant digits identify every finite double, so finite values return from inside
  // the loop.
  return 17;
}

TEST(FormatDoubleShortestTest, MillionRandomDoublesRoundTrip) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 1000000; ++i) {
    double value = FromBits(random());
    // About one random pattern in 2048 has exponent 0x7FF, an infinity or a NaN, and is skipped.
    if (!isfinite(value)) continue;
    std::string text = Shortest(value);
    const char* end;
    double back = StringToDouble(text.c_str(), &end);
    ASSERT_EQ(Bits(back), Bits(value)) << text;
    ASSERT_EQ(*end, '\0') << text;
    // The length search may print and read a value up to 17 times, so it runs on one value in
    // fifty.
    if (i % 50 == 0) {
      int point;
      int sign;
      char* digits_end;
      char* digits = DoubleToString(value, &point, &sign, &digits_end);
      // An upper bound, not an equality: printf tries just the nearest decimal of each length.
      // Below a power of two the rounding interval is half as wide as above it, so a farther
      // decimal with fewer digits may read back.
      ASSERT_LE(digits_end - digits, PrintfShortestLength(value)) << text;
      FreeDigitString(digits);
    }
  }
}

// The interval method must give exactly the digits of the exact big-integer generation, over all
// bit patterns: random ones, subnormals, and significands with few bits set (where ties and
// trailing zeros decide).
TEST(DoubleToStringTest, MillionRandomDoublesGiveTheExactDigits) {
  std::mt19937_64 random(20250101);
  for (int i = 0; i < 1000000; ++i) {
    uint64_t bits = random() & ~0x8000000000000000ull;
    // Clearing the exponent field leaves a subnormal, or zero, which is skipped below.
    if (i % 4 == 1) bits &= 0x000FFFFFFFFFFFFFull;
    // Keeps the exponent and at most eight fraction bits, the top four and the bottom four,
    // thinned further by a fresh random mask.
    if (i % 4 == 2) bits &= 0x7FF0000000000000ull | (random() & 0x000F00000000000Full);
    const double value = FromBits(bits);
    if (!isfinite(value) || value == 0) continue;
    char expected[kShortestDoubleBufferSize];
    int expected_point;
    internal::ShortestDigitsExact(value, expected, &expected_point);
    int point;
    int sign;
    char* end;
    char* digits = DoubleToString(value, &point, &sign, &end);
    ASSERT_STREQ(digits, expected) << bits;
    ASSERT_EQ(point, expected_point) << bits;
    FreeDigitString(digits);
  }
}

// Texts on, just below and just above the midpoints between neighbouring doubles, to ever more
// digits: the cases the 19-digit reading must leave to the exact comparison.
TEST(StringToDoubleTest, MidpointsReadAsTheExactPathReadsThem) {
  std::mt19937_64 random(99);
  char text[128];
  for (int i = 0; i < 20000; ++i) {
    // The mask clears the sign and the lowest exponent bit, so the exponent field is at most 0x7FE
    // and the value is finite.
    uint64_t bits = random() & 0x7FEFFFFFFFFFFFFFull;
    // Every third value keeps its fraction but an exponent field of at most 60, which puts it
    // among the subnormals and the smallest normals.
    if (i % 3 == 0) bits &= 0x000FFFFFFFFFFFFFull | ((1 + random() % 60) << 52);
    const double value = FromBits(bits);
    // The midpoint needs one significand bit more than a double has, so it is exact where long
    // double is wider, as with the 64-bit significand on x86.
    const long double midpoint =
        (static_cast<long double>(value) + static_cast<long double>(nextafter(value, INFINITY))) /
        2;
    // Precision 18 prints 19 significant digits; from 19 on, digits are left over for the exact
    // comparison to weigh.
    for (int precision : {15, 16, 17, 18, 19, 20, 25, 40}) {
      snprintf(text, sizeof(text), "%.*Le", precision, midpoint);
      ASSERT_EQ(Bits(StringToDouble(text, nullptr)),
                Bits(internal::StringToDoubleExact(text, nullptr)))
          << text;
    }
  }
}

TEST(FormatDoubleShortestTest, OrdinaryMagnitudesGiveTheNearestShortestDigits) {
  // Doubles of ordinary size take a 128-bit path; their digits must be the correctly rounded ones
  // of the shortest length that reads back, as the C library prints them.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> exponent(-25.0, 25.0);
  char printed[64];
  for (int i = 0; i < 200000; ++i) {
    double value = pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
    // Some values cut to six decimals (only where the scaled value fits a 64-bit integer).
    if (i % 4 == 0 && fabs(value) < 9e12) {
      // 9e12 x 1e6 is 9e18, below 2^63 (about 9.22e18). The cast drops the rest, so 12.3456789
      // becomes 12.345678. A magnitude under 1e-6 becomes 0, which both sides give as digit 0 with
      // point 1.
      value = static_cast<double>(static_cast<int64_t>(value * 1e6)) / 1e6;
    }
    int point;
    int sign;
    char* end;
    char* digits = DoubleToString(value, &point, &sign, &end);
    int n = static_cast<int>(end - digits);
    ASSERT_EQ(n, PrintfShortestLength(value)) << value;
    snprintf(printed, sizeof(printed), "%.*e", n - 1, fabs(value));
    std::string expected(1, printed[0]);
    // Skips the first digit and the '.'. With n == 1 printf writes no '.', as in "5e-07", and the
    // scan would start beyond the 'e', hence the test of n.
    for (const char* p = printed + 2; n > 1 && *p != 'e'; ++p) expected += *p;
    while (expected.size() > 1 && expected.back() == '0') expected.pop_back();
    ASSERT_EQ(std::string(digits), expected) << value;
    // printf puts the point after the first digit and DoubleToString before it, hence the + 1:
    // 1.25 prints with e+00 and has point 1.
    ASSERT_EQ(point, atoi(strchr(printed, 'e') + 1) + 1) << value;
    FreeDigitString(digits);
  }
}

TEST(FormatDoubleShortestTest, BoundariesRoundTrip) {
  std::vector<double> values = {DBL_MIN, DBL_MAX, FromBits(1), FromBits(0x000FFFFFFFFFFFFFull)};
  // Runs from the smallest subnormal, 2^-1074, to 2^1023. The spacing of doubles changes at normal
  // powers of two, so the interval that reads back is lopsided there.
  for (int e = -1074; e <= 1023; ++e) values.push_back(ldexp(1.0, e));
  for (int e = -325; e <= 308; ++e) values.push_back(pow(10.0, e));
  for (double value : values) {
    for (double v : {value, nextafter(value, 0.0), nextafter(value, INFINITY)}) {
      // The neighbour above DBL_MAX is infinity and is skipped.
      if (!isfinite(v)) continue;
      std::string text = Shortest(v);
      ASSERT_EQ(Bits(StringToDouble(text.c_str(), nullptr)), Bits(v)) << text;
    }
  }
  EXPECT_EQ(Shortest(ldexp(1.0, 1023)), "8.98846567431158e+307");
}

TEST(FormatDoubleShortestTest, ConvertsOnManyThreadsAtOnce) {
  // The exact path's big integers come from shared free lists and a shared powers-of-five cache;
  // subnormals and long texts still reach it.
  std::vector<std::thread> threads;
  // One element per thread, sized before any thread starts, so each thread writes its own counter
  // without a lock.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([t, &failures] {
      std::mt19937_64 random(t);
      for (int i = 0; i < 20000; ++i) {
        double value = FromBits(random() & ~0x8000000000000000ull);
        if (!isfinite(value)) continue;
        std::string text = Shortest(value);
        if (Bits(StringToDouble(text.c_str(), nullptr)) != Bits(value)) ++failures[t];
      }
    });
  }
  // Joining comes before the counters are read: it ends the writes and keeps `failures` alive for
  // as long as threads use it.
  for (std::thread& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace base
