#include "base/windows/random_token.h"

#include <sys/random.h>

#include <cerrno>

#include "base/process/check.h"

namespace base {

void FillRandomBytes(void* buffer, size_t size) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    size_t request = size < 0xFFFFFFFFu ? size : 0xFFFFFFFFu;
    ssize_t got = getrandom(out, request, 0);
    if (got < 0 && errno == EINTR) continue;
    KILN_CHECK(got > 0, "the random source failed");
    out += got;
    size -= static_cast<size_t>(got);
  }
}

uint64_t GetRandomUint64() {
  uint64_t value;
  FillRandomBytes(&value, sizeof(value));
  return value;
}

RandomToken RandomToken::Generate() {
  uint64_t words[2];
  FillRandomBytes(words, sizeof(words));
  return RandomToken{words[0], words[1]};
}

}  // namespace base
