/*
 * Decimal arithmetic on a sign, a coefficient of up to 18 digits and a power of ten, with zero,
 * infinity and NaN as separate classes. Text is split by ParseDecimal and doubles pass through
 * their shortest text; both then reach FromParts, which strips trailing zeros and applies the
 * range limits. Sums, products and quotients are formed in 128-bit integers, rounded half to even
 * by FromWideParts and handed on to FromParts. Floor, Ceiling, Round and Remainder all build on
 * Truncate.
 */
#include "runtime_base/text/decimal_number.h"

#include <math.h>

#include <utility>

#include "base/text/double_conversion.h"

namespace runtime_base {
namespace {

// Eighteen digits stay below 10^18, so a coefficient fits 64 bits, also when rounding carries it
// up to 10^18 itself.
inline constexpr int kMaxDigits = 18;
// Values whose leading digit lies beyond 10^kExponentLimit (or below its inverse) become
// infinity (or zero).
inline constexpr int64_t kExponentLimit = 1000;

// Zero counts as one digit.
int DigitCount(uint64_t value) {
  int count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

// Exact for n up to 19, the largest power of ten below 2^64; callers here ask for fewer than 18.
// An n of 0 or less gives 1.
uint64_t PowerOfTen(int n) {
  uint64_t power = 1;
  while (n-- > 0) power *= 10;
  return power;
}

using Wide = unsigned __int128;

// 10^38 is the largest power of ten below 2^128.
inline constexpr int kWideDigits = 38;

// n must not exceed kWideDigits, or the product wraps around.
Wide WidePowerOfTen(int n) {
  Wide power = 1;
  while (n-- > 0) power *= 10;
  return power;
}

int WideDigitCount(Wide value) {
  int count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

// The parts of decimal text: whether it was one, its sign, its first digits and the exponent
// of the last digit kept.
struct DecimalParts {
  bool ok = false;
  bool negative = false;
  uint64_t coefficient = 0;
  int64_t exponent = 0;
};

// Reads an optional sign, digits with at most one point, and an optional exponent. `ok` is set
// only at the end, so each early return reports failure. "5." and ".5" are accepted; an empty
// text, a lone "." and surrounding spaces are not.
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
    // Leading zeros take none of the 18 places, but behind the point they still lower the
    // exponent: "0.05" gives coefficient 5 and exponent -2.
    if (parts.coefficient == 0 && c == '0') {
      if (seen_point) --parts.exponent;
      continue;
    }
    // Digits past the 18th are cut off, not rounded. Behind the point they change nothing; before
    // it each one raises the exponent to keep the magnitude. "12.5" becomes 125 with exponent -1.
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
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" fail.
    if (i == length || text[i] < '0' || text[i] > '9') return parts;
    int64_t written = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
      // Growth stops once the value reaches 100000, so a long exponent cannot overflow. The loop
      // still consumes the remaining digits, as otherwise the text would fail the end check below.
      if (written < 100 * kExponentLimit) written = written * 10 + (text[i] - '0');
    }
    parts.exponent += exponent_negative ? -written : written;
  }
  // Anything left over, such as a unit after the number, makes the text invalid.
  parts.ok = i == length;
  return parts;
}

}  // namespace

DecimalNumber::DecimalNumber(int32_t value) {
  if (value == 0) return;
  class_ = kFinite;
  negative_ = value < 0;
  // Widened before negation, because the negative of the smallest int32_t, 2147483648, does not
  // fit in 32 bits.
  coefficient_ = negative_ ? static_cast<uint64_t>(-static_cast<int64_t>(value))
                           : static_cast<uint64_t>(value);
  // Keeps the form that FromParts also produces, with no trailing zeros: 1200 is stored as 12 with
  // exponent 2.
  while (coefficient_ % 10 == 0) {
    coefficient_ /= 10;
    ++exponent_;
  }
}

DecimalNumber DecimalNumber::FromDouble(double value) {
  DecimalNumber result;
  // This branch must come before the text conversion: FromText answers invalid text by calling
  // FromDouble(NAN), which ends here.
  if (isnan(value)) {
    result.class_ = kNotANumber;
    return result;
  }
  if (isinf(value)) {
    result.class_ = kInfinity;
    result.negative_ = value < 0;
    return result;
  }
  // Going through the shortest text gives the decimal that the double is usually written as: 0.1
  // becomes 1 with exponent -1, not the long exact expansion of the binary value.
  char buffer[base::kShortestDoubleBufferSize];
  base::FormatDoubleShortest(buffer, value);
  return FromText(std::string_view(buffer));
}

// Brings a value into its single stored form and applies the range limits. The sign is set first,
// so results that end as zero or infinity keep it.
DecimalNumber DecimalNumber::FromParts(bool negative, uint64_t coefficient, int64_t exponent) {
  DecimalNumber result;
  result.negative_ = negative;
  // Zero has to leave here, as the loop below would never end for it.
  if (coefficient == 0) return result;
  while (coefficient % 10 == 0) {
    coefficient /= 10;
    ++exponent;
  }
  // The power of ten of the first digit: 12 with exponent 2 is 1200, so 2 + 2 - 1 = 3. The limits
  // apply to this, not to the stored exponent, so they do not depend on how many digits follow.
  int64_t leading = exponent + DigitCount(coefficient) - 1;
  if (leading > kExponentLimit) {
    result.class_ = kInfinity;
    return result;
  }
  if (leading < -kExponentLimit) return result;
  result.class_ = kFinite;
  result.coefficient_ = coefficient;
  // The cast cannot lose anything, since the checks above keep the exponent close to the range of
  // plus or minus kExponentLimit.
  result.exponent_ = static_cast<int32_t>(exponent);
  return result;
}

// `sticky` says that the caller already lost something nonzero below the last digit of
// `coefficient`. It matters only for an apparent tie.
DecimalNumber DecimalNumber::FromWideParts(bool negative, Wide coefficient, int64_t exponent,
                                           bool sticky) {
  if (coefficient == 0) {
    DecimalNumber zero;
    zero.negative_ = negative;
    return zero;
  }
  // Drop digits beyond the 18th, remembering the first dropped one and whether any later one
  // was nonzero, then round half to even.
  int digits = WideDigitCount(coefficient);
  if (digits > kMaxDigits) {
    int drop = digits - kMaxDigits;
    Wide divisor = WidePowerOfTen(drop);
    Wide kept = coefficient / divisor;
    Wide dropped = coefficient % divisor;
    Wide half = divisor / 2;
    // Above half rounds up. At exactly half the kept part goes to the even neighbor, unless sticky
    // shows that the true value lies above half. Without sticky, a kept part ending in 2 with 5
    // dropped stays, and one ending in 3 goes up to 4.
    bool round_up = dropped > half || (dropped == half && (sticky || kept % 2 == 1));
    if (round_up) ++kept;
    coefficient = kept;
    exponent += drop;
    if (WideDigitCount(coefficient) > kMaxDigits) {  // 999...9 rounded up to 10^18
      coefficient /= 10;
      ++exponent;
    }
  }
  return FromParts(negative, static_cast<uint64_t>(coefficient), exponent);
}

DecimalNumber DecimalNumber::NotANumber() {
  DecimalNumber result;
  result.class_ = kNotANumber;
  return result;
}

DecimalNumber DecimalNumber::Infinity(bool negative) {
  DecimalNumber result;
  result.class_ = kInfinity;
  result.negative_ = negative;
  return result;
}

// NaN wins over everything, then infinities, then zeros; after that both sides are finite and
// nonzero, and their coefficients are brought to a common exponent and added or subtracted.
DecimalNumber DecimalNumber::operator+(const DecimalNumber& other) const {
  if (class_ == kNotANumber || other.class_ == kNotANumber) return NotANumber();
  if (class_ == kInfinity || other.class_ == kInfinity) {
    if (class_ == kInfinity && other.class_ == kInfinity && negative_ != other.negative_) {
      return NotANumber();
    }
    return class_ == kInfinity ? *this : other;
  }
  if (class_ == kZero) {
    if (other.class_ != kZero) return other;
    DecimalNumber zero;
    // A sum of two zeros is negative only when both are.
    zero.negative_ = negative_ && other.negative_;
    return zero;
  }
  if (other.class_ == kZero) return *this;
  // a has the larger exponent. Its coefficient is scaled up to the smaller exponent as far as
  // 37 digits allow; b's digits below that are rounded off (they lie far below a's 18 digits).
  const DecimalNumber* a = this;
  const DecimalNumber* b = &other;
  // After the swap the gap is never negative. The order does not affect the sign of the result,
  // which is taken from a or b below.
  if (a->exponent_ < b->exponent_) std::swap(a, b);
  int64_t gap = int64_t{a->exponent_} - b->exponent_;
  int room = kWideDigits - 1 - DigitCount(a->coefficient_);
  // For 5 + 0.25, a is 5 with exponent 0 and b is 25 with exponent -2: the gap is 2, so a becomes
  // 500 at exponent -2, nothing of b is dropped, and the sum 525 reads 5.25.
  int64_t shift_a = gap < room ? gap : room;
  int64_t shift_b = gap - shift_a;  // b's digits to drop
  Wide wide_a = Wide{a->coefficient_} * WidePowerOfTen(static_cast<int>(shift_a));
  Wide wide_b = b->coefficient_;
  bool sticky = false;
  if (shift_b > 0) {
    // b has at most 18 digits, so all of it lies below the kept ones. It is nonzero, hence sticky;
    // this also keeps the power of ten within 128 bits.
    if (shift_b >= kWideDigits) {
      sticky = true;
      wide_b = 0;
    } else {
      Wide divisor = WidePowerOfTen(static_cast<int>(shift_b));
      sticky = wide_b % divisor != 0;
      wide_b /= divisor;
    }
  }
  int64_t exponent = int64_t{a->exponent_} - shift_a;
  if (a->negative_ == b->negative_) {
    return FromWideParts(a->negative_, wide_a + wide_b, exponent, sticky);
  }
  // Opposite signs: the magnitude of the difference, with the sign of the larger magnitude. A
  // sticky remainder of b is a fraction of a unit of the last digit kept: one extra digit (9 or
  // 1) stands in for it, so that rounding sees that the result lies between two units.
  if (sticky) {
    // The difference has at most 37 digits, so one more digit still fits in 128 bits.
    if (wide_a > wide_b)
      return FromWideParts(a->negative_, (wide_a - wide_b) * 10 - 1, exponent - 1, true);
    return FromWideParts(b->negative_, (wide_b - wide_a) * 10 + 1, exponent - 1, true);
  }
  // Equal magnitudes of opposite sign cancel to the default value, a zero without a negative sign.
  if (wide_a == wide_b) return DecimalNumber();
  if (wide_a > wide_b) return FromWideParts(a->negative_, wide_a - wide_b, exponent, false);
  return FromWideParts(b->negative_, wide_b - wide_a, exponent, false);
}

// The sign is negative when the operands' signs differ, and this holds for zero and infinite
// results too. Zero times infinity is NaN.
DecimalNumber DecimalNumber::operator*(const DecimalNumber& other) const {
  if (class_ == kNotANumber || other.class_ == kNotANumber) return NotANumber();
  bool negative = negative_ != other.negative_;
  if (class_ == kInfinity || other.class_ == kInfinity) {
    if (class_ == kZero || other.class_ == kZero) return NotANumber();
    return Infinity(negative);
  }
  if (class_ == kZero || other.class_ == kZero) {
    DecimalNumber zero;
    zero.negative_ = negative;
    return zero;
  }
  // Two 18-digit coefficients make at most 36 digits: exact in 128 bits.
  Wide product = Wide{coefficient_} * Wide{other.coefficient_};
  return FromWideParts(negative, product, int64_t{exponent_} + other.exponent_, false);
}

// The special cases are settled first: infinity over infinity and zero over zero are NaN, anything
// else over zero is infinity, and a finite value over infinity is a signed zero.
DecimalNumber DecimalNumber::operator/(const DecimalNumber& other) const {
  if (class_ == kNotANumber || other.class_ == kNotANumber) return NotANumber();
  bool negative = negative_ != other.negative_;
  if (class_ == kInfinity) {
    return other.class_ == kInfinity ? NotANumber() : Infinity(negative);
  }
  if (other.class_ == kInfinity) {
    DecimalNumber zero;
    zero.negative_ = negative;
    return zero;
  }
  if (other.class_ == kZero) return class_ == kZero ? NotANumber() : Infinity(negative);
  if (class_ == kZero) {
    DecimalNumber zero;
    zero.negative_ = negative;
    return zero;
  }
  // The dividend scaled to 37 digits over a divisor of at most 18 leaves a quotient of at least
  // 19 digits: enough to round to 18, with the remainder as the sticky part.
  int scale = kWideDigits - 1 - DigitCount(coefficient_);
  // For 1 / 3 the scale is 36: the quotient is 36 threes at exponent -36 with a remainder. The
  // extra digit 1 moves that to exponent -37, and rounding keeps 18 threes at exponent -18.
  Wide dividend = Wide{coefficient_} * WidePowerOfTen(scale);
  Wide quotient = dividend / other.coefficient_;
  bool sticky = dividend % other.coefficient_ != 0;
  int64_t exponent = int64_t{exponent_} - other.exponent_ - scale;
  if (sticky) {
    // One more digit below the kept ones, nonzero, so that a dropped half is never taken for an
    // exact half.
    quotient = quotient * 10 + 1;
    --exponent;
  }
  return FromWideParts(negative, quotient, exponent, sticky);
}

// Drops the fraction toward zero and reports through `had_fraction`, which must not be null,
// whether one was there. Values that are not finite, and zero, come back unchanged with it false.
DecimalNumber DecimalNumber::Truncate(bool* had_fraction) const {
  *had_fraction = false;
  if (class_ != kFinite || exponent_ >= 0) return *this;
  int digits = DigitCount(coefficient_);
  // All digits lie behind the point, as in 0.25 (25 with exponent -2), so the integer part is
  // zero. It keeps the sign: -0.25 gives a negative zero.
  if (-exponent_ >= digits) {
    *had_fraction = true;
    DecimalNumber zero;
    zero.negative_ = negative_;
    return zero;
  }
  // 12.5 is 125 with exponent -1: the divisor is 10, the integer part 12 and the remainder 5.
  uint64_t divisor = PowerOfTen(-exponent_);
  *had_fraction = coefficient_ % divisor != 0;
  return FromParts(negative_, coefficient_ / divisor, 0);
}

// Truncation already rounds positive values down, so only negative ones with a fraction need a
// step: -1.5 goes to -1, then -2.
DecimalNumber DecimalNumber::Floor() const {
  bool had_fraction = false;
  DecimalNumber integer = Truncate(&had_fraction);
  if (had_fraction && negative_) return integer - DecimalNumber(1);
  return integer;
}

// The mirror of Floor: 1.2 goes to 1, then 2, while -0.5 stays at the negative zero from Truncate.
DecimalNumber DecimalNumber::Ceiling() const {
  bool had_fraction = false;
  DecimalNumber integer = Truncate(&had_fraction);
  if (had_fraction && !negative_) return integer + DecimalNumber(1);
  return integer;
}

DecimalNumber DecimalNumber::Round() const {
  if (class_ != kFinite || exponent_ >= 0) return *this;
  // The half takes the sign of the value, so ties go away from zero: 2.5 becomes 3 and -2.5
  // becomes -3. This differs from the half-to-even rounding of arithmetic results.
  DecimalNumber half = FromParts(negative_, 5, -1);
  bool had_fraction = false;
  return (*this + half).Truncate(&had_fraction);
}

DecimalNumber DecimalNumber::Abs() const {
  DecimalNumber result = *this;
  if (class_ != kNotANumber) result.negative_ = false;
  return result;
}

// Subtracts the truncated quotient times the divisor, so a nonzero result takes the sign of the
// dividend: -7 and 2 give -3 as the whole part and -1 as the remainder. An infinite operand on
// either side gives NaN, as does a zero divisor.
DecimalNumber DecimalNumber::Remainder(const DecimalNumber& other) const {
  if (!IsFinite() || !other.IsFinite() || other.IsZero()) return NotANumber();
  bool had_fraction = false;
  DecimalNumber whole = (*this / other).Truncate(&had_fraction);
  return *this - whole * other;
}

// Invalid text becomes NaN, but a valid number out of range does not: "1e2000" is infinity and
// "1e-2000" is zero.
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

// Returns -1, 0 or 1, and 2 when either side is NaN. A caller has to rule out 2 before reading the
// result as an order, since 2 is also greater than 0.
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
    // The position of the first digit settles most magnitudes without touching the coefficients.
    if (leading != other_leading) {
      magnitude = leading < other_leading ? -1 : 1;
    } else {
      // With equal leading positions, both coefficients are padded to 18 digits, which makes the
      // exponents irrelevant: 12 with exponent 1 and 125 with exponent 0 compare as 120... and
      // 125.... The padded values stay below 10^18.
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
  // The text is exact, so rounding to binary is left to the parser instead of building up in
  // repeated multiplications by ten.
  std::string text = ToString();
  return base::StringToDouble(text.c_str(), nullptr);
}

// The compact form is the stored parts, not a customary notation: 1.5 gives "15e-1". FromText
// reads the finite forms back unchanged. Both zeros give "0", so the sign of a negative zero is
// lost.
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

// Writes plain notation for moderate sizes and scientific notation outside them; the four branches
// depend only on where the point falls relative to the digits.
std::string DecimalNumber::ToPlainText() const {
  if (class_ != kFinite) return ToString();
  std::string digits = std::to_string(coefficient_);
  int64_t count = static_cast<int64_t>(digits.size());
  // The decimal point sits after `point` digits (negative or zero: in front of them).
  int64_t point = exponent_ + count;
  std::string text = negative_ ? "-" : "";
  // An integer, filled up with zeros: 12 with exponent 2 has its point after 4 places and gives
  // "1200".
  if (point >= count && point <= 21) {
    text += digits;
    text.append(static_cast<size_t>(point - count), '0');
  } else if (point > 0 && point <= 21) {
    // The point falls inside the digits: 125 with exponent -1 gives "12.5".
    text += digits.substr(0, static_cast<size_t>(point));
    text += '.';
    text += digits.substr(static_cast<size_t>(point));
  } else if (point > -6 && point <= 0) {
    // 5 with exponent -3 has its point at -2, so two zeros follow "0." and the result is "0.005".
    text += "0.";
    text.append(static_cast<size_t>(-point), '0');
    text += digits;
  } else {
    // One digit before the point, which is left out when no digit follows: 15 with exponent -8
    // gives "1.5e-7", and 1 with exponent 21 gives "1e+21".
    text += digits[0];
    if (count > 1) {
      text += '.';
      text += digits.substr(1);
    }
    int64_t power = point - 1;
    text += power < 0 ? "e-" : "e+";
    text += std::to_string(power < 0 ? -power : power);
  }
  return text;
}

}  // namespace runtime_base
