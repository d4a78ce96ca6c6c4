// The autoplay metrics of stand-in media elements in a page: sources once each and "both" after
// the second, the histogram an element's kind chooses, and the statuses' order rules.

#include "engine/html/media/autoplay_metrics_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/media/video_element_for_overlays.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// The sample counts of `name` for the values 0 to `count` - 1.
std::vector<int32_t> Counts(const char* name, int32_t count) {
  // The returned registry is dropped; the call is made for its effect alone, ahead of the lookup
  // by name.
  base::HistogramRegistry::Instance();
  std::vector<int32_t> counts(count, 0);
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
  // A name with no histogram yet reads as all zeros, so a baseline can be taken before anything
  // has been recorded under it.
  if (histogram == nullptr) return counts;
  auto samples = histogram->CopySamples();
  for (int32_t i = 0; i < count; ++i) counts[i] = samples->GetCount(i);
  return counts;
}

// `after` is taken by value and serves as the result. `before` must have at least as many entries,
// so both sides are read with the same count.
std::vector<int32_t> Minus(std::vector<int32_t> after, const std::vector<int32_t>& before) {
  for (size_t i = 0; i < after.size(); ++i) after[i] -= before[i];
  return after;
}

class AutoplayMetricsRecorderTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    // The elements are plain divs; what makes one count as a muted video or as audio is the state
    // the tests set in `media_`.
    ShowPage("<!doctype html><div id=video></div><div id=muted></div><div id=audio></div>");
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
  // Histograms are found by name in a shared registry and may already hold samples, so the test
  // compares growth since these baselines, not totals.
  const auto video_before = Counts(AutoplayMetricsRecorder::kVideoSourceHistogram, 3);
  const auto muted_before = Counts(AutoplayMetricsRecorder::kMutedVideoSourceHistogram, 3);
  const auto audio_before = Counts(AutoplayMetricsRecorder::kAudioSourceHistogram, 3);

  auto* video = AutoplayMetricsRecorder::Create(ById("video"));
  video->RecordSource(AutoplayMetricsRecorder::kSourceAttribute);
  video->RecordSource(AutoplayMetricsRecorder::kSourceAttribute);
  video->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  video->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  video->RecordSource(7);  // not a source an element reports
  // Sources are kept in the order recorded, without repeats. "Both" has no entry here; it shows
  // only as value 2 in the histogram.
  EXPECT_EQ(video->recorded_sources(), (std::vector<int32_t>{0, 1}));
  // Value 0 is the attribute, 1 the script, and 2 is added when the second of them arrives. The
  // repeated calls and the 7 add nothing.
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kVideoSourceHistogram, 3), video_before),
            (std::vector<int32_t>{1, 1, 1}));

  auto* muted = AutoplayMetricsRecorder::Create(ById("muted"));
  muted->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  auto* audio = AutoplayMetricsRecorder::Create(ById("audio"));
  audio->RecordSource(AutoplayMetricsRecorder::kSourceAttribute);
  audio->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  // The muted video's script source counts here as well as in the muted histogram, taking value 1
  // from 1 to 2. With one source only, it adds no "both".
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kVideoSourceHistogram, 3), video_before),
            (std::vector<int32_t>{1, 2, 1}));
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kMutedVideoSourceHistogram, 3), muted_before),
            (std::vector<int32_t>{0, 1, 0}));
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
  // Set after the recorder was made, yet it changes what the next calls do, so the recorder cannot
  // settle this at creation.
  media_.Of(*element).cross_origin_frame = true;
  const auto before = Counts(AutoplayMetricsRecorder::kStatusHistogram, 4);
  recorder->RecordStatus(2);  // before 1: ignored
  recorder->RecordStatus(1);
  recorder->RecordStatus(2);
  recorder->RecordStatus(2);
  recorder->RecordStatus(9);
  // Status 3 needs a recorded source.
  recorder->RecordStatus(3);
  // Of the five calls since the frame became cross-origin, only the first 1 and the 2 after it
  // count; the early 2, the repeat, the 9 and the 3 leave no entry.
  EXPECT_EQ(recorder->recorded_statuses(), (std::vector<int32_t>{1, 2}));
  recorder->RecordSource(AutoplayMetricsRecorder::kSourceScript);
  // Being due records nothing by itself; the entry comes with the pause below.
  EXPECT_TRUE(recorder->StatusThreeIsDue());
  // Playing, then paused: status 3, once.
  Fire(element, "playing");
  Fire(element, "pause");
  // The first pause has already recorded status 3, so this one must add neither an entry nor a
  // sample.
  Fire(element, "pause");
  EXPECT_EQ(recorder->recorded_statuses(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_FALSE(recorder->StatusThreeIsDue());
  EXPECT_EQ(Minus(Counts(AutoplayMetricsRecorder::kStatusHistogram, 4), before),
            (std::vector<int32_t>{0, 1, 1, 1}));
}

}  // namespace
}  // namespace engine
