/*
 * Counts samples in a flat array of 32-bit buckets, held on the heap or in memory passed in. A
 * value is mapped to its bucket by binary search over the boundaries, and adding and reading share
 * that mapping. Counts are read and changed through relaxed atomics, so concurrent adds are not
 * lost, though a reader may see a count before the matching sum. Merging walks the other store's
 * iterator and these boundaries side by side.
 */
#include "base/metrics/sample_vector.h"

#include <atomic>

#include "base/check/check.h"

namespace base {
namespace {

int32_t LoadCount(const int32_t& count) {
  return std::atomic_ref<int32_t>(const_cast<int32_t&>(count)).load(std::memory_order_relaxed);
}

// A negative delta works too: -1 is added as 0xFFFFFFFF, which lowers the count by one.
void AddCount(int32_t& count, int32_t delta) {
  // Counts wrap like the 32-bit values other processes see.
  std::atomic_ref<uint32_t>(reinterpret_cast<uint32_t&>(count))
      .fetch_add(static_cast<uint32_t>(delta), std::memory_order_relaxed);
}

// Walks the buckets with a non-zero count.
class SampleVectorIterator : public SampleIterator {
 public:
  SampleVectorIterator(const int32_t* counts, size_t bucket_count, const BucketRanges* ranges)
      : counts_(counts), bucket_count_(bucket_count), ranges_(ranges) {
    SkipEmpty();
  }

  bool Done() const override { return index_ >= bucket_count_; }
  void Next() override {
    KILN_CHECK(!Done(), "sample iterator moved past its end");
    ++index_;
    SkipEmpty();
  }
  void Get(int32_t* min, int64_t* max, int32_t* count) const override {
    KILN_CHECK(!Done(), "sample iterator read past its end");
    if (min) *min = ranges_->range(index_);
    if (max) *max = ranges_->range(index_ + 1);
    // Read afresh, so on a live store it may differ from the count SkipEmpty saw.
    if (count) *count = LoadCount(counts_[index_]);
  }
  bool GetBucketIndex(size_t* index) const override {
    KILN_CHECK(!Done(), "sample iterator read past its end");
    if (index) *index = index_;
    return true;
  }

 private:
  void SkipEmpty() {
    while (index_ < bucket_count_ && LoadCount(counts_[index_]) == 0) ++index_;
  }

  const int32_t* counts_;
  size_t bucket_count_;
  const BucketRanges* ranges_;
  size_t index_ = 0;
};

size_t CheckedBucketCount(const BucketRanges* ranges) {
  KILN_CHECK(ranges != nullptr && ranges->size() >= 2, "sample vector needs two boundaries");
  return ranges->bucket_count();
}

}  // namespace

// local_counts_ is initialised first, so the boundaries are checked before anything else here
// reads ranges.
SampleVector::SampleVector(uint64_t id, const BucketRanges* ranges)
    : SampleStore(id, nullptr),
      local_counts_(CheckedBucketCount(ranges), 0),
      counts_(local_counts_.data()),
      bucket_count_(ranges->bucket_count()),
      ranges_(ranges) {}

SampleVector::SampleVector(uint64_t id, int32_t* counts, SamplesMetadata* meta,
                           const BucketRanges* ranges)
    : SampleStore(id, meta),
      counts_(counts),
      bucket_count_(CheckedBucketCount(ranges)),
      ranges_(ranges) {}

SampleVector::~SampleVector() = default;

void SampleVector::Accumulate(int32_t value, int32_t count) {
  size_t index = GetBucketIndex(value);
  AddCount(counts_[index], count);
  // Widened before multiplying: 2000000000 * 3 gives 6000000000 instead of overflowing 32 bits.
  IncreaseSumAndCount(int64_t{value} * int64_t{count}, count);
}

int32_t SampleVector::GetCount(int32_t value) const {
  return LoadCount(counts_[GetBucketIndex(value)]);
}

int32_t SampleVector::TotalCount() const {
  // Summed unsigned because signed overflow would be undefined.
  uint32_t total = 0;
  for (size_t i = 0; i < bucket_count_; ++i) total += static_cast<uint32_t>(LoadCount(counts_[i]));
  return static_cast<int32_t>(total);
}

int32_t SampleVector::GetCountAtIndex(size_t index) const {
  KILN_CHECK(index < bucket_count_, "bucket index out of range");
  return LoadCount(counts_[index]);
}

std::unique_ptr<SampleIterator> SampleVector::Iterator() const {
  return std::make_unique<SampleVectorIterator>(counts_, bucket_count_, ranges_);
}

// Entries must come in ascending order, since index never moves back. With boundaries 0, 1, 10, 64
// the entry [10, 64) passes indexes 0 and 1 and matches at 2; index then stays until a later entry
// has a larger min. An entry with the same min but another max gives false.
bool SampleVector::AddOrSubtract(SampleIterator* iterator, Operation operation) {
  size_t index = 0;
  while (index < bucket_count_ && !iterator->Done()) {
    int32_t min = 0;
    int64_t max = 0;
    int32_t count = 0;
    iterator->Get(&min, &max, &count);
    if (min == ranges_->range(index) && max == ranges_->range(index + 1)) {
      // Negated as unsigned, because negating the smallest int32 would overflow.
      AddCount(counts_[index],
               operation == kAdd ? count : static_cast<int32_t>(0u - uint32_t(count)));
      iterator->Next();
    } else if (ranges_->range(index) < min) {
      ++index;
    } else {
      return false;
    }
  }
  return iterator->Done();
}

// Keeps range(under) <= value < range(over) and halves the gap until the two are neighbours. With
// boundaries 0, 1, 10, 64 and value 10, mid is 1, then 2, then 2 again, which equals under and is
// the result.
size_t SampleVector::GetBucketIndex(int32_t value) const {
  KILN_CHECK(value >= ranges_->range(0) && value < ranges_->range(bucket_count_),
             "sample outside the histogram's buckets");
  size_t under = 0;
  size_t over = bucket_count_;
  size_t mid;
  for (;;) {
    mid = under + (over - under) / 2;
    if (mid == under) break;
    if (ranges_->range(mid) <= value) {
      under = mid;
    } else {
      over = mid;
    }
  }
  return mid;
}

PersistentSampleVector::PersistentSampleVector(uint64_t id, int32_t* counts, SamplesMetadata* meta,
                                               const BucketRanges* ranges)
    : SampleVector(id, counts, meta, ranges) {}

PersistentSampleVector::~PersistentSampleVector() = default;

}  // namespace base
