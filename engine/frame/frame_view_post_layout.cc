// FrameView: the work after a layout (the post-layout steps and the viewport's resize notice) and
// the embedded parts whose geometry follows layout.

#include <functional>
#include <vector>

#include "base/check/check.h"
#include "base/trace/trace_scope.h"
#include "engine/css/cssom/font_face_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_parts.h"
#include "engine/frame/frame_view_services.h"
#include "engine/frame/in_process_frame.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

// Whether the view's document has a layout root to work after (a tree standing in for the
// document's counts).
bool HasLayoutRoot(const FrameView& view) {
  return view.layout_tree() != nullptr && view.layout_tree()->Root() != nullptr;
}

}  // namespace

LayoutView* FrameView::LayoutRootView() const {
  return layout_tree_ == &document_layout_tree_ ? DocumentLayoutView() : nullptr;
}

float FrameView::LayoutRootZoom() const {
  LayoutView* root = LayoutRootView();
  return root != nullptr && root->style() != nullptr ? root->style()->EffectiveZoom() : 1.0f;
}

void FrameView::SchedulePostLayoutTasks() {
  // Waiting for their timer already: they run once, for every layout before it fires.
  if (post_layout_timer_.IsActive()) return;
  const bool were_running = in_post_layout_tasks_;
  if (!were_running) {
    in_post_layout_tasks_ = true;
    PerformPostLayoutTasks();
    in_post_layout_tasks_ = false;
  }
  // A layout inside the tasks asked for them again.
  if (post_layout_timer_.IsActive()) return;
  const bool needs_layout = NeedsLayout();
  if (!needs_layout && !were_running) return;
  // Note: a layout run from inside post-layout tasks gets its own tasks from the timer, so that
  // they never nest.
  post_layout_timer_.Start(KILN_FROM_HERE);
  if (needs_layout) UpdateLayoutIfNeeded();
}

void FrameView::PerformPostLayoutTasks() {
  KILN_TRACE_SCOPE(kLayoutTraceCategory, "FrameView::PerformPostLayoutTasks");
  post_layout_timer_.Stop();
  FrameViewServices& services = FrameViewServices::Current();
  // The selection's caret and ranges were placed by the layout before.
  services.SelectionDidLayout(*this);
  // Font loads that waited for a layout to settle may report now.
  if (FontFaceSet* fonts = FontFaceSet::FromIfExists(*document_)) fonts->DidLayout();
  // What lies under the mouse may have moved.
  services.ScheduleCursorRefresh(*frame_->LocalRoot());
  UpdateEmbeddedGeometries();
  if (HasLayoutRoot(*this)) {
    if (!widget_update_timer_.IsActive() && widget_updates_.size() != 0) {
      widget_update_timer_.Start(KILN_FROM_HERE);
    }
    services.MarkLayersAfterLayout(*this);
    ScrollToFragmentAnchor();
    NotifyViewportSizeChange();
  }
  // Taken first: a task may post the tasks of the next layout.
  std::vector<std::function<void()>> tasks;
  tasks.swap(post_layout_tasks_);
  for (std::function<void()>& task : tasks) task();
}

bool FrameView::ViewportChangedSinceLayout() const {
  return layout_size_ != size_at_last_layout_ || LayoutRootZoom() != zoom_at_last_layout_;
}

void FrameView::NotifyViewportSizeChange() {
  if (!HasLayoutRoot(*this) || frame_->printing_state() == 1 || !ViewportChangedSinceLayout()) {
    return;
  }
  size_at_last_layout_ = layout_size_;
  zoom_at_last_layout_ = LayoutRootZoom();
  // Note: the media features and the viewport-unit styles heard of the new size when the layout
  // size changed (LayoutSizeChanged); what is left is the window's resize event, queued once per
  // animation frame.
  // FIXME: the scaled viewport's own resize notice and the main frame's report to inspection
  // come with the scaled viewport.
  // Note: the frame that dispatches it is asked for already: the new layout size scheduled the
  // relayout that led here, and that asked the page client for a frame.
  document_->EnqueueResizeEvent();
}

void FrameView::UpdateEmbeddedGeometries() {
  // Copied: a part's update may add parts or remove them.
  std::vector<EmbeddedPart*> parts;
  parts.reserve(embedded_parts_.size());
  embedded_parts_.ForEach([&](auto& bucket) { parts.push_back(bucket.key); });
  for (EmbeddedPart* part : parts) {
    if (!HasLayoutRoot(*this)) return;
    // Note: the view keeps no reference on its parts: one removed meanwhile may be gone, so only
    // the parts still registered are visited.
    if (!embedded_parts_.Contains(part)) continue;
    FrameView* child = part->ShownFrameView();
    if (child == nullptr) {
      part->UpdateGeometry();
      continue;
    }
    const bool was_clean = !child->NeedsLayout();
    part->UpdateGeometry();
    // A view that was clean is laid out again by its part when its size changes.
    if (was_clean && embedded_parts_.Contains(part) && part->ShownFrameView() == child &&
        !child->ShouldThrottleRendering()) {
      KILN_DCHECK(!child->NeedsLayout(), "an embedded view is clean after its geometry update");
    }
  }
}

void FrameView::AddEmbeddedPart(EmbeddedPart* part) {
  (void)PointerHashSetInsert(embedded_parts_, part);
}

void FrameView::RemoveEmbeddedPart(EmbeddedPart* part) {
  (void)PointerHashSetRemove(embedded_parts_, part);
}

bool FrameView::HasEmbeddedPart(EmbeddedPart* part) const { return embedded_parts_.Contains(part); }

void FrameView::OnScrollEndTimer() {
  if (HasLayoutRoot(*this)) FrameViewServices::Current().DidFinishScrolling(*this);
}

}  // namespace engine
