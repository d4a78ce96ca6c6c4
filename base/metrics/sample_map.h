// The heap sample store of a sparse histogram: one count per distinct value.
//
//   base::SampleMap samples(name_hash);
//   samples.Accumulate(-2147, 3);
//
// Counts are plain integers: the owner (the sparse histogram) serialises every call under its
// lock. The sum and the redundant count change by atomic additions like in every store.

#ifndef BASE_METRICS_SAMPLE_MAP_H_
#define BASE_METRICS_SAMPLE_MAP_H_

#include <cstdint>
#include <map>
#include <memory>

#include "base/metrics/sample_store.h"

namespace base {

class SampleMap : public SampleStore {
 public:
  explicit SampleMap(uint64_t id);
  ~SampleMap() override;

  void Accumulate(int32_t value, int32_t count) override;
  int32_t GetCount(int32_t value) const override;
  int32_t TotalCount() const override;
  std::unique_ptr<SampleIterator> Iterator() const override;
  // Every entry must be one value wide (max == min + 1), else false.
  bool AddOrSubtract(SampleIterator* iterator, Operation operation) override;

 private:
  std::map<int32_t, int32_t> counts_;
};

// Walks (value, count) entries of an ordered map in value order, skipping zero counts. `Count`
// reads the count of an entry (a value, or a pointer to one).
template <typename Map, int32_t (*Count)(const typename Map::mapped_type&)>
class SampleMapIterator : public SampleIterator {
 public:
  explicit SampleMapIterator(const Map& map) : it_(map.begin()), end_(map.end()) { SkipEmpty(); }

  bool Done() const override { return it_ == end_; }
  void Next() override {
    ++it_;
    SkipEmpty();
  }
  void Get(int32_t* min, int64_t* max, int32_t* count) const override {
    if (min) *min = it_->first;
    if (max) *max = int64_t{it_->first} + 1;
    if (count) *count = Count(it_->second);
  }

 private:
  void SkipEmpty() {
    while (it_ != end_ && Count(it_->second) == 0) ++it_;
  }

  typename Map::const_iterator it_;
  typename Map::const_iterator end_;
};

}  // namespace base

#endif  // BASE_METRICS_SAMPLE_MAP_H_
