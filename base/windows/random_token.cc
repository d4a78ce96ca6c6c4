/*
 * Draws both 64-bit words in one 16-byte request to the random source.
 */
#include "base/windows/random_token.h"

#include "base/process/random_bytes.h"

namespace base {

RandomToken RandomToken::Generate() {
  uint64_t words[2];
  FillRandomBytes(words, sizeof(words));
  return RandomToken{words[0], words[1]};
}

}  // namespace base
