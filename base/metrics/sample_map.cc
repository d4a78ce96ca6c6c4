/*
 * Keeps the counts of a sample store in an ordered map keyed by value. Accumulate changes both the
 * map and the base class's sum and redundant count; AddOrSubtract changes only the map, so its
 * callers must adjust those totals themselves. Counts wrap on overflow.
 */
#include "base/metrics/sample_map.h"

namespace base {
namespace {

int32_t PlainCount(const int32_t& count) { return count; }

// Unsigned arithmetic keeps this defined for INT32_MIN, which maps to itself.
int32_t Negate(int32_t count) { return static_cast<int32_t>(0u - static_cast<uint32_t>(count)); }

int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

SampleMap::SampleMap(uint64_t id) : SampleStore(id, nullptr) {}

SampleMap::~SampleMap() = default;

void SampleMap::Accumulate(int32_t value, int32_t count) {
  int32_t& stored = counts_[value];
  stored = WrappingAdd(stored, count);
  IncreaseSumAndCount(int64_t{value} * int64_t{count}, count);
}

int32_t SampleMap::GetCount(int32_t value) const {
  auto it = counts_.find(value);
  return it == counts_.end() ? 0 : it->second;
}

int32_t SampleMap::TotalCount() const {
  int32_t total = 0;
  for (const auto& [value, count] : counts_) total = WrappingAdd(total, count);
  return total;
}

std::unique_ptr<SampleIterator> SampleMap::Iterator() const {
  return std::make_unique<SampleMapIterator<std::map<int32_t, int32_t>, PlainCount>>(counts_);
}

bool SampleMap::AddOrSubtract(SampleIterator* iterator, Operation operation) {
  for (; !iterator->Done(); iterator->Next()) {
    int32_t min = 0;
    int64_t max = 0;
    int32_t count = 0;
    iterator->Get(&min, &max, &count);
    // An entry from 5 to 7 is refused, as 5 + 1 != 7; entries already applied stay in the map.
    if (int64_t{min} + 1 != max) return false;
    int32_t& stored = counts_[min];
    stored = WrappingAdd(stored, operation == kAdd ? count : Negate(count));
  }
  return true;
}

}  // namespace base
