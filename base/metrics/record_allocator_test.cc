/*
 * Runs the allocator over zeroed memory segments and checks both what its methods return and which
 * bytes they leave behind. Many tests allocate through the allocator, then read or deliberately
 * damage header and record fields through raw views, since the layout is a contract between
 * processes. Corruption is looked up in the allocator object and in the segment header, which can
 * differ for read-only views. The threaded tests collect references per thread and compare them
 * only after joining.
 */
#include "base/metrics/record_allocator.h"

#include "base/metrics/test/zeroed_segment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace base {
namespace {

using Header = RecordAllocator::SegmentHeader;
using Record = RecordAllocator::RecordHeader;

constexpr uint32_t kType = 0x1234;

// A fresh segment with views of its header and records.
class Segment : public ZeroedSegment {
 public:
  using ZeroedSegment::ZeroedSegment;
  Header* header() { return static_cast<Header*>(data()); }
  // No validation happens here, unlike GetRecord, so tests can inspect fillers and damage size,
  // magic or next; ref must lie inside the segment.
  Record* record(uint32_t ref) { return reinterpret_cast<Record*>(bytes() + ref); }
};

// The allocator cannot be copied; returning the unnamed object constructs it directly in the
// caller's variable. No page size is passed, so the page equals the segment.
RecordAllocator MakeAllocator(Segment& segment, std::string_view name = "", bool readonly = false) {
  return RecordAllocator(segment.data(), RecordAllocator::kSharedMemory, segment.size(), 99, name,
                         readonly);
}

TEST(RecordAllocatorTest, FreshSegmentGetsHeaderSentinelAndNameRecord) {
  Segment segment(4096);
  RecordAllocator allocator(segment.data(), RecordAllocator::kSharedMemory, 4096, 99, "trials",
                            false);
  Header* h = segment.header();
  EXPECT_EQ(h->magic, 0x408305DCu);
  EXPECT_EQ(h->size, 4096u);
  EXPECT_EQ(h->page_size, 4096u);
  EXPECT_EQ(h->version, 2u);
  EXPECT_EQ(h->id, 99u);
  EXPECT_EQ(h->ready_state, 1);
  EXPECT_EQ(h->flags, 0u);
  EXPECT_EQ(h->queue_last, 48u);
  EXPECT_EQ(h->sentinel.size, 16u);
  // The sentinel carries magic 1 instead of kRecordMagic, which tells it apart from a record; its
  // next refers to itself, 48, meaning the queue is empty.
  EXPECT_EQ(h->sentinel.magic, 1u);
  EXPECT_EQ(h->sentinel.record_type, 0u);
  EXPECT_EQ(h->sentinel.next, 48u);
  // The name record comes first: "trials" + NUL is 7 bytes, a 24-byte record.
  EXPECT_EQ(h->name_ref, 64u);
  // 7 + 16 header bytes make 23, rounded up to 24, so the next record starts at 64 + 24 = 88.
  EXPECT_EQ(h->free_offset, 88u);
  EXPECT_EQ(segment.record(64)->record_type, 0u);
  EXPECT_EQ(segment.record(64)->magic, 0xC8799269u);
  EXPECT_EQ(allocator.Name(), "trials");
  EXPECT_FALSE(allocator.HasCorruption());

  Segment unnamed(4096);
  RecordAllocator plain = MakeAllocator(unnamed);
  EXPECT_EQ(unnamed.header()->free_offset, 64u);
  EXPECT_EQ(unnamed.header()->name_ref, 0u);
  EXPECT_EQ(plain.Name(), "");
}

TEST(RecordAllocatorTest, RequestSizesRoundToRecordSizes) {
  Segment segment(4096);
  RecordAllocator allocator = MakeAllocator(segment);
  // Record size is the request plus 16 header bytes, rounded up to a multiple of 8: 9 + 16 = 25
  // gives 32. Of the refused sizes, 0x3FFFFFF1 equals kMaxAllocation and 8192 exceeds the
  // 4096-byte page.
  struct Case {
    size_t request;
    uint32_t record_size;  // 0: refused
  } cases[] = {{0, 0}, {1, 24}, {8, 24}, {9, 32}, {16, 32}, {17, 40}, {0x3FFFFFF1, 0}, {8192, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    uint32_t free_before = segment.header()->free_offset;
    uint32_t ref = allocator.Allocate(c.request, kType);
    if (c.record_size == 0) {
      EXPECT_EQ(ref, 0u);
      EXPECT_EQ(segment.header()->free_offset, free_before);
      continue;
    }
    ASSERT_EQ(ref, free_before);
    EXPECT_EQ(segment.record(ref)->size, c.record_size);
    EXPECT_EQ(allocator.PayloadSize(ref), c.record_size - 16);
    EXPECT_EQ(allocator.TypeOf(ref), kType);
  }
  EXPECT_FALSE(allocator.HasCorruption());
  EXPECT_FALSE(allocator.IsFull());
}

TEST(RecordAllocatorTest, FullSegmentSetsFullBitAndStaysReadable) {
  Segment segment(256);
  RecordAllocator allocator = MakeAllocator(segment);
  uint32_t first = allocator.Allocate(100, kType);  // 120 bytes: 64..184
  ASSERT_NE(first, 0u);
  allocator.Enqueue(first);
  // Another 120 bytes from 184 would end at 304, past 256. The 72 bytes left do hold the 40-byte
  // request below, which needs 56.
  EXPECT_EQ(allocator.Allocate(100, kType), 0u);
  EXPECT_TRUE(allocator.IsFull());
  EXPECT_EQ(segment.header()->flags, RecordAllocator::kFlagFull);
  EXPECT_FALSE(allocator.HasCorruption());
  // A smaller request still fits, and iteration goes on.
  EXPECT_NE(allocator.Allocate(40, kType), 0u);
  RecordAllocator::Iterator it(&allocator);
  EXPECT_EQ(it.NextOfType(kType), first);
  EXPECT_EQ(it.NextOfType(kType), 0u);
}

TEST(RecordAllocatorTest, RecordsNeverSpanPages) {
  Segment segment(1024);
  RecordAllocator allocator(segment.data(), RecordAllocator::kSharedMemory, 1024, 256, 1, "",
                            false);
  // 64 + 152 = 216 leaves 40 bytes of the first page: too small for 40 payload bytes (56).
  uint32_t a = allocator.Allocate(136, kType);
  ASSERT_EQ(a, 64u);
  uint32_t b = allocator.Allocate(40, kType);
  EXPECT_EQ(b, 256u);
  EXPECT_EQ(segment.record(216)->magic, RecordAllocator::kFillerMagic);
  EXPECT_EQ(segment.record(216)->size, 40u);
  // A remainder below 24 bytes goes with the record: 184 of the page's last 200 would leave 16.
  uint32_t c = allocator.Allocate(168, kType);
  EXPECT_EQ(c, 312u);
  // 312 + 184 = 496 leaves 16 bytes, too few for a header plus 8 payload bytes, so the record
  // grows to 200 and ends at the page boundary 512.
  EXPECT_EQ(segment.record(c)->size, 200u);
  EXPECT_EQ(segment.header()->free_offset, 512u);
  // 300 + 16 exceeds 256, so no page could hold it although 512 bytes are free; the full bit
  // therefore stays clear.
  EXPECT_EQ(allocator.Allocate(300, kType), 0u);  // larger than a page
  EXPECT_FALSE(allocator.IsFull());
  EXPECT_FALSE(allocator.HasCorruption());
}

TEST(RecordAllocatorTest, ValidationOfReferences) {
  Segment segment(1024);
  RecordAllocator allocator = MakeAllocator(segment);
  uint32_t ref = allocator.Allocate(32, kType);
  ASSERT_NE(ref, 0u);
  EXPECT_NE(allocator.PayloadOf(ref, kType, 32), nullptr);
  // 32 + 16 is already a multiple of 8, so the record has no padding and one byte more is too
  // much.
  EXPECT_EQ(allocator.PayloadOf(ref, kType, 33), nullptr);
  EXPECT_EQ(allocator.PayloadOf(ref, kType + 1, 1), nullptr);
  // Aligned, but a header read here overlays the middle of the real one: its magic would be the
  // record's next, still 0 before Enqueue.
  EXPECT_EQ(allocator.PayloadOf(ref + 8, kType, 1), nullptr);
  EXPECT_EQ(allocator.PayloadOf(0, kType, 1), nullptr);
  EXPECT_EQ(allocator.PayloadOf(48, 0, 0), nullptr);  // the sentinel is no record
  EXPECT_EQ(allocator.PayloadOf(1020, kType, 0), nullptr);
  EXPECT_EQ(allocator.ReferenceOf(allocator.PayloadOf(ref, kType, 1), kType), ref);
  EXPECT_EQ(allocator.ReferenceOf(allocator.PayloadOf(ref, kType, 1), kType + 1), 0u);
  // A record whose size reaches past the segment end is invalid.
  segment.record(ref)->size = 4096;
  EXPECT_EQ(allocator.PayloadOf(ref, kType, 1), nullptr);
  EXPECT_FALSE(allocator.HasCorruption());
}

TEST(RecordAllocatorTest, HeaderOnlyRecordMarksCorrupt) {
  Segment segment(1024);
  RecordAllocator allocator = MakeAllocator(segment);
  uint32_t ref = allocator.Allocate(8, kType);
  // A size of 16 covers the header and no payload, which Allocate never produces because it
  // refuses 0 bytes.
  segment.record(ref)->size = 16;
  EXPECT_EQ(allocator.PayloadSize(ref), 0u);
  EXPECT_TRUE(allocator.HasCorruption());
  EXPECT_EQ(segment.header()->flags & RecordAllocator::kFlagCorrupt, RecordAllocator::kFlagCorrupt);
  EXPECT_EQ(allocator.Allocate(8, kType), 0u);
}

TEST(RecordAllocatorTest, AttachingChecksTheHeader) {
  // Read-only over memory without the magic: only the local object is corrupt.
  Segment garbage(1024);
  std::memset(garbage.data(), 0x5A, 1024);
  RecordAllocator readonly = MakeAllocator(garbage, "", /*readonly=*/true);
  EXPECT_TRUE(readonly.HasCorruption());
  // The fill pattern is still there, so the read-only view recorded the corruption only in its own
  // object.
  EXPECT_EQ(garbage.header()->flags, 0x5A5A5A5Au);

  // Writable over a segment that is neither fresh nor initialised: set up, but corrupt.
  Segment dirty(1024);
  // Byte 70 lies just behind the 64-byte header, so the header is all zero while the record area
  // is not.
  static_cast<uint8_t*>(dirty.data())[70] = 1;
  RecordAllocator writable = MakeAllocator(dirty);
  EXPECT_TRUE(writable.HasCorruption());
  EXPECT_EQ(dirty.header()->magic, RecordAllocator::kSegmentMagic);
  EXPECT_EQ(writable.Allocate(8, kType), 0u);

  // A second writable view of a good segment attaches without change; a broken version does not.
  Segment good(1024);
  RecordAllocator first = MakeAllocator(good);
  uint32_t ref = first.Allocate(8, kType);
  RecordAllocator second = MakeAllocator(good);
  EXPECT_FALSE(second.HasCorruption());
  EXPECT_EQ(second.TypeOf(ref), kType);
  // The supported version is 2. The third view is read-only, so it reports corruption for itself
  // and must leave the shared flag clear, as checked last.
  good.header()->version = 3;
  RecordAllocator third = MakeAllocator(good, "", true);
  EXPECT_TRUE(third.HasCorruption());
  EXPECT_EQ(good.header()->flags & RecordAllocator::kFlagCorrupt, 0u);
}

TEST(RecordAllocatorTest, QueueKeepsOrderAndLinksOnce) {
  Segment segment(4096);
  RecordAllocator allocator = MakeAllocator(segment);
  uint32_t a = allocator.Allocate(8, kType);
  uint32_t b = allocator.Allocate(8, kType + 1);
  uint32_t c = allocator.Allocate(8, kType);
  allocator.Enqueue(a);
  allocator.Enqueue(b);
  // Record a already links to b here; appending it again must neither move it nor cut off b.
  allocator.Enqueue(a);
  allocator.Enqueue(c);
  EXPECT_EQ(segment.header()->queue_last, c);

  RecordAllocator::Iterator it(&allocator);
  uint32_t type = 0;
  EXPECT_EQ(it.Next(&type), a);
  EXPECT_EQ(type, kType);
  EXPECT_EQ(it.Next(&type), b);
  EXPECT_EQ(type, kType + 1);
  EXPECT_EQ(it.Next(&type), c);
  EXPECT_EQ(it.Next(&type), 0u);
  it.Reset();
  EXPECT_EQ(it.NextOfType(kType), a);
  EXPECT_EQ(it.NextOfType(kType), c);
  EXPECT_EQ(it.NextOfType(kType), 0u);
  EXPECT_FALSE(allocator.HasCorruption());
}

TEST(RecordAllocatorTest, LoopingOrBrokenLinksAreDetected) {
  // 0 and 1 are no usable references, so they act as markers for the first record and for b
  // itself. 8000 lies past the 1024-byte segment and 68 is not a multiple of 8.
  struct Case {
    const char* what;
    uint32_t bad_next;  // 0: point back to the first record
  } cases[] = {{"loop back", 0}, {"self loop", 1}, {"out of range", 8000}, {"misaligned", 68}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Segment segment(1024);
    RecordAllocator allocator = MakeAllocator(segment);
    uint32_t a = allocator.Allocate(8, kType);
    uint32_t b = allocator.Allocate(8, kType);
    allocator.Enqueue(a);
    allocator.Enqueue(b);
    segment.record(b)->next = c.bad_next == 0 ? a : c.bad_next == 1 ? b : c.bad_next;
    RecordAllocator::Iterator it(&allocator);
    // How many records come out before detection is left open; the bound of 1000 only keeps an
    // endless walk from hanging the test.
    int returned = 0;
    while (it.Next(nullptr) != 0) ASSERT_LT(++returned, 1000);
    EXPECT_TRUE(allocator.HasCorruption());
    // Appending to a queue that loops does not spin forever either.
    Segment other(1024);
    RecordAllocator appender = MakeAllocator(other);
    uint32_t x = appender.Allocate(8, kType);
    uint32_t y = appender.Allocate(8, kType);
    appender.Enqueue(x);
    other.record(x)->next = x;  // the tail points at itself
    // Finding the end means following next from x, which never reaches kQueueEnd here; Enqueue
    // must give up and mark the segment corrupt.
    appender.Enqueue(y);
    EXPECT_TRUE(appender.HasCorruption());
  }
}

TEST(RecordAllocatorTest, RetypeWithAndWithoutClearing) {
  Segment segment(1024);
  RecordAllocator allocator = MakeAllocator(segment);
  uint32_t ref = allocator.Allocate(32, kType);
  auto* payload = static_cast<uint8_t*>(allocator.PayloadOf(ref, kType, 32));
  std::memset(payload, 0xAB, 32);

  // With the wrong expected type nothing may change, not even the payload, although clearing was
  // requested.
  EXPECT_FALSE(allocator.Retype(ref, 7, kType + 1, true));
  EXPECT_EQ(allocator.TypeOf(ref), kType);
  EXPECT_EQ(payload[0], 0xAB);

  EXPECT_TRUE(allocator.Retype(ref, 7, kType, false));
  EXPECT_EQ(allocator.TypeOf(ref), 7u);
  EXPECT_EQ(payload[31], 0xAB);

  EXPECT_TRUE(allocator.Retype(ref, ~7u, 7, true));
  EXPECT_EQ(allocator.TypeOf(ref), ~7u);
  EXPECT_TRUE(std::all_of(payload, payload + 32, [](uint8_t b) { return b == 0; }));

  EXPECT_TRUE(allocator.Retype(ref, RecordAllocator::kTypeChanging, ~7u, true));
  EXPECT_EQ(allocator.TypeOf(ref), RecordAllocator::kTypeChanging);
}

TEST(RecordAllocatorTest, NameWithoutTerminatorMarksCorrupt) {
  Segment segment(1024);
  RecordAllocator allocator = MakeAllocator(segment, "abc");
  auto* name = static_cast<char*>(allocator.PayloadOf(64, 0, 8));
  // The name and its NUL need 4 bytes, rounded to an 8-byte payload; overwriting all 8 leaves no
  // terminator inside the record.
  std::memset(name, 'x', 8);
  EXPECT_EQ(allocator.Name(), "");
  EXPECT_TRUE(allocator.HasCorruption());
}

// A name reference that points at no valid record gives no name, and the segment stays usable.
TEST(RecordAllocatorTest, BadNameReferenceGivesNoNameAndNoCorruption) {
  const uint32_t kBadReferences[] = {
      3,          // inside the header, misaligned
      32,         // inside the header
      68,         // not a multiple of 8
      96,         // aligned, but no record starts there
      1 << 20,    // past the segment
      0xFFFFFFF8  // far past it
  };
  for (uint32_t reference : kBadReferences) {
    SCOPED_TRACE(reference);
    Segment segment(1024);
    RecordAllocator allocator = MakeAllocator(segment, "abc");
    segment.header()->name_ref = reference;
    EXPECT_EQ(allocator.Name(), "");
    EXPECT_FALSE(allocator.HasCorruption());
    EXPECT_NE(allocator.Allocate(8, kType), 0u);
  }
}

TEST(RecordAllocatorTest, ReadOnlyViewNeverWrites) {
  Segment segment(1024);
  {
    // The writer goes out of scope before the snapshot, so any later difference would come from
    // the reader. Its record sits at 64, the reference the reader tries below.
    RecordAllocator writer = MakeAllocator(segment);
    writer.Enqueue(writer.Allocate(8, kType));
  }
  std::vector<uint64_t> before(static_cast<uint64_t*>(segment.data()),
                               static_cast<uint64_t*>(segment.data()) + 128);
  RecordAllocator reader = MakeAllocator(segment, "", true);
  EXPECT_EQ(reader.Allocate(8, kType), 0u);
  EXPECT_FALSE(reader.Retype(64, 1, kType, true));
  reader.Enqueue(64);
  reader.MarkCorrupt();
  EXPECT_TRUE(reader.HasCorruption());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), static_cast<uint64_t*>(segment.data())));
}

// Many threads allocate and append at once; every record ends in the queue exactly once and the
// tail names the last one.
TEST(RecordAllocatorTest, ConcurrentAllocationAndAppending) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 200;
  // 1600 records of at most 40 + 16 = 56 bytes need at most 89600 bytes, so the segment cannot run
  // full and a 0 reference means a real failure.
  Segment segment(1 << 20);
  RecordAllocator allocator = MakeAllocator(segment);
  // Each thread appends only to its own vector, sized up front, so no lock is needed; the main
  // thread reads them after the joins.
  std::vector<std::vector<uint32_t>> made(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      for (int i = 0; i < kPerThread; ++i) {
        uint32_t ref = allocator.Allocate(8 + (i % 5) * 8, kType + t);
        ASSERT_NE(ref, 0u);
        *allocator.PayloadOf<uint32_t>(ref, kType + t) = i;
        // The payload is filled before this call, since queueing makes the record visible to
        // iterators.
        allocator.Enqueue(ref);
        made[t].push_back(ref);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  std::set<uint32_t> expected;
  for (const auto& refs : made) expected.insert(refs.begin(), refs.end());
  // Two threads given the same offset would collapse into one set element and lower this size.
  ASSERT_EQ(expected.size(), size_t{kThreads * kPerThread});

  RecordAllocator::Iterator it(&allocator);
  std::set<uint32_t> seen;
  std::vector<int> next_index(kThreads, 0);
  uint32_t last = 0;
  uint32_t type = 0;
  for (uint32_t ref = it.Next(&type); ref != 0; ref = it.Next(&type)) {
    EXPECT_TRUE(seen.insert(ref).second);
    // Each thread's records appear in the order it appended them.
    int t = static_cast<int>(type - kType);
    // The payload holds the loop index, so for each type the values must run 0, 1, 2 and so on; a
    // swapped pair would show here.
    EXPECT_EQ(*allocator.PayloadOf<uint32_t>(ref, type), static_cast<uint32_t>(next_index[t]++));
    last = ref;
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(segment.header()->queue_last, last);
  EXPECT_FALSE(allocator.HasCorruption());
}

// Threads sharing one iterator each get distinct records, together all of them.
TEST(RecordAllocatorTest, SharedIteratorHandsOutEachRecordOnce) {
  Segment segment(1 << 16);
  RecordAllocator allocator = MakeAllocator(segment);
  for (int i = 0; i < 500; ++i) allocator.Enqueue(allocator.Allocate(8, kType));
  RecordAllocator::Iterator it(&allocator);
  std::vector<std::vector<uint32_t>> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (uint32_t ref = it.NextOfType(kType); ref != 0; ref = it.NextOfType(kType)) {
        got[t].push_back(ref);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<uint32_t> all;
  size_t total = 0;
  for (const auto& refs : got) {
    all.insert(refs.begin(), refs.end());
    total += refs.size();
  }
  // Both checks are needed: one record handed out twice and another missed would still total 500,
  // but leave 499 distinct references.
  EXPECT_EQ(total, 500u);
  EXPECT_EQ(all.size(), 500u);
}

TEST(RecordAllocatorDeathTest, BadArgumentsAreFatal) {
  Segment segment(1024);
  // EXPECT_DEATH runs the constructor in a child process and matches the text against its error
  // output, so the segment here survives for the next case.
  EXPECT_DEATH(RecordAllocator(nullptr, 3, 1024, 0, "", false), "without memory");
  EXPECT_DEATH(RecordAllocator(static_cast<char*>(segment.data()) + 4, 3, 512, 0, "", false),
               "aligned");
  EXPECT_DEATH(RecordAllocator(segment.data(), 3, 32, 0, "", false), "size out of range");
  // 1020 is within range but leaves remainder 4; the rule applies because the view is writable.
  EXPECT_DEATH(RecordAllocator(segment.data(), 3, 1020, 0, "", false), "multiple of 8");
}

}  // namespace
}  // namespace base
