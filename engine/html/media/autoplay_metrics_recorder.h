// AutoplayMetricsRecorder: records, once per media element and per code, how its playback was
// started without a user gesture (the autoplay source) and what the autoplay policy decided (the
// autoplay status), into histograms.
//
//   auto* recorder = engine::AutoplayMetricsRecorder::Create(media);
//   recorder->RecordSource(engine::AutoplayMetricsRecorder::kSourceAttribute);
//   recorder->RecordSource(engine::AutoplayMetricsRecorder::kSourceScript);   // and "both"
//
// A muted video that a script started records whether it became visible while playing, and how
// long it played off screen (from its "playing" to its next "pause").
//
// Sources: 0 the autoplay attribute, 1 a script's play() without a gesture, 2 both seen (added
// by the recorder). Statuses 0-3: 0 and 1 as the element's policy chose, 2 only after 1, 3 when a
// recorded autoplay is paused. A video's sources go to the video histogram (and, muted, to the
// muted-video one), an audio element's to the audio one. Statuses are recorded only for videos in
// a frame cross-origin to its parent.
//
// The recorder listens for "playing" from its first source until the next "playing", and for
// "pause" while the offscreen timer runs or status 3 is still due. Collected; a listener of its
// element. Main thread only.

#ifndef ENGINE_HTML_MEDIA_AUTOPLAY_METRICS_RECORDER_H_
#define ENGINE_HTML_MEDIA_AUTOPLAY_METRICS_RECORDER_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"

namespace engine {

class Element;
class ElementVisibilityObserver;

// A muted video that autoplayed was unmuted while playing: the element paused it (false) or let
// it play on (true).
void RecordUnmuteAction(bool kept_playing);

class AutoplayMetricsRecorder final : public EventListener, public LifecycleObserver {
 public:
  enum Source : int32_t { kSourceAttribute = 0, kSourceScript = 1, kSourceBoth = 2 };

  static constexpr char kVideoSourceHistogram[] = "Kiln.Media.Autoplay.Source.Video";
  static constexpr char kMutedVideoSourceHistogram[] = "Kiln.Media.Autoplay.Source.MutedVideo";
  static constexpr char kAudioSourceHistogram[] = "Kiln.Media.Autoplay.Source.Audio";
  static constexpr char kStatusHistogram[] = "Kiln.Media.Autoplay.CrossOriginStatus";
  static constexpr char kBecameVisibleHistogram[] = "Kiln.Media.Autoplay.MutedVideoBecameVisible";
  static constexpr char kOffscreenTimeHistogram[] = "Kiln.Media.Autoplay.MutedVideoOffscreenTime";
  static constexpr char kUnmuteActionHistogram[] = "Kiln.Media.Autoplay.MutedVideoUnmuteAction";
  // Each new source of a muted video under the muted-autoplay switch: 0 allowed although its frame
  // overrides preloading, 2 refused with the override, 1 refused without it.
  static constexpr char kMutedOutcomeHistogram[] = "Kiln.Media.Autoplay.MutedVideoOutcome";
  // The URL-keyed samples (sampled usage reports): a muted video's source, by source code, with
  // its document's address; a status, by code, with the document's address and with that of the
  // topmost document reachable through in-process frames.
  static constexpr const char* kMutedVideoSourceMetrics[3] = {
      "Kiln.Media.Autoplay.MutedVideo.Attribute", "Kiln.Media.Autoplay.MutedVideo.Script",
      "Kiln.Media.Autoplay.MutedVideo.Both"};
  static constexpr const char* kStatusMetrics[4] = {
      "Kiln.Media.Autoplay.CrossOrigin.Status0", "Kiln.Media.Autoplay.CrossOrigin.Status1",
      "Kiln.Media.Autoplay.CrossOrigin.Status2", "Kiln.Media.Autoplay.CrossOrigin.Status3"};
  static constexpr const char* kTopStatusMetrics[4] = {
      "Kiln.Media.Autoplay.CrossOrigin.Status0.Top", "Kiln.Media.Autoplay.CrossOrigin.Status1.Top",
      "Kiln.Media.Autoplay.CrossOrigin.Status2.Top", "Kiln.Media.Autoplay.CrossOrigin.Status3.Top"};

  // The monotonic clock in milliseconds (tests set their own; null: the real one again).
  using Clock = int64_t (*)();
  static void SetClockForTesting(Clock clock);

  static AutoplayMetricsRecorder* Create(Element* media);
  explicit AutoplayMetricsRecorder(Element* media);
  void Trace(GcTracer* tracer) const override;

  void RecordSource(int32_t source);
  void RecordStatus(int32_t status);
  // "playing" ends the wait for playback; "pause" may record status 3.
  void HandleEvent(ExecutionContext* context, Event* event) override;
  // Whether a pause would record status 3: a video in a cross-origin frame with a recorded
  // source and status 3 not recorded yet.
  bool StatusThreeIsDue() const;
  // The element's document goes: a running visibility wait records "not visible", and a running
  // offscreen timer records its time. The recorder follows the document's lifecycle only while
  // one of them runs.
  void ContextDestroyed();
  void OnContextDestroyed() override { ContextDestroyed(); }

  bool visibility_observer_running() const { return visibility_observer_ != nullptr; }
  bool offscreen_timer_running() const { return offscreen_observer_ != nullptr; }

  const std::vector<int32_t>& recorded_sources() const { return sources_; }
  const std::vector<int32_t>& recorded_statuses() const { return statuses_; }

 private:
  void AddSourceSample(int32_t source);
  bool IsMutedVideoStartedByScript() const;
  void StartVisibilityObserver();
  void StopVisibilityObserver(bool became_visible);
  void StartOffscreenTimer();
  void StopOffscreenTimer();
  void OnOffscreenVisibilityChanged(bool visible);
  // Follows the document's lifecycle while an observer runs, and leaves it once none does.
  void UpdateLifecycleAttachment();
  static bool Contains(const std::vector<int32_t>& set, int32_t value);

  std::vector<int32_t> sources_;
  Element* media_;
  ElementVisibilityObserver* visibility_observer_ = nullptr;
  int64_t offscreen_start_ms_ = 0;
  int64_t offscreen_total_ms_ = 0;
  bool visible_ = false;
  std::vector<int32_t> statuses_;
  ElementVisibilityObserver* offscreen_observer_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_AUTOPLAY_METRICS_RECORDER_H_
