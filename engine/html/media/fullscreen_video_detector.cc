/*
 * Turns full-screen changes and loaded metadata into an answer on whether a video dominates the
 * viewport. HandleEvent receives both kinds of event and either starts check_timer_ or stops it
 * and reports false at once. When the timer fires, OnCheckTimer measures the video and passes the
 * rectangles to IsDominant. Both outcomes leave through VideoElementForOverlays, and only while
 * the video has a player. Attach and Detach each look the document up afresh, so a Detach has to
 * run while the video still belongs to the document it was attached under.
 */
#include "engine/html/media/fullscreen_video_detector.h"

#include <algorithm>
#include <vector>

#include "base/callback/code_location.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/observers/intersection_rects.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/media/video_element_for_overlays.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {
namespace {

// The media event after which a video has something to show.
constexpr char kLoadedMetadataEvent[] = "loadedmetadata";

}  // namespace

FullscreenVideoDetector* FullscreenVideoDetector::Construct(Element* video) {
  auto* detector = MakeGarbageCollected<FullscreenVideoDetector>(video);
  // A video that is not yet connected gets no listeners here; Attach has to be called once it is
  // inserted.
  if (video->IsConnected()) detector->Attach();
  return detector;
}

FullscreenVideoDetector::FullscreenVideoDetector(Element* video)
    : EventListener(kNativeListener), video_(video) {
  check_timer_.Bind([this] { OnCheckTimer(); }, nullptr);
}

void FullscreenVideoDetector::Trace(GcTracer* tracer) const { tracer->TraceMember(video_); }

void FullscreenVideoDetector::Attach() {
  Document* document = video_->document();
  (void)video_->AddListenerWithOptions(InternedString(kLoadedMetadataEvent), this, true);
  if (document == nullptr) return;
  (void)document->AddListenerWithOptions(InternedString(kFullScreenChangeEvent), this, true);
  (void)document->AddListenerWithOptions(InternedString(kPrefixedFullScreenChangeEvent), this,
                                         true);
}

void FullscreenVideoDetector::Detach() {
  (void)video_->RemoveEventListener(InternedString(kLoadedMetadataEvent), this, true);
  if (Document* document = video_->document()) {
    (void)document->RemoveEventListener(InternedString(kFullScreenChangeEvent), this, true);
    (void)document->RemoveEventListener(InternedString(kPrefixedFullScreenChangeEvent), this, true);
  }
  // The timer stops before the report, or a pending check could fire later and overwrite the "not
  // full-screen" answer.
  check_timer_.Stop();
  ReportNotFullscreen();
}

void FullscreenVideoDetector::ReportNotFullscreen() {
  VideoElementForOverlays& video = VideoElementForOverlays::Current();
  if (video.HasPlayer(*video_)) video.SetEffectivelyFullscreen(*video_, false);
}

void FullscreenVideoDetector::HandleEvent(ExecutionContext*, Event*) {
  // Before metadata there is no size to judge. The "loadedmetadata" listener leads back here, so a
  // video that went full-screen early is still checked.
  if (VideoElementForOverlays::Current().ReadyStateOf(*video_) == 0) return;
  if (video_->IsConnected() && IsVideoOrAncestorFullscreen()) {
    check_timer_.Start(kCheckDelay, KILN_FROM_HERE);
    return;
  }
  check_timer_.Stop();
  ReportNotFullscreen();
}

bool FullscreenVideoDetector::IsVideoOrAncestorFullscreen() const {
  Document* document = video_->document();
  if (document == nullptr) return false;
  Element* fullscreen = CurrentFullScreenElementOf(*document);
  if (fullscreen == nullptr) return false;
  return fullscreen == video_ || video_->IsDescendantOf(fullscreen);
}

void FullscreenVideoDetector::OnCheckTimer() {
  IntersectionRects rects(nullptr, video_, {}, /*report_root_bounds=*/true);
  rects.Run();
  // Snapping to whole pixels first keeps fractional layout offsets out of the comparison.
  const bool dominant = IsDominant(runtime_base::PixelSnappedRect(rects.target_rect()),
                                   runtime_base::PixelSnappedRect(rects.root_rect()),
                                   runtime_base::PixelSnappedRect(rects.intersection_rect()));
  VideoElementForOverlays& video = VideoElementForOverlays::Current();
  if (video.HasPlayer(*video_)) video.SetEffectivelyFullscreen(*video_, dominant);
}

bool FullscreenVideoDetector::IsDominant(const gfx2d::IntRect& target, const gfx2d::IntRect& root,
                                         const gfx2d::IntRect& intersection) {
  // Keeps the divisions below from a zero divisor; an empty video or viewport is never dominant.
  if (target.width <= 0 || target.height <= 0 || root.width <= 0 || root.height <= 0) {
    return false;
  }
  const float x = static_cast<float>(intersection.width) / static_cast<float>(root.width);
  const float y = static_cast<float>(intersection.height) / static_cast<float>(root.height);
  // The smaller share decides: 900x430 showing in a 1000x500 root gives 0.9 and 0.86, so both
  // dimensions are covered.
  if (std::min(x, y) >= kOccupationThreshold) return true;
  if (std::max(x, y) < kOccupationThreshold) return false;
  // It covers one dimension of the viewport: enough of its own other dimension must show.
  if (y < x) return intersection.height > target.height * kVisibilityThreshold;
  return intersection.width > target.width * kVisibilityThreshold;
}

}  // namespace engine
