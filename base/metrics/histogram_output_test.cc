// Serialised layouts, text, values and self-checks of histograms.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_activity.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_vector.h"
#include "base/metrics/sparse_histogram.h"
#include "base/values/json_reader.h"
#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {
namespace {

// The loop runs to BucketCount() inclusive, since n buckets have n + 1 boundaries; comparing two
// results therefore also covers the upper end of the last bucket.
std::vector<int32_t> Boundaries(const Histogram* histogram) {
  std::vector<int32_t> result;
  for (size_t i = 0; i <= histogram->BucketCount(); ++i) result.push_back(histogram->Boundary(i));
  return result;
}

// A newline at the end adds no empty last line, but an empty line in the middle is kept:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A layout written field by field, for malformed cases.
MessageBuffer Layout(const std::string& name, int32_t flags, int32_t minimum, int32_t maximum,
                     int32_t bucket_count, uint32_t checksum) {
  // The order of the writes must stay that of ReadCommonLayout, which reads the items by position.
  // Boundaries of the custom kind are not written here; a test appends them itself.
  MessageBuffer buffer;
  buffer.WriteString8(name);
  buffer.WriteInt32(flags);
  buffer.WriteInt32(minimum);
  buffer.WriteInt32(maximum);
  buffer.WriteInt32(bucket_count);
  buffer.WriteInt32(static_cast<int32_t>(checksum));
  return buffer;
}

// Gives each test its own temporary registry, so the histograms a test registers by name are
// looked up in that registry and not in one left by another test.
class HistogramOutputTest : public testing::Test {
 protected:
  void SetUp() override { registry_ = HistogramRegistry::CreateTemporaryForTesting(); }
  // Replaces the directory, as if the layout were read in another process.
  void NewProcessRegistry() {
    // The reset comes first because a plain assignment would create the new registry while the old
    // one still exists, and destroy the old one afterwards.
    registry_.reset();
    registry_ = HistogramRegistry::CreateTemporaryForTesting();
  }
  std::unique_ptr<HistogramRegistry> registry_;
};

TEST_F(HistogramOutputTest, EveryKindReadsBackTheSameLayout) {
  MessageBuffer exponential, linear, flag, custom;
  Histogram* e = Histogram::GetOrCreate("Out.Exp", 1, 5000, 30, kReportingFlag);
  LinearBucketHistogram* l = LinearBucketHistogram::GetOrCreate("Out.Lin", 1, 100, 11, 0);
  FlagHistogram* f = FlagHistogram::GetOrCreate("Out.Flag", 0);
  ExplicitBucketHistogram* c = ExplicitBucketHistogram::GetOrCreate("Out.Custom", {3, 9, 70}, 0);
  ASSERT_TRUE(e->SerializeLayout(&exponential));
  ASSERT_TRUE(l->SerializeLayout(&linear));
  ASSERT_TRUE(f->SerializeLayout(&flag));
  ASSERT_TRUE(c->SerializeLayout(&custom));
  // Copied by value before the registry is replaced, so the comparisons below need not read
  // through the old histogram pointers.
  std::vector<int32_t> be = Boundaries(e), bl = Boundaries(l), bf = Boundaries(f),
                       bc = Boundaries(c);

  NewProcessRegistry();
  MessageReader re(exponential), rl(linear), rf(flag), rc(custom);
  Histogram* e2 = Histogram::ReadSerializedLayout(&re);
  LinearBucketHistogram* l2 = LinearBucketHistogram::ReadSerializedLayout(&rl);
  FlagHistogram* f2 = FlagHistogram::ReadSerializedLayout(&rf);
  ExplicitBucketHistogram* c2 = ExplicitBucketHistogram::ReadSerializedLayout(&rc);
  ASSERT_TRUE(e2 && l2 && f2 && c2);
  // Compares addresses without dereferencing the old pointer: the reader must have made a new
  // histogram, not found the first one.
  EXPECT_NE(e2, e);
  EXPECT_EQ(e2->name(), "Out.Exp");
  EXPECT_EQ(e2->flags(), kReportingFlag);
  EXPECT_EQ(Boundaries(e2), be);
  EXPECT_EQ(Boundaries(l2), bl);
  EXPECT_EQ(Boundaries(f2), bf);
  EXPECT_EQ(Boundaries(c2), bc);
  // In the same directory the reader finds the registered histogram.
  MessageReader again(exponential);
  EXPECT_EQ(Histogram::ReadSerializedLayout(&again), e2);
}

TEST_F(HistogramOutputTest, MalformedLayoutsGiveNull) {
  Histogram* h = Histogram::GetOrCreate("Out.Local", 1, 1000, 10, 0);
  uint32_t checksum = h->bucket_ranges()->checksum();
  // The Out.New cases break one rule of ReadCommonLayout each and are refused before a factory is
  // called; 536870911 is one above the largest bucket count allowed. The two Out.Local cases pass
  // those checks. In the last one the checksum is that of the registered histogram, so if the
  // factory handed that histogram back for 11 buckets, the checksum step would accept it.
  struct Case {
    const char* what;
    MessageBuffer buffer;
  } cases[] = {
      {"one bucket", Layout("Out.New1", 0, 1, 1000, 1, checksum)},
      {"maximum below minimum", Layout("Out.New2", 0, 50, 10, 10, checksum)},
      {"minimum 0", Layout("Out.New3", 0, 0, 10, 10, checksum)},
      {"too many buckets", Layout("Out.New4", 0, 1, 10, 536870911, checksum)},
      {"checksum differs", Layout("Out.Local", 0, 1, 1000, 10, checksum + 1)},
      {"other layout", Layout("Out.Local", 0, 1, 1000, 11, checksum)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageReader reader(c.buffer);
    EXPECT_EQ(Histogram::ReadSerializedLayout(&reader), nullptr);
  }
  // A name whose length runs past the data.
  MessageBuffer truncated;
  // The 40 stands where the length of the name is read, and just four bytes follow it, so the very
  // first item fails.
  truncated.WriteInt32(40);
  truncated.WriteInt32(0);
  MessageReader reader(truncated);
  EXPECT_EQ(Histogram::ReadSerializedLayout(&reader), nullptr);
  // Linear needs three buckets; custom needs its boundaries.
  MessageBuffer two = Layout("Out.Lin2", 0, 1, 10, 2, 0);
  // Two buckets pass the common check, so the refusal comes from the linear reader's own minimum
  // of three. The checksum of 0 is never compared.
  MessageReader two_reader(two);
  EXPECT_EQ(LinearBucketHistogram::ReadSerializedLayout(&two_reader), nullptr);
  MessageBuffer custom = Layout("Out.Cus2", 0, 1, 10, 4, 0);
  // Four buckets need three inner boundaries; with one written, reading the second fails before
  // the factory is reached.
  custom.WriteInt32(5);
  MessageReader custom_reader(custom);
  EXPECT_EQ(ExplicitBucketHistogram::ReadSerializedLayout(&custom_reader), nullptr);
  // A name registered here with another kind is refused, not a trap.
  MessageBuffer kind = Layout("Out.Local", 0, 1, 1000, 10, checksum);
  // The layout equals that of the registered exponential histogram, so the kind is the sole reason
  // to refuse it.
  MessageReader kind_reader(kind);
  EXPECT_EQ(LinearBucketHistogram::ReadSerializedLayout(&kind_reader), nullptr);
}

TEST_F(HistogramOutputTest, ReceivedFlagIsCleared) {
  Histogram* h = Histogram::GetOrCreate("Out.Flags", 1, 100, 8, 0);
  uint32_t checksum = h->bucket_ranges()->checksum();
  NewProcessRegistry();
  // Both flags are sent to show that the reader strips the received flag and leaves the other one
  // alone.
  MessageBuffer buffer =
      Layout("Out.Flags", kReceivedFromProcessFlag | kReportingFlag, 1, 100, 8, checksum);
  MessageReader reader(buffer);
  Histogram* read = Histogram::ReadSerializedLayout(&reader);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->flags(), kReportingFlag);
}

TEST_F(HistogramOutputTest, TextOfAnEmptyHistogram) {
  Histogram* h = Histogram::GetOrCreate("Out.Empty", 1, 64, 8, 0);
  std::string text;
  h->RenderText(&text);
  // Without samples the heading leaves out the mean, and the run of empty buckets shrinks to a
  // single line labelled with its first boundary.
  EXPECT_EQ(text, "Histogram: Out.Empty recorded 0 samples\n0 ... \n");
}

TEST_F(HistogramOutputTest, TextLinesAndPercentages) {
  LinearBucketHistogram* h = LinearBucketHistogram::GetOrCreate("Out.Text", 1, 5, 6, 0);
  // Boundaries 0 1 2 3 4 5 MAX.
  h->AddCount(1, 3);
  h->AddCount(4, 1);
  std::string text;
  h->RenderText(&text);
  std::vector<std::string> lines = Lines(text);
  // The heading, bucket 0, bucket 1, one line for the empty buckets 2 and 3, bucket 4 and the last
  // bucket make six lines.
  ASSERT_EQ(lines.size(), 6u) << text;
  // The mean is (3 * 1 + 1 * 4) / 4 = 1.75, printed with one decimal.
  EXPECT_EQ(lines[0], "Histogram: Out.Text recorded 4 samples, mean = 1.8");
  EXPECT_EQ(lines[1].substr(0, 3), "0  ");  // empty, followed by a full bucket: a bar line
  EXPECT_NE(lines[1].find("(0 = 0.0%)"), std::string::npos);
  // The fullest bucket gets the longest bar: 3 characters of label, 72 dashes and the closing O
  // make the 76 compared here.
  EXPECT_EQ(lines[2].substr(0, 76), "1  " + std::string(72, '-') + "O");
  // The braces hold the share of samples in the buckets before this one: 0% here, 75% at bucket 4
  // and 100% at the last bucket.
  EXPECT_NE(lines[2].find("(3 = 75.0%) {0.0%}"), std::string::npos);
  EXPECT_EQ(lines[3], "2  ... ");
  EXPECT_NE(lines[4].find("(1 = 25.0%) {75.0%}"), std::string::npos);
  EXPECT_EQ(lines[4].substr(0, 2), "4 ");
  EXPECT_NE(lines[5].find("(0 = 0.0%) {100.0%}"), std::string::npos);  // the last bucket

  std::string html;
  h->RenderHtml(&html);
  // With a start position of 0, rfind can match at the beginning alone, which makes this a prefix
  // check.
  EXPECT_EQ(html.rfind("<PRE>Histogram: Out.Text", 0), 0u);
  EXPECT_EQ(html.substr(html.size() - 10), "<br></PRE>");
  EXPECT_EQ(html.find('\n'), std::string::npos);
}

TEST_F(HistogramOutputTest, OnlyTheLastBucketFull) {
  ExplicitBucketHistogram* h = ExplicitBucketHistogram::GetOrCreate("Out.Last", {10, 20}, 0);
  // The boundaries are 0, 10, 20 and the maximum, so 500 falls into the third bucket and the two
  // empty ones before it share one line.
  h->AddCount(500, 2);
  std::string text;
  h->RenderText(&text);
  std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 3u) << text;
  EXPECT_EQ(lines[1], "0   ... ");
  EXPECT_NE(lines[2].find("(2 = 100.0%) {0.0%}"), std::string::npos);
}

TEST_F(HistogramOutputTest, DescribedLinearBucketsAreLabelledAndHiddenWhenEmpty) {
  // The table is passed without a length, so the entry with the null text marks its end. Values 0
  // and 3 have no description.
  static const LinearBucketHistogram::Description kTable[] = {{1, "one"}, {2, "two"}, {0, nullptr}};
  LinearBucketHistogram* h =
      LinearBucketHistogram::GetOrCreateWithDescriptions("Out.Described", 1, 3, 4, 0, kTable);
  h->Add(2);
  std::string text;
  h->RenderText(&text);
  // Bucket 0 (no description, empty, next empty: "one" is hidden but counts as empty) elides.
  EXPECT_EQ(text.find("one"), std::string::npos) << text;
  // The description takes the place of the number 2 as the label in front of the bar.
  EXPECT_NE(text.find("two  -"), std::string::npos) << text;
}

TEST_F(HistogramOutputTest, JsonOfAnEmptyAndOfAFilledHistogram) {
  // Fixes the process id, so that the whole JSON text can be compared literally below.
  Histogram::SetProcessIdOverride(77);
  Histogram* h = Histogram::GetOrCreate("Out.Json", 1, 100, 10, kReportingFlag);
  std::string empty;
  h->WriteJson(&empty);
  // The keys come out in alphabetical order, the bucket list is present though empty, and the sum
  // is written as a double even when it is zero.
  EXPECT_EQ(empty,
            "{\"buckets\":[],\"count\":0,\"flags\":1,\"name\":\"Out.Json\",\"params\":{\"bucket_"
            "count\":10,\"max\":100,\"min\":1,\"type\":\"exponential\"},\"pid\":77,\"sum\":0.0}");

  h->AddCount(5, 2);
  // Lies above the declared maximum of 100 and so lands in the last bucket.
  h->Add(1000);
  std::string json;
  std::unique_ptr<ValueDictionary> value = h->WriteJson(&json);
  std::unique_ptr<Value> read = ReadJson(json);
  ASSERT_TRUE(read);
  // The returned tree and the written text must agree, so the text is parsed back and compared
  // with the tree.
  EXPECT_TRUE(*read == *value);
  const ValueList* buckets = nullptr;
  ASSERT_TRUE(value->LookupListForKey("buckets", &buckets));
  // Just the buckets that hold samples are listed, two of the ten here.
  ASSERT_EQ(buckets->size(), 2u);
  const ValueDictionary* first = nullptr;
  const ValueDictionary* last = nullptr;
  ASSERT_TRUE(buckets->LookupDictionaryAt(0, &first));
  ASSERT_TRUE(buckets->LookupDictionaryAt(1, &last));
  int32_t low = 0, high = 0, count = 0;
  EXPECT_TRUE(first->LookupIntegerForKey("low", &low));
  EXPECT_TRUE(first->LookupIntegerForKey("high", &high));
  EXPECT_TRUE(first->LookupIntegerForKey("count", &count));
  // A bucket includes its low boundary and excludes its high one.
  EXPECT_LE(low, 5);
  EXPECT_GT(high, 5);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(last->LookupIntegerForKey("high", &high));  // the last bucket is open
  double sum = 0;
  EXPECT_TRUE(value->LookupDoubleForKey("sum", &sum));
  // The sum is 2 * 5 + 1000: the sample above the maximum counts with its real value, not a
  // clamped one.
  EXPECT_EQ(sum, 1010.0);

  std::string sparse_json;
  HistogramRoot* sparse = SparseHistogram::FactoryGet("Out.Sparse", 0);
  // A negative sample suits the sparse kind, which has no declared range.
  sparse->Add(-4);
  std::unique_ptr<ValueDictionary> sparse_value = sparse->WriteJson(&sparse_json);
  std::string type;
  EXPECT_TRUE(sparse_value->LookupStringAtPath("params.type", &type));
  EXPECT_EQ(type, "sparse");
}

TEST_F(HistogramOutputTest, CorruptionOfBoundaries) {
  // Four boundaries make three buckets. The ranges are a local object, declared before the
  // histogram that points to them, so the test can change them under it while they stay alive.
  BucketRanges ranges(4);
  ranges.set_range(0, 0);
  ranges.set_range(1, 1);
  ranges.set_range(2, 10);
  ranges.set_range(3, INT32_MAX);
  ranges.ResetChecksum();
  Histogram h("Out.Corrupt.Bounds", 1, 10, &ranges);
  EXPECT_EQ(h.DetectCorruption(*h.CopySamples()), 0);
  // 1, 11 and the maximum still ascend, so the stale stored checksum is the one error found.
  ranges.set_range(2, 11);
  EXPECT_EQ(h.DetectCorruption(*h.CopySamples()), Histogram::kBoundaryChecksumMismatch);
  // Boundaries 1 and 2 are now equal, which already breaks the strictly rising order. Renewing the
  // checksum keeps the other flag out of the result.
  ranges.set_range(2, 1);
  ranges.ResetChecksum();
  EXPECT_EQ(h.DetectCorruption(*h.CopySamples()), Histogram::kBoundaryOrderError);
}

TEST_F(HistogramOutputTest, CorruptionOfCounts) {
  Histogram* h = Histogram::GetOrCreate("Out.Corrupt.Counts", 1, 100, 10, 0);
  // A store whose redundant count is `redundant` and whose buckets hold `in_buckets` samples.
  auto store = [h](int32_t redundant, int32_t in_buckets) {
    auto samples = std::make_unique<SampleVector>(h->NameHash(), h->bucket_ranges());
    MessageBuffer message;
    // The message holds a sum of 0 and a redundant count but no buckets, so it shifts the
    // redundant count alone; Accumulate then raises both counts. For 16 and 10 the message brings
    // 6 and Accumulate 10, giving 16 against a total of 10.
    message.WriteInt64(0);
    message.WriteInt32(redundant - in_buckets);
    MessageReader reader(message);
    EXPECT_TRUE(samples->AddFromMessage(&reader));
    samples->Accumulate(3, in_buckets);
    return samples;
  };
  // The cases sit on both sides of the slack of 5: a difference of 5 either way sets no flag,
  // while 6 does.
  struct Case {
    int32_t redundant, in_buckets, flags;
  } cases[] = {{10, 10, 0},
               {15, 10, 0},
               {16, 10, Histogram::kCountHighError},
               {5, 10, 0},
               {4, 10, Histogram::kCountLowError}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redundant);
    EXPECT_EQ(h->DetectCorruption(*store(c.redundant, c.in_buckets)), c.flags);
  }
  // Each mismatch was recorded, the small ones too.
  HistogramRoot* high = HistogramRegistry::FindHistogram("Histogram.RedundantCountAboveTotal");
  HistogramRoot* low = HistogramRegistry::FindHistogram("Histogram.RedundantCountBelowTotal");
  ASSERT_TRUE(high && low);
  // The differences 5 and 6 were recorded; the case with equal counts records nothing.
  EXPECT_EQ(high->CopySamples()->TotalCount(), 2);
  EXPECT_EQ(high->CopySamples()->sum(), 5 + 6);
  EXPECT_EQ(low->CopySamples()->sum(), 5 + 6);
}

TEST_F(HistogramOutputTest, ActivityReport) {
  // EnableHistogramActivityReport returns at once when a report is installed, so the pointer must
  // be null for this test to create its own.
  SetHistogramActivityReport(nullptr);
  EnableHistogramActivityReport("renderer");
  HistogramRoot* report = GetHistogramActivityReport();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->name(), "Histogram.Activity.renderer");
  EnableHistogramActivityReport("other");  // once only
  EXPECT_EQ(GetHistogramActivityReport(), report);

  // The first call creates the histogram and the second finds it, which gives one report of each
  // sort.
  Histogram::GetOrCreate("Out.Reported", 1, 10, 5, kStabilityReportingFlags);
  Histogram::GetOrCreate("Out.Reported", 1, 10, 5, kStabilityReportingFlags);
  std::unique_ptr<SampleStore> samples = report->CopySamples();
  EXPECT_EQ(samples->GetCount(0), 1);  // created
  // The report histogram's own creation is missing from this count, because its pointer was
  // installed after its factory had returned; sample 0 stands for it instead.
  EXPECT_EQ(samples->GetCount(1), 1);  // one creation
  EXPECT_EQ(samples->GetCount(2), 1);  // one lookup
  EXPECT_EQ(samples->GetCount(3), 1);  // exponential
  EXPECT_EQ(samples->GetCount(9), 1);  // both reporting flags
  // The pointer is global and not tied to the fixture's registry, so it is cleared before that
  // registry goes away.
  SetHistogramActivityReport(nullptr);
}

}  // namespace
}  // namespace base
