// The bucket boundaries of a bucketed histogram.
//
//   base::BucketRanges ranges(4);          // three buckets
//   ranges.set_range(1, 1); ranges.set_range(2, 10); ranges.set_range(3, INT32_MAX);
//   ranges.ResetChecksum();
//
// Boundary i is the inclusive lower end of bucket i and the exclusive upper end of bucket i - 1;
// boundary 0 is 0 for the histograms this program makes and the last is INT32_MAX. The checksum
// (a table CRC over the boundaries) identifies a layout across processes. Ranges are shared: the
// histogram registry keeps one instance per distinct layout and never frees it, and a persistent
// copy of the boundaries is written into a shared segment at most once (`persistent_reference`).
// Filling the boundaries happens on one thread before the ranges are registered; afterwards they
// are read-only except for the persistent reference, which is set atomically.

#ifndef BASE_METRICS_BUCKET_RANGES_H_
#define BASE_METRICS_BUCKET_RANGES_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace base {

class BucketRanges {
 public:
  // `count` boundaries (bucket count + 1), all 0, checksum 0.
  explicit BucketRanges(size_t count);
  BucketRanges(const BucketRanges&) = delete;
  BucketRanges& operator=(const BucketRanges&) = delete;

  int32_t range(size_t i) const { return ranges_[i]; }
  void set_range(size_t i, int32_t value) { ranges_[i] = value; }
  // Number of boundaries.
  size_t size() const { return ranges_.size(); }
  size_t bucket_count() const { return ranges_.size() - 1; }
  const std::vector<int32_t>& boundaries() const { return ranges_; }

  uint32_t checksum() const { return checksum_; }
  void set_checksum(uint32_t checksum) { checksum_ = checksum; }
  // The checksum of the current boundaries: starting from the number of boundaries, each
  // boundary's four bytes (lowest first) go through one table CRC step each; no final inversion.
  uint32_t Checksum() const;
  // Stores `Checksum()`.
  void ResetChecksum() { checksum_ = Checksum(); }
  bool HasValidChecksum() const { return Checksum() == checksum_; }
  // Same checksum and the same boundaries.
  bool Equals(const BucketRanges& other) const;

  // The reference of the segment record holding a copy of the boundaries, 0 until written.
  uint32_t persistent_reference() const {
    return persistent_reference_.load(std::memory_order_acquire);
  }
  void set_persistent_reference(uint32_t ref) {
    persistent_reference_.store(ref, std::memory_order_release);
  }

 private:
  std::vector<int32_t> ranges_;
  uint32_t checksum_ = 0;
  std::atomic<uint32_t> persistent_reference_{0};
};

// One byte-wise CRC step of the boundary checksum (the reflected CRC-32 table).
uint32_t Crc32Step(uint32_t value, uint8_t byte);

}  // namespace base

#endif  // BASE_METRICS_BUCKET_RANGES_H_
