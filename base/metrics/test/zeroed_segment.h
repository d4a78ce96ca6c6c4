// ZeroedSegment: zero-filled, 8-byte aligned heap memory standing in for a fresh shared segment
// in tests of the record allocator and its users.
//
//   base::ZeroedSegment segment(4096);
//   base::RecordAllocator allocator(segment.data(), base::RecordAllocator::kSharedMemory,
//                                   segment.size(), 1, "", false);

#ifndef BASE_METRICS_TEST_ZEROED_SEGMENT_H_
#define BASE_METRICS_TEST_ZEROED_SEGMENT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace base {

class ZeroedSegment {
 public:
  explicit ZeroedSegment(size_t size) : words_((size + 7) / 8, 0), size_(size) {}
  void* data() { return words_.data(); }
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words_.data()); }
  size_t size() const { return size_; }

 private:
  std::vector<uint64_t> words_;
  size_t size_;
};

}  // namespace base

#endif  // BASE_METRICS_TEST_ZEROED_SEGMENT_H_
