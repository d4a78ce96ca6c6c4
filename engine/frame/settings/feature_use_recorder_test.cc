/*
 * Drives the recorder through its public calls and checks the effects from outside: the
 * histograms, the trace text, the observers and the recorder's own queries. The histograms are
 * looked up by name and may already hold samples from earlier tests, so the tests read a count
 * before a step and compare the difference after it. First-use samples appear at the counting call
 * itself, while every-use samples appear at DidCommitLoad, so a test has to commit a load before
 * it looks for them.
 */
#include "engine/frame/settings/feature_use_recorder.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/metrics/histogram.h"
#include "base/metrics/sample_store.h"
#include "engine/bindings/support/test/trace_reader.h"

namespace engine {
namespace {

// Asks for the histogram with GetOrCreate, so a count can be read before the recorder has reported
// anything into it. The samples are copied at the call: a count kept in a variable doesn't follow
// later reports.
int32_t Count(const char* histogram, int32_t buckets, int32_t sample) {
  return base::LinearBucketHistogram::GetOrCreate(histogram, 1, buckets, buckets + 1,
                                                  base::kReportingFlag)
      ->CopySamples()
      ->GetCount(sample);
}
// Reads the histogram for context kind 0 only; a recorder made with kind 1 does not move this
// count.
int32_t FeatureCount(int32_t sample) {
  return Count(kFeatureHistogram, kFeatureHistogramBuckets, sample);
}
int32_t PropertyCount(int32_t sample) {
  return Count(kPropertyHistogram, kPropertyHistogramBuckets, sample);
}

class CountingObserver : public FeatureUseObserver {
 public:
  explicit CountingObserver(bool done_after_first) : done_after_first_(done_after_first) {}
  bool OnFirstFeatureUse(FeatureId feature) override {
    seen.push_back(feature);
    // True asks the recorder to take this observer out once the current walk is done; false keeps
    // it for later first uses.
    return done_after_first_;
  }
  std::vector<FeatureId> seen;

 private:
  bool done_after_first_;
};

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search resumes one character after the start of the last match, so overlapping matches
  // count too: "aa" is found twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(FeatureUseRecorderTest, AFeatureIsReportedOncePerLoadAndKeptForTheEveryUseRecord) {
  FeatureUseRecorder recorder;
  CountingObserver once(true);
  CountingObserver always(false);
  recorder.AddObserver(&once);
  recorder.AddObserver(&always);
  int32_t before = FeatureCount(1426);
  TraceReader trace;
  trace.Start(kFeatureUseTraceCategory);
  recorder.TestAndSetFeatureBit(1426);
  recorder.TestAndSetFeatureBit(1426);
  recorder.TestAndSetFeatureBit(809);
  std::string events = trace.Finish();
  // Three calls but two features: the second call for 1426 finds it already used in this load and
  // makes no event.
  EXPECT_EQ(Occurrences(events, "FeatureFirstUsed"), 2u) << events;
  EXPECT_EQ(FeatureCount(1426), before + 1);
  EXPECT_TRUE(recorder.IsCounted(1426));
  // This observer left after the walk for 1426, so the call for 809 reaches only the other one.
  EXPECT_EQ(once.seen, std::vector<FeatureId>({1426}));
  EXPECT_EQ(always.seen, std::vector<FeatureId>({1426, 809}));
  EXPECT_EQ(recorder.observer_count(), 1u);

  // The commit flushes every feature used in the load once, after the load marker; the next
  // load reports first uses afresh.
  int32_t every_before = Count(kEveryUseFeatureHistogram, kFeatureHistogramBuckets, 1426);
  // Sample 52 is kPageLoadFeatureSample, the load marker that the flush adds beside the features
  // themselves.
  int32_t marker_before = Count(kEveryUseFeatureHistogram, kFeatureHistogramBuckets, 52);
  recorder.DidCommitLoad("https://a.example/");
  EXPECT_EQ(Count(kEveryUseFeatureHistogram, kFeatureHistogramBuckets, 1426), every_before + 1);
  EXPECT_EQ(Count(kEveryUseFeatureHistogram, kFeatureHistogramBuckets, 52), marker_before + 1);
  EXPECT_FALSE(recorder.IsCounted(1426));
  recorder.TestAndSetFeatureBit(1426);
  EXPECT_EQ(FeatureCount(1426), before + 2);
}

TEST(FeatureUseRecorderTest, MutedRecordsNothingAndSuppressedRemembersWithoutReporting) {
  FeatureUseRecorder recorder;
  CountingObserver observer(false);
  recorder.AddObserver(&observer);
  int32_t before = FeatureCount(1749);
  int32_t every_before = Count(kEveryUseFeatureHistogram, kFeatureHistogramBuckets, 1749);

  recorder.Mute();
  recorder.TestAndSetFeatureBit(1749);
  EXPECT_FALSE(recorder.IsCounted(1749));
  recorder.Unmute();
  // IsCounted answers false while muted whatever the set holds, so only this check after Unmute
  // shows that the bit was not stored.
  EXPECT_FALSE(recorder.IsCounted(1749));

  // A load of a scheme that is not reported is suppressed.
  recorder.DidCommitLoad("about:blank");
  EXPECT_TRUE(recorder.suppressed());
  recorder.TestAndSetFeatureBit(1749);
  EXPECT_TRUE(recorder.IsCounted(1749));
  EXPECT_EQ(FeatureCount(1749), before);
  EXPECT_TRUE(observer.seen.empty());
  // The every-use record still holds it: the next commit flushes it.
  recorder.DidCommitLoad("https://a.example/");
  EXPECT_FALSE(recorder.suppressed());
  // Only the use made while suppressed adds a sample. Had the muted one been kept, the about:blank
  // commit would have flushed it too and the difference would be 2.
  EXPECT_EQ(Count(kEveryUseFeatureHistogram, kFeatureHistogramBuckets, 1749), every_before + 1);
}

TEST(FeatureUseRecorderTest, PropertiesCountByTheirSamplesAndNeverInTheUncountedMode) {
  FeatureUseRecorder recorder;
  // Property 17 maps to sample 6.
  ASSERT_EQ(MapToFeatureId(17), 6);
  int32_t before = PropertyCount(6);
  recorder.CountPropertyUse(kUncountedParserMode, 17);
  EXPECT_EQ(PropertyCount(6), before);
  recorder.CountPropertyUse(0, 17);
  recorder.CountPropertyUse(0, 17);
  EXPECT_EQ(PropertyCount(6), before + 1);
  int32_t animated_before = Count(kAnimatedPropertyHistogram, kPropertyHistogramBuckets, 6);
  recorder.CountAnimatedPropertyUse(17);
  recorder.CountAnimatedPropertyUse(17);
  EXPECT_EQ(Count(kAnimatedPropertyHistogram, kPropertyHistogramBuckets, 6), animated_before + 1);

  // Context kind 1 reports into the second histogram of the pair.
  FeatureUseRecorder kind1(1);
  int32_t kind1_before = Count(kPropertyHistogramOfKind1, kPropertyHistogramBuckets, 6);
  // A recorder has bit sets of its own, so property 17 is a first use here although the other
  // recorder has already counted it.
  kind1.CountPropertyUse(0, 17);
  EXPECT_EQ(Count(kPropertyHistogramOfKind1, kPropertyHistogramBuckets, 6), kind1_before + 1);
  EXPECT_EQ(PropertyCount(6), before + 1);
}

TEST(FeatureUseRecorderTest, PropertySamples) {
  struct Case {
    uint32_t property;
    int32_t sample;
  } cases[] = {
      {1, 532},   {3, 425}, {10, 432}, {15, 2},  {61, 34}, {96, 69}, {245, 560}, {421, 165},
      {928, 476}, {0, 0},   {422, 0},  {514, 0}, {927, 0}, {929, 0}, {5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    // Ids past the counted range map to 0 here, where CountPropertyUse would trap on them.
    EXPECT_EQ(MapToFeatureId(c.property), c.sample);
  }
}

TEST(FeatureUseRecorderTest, IdsBeyondTheSetsTrap) {
  FeatureUseRecorder recorder;
  // EXPECT_DEATH runs its statement in a child process and matches the text against that process's
  // stderr, so the checks below still run after a trap.
  EXPECT_DEATH(recorder.TestAndSetFeatureBit(kFeatureIdCount), "counted feature");
  EXPECT_DEATH(recorder.CountPropertyUse(0, kCountedPropertyIdCount), "counted property");
  TaggedBitSet small(10);
  // Ten bits were asked for, but the inline form offers the whole word except its top bit, which
  // marks the form. Index 62 is therefore the last valid one, and 63 would land on the mark.
  EXPECT_EQ(small.size(), 63u);
  small.Set(62);
  EXPECT_TRUE(small.Test(62));
  EXPECT_DEATH(small.Set(63), "within its set");
}

}  // namespace
}  // namespace engine
