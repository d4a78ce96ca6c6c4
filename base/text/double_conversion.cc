#include "base/text/double_conversion.h"

#include <errno.h>
#include <fenv.h>
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "base/check/check.h"
#include "base/text/big_integer.h"
#include "base/text/internal/decimal_power_tables.h"
#include "base/text/internal/exact_double_conversion.h"

namespace base {

namespace {

constexpr char kInfinityDigits[] = "Infinity";
constexpr char kNanDigits[] = "NaN";
constexpr int kSpecialPoint = 9999;

// Decimal digits beyond this many cannot change the rounding (a halfway point between two doubles
// has at most 767 significant digits), as long as a non-zero rest is remembered as one more digit.
constexpr int kMaxSignificantDigits = 780;

// Exponents with more significant digits, or this large, are read as it.
constexpr int kExponentCap = 19999;

constexpr uint64_t kSignBit = 0x8000000000000000ull;
constexpr uint64_t kMantissaMask = 0x000FFFFFFFFFFFFFull;
constexpr uint64_t kHiddenBit = 0x0010000000000000ull;
constexpr uint64_t kExponentMask = 0x7FF0000000000000ull;
constexpr uint64_t kQuietNan = 0x7FF8000000000000ull;

uint64_t BitsOf(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof(bits));
  return bits;
}

double DoubleFromBits(uint64_t bits) {
  double value;
  memcpy(&value, &bits, sizeof(value));
  return value;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Case-insensitive test that `text` starts with `word` (lower case).
bool StartsWithWord(const char* text, const char* word) {
  for (; *word != '\0'; ++text, ++word) {
    if (LowerAscii(*text) != *word) return false;
  }
  return true;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = LowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Decimal to binary from 64-bit digits: the significand times a 128-bit power of ten.

// The 128-bit product of two 64-bit numbers.
using Uint128 = unsigned __int128;

// The nearest double to w x 10^q for 0 < w < 2^64, when the 128 leading bits of 10^q decide it
// and the result is a normal double. The product of the normalised w and those bits is the value
// scaled by a power of two, too low by less than w (nothing when the power is exact, for q from
// 0 to 55). Rounding is undecided only when that shortfall could carry the product across the
// midpoint between two doubles, or when an inexact product lies on one.
bool NearestDoubleOfProduct(uint64_t w, int64_t q, double* out) {
  if (q < internal::kMinPowerOfTen || q > internal::kMaxPowerOfTen) return false;
  const internal::PowerOfTen& power = internal::kPowersOfTen[q - internal::kMinPowerOfTen];
  const bool exact = q >= 0 && q <= 55;
  const int leading_zeros = __builtin_clzll(w);
  const uint64_t normalised = w << leading_zeros;
  const Uint128 high_product = static_cast<Uint128>(normalised) * power.high;
  const Uint128 low_product = static_cast<Uint128>(normalised) * power.low;
  // The 192-bit product is top x 2^64 + low; top has its leading bit at 127 or 126.
  const Uint128 top = high_product + (low_product >> 64);
  const uint64_t low = static_cast<uint64_t>(low_product);
  const int top_bit = (top >> 127) != 0 ? 127 : 126;
  const int shift = top_bit - 53;  // Bits of top below the 53 significand bits and the round bit.
  const uint64_t with_round_bit = static_cast<uint64_t>(top >> shift);
  const Uint128 below_mask = (static_cast<Uint128>(1) << shift) - 1;
  const Uint128 below = top & below_mask;
  const bool round_bit = (with_round_bit & 1) != 0;
  uint64_t significand = with_round_bit >> 1;
  bool round_up;
  if (exact) {
    // Ties go to the even significand.
    round_up = round_bit && (below != 0 || low != 0 || (significand & 1) != 0);
  } else {
    // Just below the midpoint, the shortfall may reach it.
    if (!round_bit && below == below_mask && low > ~normalised) return false;
    // On or above the midpoint, the true value is above it: the product is strictly too low.
    round_up = round_bit;
  }
  int binary_exponent = shift + 1 + 64 + power.binary_exponent - leading_zeros;
  if (round_up && ++significand == (uint64_t{1} << 53)) {
    significand >>= 1;
    ++binary_exponent;
  }
  const int biased = binary_exponent + 1075;
  if (biased < 1 || biased > 2046) return false;  // Subnormal or overflowing: the exact path.
  *out = DoubleFromBits((static_cast<uint64_t>(biased) << 52) | (significand & kMantissaMask));
  return true;
}

BigInteger* Duplicate(const BigInteger* b) {
  int k = 0;
  while ((1 << k) < b->used) ++k;
  BigInteger* copy = AllocateBigInteger(k);
  CopyBigInteger(copy, b);
  return copy;
}

BigInteger* MultiplyByPowerOfTen(BigInteger* b, int exponent) {
  b = MultiplyByPowerOfFive(b, exponent);
  return ShiftLeftBigInteger(b, exponent);
}

// ---------------------------------------------------------------------------------------------
// Decimal to binary.

// The significant digits of a decimal number: value = digits x 10^exponent, where `digits` is the
// integer formed by `count` digits (leading and trailing zeros removed).
struct DecimalDigits {
  char text[kMaxSignificantDigits + 1];
  int count = 0;
  int64_t exponent = 0;
};

// Reads "inf", "infinity", "nan" or "nan(hex)" at `s`. On success stores the value's bits (sign
// not applied) and the end.
bool ReadSpecialWord(const char* s, uint64_t* bits, const char** end) {
  if (StartsWithWord(s, "inf")) {
    *bits = kExponentMask;
    *end = StartsWithWord(s, "infinity") ? s + 8 : s + 3;
    return true;
  }
  if (!StartsWithWord(s, "nan")) return false;
  *bits = kQuietNan;
  *end = s + 3;
  if (s[3] != '(') return true;
  uint64_t payload = 0;
  const char* p = s + 4;
  for (; HexDigitValue(*p) >= 0; ++p) payload = (payload << 4) | HexDigitValue(*p);
  if (*p != ')') return true;  // Not a payload: the word alone is the number.
  *end = p + 1;
  if ((payload & kMantissaMask) != 0) *bits = kExponentMask | (payload & kMantissaMask);
  return true;
}

// Compares digits x 10^exponent (the decimal, as `scaled` and `power_of_five` below) with
// odd x 2^binary_exponent. With a non-negative decimal exponent, `scaled` is digits x 5^exponent
// and `power_of_five` is null; otherwise `scaled` is the digits and `power_of_five` is 5^-exponent.
int CompareDecimalWithBinary(const BigInteger* scaled, const BigInteger* power_of_five,
                             int64_t decimal_exponent, uint64_t odd, int binary_exponent) {
  int64_t left_twos = decimal_exponent >= 0 ? decimal_exponent : 0;
  int64_t right_twos = binary_exponent - (decimal_exponent >= 0 ? 0 : decimal_exponent);
  BigInteger* left = Duplicate(scaled);
  BigInteger* right = BigIntegerFromUint64(odd);
  if (power_of_five != nullptr) {
    BigInteger* product = MultiplyBigIntegers(right, power_of_five);
    FreeBigInteger(right);
    right = product;
  }
  int64_t common = left_twos < right_twos ? left_twos : right_twos;
  left = ShiftLeftBigInteger(left, static_cast<int>(left_twos - common));
  right = ShiftLeftBigInteger(right, static_cast<int>(right_twos - common));
  int order = CompareBigIntegers(left, right);
  FreeBigInteger(left);
  FreeBigInteger(right);
  return order;
}

// Splits a non-negative finite double into f x 2^e (f < 2^53); zero gives f 0 and e -1074.
void Decompose(double value, uint64_t* f, int* e) {
  uint64_t bits = BitsOf(value);
  int biased = static_cast<int>(bits >> 52);
  uint64_t mantissa = bits & kMantissaMask;
  if (biased == 0) {
    *f = mantissa;
    *e = -1074;
  } else {
    *f = mantissa | kHiddenBit;
    *e = biased - 1075;
  }
}

// The double nearest to the decimal (ties to even), starting from an estimate that is within a few
// units in the last place. Gives +infinity on overflow.
double CorrectlyRound(const DecimalDigits& decimal, double estimate) {
  BigInteger* scaled = BigIntegerFromUint64(0);
  int at = 0;
  while (at < decimal.count) {
    uint32_t chunk = 0;
    uint32_t multiplier = 1;
    for (int i = 0; i < 9 && at < decimal.count; ++i, ++at) {
      chunk = chunk * 10 + static_cast<uint32_t>(decimal.text[at] - '0');
      multiplier *= 10;
    }
    scaled = MultiplyAddSmall(scaled, multiplier, chunk);
  }
  BigInteger* power_of_five = nullptr;
  if (decimal.exponent >= 0) {
    scaled = MultiplyByPowerOfFive(scaled, static_cast<int>(decimal.exponent));
  } else {
    power_of_five =
        MultiplyByPowerOfFive(BigIntegerFromUint64(1), static_cast<int>(-decimal.exponent));
  }

  double x = estimate;
  for (;;) {
    uint64_t f;
    int e;
    Decompose(x, &f, &e);
    // Above the midpoint to the next double (or on it with an odd f): move up.
    int upper = CompareDecimalWithBinary(scaled, power_of_five, decimal.exponent, 2 * f + 1, e - 1);
    if (upper > 0 || (upper == 0 && (f & 1) != 0)) {
      x = nextafter(x, INFINITY);
      if (isinf(x)) break;
      continue;
    }
    if (f == 0) break;
    // Below the midpoint to the previous double: move down. At the bottom of a binade (other than
    // the lowest normal one) the previous double is half as far away.
    bool narrow_below = f == kHiddenBit && e > -1074;
    int lower =
        narrow_below
            ? CompareDecimalWithBinary(scaled, power_of_five, decimal.exponent, 4 * f - 1, e - 2)
            : CompareDecimalWithBinary(scaled, power_of_five, decimal.exponent, 2 * f - 1, e - 1);
    if (lower < 0 || (lower == 0 && (f & 1) != 0)) {
      x = nextafter(x, 0.0);
      continue;
    }
    break;
  }
  FreeBigInteger(scaled);
  FreeBigInteger(power_of_five);
  return x;
}

// The positive value of the decimal, and whether it overflowed. Without the fast path every
// number goes through the exact comparison.
double DecimalToDouble(const DecimalDigits& decimal, bool use_fast_path, bool* overflow) {
  *overflow = false;
  // Position of the decimal point relative to the first digit: value = 0.d1d2... x 10^point.
  int64_t point = decimal.exponent + decimal.count;
  if (point > 309) {
    *overflow = true;
    return INFINITY;
  }
  if (point < -324) return 0.0;

  // Optimization: the first 19 digits decide the double in nearly every case; only what they
  // leave undecided goes through the exact comparison below.
  if (use_fast_path) {
    const int leading = decimal.count < 19 ? decimal.count : 19;
    uint64_t significand = 0;
    for (int i = 0; i < leading; ++i) significand = significand * 10 + (decimal.text[i] - '0');
    double value;
    if (FastDecimalToDouble(significand, decimal.exponent + (decimal.count - leading),
                            decimal.count > leading, &value)) {
      return value;
    }
  }

  // Estimate from the first 19 digits in extended precision, then correct exactly.
  int leading = decimal.count < 19 ? decimal.count : 19;
  uint64_t head = 0;
  for (int i = 0; i < leading; ++i) head = head * 10 + (decimal.text[i] - '0');
  long double estimate =
      static_cast<long double>(head) * powl(10.0L, static_cast<long double>(point - leading));
  double x = estimate > static_cast<long double>(DBL_MAX) ? DBL_MAX : static_cast<double>(estimate);
  x = CorrectlyRound(decimal, x);
  if (isinf(x)) *overflow = true;
  return x;
}

// ---------------------------------------------------------------------------------------------
// Binary to decimal.

// ---------------------------------------------------------------------------------------------
// Shortest digits by the interval method: the double's value and the bounds of the interval that
// reads back as it are scaled by a 125-bit power of five (or its reciprocal) to integers with a
// few more digits than needed, then digits are removed while the bounds still differ. Exact in
// the cases that decide ties and trailing zeros, and with 64-bit integers throughout.

// Bits of 5^e, for e from 1: ceil(log2(5^e)); 1 for e = 0.
int PowerOfFiveBits(int e) {
  return static_cast<int>((static_cast<uint32_t>(e) * 1217359) >> 19) + 1;
}
// floor(log10(2^e)) and floor(log10(5^e)) for e >= 0.
int Log10OfPowerOfTwo(int e) { return static_cast<int>((static_cast<uint32_t>(e) * 78913) >> 18); }
int Log10OfPowerOfFive(int e) {
  return static_cast<int>((static_cast<uint32_t>(e) * 732923) >> 20);
}

int PowerOfFiveFactor(uint64_t value) {
  int count = 0;
  while (value % 5 == 0) {
    value /= 5;
    ++count;
  }
  return count;
}

bool IsMultipleOfPowerOfFive(uint64_t value, int p) { return PowerOfFiveFactor(value) >= p; }
bool IsMultipleOfPowerOfTwo(uint64_t value, int p) {
  return (value & ((uint64_t{1} << p) - 1)) == 0;
}

// (m x multiplier) >> j for a 125-bit multiplier given as {low, high} and j >= 64.
uint64_t MultiplyShift(uint64_t m, const uint64_t* multiplier, int j) {
  const Uint128 low = static_cast<Uint128>(m) * multiplier[0];
  const Uint128 high = static_cast<Uint128>(m) * multiplier[1];
  return static_cast<uint64_t>(((low >> 64) + high) >> (j - 64));
}

// The number of decimal digits of v (at least 1), which has at most 17. Optimization:
// comparisons from the longest down, since most digit strings are long.
int DecimalLength(uint64_t v) {
  uint64_t bound = 10000000000000000u;
  int length = 17;
  while (length > 1 && v < bound) {
    bound /= 10;
    --length;
  }
  return length;
}

// "00" to "99", two characters per pair of digits.
struct DigitPairTable {
  constexpr DigitPairTable() : pairs() {
    for (int i = 0; i < 100; ++i) {
      pairs[2 * i] = static_cast<char>('0' + i / 10);
      pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
  char pairs[200];
};
constexpr DigitPairTable kDigitPairs;

// Writes the `length` decimal digits of v (DecimalLength(v) == length) at `digits`.
// Optimization: two digits per division.
void WriteDecimalDigits(uint64_t v, int length, char* digits) {
  int at = length;
  while (at >= 2) {
    const uint64_t pair = v % 100;
    v /= 100;
    at -= 2;
    memcpy(digits + at, kDigitPairs.pairs + 2 * pair, 2);
  }
  if (at == 1) digits[0] = static_cast<char>('0' + v);
}

// The shortest digits (no trailing zeros) of the positive finite double with these bits, nearest
// to its value among the shortest, ties to an even digit: value = 0.d1d2... x 10^*point. Gives the
// digit count (at most 17).
int ShortestDigitsOf(uint64_t bits, char* digits, int* point) {
  const uint64_t mantissa = bits & kMantissaMask;
  const int biased = static_cast<int>(bits >> 52);
  // The value is m2 x 2^e2, with two extra bits so that the interval bounds are integers too.
  int e2;
  uint64_t m2;
  if (biased == 0) {
    e2 = 1 - 1023 - 52 - 2;
    m2 = mantissa;
  } else {
    e2 = biased - 1023 - 52 - 2;
    m2 = kHiddenBit | mantissa;
  }
  const bool even = (m2 & 1) == 0;  // Reading rounds ties to even: an even m2 owns its bounds.
  const uint64_t mv = 4 * m2;
  // At the bottom of a binade the interval below is half as wide.
  const uint64_t lower_shift = (mantissa != 0 || biased <= 1) ? 1 : 0;

  // The value vr, and the bounds vp above and vm below, scaled to decimal: x 10^-e10.
  uint64_t vr, vp, vm;
  int e10;
  bool vm_trailing_zeros = false;
  bool vr_trailing_zeros = false;
  if (e2 >= 0) {
    const int q = Log10OfPowerOfTwo(e2) - (e2 > 3 ? 1 : 0);
    e10 = q;
    const int k = internal::kPowerOfFiveBits + PowerOfFiveBits(q) - 1;
    const int i = -e2 + q + k;
    const uint64_t* multiplier = internal::kInversePowersOfFive[q];
    vr = MultiplyShift(4 * m2, multiplier, i);
    vp = MultiplyShift(4 * m2 + 2, multiplier, i);
    vm = MultiplyShift(4 * m2 - 1 - lower_shift, multiplier, i);
    if (q <= 21) {
      // Only one of mv, mv + 2 and mv - 1 - lower_shift can be a multiple of 5, if any.
      if (mv % 5 == 0) {
        vr_trailing_zeros = IsMultipleOfPowerOfFive(mv, q);
      } else if (even) {
        vm_trailing_zeros = IsMultipleOfPowerOfFive(mv - 1 - lower_shift, q);
      } else {
        vp -= IsMultipleOfPowerOfFive(mv + 2, q) ? 1 : 0;
      }
    }
  } else {
    const int q = Log10OfPowerOfFive(-e2) - (-e2 > 1 ? 1 : 0);
    e10 = q + e2;
    const int i = -e2 - q;
    const int k = PowerOfFiveBits(i) - internal::kPowerOfFiveBits;
    const int j = q - k;
    const uint64_t* multiplier = internal::kPowersOfFive[i];
    vr = MultiplyShift(4 * m2, multiplier, j);
    vp = MultiplyShift(4 * m2 + 2, multiplier, j);
    vm = MultiplyShift(4 * m2 - 1 - lower_shift, multiplier, j);
    if (q <= 1) {
      // mv has at least two trailing zero bits, so vr is exact.
      vr_trailing_zeros = true;
      if (even) {
        vm_trailing_zeros = lower_shift == 1;
      } else {
        --vp;
      }
    } else if (q < 63) {
      vr_trailing_zeros = IsMultipleOfPowerOfTwo(mv, q);
    }
  }

  // Remove digits while the bounds still differ in what is left.
  int removed = 0;
  uint64_t output;
  if (vm_trailing_zeros || vr_trailing_zeros) {
    // The general case: exact bounds and ties matter.
    int last_removed = 0;
    while (vp / 10 > vm / 10) {
      vm_trailing_zeros &= vm % 10 == 0;
      vr_trailing_zeros &= last_removed == 0;
      last_removed = static_cast<int>(vr % 10);
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    if (vm_trailing_zeros) {
      while (vm % 10 == 0) {
        vr_trailing_zeros &= last_removed == 0;
        last_removed = static_cast<int>(vr % 10);
        vr /= 10;
        vp /= 10;
        vm /= 10;
        ++removed;
      }
    }
    if (vr_trailing_zeros && last_removed == 5 && vr % 2 == 0) last_removed = 4;  // Tie: even.
    output = vr + (((vr == vm && (!even || !vm_trailing_zeros)) || last_removed >= 5) ? 1 : 0);
  } else {
    // The common case: no bound is exact, so no tie can occur.
    bool round_up = false;
    if (vp / 100 > vm / 100) {
      round_up = vr % 100 >= 50;
      vr /= 100;
      vp /= 100;
      vm /= 100;
      removed += 2;
    }
    while (vp / 10 > vm / 10) {
      round_up = vr % 10 >= 5;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    output = vr + ((vr == vm || round_up) ? 1 : 0);
  }
  int exponent = e10 + removed;
  // The digits, without trailing zeros.
  while (output % 10 == 0) {
    output /= 10;
    ++exponent;
  }
  const int length = DecimalLength(output);
  WriteDecimalDigits(output, length, digits);
  digits[length] = '\0';
  *point = exponent + length;
  return length;
}

char* AllocateDigitString(int length) {
  int bytes = 4 + length + 1;
  int k = 0;
  while ((1 << k) * 4 < bytes) ++k;
  BigInteger* block = AllocateBigInteger(k);
  int32_t stored_k = k;
  memcpy(block->Words(), &stored_k, sizeof(stored_k));
  return reinterpret_cast<char*>(block->Words()) + 4;
}

char* CopyDigitString(const char* text, char** end) {
  int length = static_cast<int>(strlen(text));
  char* digits = AllocateDigitString(length);
  memcpy(digits, text, static_cast<size_t>(length) + 1);
  if (end != nullptr) *end = digits + length;
  return digits;
}

// Quotient (below 10) and remainder of r / s, with r left holding the remainder.
int DivideDigit(BigInteger* r, const BigInteger* s) {
  int digit = 0;
  while (CompareBigIntegers(r, s) >= 0) {
    SubtractBigIntegerInPlace(r, s);
    ++digit;
  }
  return digit;
}

// The same digit generation as ShortestDigits below, for values whose scaled quantities all stay
// below 2^120 (doubles of ordinary magnitude): plain 128-bit arithmetic instead of big integers.
// Gives false, having written nothing, when the value is outside that range.
bool ShortestDigitsSmall(uint64_t f, int e, bool narrow_below, double value, char* out, int* count,
                         int* point) {
  using Wide = unsigned __int128;
  constexpr int kLimitBits = 120;
  int shift = narrow_below ? 2 : 1;
  // Bits of 2^(-e + shift) or of f << (e + shift), the larger of r and s before scaling.
  if (e >= 0 ? 53 + e + shift >= kLimitBits : -e + shift >= kLimitBits) return false;
  int k = static_cast<int>(ceil(log10(value) - 1e-10));
  int k_magnitude = k < 0 ? -k : k;
  if (k_magnitude > 36) return false;  // 10^36 < 2^120 keeps the power itself exact.
  Wide power = 1;
  for (int i = 0; i < k_magnitude; ++i) power *= 10;
  Wide r;
  Wide s;
  Wide m_plus;
  Wide m_minus;
  if (e >= 0) {
    r = static_cast<Wide>(f) << (e + shift);
    s = narrow_below ? 4 : 2;
    m_plus = static_cast<Wide>(1) << (e + shift - 1);
    m_minus = static_cast<Wide>(1) << e;
  } else {
    r = static_cast<Wide>(f) << shift;
    s = static_cast<Wide>(1) << (-e + shift);
    m_plus = narrow_below ? 2 : 1;
    m_minus = 1;
  }
  // Scale, refusing any product that would pass the limit.
  constexpr Wide kLimit = static_cast<Wide>(1) << kLimitBits;
  if (k >= 0) {
    if (s > kLimit / power) return false;
    s *= power;
  } else {
    if (r > kLimit / power) return false;
    r *= power;
    m_plus *= power;
    m_minus *= power;
  }
  bool even = (f & 1) == 0;
  Wide high = r + m_plus;
  if (even ? high >= s : high > s) {
    ++k;
  } else {
    r *= 10;
    m_plus *= 10;
    m_minus *= 10;
  }
  int n = 0;
  for (;;) {
    int digit = 0;
    while (r >= s) {
      r -= s;
      ++digit;
    }
    bool low_ok = even ? r <= m_minus : r < m_minus;
    bool high_ok = even ? r + m_plus >= s : r + m_plus > s;
    if (!low_ok && !high_ok) {
      out[n++] = static_cast<char>('0' + digit);
      r *= 10;
      m_plus *= 10;
      m_minus *= 10;
      continue;
    }
    if (low_ok && high_ok) {
      Wide twice = 2 * r;
      if (twice > s || (twice == s && (digit & 1) != 0)) ++digit;
    } else if (high_ok) {
      ++digit;
    }
    out[n++] = static_cast<char>('0' + digit);
    break;
  }
  out[n] = '\0';
  *count = n;
  *point = k;
  return true;
}

// Shortest digits of a positive finite value f x 2^e, by exact arithmetic on the scaled value r/s
// and the scaled distances to the neighbouring midpoints (m_minus below, m_plus above).
int ShortestDigits(uint64_t f, int e, bool narrow_below, double value, char* out, int* point) {
  bool even = (f & 1) == 0;  // Round-to-even reading accepts the midpoints themselves.
  BigInteger* r;
  BigInteger* s;
  BigInteger* m_plus;
  BigInteger* m_minus;
  if (e >= 0) {
    int shift = narrow_below ? 2 : 1;
    r = ShiftLeftBigInteger(BigIntegerFromUint64(f), e + shift);
    s = BigIntegerFromUint64(narrow_below ? 4 : 2);
    m_plus = ShiftLeftBigInteger(BigIntegerFromUint64(1), e + shift - 1);
    m_minus = ShiftLeftBigInteger(BigIntegerFromUint64(1), e);
  } else {
    int shift = narrow_below ? 2 : 1;
    r = BigIntegerFromUint64(f << shift);
    s = ShiftLeftBigInteger(BigIntegerFromUint64(1), -e + shift);
    m_plus = BigIntegerFromUint64(narrow_below ? 2 : 1);
    m_minus = BigIntegerFromUint64(1);
  }

  // k estimates the decimal point position; the fix-up below corrects an estimate one too low.
  int k = static_cast<int>(ceil(log10(value) - 1e-10));
  if (k >= 0) {
    s = MultiplyByPowerOfTen(s, k);
  } else {
    r = MultiplyByPowerOfTen(r, -k);
    m_plus = MultiplyByPowerOfTen(m_plus, -k);
    m_minus = MultiplyByPowerOfTen(m_minus, -k);
  }
  // Optimization: the digit loop below multiplies by 10 in place; with room for the largest
  // values a double can need (about 1200 bits) it never allocates.
  constexpr int kDigitLoopWords = 64;
  r = ReserveBigInteger(r, kDigitLoopWords);
  m_plus = ReserveBigInteger(m_plus, kDigitLoopWords);
  m_minus = ReserveBigInteger(m_minus, kDigitLoopWords);
  int high = CompareSumWithBigInteger(r, m_plus, s);
  if (even ? high >= 0 : high > 0) {
    ++k;
  } else {
    r = MultiplyAddSmall(r, 10, 0);
    m_plus = MultiplyAddSmall(m_plus, 10, 0);
    m_minus = MultiplyAddSmall(m_minus, 10, 0);
  }

  int count = 0;
  for (;;) {
    int digit = DivideDigit(r, s);
    int low_cmp = CompareBigIntegers(r, m_minus);
    bool low_ok = even ? low_cmp <= 0 : low_cmp < 0;
    int high_cmp = CompareSumWithBigInteger(r, m_plus, s);
    bool high_ok = even ? high_cmp >= 0 : high_cmp > 0;
    if (!low_ok && !high_ok) {
      out[count++] = static_cast<char>('0' + digit);
      r = MultiplyAddSmall(r, 10, 0);
      m_plus = MultiplyAddSmall(m_plus, 10, 0);
      m_minus = MultiplyAddSmall(m_minus, 10, 0);
      continue;
    }
    if (low_ok && high_ok) {
      // Both neighbours read back correctly: take the nearer one, the even digit on a tie.
      int half = CompareSumWithBigInteger(r, r, s);
      if (half > 0 || (half == 0 && (digit & 1) != 0)) ++digit;
    } else if (high_ok) {
      ++digit;
    }
    out[count++] = static_cast<char>('0' + digit);
    break;
  }
  FreeBigInteger(r);
  FreeBigInteger(s);
  FreeBigInteger(m_plus);
  FreeBigInteger(m_minus);
  // The last digit may have been rounded up to a zero-free form already; strip trailing zeros.
  while (count > 1 && out[count - 1] == '0') --count;
  out[count] = '\0';
  *point = k;
  return count;
}

double ReadDouble(const char* text, const char** end, bool use_fast_path) {
  const char* s = text;
  while (IsSpace(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') {
    negative = *s == '-';
    ++s;
  }
  const char* unused_end;
  if (end == nullptr) end = &unused_end;

  // Digits before and after the point.
  const char* integer_begin = s;
  while (IsDigit(*s)) ++s;
  const char* integer_end = s;
  const char* fraction_begin = s;
  const char* fraction_end = s;
  if (*s == '.') {
    fraction_begin = ++s;
    while (IsDigit(*s)) ++s;
    fraction_end = s;
  }
  if (integer_begin == integer_end && fraction_begin == fraction_end) {
    uint64_t bits;
    if (ReadSpecialWord(integer_begin, &bits, end)) {
      return DoubleFromBits(bits | (negative ? kSignBit : 0));
    }
    *end = text;
    return 0.0;
  }

  // Exponent: an 'e' without digits after it is not part of the number.
  int64_t exponent = 0;
  if (*s == 'e' || *s == 'E') {
    const char* p = s + 1;
    bool exponent_negative = false;
    if (*p == '+' || *p == '-') {
      exponent_negative = *p == '-';
      ++p;
    }
    if (IsDigit(*p)) {
      while (*p == '0') ++p;
      int significant = 0;
      for (; IsDigit(*p); ++p, ++significant) {
        if (significant < 9) exponent = exponent * 10 + (*p - '0');
      }
      if (significant > 8 || exponent >= 20000) exponent = kExponentCap;
      if (exponent_negative) exponent = -exponent;
      s = p;
    }
  }
  *end = s;

  // Collect the significant digits: value = 0.(all digits) x 10^(integer digit count + exponent).
  DecimalDigits decimal;
  int64_t point = (integer_end - integer_begin) + exponent;
  bool leading = true;
  bool dropped_non_zero = false;
  int last_non_zero = 0;  // Count of digits kept up to and including the last non-zero one.
  auto take = [&](const char* from, const char* to) {
    for (const char* p = from; p < to; ++p) {
      if (leading) {
        if (*p == '0') {
          --point;
          continue;
        }
        leading = false;
      }
      if (decimal.count < kMaxSignificantDigits) {
        decimal.text[decimal.count++] = *p;
        if (*p != '0') last_non_zero = decimal.count;
      } else if (*p != '0') {
        dropped_non_zero = true;
      }
    }
  };
  take(integer_begin, integer_end);
  take(fraction_begin, fraction_end);
  decimal.count = last_non_zero;
  if (dropped_non_zero) {
    // Digits past the limit only break ties: one more non-zero digit stands for all of them.
    decimal.count = kMaxSignificantDigits;
    decimal.text[decimal.count++] = '1';
  }

  double value = 0.0;
  if (decimal.count > 0) {
    decimal.exponent = point - decimal.count;
    bool overflow;
    value = DecimalToDouble(decimal, use_fast_path, &overflow);
    if (overflow || value < DBL_MIN) errno = ERANGE;
  }
  return negative ? -value : value;
}

}  // namespace

double StringToDouble(const char* text, const char** end) { return ReadDouble(text, end, true); }

bool FastDecimalToDouble(uint64_t significand, int64_t exponent, bool truncated, double* out) {
  if (significand == 0) {
    if (truncated) return false;
    *out = 0.0;
    return true;
  }
  double value;
  if (!NearestDoubleOfProduct(significand, exponent, &value)) return false;
  if (truncated) {
    // The number lies between significand and significand + 1 (times the power); both ends must
    // give the same double.
    double upper;
    if (significand == UINT64_MAX || !NearestDoubleOfProduct(significand + 1, exponent, &upper) ||
        upper != value) {
      return false;
    }
  }
  *out = value;
  return true;
}

namespace internal {

double StringToDoubleExact(const char* text, const char** end) {
  return ReadDouble(text, end, false);
}

int ShortestDigitsExact(double value, char* digits, int* point) {
  uint64_t f;
  int e;
  Decompose(value, &f, &e);
  const uint64_t bits = BitsOf(value);
  const bool narrow_below = (bits & kMantissaMask) == 0 && (bits >> 52) > 1;
  int count = 0;
  if (!ShortestDigitsSmall(f, e, narrow_below, value, digits, &count, point)) {
    count = ShortestDigits(f, e, narrow_below, value, digits, point);
  }
  return count;
}

}  // namespace internal

char* DoubleToString(double value, int* point, int* sign, char** end) {
  uint64_t bits = BitsOf(value);
  *sign = (bits & kSignBit) != 0 ? 1 : 0;
  bits &= ~kSignBit;
  if ((bits & kExponentMask) == kExponentMask) {
    *point = kSpecialPoint;
    return CopyDigitString((bits & kMantissaMask) != 0 ? kNanDigits : kInfinityDigits, end);
  }
  if (bits == 0) {
    *point = 1;
    return CopyDigitString("0", end);
  }
  char* digits = AllocateDigitString(17);
  const int count = ShortestDigitsOf(bits, digits, point);
  if (end != nullptr) *end = digits + count;
  return digits;
}

void FreeDigitString(char* digits) {
  if (digits == nullptr) return;
  FreeBigInteger(reinterpret_cast<BigInteger*>(digits - 4) - 1);
}

char* FormatDoubleShortest(char* buffer, double value) {
  uint64_t bits = BitsOf(value);
  char* out = buffer;
  if ((bits & kSignBit) != 0) *out++ = '-';
  bits &= ~kSignBit;
  if ((bits & kExponentMask) == kExponentMask) {
    strcpy(out, (bits & kMantissaMask) != 0 ? kNanDigits : kInfinityDigits);
    return buffer;
  }
  // The digits are made on the stack: nothing is allocated and no lock is taken.
  char digits[24];
  int point = 1;
  int n = 1;
  if (bits == 0) {
    digits[0] = '0';
  } else {
    n = ShortestDigitsOf(bits, digits, &point);
  }
  if (point <= -4 || point > n + 5) {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      memcpy(out, digits + 1, static_cast<size_t>(n - 1));
      out += n - 1;
    }
    *out++ = 'e';
    int exponent = point - 1;
    *out++ = exponent < 0 ? '-' : '+';
    if (exponent < 0) exponent = -exponent;
    if (exponent >= 100) *out++ = static_cast<char>('0' + exponent / 100);
    *out++ = static_cast<char>('0' + exponent / 10 % 10);
    *out++ = static_cast<char>('0' + exponent % 10);
  } else if (point <= 0) {
    *out++ = '.';
    for (int i = 0; i < -point; ++i) *out++ = '0';
    memcpy(out, digits, static_cast<size_t>(n));
    out += n;
  } else if (point >= n) {
    memcpy(out, digits, static_cast<size_t>(n));
    out += n;
    for (int i = n; i < point; ++i) *out++ = '0';
  } else {
    memcpy(out, digits, static_cast<size_t>(point));
    out += point;
    *out++ = '.';
    memcpy(out, digits + point, static_cast<size_t>(n - point));
    out += n - point;
  }
  *out = '\0';
  return buffer;
}

}  // namespace base
