// Unguessable 128-bit tokens.
//
//   base::RandomToken token = base::RandomToken::Generate();
//
// Both words come from the operating system's cryptographic random source
// (base/process/random_bytes.h); a failure of the source is a fatal trap. Any thread.

#ifndef BASE_WINDOWS_RANDOM_TOKEN_H_
#define BASE_WINDOWS_RANDOM_TOKEN_H_

#include <cstddef>
#include <cstdint>

namespace base {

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
