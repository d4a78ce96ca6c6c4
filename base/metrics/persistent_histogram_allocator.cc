/*
 * Writes new histograms as records of a shared segment and builds live histograms back over such
 * records. Both paths meet in CreateHistogramFromRecord: a new record goes there right after it is
 * written, an existing one after GetPersistentHistogram has checked it, and the object made keeps
 * its counts in the segment. A new record stays out of the queue until
 * FinalizePersistentHistogram, which has to follow registration. The global allocator walks that
 * queue to import histograms, while the sparse index sorts sample records by id under a single
 * lock.
 */
#include "base/metrics/persistent_histogram_allocator.h"

#include <cstring>
#include <limits>

#include "base/check/check.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/memory_section.h"
#include "base/metrics/section_record_allocator.h"
#include "base/metrics/sparse_histogram.h"
#include "base/sync/held_lock.h"

namespace base {
namespace {

constexpr char kResultHistogramName[] = "Metrics.PersistentRecord.CreateResult";
constexpr size_t kMinHistogramPayload = sizeof(HistogramRecord);

// A raw pointer, so no static destructor deletes the allocator at exit while histograms still
// point into its segment.
std::atomic<GlobalHistogramAllocator*> g_global_allocator{nullptr};

// Counting an outcome makes a histogram, which may itself be made in the segment and count an
// outcome: the nested count is dropped.
thread_local bool t_recording_result = false;

void RecordCreateHistogramResult(CreateHistogramResult result) {
  if (t_recording_result) return;
  t_recording_result = true;
  // Outcomes run from 0 to 9 and so stay below the maximum of 10; an outcome numbered 10 or more
  // would need wider bounds here.
  if (LinearBucketHistogram* histogram =
          LinearBucketHistogram::GetOrCreate(kResultHistogramName, 1, 10, 11, kReportingFlag)) {
    histogram->Add(result);
  }
  t_recording_result = false;
}

// One acquire load gives the caller a private value, so what it checks is also what it uses. The
// const_cast is there for atomic_ref; nothing is written.
uint32_t LoadField(const uint32_t& field) {
  return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(field)).load(std::memory_order_acquire);
}

}  // namespace

// --- Sparse record index ---

RecordAllocator::Reference SampleRecordList::NextRecord() {
  // The lock also covers records_, because loading another list may run at the same time.
  // LoadLocked is called rather than LoadSampleRecords, which takes lock_ itself. The segment is
  // read only once all of records_ has been handed out.
  HeldLock held(&index_->lock_);
  if (handed_out_ == records_.size() && !index_->LoadLocked(this)) return 0;
  if (handed_out_ == records_.size()) return 0;
  return records_[handed_out_++];
}

// One iterator serves all the lists, so a record is met once per index, whichever list was being
// loaded at the time.
SparseRecordIndex::SparseRecordIndex(RecordAllocator* allocator)
    : allocator_(allocator), iterator_(allocator) {}

SparseRecordIndex::~SparseRecordIndex() = default;

SampleRecordList* SparseRecordIndex::UseSampleRecords(uint64_t id, PersistentSampleMap* user) {
  HeldLock held(&lock_);
  // Lists are never erased, so the returned pointer stays valid as long as the index. Rewinding
  // handed_out_ lets a new user read records_ from the start; the iterator has already passed
  // those records and would not deliver them again.
  std::unique_ptr<SampleRecordList>& list = lists_[id];
  if (!list) list = std::make_unique<SampleRecordList>(this, id);
  list->user_ = user;
  list->handed_out_ = 0;
  return list.get();
}

void SparseRecordIndex::ReleaseSampleRecords(SampleRecordList* list, PersistentSampleMap* user) {
  HeldLock held(&lock_);
  // If another user has taken the list over since, its claim stays.
  if (list->user_ == user) list->user_ = nullptr;
}

bool SparseRecordIndex::LoadSampleRecords(SampleRecordList* list) {
  HeldLock held(&lock_);
  return LoadLocked(list);
}

// The caller must hold lock_. Records that loads for other ids left in found_ are moved over
// first, then the segment is read further.
bool SparseRecordIndex::LoadLocked(SampleRecordList* list) {
  bool found = false;
  if (!list->found_.empty()) {
    list->records_.insert(list->records_.end(), list->found_.begin(), list->found_.end());
    list->found_.clear();
    found = true;
  }
  // Read on until at least ten records were seen and one of them was this list's.
  int read = 0;
  // Records taken from found_ do not set this. If this list's first record is the 3rd one read,
  // reading goes on to the 10th; if it is the 14th, reading stops there; if there is none, it runs
  // to the end of the queue.
  bool found_here = false;
  while (read < 10 || !found_here) {
    RecordAllocator::Reference ref = iterator_.NextOfType(kSparseSampleRecordType);
    if (ref == 0) break;
    ++read;
    const auto* record = allocator_->PayloadOf<SparseSampleRecord>(ref, kSparseSampleRecordType);
    // An unreadable record still counts towards the ten and is not looked at again, since the
    // iterator has moved on.
    if (!record) continue;
    uint64_t id = std::atomic_ref<uint64_t>(const_cast<uint64_t&>(record->id))
                      .load(std::memory_order_acquire);
    if (id == list->id_) {
      list->records_.push_back(ref);
      found = found_here = true;
      continue;
    }
    // The shared iterator will not return to this record, so it must be kept for its own id now or
    // that id would lose it. Adding to the map does not move `list`, which is held by pointer.
    std::unique_ptr<SampleRecordList>& other = lists_[id];
    if (!other) other = std::make_unique<SampleRecordList>(this, id);
    other->found_.push_back(ref);
  }
  return found;
}

// --- PersistentHistogramAllocator ---

PersistentHistogramAllocator::PersistentHistogramAllocator(std::unique_ptr<RecordAllocator> memory)
    : memory_(std::move(memory)), sparse_index_(memory_.get()) {}

// memory_ is declared before sparse_index_, so it exists when the index takes its pointer and is
// destroyed after the index.
PersistentHistogramAllocator::~PersistentHistogramAllocator() = default;

std::unique_ptr<HistogramRoot> PersistentHistogramAllocator::AllocatePersistentHistogram(
    HistogramKind kind, std::string_view name, int32_t minimum, int32_t maximum,
    const BucketRanges* ranges, int32_t flags, uint32_t* ref_out) {
  if (memory_->HasCorruption()) {
    memory_->MarkCorrupt();
    RecordCreateHistogramResult(kSegmentCorrupt);
    return nullptr;
  }

  // The histogram record: name length + 81 bytes, at least 88, the fixed part zeroed.
  size_t payload_size = std::max(name.size() + kHistogramNameOffset + 1, kMinHistogramPayload);
  // A failed allocation does not return here: data stays null and control reaches the end, where
  // the cause is counted.
  RecordAllocator::Reference histogram_ref = memory_->Allocate(payload_size, kHistogramRecordType);
  auto* data = static_cast<HistogramRecord*>(
      memory_->PayloadOf(histogram_ref, kHistogramRecordType, payload_size));
  if (data) {
    // The 88 bytes cleared include the first 8 of the name, so the name has to be copied
    // afterwards.
    std::memset(data, 0, kMinHistogramPayload);
    auto* name_field = reinterpret_cast<char*>(data) + kHistogramNameOffset;
    std::memcpy(name_field, name.data(), name.size());
    name_field[name.size()] = '\0';
    data->kind = kind;
    data->flags = flags | kPersistentFlag;
  }

  if (kind != kSparseHistogram) {
    size_t bucket_count = ranges ? ranges->bucket_count() : 0;
    // The limit keeps the counts, 8 bytes per bucket, within 32 bits.
    if (bucket_count == 0 || bucket_count > std::numeric_limits<uint32_t>::max() / 8) {
      return nullptr;
    }
    // Two counts per bucket, unreported and reported: 10 buckets take 80 bytes here and 11
    // boundaries, 44 bytes, in the ranges record.
    size_t counts_bytes = bucket_count * 2 * sizeof(int32_t);
    uint32_t ranges_ref = ranges->persistent_reference();
    // A non-zero reference means the boundaries are already in the segment, and the new record
    // points to that copy.
    if (ranges_ref == 0) {
      size_t ranges_bytes = (bucket_count + 1) * sizeof(int32_t);
      ranges_ref = memory_->Allocate(ranges_bytes, kRangesRecordType);
      if (auto* copy = static_cast<int32_t*>(
              memory_->PayloadOf(ranges_ref, kRangesRecordType, ranges_bytes))) {
        for (size_t i = 0; i <= bucket_count; ++i) copy[i] = ranges->range(i);
        // Another thread may have written a copy meanwhile; both are equal, either will do.
        const_cast<BucketRanges*>(ranges)->set_persistent_reference(ranges_ref);
      } else {
        ranges_ref = 0;
      }
    }
    RecordAllocator::Reference counts_ref = memory_->Allocate(counts_bytes, kCountsRecordType);
    // The record is filled in only when all three allocations worked, so it never names a ranges
    // or counts record that could not be made.
    if (!data || ranges_ref == 0 || counts_ref == 0) data = nullptr;
    if (data) {
      data->minimum = minimum;
      data->maximum = maximum;
      data->bucket_count = static_cast<uint32_t>(bucket_count);
      data->ranges_ref = ranges_ref;
      data->ranges_checksum = ranges->checksum();
      data->counts_ref = counts_ref;
    }
  }

  if (data) {
    // GetPersistentHistogram would refuse this record, because its metadata ids are still 0; they
    // are set while the histogram object is built.
    std::unique_ptr<HistogramRoot> histogram = CreateHistogramFromRecord(data);
    if (histogram) {
      if (ref_out) *ref_out = histogram_ref;
      // Stored before the record is queued, so an import that meets it in the queue can tell that
      // its creator registers it.
      last_created_.store(histogram_ref, std::memory_order_release);
      return histogram;
    }
  }

  // Corruption present at entry returned early, so corruption seen here arose during this call. It
  // is counted both as new and as corrupt, and is tested before fullness.
  if (memory_->HasCorruption()) {
    memory_->MarkCorrupt();
    RecordCreateHistogramResult(kSegmentNewlyCorrupt);
    RecordCreateHistogramResult(kSegmentCorrupt);
  } else if (memory_->IsFull()) {
    RecordCreateHistogramResult(kSegmentFull);
  } else {
    RecordCreateHistogramResult(kAllocationFailed);
  }
  return nullptr;
}

void PersistentHistogramAllocator::FinalizePersistentHistogram(uint32_t ref, bool registered) {
  if (registered) {
    memory_->Enqueue(ref);
  } else {
    // The record was never queued; with type 0, lookups that ask for a histogram record miss it
    // too. Its ranges record keeps its type, since other histograms may share it.
    memory_->Retype(ref, 0, kHistogramRecordType, /*clear=*/false);
  }
}

std::unique_ptr<HistogramRoot> PersistentHistogramAllocator::GetPersistentHistogram(uint32_t ref) {
  auto* data = static_cast<HistogramRecord*>(
      memory_->PayloadOf(ref, kHistogramRecordType, kMinHistogramPayload));
  uint32_t payload_size = data ? memory_->PayloadSize(ref) : 0;
  const char* payload = reinterpret_cast<const char*>(data);
  // The NUL in the last payload byte bounds the later search for the end of the name. A metadata
  // id of 0 means that no histogram object was completed over the record.
  if (!data || payload_size < kMinHistogramPayload || payload[payload_size - 1] != '\0' ||
      payload[kHistogramNameOffset] == '\0' ||
      std::atomic_ref<uint64_t>(data->samples_metadata.id).load() == 0 ||
      std::atomic_ref<uint64_t>(data->reported_metadata.id).load() == 0) {
    RecordCreateHistogramResult(kBadHistogramRecord);
    return nullptr;
  }
  return CreateHistogramFromRecord(data);
}

std::unique_ptr<HistogramRoot> PersistentHistogramAllocator::CreateHistogramFromRecord(
    HistogramRecord* data) {
  if (!data) {
    RecordCreateHistogramResult(kNoHistogramRecord);
    return nullptr;
  }
  // The name ends inside the record: the record was validated with its last byte NUL, or was
  // written just now.
  const char* name_field = reinterpret_cast<const char*>(data) + kHistogramNameOffset;
  std::string_view name(name_field);
  int32_t kind = data->kind;
  int32_t flags = data->flags;

  // Sparse histograms have no ranges or counts record; their samples are separate records found
  // through the index of this allocator.
  if (kind == kSparseHistogram) {
    auto histogram = std::make_unique<SparseHistogram>(this, name, &data->samples_metadata,
                                                       &data->reported_metadata);
    histogram->SetFlags(flags);
    RecordCreateHistogramResult(kCreatedFromRecord);
    return histogram;
  }

  // Fields that another process may change are read once and checked before use.
  uint32_t bucket_count = LoadField(data->bucket_count);
  uint32_t ranges_ref = LoadField(data->ranges_ref);
  uint32_t counts_ref = LoadField(data->counts_ref);
  size_t ranges_bytes = (size_t{bucket_count} + 1) * sizeof(int32_t);
  // At least 2 buckets are needed, as the explicit kind reads range(1) and range(bucket_count - 1)
  // below. The upper limit keeps the size of the boundaries at 0xFFFFFFFC bytes or less, which
  // fits in 32 bits.
  const auto* boundaries = bucket_count >= 2 && bucket_count <= 0x3FFFFFFE
                               ? static_cast<const int32_t*>(memory_->PayloadOf(
                                     ranges_ref, kRangesRecordType, ranges_bytes))
                               : nullptr;
  if (!boundaries) {
    RecordCreateHistogramResult(kBadRangesRecord);
    return nullptr;
  }
  // The boundaries are copied and the checksum is taken from the copy, so a later change in the
  // segment cannot alter the ranges in use.
  std::unique_ptr<BucketRanges> made =
      CreateBucketRangesFromRecord(boundaries, LoadField(data->ranges_checksum), bucket_count + 1);
  // Note: recording clamps every sample into 0 ... INT32_MAX - 1, so ranges that do not cover
  // exactly that would make a valid sample fall outside all buckets, a fatal trap. Such ranges
  // never come from this program's factories; from another process they are refused.
  if (!made || made->range(0) != 0 || made->range(bucket_count) != kMaxSample) {
    RecordCreateHistogramResult(kBadRangesRecord);
    return nullptr;
  }
  // Set while `made` is still held here: registering may delete it in favour of equal ranges, and
  // from then on only the returned pointer may be used.
  made->set_persistent_reference(ranges_ref);
  const BucketRanges* ranges = HistogramRegistry::RegisterOrDeleteDuplicateRanges(std::move(made));

  size_t counts_bytes = size_t{bucket_count} * 2 * sizeof(int32_t);
  auto* counts =
      static_cast<int32_t*>(memory_->PayloadOf(counts_ref, kCountsRecordType, counts_bytes));
  if (!counts) {
    RecordCreateHistogramResult(kBadCountsRecord);
    return nullptr;
  }
  // With 10 buckets the unreported counts fill bytes 0 to 39 and the reported ones bytes 40 to 79.
  int32_t* reported_counts = counts + bucket_count;

  std::unique_ptr<Histogram> histogram;
  int32_t minimum = data->minimum;
  int32_t maximum = data->maximum;
  switch (kind) {
    case kExponentialHistogram:
      histogram =
          std::make_unique<Histogram>(name, minimum, maximum, ranges, counts, reported_counts,
                                      &data->samples_metadata, &data->reported_metadata);
      break;
    case kLinearHistogram:
      histogram = std::make_unique<LinearBucketHistogram>(name, minimum, maximum, ranges, counts,
                                                          reported_counts, &data->samples_metadata,
                                                          &data->reported_metadata);
      break;
    // The minimum and maximum in the record are ignored for this kind.
    case kBooleanHistogram:
      histogram =
          std::make_unique<FlagHistogram>(name, 1, 2, ranges, counts, reported_counts,
                                          &data->samples_metadata, &data->reported_metadata);
      break;
    // The declared limits come from the checked ranges, not the record: boundaries 0, 1, 5,
    // INT32_MAX give 1 and 5.
    case kCustomHistogram:
      histogram = std::make_unique<ExplicitBucketHistogram>(
          name, ranges->range(1), ranges->range(bucket_count - 1), ranges, counts, reported_counts,
          &data->samples_metadata, &data->reported_metadata);
      break;
    default:
      RecordCreateHistogramResult(kUnknownHistogramKind);
      return nullptr;
  }
  histogram->SetFlags(flags);
  RecordCreateHistogramResult(kCreatedFromRecord);
  return histogram;
}

void PersistentHistogramAllocator::CreateTrackingHistograms(std::string_view name) {
  memory_->CreateUsageHistograms(name);
}

void PersistentHistogramAllocator::UpdateTrackingHistograms() { memory_->RecordUsage(); }

// --- GlobalHistogramAllocator ---

GlobalHistogramAllocator::GlobalHistogramAllocator(std::unique_ptr<RecordAllocator> memory)
    : PersistentHistogramAllocator(std::move(memory)), import_iterator_(memory_allocator()) {
  // The result is not needed; the call makes sure the registry exists before this allocator can be
  // installed.
  HistogramRegistry::Instance();
}

GlobalHistogramAllocator::~GlobalHistogramAllocator() = default;

bool GlobalHistogramAllocator::CreateWithNewSection(uint64_t size, uint64_t id,
                                                    std::string_view name) {
  auto section = std::make_unique<MemorySection>();
  // On failure nothing is installed. On success the section moves into the record allocator, so
  // the mapping lasts as long as the allocator.
  if (!section->CreateAnonymousMapped(size)) return false;
  SetGlobalHistogramAllocator(std::make_unique<GlobalHistogramAllocator>(
      std::make_unique<SectionRecordAllocator>(std::move(section), id, name, false)));
  return true;
}

void GlobalHistogramAllocator::CreateFromSection(std::unique_ptr<MemorySection> section,
                                                 uint64_t size) {
  if (!section || !section->MapView(0, size)) return;
  auto address = reinterpret_cast<uintptr_t>(section->memory());
  uint64_t mapped = section->mapped_size();
  // Checked before an allocator is built over the mapping: the segment is laid out in 8-byte
  // words, so address and size must both be multiples of 8. On an early return the section is
  // destroyed, which unmaps it.
  if (address == 0 || address % 8 != 0 || mapped < RecordAllocator::kMinSegmentSize ||
      mapped > RecordAllocator::kMaxSegmentSize || mapped % 8 != 0) {
    return;
  }
  SetGlobalHistogramAllocator(std::make_unique<GlobalHistogramAllocator>(
      std::make_unique<SectionRecordAllocator>(std::move(section), 0, "", false)));
}

void GlobalHistogramAllocator::ImportPersistentHistograms() {
  uint32_t last_created = this->last_created();
  for (;;) {
    RecordAllocator::Reference ref = import_iterator_.NextOfType(kHistogramRecordType);
    if (ref == 0) return;
    if (ref == last_created) continue;
    std::unique_ptr<HistogramRoot> histogram = GetPersistentHistogram(ref);
    // An unusable record ends this pass. The iterator is already past it, so the next call goes on
    // with the record after it.
    if (!histogram) return;
    // Histograms this process registered earlier turn up here as well; the new object is then
    // dropped and the registered one stays.
    HistogramRegistry::RegisterOrDeleteDuplicate(std::move(histogram));
  }
}

void SetGlobalHistogramAllocator(std::unique_ptr<GlobalHistogramAllocator> allocator) {
  GlobalHistogramAllocator* expected = nullptr;
  // Only the change from null succeeds, so of two threads installing at once one traps. Ownership
  // is given up after the exchange, and from then on the global pointer is the sole holder.
  KILN_CHECK(g_global_allocator.compare_exchange_strong(expected, allocator.get(),
                                                        std::memory_order_acq_rel),
             "a global histogram allocator is already installed");
  allocator.release();
}

GlobalHistogramAllocator* GetGlobalHistogramAllocator() {
  // Pairs with the exchange that installs the pointer, so a thread that sees the allocator sees it
  // fully built.
  return g_global_allocator.load(std::memory_order_acquire);
}

std::unique_ptr<GlobalHistogramAllocator> ReleaseGlobalHistogramAllocatorForTesting() {
  // The caller now owns the allocator; a pointer fetched earlier by GetGlobalHistogramAllocator
  // dangles once the result is destroyed.
  return std::unique_ptr<GlobalHistogramAllocator>(
      g_global_allocator.exchange(nullptr, std::memory_order_acq_rel));
}

std::unique_ptr<BucketRanges> CreateBucketRangesFromRecord(const int32_t* boundaries,
                                                           uint32_t expected_checksum,
                                                           size_t count) {
  // `count` is the number of boundaries, one more than the buckets, so fewer than 2 describe no
  // bucket at all.
  if (count < 2) return nullptr;
  auto ranges = std::make_unique<BucketRanges>(count);
  for (size_t i = 0; i < count; ++i) {
    int32_t value = std::atomic_ref<int32_t>(const_cast<int32_t&>(boundaries[i])).load();
    // Compared with the copied predecessor, not with the segment, so the order proved is that of
    // the values kept. For 0, 5, 5 the copy stops at i = 2, because 5 <= 5.
    if ((i == 0 && value < 0) || (i > 0 && value <= ranges->range(i - 1))) return nullptr;
    ranges->set_range(i, value);
  }
  ranges->ResetChecksum();
  if (ranges->checksum() != expected_checksum) return nullptr;
  return ranges;
}

}  // namespace base
