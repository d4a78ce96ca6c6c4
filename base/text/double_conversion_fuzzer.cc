// Holds the fast number reading and shortest writing against the exact big-integer paths. The
// input is read two ways: its first 8 bytes as a double, whose shortest digits must be the exact
// generation's and must read back as the same bits; and the rest as a decimal text (cut at the
// first zero byte), which must read as the exact comparison reads it, with the same end.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <cmath>
#include <string>

#include "base/check/check.h"
#include "base/text/double_conversion.h"
#include "base/text/internal/exact_double_conversion.h"

namespace {

uint64_t BitsOf(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof(bits));
  return bits;
}

void CheckWriting(double value) {
  char text[base::kShortestDoubleBufferSize];
  base::FormatDoubleShortest(text, value);
  if (!std::isfinite(value)) return;
  const double back = base::StringToDouble(text, nullptr);
  KILN_CHECK(BitsOf(back) == BitsOf(value), "the shortest text must read back as the same bits");
  if (value == 0) return;
  char exact[base::kShortestDoubleBufferSize];
  int exact_point;
  base::internal::ShortestDigitsExact(std::fabs(value), exact, &exact_point);
  int point;
  int sign;
  char* end;
  char* digits = base::DoubleToString(value, &point, &sign, &end);
  KILN_CHECK(strcmp(digits, exact) == 0 && point == exact_point,
             "shortest digits differ from the exact generation");
  base::FreeDigitString(digits);
}

void CheckReading(const std::string& text) {
  const char* end = nullptr;
  const char* exact_end = nullptr;
  const double value = base::StringToDouble(text.c_str(), &end);
  const double exact = base::internal::StringToDoubleExact(text.c_str(), &exact_end);
  KILN_CHECK(end == exact_end, "the number ends elsewhere than the exact reading's");
  KILN_CHECK(BitsOf(value) == BitsOf(exact) || (std::isnan(value) && std::isnan(exact)),
             "the reading differs from the exact comparison");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 8) {
    double value;
    memcpy(&value, data, sizeof(value));
    CheckWriting(value);
    data += 8;
    size -= 8;
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));
  CheckReading(text);
  return 0;
}
