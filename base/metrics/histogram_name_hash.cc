/*
 * Derives a histogram's 64-bit name hash from the first eight bytes of its MD5 digest, most
 * significant byte first.
 */
#include "base/metrics/histogram.h"
#include "base/metrics/md5.h"

namespace base {

uint64_t HistogramNameHash(std::string_view name) {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, name.data(), name.size());
  Md5Digest digest;
  Md5Final(&digest, &context);
  uint64_t hash = 0;
  for (int i = 0; i < 8; ++i) hash = (hash << 8) | digest.bytes[i];
  return hash;
}

}  // namespace base
