/*
 * Shapes draws from the system source into bounded integers, unit doubles and byte strings;
 * RandomIntInRange builds on RandomGenerator, which rejects draws that would skew the result.
 */
#include "base/process/random_numbers.h"

#include <limits>

#include "base/check/check.h"
#include "base/process/random_bytes.h"
#include "base/text/string_buffers.h"

namespace base {

uint64_t RandomGenerator(uint64_t range) {
  KILN_CHECK(range > 0, "an empty random range");
  // Values above the largest multiple of range are drawn again, so every residue is equally
  // likely.
  const uint64_t limit = (std::numeric_limits<uint64_t>::max() / range) * range - 1;
  uint64_t value;
  // For range 6 the top four 64-bit values are drawn again. At most half of all values are
  // rejected for any range, so few rounds are expected.
  do {
    value = GetRandomUint64();
  } while (value > limit);
  return value % range;
}

int32_t RandomIntInRange(int32_t min, int32_t max) {
  KILN_CHECK(min <= max, "an empty random range");
  // Widened first, as max - min can overflow 32 bits; the full span gives 2^32.
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
  return static_cast<int32_t>(min + static_cast<int64_t>(RandomGenerator(range)));
}

double RandomUnitInterval() {
  constexpr int kBits = std::numeric_limits<double>::digits;  // 53
  const uint64_t bits = GetRandomUint64() & ((uint64_t{1} << kBits) - 1);
  // The largest result is 1 - 2^-53, so 1 is never reached.
  return static_cast<double>(bits) * (1.0 / static_cast<double>(uint64_t{1} << kBits));
}

std::string RandomByteString(size_t length) {
  std::string bytes;
  if (length == 0) return bytes;
  FillRandomBytes(SizeForWriting(&bytes, length + 1), length);
  return bytes;
}

}  // namespace base
