// DecimalNumber: a decimal value read from text without going through binary floating point:
// a sign, a coefficient of at most 18 significant digits and a power-of-ten exponent, or one of
// the non-finite classes. Form values, steps and ranges compare in it exactly as written.
//
//   runtime_base::DecimalNumber value = runtime_base::DecimalNumber::FromText("-1.50e2");
//   if (value.IsFinite() && value < runtime_base::DecimalNumber(0)) ...
//   double d = value.ToDouble();    // -150
//
// Text that is not a decimal number (an optional sign, digits with at most one '.', at least one
// digit, an optional exponent) gives the not-a-number class; digits beyond the 18th are dropped;
// exponents beyond the range give infinity (or zero when very small). Plain value type.
//
// Arithmetic is decimal: 0.1 + 0.2 == 0.3 exactly. Sums, products and quotients keep 18
// significant digits, rounded half to even; a result beyond the exponent range is infinity (or
// zero). The non-finite classes follow the floating-point rules: not-a-number propagates,
// infinity - infinity and 0 x infinity are not-a-number, x / 0 is infinity (0 / 0 not-a-number).

#ifndef RUNTIME_BASE_TEXT_DECIMAL_NUMBER_H_
#define RUNTIME_BASE_TEXT_DECIMAL_NUMBER_H_

#include <stdint.h>

#include <string>
#include <string_view>

namespace runtime_base {

class DecimalNumber {
 public:
  // The classes: 0 and 2 are the non-finite ones.
  enum Class : uint8_t { kInfinity = 0, kFinite = 1, kNotANumber = 2, kZero = 3 };

  // Zero.
  DecimalNumber() = default;
  explicit DecimalNumber(int32_t value);
  static DecimalNumber FromDouble(double value);
  static DecimalNumber FromText(std::string_view text);
  static DecimalNumber FromText(std::u16string_view text);

  Class number_class() const { return class_; }
  bool IsFinite() const { return class_ == kFinite || class_ == kZero; }
  bool IsZero() const { return class_ == kZero; }
  bool IsNegative() const { return negative_; }

  DecimalNumber operator-() const;
  DecimalNumber operator+(const DecimalNumber& other) const;
  DecimalNumber operator-(const DecimalNumber& other) const { return *this + -other; }
  DecimalNumber operator*(const DecimalNumber& other) const;
  DecimalNumber operator/(const DecimalNumber& other) const;
  // The integers next to the value (itself for integers and the non-finite classes), and the
  // nearest one with halves away from zero.
  DecimalNumber Floor() const;
  DecimalNumber Ceiling() const;
  DecimalNumber Round() const;
  DecimalNumber Abs() const;
  // this - other x trunc(this / other), with the sign of this; not-a-number when other is zero
  // or either is not finite.
  DecimalNumber Remainder(const DecimalNumber& other) const;
  bool IsInteger() const { return class_ == kZero || (class_ == kFinite && exponent_ >= 0); }
  // Not-a-number compares neither less nor greater than anything; the zeros are equal.
  bool operator<(const DecimalNumber& other) const { return Compare(other) < 0; }
  bool operator>(const DecimalNumber& other) const { return Compare(other) == 1; }
  bool operator==(const DecimalNumber& other) const { return Compare(other) == 0; }
  bool operator<=(const DecimalNumber& other) const { return Compare(other) <= 0; }
  bool operator>=(const DecimalNumber& other) const {
    int order = Compare(other);
    return order == 0 || order == 1;
  }

  double ToDouble() const;
  // Shortest plain form: "-1.5e+2" style for exponents, "NaN", "Infinity", "-Infinity", "0".
  std::string ToString() const;
  // The text a form control shows and submits: plain digits ("5", "-0.25", "1200") while the
  // leading digit lies between 10^-7 and 10^20, else one digit, a fraction and an exponent
  // ("1.5e+21", "2e-7"); "NaN", "Infinity" and "-Infinity" for the other classes.
  std::string ToPlainText() const;

 private:
  // sign * coefficient * 10^exponent, normalised and range-checked.
  static DecimalNumber FromParts(bool negative, uint64_t coefficient, int64_t exponent);
  // The same for a coefficient of any width: rounded half to even to 18 digits, `sticky` telling
  // that nonzero digits were dropped below it already.
  static DecimalNumber FromWideParts(bool negative, unsigned __int128 coefficient, int64_t exponent,
                                     bool sticky);
  static DecimalNumber NotANumber();
  static DecimalNumber Infinity(bool negative);
  // The integer part of a finite value, and whether a nonzero fraction was dropped.
  DecimalNumber Truncate(bool* had_fraction) const;
  // -1, 0, 1, or 2 when either is not a number.
  int Compare(const DecimalNumber& other) const;

  Class class_ = kZero;
  bool negative_ = false;
  // A finite value is coefficient_ * 10^exponent_, the coefficient without trailing zeros.
  uint64_t coefficient_ = 0;
  int32_t exponent_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TEXT_DECIMAL_NUMBER_H_
