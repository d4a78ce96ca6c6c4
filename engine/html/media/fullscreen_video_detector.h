// FullscreenVideoDetector: watches a video element and its document, and while the video or one
// of its ancestors is the document's full-screen element, decides a second after each change
// whether the video effectively fills the viewport; it tells the video's media player the answer
// (VideoElementForOverlays). A video that is not connected or leaves full-screen mode is reported
// as not filling it at once.
//
//   auto* detector = engine::FullscreenVideoDetector::Construct(video);   // attaches if connected
//   ...
//   detector->Detach();
//
// Collected; a capturing listener of the video (for "loadedmetadata") and of its document (for
// both full-screen change types). Main thread only.

#ifndef ENGINE_HTML_MEDIA_FULLSCREEN_VIDEO_DETECTOR_H_
#define ENGINE_HTML_MEDIA_FULLSCREEN_VIDEO_DETECTOR_H_

#include "base/time/time_values.h"
#include "engine/bindings/callbacks/event_listener.h"
#include "engine/dom/nodes/document_timer.h"
#include "gfx2d/geometry.h"

namespace engine {

class Element;

class FullscreenVideoDetector final : public EventListener {
 public:
  // The share of the viewport's width and height a dominant video covers, and the share of its
  // own size that must show when it covers only one of them.
  static constexpr float kOccupationThreshold = 0.85f;
  static constexpr float kVisibilityThreshold = 0.75f;
  // How long after a change the check runs.
  static constexpr base::Duration kCheckDelay = base::Duration::FromSeconds(1);

  static FullscreenVideoDetector* Construct(Element* video);
  explicit FullscreenVideoDetector(Element* video);
  void Trace(GcTracer* tracer) const override;

  void Attach();
  // Removes the listeners, stops the check and reports "not full-screen".
  void Detach();
  void HandleEvent(ExecutionContext* context, Event* event) override;
  // The check: measures the video against the top frame's viewport.
  void OnCheckTimer();
  bool IsVideoOrAncestorFullscreen() const;

  // Whether a video of `target` size, of which `intersection` shows in `root`, fills it.
  static bool IsDominant(const gfx2d::IntRect& target, const gfx2d::IntRect& root,
                         const gfx2d::IntRect& intersection);

  bool check_pending() const { return check_timer_.IsActive(); }

 private:
  void ReportNotFullscreen();

  Element* video_;
  DocumentTimer check_timer_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_FULLSCREEN_VIDEO_DETECTOR_H_
