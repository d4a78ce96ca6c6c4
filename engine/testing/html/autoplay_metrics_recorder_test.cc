// The autoplay metrics of stand-in media elements in a page: sources once each and "both" after
// the second, the histogram an element's kind chooses, and the statuses' order rules.

#include "engine/html/media/autoplay_metrics_recorder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/html/media/video_element_for_overlays.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/trace/sampled_usage_reports.h"

namespace engine {
namespace {

// The sample counts of `name` for the values 0 to `count` - 1.
std::vector<int32_t> Counts(const char* name, int32_t count) {
  base::HistogramRegistry::Instance();
  std::vector<int32_t> counts(count, 0);
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
  // A histogram that is not found reads as zeros, so the result can serve as the "before" value of
  // a test that makes the first sample.
  if (histogram == nullptr) return counts;
  auto samples = histogram->CopySamples();
  for (int32_t i = 0; i < count; ++i) counts[i] = samples->GetCount(i);
  return counts;
}

// The sample count and the sum of `name`.
std::pair<int32_t, int64_t> CountAndSum(const char* name) {
  base::HistogramRegistry::Instance();
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
  // The zeros let a test subtract an earlier reading even when the histogram did not exist then.
  if (histogram == nullptr) return {0, 0};
  auto samples = histogram->CopySamples();
  return {samples->TotalCount(), samples->sum()};
}

// The URL-keyed samples of a trace, one "metric url" line each, in the order they were made.
std::vector<std::string> UrlSamplesIn(const std::string& events) {
  std::vector<std::string> samples;
  // A line gives a sample only if it holds both fields. The name must have at least one character,
  // while the url may be empty.
  const std::regex name("\"name\":\"([^\"]+)\"");
  const std::regex url("\"url\":\"([^\"]*)\"");
  size_t start = 0;
  while (start < events.size()) {
    size_t end = events.find('\n', start);
    // The last line may lack a newline. Its end is then the end of the text, and the step past it
    // below ends the loop.
    if (end == std::string::npos) end = events.size();
    const std::string line = events.substr(start, end - start);
    std::smatch metric, where;
    if (std::regex_search(line, metric, name) && std::regex_search(line, where, url)) {
      samples.push_back(metric[1].str() + " " + where[1].str());
    }
    start = end + 1;
  }
  return samples;
}

// The recorder takes its clock as a plain function, so the time lives in a global that tests move
// by hand. It outlasts a test: one that checks durations sets it before the first play.
int64_t g_now_ms = 0;
int64_t TestNow() { return g_now_ms; }

// Histograms belong to the whole process and keep samples from earlier tests, so tests compare
// differences. `before` must be at least as long as `after`.
std::vector<int32_t> Minus(std::vector<int32_t> after, const std::vector<int32_t>& before) {
  for (size_t i = 0; i < after.size(); ++i) after[i] -= before[i];
  return after;
}

// The media elements are plain divs, and media_ supplies what the recorder asks about them. The
// div called below starts 2000 pixels down, so that it begins out of sight.
class AutoplayMetricsRecorderTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><div id=video></div><div id=muted></div><div id=audio></div>"
        "<div id=below style='margin-top:2000px; height:100px'></div>");
    AutoplayMetricsRecorder::SetClockForTesting(&TestNow);
  }
  void TearDown() override {
    // The test clock is taken away before the base class tears down the page.
    AutoplayMetricsRecorder::SetClockForTesting(nullptr);
    RenderedFrameTest::TearDown();
  }
  // A frame update, then the tasks it posted (the visibility deliveries).
  void Update() {
    // The document is marked as needing an update by hand, since a test may call this with nothing
    // in the page changed.
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    runner_->RunUntilIdle();
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  void Fire(Element* target, const char* type) {
    (void)target->DispatchTrustedEvent(
        Event::CreateCancelableNonBubbling(InternedString(type).string()));
  }

  StandInVideoElements media_;
};

TEST_F(AutoplayMetricsRecorderTest, SourcesAreRecordedOnceAndBothAfterTheSecond) {
  media_.Of(*ById("muted")).muted = true;
  media_.Of(*ById("audio")).is_video = false;
  // The three buckets are the attribute, the script, and both.
  const auto video_before = Counts(AutoplayMetricsRecorder::kVideoSourceHistogram, 3);
  const auto muted_before = Counts(AutoplayMetricsRecorder::kMutedVideoSourceHistogram, 3);
  const auto audio_before = Counts(AutoplayMetricsRecorder::kAudioSourceHistogram, 3);

  auto* video = AutoplayMetricsRecorder::Create(ById("video"));
  // The first attribute source fills bucket 0. The first script source fills bucket 1 and, being
  // the second kind, bucket 2 as well. The repeats and the unknown 7 add nothing, which leaves 1,
  // 1, 1.
  video->RecordSource(AutoplayMetricsRecorder::kSourceAttribute);
  video->RecordSource(AutoplayMetricsRecorder::kSourceAttribute);
  video->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  video->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  video->RecordSource(7);  // not a source an element reports
  // The list holds the sources themselves; "both" shows up in the histogram but not here.
  EXPECT_EQ(video->recorded_sources(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kVideoSourceHistogram, 3), video_before),
            (std::vector<int32_t>{1, 1, 1}));

  auto* muted = AutoplayMetricsRecorder::Create(ById("muted"));
  muted->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  auto* audio = AutoplayMetricsRecorder::Create(ById("audio"));
  audio->RecordSource(AutoplayMetricsRecorder::kSourceAttribute);
  audio->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  // The muted video's script source also counts as a video's, so bucket 1 goes from 1 to 2. The
  // audio element adds nothing here.
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kVideoSourceHistogram, 3), video_before),
            (std::vector<int32_t>{1, 2, 1}));
  // One source alone fills its own bucket and leaves "both" at 0.
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kMutedVideoSourceHistogram, 3), muted_before),
            (std::vector<int32_t>{0, 1, 0}));
  // Unmuting has no recorder of its own: a free function puts true in bucket 1 and false in bucket
  // 0, so two true calls and one false give 1, 2.
  const auto unmute_before = Counts(AutoplayMetricsRecorder::kUnmuteActionHistogram, 2);
  RecordUnmuteAction(true);
  RecordUnmuteAction(true);
  RecordUnmuteAction(false);
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kUnmuteActionHistogram, 2), unmute_before),
            (std::vector<int32_t>{1, 2}));
  // An audio element's sources go to its own histogram only.
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kAudioSourceHistogram, 3), audio_before),
            (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(AutoplayMetricsRecorderTest, StatusesFollowTheirOrderAndAPauseRecordsThree) {
  Element* element = ById("video");
  auto* recorder = AutoplayMetricsRecorder::Create(element);
  // Not in a cross-origin frame: nothing.
  recorder->RecordStatus(0);
  EXPECT_TRUE(recorder->recorded_statuses().empty());
  // Set after the recorder was made and still heeded, so the recorder must look at this when a
  // status is recorded and not when it is created.
  media_.Of(*element).cross_origin_frame = true;
  const auto before = Counts(AutoplayMetricsRecorder::kStatusHistogram, 4);
  recorder->RecordStatus(2);  // before 1: ignored
  recorder->RecordStatus(1);
  recorder->RecordStatus(2);
  recorder->RecordStatus(2);
  recorder->RecordStatus(9);
  // Status 3 needs a recorded source.
  recorder->RecordStatus(3);
  // Of the six calls since the frame became cross-origin, the first 1 and the first 2 after it are
  // kept. The early 2, the repeated 2, the unknown 9 and the 3 without a source leave no trace.
  EXPECT_EQ(recorder->recorded_statuses(), (std::vector<int32_t>{1, 2}));
  recorder->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  // A recorded source makes status 3 due, and recording the status ends that.
  EXPECT_TRUE(recorder->StatusThreeIsDue());
  // Playing, then paused: status 3, once.
  Fire(element, "playing");
  // The first pause records status 3, and the second finds nothing due.
  Fire(element, "pause");
  Fire(element, "pause");
  EXPECT_EQ(recorder->recorded_statuses(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_FALSE(recorder->StatusThreeIsDue());
  // Bucket 0 stays empty because status 0 was reported before the frame counted as cross-origin.
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kStatusHistogram, 4), before),
            (std::vector<int32_t>{0, 1, 1, 1}));
}

// A muted video's sources, and every status, are URL-keyed samples of the document's address (a
// status also of the top document's); unmuted videos and audio give none for their sources.
TEST_F(AutoplayMetricsRecorderTest, MutedSourcesAndStatusesGiveUrlKeyedSamples) {
  media_.Of(*ById("muted")).muted = true;
  media_.Of(*ById("audio")).is_video = false;
  // Muted as well, to show that being muted gives no URL-keyed sample unless the element is a
  // video.
  media_.Of(*ById("audio")).muted = true;
  // Without this the video's statuses would not be recorded.
  media_.Of(*ById("video")).cross_origin_frame = true;
  const std::string url = frame_->document()->url();
  TraceReader trace;
  // The trace has to run before the first source is recorded, since the samples are read from its
  // events.
  trace.Start(runtime_base::kSampledUsageTraceCategory);
  auto* muted = AutoplayMetricsRecorder::Create(ById("muted"));
  muted->RecordSource(AutoplayMetricsRecorder::kSourceAttribute);
  muted->RecordSource(AutoplayMetricsRecorder::kSourceAttribute);
  muted->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  auto* audio = AutoplayMetricsRecorder::Create(ById("audio"));
  audio->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  auto* video = AutoplayMetricsRecorder::Create(ById("video"));
  video->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  video->RecordStatus(1);
  video->RecordStatus(1);
  // The muted video's second source gives the sample for both, index 2, and none for the script
  // alone, index 1. Status 1 gives two samples with the same address, because the test page is its
  // own top document. The repeats, the audio element and the unmuted video's source give none.
  EXPECT_EQ(UrlSamplesIn(trace.Finish()),
            (std::vector<std::string>{
                std::string(AutoplayMetricsRecorder::kMutedVideoSourceMetrics[0]) + " " + url,
                std::string(AutoplayMetricsRecorder::kMutedVideoSourceMetrics[2]) + " " + url,
                std::string(AutoplayMetricsRecorder::kStatusMetrics[1]) + " " + url,
                std::string(AutoplayMetricsRecorder::kTopStatusMetrics[1]) + " " + url,
            }));
}

// Under the muted-autoplay switch a muted video's new source records the outcome the frame's
// preload override and the client's answer give.
TEST_F(AutoplayMetricsRecorderTest, AMutedVideosSourceRecordsTheAutoplayOutcome) {
  struct Case {
    bool switch_on;
    bool muted;
    bool overridden;
    bool allowed;
    // With the switch on and the video muted, an override gives 0 if the client allows autoplay
    // and 2 if it does not. Without an override, a refusal gives 1 and an allowance records
    // nothing.
    int32_t outcome;  // -1: none
  };
  const Case cases[] = {
      {true, true, true, true, 0},   {true, true, true, false, 2},   {true, true, false, false, 1},
      {true, true, false, true, -1}, {false, true, true, false, -1}, {true, false, true, false, -1},
  };
  // Every case gets a fresh element, c0 to c5, so no source recorded earlier can suppress a new
  // one. The loop's 6 must match the number of cases.
  Run("for (let i = 0; i < 6; ++i) {"
      "  const d = document.createElement('div'); d.id = 'c' + i; document.body.append(d); }");
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    // The index moves on here, after the trace above has taken the number that matches this
    // element's id.
    Element* element = ById(("c" + std::to_string(index++)).c_str());
    ASSERT_NE(element, nullptr);
    media_.muted_autoplay = c.switch_on;
    media_.Of(*element).muted = c.muted;
    media_.Of(*element).preload_overridden = c.overridden;
    media_.Of(*element).autoplay_allowed = c.allowed;
    const auto before = Counts(AutoplayMetricsRecorder::kMutedOutcomeHistogram, 3);
    auto* recorder = AutoplayMetricsRecorder::Create(element);
    recorder->RecordSource(AutoplayMetricsRecorder::kSourceAttribute);
    std::vector<int32_t> expected(3, 0);
    // Outcome 2, for example, expects 0, 0, 1, and -1 leaves three zeros.
    if (c.outcome >= 0) expected[c.outcome] = 1;
    EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kMutedOutcomeHistogram, 3), before), expected);
  }
}

// A muted video that a script started below the fold: how long it played off screen, and whether
// it came into sight.
TEST_F(AutoplayMetricsRecorderTest, AMutedVideoStartedByScriptTimesItsPlayOffScreen) {
  Element* element = ById("below");
  media_.Of(*element).muted = true;
  // The count and the sum are enough to check times: a new sample of 5000 raises the first by 1
  // and the second by 5000.
  const auto time_before = CountAndSum(AutoplayMetricsRecorder::kOffscreenTimeHistogram);
  const auto visible_before = Counts(AutoplayMetricsRecorder::kBecameVisibleHistogram, 2);
  auto* recorder = AutoplayMetricsRecorder::Create(element);
  // The source comes before the play because it is what makes the recorder listen for "playing".
  recorder->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  g_now_ms = 1000;
  Fire(element, "playing");
  // One play starts two separate waits: the observer waits for the video to come into sight, and
  // the timer measures the time off screen.
  EXPECT_TRUE(recorder->visibility_observer_running());
  EXPECT_TRUE(recorder->offscreen_timer_running());
  // Delivers the first visibility result. The video is still below the fold, so the timer goes on.
  Update();
  // Five seconds off screen, then paused.
  g_now_ms = 6000;
  Fire(element, "pause");
  // The pause ends the timer at 6000, which began at 1000, and records 5000. The wait for
  // visibility is not ended by it.
  EXPECT_FALSE(recorder->offscreen_timer_running());
  auto time_after = CountAndSum(AutoplayMetricsRecorder::kOffscreenTimeHistogram);
  EXPECT_EQ(time_after.first - time_before.first, 1);
  EXPECT_EQ(time_after.second - time_before.second, 5000);

  // Played again: visible after two seconds, paused later; only the two seconds count.
  Fire(element, "playing");  // no longer listened for: nothing starts
  EXPECT_FALSE(recorder->offscreen_timer_running());
  // A source of the other kind is new to this recorder, so it listens for "playing" again.
  recorder->RecordSource(AutoplayMetricsRecorder::kSourceAttribute);
  // The clock still stands at 6000, which is where the second stretch begins.
  Fire(element, "playing");
  ASSERT_TRUE(recorder->offscreen_timer_running());
  Update();
  g_now_ms = 8000;
  // Scrolling brings the element into view, but the recorder hears of it only through the update
  // that follows.
  Run("scrollTo(0, 1900)");
  Update();
  EXPECT_FALSE(recorder->visibility_observer_running());
  g_now_ms = 20000;
  // The timer already stopped at 8000, when the video came into sight, so this late pause must not
  // add the 12 seconds since then.
  Fire(element, "pause");
  time_after = CountAndSum(AutoplayMetricsRecorder::kOffscreenTimeHistogram);
  // Two samples in all: 5000 from the first stretch and 8000 - 6000 = 2000 from the second, 7000
  // together.
  EXPECT_EQ(time_after.first - time_before.first, 2);
  EXPECT_EQ(time_after.second - time_before.second, 7000);
  // The wait begun at the first play ended when the video came into sight.
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kBecameVisibleHistogram, 2), visible_before),
            (std::vector<int32_t>{0, 1}));
}

TEST_F(AutoplayMetricsRecorderTest, ADocumentThatGoesRecordsAVideoThatNeverShowed) {
  Element* element = ById("below");
  media_.Of(*element).muted = true;
  const auto visible_before = Counts(AutoplayMetricsRecorder::kBecameVisibleHistogram, 2);
  const auto time_before = CountAndSum(AutoplayMetricsRecorder::kOffscreenTimeHistogram);
  auto* recorder = AutoplayMetricsRecorder::Create(element);
  // The recorder takes up the document as its context when a play starts its waits, not when it is
  // created.
  EXPECT_EQ(recorder->context(), nullptr);
  recorder->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  g_now_ms = 0;
  Fire(element, "playing");
  EXPECT_EQ(recorder->context(), frame_->document());
  // The visibility result is delivered while the video is out of sight, so both waits are still
  // open when the page goes.
  Update();
  g_now_ms = 3000;
  // The page is replaced: its document's context goes.
  ShowPage("<!doctype html><p>next");
  // The end of the context closes both waits and detaches the recorder, with no pause event to
  // prompt it.
  EXPECT_FALSE(recorder->visibility_observer_running());
  EXPECT_FALSE(recorder->offscreen_timer_running());
  EXPECT_EQ(recorder->context(), nullptr);
  // Bucket 0 stands for a video that did not come into sight before its document went, bucket 1
  // for one that did.
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kBecameVisibleHistogram, 2), visible_before),
            (std::vector<int32_t>{1, 0}));
  const auto time_after = CountAndSum(AutoplayMetricsRecorder::kOffscreenTimeHistogram);
  // The time off screen is not lost with the document: it is recorded as 3000 - 0 = 3000 in one
  // sample.
  EXPECT_EQ(time_after.first - time_before.first, 1);
  EXPECT_EQ(time_after.second - time_before.second, 3000);
}

}  // namespace
}  // namespace engine
