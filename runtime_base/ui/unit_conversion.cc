/*
 * Scales a length by the ratio of two resolutions, in a rounded, saturating integer form and a
 * plain double form.
 */
#include "runtime_base/ui/unit_conversion.h"

#include <cmath>
#include <limits>

namespace runtime_base {

int32_t ConvertUnit(int32_t value, int32_t from_units_per_inch, int32_t to_units_per_inch) {
  if (from_units_per_inch <= 0) return 0;
  // The product is formed in double because it can pass 32 bits: 100000000 * 300 already does.
  double exact = static_cast<double>(value) * to_units_per_inch / from_units_per_inch;
  double rounded = std::round(exact);
  // Clamping has to come before the cast, since converting an out-of-range double to int32_t is
  // undefined.
  if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

double ConvertUnit(double value, int32_t from_units_per_inch, int32_t to_units_per_inch) {
  if (from_units_per_inch <= 0) return 0;
  return value * to_units_per_inch / from_units_per_inch;
}

}  // namespace runtime_base
