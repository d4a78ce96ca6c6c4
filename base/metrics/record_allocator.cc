#include "base/metrics/record_allocator.h"

#include <cerrno>
#include <cstring>

#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "base/metrics/sparse_histogram.h"
#include "base/process/logging.h"

namespace base {
namespace {

// Every field that other threads or processes may change is read and written through these, so
// that each use reads the segment afresh.
uint32_t Load(const uint32_t& field) {
  return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(field)).load(std::memory_order_acquire);
}

void Store(uint32_t& field, uint32_t value) {
  std::atomic_ref<uint32_t>(field).store(value, std::memory_order_release);
}

// Compare-and-swap; on failure `expected` receives the value seen.
bool Swap(uint32_t& field, uint32_t& expected, uint32_t desired) {
  return std::atomic_ref<uint32_t>(field).compare_exchange_strong(
      expected, desired, std::memory_order_acq_rel, std::memory_order_acquire);
}

uint64_t Load64(const uint64_t& field) {
  return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(field)).load(std::memory_order_acquire);
}

// The text logged the first time a segment is found corrupt.
constexpr char kCorruptionText[] = "Shared record segment is corrupt";
constexpr int kCorruptionSourceLine = 809;

// A queue walk that helps a lagging tail forward may retry, but never more often than records can
// exist; past that bound the queue is looping.
uint64_t MaxQueueSteps(uint32_t segment_size) { return 4 * (uint64_t{segment_size} / 24) + 64; }

}  // namespace

// --- Iterator ---

RecordAllocator::Iterator::Iterator(const RecordAllocator* allocator)
    : allocator_(allocator), last_(kQueueEnd), count_(0) {}

void RecordAllocator::Iterator::Reset() {
  last_.store(kQueueEnd, std::memory_order_release);
  count_.store(0, std::memory_order_release);
}

RecordAllocator::Reference RecordAllocator::Iterator::Next(uint32_t* type_out) {
  uint32_t last = last_.load(std::memory_order_acquire);
  for (;;) {
    uint32_t count = count_.load(std::memory_order_acquire);
    const RecordHeader* current =
        last == kQueueEnd ? &allocator_->header()->sentinel : allocator_->GetRecord(last, 0);
    // The record we stopped at no longer exists as such: the walk simply ends.
    if (!current) return 0;
    uint32_t next = Load(current->next);
    if (next == kQueueEnd) return 0;
    const RecordHeader* next_record = allocator_->GetRecord(next, 0);
    if (!next_record) {
      allocator_->MarkCorrupt();
      return 0;
    }
    // Another thread sharing this iterator may have moved it: continue from where it is now.
    if (!last_.compare_exchange_strong(last, next, std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
      continue;
    }
    if (type_out) *type_out = Load(next_record->record_type);
    // More records than can fit in the used part of the segment means the links loop.
    uint32_t used = allocator_->UsedBytes();
    if (count > used / 24) {
      allocator_->MarkCorrupt();
      return 0;
    }
    count_.fetch_add(1, std::memory_order_acq_rel);
    return next;
  }
}

RecordAllocator::Reference RecordAllocator::Iterator::NextOfType(uint32_t type) {
  for (;;) {
    uint32_t found_type = 0;
    Reference ref = Next(&found_type);
    if (ref == 0 || found_type == type) return ref;
  }
}

// --- Construction ---

RecordAllocator::RecordAllocator(void* base, uint32_t memory_kind, uint64_t size, uint64_t id,
                                 std::string_view name, bool readonly)
    : RecordAllocator(base, memory_kind, size, size, id, name, readonly) {}

RecordAllocator::RecordAllocator(void* base, uint32_t memory_kind, uint64_t size,
                                 uint64_t page_size, uint64_t id, std::string_view name,
                                 bool readonly)
    : base_(base),
      memory_kind_(memory_kind),
      segment_size_(static_cast<uint32_t>(size)),
      segment_page_size_(static_cast<uint32_t>(page_size)),
      readonly_(readonly) {
  KILN_CHECK(base != nullptr, "record segment without memory");
  KILN_CHECK(reinterpret_cast<uintptr_t>(base) % 8 == 0, "record segment must be 8-byte aligned");
  KILN_CHECK(size >= kMinSegmentSize && size <= kMaxSegmentSize,
             "record segment size out of range");
  KILN_CHECK(readonly || size % 8 == 0, "writable record segment size must be a multiple of 8");
  KILN_CHECK(page_size <= size, "record segment page larger than the segment");

  SegmentHeader* h = header();
  if (Load(h->magic) == kSegmentMagic) {
    // An initialised segment: check that its header is usable.
    if (Load(h->size) == 0 || Load(h->free_offset) == 0 || Load(h->queue_last) == 0 ||
        Load(h->sentinel.magic) == 0 || Load(h->sentinel.next) == 0 ||
        Load(h->version) != kSegmentVersion) {
      MarkCorrupt();
    }
    if (readonly_) return;
    uint32_t header_size = Load(h->size);
    uint32_t header_page = Load(h->page_size);
    if (header_size < segment_size_) segment_size_ = header_size;
    if (header_page < segment_page_size_) segment_page_size_ = header_page;
    if (segment_size_ < kMinSegmentSize || segment_size_ > kMaxSegmentSize ||
        segment_size_ % 8 != 0 || (segment_page_size_ != 0 && segment_size_ % segment_page_size_)) {
      MarkCorrupt();
    }
    return;
  }
  // Without the magic a read-only view can only be corrupt; it writes nothing.
  if (readonly_) {
    MarkCorrupt();
    return;
  }
  Initialize(id, name);
}

RecordAllocator::~RecordAllocator() = default;

void RecordAllocator::Initialize(uint64_t id, std::string_view name) {
  SegmentHeader* h = header();
  const auto* first = reinterpret_cast<const uint8_t*>(base_) + kHeaderSize;
  bool first_record_zero = true;
  // A segment of just the header has no first record to check.
  for (uint32_t i = 0; i < 16 && kHeaderSize + i < segment_size_; ++i) {
    first_record_zero &= first[i] == 0;
  }
  bool fresh = Load(h->magic) == 0 && Load(h->size) == 0 && Load(h->version) == 0 &&
               Load(h->free_offset) == 0 && Load(h->flags) == 0 && Load64(h->id) == 0 &&
               Load(h->name_ref) == 0 && Load(h->queue_last) == 0 && Load(h->sentinel.magic) == 0 &&
               Load(h->sentinel.next) == 0 && first_record_zero;
  // A segment that is neither fresh nor initialised keeps the corrupt mark: every allocation in
  // it is refused.
  if (!fresh) MarkCorrupt();

  Store(h->size, segment_size_);
  Store(h->page_size, segment_page_size_);
  Store(h->version, kSegmentVersion);
  std::atomic_ref<uint64_t>(h->id).store(id, std::memory_order_release);
  Store(h->free_offset, kHeaderSize);
  Store(h->sentinel.size, kRecordHeaderSize);
  Store(h->sentinel.magic, 1);
  Store(h->sentinel.record_type, 0);
  Store(h->sentinel.next, kQueueEnd);
  Store(h->queue_last, kQueueEnd);
  Store(h->magic, kSegmentMagic);
  if (!name.empty()) {
    Reference name_ref = AllocateUncounted(name.size() + 1, 0);
    if (auto* payload = static_cast<char*>(PayloadOf(name_ref, 0, name.size() + 1))) {
      std::memcpy(payload, name.data(), name.size());
      Store(h->name_ref, name_ref);
    }
  }
  std::atomic_ref<uint8_t>(h->ready_state).store(1, std::memory_order_release);
}

// --- Validation ---

const RecordAllocator::RecordHeader* RecordAllocator::GetRecord(Reference ref,
                                                                size_t payload_size) const {
  return MutableRecord(ref, payload_size);
}

RecordAllocator::RecordHeader* RecordAllocator::MutableRecord(Reference ref,
                                                              size_t payload_size) const {
  uint64_t end = uint64_t{ref} + kRecordHeaderSize + payload_size;
  if (ref < kHeaderSize || ref % 8 != 0 || end > segment_size_) return nullptr;
  auto* record = reinterpret_cast<RecordHeader*>(static_cast<uint8_t*>(base_) + ref);
  if (Load(record->magic) != kRecordMagic) return nullptr;
  uint32_t size = Load(record->size);
  if (size < kRecordHeaderSize + payload_size || uint64_t{ref} + size > segment_size_) {
    return nullptr;
  }
  return record;
}

void* RecordAllocator::PayloadOf(Reference ref, uint32_t type, size_t payload_size) const {
  RecordHeader* record = MutableRecord(ref, payload_size);
  if (!record || Load(record->record_type) != type) return nullptr;
  return record + 1;
}

RecordAllocator::Reference RecordAllocator::ReferenceOf(const void* payload, uint32_t type) const {
  auto address = reinterpret_cast<uintptr_t>(payload);
  auto start = reinterpret_cast<uintptr_t>(base_);
  if (address < start + kHeaderSize + kRecordHeaderSize || address - start > segment_size_) {
    return 0;
  }
  auto ref = static_cast<Reference>(address - start - kRecordHeaderSize);
  return PayloadOf(ref, type, 0) ? ref : 0;
}

uint32_t RecordAllocator::PayloadSize(Reference ref) const {
  const RecordHeader* record = GetRecord(ref, 0);
  if (!record) return 0;
  uint32_t size = Load(record->size);
  // A record without any payload is never allocated: its header was overwritten.
  if (size == kRecordHeaderSize) {
    MarkCorrupt();
    return 0;
  }
  return size - kRecordHeaderSize;
}

uint32_t RecordAllocator::TypeOf(Reference ref) const {
  const RecordHeader* record = GetRecord(ref, 0);
  return record ? Load(record->record_type) : 0;
}

// --- Allocation ---

RecordAllocator::Reference RecordAllocator::Allocate(size_t size, uint32_t type) {
  Reference ref = AllocateUncounted(size, type);
  if (allocation_sizes_) allocation_sizes_->Add(ref ? static_cast<int>(size) : 0);
  return ref;
}

RecordAllocator::Reference RecordAllocator::AllocateUncounted(size_t size, uint32_t type) {
  if (size == 0 || size >= kMaxAllocation || readonly_) return 0;
  uint32_t need = static_cast<uint32_t>((size + kRecordHeaderSize + 7) & ~size_t{7});
  if (need > segment_page_size_) return 0;

  SegmentHeader* h = header();
  uint32_t free_offset = Load(h->free_offset);
  while (!HasCorruption()) {
    if (uint64_t{free_offset} + need > segment_size_) {
      std::atomic_ref<uint32_t>(h->flags).fetch_or(kFlagFull, std::memory_order_acq_rel);
      return 0;
    }
    if (free_offset < kHeaderSize || free_offset % 8 != 0 ||
        free_offset > segment_size_ - kRecordHeaderSize) {
      break;
    }
    uint32_t page_free = segment_page_size_ - free_offset % segment_page_size_;
    if (page_free < need) {
      // The rest of the page is too small: cover it with a filler and go on at the next page.
      if (page_free < 17) break;
      uint32_t seen = free_offset;
      if (Swap(h->free_offset, seen, free_offset + page_free)) {
        auto* filler = reinterpret_cast<RecordHeader*>(static_cast<uint8_t*>(base_) + free_offset);
        Store(filler->size, page_free);
        Store(filler->magic, kFillerMagic);
        free_offset += page_free;
      } else {
        free_offset = seen;
      }
      continue;
    }
    // A remainder too small for any record goes with this one.
    uint32_t record_size = page_free - need < 24 ? page_free : need;
    if (uint64_t{free_offset} + record_size > segment_size_) break;
    uint32_t seen = free_offset;
    if (!Swap(h->free_offset, seen, free_offset + record_size)) {
      free_offset = seen;
      continue;
    }
    auto* record = reinterpret_cast<RecordHeader*>(static_cast<uint8_t*>(base_) + free_offset);
    if (Load(record->size) != 0 || Load(record->magic) != 0 || Load(record->record_type) != 0 ||
        Load(record->next) != 0) {
      break;
    }
    Store(record->record_type, type);
    Store(record->size, record_size);
    Store(record->magic, kRecordMagic);
    return free_offset;
  }
  MarkCorrupt();
  return 0;
}

void RecordAllocator::Enqueue(Reference ref) {
  if (readonly_) return;
  if (HasCorruption()) {
    MarkCorrupt();
    return;
  }
  RecordHeader* record = MutableRecord(ref, 0);
  if (!record) return;
  // Only the first of several callers links the record.
  uint32_t unlinked = 0;
  if (!Swap(record->next, unlinked, kQueueEnd)) return;

  SegmentHeader* h = header();
  uint32_t tail = Load(h->queue_last);
  for (uint64_t steps = MaxQueueSteps(segment_size_); steps > 0; --steps) {
    RecordHeader* tail_record = tail == kQueueEnd ? &h->sentinel : MutableRecord(tail, 0);
    if (!tail_record) break;
    uint32_t successor = kQueueEnd;
    if (Swap(tail_record->next, successor, ref)) {
      uint32_t expected = tail;
      Swap(h->queue_last, expected, ref);
      return;
    }
    // Another writer appended after `tail`: help move the tail forward, then try again.
    if (successor == tail) break;
    uint32_t expected = tail;
    if (!Swap(h->queue_last, expected, successor)) tail = expected;
  }
  MarkCorrupt();
}

bool RecordAllocator::Retype(Reference ref, uint32_t new_type, uint32_t expected_type, bool clear) {
  if (readonly_) return false;
  RecordHeader* record = MutableRecord(ref, 0);
  if (!record) return false;
  uint32_t expected = expected_type;
  if (!clear) return Swap(record->record_type, expected, new_type);
  // The size was validated with this very read, so the clearing stays inside the segment.
  uint32_t size = Load(record->size);
  if (size < kRecordHeaderSize || uint64_t{ref} + size > segment_size_) return false;
  if (!Swap(record->record_type, expected, kTypeChanging)) return false;
  uint32_t payload_words = (size - kRecordHeaderSize) / 4;
  auto* words = reinterpret_cast<uint32_t*>(record + 1);
  for (uint32_t i = 0; i < payload_words; ++i) Store(words[i], 0);
  if (new_type == kTypeChanging) return true;
  expected = kTypeChanging;
  return Swap(record->record_type, expected, new_type);
}

// --- Header state ---

std::string RecordAllocator::Name() const {
  Reference name_ref = Load(header()->name_ref);
  if (name_ref == 0) return std::string();
  // A reference that names no valid record gives no name and leaves the segment usable; only a
  // name record without its terminator is corruption.
  const RecordHeader* record = GetRecord(name_ref, 1);
  if (record == nullptr) return std::string();
  uint32_t size = PayloadSize(name_ref);
  const char* payload = reinterpret_cast<const char*>(record + 1);
  if (size == 0 || payload[size - 1] != '\0') {
    MarkCorrupt();
    return std::string();
  }
  return std::string(payload, strnlen(payload, size));
}

uint64_t RecordAllocator::Id() const { return Load64(header()->id); }

bool RecordAllocator::HeaderCorrupt() const { return (Load(header()->flags) & kFlagCorrupt) != 0; }

bool RecordAllocator::HasCorruption() const {
  return corrupt_.load(std::memory_order_acquire) || HeaderCorrupt();
}

bool RecordAllocator::IsFull() const { return (Load(header()->flags) & kFlagFull) != 0; }

uint32_t RecordAllocator::UsedBytes() const {
  uint32_t free_offset = Load(header()->free_offset);
  return free_offset < segment_size_ ? free_offset : segment_size_;
}

void RecordAllocator::MarkCorrupt() const {
  if (!corrupt_.load(std::memory_order_acquire) && !HeaderCorrupt()) {
    int system_error = errno;
    if (IsSeverityLogged(kLogError)) {
      LogMessage(__FILE__, kCorruptionSourceLine, kLogError).stream()
          << kCorruptionText << " (" << SystemErrorToString(static_cast<uint32_t>(system_error))
          << ")";
    }
    if (errors_) errors_->Add(1);
  }
  corrupt_.store(true, std::memory_order_release);
  if (!readonly_) {
    std::atomic_ref<uint32_t>(header()->flags).fetch_or(kFlagCorrupt, std::memory_order_acq_rel);
  }
}

// --- Usage histograms ---

void RecordAllocator::CreateUsageHistograms(std::string_view name) {
  if (name.empty() || readonly_) return;
  std::string prefix = "RecordSegment.";
  prefix.append(name);
  used_percentage_ =
      LinearBucketHistogram::GetOrCreate(prefix + ".UsedPct", 1, 101, 21, kReportingFlag);
  errors_ = SparseHistogram::FactoryGet(prefix + ".Errors", kReportingFlag);
}

void RecordAllocator::RecordUsage() const {
  if (!used_percentage_) return;
  uint64_t size = segment_size_;
  uint64_t free_offset = Load(header()->free_offset);
  uint64_t remaining = size > free_offset ? size - free_offset : 0;
  if (remaining < 16) remaining = 16;
  uint64_t used = size - (remaining - 16);
  used_percentage_->Add(static_cast<int32_t>(used * 100 / size));
}

}  // namespace base
