#include "base/process/random_bytes.h"

#include <errno.h>
#include <sys/random.h>

#include <limits>

#include "base/check/check.h"

namespace base {

void FillRandomBytes(void* buffer, size_t count) {
  uint8_t* at = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // Requests are at most the largest 32-bit count; the source may give fewer bytes.
    const size_t request =
        count < std::numeric_limits<uint32_t>::max() ? count : std::numeric_limits<uint32_t>::max();
    const ssize_t got = getrandom(at, request, 0);
    if (got < 0 && errno == EINTR) continue;
    KILN_CHECK(got > 0, "the system random source failed");
    at += got;
    count -= static_cast<size_t>(got);
  }
}

uint64_t GetRandomUint64() {
  uint64_t value;
  FillRandomBytes(&value, sizeof(value));
  return value;
}

}  // namespace base
