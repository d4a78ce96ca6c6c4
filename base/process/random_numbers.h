// Uniform random integers, doubles and byte strings from the system's cryptographic source.
//
//   int32_t die = RandomIntInRange(1, 6);
//   double fraction = RandomUnitInterval();   // in [0, 1)
//   std::string nonce = RandomByteString(16);
//
// Any thread may call. A failure of the source stops the process.

#ifndef BASE_PROCESS_RANDOM_NUMBERS_H_
#define BASE_PROCESS_RANDOM_NUMBERS_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace base {

// Uniform in 0 .. range - 1; a range of 0 stops the process.
uint64_t RandomGenerator(uint64_t range);
// Uniform in min .. max inclusive; requires min <= max. The full 32-bit span works.
int32_t RandomIntInRange(int32_t min, int32_t max);
// Uniform in [0, 1), with 53 random bits.
double RandomUnitInterval();
std::string RandomByteString(size_t length);

}  // namespace base

#endif  // BASE_PROCESS_RANDOM_NUMBERS_H_
