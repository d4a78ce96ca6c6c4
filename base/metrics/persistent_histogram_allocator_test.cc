/*
 * Tests the path from histogram to record and back: the layout written, the refusal of damaged
 * records, and counts shared between objects over one record. Other tests cover full or corrupt
 * segments, the sparse sample index and the global allocator. A second process is played by a
 * second allocator or a second histogram object over the same bytes. Outcomes are checked as
 * differences in the result histogram, since earlier steps may have counted there too.
 */
#include "base/metrics/persistent_histogram_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "base/metrics/histogram_registry.h"
#include "base/metrics/persistent_sample_map.h"
#include "base/metrics/sample_map.h"
#include "base/metrics/sparse_histogram.h"
#include "base/metrics/test/zeroed_segment.h"

namespace base {
namespace {

using ZeroedMemory = ZeroedSegment;

// The allocator works directly on the bytes of `segment`, which must outlive it. Calling this
// twice with one segment gives two views of the same records.
std::unique_ptr<RecordAllocator> MakeMemory(ZeroedMemory& segment) {
  return std::make_unique<RecordAllocator>(segment.data(), RecordAllocator::kSharedMemory,
                                           segment.size(), 0, "", false);
}

// Registered, so that they live for the process like the ranges of every histogram.
const BucketRanges* MakeRanges(int32_t min, int32_t max, size_t buckets) {
  HistogramRegistry::Instance();
  // Boundaries number one more than buckets: 10 buckets need 11. If equal ranges are registered
  // already, the returned pointer is to those.
  auto ranges = std::make_unique<BucketRanges>(buckets + 1);
  Histogram::InitializeBucketRanges(min, max, ranges.get());
  return HistogramRegistry::RegisterOrDeleteDuplicateRanges(std::move(ranges));
}

int32_t ResultCount(CreateHistogramResult result) {
  HistogramRoot* histogram =
      HistogramRegistry::FindHistogram("Metrics.PersistentRecord.CreateResult");
  // The result histogram is made by the first outcome counted, so before that the count is 0.
  return histogram ? histogram->CopySamples()->GetCount(result) : 0;
}

class PersistentHistogramAllocatorTest : public testing::Test {
 protected:
  void SetUp() override { HistogramRegistry::Instance(); }

  HistogramRecord* RecordOf(uint32_t ref) {
    return allocator_.memory_allocator()->PayloadOf<HistogramRecord>(ref, kHistogramRecordType);
  }

  uint32_t MakeRecord(const char* name, HistogramKind kind = kExponentialHistogram) {
    uint32_t ref = 0;
    // The returned histogram is destroyed at the end of this statement, while its record stays in
    // the segment. It is not finalized, so it can be reached by reference but not through the
    // queue.
    EXPECT_NE(allocator_.AllocatePersistentHistogram(kind, name, 1, 1000, ranges_, 0, &ref),
              nullptr);
    return ref;
  }

  // A directory of the test's own: the ranges registered into it remember where this test's
  // segment holds their copy, so no later test reads a reference into a segment that is gone.
  std::unique_ptr<HistogramRegistry> registry_ = HistogramRegistry::CreateTemporaryForTesting();
  // Member order matters: the segment has to exist before the allocator built over it and go after
  // it, and the ranges must be registered into the registry declared above.
  ZeroedMemory segment_{1 << 16};
  PersistentHistogramAllocator allocator_{MakeMemory(segment_)};
  const BucketRanges* ranges_ = MakeRanges(1, 1000, 10);
};

TEST_F(PersistentHistogramAllocatorTest, RecordLayout) {
  uint32_t ref = MakeRecord("Test.Layout");
  HistogramRecord* record = RecordOf(ref);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, kExponentialHistogram);
  EXPECT_EQ(record->flags & kPersistentFlag, kPersistentFlag);
  EXPECT_EQ(record->minimum, 1);
  EXPECT_EQ(record->maximum, 1000);
  EXPECT_EQ(record->bucket_count, 10u);
  EXPECT_EQ(record->ranges_checksum, ranges_->checksum());
  // AllocatePersistentHistogram clears the metadata; the id was set when the histogram was built
  // over the record.
  EXPECT_EQ(record->samples_metadata.id, HistogramNameHash("Test.Layout"));
  EXPECT_STREQ(reinterpret_cast<char*>(record) + kHistogramNameOffset, "Test.Layout");
  RecordAllocator* memory = allocator_.memory_allocator();
  // Name length + 81 bytes, at least 88 (rounded up to whole 8-byte words).
  EXPECT_EQ(memory->PayloadSize(ref), 96u);
  EXPECT_EQ(memory->PayloadSize(MakeRecord("A")), 88u);
  auto* boundaries = memory->PayloadOf<int32_t>(record->ranges_ref, kRangesRecordType);
  ASSERT_NE(boundaries, nullptr);
  // Index 10 is the eleventh and last boundary, the end of the overflow bucket.
  EXPECT_EQ(boundaries[10], INT32_MAX);
  // 10 buckets, two counts each, 4 bytes a count.
  EXPECT_EQ(memory->PayloadSize(record->counts_ref), 80u);
  // The ranges are written once and shared by later records.
  uint32_t second = MakeRecord("Test.Layout.Second");
  EXPECT_EQ(RecordOf(second)->ranges_ref, record->ranges_ref);
  EXPECT_EQ(allocator_.last_created(), second);
}

TEST_F(PersistentHistogramAllocatorTest, RecordsAreCheckedBeforeUse) {
  // Each case damages one thing in a fresh record and names the outcome expected. The checks run
  // in a fixed order, so the rest of the record has to stay valid: an unknown kind is noticed only
  // after ranges and counts have passed. With 40 buckets, 41 boundaries would need 164 bytes, but
  // the ranges record was made for 11, or 44 bytes.
  struct Case {
    const char* what;
    void (*spoil)(RecordAllocator*, HistogramRecord*);
    CreateHistogramResult result;
  } cases[] = {
      {"bucket count 1", [](RecordAllocator*, HistogramRecord* r) { r->bucket_count = 1; },
       kBadRangesRecord},
      {"ranges too short", [](RecordAllocator*, HistogramRecord* r) { r->bucket_count = 40; },
       kBadRangesRecord},
      {"checksum", [](RecordAllocator*, HistogramRecord* r) { r->ranges_checksum ^= 1; },
       kBadRangesRecord},
      {"counts missing", [](RecordAllocator*, HistogramRecord* r) { r->counts_ref = 8; },
       kBadCountsRecord},
      {"unknown kind", [](RecordAllocator*, HistogramRecord* r) { r->kind = 9; },
       kUnknownHistogramKind},
      {"no name",
       [](RecordAllocator*, HistogramRecord* r) {
         reinterpret_cast<char*>(r)[kHistogramNameOffset] = '\0';
       },
       kBadHistogramRecord},
      {"zero metadata id",
       [](RecordAllocator*, HistogramRecord* r) { r->reported_metadata.id = 0; },
       kBadHistogramRecord},
      {"unterminated",
       [](RecordAllocator* m, HistogramRecord* r) {
         // Fills the name up to the end of the payload, so the last byte is no longer NUL. For the
         // 12 characters of "Test.Checked" the payload is 96 bytes, and bytes 80 to 95 are
         // overwritten.
         std::memset(
             reinterpret_cast<char*>(r) + kHistogramNameOffset, 'x',
             m->PayloadSize(m->ReferenceOf(r, kHistogramRecordType)) - kHistogramNameOffset);
       },
       kBadHistogramRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same name can be used in every round because these histograms are never registered.
    uint32_t ref = MakeRecord("Test.Checked");
    c.spoil(allocator_.memory_allocator(), RecordOf(ref));
    int32_t before = ResultCount(c.result);
    EXPECT_EQ(allocator_.GetPersistentHistogram(ref), nullptr);
    EXPECT_EQ(ResultCount(c.result), before + 1);
  }
}

TEST_F(PersistentHistogramAllocatorTest, BooleanRecordsAlwaysSpanOneToTwo) {
  uint32_t ref = 0;
  // Three buckets with the boundaries 0, 1, 2 and INT32_MAX.
  const BucketRanges* flag_ranges = MakeRanges(1, 2, 3);
  ASSERT_NE(allocator_.AllocatePersistentHistogram(kBooleanHistogram, "Test.Bool", 1, 2,
                                                   flag_ranges, 0, &ref),
            nullptr);
  // The limits are not covered by the ranges checksum, so the record still loads, and the
  // histogram must report 1 and 2 all the same.
  RecordOf(ref)->minimum = 50;
  RecordOf(ref)->maximum = 60;
  std::unique_ptr<HistogramRoot> histogram = allocator_.GetPersistentHistogram(ref);
  ASSERT_NE(histogram, nullptr);
  auto* flag = static_cast<Histogram*>(histogram.get());
  EXPECT_EQ(flag->Kind(), kBooleanHistogram);
  EXPECT_EQ(flag->declared_min(), 1);
  EXPECT_EQ(flag->declared_max(), 2);
}

TEST_F(PersistentHistogramAllocatorTest, RecordedCountsLiveInTheSegment) {
  uint32_t ref = 0;
  std::unique_ptr<HistogramRoot> histogram = allocator_.AllocatePersistentHistogram(
      kLinearHistogram, "Test.Counts", 1, 1000, ranges_, 0, &ref);
  // Four samples of 500 add 2000 to the sum, which the second object must see without any copying
  // between the two.
  histogram->AddCount(500, 4);
  std::unique_ptr<HistogramRoot> other_view = allocator_.GetPersistentHistogram(ref);
  ASSERT_NE(other_view, nullptr);
  EXPECT_EQ(other_view->CopySamples()->GetCount(500), 4);
  EXPECT_EQ(other_view->CopySamples()->sum(), 2000);
  // Reported samples are shared too: what one view took is not handed out by the other.
  EXPECT_EQ(histogram->TakeUnreportedSamples()->TotalCount(), 4);
  EXPECT_EQ(other_view->TakeUnreportedSamples()->TotalCount(), 0);
}

TEST_F(PersistentHistogramAllocatorTest, FullSegmentFallsBack) {
  // The payloads alone take 96 + 48 + 80 = 224 of the 256 bytes, which leaves too little for what
  // the allocator itself keeps there.
  ZeroedMemory tiny(256);
  PersistentHistogramAllocator small(MakeMemory(tiny));
  int32_t full_before = ResultCount(kSegmentFull);
  uint32_t ref = 0;
  EXPECT_EQ(small.AllocatePersistentHistogram(kExponentialHistogram, "Test.Full", 1, 1000, ranges_,
                                              0, &ref),
            nullptr);
  EXPECT_EQ(ResultCount(kSegmentFull), full_before + 1);
  // Corruption is tested before anything else, so the kind and the null ranges of the next call
  // play no part.
  small.memory_allocator()->MarkCorrupt();
  int32_t corrupt_before = ResultCount(kSegmentCorrupt);
  EXPECT_EQ(
      small.AllocatePersistentHistogram(kSparseHistogram, "Test.Corrupt", 0, 0, nullptr, 0, &ref),
      nullptr);
  EXPECT_EQ(ResultCount(kSegmentCorrupt), corrupt_before + 1);
}

TEST_F(PersistentHistogramAllocatorTest, LosingRecordIsAbandoned) {
  uint32_t ref = MakeRecord("Test.Lost");
  allocator_.FinalizePersistentHistogram(ref, false);
  // Type 0 hides the record from lookups by reference. The iterator below then has to deliver the
  // kept record first, as the lost one was never queued.
  EXPECT_EQ(allocator_.memory_allocator()->TypeOf(ref), 0u);
  uint32_t kept = MakeRecord("Test.Kept");
  allocator_.FinalizePersistentHistogram(kept, true);
  RecordAllocator::Iterator it(allocator_.memory_allocator());
  EXPECT_EQ(it.NextOfType(kHistogramRecordType), kept);
}

TEST(CreateBucketRangesFromRecordTest, RefusesDisorderAndBadChecksums) {
  int32_t good[] = {0, 1, 5, INT32_MAX};
  // These boundaries are in good order, so the refusal comes from the checksum; the same array is
  // accepted below with the right one.
  auto ranges = CreateBucketRangesFromRecord(good, 0, 4);
  ASSERT_EQ(ranges, nullptr);  // wrong checksum
  BucketRanges expected(4);
  for (int i = 0; i < 4; ++i) expected.set_range(i, good[i]);
  ranges = CreateBucketRangesFromRecord(good, expected.Checksum(), 4);
  ASSERT_NE(ranges, nullptr);
  EXPECT_EQ(ranges->range(2), 5);
  // Equal neighbours are refused like falling ones, as they would form an empty bucket.
  int32_t unordered[] = {0, 5, 5, INT32_MAX};
  EXPECT_EQ(CreateBucketRangesFromRecord(unordered, 0, 4), nullptr);
  int32_t negative[] = {-1, 5, 6, INT32_MAX};
  EXPECT_EQ(CreateBucketRangesFromRecord(negative, 0, 4), nullptr);
}

// Sparse samples in the segment: stores of two ids stay apart, and records of other ids read
// while looking for one are kept for those ids.
TEST_F(PersistentHistogramAllocatorTest, SparseSampleRecords) {
  // The metadata stands outside the block because the later maps continue with it after the first
  // two are gone.
  SamplesMetadata meta_a{}, meta_b{};
  {
    PersistentSampleMap a(1, &allocator_, &meta_a);
    PersistentSampleMap b(2, &allocator_, &meta_b);
    a.Accumulate(10, 1);
    b.Accumulate(10, 5);
    // A second sample of 10 for id 1 adds to the first: the count is 1 + 2 = 3 and the sum 30. Id
    // 2 has its own count for the same value, 5.
    a.Accumulate(10, 2);
    b.Accumulate(-3, 1);
    EXPECT_EQ(a.GetCount(10), 3);
    EXPECT_EQ(b.GetCount(10), 5);
  }
  // New stores over the same records (another process's view) import them.
  PersistentSampleMap b_again(2, &allocator_, &meta_b);
  PersistentSampleMap a_again(1, &allocator_, &meta_a);
  EXPECT_EQ(b_again.GetCount(-3), 1);
  EXPECT_EQ(a_again.GetCount(10), 3);
  EXPECT_EQ(b_again.TotalCount(), 6);
  EXPECT_EQ(a_again.sum(), 30);

  // Subtracting more than is there leaves 0; a value without a record changes nothing.
  SampleMap minus(2);
  // One sample of -3 is present and 4 are taken away; the count must stop at 0 rather than fall to
  // -3.
  minus.Accumulate(-3, 4);
  minus.Accumulate(99, 1);
  auto it = minus.Iterator();
  EXPECT_TRUE(b_again.AddOrSubtract(it.get(), SampleStore::kSubtract));
  EXPECT_EQ(b_again.GetCount(-3), 0);
  EXPECT_EQ(b_again.GetCount(99), 0);
}

TEST_F(PersistentHistogramAllocatorTest, FullSegmentKeepsSparseCountsPrivate) {
  // Ten values would need ten records of 16 payload bytes, 160 in all, so 128 bytes cannot hold
  // them. Each count must still read back, whether or not its value got a record.
  ZeroedMemory tiny(128);
  PersistentHistogramAllocator small(MakeMemory(tiny));
  SamplesMetadata meta{};
  PersistentSampleMap samples(7, &small, &meta);
  for (int v = 0; v < 10; ++v) samples.Accumulate(v, v + 1);
  for (int v = 0; v < 10; ++v) EXPECT_EQ(samples.GetCount(v), v + 1);
  EXPECT_TRUE(small.memory_allocator()->IsFull());
}

TEST_F(PersistentHistogramAllocatorTest, GlobalAllocatorBacksTheFactories) {
  auto registry = HistogramRegistry::CreateTemporaryForTesting();
  ZeroedMemory segment(1 << 16);
  SetGlobalHistogramAllocator(std::make_unique<GlobalHistogramAllocator>(MakeMemory(segment)));
  Histogram* histogram = Histogram::GetOrCreate("Test.Global", 1, 100, 10, kReportingFlag);
  ASSERT_NE(histogram, nullptr);
  EXPECT_TRUE(histogram->flags() & kPersistentFlag);
  HistogramRoot* sparse = SparseHistogram::FactoryGet("Test.Global.Sparse", 0);
  EXPECT_TRUE(sparse->flags() & kPersistentFlag);
  sparse->Add(3);
  // The records are in the queue for other processes; importing skips nothing twice.
  GetGlobalHistogramAllocator()->ImportPersistentHistograms();
  EXPECT_EQ(HistogramRegistry::FindHistogram("Test.Global"), histogram);

  // A second allocator over the same segment (another process) imports both.
  auto other_registry = HistogramRegistry::CreateTemporaryForTesting();
  // The first allocator has to be taken out, since installing a second one traps. It is kept in
  // `mine` because the histograms in the first registry still use it.
  auto mine = ReleaseGlobalHistogramAllocatorForTesting();
  SetGlobalHistogramAllocator(std::make_unique<GlobalHistogramAllocator>(MakeMemory(segment)));
  // The new registry starts without these names and no import is called here, so the lookup itself
  // has to bring them in from the segment.
  HistogramRoot* imported = HistogramRegistry::FindHistogram("Test.Global.Sparse");
  ASSERT_NE(imported, nullptr);
  // The sample was added through the first allocator and is read here from its record in the
  // segment.
  EXPECT_EQ(imported->CopySamples()->GetCount(3), 1);
  EXPECT_NE(HistogramRegistry::FindHistogram("Test.Global"), nullptr);
  ReleaseGlobalHistogramAllocatorForTesting();
  // Both registries are dropped while the segment still exists. Left to the end of the scope,
  // `registry` would outlive it, because it was declared first.
  other_registry.reset();
  registry.reset();
}

TEST_F(PersistentHistogramAllocatorTest, ConcurrentCreationKeepsOneRecord) {
  auto registry = HistogramRegistry::CreateTemporaryForTesting();
  ZeroedMemory segment(1 << 18);
  SetGlobalHistogramAllocator(std::make_unique<GlobalHistogramAllocator>(MakeMemory(segment)));
  std::vector<Histogram*> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back(
        [&, t] { got[t] = Histogram::GetOrCreate("Test.Race", 1, 100, 10, kReportingFlag); });
  }
  for (auto& thread : threads) thread.join();
  // Several threads may each allocate a record, but one histogram wins the name and all callers
  // must get that one.
  for (Histogram* h : got) EXPECT_EQ(h, got[0]);
  RecordAllocator* memory = GetGlobalHistogramAllocator()->memory_allocator();
  RecordAllocator::Iterator it(memory);
  int queued = 0;
  for (uint32_t ref = it.NextOfType(kHistogramRecordType); ref != 0;
       ref = it.NextOfType(kHistogramRecordType)) {
    auto* record = memory->PayloadOf<HistogramRecord>(ref, kHistogramRecordType);
    // The queue can also hold the record of the histogram that counts outcomes, so records are
    // told apart by name.
    if (std::strcmp(reinterpret_cast<char*>(record) + kHistogramNameOffset, "Test.Race") == 0) {
      ++queued;
    }
  }
  // Losing records were retyped to 0 instead of being queued, so another process would import this
  // histogram once.
  EXPECT_EQ(queued, 1);
  ReleaseGlobalHistogramAllocatorForTesting();
  registry.reset();
}

}  // namespace
}  // namespace base
