// Histograms whose definitions and counts live in a shared record segment.
//
//   // Parent: a segment for every histogram made from now on, shared with children.
//   base::GlobalHistogramAllocator::CreateWithNewSection(1 << 20, /*id=*/0, "Metrics");
//   ...hand GetGlobalHistogramAllocator()'s section to the child...
//   // Child:
//   base::GlobalHistogramAllocator::CreateFromSection(std::move(section), size);
//
// `PersistentHistogramAllocator` turns a new histogram into a histogram record (with its
// bucket-ranges and counts records), turns a record back into a live histogram, and keeps the
// index of the sparse sample records of its segment. At most one `GlobalHistogramAllocator` is
// installed per process (for the rest of its life); while it exists every histogram factory
// allocates through it, and the registry imports the records that other processes added.
//
// Record formats (payload offsets; all numbers little-endian):
//   histogram record (0xF1645913): kind, flags (with 0x40), min, max, bucket count, ranges ref,
//     ranges checksum, counts ref (4 bytes each), the two SamplesMetadata at 32 and 56, then the
//     NUL-terminated name at 80; at least 88 bytes.
//   bucket ranges (0xBCEA225B): bucket count + 1 boundaries.
//   counts (0x53215531): bucket count unreported counts, then bucket count reported counts.
//   sparse sample (0x8FE6A6A0): 64-bit samples id, 32-bit value, 32-bit count.
//
// Threads: allocation and import are lock-free on the segment; the sparse index has its own lock;
// any thread may call anything here.

#ifndef BASE_METRICS_PERSISTENT_HISTOGRAM_ALLOCATOR_H_
#define BASE_METRICS_PERSISTENT_HISTOGRAM_ALLOCATOR_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/record_allocator.h"
#include "base/sync/lock_word.h"

namespace base {

class MemorySection;
class PersistentSampleMap;
class SparseRecordIndex;

inline constexpr uint32_t kHistogramRecordType = 0xF1645913;
inline constexpr uint32_t kRangesRecordType = 0xBCEA225B;
inline constexpr uint32_t kCountsRecordType = 0x53215531;
inline constexpr uint32_t kSparseSampleRecordType = 0x8FE6A6A0;

// The payload of a histogram record.
struct HistogramRecord {
  int32_t kind;
  int32_t flags;
  int32_t minimum;
  int32_t maximum;
  uint32_t bucket_count;
  uint32_t ranges_ref;
  uint32_t ranges_checksum;
  uint32_t counts_ref;
  SamplesMetadata samples_metadata;
  SamplesMetadata reported_metadata;
  char name[8];  // really as long as the record allows, NUL-terminated
};
static_assert(sizeof(HistogramRecord) == 88);
inline constexpr size_t kHistogramNameOffset = 80;

// The payload of a sparse sample record.
struct SparseSampleRecord {
  uint64_t id;
  int32_t value;
  int32_t count;
};
static_assert(sizeof(SparseSampleRecord) == 16);

// Outcomes of turning records into histograms, counted in a histogram of their own.
enum CreateHistogramResult {
  kCreatedFromRecord = 0,
  kNoHistogramRecord = 1,
  kBadHistogramRecord = 2,
  kBadRangesRecord = 3,
  kBadCountsRecord = 4,
  kSegmentCorrupt = 5,
  kSegmentFull = 6,
  kAllocationFailed = 7,
  kUnknownHistogramKind = 8,
  kSegmentNewlyCorrupt = 9,
};

// The sample records of one samples id that a `PersistentSampleMap` reads.
class SampleRecordList {
 public:
  SampleRecordList(SparseRecordIndex* index, uint64_t id) : index_(index), id_(id) {}

  uint64_t id() const { return id_; }
  // The next record not yet handed to the user, loading more from the segment when needed; 0
  // when there are no more.
  RecordAllocator::Reference NextRecord();

 private:
  friend class SparseRecordIndex;

  SparseRecordIndex* const index_;
  const uint64_t id_;
  PersistentSampleMap* user_ = nullptr;
  uint64_t handed_out_ = 0;
  std::vector<RecordAllocator::Reference> records_;
  std::vector<RecordAllocator::Reference> found_;
};

// Which sparse sample records of a segment belong to which samples id.
class SparseRecordIndex {
 public:
  explicit SparseRecordIndex(RecordAllocator* allocator);
  ~SparseRecordIndex();

  // The list of `id`, now used by `user`, which starts reading it from its first record.
  SampleRecordList* UseSampleRecords(uint64_t id, PersistentSampleMap* user);
  // Stops `user` from using its list.
  void ReleaseSampleRecords(SampleRecordList* list, PersistentSampleMap* user);
  // Moves records of the list's id into it (from those other loads found, then from the
  // segment); whether any were found.
  bool LoadSampleRecords(SampleRecordList* list);

  RecordAllocator* allocator() const { return allocator_; }

 private:
  friend class SampleRecordList;

  bool LoadLocked(SampleRecordList* list);

  RecordAllocator* const allocator_;
  RecordAllocator::Iterator iterator_;
  LockWord lock_;
  std::map<uint64_t, std::unique_ptr<SampleRecordList>> lists_;
};

class PersistentHistogramAllocator {
 public:
  explicit PersistentHistogramAllocator(std::unique_ptr<RecordAllocator> memory);
  PersistentHistogramAllocator(const PersistentHistogramAllocator&) = delete;
  PersistentHistogramAllocator& operator=(const PersistentHistogramAllocator&) = delete;
  virtual ~PersistentHistogramAllocator();

  // A histogram made in the segment (records allocated, the object built over them), or null
  // when the segment is corrupt or full (the outcome is counted). `ranges` is the registered
  // layout (null for the sparse kind); its persistent copy is written once. The caller registers
  // the histogram and then calls `FinalizePersistentHistogram`.
  std::unique_ptr<HistogramRoot> AllocatePersistentHistogram(HistogramKind kind,
                                                             std::string_view name, int32_t minimum,
                                                             int32_t maximum,
                                                             const BucketRanges* ranges,
                                                             int32_t flags, uint32_t* ref_out);
  // Makes a registered histogram's record iterable, so other processes import it; abandons the
  // record of one that lost to an existing name (type 0).
  void FinalizePersistentHistogram(uint32_t ref, bool registered);
  // A histogram over the record `ref` after checking it, or null (counted).
  std::unique_ptr<HistogramRoot> GetPersistentHistogram(uint32_t ref);

  // Creates the segment's usage histograms, and records its used share.
  void CreateTrackingHistograms(std::string_view name);
  void UpdateTrackingHistograms();

  RecordAllocator* memory_allocator() const { return memory_.get(); }
  SparseRecordIndex* sparse_index() { return &sparse_index_; }
  uint32_t last_created() const { return last_created_.load(std::memory_order_acquire); }

 private:
  std::unique_ptr<HistogramRoot> CreateHistogramFromRecord(HistogramRecord* data);

  std::unique_ptr<RecordAllocator> memory_;
  SparseRecordIndex sparse_index_;
  std::atomic<uint32_t> last_created_{0};
};

class GlobalHistogramAllocator : public PersistentHistogramAllocator {
 public:
  explicit GlobalHistogramAllocator(std::unique_ptr<RecordAllocator> memory);
  ~GlobalHistogramAllocator() override;

  // Installs a global allocator over a new anonymous shared section of `size` bytes; false when
  // the section cannot be made.
  static bool CreateWithNewSection(uint64_t size, uint64_t id, std::string_view name);
  // Installs a global allocator over an existing section (mapped for writing here, `size` bytes
  // from offset 0); nothing happens when it cannot be mapped or its mapping is unusable.
  static void CreateFromSection(std::unique_ptr<MemorySection> section, uint64_t size);

  // Registers every histogram record that appeared in the segment since the last call, except
  // the one this allocator created last (its creator registers it).
  void ImportPersistentHistograms();

 private:
  RecordAllocator::Iterator import_iterator_;
};

// Installs the global allocator (a second one is a fatal trap); it lives until the process ends.
void SetGlobalHistogramAllocator(std::unique_ptr<GlobalHistogramAllocator> allocator);
GlobalHistogramAllocator* GetGlobalHistogramAllocator();
// Takes the global allocator out again, so that tests can install their own.
std::unique_ptr<GlobalHistogramAllocator> ReleaseGlobalHistogramAllocatorForTesting();

// Copies `count` boundaries into new ranges when they ascend strictly from a non-negative first
// one and their checksum is `expected_checksum`; else null.
std::unique_ptr<BucketRanges> CreateBucketRangesFromRecord(const int32_t* boundaries,
                                                           uint32_t expected_checksum,
                                                           size_t count);

}  // namespace base

#endif  // BASE_METRICS_PERSISTENT_HISTOGRAM_ALLOCATOR_H_
