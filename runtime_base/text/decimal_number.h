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
  // Not-a-number compares neither less nor greater than anything; the zeros are equal.
  bool operator<(const DecimalNumber& other) const { return Compare(other) < 0; }
  bool operator>(const DecimalNumber& other) const { return Compare(other) == 1; }
  bool operator==(const DecimalNumber& other) const { return Compare(other) == 0; }

  double ToDouble() const;
  // Shortest plain form: "-1.5e+2" style for exponents, "NaN", "Infinity", "-Infinity", "0".
  std::string ToString() const;

 private:
  // sign * coefficient * 10^exponent, normalised and range-checked.
  static DecimalNumber FromParts(bool negative, uint64_t coefficient, int64_t exponent);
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
