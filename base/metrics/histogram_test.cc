/*
 * Checks histograms from the factories down to the stores that hold their counts: bucket layouts,
 * clamping, snapshots, callbacks, text output and merging. Tests on the fixture share the
 * process-wide registry, where histograms stay registered after a test ends, so a name used with
 * one layout or kind in one test is still taken in the next. The registry tests swap in temporary
 * containers instead, because they compare complete listings. The store tests build `BucketRanges`
 * by hand and need no registry. Death tests run the fatal statement in a child process and match
 * its error output.
 */
#include "base/metrics/histogram.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/memory/exit_callback_stack.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_map.h"
#include "base/metrics/sparse_histogram.h"
#include "base/metrics/task_metrics_hooks.h"
#include "base/process/logging.h"
#include "base/process/verbose_logging.h"
#include "base/time/time_values.h"
#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"

namespace base {
namespace {

// The loop runs up to and including `BucketCount()`, because the last bucket also has an upper
// boundary: N buckets give N + 1 values, ending in INT32_MAX for the factories' layouts.
std::vector<int32_t> BucketBoundaries(const Histogram* histogram) {
  std::vector<int32_t> result;
  for (size_t i = 0; i <= histogram->BucketCount(); ++i) result.push_back(histogram->Boundary(i));
  return result;
}

// Makes sure the process-wide registry exists before a test body runs. Without it the factories'
// results would stay unregistered and a second request for a name could not find the first.
// `Instance` creates the registry once, so later calls keep what earlier tests registered.
class HistogramTest : public testing::Test {
 protected:
  void SetUp() override { HistogramRegistry::Instance(); }
};

TEST_F(HistogramTest, ExponentialBoundariesOfTheExample) {
  Histogram* histogram = Histogram::GetOrCreate("Test.Exp.Example", 1, 1000000, 50, 0);
  ASSERT_NE(histogram, nullptr);
  // 50 buckets have 51 boundaries. The first bucket is [0, 1), below the declared minimum, and the
  // last is [1000000, INT32_MAX).
  std::vector<int32_t> b = BucketBoundaries(histogram);
  ASSERT_EQ(b.size(), 51u);
  // At the low end the boundaries are whole numbers that advance by at least one, so the growth
  // shows only from 5 to 7 to 9.
  EXPECT_EQ(std::vector<int32_t>(b.begin(), b.begin() + 8),
            (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 7, 9}));
  // At the high end the ratio is steady: 759255 / 576468 and 1000000 / 759255 are both about
  // 1.317.
  EXPECT_EQ(std::vector<int32_t>(b.end() - 4, b.end()),
            (std::vector<int32_t>{576468, 759255, 1000000, INT32_MAX}));
  for (size_t i = 1; i < b.size(); ++i) EXPECT_GT(b[i], b[i - 1]) << i;
  EXPECT_TRUE(histogram->bucket_ranges()->HasValidChecksum());
}

TEST_F(HistogramTest, LinearBoundariesOfTheExample) {
  // 21 buckets have 22 boundaries. The 20 from 1 to 101 are 19 equal steps of 100 / 19, about
  // 5.26, rounded to the nearest whole number: 6.26 gives 6, 11.53 gives 12, 16.79 gives 17.
  LinearBucketHistogram* histogram =
      LinearBucketHistogram::GetOrCreate("Test.Linear.Example", 1, 101, 21, 0);
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(BucketBoundaries(histogram),
            (std::vector<int32_t>{0,  1,  6,  12, 17, 22, 27, 33, 38, 43,  48,
                                  54, 59, 64, 69, 75, 80, 85, 90, 96, 101, INT32_MAX}));
  FlagHistogram* flag = FlagHistogram::GetOrCreate("Test.Flag.Example", 0);
  // 0 and 1 get a bucket of their own, and the third bucket takes what lies from 2 up.
  EXPECT_EQ(BucketBoundaries(flag), (std::vector<int32_t>{0, 1, 2, INT32_MAX}));
  EXPECT_EQ(flag->Kind(), kBooleanHistogram);
}

TEST_F(HistogramTest, CustomBoundariesAreSortedAndUnique) {
  // The list may come unsorted, with repeats and with 0. The outer boundaries 0 and INT32_MAX are
  // there in any case, so the declared minimum is the smallest non-zero value, 7, and the maximum
  // the largest one given, 50.
  ExplicitBucketHistogram* histogram =
      ExplicitBucketHistogram::GetOrCreate("Test.Custom.Example", {50, 10, 10, 0, 7}, 0);
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(BucketBoundaries(histogram), (std::vector<int32_t>{0, 7, 10, 50, INT32_MAX}));
  EXPECT_EQ(histogram->declared_min(), 7);
  EXPECT_EQ(histogram->declared_max(), 50);
  int32_t values[] = {3, 9};
  // A value v becomes the pair v, v + 1, which gives it a bucket of width one: 3 is counted in [3,
  // 4) and 9 in [9, 10), apart from their neighbours.
  EXPECT_EQ(ExplicitBucketHistogram::BoundariesForValues(values, 2),
            (std::vector<int32_t>{3, 4, 9, 10}));
}

TEST_F(HistogramTest, FactoryClampsItsArguments) {
  // All three arguments are out of range: the minimum rises to 1, the maximum drops to INT32_MAX -
  // 1, since INT32_MAX itself closes the last bucket, and 20000 buckets become 16383.
  Histogram* histogram = Histogram::GetOrCreate("Test.Clamped", 0, INT32_MAX, 20000, 0);
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->declared_min(), 1);
  EXPECT_EQ(histogram->declared_max(), 2147483646);
  EXPECT_EQ(histogram->BucketCount(), 16383u);
  // The same request, unclamped or clamped, finds the same histogram.
  EXPECT_EQ(Histogram::GetOrCreate("Test.Clamped", -4, INT32_MAX, 16383, 0), histogram);
}

TEST_F(HistogramTest, DurationsRecordWholeMilliseconds) {
  Histogram* histogram = Histogram::GetOrCreateForDurations(
      "Test.Durations", Duration::FromMilliseconds(1), Duration::Max(), 50, 0);
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->declared_max(), 2147483646);
  // 2999 microseconds are 2.999 ms. The fraction is dropped, not rounded, so the sample counts as
  // 2.
  histogram->AddDuration(Duration::FromMicroseconds(2999));
  histogram->AddDuration(Duration::Max());  // cut to 32 bits: -1, recorded as 0
  auto samples = histogram->CopySamples();
  EXPECT_EQ(samples->GetCount(2), 1);
  EXPECT_EQ(samples->GetCount(0), 1);
}

TEST_F(HistogramTest, SecondRequestFindsTheSameOrRefusesAnotherLayout) {
  Histogram* first = Histogram::GetOrCreate("Test.Again", 1, 100, 10, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Histogram::GetOrCreate("Test.Again", 1, 100, 10, 0), first);
  // Only the bucket count differs, 11 against 10. The caller gets null instead of a histogram with
  // another layout, so callers that may disagree on a layout must check the result. The registered
  // histogram stays as it was.
  EXPECT_EQ(Histogram::GetOrCreate("Test.Again", 1, 100, 11, 0), nullptr);
  EXPECT_EQ(HistogramRegistry::FindHistogram("Test.Again"), first);
}

TEST_F(HistogramTest, SharedRangesAreRegisteredOnce) {
  Histogram* a = Histogram::GetOrCreate("Test.Ranges.A", 1, 1000, 20, 0);
  Histogram* b = Histogram::GetOrCreate("Test.Ranges.B", 1, 1000, 20, 0);
  // Compares pointers, not contents: the second histogram's ranges equal the registered ones, so
  // `RegisterOrDeleteDuplicateRanges` deletes them and hands back the first object.
  EXPECT_EQ(a->bucket_ranges(), b->bucket_ranges());
}

TEST_F(HistogramTest, SamplesAreClampedIntoTheOuterBuckets) {
  Histogram* histogram = Histogram::GetOrCreate("Test.Clamp.Samples", 1, 100, 10, 0);
  // -5 is recorded as 0 and lands in bucket 0; INT32_MAX is recorded as INT32_MAX - 1 and lands in
  // bucket 9, the last of ten. The sum adds the clamped values: 0 + 2147483646.
  histogram->Add(-5);
  histogram->Add(INT32_MAX);
  // Counts of zero or less are ignored, so neither the total nor the redundant count moves.
  histogram->AddCount(50, 0);
  histogram->AddCount(50, -3);
  auto samples = histogram->CopySamples();
  // `GetCountAtIndex` belongs to `SampleVector`, so the cast relies on a bucketed histogram
  // copying its samples into that type. A sparse histogram's snapshot must not be cast this way.
  auto* vector = static_cast<SampleVector*>(samples.get());
  EXPECT_EQ(vector->GetCountAtIndex(0), 1);
  EXPECT_EQ(vector->GetCountAtIndex(9), 1);
  EXPECT_EQ(samples->TotalCount(), 2);
  EXPECT_EQ(samples->sum(), 2147483646);
  EXPECT_EQ(samples->redundant_count(), 2);
}

TEST_F(HistogramTest, UnreportedSamplesAreHandedOutOnce) {
  Histogram* histogram = Histogram::GetOrCreate("Test.Unreported", 1, 100, 10, 0);
  histogram->Add(5);
  histogram->Add(5);
  EXPECT_EQ(histogram->TakeUnreportedSamples()->TotalCount(), 2);
  EXPECT_EQ(histogram->TakeUnreportedSamples()->TotalCount(), 0);
  // Taking a delta marks its samples as handed out, so the next delta holds only the 70 and not
  // the two earlier fives.
  histogram->Add(70);
  auto delta = histogram->TakeUnreportedSamples();
  EXPECT_EQ(delta->TotalCount(), 1);
  EXPECT_EQ(delta->GetCount(70), 1);
  histogram->Add(1);
  EXPECT_EQ(histogram->TakeFinalUnreportedSamples()->TotalCount(), 1);
  EXPECT_TRUE(histogram->final_taken());
  // The final snapshot does not mark its samples as handed out.
  EXPECT_EQ(histogram->TakeUnreportedSamples()->TotalCount(), 1);
}

TEST_F(HistogramTest, NameHashIsTheFirstEightMd5BytesBigEndian) {
  // MD5("abc") = 900150983cd24fb0...
  EXPECT_EQ(HistogramNameHash("abc"), 0x900150983cd24fb0u);
  Histogram* histogram = Histogram::GetOrCreate("abc", 1, 10, 5, 0);
  EXPECT_EQ(histogram->NameHash(), 0x900150983cd24fb0u);
  // The snapshot carries the name's hash as its id.
  EXPECT_EQ(histogram->CopySamples()->id(), 0x900150983cd24fb0u);
}

TEST_F(HistogramTest, SampleCallbackRunsForRegisteredNames) {
  // The callback holds a plain pointer to this local, so it must be cleared before the test
  // returns; the registry outlives the test and would otherwise call into a dead vector.
  std::vector<int32_t> seen;
  ASSERT_TRUE(HistogramRegistry::SetCallback(
      "Test.Callback",
      BindRepeating([](std::vector<int32_t>* out, int32_t s) { out->push_back(s); }, &seen)));
  // A name holds one callback. The second is refused, not swapped in, and the first keeps running.
  EXPECT_FALSE(HistogramRegistry::SetCallback("Test.Callback", BindRepeating([](int32_t) {})));
  // Registered before the histogram exists: the histogram gets the flag when it registers.
  Histogram* histogram = Histogram::GetOrCreate("Test.Callback", 1, 100, 10, 0);
  EXPECT_TRUE(histogram->flags() & kHasSampleCallbackFlag);
  histogram->Add(-3);
  histogram->Add(42);
  // The callback sees the value as recorded, after clamping: -3 arrives as 0.
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 42}));
  // Drops both the stored callback and the histogram's flag, so the 7 below is counted but not
  // reported.
  HistogramRegistry::ClearCallback("Test.Callback");
  EXPECT_FALSE(histogram->flags() & kHasSampleCallbackFlag);
  histogram->Add(7);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(HistogramTest, SnapshotQueriesByName) {
  // The longer name is created first and also sorts first byte-wise ('L' before 'X'), so only the
  // length rule can put the 12-character name ahead of the 20-character one.
  Histogram::GetOrCreate("Test.Query.Long.Name", 1, 10, 5, 0);
  Histogram::GetOrCreate("Test.Query.X", 1, 10, 5, 0);
  std::vector<HistogramRoot*> found = HistogramRegistry::GetSnapshot("Test.Query.");
  ASSERT_EQ(found.size(), 2u);
  // The registry orders names by length first.
  EXPECT_EQ(found[0]->name(), "Test.Query.X");
  // An empty query is contained in every name. The count is a lower bound because other tests'
  // histograms share this registry.
  EXPECT_GE(HistogramRegistry::GetSnapshot("").size(), 2u);
}

TEST_F(HistogramTest, SparseHistogramCountsAndSnapshots) {
  HistogramRoot* root = SparseHistogram::FactoryGet("Test.Sparse.Counts", 0);
  ASSERT_EQ(root->Kind(), kSparseHistogram);
  EXPECT_EQ(SparseHistogram::FactoryGet("Test.Sparse.Counts", 0), root);
  // There are no buckets to clamp into: negative and very large values keep their exact value as
  // the key.
  root->Add(-20);
  root->AddCount(1 << 30, 3);
  root->AddCount(7, 0);
  root->AddCount(7, -1);
  auto all = root->CopySamples();
  EXPECT_EQ(all->TotalCount(), 4);
  EXPECT_EQ(all->GetCount(-20), 1);
  EXPECT_EQ(all->GetCount(1 << 30), 3);
  EXPECT_EQ(all->GetCount(7), 0);
  // The sum is 3221225452, beyond 32 bits, so it has to be computed in 64 bits.
  EXPECT_EQ(all->sum(), -20 + 3 * (int64_t{1} << 30));

  EXPECT_EQ(root->TakeUnreportedSamples()->TotalCount(), 4);
  EXPECT_EQ(root->TakeUnreportedSamples()->TotalCount(), 0);
  root->Add(5);
  EXPECT_EQ(root->TakeFinalUnreportedSamples()->TotalCount(), 1);
  EXPECT_EQ(root->TakeUnreportedSamples()->TotalCount(), 1);
}

TEST_F(HistogramTest, SparseHistogramWritesText) {
  auto* histogram =
      static_cast<SparseHistogram*>(SparseHistogram::FactoryGet("Test.Sparse.Text", 0));
  histogram->AddCount(3, 1);
  histogram->AddCount(100, 3);
  std::string text;
  histogram->RenderText(&text);
  EXPECT_EQ(text.find("Histogram: Test.Sparse.Text recorded 4 samples\n"), 0u) << text;
  EXPECT_NE(text.find("\n3    -"), std::string::npos) << text;
  // Three of the four samples have the value 100, hence 75.0%.
  EXPECT_NE(text.find("(3 = 75.0%)\n"), std::string::npos) << text;
  std::string html;
  histogram->RenderHtml(&html);
  EXPECT_EQ(html.find("<PRE>"), 0u);
  EXPECT_NE(html.find("<br>"), std::string::npos);
}

TEST_F(HistogramTest, TaskSystemSamplesReachTheirHistograms) {
  // These samples reach a histogram because creating the registry in `SetUp` also installs the
  // task metrics. The checks use lower bounds, as other code in the process may record into the
  // same histograms.
  RecordPumpError(PumpErrorEvent::kSetTimerFailed);
  RecordThreadStatsCreationTime(12);
  HistogramRoot* errors = HistogramRegistry::FindHistogram("TaskLoop.PumpErrors");
  ASSERT_NE(errors, nullptr);
  EXPECT_GE(errors->CopySamples()->GetCount(2), 1);
  HistogramRoot* times = HistogramRegistry::FindHistogram("TaskLoop.ThreadStatsCreationMs");
  ASSERT_NE(times, nullptr);
  EXPECT_GE(times->CopySamples()->GetCount(12), 1);
}

// Counts merge requests. `weak_links` is declared last and so destroyed first, which ends the
// links while the rest of the object is still whole.
class CountingProvider : public HistogramProvider {
 public:
  void MergeHistogramDeltas() override { ++merges; }
  int merges = 0;
  WeakLinkIssuerFor<HistogramProvider> weak_links{this};
};

TEST_F(HistogramTest, LiveProvidersAreAskedToMerge) {
  CountingProvider kept;
  auto gone = std::make_unique<CountingProvider>();
  HistogramRegistry::AddProvider(kept.weak_links.GetWeakLink());
  HistogramRegistry::AddProvider(gone->weak_links.GetWeakLink());
  // The registry still holds the link, but it now yields null, so the import skips this provider.
  // Providers are not removed from the list; `kept` likewise leaves only a dead link behind when
  // the test ends.
  gone.reset();
  HistogramRegistry::ImportProvidedHistograms();
  EXPECT_EQ(kept.merges, 1);
}

// The registry's graphs list the histograms matching the query sorted by name, although the
// registry itself keeps shorter names first.
TEST(HistogramRegistryTest, GraphsAreSortedByName) {
  // The temporary registry starts empty and stays current until it goes out of scope, so the
  // listings below hold exactly the four histograms made here.
  std::unique_ptr<HistogramRegistry> registry = HistogramRegistry::CreateTemporaryForTesting();
  Histogram::GetOrCreate("Graph.Zeta", 1, 100, 10, 0)->Add(5);
  Histogram::GetOrCreate("Graph.Alphabet", 1, 100, 10, 0)->Add(7);
  SparseHistogram::FactoryGet("Graph.Beta", 0)->Add(3);
  Histogram::GetOrCreate("Other.Name", 1, 100, 10, 0);

  std::string text;
  HistogramRegistry::WriteGraph("Graph.", &text);
  EXPECT_EQ(text.find("Collections of histograms for Graph.\nHistogram: Graph.Alphabet recorded 1"),
            0u)
      << text;
  const size_t alphabet = text.find("Histogram: Graph.Alphabet");
  const size_t beta = text.find("Histogram: Graph.Beta recorded 1");
  const size_t zeta = text.find("Histogram: Graph.Zeta recorded 1");
  // A missing name would give npos, the largest value, so this chain together with the npos check
  // on `zeta` proves that all three were found, in name order. Registry order would be Beta, Zeta,
  // Alphabet.
  EXPECT_LT(alphabet, beta);
  EXPECT_LT(beta, zeta);
  EXPECT_NE(zeta, std::string::npos);
  EXPECT_EQ(text.find("Other.Name"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');

  std::string all;
  HistogramRegistry::WriteGraph("", &all);
  EXPECT_EQ(all.find("Collections of all histograms\nHistogram: Graph.Alphabet"), 0u) << all;
  EXPECT_NE(all.find("Histogram: Other.Name recorded 0 samples"), std::string::npos);

  std::string html;
  HistogramRegistry::WriteHtmlGraph("Graph.", &html);
  EXPECT_EQ(html.find("<PRE>Histogram: Graph.Alphabet"), 0u) << html;
  EXPECT_LT(html.find("Graph.Beta"), html.find("Graph.Zeta"));
  // A histogram's HTML ends in </PRE> and the separator follows it, also after the last one: three
  // matches give three separators.
  const std::string separator = "</PRE><br><hr><br>";
  size_t separators = 0;
  for (size_t at = html.find(separator); at != std::string::npos;
       at = html.find(separator, at + 1)) {
    ++separators;
  }
  EXPECT_EQ(separators, 3u);
  EXPECT_TRUE(html.ends_with(separator));
}

// At verbose level 1 for the registry's file, a new registry logs the text of every histogram as
// one verbose message when the exit callbacks run; below it, nothing is registered.
TEST(HistogramRegistryTest, TextDumpAtExitFromVerboseLevelOne) {
  // The log handler is a lambda without captures, so it can reach the list only through static
  // storage. The clearing below matters when the test is repeated in one process.
  static std::vector<std::pair<int32_t, std::string>>* logged =
      new std::vector<std::pair<int32_t, std::string>>;
  logged->clear();
  InstallLogHandler(
      [](int32_t severity, const char*, int32_t, size_t start, const std::string& text) {
        logged->emplace_back(severity, text.substr(start));
        return true;
      });
  const struct {
    const char* per_module;
    bool dumps;
  } levels[] = {{"histogram_registry=0", false}, {"histogram_registry=1", true}};
  for (const auto& level : levels) {
    SCOPED_TRACE(level.per_module);
    // The order of these declarations matters. The registry reads its verbose level and registers
    // its dump while it is constructed, so the table and the callback stack must be in place
    // first; going out of scope undoes them in reverse.
    VerbosityTable table("", level.per_module);
    VerbosityTableOverride active(&table);
    ExitCallbackStack exit_callbacks;
    std::unique_ptr<HistogramRegistry> registry = HistogramRegistry::CreateTemporaryForTesting();
    EXPECT_EQ(registry->dumps_at_exit(), level.dumps);
    Histogram::GetOrCreate("Exit.Dumped", 1, 100, 10, 0)->Add(1);
    Histogram::GetOrCreate("Exit.Also", 1, 100, 10, 0);
    EXPECT_TRUE(logged->empty());  // not before the exit callbacks run
    // Must run while the temporary registry is alive: the dump lists whatever containers are
    // current at that moment, not those of the registry that registered it.
    ExitCallbackStack::RunAll();
    EXPECT_EQ(logged->size(), level.dumps ? 1u : 0u);
  }
  // Comes before the fatal assertion, which would leave the function early with the handler still
  // installed.
  InstallLogHandler(nullptr);
  ASSERT_EQ(logged->size(), 1u);
  // A verbose message carries its level negated as severity, so level 1 arrives as -1.
  EXPECT_EQ((*logged)[0].first, -1);
  const std::string& text = (*logged)[0].second;
  EXPECT_EQ(text.find("Collections of all histograms\nHistogram: Exit.Also recorded 0 samples"), 0u)
      << text;
  EXPECT_NE(text.find("Histogram: Exit.Dumped recorded 1 samples"), std::string::npos) << text;
}

TEST(SampleStoreTest, VectorBucketsAndMerging) {
  // Four boundaries make three buckets: [0, 1), [1, 10) and [10, 100). The store refers to the
  // ranges, so they are declared first and outlive it.
  BucketRanges ranges(4);
  ranges.set_range(1, 1);
  ranges.set_range(2, 10);
  ranges.set_range(3, 100);
  ranges.ResetChecksum();
  SampleVector samples(1, &ranges);
  EXPECT_TRUE(samples.Iterator()->Done());
  samples.Accumulate(0, 1);
  samples.Accumulate(9, 2);
  samples.Accumulate(99, 3);
  EXPECT_EQ(samples.GetBucketIndex(0), 0u);
  EXPECT_EQ(samples.GetBucketIndex(9), 1u);
  EXPECT_EQ(samples.GetBucketIndex(99), 2u);
  EXPECT_EQ(samples.TotalCount(), 6);

  SampleVector twice(1, &ranges);
  twice.Add(samples);
  twice.Add(samples);
  EXPECT_EQ(twice.GetCountAtIndex(2), 6);
  // One merge adds 0 * 1 + 9 * 2 + 99 * 3 = 315, two make 630. The sum uses the real values, not
  // the bucket boundaries.
  EXPECT_EQ(twice.sum(), 2 * (0 + 18 + 297));

  // An entry whose range is not a bucket here stops the merge, after the buckets before it.
  SampleMap other(1);
  // A map entry spans a single value. 0 is [0, 1) and matches bucket 0 exactly; 5 is [5, 6), which
  // lies inside [1, 10) but is not that bucket. The merge is not rolled back, so a caller that
  // gets false may hold part of the data.
  other.Accumulate(0, 1);
  other.Accumulate(5, 1);
  auto it = other.Iterator();
  SampleVector target(1, &ranges);
  EXPECT_FALSE(target.AddOrSubtract(it.get(), SampleStore::kAdd));
  EXPECT_EQ(target.GetCountAtIndex(0), 1);
}

TEST(SampleStoreDeathTest, ValueOutsideTheBucketsIsFatal) {
  BucketRanges ranges(4);
  ranges.set_range(1, 1);
  ranges.set_range(2, 10);
  ranges.set_range(3, 100);
  SampleVector samples(1, &ranges);
  // The last boundary is exclusive: 99 is the largest value this store takes.
  EXPECT_DEATH(samples.Accumulate(100, 1), "outside");
}

TEST(SampleStoreTest, MapRefusesWideEntries) {
  BucketRanges ranges(3);
  ranges.set_range(1, 10);
  ranges.set_range(2, 20);
  SampleVector wide(1, &ranges);
  // 12 is counted in [10, 20), and from there its exact value is lost. A map keys by single
  // values, so it refuses such an entry and keeps its own counts.
  wide.Accumulate(12, 1);
  SampleMap map(1);
  map.Accumulate(4, 2);
  auto it = wide.Iterator();
  EXPECT_FALSE(map.AddOrSubtract(it.get(), SampleStore::kAdd));
  EXPECT_EQ(map.GetCount(4), 2);
  SampleMap copy(1);
  copy.Add(map);
  copy.Subtract(map);
  EXPECT_EQ(copy.GetCount(4), 0);
  // Subtracting leaves a count of zero, and the iterator passes over zero counts, so the store
  // looks empty.
  EXPECT_TRUE(copy.Iterator()->Done());
}

TEST(SampleStoreTest, SerialisedStoresAddBack) {
  BucketRanges ranges(4);
  ranges.set_range(1, 1);
  ranges.set_range(2, 10);
  ranges.set_range(3, INT32_MAX);
  ranges.ResetChecksum();
  SampleVector samples(1, &ranges);
  samples.Accumulate(3, 2);
  samples.Accumulate(50, 1);
  MessageBuffer buffer;
  ASSERT_TRUE(samples.Serialize(&buffer));
  SampleVector copy(1, &ranges);
  MessageReader reader(buffer);
  // Works because both stores use the same ranges, so the entries read back match buckets exactly.
  // The sum travels with them: 3 * 2 + 50 = 56, which could not be recovered from the bucket
  // boundaries.
  ASSERT_TRUE(copy.AddFromMessage(&reader));
  EXPECT_EQ(copy.GetCount(3), 2);
  EXPECT_EQ(copy.GetCount(50), 1);
  EXPECT_EQ(copy.sum(), 56);
  EXPECT_EQ(copy.redundant_count(), 3);

  // A sum without the redundant count is refused and changes nothing.
  MessageBuffer short_message;
  short_message.WriteInt64(99);
  MessageReader short_reader(short_message);
  SampleMap map(1);
  EXPECT_FALSE(map.AddFromMessage(&short_reader));
  EXPECT_EQ(map.sum(), 0);
}

TEST_F(HistogramTest, SparseDescriptionRoundTrips) {
  auto* histogram =
      static_cast<SparseHistogram*>(SparseHistogram::FactoryGet("Test.Sparse.Info", 1));
  MessageBuffer buffer;
  ASSERT_TRUE(histogram->SerializeInfo(&buffer));
  MessageReader reader(buffer);
  // Reading the description back finds the registered histogram of that name instead of making a
  // second one.
  EXPECT_EQ(SparseHistogram::DeserializeInfo(&reader), histogram);
  MessageBuffer empty;
  MessageReader empty_reader(empty);
  EXPECT_EQ(SparseHistogram::DeserializeInfo(&empty_reader), nullptr);

  histogram->AddCount(8, 2);
  MessageBuffer samples;
  histogram->CopySamples()->Serialize(&samples);
  MessageReader samples_reader(samples);
  // The histogram's own snapshot is added back to it, so the count of 8 doubles from 2 to 4.
  ASSERT_TRUE(histogram->MergeSerializedSamples(&samples_reader));
  EXPECT_EQ(histogram->CopySamples()->GetCount(8), 4);
}

TEST(HistogramDeathTest, OneNameWithTwoKindsIsFatal) {
  // Needed because this test has no fixture: without a registry the first histogram could not be
  // found by name, and the clash of kinds would go unnoticed.
  HistogramRegistry::Instance();
  Histogram::GetOrCreate("Test.TwoKinds", 1, 100, 10, 0);
  EXPECT_DEATH(LinearBucketHistogram::GetOrCreate("Test.TwoKinds", 1, 100, 10, 0), "two kinds");
  EXPECT_DEATH(SparseHistogram::FactoryGet("Test.TwoKinds", 0), "two kinds");
}

TEST(HistogramDeathTest, BadCustomBoundariesAreFatal) {
  EXPECT_DEATH(ExplicitBucketHistogram::GetOrCreate("Test.Custom.Empty", {}, 0), "without");
  // Zero is the implied lower boundary, so a list of zeros defines no bucket limit of its own.
  EXPECT_DEATH(ExplicitBucketHistogram::GetOrCreate("Test.Custom.Zero", {0, 0}, 0), "non-zero");
  EXPECT_DEATH(ExplicitBucketHistogram::GetOrCreate("Test.Custom.Neg", {-1, 4}, 0), "range");
  // INT32_MAX is reserved as the closing boundary and cannot be given as a custom one.
  EXPECT_DEATH(ExplicitBucketHistogram::GetOrCreate("Test.Custom.Max", {INT32_MAX}, 0), "range");
}

}  // namespace
}  // namespace base
