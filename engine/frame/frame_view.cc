// FrameView: construction, the lifecycle driver and the layout pass. The phases after layout are
// in frame_view_phases.cc.

#include "engine/frame/frame_view.h"

#include <algorithm>
#include <limits>

#include "base/check/check.h"
#include "base/trace/traced_value.h"
#include "engine/css/cssom/font_face_set.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/rules/style_timing_record.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/box_scrollbars.h"
#include "engine/frame/frame_auto_sizer.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/layout_compositor.h"
#include "engine/frame/page.h"
#include "engine/frame/root_frame_viewport.h"
#include "engine/html/console/violation_probes.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

// Layout entries in progress on this thread (UpdateLayoutIfNeeded and RunLayout each count).
thread_local int32_t g_layout_counter = 0;

// A pixel length in 1/64 px, saturated at the ends of the 32-bit range.
int32_t ToSubpixel(int32_t pixels) {
  constexpr int64_t kLimit = int64_t{1} << 25;
  if (pixels >= kLimit) return std::numeric_limits<int32_t>::max();
  if (pixels < -kLimit) return std::numeric_limits<int32_t>::min();
  return pixels * 64;
}

// Raises a counter for a scope and lowers it on every path out.
class CounterScope {
 public:
  explicit CounterScope(int32_t& counter) : counter_(counter) { ++counter_; }
  ~CounterScope() { --counter_; }
  CounterScope(const CounterScope&) = delete;
  CounterScope& operator=(const CounterScope&) = delete;

 private:
  int32_t& counter_;
};

}  // namespace

FrameRuntimeSwitches& FrameRuntimeSwitches::Current() {
  static FrameRuntimeSwitches switches;
  return switches;
}

FrameView::FrameView(InProcessFrame* frame, Document* document)
    : frame_(frame), document_(document) {
  KILN_CHECK(frame != nullptr && document != nullptr, "a view shows a frame's document");
  // Boxes that gain room for scrollbars get their set as layout finds it.
  InstallBoxScrollbarsHook();
  frame_->set_view(this);
  // The strip at the top tells the frame's page of its changes.
  top_bar_.set_page(frame_->page());
  ResetState();
  // An owner that turns scrolling off leaves the view without scrollbars for good.
  if (FrameOwner* owner = frame_->owner(); owner != nullptr && owner->ScrollingMode() == 1) {
    can_have_scrollbars_ = false;
    SetScrollbarModes(1, 1);
  }
}

std::unique_ptr<FrameView> FrameView::Create(InProcessFrame* frame) {
  auto view = std::make_unique<FrameView>(frame, frame->document());
  view->Show();
  return view;
}

std::unique_ptr<FrameView> FrameView::Create(InProcessFrame* frame, ViewSize size) {
  auto view = std::make_unique<FrameView>(frame, frame->document());
  // The frame rectangle takes the size; the layout size follows only when it differs.
  view->widget_.size = size;
  if (view->layout_size_ != size) {
    view->layout_size_ = size;
    view->LayoutSizeChanged();
  }
  view->Show();
  return view;
}

void FrameView::ResetState() {
  full_layout_scheduled_ = false;
  layout_scheduling_allowed_ = true;
  in_post_layout_tasks_ = false;
  layout_count_ = 0;
  nested_layout_depth_ = 0;
  post_layout_tasks_.clear();
  size_at_last_layout_ = {};
  first_layout_pending_ = true;
  zoom_at_last_layout_ = 1.0f;
  post_layout_timer_.Stop();
  widget_update_timer_.Stop();
  subtree_roots_.Reset();
  deferred_roots_.Reset();
  // A child frame's view may be held back until its document may render (EndForcedThrottling).
  if (FrameRuntimeSwitches::Current().subframe_throttling) {
    forced_throttling_ = frame_->Parent() != nullptr;
  }
}

void FrameView::Dispose() {
  KILN_CHECK(document_->lifecycle_state() != kLifecycleLayoutRunning,
             "a view is not disposed while its document is in layout");
  disposed_ = true;
  auto_size_ = nullptr;
  post_layout_tasks_.clear();
  post_layout_timer_.Stop();
  scroll_end_timer_.Stop();
  // The scrollbars go with the document (horizontal first), and the corner between them.
  scrollbars_.DestroyAll();
  has_scroll_corner_ = false;
  // An owner element embedding this view forgets it; one that moved on to another view keeps it.
  FrameOwner* owner = frame_->owner();
  if (owner != nullptr && owner->IsElement() && owner->EmbeddedContentView() == this) {
    owner->SetEmbeddedContentView(nullptr);
  }
}

void FrameView::SetCanHaveScrollbars(bool value) {
  can_have_scrollbars_ = value;
  if (!value) return SetScrollbarModes(1, 1);
  SetScrollbarModes(horizontal_scrollbar_mode_ == 1 ? 0 : horizontal_scrollbar_mode_,
                    vertical_scrollbar_mode_ == 1 ? 0 : vertical_scrollbar_mode_);
}

void FrameView::UpdateScrollbarMode(int32_t scrolling_mode) {
  SetCanHaveScrollbars(scrolling_mode != 1);
  // The document is laid out again under its new modes.
  SetNeedsLayoutOnLayoutRoot();
}

FrameView::~FrameView() {
  *alive_ = false;
  LayoutCompositor::ForgetView(this);
  // Work recorded for the view while view updates were suspended goes with it.
  ForgetPendingViewWork(this);
  // The page's root scroller must not name the root viewport that goes with this view.
  if (own_root_frame_viewport_ != nullptr && frame_->page() != nullptr) {
    frame_->page()->ClearRootScrollerRecordFor(&own_root_frame_viewport_->root());
  }
  // Views are owned apart from their parents: neither keeps a link to the other once one goes.
  for (FrameView* child : std::vector<FrameView*>(child_views_))
    child->widget_.parent_view = nullptr;
  registered_objects_.ForEach([](auto& bucket) { bucket.key->registered_view_ = nullptr; });
  if (widget_.parent_view != nullptr) widget_.parent_view->RemoveChildView(this);
  if (font_link_ != nullptr) font_link_->client = nullptr;
  if (frame_->view() == this) frame_->set_view(nullptr);
}

int32_t FrameView::LayoutCounter() { return g_layout_counter; }

// Geometry. ------------------------------------------------------------------------------------

void FrameView::Resize(ViewSize size) {
  SetFrameRect({widget_.x, widget_.y, size.width, size.height});
}

void FrameView::SetLayoutSize(ViewSize size) {
  if (size == layout_size_) return;
  layout_size_ = size;
  LayoutSizeChanged();
}

void FrameView::LayoutSizeChanged() {
  ++layout_size_change_count_;
  // Media queries of the document's sheets and its media query lists that read the viewport may
  // answer otherwise now.
  if (document_ != nullptr) document_->MediaQueryAffectingValueChanged();
  // Styles with viewport units convert against the new size.
  if (document_ != nullptr) document_->ViewportDependentStylesChanged();
  // Note: no scrollbars, so the contents-resized notification of the scrolling part has nothing
  // to update.
  SetNeedsLayoutOnLayoutRoot();
}

ViewSize FrameView::VisibleContentSize() const {
  ViewSize visible = layout_size_;
  // Overlay scrollbars float over the contents; the others take their thickness from them.
  if (Scrollbar* bar = VerticalScrollbar(); bar != nullptr && !bar->IsOverlayScrollbar()) {
    visible.width = std::max(0, visible.width - bar->Thickness());
  }
  if (Scrollbar* bar = HorizontalScrollbar(); bar != nullptr && !bar->IsOverlayScrollbar()) {
    visible.height = std::max(0, visible.height - bar->Thickness());
  }
  visible.height -= static_cast<int32_t>(top_bar_.LayoutHeight());
  return visible;
}

// The frame tree. --------------------------------------------------------------------------------

FrameView* FrameView::LocalRootView() {
  InProcessFrame* root = frame_;
  while (root->parent() != nullptr && root->parent()->view() != nullptr) root = root->parent();
  return root->view() != nullptr ? root->view() : this;
}

std::vector<FrameView*> FrameView::LocalChildViews() const {
  std::vector<FrameView*> views;
  for (InProcessFrame* child = frame_->first_child(); child != nullptr;
       child = child->next_sibling()) {
    if (child->view() != nullptr) views.push_back(child->view());
  }
  return views;
}

bool FrameView::DocumentActive() const {
  return IsActiveLifecycleState(document_->lifecycle_state());
}

bool FrameView::LateInvalidationRefused() const {
  return !late_invalidation_allowed_ && document_->lifecycle_state() > kLifecycleLayoutPassDone;
}

// The lifecycle driver. --------------------------------------------------------------------------

void FrameView::UpdateLifecycleToState(int32_t target) {
  // An update already runs on this view: it reaches the target it was asked for.
  if (lifecycle_target_ != 0) return;
  if (!DocumentActive()) return;
  lifecycle_target_ = target;
  if (ShouldThrottleRendering()) {
    if (lifecycle_target_ > kLifecycleCompositingClean) {
      lifecycle_target_ = kLifecycleCompositingClean;
    }
  } else {
    // Note: print mode never turns on without a print context, and there is no print setup to
    // end.
    UpdateStyleAndLayoutTimed();
    if (lifecycle_target_ != kLifecycleLayoutClean) {
      ForEachViewInSubtree([](FrameView& view) { view.FlushPendingAdjustments(); });
      // The scrollbars of the boxes that scroll their overflow follow the layout and scrolls.
      ForEachViewInSubtree([](FrameView& view) {
        if (view.document() != nullptr && view.document()->layout_view() != nullptr) {
          UpdateBoxScrollbarsOf(*view.document());
        }
      });
      if (lifecycle_target_ == kLifecyclePaintClean) {
        ForEachViewInSubtree([](FrameView& view) { view.DeliverSizeObservations(); });
        ForEachViewInSubtree([](FrameView& view) {
          if (view.DocumentActive()) view.ComputeIntersectionObservations();
        });
      }
      if (layout_tree_ != nullptr) {
        ForEachViewInSubtree([](FrameView& view) { view.late_invalidation_allowed_ = false; });
        const FrameRuntimeSwitches& switches = FrameRuntimeSwitches::Current();
        bool artifact_or_print = switches.paint_artifact_mode || switches.print_mode;
        // Without artifact or print mode the compositor updates its own state; its record here
        // does nothing.
        if (artifact_or_print) {
          ForEachViewInSubtree([](FrameView& view) { view.UpdateLayerTreeForView(); });
        }
        FlushScrollDeltasForTree();
        if (lifecycle_target_ >= kLifecyclePrePaintClean) {
          if (!switches.property_tree_mode && !switches.paint_artifact_mode) {
            RecordUpdatePhaseTimes();
          }
          if (page_client_ != nullptr) page_client_->DidUpdateLayers(LocalRootView()->frame());
          NotifySelectionBounds();
          RunPrePaint();
        }
        if (lifecycle_target_ == kLifecyclePaintClean) RunPaint();
        ForEachViewInSubtree([](FrameView& view) { view.late_invalidation_allowed_ = true; });
      }
    }
  }
  // The post-lifecycle step, over every view of the tree, throttled or not. Note: the
  // observers of the rest of the frame view and the document's end-of-update work come with the
  // parts that listen to it.
  UpdateThrottlingForLifecycle(lifecycle_target_);
  lifecycle_target_ = 0;
}

void FrameView::RunFullLifecycle() {
  LocalRootView()->UpdateLifecycleToState(kLifecyclePaintClean);
}

void FrameView::RunLifecycleToPrePaint() {
  LocalRootView()->UpdateLifecycleToState(kLifecyclePrePaintClean);
}

void FrameView::RunLifecycleToCompositing() {
  const FrameRuntimeSwitches& switches = FrameRuntimeSwitches::Current();
  LocalRootView()->UpdateLifecycleToState(switches.paint_artifact_mode || switches.print_mode
                                              ? kLifecyclePrePaintClean
                                              : kLifecycleCompositingClean);
}

void FrameView::ScheduleVisualUpdate() {
  FrameView* root = LocalRootView();
  // A running update that reaches paint invalidation or later reaches this document too.
  if (root->lifecycle_target_ >= kLifecyclePaintInvalidationClean &&
      document_->lifecycle_state() < kLifecyclePrePaintClean) {
    return;
  }
  if (root->ShouldThrottleRendering()) return;
  if (page_client_ != nullptr) page_client_->ScheduleVisualUpdate(root);
}

void FrameView::BeginLifecycleUpdates() {
  lifecycle_updates_begun_ = true;
  EndForcedThrottling();
  ScheduleVisualUpdate();
}

void FrameView::RequestVisualUpdate() {
  if (!ShouldThrottleRendering() && page_client_ != nullptr) {
    page_client_->ScheduleVisualUpdate(this);
  }
}

void FrameView::UpdateStyleAndLayoutTimed() {
  const double start = StyleTimingNow();
  UpdateStyleAndLayoutForTree();
  RecordPhaseTime(TimedStep::kStyleAndLayout, start);
}

void FrameView::UpdateStyleAndLayoutForTree() {
  if (ShouldThrottleRendering() || !DocumentActive()) return;
  document_->RunStyleUpdate();
  KILN_CHECK(!ShouldThrottleRendering(), "the style update throttled the view");
  KILN_CHECK(DocumentActive(), "the style update left the document inactive");
  KILN_CHECK(nested_layout_depth_ == 0, "a style-and-layout step ran inside a layout");
  if (NeedsLayout()) UpdateLayoutIfNeeded();
  RefreshOverflowAfterStyleChange();
  for (size_t i = 0; i < update_observers_.size(); ++i) update_observers_[i]();
  for (FrameView* child : LocalChildViews()) child->UpdateStyleAndLayoutForTree();
  if (document_->lifecycle_state() < kLifecycleLayoutClean) {
    document_->SetLifecycleState(kLifecycleLayoutClean);
  }
  if (FrameSelectionHooks* selection = frame_ != nullptr ? frame_->selection() : nullptr) {
    selection->DidLayout();
  }
  // Note: the spell-check scheduler catches up here once it exists.
}

// The layout pass. -------------------------------------------------------------------------------

bool FrameView::NeedsLayout() const {
  return full_layout_scheduled_ || (layout_tree_ != nullptr && layout_tree_->RootNeedsLayout()) ||
         !subtree_roots_.IsEmpty();
}

void FrameView::UpdateLayoutIfNeeded() {
  CounterScope entry(g_layout_counter);
  // Layout asked for from inside layout: the running one covers it.
  if (document_->lifecycle_state() == kLifecycleLayoutRunning) return;
  if (ShouldThrottleRendering() || !DocumentActive()) return;
  // A layout asked for while a pass settles its scrollbars (their room changed) hands the
  // lifecycle back where that pass left it, so the pass may lay out again for a later change.
  const bool inside_pass = document_->lifecycle_state() == kLifecycleLayoutPassDone;
  // A long layout is reported to the tree's violation monitor at the end of the task.
  ScopedLayoutTiming violation_timing(frame_ != nullptr ? frame_->violation_monitor() : nullptr);
  // An auto-sized view takes its size from the document before it is laid out at that size.
  ApplyAutoSize();
  if (!DocumentActive()) return;
  full_layout_scheduled_ = false;
  UpdateStyleBeforeLayout();
  bool scheduling_allowed = layout_scheduling_allowed_;
  layout_scheduling_allowed_ = false;
  ++nested_layout_depth_;
  bool root_dirty = layout_tree_ != nullptr && layout_tree_->RootNeedsLayout();
  if (root_dirty)
    subtree_roots_.ClearAndMarkContainingBlocksForLayout(
        *layout_tree_);  // a full layout covers the subtree roots
  if (!root_dirty && !SubtreeRootsAreLayoutRoots())
    subtree_roots_.ClearAndMarkContainingBlocksForLayout(*layout_tree_);
  if (layout_tree_ != nullptr) {
    bool subtree_only = !subtree_roots_.IsEmpty();
    const bool was_first_layout = first_layout_pending_;
    if (!subtree_only) {
      // The scrollbar modes for this layout, and the scrollbars they leave, decide the room
      // the contents are laid out in.
      ApplyScrollbarModesForLayout();
      UpdateScrollbarsIfNeeded();
    }
    layout_tree_->PrepareForLayout();
    if (!subtree_only) {
      subtree_roots_.ClearAndMarkContainingBlocksForLayout(*layout_tree_);
      if (first_layout_pending_) {
        size_at_last_layout_ = layout_size_;
        first_layout_pending_ = false;
        zoom_at_last_layout_ = LayoutRootZoom();
      }
      ViewSize visible = VisibleContentSize();
      last_layout_viewport_size_ = {ToSubpixel(visible.width), ToSubpixel(visible.height)};
    }
    {
      // Text finds the document's own font faces before the installed fonts.
      runtime_base::ScopedDocumentFontSource fonts(FontSelectorForLayout());
      RunLayout(subtree_only);
    }
    // The contents size the layout left decides the scrollbars (which may lay out again). The
    // first layout's trial scrollbar is kept only when the contents need it.
    if (!subtree_only && frame_->printing_state() != 1) {
      AdjustViewSize();
      if (was_first_layout && LayoutRootView() != nullptr) UpdateScrollbars();
    }
    layout_scheduling_allowed_ = scheduling_allowed;
    layout_finished_ = true;
    layout_tree_->DidFinishLayout();
    ++layout_count_;
    // Boxes with app regions may have moved.
    LayoutView* regions_view = DocumentLayoutView();
    if (regions_view != nullptr && regions_view->has_annotated_regions()) {
      regions_view->SetAnnotatedRegionsDirty(true);
    }
    UpdateAnnotatedRegions();
    SchedulePostLayoutTasks();
    --nested_layout_depth_;
    if (nested_layout_depth_ == 0) document_->DidLayout();
  } else {
    layout_scheduling_allowed_ = scheduling_allowed;
    --nested_layout_depth_;
  }
  document_->SetLifecycleState(inside_pass ? kLifecycleLayoutPassDone : kLifecycleLayoutClean);
}

void FrameView::RefreshOverflowAfterStyleChange() {
  if (layout_tree_ == nullptr || nested_layout_depth_ != 0) return;
  if (document_->lifecycle_state() == kLifecycleLayoutRunning) return;
  if (ShouldThrottleRendering() || !DocumentActive()) return;
  if (!layout_tree_->RefreshOverflowAfterStyleChange()) return;
  ++overflow_refresh_count_;
  // The document's overflow may reach further, or less far: the contents size follows.
  if (frame_->printing_state() != 1) AdjustViewSize();
}

void FrameView::UpdateStyleBeforeLayout() {
  document_->SetLifecycleState(kLifecyclePreLayoutStyleRunning);
  bool scheduling_allowed = layout_scheduling_allowed_;
  layout_scheduling_allowed_ = false;
  // Post-layout tasks still waiting for their timer belong to the layout before this one.
  if (nested_layout_depth_ == 0 && !in_post_layout_tasks_ && post_layout_timer_.IsActive()) {
    in_post_layout_tasks_ = true;
    PerformPostLayoutTasks();
    in_post_layout_tasks_ = false;
  }
  // Note: the viewport-dependent style invalidation follows once media queries read the view;
  // the layout size and zoom are recorded by the first layout.
  document_->RunStyleUpdate();
  document_->SetLifecycleState(kLifecycleStyleClean);
  layout_scheduling_allowed_ = scheduling_allowed;
}

void FrameView::RunLayout(bool subtree_only) {
  LayoutTraceEvents trace(*this);
  BeginLayoutStatistics();
  CounterScope entry(g_layout_counter);
  if (subtree_only && !deferred_roots_.IsEmpty()) QueueDeferredRoots();
  document_->SetLifecycleState(kLifecycleLayoutRunning);
  if (subtree_only) {
    // Copied: laying out a root must not see the list change under it.
    std::vector<LayoutNode*> roots = subtree_roots_.OrderedRoots(*layout_tree_);
    if (layout_statistics_ != nullptr) {
      layout_statistics_->total_roots += static_cast<int32_t>(roots.size());
    }
    for (LayoutNode* root : roots) {
      if (layout_tree_->NodeNeedsLayout(root)) LayoutSubtreeRoot(root);
    }
    subtree_roots_.Reset();
  } else {
    if (!deferred_roots_.IsEmpty()) {
      if (!FrameRuntimeSwitches::Current().deferred_roots_in_tree_layout) LayoutDeferredRoots();
      // The tree's layout reaches every root left.
      deferred_roots_.ClearAndMarkContainingBlocksForLayout(*layout_tree_);
    }
    KILN_CHECK(document_->lifecycle_state() == kLifecycleLayoutRunning,
               "the layout tree is laid out only while layout runs");
    layout_tree_->LayoutRoot();
  }
  document_->SetLifecycleState(kLifecycleLayoutPassDone);
}

void FrameView::LayoutSubtreeRoot(LayoutNode* node) {
  KILN_CHECK(document_->lifecycle_state() == kLifecycleLayoutRunning,
             "the layout tree is laid out only while layout runs");
  layout_tree_->LayoutSubtree(node);
}

void FrameView::QueueDeferredRoots() {
  // Copied: the list is emptied below.
  std::vector<LayoutNode*> roots = deferred_roots_.OrderedRoots(*layout_tree_);
  for (LayoutNode* root : roots) {
    if (DeferredRootNeedsEarlyLayout(root)) {
      subtree_roots_.AddRoot(root);
    } else {
      // Left to a later layout of the whole tree, which its marked chain leads to it.
      layout_tree_->MarkContainingChainForLayout(root);
    }
  }
  // The roots are weak links into the layout tree: none is kept past the layout that read them.
  deferred_roots_.Reset();
}

void FrameView::LayoutDeferredRoots() {
  std::vector<LayoutNode*> roots = deferred_roots_.OrderedRoots(*layout_tree_);
  for (LayoutNode* root : roots) {
    if (DeferredRootNeedsEarlyLayout(root)) {
      LayoutSubtreeRoot(root);
    } else {
      // The tree's layout, which follows, reaches it through its marked chain.
      layout_tree_->MarkContainingChainForLayout(root);
    }
  }
  deferred_roots_.Reset();
}

bool FrameView::DeferredRootNeedsEarlyLayout(LayoutNode* node) {
  if (node == nullptr || !layout_tree_->NodeNeedsLayout(node)) return false;
  if (node->IsOutOfFlowPositioned()) return false;
  // Without a style (or a box's geometry) there is no height to follow the content.
  if (node->style() == nullptr || !node->IsBox()) return false;
  switch (static_cast<BoxLayoutNode*>(node)->StyleLogicalHeight().type()) {
    case runtime_base::LengthType::kAuto:
    case runtime_base::LengthType::kMinContent:
    case runtime_base::LengthType::kMaxContent:
    case runtime_base::LengthType::kFillAvailable:
    case runtime_base::LengthType::kFitContent:
      break;
    default:
      return false;  // a height of its own: the content does not size it
  }
  if (IsKind22(node)) return false;  // a grid container sizes itself from its tracks
  PrepareDeferredRoot(node);
  return true;
}

void FrameView::PrepareDeferredRoot(LayoutNode* node) {
  // The containing block's list of descendants whose layout hangs on it (positioned and
  // percentage-height descendants) is kept by positioned layout, which a later change builds;
  // until then no container keeps one, so there is nothing to update or mark.
  (void)node;
}

void FrameView::ScheduleRelayout() {
  if (!layout_scheduling_allowed_ || LateInvalidationRefused() || !NeedsLayout() ||
      !DocumentActive()) {
    return;
  }
  if (LayoutInvalidationTraced()) {
    EmitTraceEventWithValue("ScheduleRelayout",
                            BuildLayoutInvalidationTraceArgs(nullptr, "relayout scheduled"));
  }
  // The whole tree is laid out: the subtree roots are reached through their marked chains.
  if (layout_tree_ != nullptr) {
    subtree_roots_.ClearAndMarkContainingBlocksForLayout(*layout_tree_);
  } else {
    subtree_roots_.Reset();
  }
  if (full_layout_scheduled_) return;
  full_layout_scheduled_ = true;
  RequestVisualUpdate();
}

void FrameView::ScheduleSubtreeRelayout(LayoutNode* node) {
  if (LateInvalidationRefused() || !DocumentActive() || layout_tree_ == nullptr) return;
  // A dirty root lays out everything: marking the node's chain leads that layout to it.
  if (layout_tree_->RootNeedsLayout()) {
    layout_tree_->MarkContainingChainForLayout(node);
    return;
  }
  if (node == layout_tree_->Root()) {
    subtree_roots_.ClearAndMarkContainingBlocksForLayout(*layout_tree_);
  } else {
    subtree_roots_.AddRoot(node);
  }
  if (layout_scheduling_allowed_) {
    full_layout_scheduled_ = true;
    RequestVisualUpdate();
    if (document_->lifecycle_state() > kLifecycleStyleClean) {
      document_->SetLifecycleState(kLifecycleStyleClean);
    }
  }
  if (LayoutInvalidationTraced()) {
    EmitTraceEventWithValue("ScheduleSubtreeRelayout",
                            BuildLayoutInvalidationTraceArgs(node, "subtree relayout scheduled"));
  }
}

void FrameView::SetNeedsLayoutOnLayoutRoot() {
  if (layout_tree_ == nullptr || LateInvalidationRefused()) return;
  // The root has no container: marking it schedules the view's relayout. Its first marking is
  // traced by the marking itself (TraceLayoutNodeInvalidation).
  if (!layout_tree_->MarkRootNeedsLayout()) return;
  ScheduleRelayout();
}

DocumentFontSelector* FrameView::FontSelectorForLayout() {
  if (document_->style_engine() == nullptr) return nullptr;
  DocumentFontSelector* selector = document_->style_engine()->EnsureFontSelector();
  if (font_link_ == nullptr) {
    font_link_ = std::make_shared<FontSelectorClientLink>();
    font_link_->client = &font_client_;
    selector->RegisterClient(font_link_);
  }
  return selector;
}

void FrameView::FontsChanged() {
  if (layout_tree_ == nullptr || layout_tree_->Root() == nullptr || LateInvalidationRefused()) {
    return;
  }
  // Every node measured its text with the fonts of before.
  LayoutNode* root = layout_tree_->Root();
  for (runtime_base::LayoutNodeBase* node = root; node != nullptr;
       node = node->NextInPreOrder(root)) {
    static_cast<LayoutNode*>(node)->MarkNeedsLayout(layout_reason::kFontsChanged);
  }
  ScheduleRelayout();
}

LayoutView* FrameView::DocumentLayoutView() const {
  LayoutNode* view = document_->layout_view();
  return view != nullptr && view->IsOfKind(kLayoutKindView) ? static_cast<LayoutView*>(view)
                                                            : nullptr;
}

void FrameView::UpdateAnnotatedRegions() {
  LayoutView* regions_view = DocumentLayoutView();
  if (regions_view == nullptr || !regions_view->annotated_regions_dirty()) return;
  std::vector<AnnotatedRegion> regions;
  Element* root_element = document_->documentElement();
  LayoutNode* root = root_element != nullptr ? root_element->GetLayoutNode() : nullptr;
  for (LayoutNode* node = root; node != nullptr; node = node->NextInPreOrder(root)) {
    if (node->style() == nullptr) continue;
    const AppRegion region = AppRegionOf(*node->style());
    if (region == AppRegion::kNone) continue;
    gfx2d::IntRect bounds;
    if (!AbsoluteBoundingBoxRect(*node, &bounds)) continue;
    regions.push_back({bounds, region == AppRegion::kDrag});
  }
  if (regions == annotated_regions_) return;
  annotated_regions_ = std::move(regions);
  regions_view->SetAnnotatedRegionsDirty(false);
  if (page_client_ != nullptr) page_client_->AnnotatedRegionsChanged(frame_);
}

}  // namespace engine
