// The sample store of a bucketed histogram: one 32-bit count per bucket.
//
//   base::SampleVector samples(name_hash, ranges);
//   samples.Accumulate(42, 1);
//   int32_t in_bucket = samples.GetCount(42);
//
// `SampleVector` keeps its counts on the heap; `PersistentSampleVector` uses a counts array and a
// `SamplesMetadata` inside a shared segment, so that every process mapping it sees the same
// counts. `Accumulate` may run on any thread at once: counts, sum and redundant count are each
// updated by one atomic addition (exact, but not updated together). The ranges are not owned and
// must outlive the store (registered ranges live for the process).

#ifndef BASE_METRICS_SAMPLE_VECTOR_H_
#define BASE_METRICS_SAMPLE_VECTOR_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "base/metrics/bucket_ranges.h"
#include "base/metrics/sample_store.h"

namespace base {

class SampleVector : public SampleStore {
 public:
  // Heap counts, all zero. Fewer than two boundaries is a fatal trap.
  SampleVector(uint64_t id, const BucketRanges* ranges);
  ~SampleVector() override;

  void Accumulate(int32_t value, int32_t count) override;
  int32_t GetCount(int32_t value) const override;
  int32_t TotalCount() const override;
  std::unique_ptr<SampleIterator> Iterator() const override;
  bool AddOrSubtract(SampleIterator* iterator, Operation operation) override;

  int32_t GetCountAtIndex(size_t index) const;
  size_t bucket_count() const { return bucket_count_; }
  const BucketRanges* ranges() const { return ranges_; }

  // The bucket whose range holds `value`; a value outside all buckets is a fatal trap.
  virtual size_t GetBucketIndex(int32_t value) const;

 protected:
  // Counts and metadata in shared memory (`counts` has one entry per bucket).
  SampleVector(uint64_t id, int32_t* counts, SamplesMetadata* meta, const BucketRanges* ranges);

 private:
  std::vector<int32_t> local_counts_;
  int32_t* counts_;
  size_t bucket_count_;
  const BucketRanges* ranges_;
};

class PersistentSampleVector : public SampleVector {
 public:
  // Uses `counts` and `meta` inside a segment; a zero id in the metadata is set to `id`, an id
  // already there is kept.
  PersistentSampleVector(uint64_t id, int32_t* counts, SamplesMetadata* meta,
                         const BucketRanges* ranges);
  ~PersistentSampleVector() override;
};

}  // namespace base

#endif  // BASE_METRICS_SAMPLE_VECTOR_H_
