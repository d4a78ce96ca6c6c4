#include "base/metrics/persistent_sample_map.h"

#include <atomic>

#include "base/metrics/histogram.h"
#include "base/metrics/persistent_histogram_allocator.h"
#include "base/metrics/sample_map.h"

namespace base {
namespace {

constexpr char kUnderflowHistogramName[] = "Metrics.SparseSamples.SubtractUnderflow";

int32_t LoadCount(int32_t* const& count) {
  return std::atomic_ref<int32_t>(*count).load(std::memory_order_relaxed);
}

void AddToCount(int32_t* count, int32_t delta) {
  std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(count))
      .fetch_add(static_cast<uint32_t>(delta), std::memory_order_relaxed);
}

void RecordUnderflow(bool underflow) {
  if (LinearBucketHistogram* histogram =
          LinearBucketHistogram::GetOrCreate(kUnderflowHistogramName, 1, 2, 3, kReportingFlag)) {
    histogram->AddBoolean(underflow);
  }
}

}  // namespace

PersistentSampleMap::PersistentSampleMap(uint64_t id, PersistentHistogramAllocator* allocator,
                                         SamplesMetadata* meta)
    : SampleStore(id, meta), allocator_(allocator) {}

PersistentSampleMap::~PersistentSampleMap() {
  if (records_) allocator_->sparse_index()->ReleaseSampleRecords(records_, this);
}

int32_t* PersistentSampleMap::ImportSamples(int32_t value, bool import_everything) const {
  if (!records_) {
    records_ =
        allocator_->sparse_index()->UseSampleRecords(id(), const_cast<PersistentSampleMap*>(this));
  }
  RecordAllocator* memory = allocator_->memory_allocator();
  int32_t* found = nullptr;
  for (RecordAllocator::Reference ref = records_->NextRecord(); ref != 0;
       ref = records_->NextRecord()) {
    auto* record = memory->PayloadOf<SparseSampleRecord>(ref, kSparseSampleRecordType);
    if (!record) continue;
    // The first record of a value wins; later duplicates are ignored.
    auto [it, inserted] = counts_.emplace(record->value, &record->count);
    if (record->value == value && !found) {
      found = it->second;
      if (!import_everything) break;
    }
  }
  return found;
}

int32_t* PersistentSampleMap::GetOrCreateSampleCountStorage(int32_t value) {
  auto it = counts_.find(value);
  if (it != counts_.end()) return it->second;
  if (int32_t* count = ImportSamples(value, false)) return count;

  RecordAllocator* memory = allocator_->memory_allocator();
  RecordAllocator::Reference ref =
      memory->Allocate(sizeof(SparseSampleRecord), kSparseSampleRecordType);
  if (auto* record = memory->PayloadOf<SparseSampleRecord>(ref, kSparseSampleRecordType)) {
    record->id = id();
    record->value = value;
    record->count = 0;
    memory->Enqueue(ref);
    if (int32_t* count = ImportSamples(value, false)) return count;
  }
  // No room in the segment: the count stays private to this process.
  heap_counts_.push_back(std::make_unique<int32_t>(0));
  int32_t* count = heap_counts_.back().get();
  counts_[value] = count;
  return count;
}

void PersistentSampleMap::Accumulate(int32_t value, int32_t count) {
  AddToCount(GetOrCreateSampleCountStorage(value), count);
  IncreaseSumAndCount(int64_t{value} * int64_t{count}, count);
}

int32_t PersistentSampleMap::GetCount(int32_t value) const {
  auto it = counts_.find(value);
  int32_t* count = it != counts_.end() ? it->second : ImportSamples(value, false);
  return count ? LoadCount(count) : 0;
}

int32_t PersistentSampleMap::TotalCount() const {
  ImportSamples(0, true);
  uint32_t total = 0;
  for (const auto& [value, count] : counts_) total += static_cast<uint32_t>(LoadCount(count));
  return static_cast<int32_t>(total);
}

std::unique_ptr<SampleIterator> PersistentSampleMap::Iterator() const {
  ImportSamples(0, true);
  return std::make_unique<SampleMapIterator<std::map<int32_t, int32_t*>, LoadCount>>(counts_);
}

bool PersistentSampleMap::AddOrSubtract(SampleIterator* iterator, Operation operation) {
  for (; !iterator->Done(); iterator->Next()) {
    int32_t min = 0;
    int64_t max = 0;
    int32_t count = 0;
    iterator->Get(&min, &max, &count);
    if (count == 0) continue;
    if (int64_t{min} + 1 != max) return false;
    if (operation == kAdd) {
      AddToCount(GetOrCreateSampleCountStorage(min), count);
      continue;
    }
    auto it = counts_.find(min);
    int32_t* stored = it != counts_.end() ? it->second : ImportSamples(min, false);
    if (!stored) {
      RecordUnderflow(false);
      continue;
    }
    int32_t current = LoadCount(stored);
    if (current >= count) {
      AddToCount(stored, static_cast<int32_t>(0u - static_cast<uint32_t>(count)));
    } else {
      std::atomic_ref<int32_t>(*stored).store(0, std::memory_order_relaxed);
      RecordUnderflow(true);
    }
  }
  return true;
}

}  // namespace base
