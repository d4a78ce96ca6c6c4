// Computes in advance how many payload bytes a sequence of `MessageBuffer` writes will take.
//
//   MessageSizeCounter counter;
//   counter.CountInt32();
//   counter.CountString8(name.size());
//   message_bytes = counter.total();
//
// Each operation adds the size of one item, padding included, to the running total and gives the
// amount added. A plain value: no shared state.

#ifndef BASE_VALUES_MESSAGE_SIZE_COUNTER_H_
#define BASE_VALUES_MESSAGE_SIZE_COUNTER_H_

#include <stdint.h>

namespace base {

class MessageSizeCounter {
 public:
  // Also for booleans, 16-bit values and enumerations.
  uint64_t CountInt32() { return Add(4); }
  // Also for doubles and longs.
  uint64_t CountInt64() { return Add(8); }
  uint64_t CountString8(uint64_t length) { return Add(4 + RoundUp4(length)); }
  uint64_t CountString16(int32_t unit_count);
  // A negative length is a caller error and stops the process.
  uint64_t CountBlock(int32_t length);
  uint64_t CountRawBytes(uint64_t length) { return Add(RoundUp4(length)); }

  uint64_t total() const { return total_; }

 private:
  static constexpr uint64_t RoundUp4(uint64_t x) { return (x + 3) & ~uint64_t{3}; }
  uint64_t Add(uint64_t amount) {
    total_ += amount;
    return amount;
  }

  uint64_t total_ = 0;
};

}  // namespace base

#endif  // BASE_VALUES_MESSAGE_SIZE_COUNTER_H_
