#include "engine/frame/page/frame_dom_hooks.h"

#include <math.h>
#include <v8.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/frame/box_scroll_animation.h"
#include "engine/frame/deprecation.h"
#include "engine/frame/frame_editor_source.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/page.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/plugin_element.h"
#include "engine/frame/root_viewport.h"
#include "engine/frame/settings/feature_use_recorder.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/events/text_event.h"
#include "engine/html/media/media_element.h"
#include "engine/layout/affinity_position.h"
#include "engine/layout/box_layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {
namespace {

std::vector<std::string> Utf8Texts(const std::vector<RefString>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const RefString& text : texts) out.push_back(RefStringToUtf8(text));
  return out;
}

// The content point of a client point of the frame: scaled by the frame's page zoom, then moved
// by the view's scroll offset (whole pixels). Out-of-range and NaN coordinates saturate.
SubpixelPair ContentPointOfClientPoint(const InProcessFrame& frame, double x, double y) {
  const double zoom = frame.page_zoom_factor();
  const FrameView* view = frame.view();
  double content_x = x * zoom + (view != nullptr ? floor(view->scroll_offset_x()) : 0);
  double content_y = y * zoom + (view != nullptr ? floor(view->scroll_offset_y()) : 0);
  // Far beyond the largest layout coordinate either way, and inside the float range the
  // conversion goes through (a script may pass any finite number).
  static constexpr double kLimit = 1e9;
  auto clamp = [](double v) { return v == v ? std::clamp(v, -kLimit, kLimit) : 0.0; };
  return {SubpixelLength::FromDouble(clamp(content_x)),
          SubpixelLength::FromDouble(clamp(content_y))};
}

class FrameDomHooks final : public DomFrameHooks {
 public:
  FrameView* ViewOf(InProcessFrame* frame) override {
    return frame != nullptr ? frame->view() : nullptr;
  }
  Document* DocumentOfView(FrameView* view) override { return view->document(); }
  // The owner element's document, or the parent frame's for a child made without an element.
  Document* OwnerDocumentOf(InProcessFrame* frame) override {
    if (frame == nullptr) return nullptr;
    if (Element* owner = frame->OwnerElement()) return owner->document();
    return frame->parent() != nullptr ? frame->parent()->document() : nullptr;
  }
  Element* OwnerElementOf(InProcessFrame* frame) override {
    return frame != nullptr ? frame->OwnerElement() : nullptr;
  }
  void DisconnectContentFrame(Element& owner) override {
    if (owner.IsFrameOwnerElement()) {
      static_cast<FrameOwnerElement&>(owner).DisconnectContentFrame();
    }
  }
  // What the frame's owner element last gave its document: the owner's margins and scrolling
  // mode, which it keeps from its attributes, and whether it shows the frame.
  bool OwnerPropertiesOf(InProcessFrame* frame, FrameOwnerSettings* properties) override {
    Element* element = frame != nullptr ? frame->OwnerElement() : nullptr;
    if (element == nullptr) return false;
    FrameOwner* owner = frame->owner();
    properties->margin_width = owner->MarginWidth();
    properties->margin_height = owner->MarginHeight();
    properties->scrolling_mode = owner->ScrollingMode();
    properties->display_none = owner->IsDisplayNone();
    return true;
  }
  void UpdateScrollbarMode(FrameView* view, int32_t scrolling_mode) override {
    view->UpdateScrollbarMode(scrolling_mode);
  }
  // A frame has its page until it is detached (or cut from it).
  bool HasPage(InProcessFrame* frame) override {
    return frame != nullptr && frame->has_page() && !frame->is_detached();
  }
  // The settings of the frame's page as the DOM reads them (frames without a page: none).
  uint32_t PageSettingsFlags(InProcessFrame* frame) override {
    const PageSettings* settings = frame != nullptr ? frame->GetSettings() : nullptr;
    if (settings == nullptr) return 0;
    uint32_t flags = 0;
    if (settings->NodeObserverCacheEnabled()) flags |= kNodeObserverCacheSetting;
    if (settings->LegacyViewportSourcesAllowed()) flags |= kLegacyViewportSourcesSetting;
    if (settings->StyleParserFlag()) flags |= kPageSettingStyleParserFlag;
    if (!settings->SpellCheckByDefault()) flags |= kPageSettingSpellCheckOff;
    if (!settings->ScriptEnabled()) flags |= kPageSettingScriptsOff;
    if (settings->SpatialNavigationEnabled()) flags |= kPageSettingSpatialNavigation;
    if (settings->ViewportMetaMergesContent()) flags |= kPageSettingViewportMetaMergesContent;
    if (settings->ViewportMetaZeroValuesQuirk()) flags |= kPageSettingViewportMetaZeroValuesQuirk;
    return flags;
  }
  bool PageSupportsFullScreen(InProcessFrame* frame) override {
    const PageSettings* settings = frame != nullptr ? frame->GetSettings() : nullptr;
    return settings == nullptr || settings->FullScreenSupported();
  }
  // The page's own state while the frame has it (hidden or minimised windows hide it); hidden
  // without one.
  int32_t PageVisibilityState(InProcessFrame* frame) override {
    return HasPage(frame) ? frame->page()->visibility_state() : kPageVisibilityHidden;
  }
  // The loader's header fields are those the page frame's last commit carried, for the document
  // it made.
  bool LoaderHeaderField(InProcessFrame* frame, const Document& document, bool response,
                         const std::string& name, std::string* value) override {
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    return page_frame != nullptr && page_frame->HeaderField(document, response, name, value);
  }
  // The agent the frame's document was requested with (a child's own, else its page's).
  RefString UserAgent(InProcessFrame* frame) override {
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    if (page_frame == nullptr) return RefString();
    std::string agent = page_frame->UserAgentText();
    if (agent.empty()) return RefString();
    RefString text;
    MakeRefStringFromUtf8(&text, agent.data(), agent.size());
    return text;
  }
  // The title reaches the client of the frame's page frame, which shows it.
  void DidChangeTitle(InProcessFrame* frame, const RefString& title) override {
    if (EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame)) {
      page_frame->DocumentTitleChanged(title);
    }
  }
  // A theme colour change reaches the client of the frame's page frame.
  void DidChangeThemeColor(InProcessFrame* frame) override {
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    if (page_frame == nullptr || page_frame->client() == nullptr) return;
    page_frame->client()->DidChangeThemeColor();
  }
  // The form state reaches the client of the frame's page frame, which keeps it for its history.
  void DidChangeFormState(InProcessFrame* frame) override {
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    if (page_frame == nullptr || page_frame->client() == nullptr) return;
    page_frame->client()->DidChangeFormState();
  }
  // The frame's feature policy (Frame::IsPolicyFeatureEnabled).
  bool FeaturePolicyEnables(InProcessFrame* frame, int32_t feature) override {
    return frame != nullptr && frame->IsPolicyFeatureEnabled(feature);
  }
  void FrameDidAttachDocument(InProcessFrame*) override {}
  void ScheduleHoverStateUpdate(InProcessFrame* frame) override {
    if (frame != nullptr) frame->event_handler().ScheduleHoverRefresh();
  }
  // The document of `frame` goes: an owner embedding the frame's view lets it go (out of its
  // parent's view, then disposed, once view updates resume).
  void ClearOwnerEmbeddedView(InProcessFrame* frame) override {
    if (frame == nullptr || frame->view() == nullptr) return;
    Element* owner = frame->OwnerElement();
    if (owner == nullptr || !owner->IsFrameOwnerElement()) return;
    auto* frame_owner = static_cast<FrameOwnerElement*>(owner);
    if (frame_owner->EmbeddedContentView() == frame->view()) {
      frame_owner->SetEmbeddedContentView(nullptr);
    }
  }
  // Frames have no settings object.
  int32_t FrameFeatureSetting(InProcessFrame*, bool) override { return -1; }
  void EnterDetach(InProcessFrame*) override {}
  void LeaveDetach(InProcessFrame*) override {}

  bool ShouldThrottleRendering(FrameView* view) override { return view->ShouldThrottleRendering(); }
  void ScheduleVisualUpdate(FrameView* view) override { view->ScheduleVisualUpdate(); }
  void BeginLifecycleUpdates(FrameView* view) override { view->BeginLifecycleUpdates(); }
  void EndForcedThrottling(FrameView* view) override { view->EndForcedThrottling(); }
  void DidRecalcStyle(FrameView*) override {}
  void SelectorMatchesChanged(InProcessFrame* frame, const std::vector<RefString>& added,
                              const std::vector<RefString>& removed) override {
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    if (page_frame == nullptr || page_frame->client() == nullptr) return;
    page_frame->client()->DidChangeWatchedSelectorMatches(Utf8Texts(added), Utf8Texts(removed));
  }
  // Cookies are the page frame's client's: it keeps them for the document it committed.
  std::string DocumentCookies(InProcessFrame* frame, const Document&) override {
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    if (page_frame == nullptr || page_frame->client() == nullptr) return std::string();
    return page_frame->client()->DocumentCookies();
  }
  void SetDocumentCookie(InProcessFrame* frame, const Document&, const std::string& line) override {
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    if (page_frame == nullptr || page_frame->client() == nullptr) return;
    page_frame->client()->SetDocumentCookie(line);
  }
  bool NeedsLayout(FrameView* view) override { return view->NeedsLayout(); }
  void UpdateLayoutIfNeeded(FrameView* view) override { view->UpdateLayoutIfNeeded(); }
  void DidUpdateLayout(FrameView* view) override { view->RefreshOverflowAfterStyleChange(); }
  void ProcessPendingUpdateSets(FrameView* view) override { view->ProcessPendingUpdateSets(); }
  // The document made its layout root: a main frame's view scrolls through its root viewport.
  void DidAttachDocument(FrameView* view) override { view->CreateRootFrameViewport(); }
  void WillBeDisposed(FrameView*) override {}
  void FlushPendingViewReparenting() override {
    engine::FlushPendingViewReparenting();
    FlushPendingPluginViewDisposals();
  }
  void CountFeatureOnPage(InProcessFrame* frame, uint16_t feature) override {
    // Ids past the recorder's table are no counted features: nothing to record.
    if (feature < kFeatureIdCount) CountFeatureForFrame(frame, feature);
  }
  void CountDeprecationOnPage(InProcessFrame* frame, uint16_t feature) override {
    if (feature < kFeatureIdCount) CountDeprecationAndWarn(frame, feature);
  }
  void CountPropertyUseOnPage(InProcessFrame* frame, int32_t parser_mode,
                              uint32_t property) override {
    // Ids past the recorder's sets are no counted properties: nothing to record.
    if (property >= kCountedPropertyIdCount || frame->page() == nullptr) return;
    frame->page()->feature_use_recorder().CountPropertyUse(parser_mode, property);
  }
  bool IsCrossOriginToTop(InProcessFrame* frame) override {
    return frame->document() != nullptr && frame->IsCrossOriginToTop();
  }
  void CountAnimatedPropertyUseOnPage(InProcessFrame* frame, uint32_t property) override {
    if (property >= kCountedPropertyIdCount || frame->page() == nullptr) return;
    frame->page()->feature_use_recorder().CountAnimatedPropertyUse(property);
  }
  void AddAnimatedPropertySample(uint32_t property) override {
    AddKeyframesRulePropertySample(property);
  }
  bool RunningScriptHasOwnPolicy(InProcessFrame* frame) override {
    v8::Isolate* isolate = frame != nullptr ? frame->isolate() : nullptr;
    return isolate != nullptr && isolate->InContext() && CurrentIsolatedWorldFlag(isolate) != 0;
  }
  void ViewScrollOffset(FrameView* view, float* x, float* y) override {
    *x = view->scroll_offset_x();
    *y = view->scroll_offset_y();
  }
  void SetViewScrollOffset(FrameView* view, float x, float y) override {
    view->SetScrollOffset(x, y);
  }
  void SetFixedBackgroundObject(FrameView* view, LayoutNode* node, bool fixed) override {
    if (fixed) {
      view->AddFixedBackgroundObject(node);
    } else {
      view->RemoveFixedBackgroundObject(node);
    }
  }
  void RootScrollOffset(FrameView* view, float* x, float* y) override {
    RootViewport* root = view->RootViewportForScrolling();
    if (root == nullptr) return ViewScrollOffset(view, x, y);
    const FloatPoint offset = root->GetScrollOffset();
    *x = offset.x;
    *y = offset.y;
  }
  void SetRootScrollOffset(FrameView* view, float x, float y, ScrollBehavior behavior) override {
    RootViewport* root = view->RootViewportForScrolling();
    if (root == nullptr) return SetViewScrollOffset(view, x, y);
    root->SetScrollOffset({x, y}, ViewScrollType::kProgrammatic, behavior);
  }
  bool ScrollElementBox(Element* element, runtime_base::SubpixelPoint target,
                        ScrollBehavior behavior) override {
    BoxScrollAnimations::ScrollBox(element, target, behavior);
    return true;
  }
  bool ScrollRootViewportToShow(FrameView* view, float x, float y, float width, float height,
                                ScrollAlignment align_x, ScrollAlignment align_y,
                                bool user_scroll) override {
    RootViewport* root = view->RootViewportForScrolling();
    if (root == nullptr) return false;
    ScrollIntoViewParameters parameters;
    parameters.horizontal = align_x;
    parameters.vertical = align_y;
    parameters.type = user_scroll ? ViewScrollType::kUser : ViewScrollType::kProgrammatic;
    (void)root->ScrollIntoView({x, y, width, height}, parameters);
    return true;
  }
  // A frame's scrolling into view goes on in its parent document when its owner element is in
  // a local parent frame of the same origin: a document of another origin may not move what its
  // embedder shows.
  bool ScrollsPropagateToParent(FrameView* view) override {
    InProcessFrame* frame = view->frame();
    return frame != nullptr && frame->OwnerElement() != nullptr && !frame->IsCrossOriginToParent();
  }
  // Note: a page places its child views itself (their frame rectangles follow their owners'
  // boxes) without always making them child views, so the parent frame's view stands in for a
  // missing parent view.
  bool ViewOriginInParentView(FrameView* view, float* x, float* y) override {
    FrameView* parent = view->ParentView();
    InProcessFrame* parent_frame = view->frame() != nullptr ? view->frame()->parent() : nullptr;
    if (parent == nullptr && parent_frame != nullptr) parent = parent_frame->view();
    if (parent == nullptr) return false;
    *x = static_cast<float>(view->frame_rect().x) - parent->scroll_offset_x();
    *y = static_cast<float>(view->frame_rect().y) - parent->scroll_offset_y();
    return true;
  }
  // A child view's rectangle lies in its parent view's document: the parent's origin in the
  // root frame, less the parent's scroll offset, plus the child's position.
  void ViewOriginInRootFrame(FrameView* view, float* x, float* y) override {
    *x = 0;
    *y = 0;
    for (FrameView* v = view; v->ParentView() != nullptr; v = v->ParentView()) {
      *x += static_cast<float>(v->frame_rect().x) - v->ParentView()->scroll_offset_x();
      *y += static_cast<float>(v->frame_rect().y) - v->ParentView()->scroll_offset_y();
    }
  }
  int32_t AutoscrollState(InProcessFrame* frame) override {
    Page* page = frame != nullptr ? frame->page() : nullptr;
    return page != nullptr ? page->autoscroll_controller().state() : 0;
  }
  void UpdateAutoscrollTarget(InProcessFrame* frame) override {
    if (Page* page = frame != nullptr ? frame->page() : nullptr) {
      page->autoscroll_controller().UpdateAutoscrollTarget();
    }
  }
  std::deque<int32_t>* CurrentScrollChain(InProcessFrame* frame) override {
    return frame != nullptr ? &frame->event_handler().scroll().scroll_chain() : nullptr;
  }
  bool PageScaleFactors(InProcessFrame* frame, float* device_scale, float* page_zoom) override {
    if (!frame->has_page()) return false;
    *device_scale = frame->PageDeviceScaleFactor();
    *page_zoom = frame->page_zoom_factor();
    return true;
  }
  bool GetStyleBuildingSettings(InProcessFrame* frame, StyleBuildingSettings* out) override {
    const PageSettings* settings = frame != nullptr ? frame->GetSettings() : nullptr;
    if (settings == nullptr) return false;
    out->minimum_font_size = std::max(settings->MinimumFontSize(), 0);
    out->minimum_logical_font_size = std::max(settings->MinimumLogicalFontSize(), 0);
    if (settings->DefaultFontSize() > 0) out->default_font_size = settings->DefaultFontSize();
    if (settings->DefaultFixedFontSize() > 0) {
      out->default_fixed_font_size = settings->DefaultFixedFontSize();
    }
    out->standard_font_family = RefStringToUtf8(settings->StandardFontFamily());
    out->text_zoom_factor = frame->text_zoom_factor();
    out->downloadable_fonts_enabled = settings->DownloadableFontsEnabled();
    for (const RefString* text :
         {&settings->TextTrackBackgroundColor(), &settings->TextTrackFontFamily(),
          &settings->TextTrackFontStyle(), &settings->TextTrackFontVariant(),
          &settings->TextTrackTextColor(), &settings->TextTrackTextShadow(),
          &settings->TextTrackTextSize()}) {
      if (!text->IsEmpty()) out->text_track_style_overridden = true;
    }
    return true;
  }
  Node* HitTestDocumentPoint(Document& document, double x, double y,
                             uint32_t request_flags) override {
    InProcessFrame* frame = document.frame();
    if (frame == nullptr || frame->document() != &document) return nullptr;
    Node* hit =
        HitTestFrameAtContentPoint(*frame, ContentPointOfClientPoint(*frame, x, y), request_flags)
            .inner_node();
    // Over text, the element the text is shown in (its flat-tree parent), as for mouse events.
    if (hit != nullptr && hit->IsTextNode()) return ParentOrSelfElement(hit);
    return hit;
  }
  bool CaretPositionAtDocumentPoint(Document& document, double x, double y, uint32_t request_flags,
                                    Node** node, int32_t* offset) override {
    InProcessFrame* frame = document.frame();
    if (frame == nullptr || frame->document() != &document) return false;
    const SubpixelPair point = ContentPointOfClientPoint(*frame, x, y);
    Node* hit = HitTestFrameAtContentPoint(*frame, point, request_flags).inner_node();
    // The box of the node hit (or of its nearest ancestor with one, a shadow tree's host
    // included) answers for the point in its own space, from the layout the hit test brought up to
    // date: nothing may start another update while positions are read from it.
    LifecycleTransitionLock lock(document);
    for (Node* n = hit; n != nullptr; n = n->ParentOrShadowHostNode()) {
      LayoutNode* layout_node = n->GetLayoutBox();
      if (layout_node == nullptr || !layout_node->IsBox()) continue;
      const auto& box = static_cast<const BoxLayoutNode&>(*layout_node);
      const SubpixelPair origin = runtime_base::LocalToDocumentPoint(box, SubpixelPair());
      const AffinityPosition position = box.PositionForPoint(point - origin);
      if (position.IsNull()) break;
      *node = position.node;
      *offset = position.offset;
      return true;
    }
    if (hit == nullptr) return false;
    *node = hit;
    *offset = 0;
    return true;
  }
  bool HitTestDocumentPointList(Document& document, double x, double y, uint32_t request_flags,
                                std::vector<Node*>* nodes) override {
    InProcessFrame* frame = document.frame();
    if (frame == nullptr || frame->document() != &document) return false;
    HitTestResult result = HitTestFrameAtContentPoint(
        *frame, ContentPointOfClientPoint(*frame, x, y), request_flags | kHitTestListBased);
    // Inside the visible content the view lists at least the document element.
    if (result.listed_nodes() == nullptr) return false;
    // Each node once, a text node as the element it is shown in.
    nodes->clear();
    std::unordered_set<Node*> listed;
    for (Node* node : result.listed_nodes()->nodes()) {
      if (node != nullptr && node->IsTextNode()) node = ParentOrSelfElement(node);
      if (node != nullptr && listed.insert(node).second) nodes->push_back(node);
    }
    return true;
  }
  void DidChangeDocumentTiming(InProcessFrame* frame) override {
    if (frame != nullptr) ++frame->client().timing_change_notices;
  }
  bool DecodeDocumentAgain(InProcessFrame* frame, const Document& document,
                           runtime_base::TextEncoding encoding) override {
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    return page_frame != nullptr && frame->document() == &document &&
           page_frame->DecodeDocumentAgain(encoding);
  }
  // 1 while the frame shows its first document, 2 once it committed a load after it.
  int32_t LoaderState(InProcessFrame* frame) override {
    if (frame == nullptr) return 0;
    return frame->loader().showing_initial_empty_document ? 1 : 2;
  }
  bool ViewportSize(FrameView* view, double* width, double* height) override {
    ViewSize size = view->layout_size();
    *width = size.width;
    *height = size.height;
    return true;
  }
  bool ViewMediaType(FrameView* view, RefString* type) override {
    if (view == nullptr) return false;
    *type = view->MediaType();
    return true;
  }
  bool ViewportUnitSize(FrameView* view, double* width, double* height) override {
    const ViewportSizeForUnits size = view->ViewportUnitSize();
    *width = size.width;
    *height = size.height;
    return true;
  }

  // Full-screen mode: the frame tree in tree order, and the page client of the frame's view.
  InProcessFrame* NextFrameInTree(InProcessFrame* frame, InProcessFrame* stay_within) override {
    if (frame->first_child() != nullptr) return frame->first_child();
    for (InProcessFrame* up = frame; up != nullptr && up != stay_within; up = up->parent()) {
      if (up->next_sibling() != nullptr) return up->next_sibling();
    }
    return nullptr;
  }
  Document* DocumentOfFrame(InProcessFrame* frame) override { return frame->document(); }
  bool IsProcessingUserGesture(InProcessFrame* frame) override {
    return UserActivationScope::IsProcessingUserGestureFor(frame);
  }
  void EnterFullScreenForFrame(InProcessFrame* frame) override {
    if (PageClient* client = ClientOf(frame)) client->EnterFullScreenForFrame(frame);
  }
  void ExitFullScreenForFrame(InProcessFrame* frame) override {
    if (PageClient* client = ClientOf(frame)) client->ExitFullScreenForFrame(frame);
  }
  void FullScreenElementChanged(InProcessFrame* frame, Element* from, Element* to) override {
    // A media element hears that it left or entered full-screen mode first.
    if (MediaElement* media = ToMediaElement(from)) media->OnExitedFullscreen();
    if (MediaElement* media = ToMediaElement(to)) media->OnEnteredFullscreen();
    if (PageClient* client = ClientOf(frame)) client->FullScreenElementChanged(frame, from, to);
  }
  // Only a main frame's document sizes the page: the page client of its view hears it.
  void DidChangeViewportDescription(InProcessFrame* frame,
                                    const ViewportDescription& description) override {
    if (frame == nullptr || frame->parent() != nullptr) return;
    if (PageClient* client = ClientOf(frame))
      client->DidChangeViewportDescription(frame, description);
  }

  Element* FocusedFrameOwnerElement(InProcessFrame* frame) override {
    Page* page = frame != nullptr ? frame->page() : nullptr;
    if (page == nullptr) return nullptr;
    InProcessFrame* focused = page->focus_controller().focused_frame();
    if (focused == nullptr || focused->is_detached()) return nullptr;
    // Up from the focused frame to the child of `frame` on its way, whose owner is in the
    // document of `frame`.
    for (Frame* child = focused; child != nullptr; child = child->Parent()) {
      if (child->Parent() != frame) continue;
      FrameOwner* owner = child->owner();
      return owner != nullptr && owner->IsElement() ? owner->OwnerElement() : nullptr;
    }
    return nullptr;
  }

  // Keys and pointers: through the frame's event handler and its page's focus controller.
  void DidFocusElementInFrame(InProcessFrame* frame) override {
    if (Page* page = frame->page(); page != nullptr && !frame->is_detached()) {
      page->focus_controller().SetFocusedFrame(frame);
    }
  }
  void DefaultKeyAction(InProcessFrame* frame, Event* event) override {
    if (frame->is_detached()) return;
    FrameEventHandler& handler = frame->event_handler();
    handler.keys().DefaultKeyAction(static_cast<KeyboardEvent*>(event),
                                    handler.mouse().press_node());
  }
  void DefaultTextInputAction(InProcessFrame* frame, Event* event) override {
    if (frame->is_detached() || event->GetWrapperTypeRecord() != &TextEvent::kWrapperTypeRecord) {
      return;
    }
    FrameEditing* editing = frame->editing();
    if (editing != nullptr && editing->HandleTextEvent(static_cast<TextEvent*>(event))) {
      event->SetFlag(kEventDefaultHandled);
    }
  }
  bool IsActivePointerId(InProcessFrame* frame, int32_t pointer_id) override {
    if (frame->is_detached()) return false;
    uint32_t type = 0;
    FrameEventHandler& handler = frame->LocalRoot()->event_handler();
    return handler.pointer().builder().PointerTypeOf(pointer_id, &type) ||
           frame->event_handler().pointer().builder().PointerTypeOf(pointer_id, &type);
  }
  void SetPointerCapture(InProcessFrame* frame, int32_t pointer_id, Element* element) override {
    if (!frame->is_detached()) frame->event_handler().SetPointerCapture(pointer_id, element);
  }
  void ReleasePointerCapture(InProcessFrame* frame, int32_t pointer_id, Element* element) override {
    if (!frame->is_detached()) frame->event_handler().ReleasePointerCapture(pointer_id, element);
  }
  bool HasPointerCapture(InProcessFrame* frame, int32_t pointer_id, Element* element) override {
    return !frame->is_detached() && frame->event_handler().HasPointerCapture(pointer_id, element);
  }
  void ElementLeftDocument(InProcessFrame* frame, Element* element) override {
    if (!frame->is_detached()) frame->event_handler().pointer().ElementLeftDocument(element);
  }

 private:
  // The page client of the view of the frame's local root.
  static PageClient* ClientOf(InProcessFrame* frame) {
    InProcessFrame* root = frame;
    while (root->parent() != nullptr) root = root->parent();
    FrameView* view = root->view();
    return view != nullptr ? view->page_client() : nullptr;
  }
};

}  // namespace

DomFrameHooks* GetFrameDomHooks() {
  static thread_local FrameDomHooks hooks;
  return &hooks;
}

void InstallFrameDomHooks() { DomServices::Current().frame = GetFrameDomHooks(); }

void UninstallFrameDomHooks() { DomServices::Current().frame = DomServices::Inert().frame; }

}  // namespace engine
