#include "base/values/message_size_counter.h"

#include "base/check/check.h"

namespace base {

uint64_t MessageSizeCounter::CountString16(int32_t unit_count) {
  // Note: the doubling is done in 64 bits, so that a count above 2^30 cannot wrap.
  const uint64_t bytes = unit_count < 0 ? 0 : 2 * static_cast<uint64_t>(unit_count);
  return Add(4 + RoundUp4(bytes));
}

uint64_t MessageSizeCounter::CountBlock(int32_t length) {
  KILN_CHECK(length >= 0, "negative block length");
  return Add(4 + RoundUp4(static_cast<uint64_t>(length)));
}

}  // namespace base
