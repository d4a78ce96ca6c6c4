/*
 * Appends one bucket's bar to the caller's string: a count of 5 against 10 gives 36 dashes, the
 * marker and 36 spaces.
 */
#include "base/metrics/ascii_bucket_graph.h"

namespace base {

void WriteAsciiBucketGraph(double count, double largest_count, std::string* out) {
  int bar =
      largest_count > 0 ? static_cast<int>(count / largest_count * kAsciiGraphWidth + 0.5) : 0;
  if (bar < 0) bar = 0;
  out->append(static_cast<size_t>(bar), '-');
  out->push_back('O');
  if (bar < kAsciiGraphWidth) out->append(static_cast<size_t>(kAsciiGraphWidth - bar), ' ');
}

}  // namespace base
