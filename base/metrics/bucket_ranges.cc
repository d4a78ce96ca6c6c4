#include "base/metrics/bucket_ranges.h"

#include <array>

#include "base/check/check.h"

namespace base {
namespace {

// The reflected CRC-32 table (polynomial 0xEDB88320); every process uses this same table, so the
// checksum of a layout is the same everywhere.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
    table[i] = value;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

uint32_t Crc32Step(uint32_t value, uint8_t byte) {
  return kCrcTable[(value ^ byte) & 0xFF] ^ (value >> 8);
}

BucketRanges::BucketRanges(size_t count) : ranges_(count, 0) {
  KILN_CHECK(count >= 2, "bucket ranges need at least two boundaries");
}

uint32_t BucketRanges::Checksum() const {
  uint32_t value = static_cast<uint32_t>(ranges_.size());
  for (int32_t boundary : ranges_) {
    auto bits = static_cast<uint32_t>(boundary);
    for (int shift = 0; shift < 32; shift += 8) value = Crc32Step(value, uint8_t(bits >> shift));
  }
  return value;
}

bool BucketRanges::Equals(const BucketRanges& other) const {
  return checksum_ == other.checksum_ && ranges_ == other.ranges_;
}

}  // namespace base
