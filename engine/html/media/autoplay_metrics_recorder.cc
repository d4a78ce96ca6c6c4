/*
 * Reports how playback of a media element was started and, for some videos, how it went on, as
 * histogram samples and sampled usage of document addresses. RecordSource notes a start and
 * listens for "playing"; that event starts two visibility observers for a muted video started by
 * script, and may add a "pause" listener. One observer finds out whether the video ever became
 * visible, the other sums its time offscreen. The source and status lists suppress repeats, and
 * the recorder stays attached to the document's context while an observer runs, so that
 * destruction of the context still closes both measurements.
 */
#include "engine/html/media/autoplay_metrics_recorder.h"

#include <algorithm>
#include <limits>
#include <string>

#include "base/metrics/histogram.h"
#include "base/time/time_values.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/media/element_visibility_observer.h"
#include "engine/html/media/video_element_for_overlays.h"
#include "runtime_base/trace/sampled_usage_reports.h"

namespace engine {
namespace {

constexpr char kPlayingEvent[] = "playing";
constexpr char kPauseEvent[] = "pause";

// An enumeration of `count` values, 0 to count - 1.
void AddEnumerationSample(const char* name, int32_t sample, int32_t count) {
  // A count of 3 asks for minimum 1, maximum 3 and 4 buckets. Without a histogram the sample is
  // dropped.
  if (base::LinearBucketHistogram* histogram = base::LinearBucketHistogram::GetOrCreate(
          name, 1, count, count + 1, base::kReportingFlag)) {
    histogram->Add(sample);
  }
}

// The address of `media`'s document (empty without one).
std::string DocumentUrlOf(Element& media) {
  Document* document = media.document();
  return document != nullptr ? document->url() : std::string();
}

// The address of the topmost document reached from `media`'s through owner elements of
// in-process parent frames (the element's own document when its frame has no such parent).
std::string TopLocalDocumentUrlOf(Element& media) {
  Document* document = media.document();
  if (document == nullptr) return std::string();
  DomFrameHooks* frames = DomServices::Current().frame;
  // Frame trees are shallow, but a bound keeps a broken owner chain from looping.
  for (int depth = 0; frames != nullptr && depth < 1000; ++depth) {
    InProcessFrame* frame = document->frame();
    if (frame == nullptr) break;
    Document* owner = frames->OwnerDocumentOf(frame);
    if (owner == nullptr || owner == document) break;
    document = owner;
  }
  return document->url();
}

// Integer division drops the fraction, so 1999 microseconds read as 1 millisecond.
int64_t RealClock() { return base::MonotonicTime::Now().ToMicroseconds() / 1000; }

// Shared by all recorders; null selects the real clock.
AutoplayMetricsRecorder::Clock g_clock = nullptr;

int64_t NowMs() { return g_clock != nullptr ? g_clock() : RealClock(); }

}  // namespace

void RecordUnmuteAction(bool kept_playing) {
  // Sample 1 means that playback went on after the unmute, 0 that it did not.
  AddEnumerationSample(AutoplayMetricsRecorder::kUnmuteActionHistogram, kept_playing ? 1 : 0, 2);
}

void AutoplayMetricsRecorder::SetClockForTesting(Clock clock) { g_clock = clock; }

AutoplayMetricsRecorder* AutoplayMetricsRecorder::Create(Element* media) {
  return MakeGarbageCollected<AutoplayMetricsRecorder>(media);
}

// Registers no listener; that waits until RecordSource accepts a source.
AutoplayMetricsRecorder::AutoplayMetricsRecorder(Element* media)
    : EventListener(kNativeListener), media_(media) {}

// A new member that points into the collected heap must be traced here too, or its object could be
// collected while still in use.
void AutoplayMetricsRecorder::Trace(GcTracer* tracer) const {
  tracer->TraceMember(media_);
  tracer->TraceMember(visibility_observer_);
  tracer->TraceMember(offscreen_observer_);
}

// A linear search suffices: sources_ never holds more than two values and statuses_ no more than
// four.
bool AutoplayMetricsRecorder::Contains(const std::vector<int32_t>& set, int32_t value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// A muted video counts in two histograms, the one for videos and the one for muted videos.
void AutoplayMetricsRecorder::AddSourceSample(int32_t source) {
  VideoElementForOverlays& media = VideoElementForOverlays::Current();
  if (media.IsVideo(*media_)) {
    AddEnumerationSample(kVideoSourceHistogram, source, 3);
    if (media.IsMuted(*media_)) AddEnumerationSample(kMutedVideoSourceHistogram, source, 3);
  } else {
    AddEnumerationSample(kAudioSourceHistogram, source, 3);
  }
}

// Each source counts once. The attribute followed by script gives three samples: attribute,
// script, then both. A repeated source returns before anything is reported or listened for.
void AutoplayMetricsRecorder::RecordSource(int32_t source) {
  // Only the two sources an element reports; "both" is the recorder's own.
  if ((source != kSourceAttribute && source != kSourceScript) || Contains(sources_, source)) {
    return;
  }
  sources_.push_back(source);
  AddSourceSample(source);
  if (sources_.size() == 2) AddSourceSample(kSourceBoth);
  VideoElementForOverlays& media = VideoElementForOverlays::Current();
  if (media.IsVideo(*media_) && media.IsMuted(*media_)) {
    // The second source is reported under the code for both, not under its own.
    const int32_t code = sources_.size() == 2 ? kSourceBoth : source;
    runtime_base::ReportSampledUsageOfUrl(kMutedVideoSourceMetrics[code], DocumentUrlOf(*media_));
  }
  if (media.IsVideo(*media_) && media.IsMuted(*media_) && media.MutedAutoplayEnabled()) {
    // With the frame's preload overridden, the outcome is 0 when autoplay is allowed and 2 when
    // not. Without the override only a refusal is recorded, as 1.
    const bool allowed = media.AutoplayAllowedFor(*media_);
    if (media.FramePreloadOverridden(*media_)) {
      AddEnumerationSample(kMutedOutcomeHistogram, allowed ? 0 : 2, 3);
    } else if (!allowed) {
      AddEnumerationSample(kMutedOutcomeHistogram, 1, 3);
    }
  }
  (void)media_->AddListenerWithOptions(InternedString(kPlayingEvent), this, false);
}

bool AutoplayMetricsRecorder::StatusThreeIsDue() const {
  VideoElementForOverlays& media = VideoElementForOverlays::Current();
  return media.FrameIsCrossOriginToParent(*media_) && media.IsVideo(*media_) && !sources_.empty() &&
         !Contains(statuses_, 3);
}

// Applies only to videos in frames that are cross-origin to their parent, and records each status
// at most once. Status 2 counts only after status 1, and status 3 needs a known source and a video
// that neither ended nor is seeking.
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
  runtime_base::ReportSampledUsageOfUrl(kStatusMetrics[status], DocumentUrlOf(*media_));
  runtime_base::ReportSampledUsageOfUrl(kTopStatusMetrics[status], TopLocalDocumentUrlOf(*media_));
  AddEnumerationSample(kStatusHistogram, status, 4);
  // From here on status 3, once recorded, is no longer due, which lets the pause handling drop its
  // listener.
  statuses_.push_back(status);
}

void AutoplayMetricsRecorder::HandleEvent(ExecutionContext*, Event* event) {
  const InternedString& type = event->interned_type();
  if (type == InternedString(kPlayingEvent)) {
    StartVisibilityObserver();
    StartOffscreenTimer();
    (void)media_->RemoveEventListener(InternedString(kPlayingEvent), this, false);
    // A pause of a video whose status 3 is due records it, with or without the offscreen timer.
    if (StatusThreeIsDue()) {
      (void)media_->AddListenerWithOptions(InternedString(kPauseEvent), this, false);
    }
  } else if (type == InternedString(kPauseEvent)) {
    // Stopping the timer keeps the pause listener while status 3 is due. If the video has ended or
    // is seeking, the status stays due and the listener waits for a later pause.
    StopOffscreenTimer();
    RecordStatus(3);
    if (offscreen_observer_ == nullptr && !StatusThreeIsDue()) {
      (void)media_->RemoveEventListener(InternedString(kPauseEvent), this, false);
    }
  }
}

bool AutoplayMetricsRecorder::IsMutedVideoStartedByScript() const {
  VideoElementForOverlays& media = VideoElementForOverlays::Current();
  return Contains(sources_, kSourceScript) && media.IsVideo(*media_) && media.IsMuted(*media_);
}

void AutoplayMetricsRecorder::StartVisibilityObserver() {
  if (visibility_observer_ != nullptr || !IsMutedVideoStartedByScript()) return;
  visibility_observer_ = MakeGarbageCollected<ElementVisibilityObserver>(
      media_,
      [this](bool visible) {
        // The first report of visibility settles the question, so the observer stops itself here.
        if (visible && visibility_observer_ != nullptr) StopVisibilityObserver(true);
      },
      this);
  // The barrier follows the store, so that a collector already past this recorder still learns of
  // the new observer.
  HeapWriteBarrier(this, visibility_observer_);
  visibility_observer_->Start();
  UpdateLifecycleAttachment();
}

void AutoplayMetricsRecorder::StopVisibilityObserver(bool became_visible) {
  // Makes a second stop harmless, so one run of the observer gives one sample.
  if (visibility_observer_ == nullptr) return;
  if (base::FlagHistogram* histogram =
          base::FlagHistogram::GetOrCreate(kBecameVisibleHistogram, base::kReportingFlag)) {
    histogram->AddBoolean(became_visible);
  }
  visibility_observer_->Stop();
  visibility_observer_ = nullptr;
  UpdateLifecycleAttachment();
}

void AutoplayMetricsRecorder::StartOffscreenTimer() {
  if (offscreen_observer_ != nullptr || !IsMutedVideoStartedByScript()) return;
  offscreen_start_ms_ = NowMs();
  // Time counts as offscreen until the observer first reports the video visible.
  visible_ = false;
  offscreen_observer_ = MakeGarbageCollected<ElementVisibilityObserver>(
      media_, [this](bool visible) { OnOffscreenVisibilityChanged(visible); }, this);
  HeapWriteBarrier(this, offscreen_observer_);
  offscreen_observer_->Start();
  (void)media_->AddListenerWithOptions(InternedString(kPauseEvent), this, false);
  UpdateLifecycleAttachment();
}

// Only changes count. Started at 1000, visible at 4000, hidden at 6000 and stopped at 7500, the
// total is 3000 + 1500 = 4500 milliseconds.
void AutoplayMetricsRecorder::OnOffscreenVisibilityChanged(bool visible) {
  if (offscreen_observer_ == nullptr || visible == visible_) return;
  if (visible) {
    offscreen_total_ms_ += NowMs() - offscreen_start_ms_;
  } else {
    offscreen_start_ms_ = NowMs();
  }
  visible_ = visible;
}

void AutoplayMetricsRecorder::StopOffscreenTimer() {
  if (offscreen_observer_ == nullptr) return;
  // A stretch still open at the stop is added here; a visible video has none.
  if (!visible_) offscreen_total_ms_ += NowMs() - offscreen_start_ms_;
  if (base::Histogram* histogram = base::Histogram::GetOrCreate(kOffscreenTimeHistogram, 1, 3600000,
                                                                50, base::kReportingFlag)) {
    // The total has 64 bits but the sample 32, so it is capped before the cast.
    histogram->Add(static_cast<int32_t>(
        std::min<int64_t>(offscreen_total_ms_, std::numeric_limits<int32_t>::max())));
  }
  offscreen_observer_->Stop();
  offscreen_observer_ = nullptr;
  UpdateLifecycleAttachment();
  // The next run must start from zero, since the visibility callback only ever adds.
  offscreen_total_ms_ = 0;
  if (!StatusThreeIsDue()) {
    (void)media_->RemoveEventListener(InternedString(kPauseEvent), this, false);
  }
}

// Derives the attachment from the two observer fields, so callers must set or clear those first.
void AutoplayMetricsRecorder::UpdateLifecycleAttachment() {
  const bool running = visibility_observer_ != nullptr || offscreen_observer_ != nullptr;
  ExecutionContext* wanted = running ? media_->document() : nullptr;
  // Unchanged while a second observer starts or the first of two stops (also while the context
  // tells of its destruction, when joining it again would tell at once).
  if (wanted != context()) SetContext(wanted);
}

void AutoplayMetricsRecorder::ContextDestroyed() {
  // False records that the video was never seen before its context went away. An offscreen timer
  // still running keeps the attachment until the next call ends it.
  StopVisibilityObserver(false);
  StopOffscreenTimer();
}

}  // namespace engine
