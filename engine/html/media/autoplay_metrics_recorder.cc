#include "engine/html/media/autoplay_metrics_recorder.h"

#include <algorithm>

#include "base/metrics/histogram.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/media/video_element_for_overlays.h"

namespace engine {
namespace {

constexpr char kPlayingEvent[] = "playing";
constexpr char kPauseEvent[] = "pause";

// An enumeration of `count` values, 0 to count - 1.
void AddEnumerationSample(const char* name, int32_t sample, int32_t count) {
  if (base::LinearBucketHistogram* histogram = base::LinearBucketHistogram::GetOrCreate(
          name, 1, count, count + 1, base::kReportingFlag)) {
    histogram->Add(sample);
  }
}

}  // namespace

AutoplayMetricsRecorder* AutoplayMetricsRecorder::Create(Element* media) {
  return MakeGarbageCollected<AutoplayMetricsRecorder>(media);
}

AutoplayMetricsRecorder::AutoplayMetricsRecorder(Element* media)
    : EventListener(kNativeListener), media_(media) {}

void AutoplayMetricsRecorder::Trace(GcTracer* tracer) const { tracer->TraceMember(media_); }

bool AutoplayMetricsRecorder::Contains(const std::vector<int32_t>& set, int32_t value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

void AutoplayMetricsRecorder::AddSourceSample(int32_t source) {
  VideoElementForOverlays& media = VideoElementForOverlays::Current();
  if (media.IsVideo(*media_)) {
    AddEnumerationSample(kVideoSourceHistogram, source, 3);
    if (media.IsMuted(*media_)) AddEnumerationSample(kMutedVideoSourceHistogram, source, 3);
  } else {
    AddEnumerationSample(kAudioSourceHistogram, source, 3);
  }
}

void AutoplayMetricsRecorder::RecordSource(int32_t source) {
  // Only the two sources an element reports; "both" is the recorder's own.
  if ((source != kSourceAttribute && source != kSourceScript) || Contains(sources_, source)) {
    return;
  }
  sources_.push_back(source);
  AddSourceSample(source);
  if (sources_.size() == 2) AddSourceSample(kSourceBoth);
  // FIXME: the URL-keyed samples of muted videos and the muted-autoplay outcome wait for the
  // URL-keyed metrics service and the frame's autoplay settings.
  (void)media_->AddListenerWithOptions(InternedString(kPlayingEvent), this, false);
}

bool AutoplayMetricsRecorder::StatusThreeIsDue() const {
  VideoElementForOverlays& media = VideoElementForOverlays::Current();
  return media.FrameIsCrossOriginToParent(*media_) && media.IsVideo(*media_) && !sources_.empty() &&
         !Contains(statuses_, 3);
}

void AutoplayMetricsRecorder::RecordStatus(int32_t status) {
  VideoElementForOverlays& media = VideoElementForOverlays::Current();
  if (!media.IsVideo(*media_) || !media.FrameIsCrossOriginToParent(*media_)) return;
  if (Contains(statuses_, status)) return;
  switch (status) {
    case 0:
    case 1:
      break;
    case 2:
      if (!Contains(statuses_, 1)) return;
      break;
    case 3:
      if (!StatusThreeIsDue() || media.HasEnded(*media_) || media.IsSeeking(*media_)) return;
      break;
    default:
      return;
  }
  AddEnumerationSample(kStatusHistogram, status, 4);
  statuses_.push_back(status);
}

void AutoplayMetricsRecorder::HandleEvent(ExecutionContext*, Event* event) {
  const InternedString& type = event->interned_type();
  if (type == InternedString(kPlayingEvent)) {
    // FIXME: the muted-video visibility and offscreen-time observers start here once the element
    // visibility observer exists.
    (void)media_->RemoveEventListener(InternedString(kPlayingEvent), this, false);
    if (StatusThreeIsDue()) {
      (void)media_->AddListenerWithOptions(InternedString(kPauseEvent), this, false);
    }
  } else if (type == InternedString(kPauseEvent)) {
    RecordStatus(3);
    if (!StatusThreeIsDue()) {
      (void)media_->RemoveEventListener(InternedString(kPauseEvent), this, false);
    }
  }
}

}  // namespace engine
