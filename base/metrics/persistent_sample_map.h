// The sample store of a sparse histogram that lives in a shared segment.
//
// Each distinct value has a sample record (type 0x8FE6A6A0: samples id, value, count) in the
// segment, so other processes mapping it see and add to the same counts. The store keeps a map
// from value to the count inside its record, filled by importing the records of its samples id
// as they are needed; when the segment is full a value's count lives on the heap instead (private
// to this process). The owner (the sparse histogram) serialises every call under its lock; sum
// and redundant count change by atomic additions because other processes update them too.

#ifndef BASE_METRICS_PERSISTENT_SAMPLE_MAP_H_
#define BASE_METRICS_PERSISTENT_SAMPLE_MAP_H_

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/metrics/sample_store.h"

namespace base {

class PersistentHistogramAllocator;
class SampleRecordList;

class PersistentSampleMap : public SampleStore {
 public:
  // `meta` lies in the histogram's record; `allocator` outlives the store.
  PersistentSampleMap(uint64_t id, PersistentHistogramAllocator* allocator, SamplesMetadata* meta);
  ~PersistentSampleMap() override;

  void Accumulate(int32_t value, int32_t count) override;
  int32_t GetCount(int32_t value) const override;
  int32_t TotalCount() const override;
  std::unique_ptr<SampleIterator> Iterator() const override;
  bool AddOrSubtract(SampleIterator* iterator, Operation operation) override;

 private:
  // Imports records until one for `value` is found (or all, with `import_everything`); gives
  // the count of `value` or null.
  int32_t* ImportSamples(int32_t value, bool import_everything) const;
  // The count of `value`, making its record when there is none.
  int32_t* GetOrCreateSampleCountStorage(int32_t value);

  PersistentHistogramAllocator* const allocator_;
  mutable SampleRecordList* records_ = nullptr;
  mutable std::map<int32_t, int32_t*> counts_;
  // Counts of values that found no room in the segment.
  std::vector<std::unique_ptr<int32_t>> heap_counts_;
};

}  // namespace base

#endif  // BASE_METRICS_PERSISTENT_SAMPLE_MAP_H_
