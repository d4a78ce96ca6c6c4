// FrameView: the lifecycle phases after layout. Paint invalidation, pre-paint and paint move
// each document of the subtree through states 13 to 18; the compositor and layer records they
// would update do not exist yet, so those steps do nothing; painting records each view's document
// into the view's own display list.

#include <stdint.h>

#include <algorithm>
#include <limits>

#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/css/rules/style_timing_record.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/observers/intersection_observer.h"
#include "engine/dom/observers/resize_observer_registry.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/layout_compositor.h"
#include "engine/frame/internal/window_script_message.h"
#include "engine/heap/ref_string.h"

namespace engine {
namespace {

base::Histogram* TimeHistogram(const char* name) {
  return base::Histogram::GetOrCreate(name, 0, 10'000'000, 50, base::kReportingFlag);
}

}  // namespace

void FrameView::RecordPhaseTime(TimedStep step, double start) {
  // Each histogram is made once; the registry hands back the same one by name after.
  static base::Histogram* const style_and_layout = TimeHistogram(kStyleAndLayoutTimeHistogram);
  static base::Histogram* const paint_invalidation = TimeHistogram(kPaintInvalidationTimeHistogram);
  static base::Histogram* const pre_paint = TimeHistogram(kPrePaintTimeHistogram);
  static base::Histogram* const paint = TimeHistogram(kPaintTimeHistogram);
  base::Histogram* target = nullptr;
  switch (step) {
    case TimedStep::kStyleAndLayout:
      target = style_and_layout;
      break;
    case TimedStep::kPaintInvalidation:
      target = paint_invalidation;
      break;
    case TimedStep::kPrePaint:
      target = pre_paint;
      break;
    case TimedStep::kPaint:
      target = paint;
      break;
  }
  // A clock that went back counts as no time; samples past the histogram's range land in its
  // last bucket.
  const double microseconds = std::max(0.0, (StyleTimingNow() - start) * 1e6);
  const uint32_t sample = static_cast<uint32_t>(std::min(microseconds, 4294967295.0));
  target->Add(
      static_cast<int32_t>(std::min<uint32_t>(sample, std::numeric_limits<int32_t>::max())));
}

void FrameView::RecordUpdatePhaseTimes() {
  const double start = StyleTimingNow();
  InvalidatePaintForTree();
  // One duration, two histograms: the pre-paint one takes it as its share of pre-paint.
  RecordPhaseTime(TimedStep::kPaintInvalidation, start);
  RecordPhaseTime(TimedStep::kPrePaint, start);
}

void FrameView::FlushPendingAdjustments() {
  // Note: no object registers an adjustment until scroll anchoring exists; nothing to flush.
}

void FrameView::DeliverSizeObservations() {
  ResizeObserverRegistry* registry = document_->resize_observer_registry();
  if (registry == nullptr) return;
  // Each pass takes the changed observations deeper than the last pass's shallowest one, so the
  // passes end; a callback's changes to shallower targets wait for the next frame.
  uint64_t depth = 0;
  for (;;) {
    // Note: layout does not tell observations of a box's new size; each pass compares the sizes
    // of the observed targets with what was last reported instead.
    registry->NoteSizeChanges();
    depth = registry->Gather(depth);
    if (depth == kResizeObserverDepthBottom) break;
    registry->Deliver();
    UpdateStyleAndLayoutForTree();
  }
  if (!registry->HasSkipped()) return;
  registry->ClearObservations();
  RefString text;
  MakeRefString(&text, ResizeObserverRegistry::kLoopErrorMessage);
  (void)AddWindowScriptMessage(document_, kConsoleError, text,
                               CaptureSourceLocation(document_).get());
  // The skipped observations are reported in the next frame.
  ScheduleVisualUpdate();
}

void FrameView::ComputeIntersectionObservations() {
  // Layout is up to date here: the size observers' callbacks ran and their changes were laid out.
  if (DocumentIntersectionTracker* tracker = document_->intersection_tracker()) {
    tracker->ComputeTrackedObservations();
  }
}

void FrameView::UpdateLayerTreeForView() {
  // The compositor record does nothing until layers exist.
}

void FrameView::FlushScrollDeltasForTree() {
  // Each view repaints what its scrolls since the last update moved.
  ForEachViewInSubtree([](FrameView& view) { view.FlushPendingScrollDelta(); });
}

void FrameView::InvalidatePaintForTree() {
  ForEachViewInSubtree([](FrameView& view) {
    Document* document = view.document_;
    KILN_CHECK(document != nullptr && view.layout_tree_ != nullptr,
               "paint invalidation needs a document and its layout root");
    // A document invalidated already is left; its children are still visited.
    if (document->lifecycle_state() == kLifecyclePaintInvalidationClean) return;
    document->SetLifecycleState(kLifecyclePaintInvalidationRunning);
    view.last_paint_invalidation_ = view.layout_tree_->InvalidatePaint();
    document->SetLifecycleState(kLifecyclePaintInvalidationClean);
  });
}

void FrameView::EnsurePaintListBuilder() {
  if (paint_controller_ != nullptr) return;
  paint_controller_ =
      std::make_unique<PaintListBuilder>(FrameRuntimeSwitches::Current().paint_artifact_mode);
}

void FrameView::RunPrePaint() {
  EnsurePaintListBuilder();
  ForEachViewInSubtree([](FrameView& view) { view.MarkPrePaintStep(); });
}

void FrameView::MarkPrePaintStep() {
  document_->SetLifecycleState(kLifecyclePrePaintRunning);
  document_->SetLifecycleState(kLifecyclePrePaintClean);
}

void FrameView::RunPaint() {
  const double start = StyleTimingNow();
  ForEachViewInSubtree(
      [](FrameView& view) { view.document_->SetLifecycleState(kLifecyclePaintRunning); });
  // Painting is whole-view: each view records its document again into its own list.
  ForEachViewInSubtree([](FrameView& view) { view.FinishPaintStep(); });
  ForEachViewInSubtree(
      [](FrameView& view) { view.document_->SetLifecycleState(kLifecyclePaintClean); });
  RecordPhaseTime(TimedStep::kPaint, start);
}

void FrameView::FinishPaintStep() {
  EnsurePaintListBuilder();
  paint_controller_->CommitDisplayList(PaintWithContext());
  // The view's root layer is what the view painted.
  LayoutCompositor::DidPaintView(*this);
  RecordPaintTimings(*paint_controller_);
}

void FrameView::RecordPaintTimings(const PaintListBuilder& controller) {
  // Every paint of the view draws its document whole, so a committed list is a first paint.
  // Note: the first text and first image paints are told once the paint controller records what
  // kinds of content it drew.
  if (controller.display_list() == nullptr) return;
  if (PaintTimingRecord* timing = PaintTimingRecord::From(*document_)) {
    if (timing->first_paint() == 0) timing->MarkFirstPaint(StyleTimingNow());
  }
}

void FrameView::NotifySelectionBounds() {
  if (!FrameRuntimeSwitches::Current().selection_bounds || page_client_ == nullptr) return;
  // Note: there is no focused frame with a selection yet, so the local root's selection is
  // reported cleared.
  page_client_->SelectionCleared(frame_->LocalRoot());
}

}  // namespace engine
