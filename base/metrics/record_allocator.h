// Lock-free allocator of typed records in one fixed memory segment.
//
//   base::RecordAllocator allocator(memory, base::RecordAllocator::kSharedMemory, size,
//                                   /*id=*/7, "trials", /*readonly=*/false);
//   base::RecordAllocator::Reference ref = allocator.Allocate(sizeof(Entry), kEntryType);
//   auto* entry = allocator.PayloadOf<Entry>(ref, kEntryType);
//   ...fill *entry...
//   allocator.Enqueue(ref);  // now other processes find it by iterating
//
//   base::RecordAllocator::Iterator it(&allocator);
//   for (uint32_t ref = it.NextOfType(kEntryType); ref != 0; ref = it.NextOfType(kEntryType)) ...
//
// The segment (normally shared memory mapped by several processes) starts with a 64-byte header
// and holds records one after another; a record is named by its reference, its byte offset from
// the segment start (0 = none). Records are never freed, but their type may change in place.
// Iterable records form a singly linked queue in the order they were enqueued. The format is a
// binary contract between processes: all numbers are little-endian, the layout is fixed below.
//
// Threads: every operation may run on any thread at once, also in several processes sharing the
// segment. Nothing takes a lock: offsets, links, types and flags change by compare-and-swap.
// Every reference is validated before its record is touched; an inconsistent segment is marked
// corrupt (permanently, for every process) instead of being followed. The allocator does not own
// the memory; `SectionRecordAllocator` owns a mapped `MemorySection` as well.

#ifndef BASE_METRICS_RECORD_ALLOCATOR_H_
#define BASE_METRICS_RECORD_ALLOCATOR_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

class HistogramRoot;

class RecordAllocator {
 public:
  using Reference = uint32_t;

  // Segment header values.
  static constexpr uint32_t kSegmentMagic = 0x408305DC;
  static constexpr uint32_t kSegmentVersion = 2;
  static constexpr uint32_t kHeaderSize = 64;
  // The queue sentinel's reference; a `next` of this value ends the queue.
  static constexpr Reference kQueueEnd = 48;
  static constexpr uint32_t kFlagCorrupt = 1;
  static constexpr uint32_t kFlagFull = 2;

  // Record header values.
  static constexpr uint32_t kRecordMagic = 0xC8799269;
  static constexpr uint32_t kFillerMagic = 0xFFFFFFFF;
  static constexpr uint32_t kRecordHeaderSize = 16;
  // The type of a record while `Retype` with clearing is in progress.
  static constexpr uint32_t kTypeChanging = 0xFFFFFFFF;

  static constexpr uint64_t kMinSegmentSize = 64;
  static constexpr uint64_t kMaxSegmentSize = 0x40000000;
  // Requests of this many payload bytes or more are refused.
  static constexpr size_t kMaxAllocation = 0x3FFFFFF1;

  // Memory kinds; only shared-memory segments are used in this program.
  static constexpr uint32_t kSharedMemory = 3;

  // The 16-byte record header at every reference.
  struct RecordHeader {
    uint32_t size;
    uint32_t magic;
    uint32_t record_type;
    uint32_t next;
  };

  // The 64-byte header at offset 0.
  struct SegmentHeader {
    uint32_t magic;
    uint32_t size;
    uint32_t page_size;
    uint32_t version;
    uint64_t id;
    uint32_t name_ref;
    uint32_t reserved1;
    uint8_t ready_state;
    uint8_t reserved2[3];
    uint32_t flags;
    uint32_t free_offset;
    uint32_t queue_last;
    RecordHeader sentinel;
  };
  static_assert(sizeof(RecordHeader) == 16 && sizeof(SegmentHeader) == 64);

  // Walks the iterable queue in order. One iterator may be shared by several threads: both of
  // its counters advance atomically, and each record is handed to exactly one caller.
  class Iterator {
   public:
    explicit Iterator(const RecordAllocator* allocator);
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;

    // The next record of the queue and its type, or 0 at the end. A broken link or a loop in the
    // queue marks the allocator corrupt and ends the walk.
    Reference Next(uint32_t* type_out);
    // The next record whose type is `type`, or 0 at the end.
    Reference NextOfType(uint32_t type);
    // Starts again at the head of the queue.
    void Reset();
    // The reference of the record returned last (kQueueEnd before the first).
    Reference last() const { return last_.load(std::memory_order_acquire); }

   private:
    const RecordAllocator* allocator_;
    std::atomic<uint32_t> last_;
    std::atomic<uint32_t> count_;
  };

  // Attaches to the segment at `base` (8-byte aligned, `size` bytes, 64 ... 0x40000000, a multiple
  // of 8 unless read-only; anything else is a fatal trap), initialising it when it is fresh and
  // writable. The page size is the segment size: a record may be as large as the segment.
  RecordAllocator(void* base, uint32_t memory_kind, uint64_t size, uint64_t id,
                  std::string_view name, bool readonly);
  // The same with an explicit allocation page size (a record never spans a page boundary).
  RecordAllocator(void* base, uint32_t memory_kind, uint64_t size, uint64_t page_size, uint64_t id,
                  std::string_view name, bool readonly);
  RecordAllocator(const RecordAllocator&) = delete;
  RecordAllocator& operator=(const RecordAllocator&) = delete;
  virtual ~RecordAllocator();

  // A new record of `size` payload bytes (zeroed, as the segment is) with type `type`, or 0 when
  // the size is 0 or too large, the segment is full, read-only or corrupt. Records the requested
  // size (0 on failure) in the allocation-size histogram when there is one.
  Reference Allocate(size_t size, uint32_t type);
  // The same without the histogram.
  Reference AllocateUncounted(size_t size, uint32_t type);

  // Appends the record to the iterable queue; a record already queued stays where it is.
  void Enqueue(Reference ref);

  // The payload of `ref` when it is a valid record of type `type` with at least `payload_size`
  // payload bytes, else null. The pointer stays valid as long as the segment is mapped.
  void* PayloadOf(Reference ref, uint32_t type, size_t payload_size) const;
  template <typename T>
  T* PayloadOf(Reference ref, uint32_t type) const {
    return static_cast<T*>(PayloadOf(ref, type, sizeof(T)));
  }
  // The reference of the record whose payload starts at `payload`, when it is a valid record of
  // type `type`, else 0.
  Reference ReferenceOf(const void* payload, uint32_t type) const;
  // The payload size of a valid record (its size minus 16), else 0.
  uint32_t PayloadSize(Reference ref) const;
  // The current type of a valid record, else 0.
  uint32_t TypeOf(Reference ref) const;

  // Changes the record's type from `expected_type` to `new_type` by compare-and-swap. With
  // `clear`, the payload is zeroed in between while the type reads kTypeChanging; a `new_type`
  // of kTypeChanging stops after the clearing. False when the record is invalid or does not have
  // the expected type.
  bool Retype(Reference ref, uint32_t new_type, uint32_t expected_type, bool clear);

  // The segment's name, or the empty text: also when the name reference names no valid record
  // (which leaves the segment usable). A name record without its terminating NUL marks the
  // segment corrupt.
  std::string Name() const;
  uint64_t Id() const;

  bool HasCorruption() const;
  bool IsFull() const;
  // Marks the segment corrupt (the first time: logged and counted), locally and, unless
  // read-only, in the header for every process.
  void MarkCorrupt() const;

  // Creates the used-percentage and errors histograms under names built from `name`; nothing for
  // an empty name or a read-only allocator.
  void CreateUsageHistograms(std::string_view name);
  // Records the used share of the segment in the used-percentage histogram when it exists.
  void RecordUsage() const;
  // Sets the histogram that `Allocate` records requested sizes into (null for none).
  void SetAllocationSizeHistogram(HistogramRoot* histogram) { allocation_sizes_ = histogram; }

  // The segment's base, usable size and used bytes (the free offset, at most the size).
  const void* base() const { return base_; }
  void* mutable_base() const { return base_; }
  uint32_t memory_kind() const { return memory_kind_; }
  uint32_t size() const { return segment_size_; }
  uint32_t page_size() const { return segment_page_size_; }
  uint32_t UsedBytes() const;
  bool readonly() const { return readonly_; }

  // The record header at `ref` when `ref` is a valid record of any type with at least
  // `payload_size` payload bytes; else null.
  const RecordHeader* GetRecord(Reference ref, size_t payload_size) const;

 private:
  RecordHeader* MutableRecord(Reference ref, size_t payload_size) const;
  SegmentHeader* header() const { return static_cast<SegmentHeader*>(base_); }
  bool HeaderCorrupt() const;
  void Initialize(uint64_t id, std::string_view name);

  void* const base_;
  const uint32_t memory_kind_;
  uint32_t segment_size_;
  uint32_t segment_page_size_;
  const bool readonly_;
  mutable std::atomic<bool> corrupt_{false};

  HistogramRoot* allocation_sizes_ = nullptr;
  HistogramRoot* used_percentage_ = nullptr;
  HistogramRoot* errors_ = nullptr;
};

}  // namespace base

#endif  // BASE_METRICS_RECORD_ALLOCATOR_H_
