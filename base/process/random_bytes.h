// Bytes from the operating system's cryptographic random source.
//
//   uint8_t key[32];
//   FillRandomBytes(key, sizeof(key));
//   uint64_t id = GetRandomUint64();
//
// There is no seeded generator: every value comes from the system source, which may be read from
// any thread. A failure of the source stops the process; callers never see an error.

#ifndef BASE_PROCESS_RANDOM_BYTES_H_
#define BASE_PROCESS_RANDOM_BYTES_H_

#include <stddef.h>
#include <stdint.h>

namespace base {

// Fills the buffer; a count of 0 does nothing.
void FillRandomBytes(void* buffer, size_t count);
uint64_t GetRandomUint64();

}  // namespace base

#endif  // BASE_PROCESS_RANDOM_BYTES_H_
