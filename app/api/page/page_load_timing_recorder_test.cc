#include "app/api/page/page_load_timing_recorder.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"

namespace app {
namespace {

int32_t Count(const char* name) {
  base::Histogram* histogram =
      base::Histogram::GetOrCreate(name, 1, 3600000, 50, base::kReportingFlag);
  return histogram->CopySamples()->TotalCount();
}

// Histograms are kept by name only while the registry exists.
class PageLoadTimingRecorderTest : public testing::Test {
 protected:
  void SetUp() override { base::HistogramRegistry::Instance(); }
};

// Load events as the contents report them.
enum Step { kStart, kCommit, kFinish, kFail, kMilestone };

TEST_F(PageLoadTimingRecorderTest, EachStartRecordsOnceAndFailuresKeepTheStart) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int32_t loads;
    int32_t milestones;
  };
  const Case kCases[] = {
      {"one load", {kStart, kCommit, kFinish}, 1, 0},
      {"nothing started", {kCommit, kFinish, kMilestone}, 0, 0},
      {"a failure records nothing", {kStart, kFail}, 0, 0},
      {"a failure then a load", {kStart, kFail, kStart, kCommit, kFinish}, 1, 0},
      {"a second load without a start", {kStart, kCommit, kFinish, kCommit, kFinish}, 1, 0},
      {"two starts, two loads", {kStart, kFinish, kStart, kFinish}, 2, 0},
      {"milestones while timing", {kStart, kMilestone, kMilestone, kFinish, kMilestone}, 1, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const int32_t loads_before = Count(PageLoadTimingRecorder::kLoadFinishedHistogram);
    const int32_t milestones_before = Count(PageLoadTimingRecorder::kSecondMilestoneHistogram);
    PageLoadTimingRecorder recorder(nullptr);
    EXPECT_FALSE(recorder.pending());
    EXPECT_TRUE(recorder.start_time().IsNull());
    const runtime_base::ParsedUrl url("http://127.0.0.1/");
    for (Step step : c.steps) {
      switch (step) {
        case kStart:
          recorder.DidStartLoading(url);
          break;
        case kCommit:
          recorder.DidCommitNavigation(url);
          break;
        case kFinish:
          recorder.DidFinishLoad(url);
          break;
        case kFail:
          recorder.DidFailLoad(url, -105);
          break;
        case kMilestone:
          recorder.OnSecondMilestone();
          break;
      }
    }
    EXPECT_EQ(Count(PageLoadTimingRecorder::kLoadFinishedHistogram) - loads_before, c.loads);
    EXPECT_EQ(Count(PageLoadTimingRecorder::kSecondMilestoneHistogram) - milestones_before,
              c.milestones);
  }
}

TEST_F(PageLoadTimingRecorderTest, AFailureKeepsTheFirstStartAndAReportClearsThePendingFlag) {
  PageLoadTimingRecorder recorder(nullptr);
  const runtime_base::ParsedUrl url("http://127.0.0.1/");
  recorder.DidStartLoading(url);
  const base::WallTime first_start = recorder.start_time();
  EXPECT_TRUE(recorder.pending());
  recorder.DidFailLoad(url, -105);
  recorder.DidStartLoading(url);
  EXPECT_EQ(recorder.start_time(), first_start);
  // An error page leaves the flag; a committed page clears it.
  EXPECT_TRUE(recorder.OnNavigationReported({true, true}));
  EXPECT_TRUE(recorder.pending());
  EXPECT_FALSE(recorder.OnNavigationReported({true, false}));
  EXPECT_FALSE(recorder.pending());
  recorder.OnNavigationFinished({true, true});
  EXPECT_EQ(recorder.start_time(), first_start);
  recorder.OnNavigationFinished({true, false});
  EXPECT_TRUE(recorder.start_time().IsNull());
}

TEST_F(PageLoadTimingRecorderTest, SamplesAreWholeMillisecondsAndASaturatedSpanIsMinusOne) {
  const base::WallTime start = base::WallTime::FromMicrosecondsSince1601(1000000);
  struct Case {
    base::WallTime now;
    int32_t sample;
  };
  const Case kCases[] = {
      {base::WallTime::FromMicrosecondsSince1601(1000999), 0},
      {base::WallTime::FromMicrosecondsSince1601(1001000), 1},
      {base::WallTime::FromMicrosecondsSince1601(1250700), 250},
      // Truncated to 32 bits past about 24 days.
      {base::WallTime::FromMicrosecondsSince1601(1000000 + 3000000000000), -1294967296},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sample);
    EXPECT_EQ(PageLoadTimingRecorder::ElapsedSample(start, c.now), c.sample);
  }
  // A span that saturates is -1.
  EXPECT_EQ(PageLoadTimingRecorder::ElapsedSample(base::WallTime::FromMicrosecondsSince1601(-5),
                                                  base::WallTime::Max()),
            -1);
}

}  // namespace
}  // namespace app
