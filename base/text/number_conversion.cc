/*
 * Turns numbers into text and text into numbers, with one template for each direction of the
 * integer conversions. ParseInteger handles white space and the sign, then ReadDigits collects the
 * digits and stores the value after each one, which is how a failed parse still leaves a result.
 * The hexadecimal byte parser shares DigitValue with them. Doubles go through
 * base/text/double_conversion.h, with errno saved and checked around the call.
 */
#include "base/text/number_conversion.h"

#include <errno.h>
#include <string.h>

#include <limits>
#include <type_traits>

#include "base/text/double_conversion.h"

namespace base {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

template <typename Char>
bool IsParserSpace(Char c) {
  // The range from '\t' to '\r' takes in line feed, vertical tab and form feed too. The C locale
  // plays no part.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

template <typename String, typename Int>
String IntegerToDecimal(Int value) {
  using Unsigned = std::make_unsigned_t<Int>;
  bool negative = value < 0;
  // The magnitude as an unsigned value of the same width, so the most negative value works.
  Unsigned magnitude = negative ? static_cast<Unsigned>(0) - static_cast<Unsigned>(value)
                                : static_cast<Unsigned>(value);
  // The longest texts have 20 characters: the largest uint64_t, or '-' and the 19 digits of the
  // lowest int64_t. The buffer is filled from its end because the lowest digit comes out first.
  typename String::value_type buffer[24];
  int at = sizeof(buffer) / sizeof(buffer[0]);
  // The test comes after the first digit so that zero gives "0" and not an empty text.
  do {
    buffer[--at] = static_cast<typename String::value_type>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) buffer[--at] = '-';
  return String(buffer + at, buffer + sizeof(buffer) / sizeof(buffer[0]));
}

template <typename Char>
int DigitValue(Char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16) {
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  }
  return -1;
}

// Reads the digits of [begin, end) into *out, adding them (positive) or subtracting them
// (negative). Fails on an empty text, a character that is not a digit of the base (keeping the
// value so far) or overflow (leaving the type's limit).
template <typename Int, int kBase, bool kNegative, typename Char>
bool ReadDigits(const Char* begin, const Char* end, Int* out) {
  *out = 0;
  if (begin == end) return false;
  // A bare "0x" is not taken as a prefix: its '0' is read as a digit and the 'x' then fails,
  // leaving 0. After a skipped prefix at least one character remains.
  if (kBase == 16 && end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    begin += 2;
  }
  constexpr Int kMax = std::numeric_limits<Int>::max();
  constexpr Int kMin = std::numeric_limits<Int>::min();
  Int value = 0;
  for (const Char* p = begin; p != end; ++p) {
    int digit_value = DigitValue(*p, kBase);
    if (digit_value < 0) return false;
    Int digit = static_cast<Int>(digit_value);
    // One digit fits every integer type used here, so the limit checks start with the second.
    if (p != begin) {
      if constexpr (!kNegative) {
        // Checked before multiplying, since a signed overflow is undefined and an unsigned one
        // wraps. For int32_t in base 10 the limits are 214748364 and 7, so the last digit of
        // 2147483648 fails.
        if (value > kMax / kBase || (value == kMax / kBase && digit > kMax % kBase)) {
          *out = kMax;
          return false;
        }
      } else {
        // Division truncates toward zero, so for int32_t kMin / 10 is -214748364 and kMin % 10 is
        // -8: a last digit of 8 passes and 9 fails.
        if (value < kMin / kBase || (value == kMin / kBase && digit > -(kMin % kBase))) {
          *out = kMin;
          return false;
        }
      }
    }
    // Negative numbers are built downward because the minimum has no positive counterpart in the
    // type.
    value = kNegative ? static_cast<Int>(value * kBase - digit)
                      : static_cast<Int>(value * kBase + digit);
    *out = value;
  }
  return true;
}

template <typename Int, int kBase, typename Char>
bool ParseInteger(BasicStringSpan<Char> text, Int* out) {
  const Char* p = text.begin();
  const Char* end = text.end();
  bool valid = true;
  // Leading white space is read past, but the text is then not a well-formed number.
  while (p != end && IsParserSpace(*p)) {
    // Only noted here, so that " 12" still stores 12 before the result becomes false.
    valid = false;
    ++p;
  }
  if (p != end && *p == '-') {
    // Decided at compile time, so the negative form of ReadDigits is not instantiated for unsigned
    // types. For these even "-0" fails.
    if constexpr (!std::is_signed_v<Int>) {
      *out = 0;
      return false;
    } else {
      // ReadDigits stands first in the && so that it runs, and fills *out, even when valid is
      // already false.
      return ReadDigits<Int, kBase, true>(p + 1, end, out) && valid;
    }
  }
  // One sign is taken; a second one reaches ReadDigits and fails there as a non-digit.
  if (p != end && *p == '+') ++p;
  return ReadDigits<Int, kBase, false>(p, end, out) && valid;
}

}  // namespace

std::string IntToDecimalString(int32_t value) { return IntegerToDecimal<std::string>(value); }
std::u16string IntToDecimalWideString(int32_t value) {
  return IntegerToDecimal<std::u16string>(value);
}
std::string UintToDecimalString(uint32_t value) { return IntegerToDecimal<std::string>(value); }
std::u16string UintToDecimalWideString(uint32_t value) {
  return IntegerToDecimal<std::u16string>(value);
}
std::string Int64ToDecimalString(int64_t value) { return IntegerToDecimal<std::string>(value); }
std::u16string Int64ToDecimalWideString(int64_t value) {
  return IntegerToDecimal<std::u16string>(value);
}
std::string Uint64ToDecimalString(uint64_t value) { return IntegerToDecimal<std::string>(value); }

std::string DoubleToDecimalString(double value) {
  char buffer[kShortestDoubleBufferSize];
  return std::string(FormatDoubleShortest(buffer, value));
}

std::string BytesToHexText(const void* bytes, size_t length) {
  // Unsigned bytes keep in[i] >> 4 within 0 to 15; a negative char would give an index below zero.
  const unsigned char* in = static_cast<const unsigned char*>(bytes);
  std::string text(length * 2, '\0');
  for (size_t i = 0; i < length; ++i) {
    text[2 * i] = kHexDigits[in[i] >> 4];
    text[2 * i + 1] = kHexDigits[in[i] & 15];
  }
  return text;
}

bool ParseInt(StringSpan text, int32_t* out) { return ParseInteger<int32_t, 10>(text, out); }
bool ParseInt(WideStringSpan text, int32_t* out) { return ParseInteger<int32_t, 10>(text, out); }
bool ParseUint(StringSpan text, uint32_t* out) { return ParseInteger<uint32_t, 10>(text, out); }
bool ParseInt64(StringSpan text, int64_t* out) { return ParseInteger<int64_t, 10>(text, out); }
bool ParseInt64(WideStringSpan text, int64_t* out) { return ParseInteger<int64_t, 10>(text, out); }
bool ParseUint64(StringSpan text, uint64_t* out) { return ParseInteger<uint64_t, 10>(text, out); }
bool ParseUint64(WideStringSpan text, uint64_t* out) {
  return ParseInteger<uint64_t, 10>(text, out);
}

// The hexadecimal parsers read a signed value, not a bit pattern: "0x80000000" overflows int32_t
// and leaves its maximum.
bool ParseHexInt(StringSpan text, int32_t* out) { return ParseInteger<int32_t, 16>(text, out); }
bool ParseHexUint(StringSpan text, uint32_t* out) { return ParseInteger<uint32_t, 16>(text, out); }
bool ParseHexInt64(StringSpan text, int64_t* out) { return ParseInteger<int64_t, 16>(text, out); }
bool ParseHexUint64(StringSpan text, uint64_t* out) {
  return ParseInteger<uint64_t, 16>(text, out);
}

bool ParseHexBytes(StringSpan text, std::vector<uint8_t>* bytes) {
  // The even length is what makes text[i + 1] valid in the loop.
  if (text.empty() || text.size() % 2 != 0) return false;
  for (uint64_t i = 0; i < text.size(); i += 2) {
    int high = DigitValue(text[i], 16);
    int low = DigitValue(text[i + 1], 16);
    if (high < 0 || low < 0) return false;
    // "7E" gives 7 << 4 | 14, which is 126.
    bytes->push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return true;
}

namespace {

// `text` holds `length` characters and a terminating zero.
bool ParseTerminatedDouble(const char* text, size_t length, double* out) {
  int saved_errno = errno;
  // A leftover ERANGE from an earlier call would otherwise look like a range error of this
  // conversion.
  errno = 0;
  const char* end = nullptr;
  *out = StringToDouble(text, &end);
  bool range_error = errno == ERANGE;
  // The end test rejects trailing characters and also a zero inside the text, where the conversion
  // stops early.
  bool valid = !range_error && length > 0 && end == text + length && !IsParserSpace(text[0]);
  // The caller's errno comes back only when the conversion reported nothing.
  if (errno == 0) errno = saved_errno;
  return valid;
}

}  // namespace

bool ParseDouble(StringSpan text, double* out) {
  // Optimization: short texts are terminated in a stack buffer instead of a new string.
  char buffer[64];
  // Strictly less, to leave room for the zero: 63 characters still fit, and 64 take the string
  // below.
  if (text.size() < sizeof(buffer)) {
    memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return ParseTerminatedDouble(buffer, text.size(), out);
  }
  std::string copy = text.ToString();
  return ParseTerminatedDouble(copy.c_str(), copy.size(), out);
}

}  // namespace base
