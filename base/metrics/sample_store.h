// The sample stores of histograms: the common base and the iterator interface.
//
//   std::unique_ptr<SampleStore> snapshot = histogram->CopySamples();
//   for (auto it = snapshot->Iterator(); !it->Done(); it->Next()) {
//     int32_t min, count; int64_t max;
//     it->Get(&min, &max, &count);
//   }
//
// A store holds the samples of one histogram as counts per value range, plus the running sum of
// all sample values and a redundant total count (kept separately so that corruption shows). The
// sum and redundant count live in a `SamplesMetadata`, which is either embedded in the store or
// lives in a shared segment (a histogram record) where other processes update it too; those two
// fields always change by atomic additions. Which threads may touch a store is the concern of the
// histogram that owns it (see the concrete stores).

#ifndef BASE_METRICS_SAMPLE_STORE_H_
#define BASE_METRICS_SAMPLE_STORE_H_

#include <cstdint>
#include <memory>

namespace base {

class MessageBuffer;
class MessageReader;

// The 24-byte metadata of a sample store; its layout is part of the shared histogram record.
struct SamplesMetadata {
  uint64_t id;              // the histogram's name hash (for reported sparse samples, + 1)
  int64_t sum;              // sum of all sample values
  int32_t redundant_count;  // number of samples
  int32_t unused;
};
static_assert(sizeof(SamplesMetadata) == 24);

// Walks the non-empty entries of a store: each is a value range [min, max) and its count.
class SampleIterator {
 public:
  virtual ~SampleIterator() = default;
  virtual bool Done() const = 0;
  virtual void Next() = 0;
  // Any output may be null.
  virtual void Get(int32_t* min, int64_t* max, int32_t* count) const = 0;
  // The current bucket index, for iterators over bucketed stores; false otherwise.
  virtual bool GetBucketIndex(size_t* index) const;
};

class SampleStore {
 public:
  enum Operation { kAdd = 0, kSubtract = 1 };

  SampleStore(const SampleStore&) = delete;
  SampleStore& operator=(const SampleStore&) = delete;
  virtual ~SampleStore();

  // Adds `count` samples of `value`.
  virtual void Accumulate(int32_t value, int32_t count) = 0;
  virtual int32_t GetCount(int32_t value) const = 0;
  // The sum of all counts (wrapping in 32 bits).
  virtual int32_t TotalCount() const = 0;
  // Adds (or subtracts) every sample of `other`, with its sum and redundant count.
  virtual void Add(const SampleStore& other);
  // Adds a serialised store: the 64-bit sum, the 32-bit redundant count, then (min, max, count)
  // int32 triples until the message runs short. False when the sum or the count is missing (the
  // store is then unchanged) or when an entry fits no range here.
  virtual bool AddFromMessage(MessageReader* reader);
  virtual void Subtract(const SampleStore& other);
  virtual std::unique_ptr<SampleIterator> Iterator() const = 0;
  // Writes the form `AddFromMessage` reads.
  virtual bool Serialize(MessageBuffer* buffer) const;
  // Adds (or subtracts) the entries of `iterator`; false when one of them fits no range of this
  // store (entries before it are already applied).
  virtual bool AddOrSubtract(SampleIterator* iterator, Operation operation) = 0;

  uint64_t id() const { return meta_->id; }
  int64_t sum() const;
  int32_t redundant_count() const;
  const SamplesMetadata* metadata() const { return meta_; }

 protected:
  // Uses `meta` (in shared memory) when given, else the embedded metadata; a zero id in the
  // metadata is set to `id`.
  SampleStore(uint64_t id, SamplesMetadata* meta);
  void IncreaseSumAndCount(int64_t sum, int32_t count);

 private:
  SamplesMetadata local_meta_{};
  SamplesMetadata* meta_;
};

}  // namespace base

#endif  // BASE_METRICS_SAMPLE_STORE_H_
