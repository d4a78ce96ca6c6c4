// The text and the equality of gradient values (classes 17, 18 and 19), for each of the syntaxes
// one class serves: the legacy point-and-radius function, the prefixed functions and the
// standard ones with their repeating forms.
//
//   StringAccumulator out;
//   AppendGradientText(gradient, &out);    // "linear-gradient(red, blue)"
//   GradientValuesEqual(a, b);              // both of one class
//
// Defaults are left out of the text (a downward linear direction, the farthest-corner size);
// with the double-position switch on, two neighbouring stops of one colour are written as one
// stop with two positions, the form they were parsed from. Main thread.

#ifndef ENGINE_CSS_VALUES_GRADIENT_VALUE_TEXT_H_
#define ENGINE_CSS_VALUES_GRADIENT_VALUE_TEXT_H_

#include "engine/css/values/image_style_values.h"

namespace engine {

class StringAccumulator;

// The whole text of `gradient`, ending with ')'.
void AppendGradientText(const GradientStyleValue& gradient, StringAccumulator* out);

// Equality of two gradients of the same value class.
bool GradientValuesEqual(const GradientStyleValue& a, const GradientStyleValue& b);

// The standard stop list. When `separator_first` is set a separator goes before the first stop
// written; otherwise before every stop after it.
void AppendGradientStops(const GradientStyleValue& gradient, StringAccumulator* out,
                         bool separator_first);
// The legacy stop list: from(c), to(c) and color-stop(v, c), each after a separator.
void AppendDeprecatedGradientStops(const GradientStyleValue& gradient, StringAccumulator* out);
// " at x y" (the space only when `leading_space`); false and nothing written when both are null.
bool AppendAtPosition(StringAccumulator* out, const StyleValue* x, const StyleValue* y,
                      bool leading_space);
// Pairwise equal colours, then positions; the counts must match.
bool GradientStopsEqual(const BufferVector<GradientStop>& a, const BufferVector<GradientStop>& b);

// The number of a legacy stop position; a calculation is evaluated, a negative result of a
// non-negative calculation counting as 0.
double DeprecatedStopNumber(const StyleValue* position);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_GRADIENT_VALUE_TEXT_H_
