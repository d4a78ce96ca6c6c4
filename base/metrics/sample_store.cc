#include "base/metrics/sample_store.h"

#include <atomic>

namespace base {

bool SampleIterator::GetBucketIndex(size_t*) const { return false; }

SampleStore::SampleStore(uint64_t id, SamplesMetadata* meta) : meta_(meta ? meta : &local_meta_) {
  std::atomic_ref<uint64_t> stored_id(meta_->id);
  uint64_t zero = 0;
  stored_id.compare_exchange_strong(zero, id, std::memory_order_acq_rel);
}

SampleStore::~SampleStore() = default;

int64_t SampleStore::sum() const {
  return std::atomic_ref<int64_t>(meta_->sum).load(std::memory_order_relaxed);
}

int32_t SampleStore::redundant_count() const {
  return std::atomic_ref<int32_t>(meta_->redundant_count).load(std::memory_order_relaxed);
}

void SampleStore::IncreaseSumAndCount(int64_t sum, int32_t count) {
  std::atomic_ref<int64_t>(meta_->sum).fetch_add(sum, std::memory_order_relaxed);
  // Wrapping is the store's documented behaviour for the redundant count.
  std::atomic_ref<uint32_t>(reinterpret_cast<uint32_t&>(meta_->redundant_count))
      .fetch_add(static_cast<uint32_t>(count), std::memory_order_relaxed);
}

void SampleStore::Add(const SampleStore& other) {
  IncreaseSumAndCount(other.sum(), other.redundant_count());
  std::unique_ptr<SampleIterator> it = other.Iterator();
  AddOrSubtract(it.get(), kAdd);
}

void SampleStore::Subtract(const SampleStore& other) {
  IncreaseSumAndCount(-other.sum(), static_cast<int32_t>(0u - uint32_t(other.redundant_count())));
  std::unique_ptr<SampleIterator> it = other.Iterator();
  AddOrSubtract(it.get(), kSubtract);
}

}  // namespace base
