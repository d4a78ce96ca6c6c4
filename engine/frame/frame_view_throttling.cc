// FrameView: showing and hiding a view, whether its rendering is throttled, the end of a
// lifecycle update over the frame tree, and the walk over the views that are not throttled.

#include <stdint.h>

#include <vector>

#include "base/trace/trace_scope.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/observers/intersection_observer.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_layer_hooks.h"
#include "engine/frame/frame_view_services.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

constexpr char kThrottlingTraceCategory[] = "kiln.frame";

// The visibility levels the view records (Document::RecordDeferredLoadReason): a frame in sight,
// and one without a parent view whose owner shows no box.
constexpr int32_t kVisibilityLevelInSight = 5;
constexpr int32_t kVisibilityLevelNoParent = 6;
// A level that stops the walk below a parent: the parent was made and never came near sight.
constexpr int32_t kVisibilityLevelMadeOnly = 1;
// How many parent heights below sight a frame may lie and still be recorded.
constexpr int32_t kMostScreensAway = 3;
// What the frame's loader reached: 2 once it committed a load after its first document.
constexpr int32_t kLoaderCommittedRealLoad = 2;

FrameViewLayerHooks* g_installed_layer_hooks = nullptr;

int32_t LoaderStateOf(InProcessFrame* frame) {
  return frame->loader().showing_initial_empty_document ? 1 : kLoaderCommittedRealLoad;
}

// The node's paint properties are built again, and the paint walk is led to it.
void MarkForPaintPropertyUpdate(LayoutNode* node) {
  if (node == nullptr) return;
  node->SetPaintPropertiesNeedUpdate();
  node->MarkForPaintCheck();
}

bool PaintPropertySwitchOn() {
  const FrameRuntimeSwitches& switches = FrameRuntimeSwitches::Current();
  return switches.paint_artifact_mode || switches.property_tree_mode;
}

// Whether the page's layer record exists (made first when the settings allow it).
void FlagPageLayerRecord(FrameView& view) {
  if (view.PageLayerRecord()) FrameViewLayerHooks::Current().MarkLayerRecordForUpdate(view);
}

// The compositor record of the view's layout root hears that the view's visibility changed.
void NotifyLayoutRootOfVisibility(FrameView& view) {
  Document* document = view.frame()->document();
  if (document == nullptr || document->layout_view() == nullptr) return;
  FrameViewLayerHooks::Current().UpdateLayoutRootCompositing(view, kCompositingUpdateForVisibility);
}

}  // namespace

FrameViewLayerHooks& FrameViewLayerHooks::Current() {
  static FrameViewLayerHooksStandIn* const stand_in = new FrameViewLayerHooksStandIn();
  return g_installed_layer_hooks != nullptr ? *g_installed_layer_hooks : *stand_in;
}

void FrameViewLayerHooks::Install(FrameViewLayerHooks* hooks) { g_installed_layer_hooks = hooks; }

// The throttling test. ---------------------------------------------------------------------------

bool FrameView::CanThrottleRendering() const {
  if (forced_throttling_) return true;
  if (!FrameRuntimeSwitches::Current().hidden_frame_throttling) return false;
  if (subtree_throttled_) return true;
  // Note: the origin check is the costly part and comes last.
  return hidden_for_throttling_ && frame_->IsCrossOriginToTop();
}

bool FrameView::ShouldThrottleRendering() const {
  return CanThrottleRendering() && frame_->document() != nullptr &&
         FrameRuntimeSwitches::Current().render_throttling;
}

void FrameView::RefreshThrottling(bool hidden, bool subtree_throttled, bool force_update,
                                  bool recurse) {
  KILN_TRACE_SCOPE(kThrottlingTraceCategory, "FrameView::RefreshThrottling");
  const bool was_throttled = CanThrottleRendering();
  // A frame without an area, or whose owner shows no box, is never hidden from sight: it has
  // nothing to show in the first place, and its document still needs its lifecycle.
  Element* owner = frame_->OwnerElement();
  hidden_for_throttling_ = hidden && widget_.size.width > 0 && widget_.size.height > 0 &&
                           owner != nullptr && owner->GetLayoutNode() != nullptr;
  subtree_throttled_ = subtree_throttled;
  const bool throttled = CanThrottleRendering();

  if (recurse && (was_throttled != throttled || force_update)) {
    // Copied: a child's refresh may change the tree of views.
    for (FrameView* child : std::vector<FrameView*>(child_views_)) {
      child->RefreshThrottling(child->hidden_for_throttling_, throttled, false, true);
    }
  }

  const bool has_layer_record = PageLayerRecord();
  if ((was_throttled && !throttled) || force_update) {
    // What throttling held back is brought up now: the layers, the next frame, the compositing
    // state and the paint properties of the view, its owner and its layout root.
    if (has_layer_record) FrameViewLayerHooks::Current().MarkLayerRecordForUpdate(*this);
    if (page_client_ != nullptr) page_client_->ScheduleVisualUpdate(this);
    LayoutView* root = LayoutRootView();
    if (root != nullptr) FrameViewLayerHooks::Current().UpdateCompositingAfterThrottling(*this);
    needs_paint_property_update_ = true;
    const bool root_layer_scrolling = FrameRuntimeSwitches::Current().root_layer_scrolling;
    MarkForPaintPropertyUpdate(root_layer_scrolling && root != nullptr ? root
                                                                       : frame_->OwnerLayoutNode());
    if (root != nullptr) {
      // Nothing under the root was painted while throttled.
      root->RequestPaintInvalidationWithoutGeometryChange(
          runtime_base::kPaintInvalidationForStyleChange);
      MarkForPaintPropertyUpdate(root);
    }
  }

  if (was_throttled != CanThrottleRendering() && has_layer_record &&
      FrameViewLayerHooks::Current().PageInCompositingMode(*this)) {
    FrameViewLayerHooks::Current().FrameThrottlingChanged(*this);
  }
  FrameViewLayerHooks::Current().FrameVisibilityChanged(*frame_, !hidden_for_throttling_,
                                                        frame_->IsCrossOriginToTop());
}

// Showing and hiding. ----------------------------------------------------------------------------

void FrameView::SetParentVisible(bool visible) {
  if (visible == widget_.parent_visible) return;
  NotifyLayoutRootOfVisibility(*this);
  widget_.parent_visible = visible;
  if (!widget_.visible) return;
  for (FrameView* child : std::vector<FrameView*>(child_views_)) child->SetParentVisible(visible);
  registered_objects_.ForEach([visible](auto& bucket) { bucket.key->SetParentVisible(visible); });
}

void FrameView::Show() {
  if (widget_.visible) return;
  widget_.visible = true;
  FlagPageLayerRecord(*this);
  NotifyLayoutRootOfVisibility(*this);
  // The view's scrolling part scrolls inside its parent's again.
  RegisterScrollableWithParent();
  if (PaintPropertySwitchOn() && !FrameRuntimeSwitches::Current().root_layer_scrolling) {
    needs_paint_property_update_ = true;
    MarkForPaintPropertyUpdate(frame_->OwnerLayoutNode());
  }
  if (!widget_.parent_visible) return;
  for (FrameView* child : std::vector<FrameView*>(child_views_)) child->SetParentVisible(true);
  registered_objects_.ForEach([](auto& bucket) { bucket.key->SetParentVisible(true); });
}

void FrameView::Hide() {
  if (!widget_.visible) return;
  if (widget_.parent_visible) {
    for (FrameView* child : std::vector<FrameView*>(child_views_)) child->SetParentVisible(false);
    registered_objects_.ForEach([](auto& bucket) { bucket.key->SetParentVisible(false); });
  }
  widget_.visible = false;
  FlagPageLayerRecord(*this);
  NotifyLayoutRootOfVisibility(*this);
  RegisterScrollableWithParent();
  if (PaintPropertySwitchOn() && !FrameRuntimeSwitches::Current().root_layer_scrolling) {
    needs_paint_property_update_ = true;
    MarkForPaintPropertyUpdate(frame_->OwnerLayoutNode());
  }
}

// Forced throttling and the owner's visibility. --------------------------------------------------

void FrameView::EndForcedThrottling() {
  // A frame still showing its first, empty document has nothing to render yet.
  if (LoaderStateOf(frame_) < kLoaderCommittedRealLoad) return;
  forced_throttling_ = false;
  // The owner's box shows what the view paints from now on.
  MarkForPaintPropertyUpdate(frame_->OwnerLayoutNode());
  CreateOwnerObserver();
  RefreshThrottling(hidden_for_throttling_, subtree_throttled_, false, true);
  if (frame_->Parent() == nullptr && page_client_ != nullptr) {
    page_client_->MainFrameLeftForcedThrottling();
  }
}

// Watches the owner element against the viewport of its document, with one threshold at 0: an
// entry comes whenever the element starts or stops intersecting it.
class FrameView::OwnerObserver {
 public:
  class Delegate final : public IntersectionObserverCallbackHolder {
    KILN_GC_MIXIN(Delegate)

   public:
    Delegate(FrameView* view, Document* document) : view_(view), document_(document) {}
    void Trace(GcTracer* tracer) const { tracer->TraceMember(document_); }
    ExecutionContext* GetExecutionContext() const override { return document_; }
    void Deliver(const GcHeapVector<IntersectionObserverEntry*>& entries,
                 IntersectionObserver&) override {
      if (view_ == nullptr || entries.size() == 0) return;
      // The last entry says where the element is now.
      view_->OnOwnerVisibilityChanged(entries.end()[-1]->is_intersecting());
    }
    void ForgetView() { view_ = nullptr; }

   private:
    FrameView* view_;
    Document* document_;
  };

  OwnerObserver(FrameView* view, Element* owner)
      : delegate_(MakeGarbageCollected<Delegate>(view, owner->document())),
        observer_(IntersectionObserver::Construct(delegate_.Get(), nullptr, {}, {0.0f})) {
    observer_->Observe(owner);
  }
  ~OwnerObserver() {
    delegate_->ForgetView();
    observer_->Disconnect();
  }
  OwnerObserver(const OwnerObserver&) = delete;
  OwnerObserver& operator=(const OwnerObserver&) = delete;

 private:
  GcRootHandle<Delegate> delegate_;
  GcRootHandle<IntersectionObserver> observer_;
};

void FrameView::CreateOwnerObserver() {
  if (owner_observer_ != nullptr) return;
  FrameOwner* owner = frame_->owner();
  if (owner == nullptr || !owner->IsElement() || owner->OwnerElement() == nullptr) return;
  owner_observer_ = std::make_shared<OwnerObserver>(this, owner->OwnerElement());
}

void FrameView::OnOwnerVisibilityChanged(bool visible) {
  RefreshThrottling(!visible, subtree_throttled_, false, true);
}

// The end of a lifecycle update. ----------------------------------------------------------------

void FrameView::UpdateThrottlingForLifecycle(int32_t target) {
  if (!DocumentActive()) return;
  if (target == kLifecyclePaintClean) RaiseDocumentVisibilityLevel();
  // Note: the intersection observers of the document were measured by the update's own walk.
  Element* owner = frame_->OwnerElement();
  if (hidden_for_throttling_ && owner != nullptr && owner->GetLayoutNode() == nullptr) {
    // The owner shows no box any more: the frame is not hidden from sight, it is not shown.
    RefreshThrottling(hidden_for_throttling_, subtree_throttled_, false, false);
  }
  for (Frame* child = frame_->FirstChild(); child != nullptr; child = child->NextSibling()) {
    // FIXME: an out-of-process child reports its visible part to its process here once frames
    // hosted elsewhere have views of their own.
    if (child->IsOutOfProcess()) continue;
    InProcessFrame* local = static_cast<InProcessFrame*>(child);
    if (local->view() != nullptr) local->view()->UpdateThrottlingForLifecycle(target);
  }
}

void FrameView::RaiseDocumentVisibilityLevel() {
  Document* document = frame_->document();
  if (document == nullptr || document->frame() != frame_ || !frame_->IsCrossOriginToTop()) return;
  FrameView* parent = widget_.parent_view;
  if (parent == nullptr) {
    if (frame_->OwnerLayoutNode() == nullptr) {
      document->RecordDeferredLoadReason(kVisibilityLevelNoParent);
    }
    return;
  }
  // A frame inside a cross-origin frame gets no nearer than its parent got.
  int32_t parent_level = kVisibilityLevelInSight;
  if (parent->widget_.parent_view != nullptr && parent->frame_->IsCrossOriginToTop()) {
    parent_level = parent->frame_->document() != nullptr
                       ? parent->frame_->document()->deferred_load_reason()
                       : 0;
    if (parent_level == kVisibilityLevelMadeOnly) return;
  }
  const gfx2d::IntRect rect = frame_rect();
  const int64_t max_x = int64_t{rect.x} + rect.width;
  const int64_t max_y = int64_t{rect.y} + rect.height;
  if (rect.width <= 0 || rect.height <= 0 || max_x < 0 || max_y < 0) {
    // Never meant to be seen: the frame is as near as its parent.
    document->RecordDeferredLoadReason(parent_level);
    return;
  }
  // Note: a frame to the right of the parent's width is taken never to be scrolled to.
  const ViewSize parent_size = parent->size();
  if (rect.x >= parent_size.width || parent_size.height <= 0) return;
  // Parent heights between the parent's scroll offset and the frame's top. A frame that starts
  // above the offset counts as in sight.
  const int64_t parent_offset = parent->FlooredScrollOffsetY();
  int64_t screens_away = 0;
  if (rect.y > parent_offset) screens_away = (rect.y - parent_offset) / parent_size.height;
  if (parent_level <= kVisibilityLevelInSight) {
    screens_away += kVisibilityLevelInSight - parent_level;
  }
  if (screens_away > kMostScreensAway) return;
  document->RecordDeferredLoadReason(kVisibilityLevelInSight - static_cast<int32_t>(screens_away));
}

// The walk. --------------------------------------------------------------------------------------

void FrameView::ForEachUnthrottledView(const std::function<void(FrameView&)>& step) {
  if (ShouldThrottleRendering()) return;
  step(*this);
  // Collected first: a step may change the frame tree.
  for (FrameView* child : LocalChildViews()) child->ForEachUnthrottledView(step);
}

}  // namespace engine
