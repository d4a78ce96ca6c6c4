// Cryptographic random bytes and unguessable 128-bit tokens.
//
//   uint8_t key[32];
//   base::FillRandomBytes(key, sizeof(key));
//   base::RandomToken token = base::RandomToken::Generate();
//
// The bytes come from the operating system's cryptographic random source; a failure of the
// source is a fatal trap (a process that cannot make secrets must not go on). Any thread.

#ifndef BASE_WINDOWS_RANDOM_TOKEN_H_
#define BASE_WINDOWS_RANDOM_TOKEN_H_

#include <cstddef>
#include <cstdint>

namespace base {

// Fills `size` bytes at `buffer` (in requests of at most 0xFFFFFFFF bytes); 0 does nothing.
void FillRandomBytes(void* buffer, size_t size);

// 8 random bytes as an unsigned 64-bit value.
uint64_t GetRandomUint64();

// Two random 64-bit words.
struct RandomToken {
  uint64_t high = 0;
  uint64_t low = 0;

  static RandomToken Generate();

  bool is_empty() const { return high == 0 && low == 0; }
  friend bool operator==(const RandomToken&, const RandomToken&) = default;
};

}  // namespace base

#endif  // BASE_WINDOWS_RANDOM_TOKEN_H_
