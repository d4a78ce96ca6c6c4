// The document lifecycle and the style and layout entry points of Document (document.h): every
// entry point is a no-op outside the active states 2 to 18, raises the script-forbidden count
// while it runs, and reaches style, layout and the frame view through DomServices.

#include "base/check/check.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_observer_cache.h"

namespace engine {
namespace {

// Extra-data bits: children or siblings affected by adjacent-sibling rules.
constexpr uint32_t kAffectedByAdjacentRules = 0x1000000 | 0x2000000;

FrameView* ViewOfFrame(InProcessFrame* frame) {
  return frame != nullptr ? DomServices::Current().frame->ViewOf(frame) : nullptr;
}

}  // namespace

void Document::TransitionLifecycleTo(int32_t state) {
  if (state == lifecycle_state_) return;
  KILN_CHECK(lifecycle_transition_lock_ == 0,
             "a lifecycle transition started while the transition lock is raised");
  lifecycle_state_ = state;
}

void Document::LowerLifecycleTransitionLock() {
  KILN_CHECK(lifecycle_transition_lock_ > 0,
             "the lifecycle transition lock was lowered more often than raised");
  --lifecycle_transition_lock_;
}

void Document::ScheduleFrameUpdate() {
  DomFrameHooks& frames = *DomServices::Current().frame;
  FrameView* view = ViewOfFrame(frame_);
  if (view == nullptr) return;
  if (!frames.ShouldThrottleRendering(view)) frames.ScheduleVisualUpdate(view);
  // Note: only the states of an attached, live document fall back to "update pending"; a document
  // being torn down or torn down (19, 20) stays where it is.
  if (lifecycle_state_ > kLifecycleUpdatePending && lifecycle_state_ <= kLifecyclePaintClean) {
    TransitionLifecycleTo(kLifecycleUpdatePending);
  }
  ++frame_update_request_count_;
}

void Document::ScheduleLayoutTreeUpdateIfNeeded() {
  if (!IsActive() || lifecycle_state_ == kLifecycleUpdatePending ||
      lifecycle_state_ == kLifecycleStyleRecalcRunning ||
      lifecycle_state_ == kLifecyclePreLayoutStyleRunning) {
    return;
  }
  if (ShouldScheduleLayout() && NeedsLayoutTreeUpdate()) ScheduleFrameUpdate();
}

bool Document::NeedsStyleRecalc() const {
  if (!IsActive() || ViewOfFrame(frame_) == nullptr) return false;
  DomStyleHooks& style = *DomServices::Current().style;
  Document& self = const_cast<Document&>(*this);
  return style.HasPendingStyleWork(style_engine_) || StyleChangeType() != 0 ||
         HasFlag(kNodeNeedsStyleInvalidation | kNodeChildNeedsDistribution) ||
         style.TimelineNeedsAnimationUpdate(self);
}

bool Document::NeedsLayoutTreeUpdate() const {
  if (!IsActive() || ViewOfFrame(frame_) == nullptr) return false;
  if (NeedsStyleRecalc()) return true;
  if (HasFlag(kNodeChildNeedsStyleRecalc | kNodeChildNeedsStyleInvalidation)) return true;
  // A distribution left for later would move boxes after the layout that placed them.
  if (HasFlag(kNodeChildNeedsDistribution)) return true;
  return layout_view_ != nullptr &&
         DomServices::Current().layout->NeedsLayoutTreeRebuild(layout_view_);
}

bool Document::NodeNeedsStyleUpdate(Node* node) const {
  if (node->IsShadowRoot() || !NeedsLayoutTreeUpdate() || !node->IsConnected()) return false;
  if (NeedsStyleRecalc()) return true;
  if (node->StyleChangeType() != 0 || node->HasFlag(kNodeNeedsStyleInvalidation)) return true;
  // FIXME: the walk goes up the flat tree (slots and insertion points) once it exists.
  for (Node* ancestor = node->ParentOrShadowHostNode(); ancestor != nullptr;
       ancestor = ancestor->ParentOrShadowHostNode()) {
    if (ancestor->StyleChangeType() != 0 || ancestor->HasFlag(kNodeNeedsStyleInvalidation)) {
      return true;
    }
    if (ancestor->HasFlag(kNodeChildNeedsStyleRecalc | kNodeChildNeedsStyleInvalidation)) {
      NodeExtraData* extra = ancestor->ExtraData();
      if (extra != nullptr && extra->HasFlag(kAffectedByAdjacentRules)) return true;
    }
  }
  return false;
}

void Document::UpdateStyleForNodeIfNeeded(Node* node) {
  UpdateAnimationTiming();
  if (NodeNeedsStyleUpdate(node)) RunStyleUpdate();
}

void Document::RunStyleUpdate() {
  UpdateAnimationTiming();
  ScriptForbiddenSection forbid;
  DomServices& services = DomServices::Current();
  FrameView* view = ViewOfFrame(frame_);
  if (view == nullptr || !IsActive() || services.frame->ShouldThrottleRendering(view)) return;
  if (!NeedsLayoutTreeUpdate()) {
    if (lifecycle_state_ < kLifecycleStyleClean) TransitionLifecycleTo(kLifecycleStyleClean);
    // The update the lists waited for is no longer due: they evaluate now.
    if (media_queries_changed_) {
      media_queries_changed_ = false;
      services.style->EvaluateMediaQueryLists(style_engine_);
    }
    return;
  }
  // A recalculation is already running.
  if (lifecycle_state_ == kLifecycleStyleRecalcRunning) return;
  services.style->PrepareForStyleUpdate(*this);
  // A media value changed while this update was due: the lists evaluate against the new values.
  if (media_queries_changed_) {
    media_queries_changed_ = false;
    services.style->EvaluateMediaQueryLists(style_engine_);
  }
  // FIXME: pending generated content is rebuilt here once elements keep it.
  // Slots and insertion points take their nodes before the styles are recalculated: the flat
  // tree the recalculation and the layout tree follow is read from them, and a host child that
  // lost its place gives up its box here.
  if (HasFlag(kNodeChildNeedsDistribution)) UpdateDistribution();
  services.style->UpdateActiveStyle(style_engine_);
  if (HasFlag(kNodeNeedsStyleInvalidation | kNodeChildNeedsStyleInvalidation)) {
    services.style->InvalidateStyle(style_engine_, *this);
  }
  RecalcStyle();
  if (layout_view_ != nullptr && services.layout->NeedsLayoutTreeRebuild(layout_view_)) {
    TransitionLifecycleTo(kLifecycleLayoutTreeRebuildRunning);
    services.layout->RebuildLayoutTree(*this, layout_view_);
    TransitionLifecycleTo(kLifecycleLayoutTreeRebuildDone);
  }
  if (hover_element_ != nullptr && hover_element_->GetLayoutNode() == nullptr) {
    services.frame->ScheduleHoverStateUpdate(frame_);
  }
  // A focused element that can no longer take focus (hidden, disabled, made inert) is blurred by
  // a task of its own, after the listeners of this update are done.
  if (focused_element_ != nullptr && !focused_element_->CanReceiveFocus() &&
      !focus_clearing_timer_.IsActive()) {
    focus_clearing_timer_.Start(base::Duration(), KILN_FROM_HERE);
  }
  if (layout_view_ != nullptr) services.layout->DidUpdateStyle(layout_view_);
}

void Document::RecalcStyle() {
  DomServices& services = DomServices::Current();
  ViewUpdateSuspendScope suspend;
  bool forced = StyleChangeType() >= kNodeSubtreeStyleChange;
  TransitionLifecycleTo(kLifecycleStyleRecalcRunning);
  if (forced) {
    placeholder_styles_ = false;
    if (ComputedStyle* style = services.style->StyleForDocument(*this)) {
      if (layout_view_ != nullptr &&
          services.style->StylesDiffer(style, services.layout->LayoutViewStyle(layout_view_))) {
        services.layout->SetLayoutViewStyle(layout_view_, style);
      }
      services.style->ReleaseStyle(style);
    }
  }
  ClearFlag(kNodeStyleChangeMask | kNodeNeedsLayoutReattach);
  services.style->ProcessPendingInvalidations(style_engine_);
  if (Element* root = documentElement()) {
    if (forced || root->StyleChangeType() != 0 || root->HasFlag(kNodeChildNeedsStyleRecalc)) {
      services.style->BeginStyleRecalcWalk(*this);
      root->RecalculateStyle(forced ? 5 : 0);
      services.style->EndStyleRecalcWalk(*this);
    }
    // The viewport takes its share of the root's and body's new styles.
    PropagateStyleToViewport(forced ? 5 : 0);
    if (root->HasFlag(kNodeNeedsLayoutReattach | kNodeChildNeedsLayoutReattach)) {
      root->RebuildLayoutSubtree();
    }
  }
  if (FrameView* view = ViewOfFrame(frame_)) services.frame->DidRecalcStyle(view);
  ClearRecalcStyles();
  // A box rebuilt after the walk may mark nodes below again (an insertion point's detach marks
  // the nodes it shows for their reattach) on ancestors the walk had cleared: the document keeps
  // its mark then, so that later marks, which stop at the first marked ancestor, still reach a
  // walk.
  Element* root = documentElement();
  const bool marked_below = root != nullptr && (root->StyleChangeType() != 0 ||
                                                root->HasFlag(kNodeChildNeedsStyleRecalc));
  ClearFlag(kNodeChildNeedsLayoutReattach | (marked_below ? 0 : kNodeChildNeedsStyleRecalc));
  services.style->ClearResolverRecalcCache(style_engine_);
  TransitionLifecycleTo(kLifecycleStyleClean);
}

void Document::CountFeatureOnPage(uint16_t feature_id) {
  if (frame_ != nullptr) DomServices::Current().frame->CountFeatureOnPage(frame_, feature_id);
}

void Document::CountDeprecation(uint16_t feature_id) {
  if (frame_ != nullptr) DomServices::Current().frame->CountDeprecationOnPage(frame_, feature_id);
}

void Document::CountPropertyUseOnPage(int32_t parser_mode, uint32_t property) {
  if (frame_ == nullptr) return;
  DomServices::Current().frame->CountPropertyUseOnPage(frame_, parser_mode, property);
}

void Document::CountFeatureIfCrossOriginToTop(uint16_t feature_id) {
  if (frame_ == nullptr) return;
  DomFrameHooks& frames = *DomServices::Current().frame;
  if (frames.IsCrossOriginToTop(frame_)) frames.CountFeatureOnPage(frame_, feature_id);
}

void Document::CountAnimatedPropertyUseOnPage(uint32_t property) {
  if (frame_ == nullptr) return;
  DomServices::Current().frame->CountAnimatedPropertyUseOnPage(frame_, property);
}

void Document::RunStyleAndLayoutUpdate() {
  ScriptForbiddenSection forbid;
  DomFrameHooks& frames = *DomServices::Current().frame;
  FrameView* view = ViewOfFrame(frame_);
  // Re-entrancy: nothing while the view's document is being laid out.
  if (view != nullptr) {
    Document* shown = frames.DocumentOfView(view);
    if (shown != nullptr && shown->lifecycle_state_ == kLifecycleLayoutRunning) return;
  }
  if (frame_ != nullptr) {
    if (Document* owner = frames.OwnerDocumentOf(frame_)) owner->RunStyleAndLayoutUpdate();
  }
  RunStyleUpdate();
  view = ViewOfFrame(frame_);
  if (!IsActive() || view == nullptr) return;
  Document* shown = frames.DocumentOfView(view);
  LayoutNode* shown_layout = shown != nullptr ? shown->layout_view_ : nullptr;
  if (frames.NeedsLayout(view) ||
      (shown_layout != nullptr && DomServices::Current().layout->NeedsLayout(shown_layout))) {
    frames.UpdateLayoutIfNeeded(view);
  }
  if (IsActive() && lifecycle_state_ < kLifecycleLayoutClean) {
    TransitionLifecycleTo(kLifecycleLayoutClean);
  }
  frames.DidUpdateLayout(view);
}

void Document::RunStyleUpdateForPendingSheets() {
  DomStyleHooks& style = *DomServices::Current().style;
  bool ignored = style.IgnoresPendingSheets(style_engine_);
  style.SetIgnoresPendingSheets(style_engine_, true);
  if (style.HasPendingScriptBlockingSheets(style_engine_)) {
    // FIXME: the test for a body element without a layout object joins with the document's
    // body lookup.
    if (pending_sheet_layout_state_ == 0) {
      pending_sheet_layout_state_ = 1;
      style.MarkAllScopesDirty(style_engine_);
    }
    if (placeholder_styles_ && StyleChangeType() < kNodeSubtreeStyleChange) {
      uint32_t old = StyleChangeType();
      SetFlag(kNodeSubtreeStyleChange);
      if (old == 0) MarkAncestorsChildNeedsStyleRecalc();
    }
  }
  RunStyleUpdate();
  style.SetIgnoresPendingSheets(style_engine_, ignored);
}

void Document::UpdateStyleAndLayoutForNode(Node* node) {
  if (!node->IsConnected() || !IsActive()) return;
  RunStyleUpdateForPendingSheets();
  RunStyleAndLayoutUpdate();
}

void Document::RunStyleAndLayoutUpdateForPendingSheets(int32_t mode) {
  RunStyleUpdateForPendingSheets();
  RunStyleAndLayoutUpdate();
  if (mode != 1) return;
  if (FrameView* view = ViewOfFrame(frame_)) {
    DomServices::Current().frame->ProcessPendingUpdateSets(view);
  }
}

bool Document::HaveScriptBlockingSheetsLoaded() const {
  // FIXME: imports come with import controllers; a document without one has them loaded.
  DomStyleHooks& style = *DomServices::Current().style;
  return !style.HasPendingScriptBlockingSheets(style_engine_) ||
         style.IgnoresPendingSheets(style_engine_);
}

bool Document::ShouldScheduleLayout() const {
  if (!IsActive()) return false;
  if (HaveScriptBlockingSheetsLoaded() && Body() != nullptr) return true;
  return document_element_ != nullptr && !document_element_->HasHtmlTagName(InternedString("html"));
}

void Document::Initialize() {
  if (lifecycle_state_ != kLifecycleConstructed || frame_ == nullptr) return;
  DomServices& services = DomServices::Current();
  ComputedStyle* style = services.style->StyleForDocument(*this);
  layout_view_ = services.layout->CreateLayoutView(*this, style);
  if (style != nullptr) services.style->ReleaseStyle(style);
  AttachLayoutTree(LayoutAttachContext());
  services.frame->FrameDidAttachDocument(frame_);
  TransitionLifecycleTo(kLifecycleStyleClean);
  if (FrameView* view = ViewOfFrame(frame_)) services.frame->DidAttachDocument(view);
}

void Document::DidLayout() {
  // The first layout that no pending sheet held back.
  if (HaveScriptBlockingSheetsLoaded()) timing_marks_.MarkFirstLayout();
  if (editing_record_ != nullptr) {
    DomServices::Current().editing->EditingRecordDidLayout(editing_record_);
  }
}

void Document::TearDown() {
  if (!IsActive()) return;
  DomServices& services = DomServices::Current();
  InProcessFrame* frame = frame_;
  if (frame != nullptr) services.frame->EnterDetach(frame);
  {
    ViewUpdateSuspendScope suspend;
    ScriptForbiddenSection forbid;
    TransitionLifecycleTo(kLifecycleTeardownRunning);
    if (FrameView* view = ViewOfFrame(frame)) services.frame->WillBeDisposed(view);
    if (frame != nullptr) services.frame->ClearOwnerEmbeddedView(frame);
    if (editing_record_ != nullptr) services.editing->ClearEditingRecord(editing_record_);
    // FIXME: the page and loader notices, the animation-frame queue, the window's scroll record
    // and legacy registration contexts are let go here once they exist.
    // The top document's node observer cache goes with it; another document's nodes leave it.
    if (TopDocument() == this) {
      node_observer_cache_.reset();
    } else if (NodeObserverCache* cache = ExistingNodeObserverCache()) {
      cache->RemoveNodesOf(this);
    }
    set_hover_element(nullptr);
    set_active_element(nullptr);
    set_focused_element(nullptr);
    if (layout_view_ != nullptr) {
      LayoutNode* view = layout_view_;
      layout_view_ = nullptr;
      services.layout->DestroyLayoutView(*this, view);
    }
    services.style->DetachStyleEngineState(style_engine_);
    // The tree's observers, then the observers of the document and of its execution context,
    // let it go.
    tree_change_notifier_.NotifyDocumentGone(this);
    NotifyDocumentShutdown();
    services.mutations->DocumentTornDown(this);
    SignalContextDestroyed();
    TransitionLifecycleTo(kLifecycleTornDown);
    frame_ = nullptr;
    // Messages from other threads have nowhere to go now; the runner is not kept past the
    // frame.
    UpdateCrossThreadConsoleRunner();
  }
  if (frame != nullptr) services.frame->LeaveDetach(frame);
}

void Document::ClearFocusIfNotFocusable() {
  RunStyleUpdate();
  Element* focused = focused_element_;
  if (focused == nullptr) return;
  if (focused->IsConnected() && focused->CanReceiveFocus()) return;
  focused->Blur();
}

}  // namespace engine
