#include "runtime_base/text/decimal_number.h"

#include <math.h>

#include "base/text/double_conversion.h"

namespace runtime_base {
namespace {

inline constexpr int kMaxDigits = 18;
// Values whose leading digit lies beyond 10^kExponentLimit (or below its inverse) become
// infinity (or zero).
inline constexpr int64_t kExponentLimit = 1000;

int DigitCount(uint64_t value) {
  int count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

uint64_t PowerOfTen(int n) {
  uint64_t power = 1;
  while (n-- > 0) power *= 10;
  return power;
}

// The parts of decimal text: whether it was one, its sign, its first digits and the exponent
// of the last digit kept.
struct DecimalParts {
  bool ok = false;
  bool negative = false;
  uint64_t coefficient = 0;
  int64_t exponent = 0;
};

template <typename CharT>
DecimalParts ParseDecimal(const CharT* text, size_t length) {
  DecimalParts parts;
  size_t i = 0;
  if (i < length && (text[i] == '-' || text[i] == '+')) {
    parts.negative = text[i] == '-';
    ++i;
  }
  int digits = 0;
  bool any_digit = false;
  bool seen_point = false;
  for (; i < length; ++i) {
    CharT c = text[i];
    if (c == '.') {
      if (seen_point) return parts;
      seen_point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    any_digit = true;
    if (parts.coefficient == 0 && c == '0') {
      if (seen_point) --parts.exponent;
      continue;
    }
    if (digits < kMaxDigits) {
      parts.coefficient = parts.coefficient * 10 + static_cast<uint64_t>(c - '0');
      ++digits;
      if (seen_point) --parts.exponent;
    } else if (!seen_point) {
      ++parts.exponent;  // a dropped digit of the integer part
    }
  }
  if (!any_digit) return parts;
  if (i < length && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    if (i == length || text[i] < '0' || text[i] > '9') return parts;
    int64_t written = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (written < 100 * kExponentLimit) written = written * 10 + (text[i] - '0');
    }
    parts.exponent += exponent_negative ? -written : written;
  }
  parts.ok = i == length;
  return parts;
}

}  // namespace

DecimalNumber::DecimalNumber(int32_t value) {
  if (value == 0) return;
  class_ = kFinite;
  negative_ = value < 0;
  coefficient_ = negative_ ? static_cast<uint64_t>(-static_cast<int64_t>(value))
                           : static_cast<uint64_t>(value);
  while (coefficient_ % 10 == 0) {
    coefficient_ /= 10;
    ++exponent_;
  }
}

DecimalNumber DecimalNumber::FromDouble(double value) {
  DecimalNumber result;
  if (isnan(value)) {
    result.class_ = kNotANumber;
    return result;
  }
  if (isinf(value)) {
    result.class_ = kInfinity;
    result.negative_ = value < 0;
    return result;
  }
  char buffer[base::kShortestDoubleBufferSize];
  base::FormatDoubleShortest(buffer, value);
  return FromText(std::string_view(buffer));
}

DecimalNumber DecimalNumber::FromParts(bool negative, uint64_t coefficient, int64_t exponent) {
  DecimalNumber result;
  result.negative_ = negative;
  if (coefficient == 0) return result;
  while (coefficient % 10 == 0) {
    coefficient /= 10;
    ++exponent;
  }
  int64_t leading = exponent + DigitCount(coefficient) - 1;
  if (leading > kExponentLimit) {
    result.class_ = kInfinity;
    return result;
  }
  if (leading < -kExponentLimit) return result;
  result.class_ = kFinite;
  result.coefficient_ = coefficient;
  result.exponent_ = static_cast<int32_t>(exponent);
  return result;
}

DecimalNumber DecimalNumber::FromText(std::string_view text) {
  DecimalParts parts = ParseDecimal(text.data(), text.size());
  return parts.ok ? FromParts(parts.negative, parts.coefficient, parts.exponent) : FromDouble(NAN);
}

DecimalNumber DecimalNumber::FromText(std::u16string_view text) {
  DecimalParts parts = ParseDecimal(text.data(), text.size());
  return parts.ok ? FromParts(parts.negative, parts.coefficient, parts.exponent) : FromDouble(NAN);
}

DecimalNumber DecimalNumber::operator-() const {
  DecimalNumber result = *this;
  if (class_ != kNotANumber) result.negative_ = !negative_;
  return result;
}

int DecimalNumber::Compare(const DecimalNumber& other) const {
  if (class_ == kNotANumber || other.class_ == kNotANumber) return 2;
  // The sign of each side, with both zeros equal.
  int sign = class_ == kZero ? 0 : (negative_ ? -1 : 1);
  int other_sign = other.class_ == kZero ? 0 : (other.negative_ ? -1 : 1);
  if (sign != other_sign) return sign < other_sign ? -1 : 1;
  if (sign == 0) return 0;
  // Same sign: compare magnitudes, then turn the order for negative values.
  int magnitude;
  if (class_ == kInfinity || other.class_ == kInfinity) {
    magnitude = class_ == other.class_ ? 0 : (class_ == kInfinity ? 1 : -1);
  } else {
    int digits = DigitCount(coefficient_);
    int other_digits = DigitCount(other.coefficient_);
    int64_t leading = static_cast<int64_t>(exponent_) + digits - 1;
    int64_t other_leading = static_cast<int64_t>(other.exponent_) + other_digits - 1;
    if (leading != other_leading) {
      magnitude = leading < other_leading ? -1 : 1;
    } else {
      uint64_t a = coefficient_ * PowerOfTen(kMaxDigits - digits);
      uint64_t b = other.coefficient_ * PowerOfTen(kMaxDigits - other_digits);
      magnitude = a == b ? 0 : (a < b ? -1 : 1);
    }
  }
  return sign < 0 ? -magnitude : magnitude;
}

double DecimalNumber::ToDouble() const {
  switch (class_) {
    case kNotANumber:
      return NAN;
    case kInfinity:
      return negative_ ? -INFINITY : INFINITY;
    case kZero:
      return negative_ ? -0.0 : 0.0;
    case kFinite:
      break;
  }
  std::string text = ToString();
  return base::StringToDouble(text.c_str(), nullptr);
}

std::string DecimalNumber::ToString() const {
  switch (class_) {
    case kNotANumber:
      return "NaN";
    case kInfinity:
      return negative_ ? "-Infinity" : "Infinity";
    case kZero:
      return "0";
    case kFinite:
      break;
  }
  std::string text = negative_ ? "-" : "";
  text += std::to_string(coefficient_);
  if (exponent_ != 0) text += "e" + std::to_string(exponent_);
  return text;
}

}  // namespace runtime_base
