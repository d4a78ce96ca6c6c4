// Correctly rounded conversion between decimal text and IEEE 754 doubles.
//
//   const char* end;
//   double d = StringToDouble("  -1.5e3x", &end);   // -1500, end at "x"
//   char buffer[kShortestDoubleBufferSize];
//   FormatDoubleShortest(buffer, 0.1);              // ".1"
//
// Every double written by `FormatDoubleShortest` reads back through `StringToDouble` as the same
// double: the digits are the shortest that round-trip, and among those the nearest to the exact
// value. Reading rounds to nearest, ties to even. All functions may run on any thread at once.

#ifndef BASE_TEXT_DOUBLE_CONVERSION_H_
#define BASE_TEXT_DOUBLE_CONVERSION_H_

#include <stdint.h>

namespace base {

// Size that `FormatDoubleShortest` needs: the longest text is 24 characters plus the terminator.
inline constexpr int kShortestDoubleBufferSize = 32;

// Reads a decimal number at the start of `text` (zero-terminated): leading white space (tab, line
// feed, vertical tab, form feed, carriage return, space), an optional sign, digits with an optional
// '.' fraction and an optional exponent; or, without regard to case, "inf", "infinity", "nan" and
// "nan(hex digits)" (the digits become the NaN's payload when not zero). Hexadecimal floating-point
// text is not read. Text without a number gives 0 with *end = text.
//
// Most numbers are decided from their first 19 significant digits (FastDecimalToDouble); the rest,
// by exact comparison with big integers.
//
// Sets errno to ERANGE when the result overflows to an infinity, or when a non-zero input gives
// zero or a value below the smallest normal double. `end` (may be null) receives the first
// character after the number.
double StringToDouble(const char* text, const char** end);

// The nearest double to `significand` x 10^exponent, where `significand` holds the first (at most
// 19) significant digits of a decimal number and `truncated` says whether non-zero digits followed
// them. Gives false, writing nothing, when these do not decide it (the digits beyond could, or the
// result is subnormal or out of range); the number's text then goes to StringToDouble. Exact: the
// result is always the correctly rounded one.
bool FastDecimalToDouble(uint64_t significand, int64_t exponent, bool truncated, double* out);

// The shortest round-trip decimal digits of `value`, without trailing zeros, such that
// value = 0.d1d2... x 10^*point. *sign is 1 when the sign bit is set (also for -0 and NaNs).
// Zero gives "0" with *point 1; an infinity gives "Infinity" and a NaN "NaN", both with *point
// 9999. *end (may be null) receives the end of the digits. The string must be given back with
// `FreeDigitString`.
char* DoubleToString(double value, int* point, int* sign, char** end);

// Returns a digit string of `DoubleToString` to the big-integer free lists. Null does nothing.
void FreeDigitString(char* digits);

// Writes the shortest text of `value` into `buffer` (at least kShortestDoubleBufferSize bytes) and
// returns `buffer`, without allocating or locking. Exponent form when the decimal point lies more
// than 3 places before the first digit or more than 5 places after the last one (1e+21, 1.5e-07,
// 5e-324); otherwise plain, with no zero before a leading '.' (.5, .001, 250, 100000). A negative
// value (also -0) starts with '-'.
char* FormatDoubleShortest(char* buffer, double value);

}  // namespace base

#endif  // BASE_TEXT_DOUBLE_CONVERSION_H_
