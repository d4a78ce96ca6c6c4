// ConvertUnit: converts a length between two resolutions given in units per inch (device units,
// points at 72, CSS pixels at 96), as printing needs when it moves between the printer's device
// units and the document's units.
//
//   int32_t points = runtime_base::ConvertUnit(600, 300, 72);        // 144
//   double css = runtime_base::ConvertUnit(600.0, 300, 96);          // 192.0
//
// Pure functions; any thread. Both resolutions must be positive; a non-positive `from` gives 0
// (a record with no resolution converts to nothing rather than dividing by zero).

#ifndef RUNTIME_BASE_UI_UNIT_CONVERSION_H_
#define RUNTIME_BASE_UI_UNIT_CONVERSION_H_

#include <stdint.h>

namespace runtime_base {

// value * to / from, rounded to the nearest integer (halves away from zero) and clamped to the
// int32 range.
int32_t ConvertUnit(int32_t value, int32_t from_units_per_inch, int32_t to_units_per_inch);

// value * to / from, unrounded.
double ConvertUnit(double value, int32_t from_units_per_inch, int32_t to_units_per_inch);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_UNIT_CONVERSION_H_
