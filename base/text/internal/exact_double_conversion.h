// The exact, big-integer forms of the double conversion, without the fast paths that
// double_conversion.h uses: the reference the differential fuzz target and the tests hold the
// fast paths against. Pure functions: any thread may call them.
//
//   double a = base::internal::StringToDoubleExact("0.1", nullptr);
//   char digits[kShortestDoubleBufferSize];
//   int point;
//   int count = base::internal::ShortestDigitsExact(0.1, digits, &point);  // "1", point 0

#ifndef BASE_TEXT_INTERNAL_EXACT_DOUBLE_CONVERSION_H_
#define BASE_TEXT_INTERNAL_EXACT_DOUBLE_CONVERSION_H_

namespace base::internal {

// As StringToDouble, every number decided by exact comparison with big integers.
double StringToDoubleExact(const char* text, const char** end);

// The shortest round-trip digits of a positive finite `value` by exact digit generation with big
// integers, as DoubleToString gives them: value = 0.d1d2... x 10^*point, no trailing zeros,
// zero-terminated. Gives the digit count.
int ShortestDigitsExact(double value, char* digits, int* point);

}  // namespace base::internal

#endif  // BASE_TEXT_INTERNAL_EXACT_DOUBLE_CONVERSION_H_
