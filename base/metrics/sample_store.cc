/*
 * Maintains the sum, redundant count and id of a sample store and converts stores to and from
 * messages, leaving the counts themselves to the derived class. Adding, subtracting and reading
 * from a message follow one path: the totals are changed first, then a sample iterator over the
 * source is handed to the virtual AddOrSubtract. The totals live in the given metadata, or in a
 * member when none is given, and are accessed through atomic references.
 */
#include "base/metrics/sample_store.h"

#include <atomic>

#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"

namespace base {
namespace {

// The (min, max, count) triples of a serialised store, read until the message runs short.
class MessageSampleIterator : public SampleIterator {
 public:
  // Reads the first triple at once, so Done and Get are meaningful right after construction.
  explicit MessageSampleIterator(MessageReader* reader) : reader_(reader) { Next(); }
  bool Done() const override { return done_; }
  void Next() override {
    done_ =
        !(reader_->NextInt32(&min_) && reader_->NextInt32(&max_) && reader_->NextInt32(&count_));
  }
  void Get(int32_t* min, int64_t* max, int32_t* count) const override {
    if (min) *min = min_;
    if (max) *max = max_;
    if (count) *count = count_;
  }

 private:
  MessageReader* reader_;
  bool done_ = false;
  int32_t min_ = 0;
  int32_t max_ = 0;
  int32_t count_ = 0;
};

}  // namespace

bool SampleIterator::GetBucketIndex(size_t*) const { return false; }

SampleStore::SampleStore(uint64_t id, SamplesMetadata* meta) : meta_(meta ? meta : &local_meta_) {
  std::atomic_ref<uint64_t> stored_id(meta_->id);
  uint64_t zero = 0;
  // Only a zero id is replaced, so metadata that already carries one keeps it.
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

bool SampleStore::AddFromMessage(MessageReader* reader) {
  int64_t sum = 0;
  int32_t redundant_count = 0;
  // The order, sum then redundant count then triples, must match Serialize. A false here leaves
  // the store untouched, whereas a later false comes after the totals have changed.
  if (!reader->NextInt64(&sum) || !reader->NextInt32(&redundant_count)) return false;
  IncreaseSumAndCount(sum, redundant_count);
  MessageSampleIterator it(reader);
  return AddOrSubtract(&it, kAdd);
}

bool SampleStore::Serialize(MessageBuffer* buffer) const {
  buffer->WriteInt64(sum());
  buffer->WriteInt32(redundant_count());
  for (std::unique_ptr<SampleIterator> it = Iterator(); !it->Done(); it->Next()) {
    int32_t min = 0, count = 0;
    int64_t max = 0;
    it->Get(&min, &max, &count);
    buffer->WriteInt32(min);
    buffer->WriteInt32(static_cast<int32_t>(max));
    buffer->WriteInt32(count);
  }
  return true;
}

void SampleStore::Subtract(const SampleStore& other) {
  // Negating the count through unsigned avoids overflow for INT32_MIN.
  IncreaseSumAndCount(-other.sum(), static_cast<int32_t>(0u - uint32_t(other.redundant_count())));
  std::unique_ptr<SampleIterator> it = other.Iterator();
  AddOrSubtract(it.get(), kSubtract);
}

}  // namespace base
