/*
 * Lets DOM code ask about and act on frames and views through one hook object that
 * InstallFrameDomHooks places in DomServices. Calls arrive with a frame, view or document and are
 * forwarded to the view, to the page frame's client or to the page client of the local root's
 * view. The object has no fields of its own, so answers are read from the frame or view at the
 * time of the call. Null tolerance differs by method: some give a neutral answer for a null frame,
 * others dereference their argument at once.
 */
#include "engine/frame/frame_dom_hooks.h"

#include <math.h>
#include <v8.h>

#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/engine_page.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/input/user_activation_scope.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

std::vector<std::string> Utf8Texts(const std::vector<RefString>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const RefString& text : texts) out.push_back(RefStringToUtf8(text));
  return out;
}

class FrameDomHooks final : public DomFrameHooks {
 public:
  FrameView* ViewOf(InProcessFrame* frame) override {
    return frame != nullptr ? frame->view() : nullptr;
  }
  Document* DocumentOfView(FrameView* view) override { return view->document(); }
  Document* OwnerDocumentOf(InProcessFrame* frame) override {
    // A null frame and a frame without a parent give the same null result, so callers cannot tell
    // the two apart.
    InProcessFrame* parent = frame != nullptr ? frame->parent() : nullptr;
    return parent != nullptr ? parent->document() : nullptr;
  }
  void FrameDidAttachDocument(InProcessFrame*) override {}
  // Hover chains are not kept yet: there is nothing to recompute.
  void ScheduleHoverStateUpdate(InProcessFrame*) override {}
  void ClearOwnerEmbeddedView(InProcessFrame*) override {}
  // Frames have no settings object.
  int32_t FrameFeatureSetting(InProcessFrame*, bool) override { return -1; }
  void EnterDetach(InProcessFrame*) override {}
  void LeaveDetach(InProcessFrame*) override {}

  bool ShouldThrottleRendering(FrameView* view) override { return view->ShouldThrottleRendering(); }
  void ScheduleVisualUpdate(FrameView* view) override { view->ScheduleVisualUpdate(); }
  void BeginLifecycleUpdates(FrameView* view) override { view->BeginLifecycleUpdates(); }
  void DidRecalcStyle(FrameView*) override {}
  void SelectorMatchesChanged(InProcessFrame* frame, const std::vector<RefString>& added,
                              const std::vector<RefString>& removed) override {
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    // The selector texts are converted to UTF-8 only after this check, so a frame with no client
    // to tell costs no string copies.
    if (page_frame == nullptr || page_frame->client() == nullptr) return;
    page_frame->client()->DidChangeWatchedSelectorMatches(Utf8Texts(added), Utf8Texts(removed));
  }
  // Cookies are the page frame's client's: it keeps them for the document it committed.
  std::string DocumentCookies(InProcessFrame* frame, const Document&) override {
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    // An empty string stands both for no client and for a client that returns no cookies.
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
  void DidUpdateLayout(FrameView*) override {}
  void ProcessPendingUpdateSets(FrameView*) override {}
  void DidAttachDocument(FrameView*) override {}
  void WillBeDisposed(FrameView*) override {}
  void FlushPendingViewReparenting() override {}
  bool RunningScriptHasOwnPolicy(InProcessFrame* frame) override {
    v8::Isolate* isolate = frame != nullptr ? frame->isolate() : nullptr;
    // The order matters: the world flag is read only once the isolate is known to have entered a
    // context. Any nonzero flag gives true.
    return isolate != nullptr && isolate->InContext() && CurrentIsolatedWorldFlag(isolate) != 0;
  }
  void ViewScrollOffset(FrameView* view, float* x, float* y) override {
    *x = view->scroll_offset_x();
    *y = view->scroll_offset_y();
  }
  void SetViewScrollOffset(FrameView* view, float x, float y) override {
    view->SetScrollOffset(x, y);
  }
  // The pointer leads to the frame's own deque, so a caller's changes alter the frame's chain
  // directly; it must not be kept longer than the frame.
  std::deque<int32_t>* CurrentScrollChain(InProcessFrame* frame) override {
    return frame != nullptr ? &frame->current_scroll_chain() : nullptr;
  }
  bool PageScaleFactors(InProcessFrame* frame, float* device_scale, float* page_zoom) override {
    // On false neither output is written, so the caller needs values of its own for a frame
    // without a page.
    if (!frame->has_page()) return false;
    *device_scale = frame->PageDeviceScaleFactor();
    *page_zoom = frame->page_zoom_factor();
    return true;
  }
  Node* HitTestDocumentPoint(Document& document, double x, double y,
                             uint32_t request_flags) override {
    InProcessFrame* frame = document.frame();
    // The hit test below runs on the frame, not the document, so a document its frame no longer
    // shows must stop here or the answer would be a node of another document.
    if (frame == nullptr || frame->document() != &document) return nullptr;
    // Client coordinates: the view's scroll offset (whole pixels) turns them into the content's.
    FrameView* view = frame->view();
    // With x = 20 and a scroll offset of 130.75 the content position is 150, not 150.75. Without a
    // view the point is used unshifted.
    double content_x = x + (view != nullptr ? floor(view->scroll_offset_x()) : 0);
    double content_y = y + (view != nullptr ? floor(view->scroll_offset_y()) : 0);
    SubpixelPair point{SubpixelLength::FromDouble(content_x),
                       SubpixelLength::FromDouble(content_y)};
    return HitTestFrameAtContentPoint(*frame, point, request_flags).inner_node();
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

  // Full-screen mode: the frame tree in tree order, and the page client of the frame's view.
  InProcessFrame* NextFrameInTree(InProcessFrame* frame, InProcessFrame* stay_within) override {
    // Pre-order step: children first, then the nearest following sibling found while climbing. If
    // A has children B and C, and B has child D, the walk is A, B, D, C, null. The climb stops on
    // reaching stay_within before looking at its siblings, so staying within B ends after D; a
    // null stay_within walks on to the end of the tree.
    if (frame->first_child() != nullptr) return frame->first_child();
    for (InProcessFrame* up = frame; up != nullptr && up != stay_within; up = up->parent()) {
      if (up->next_sibling() != nullptr) return up->next_sibling();
    }
    return nullptr;
  }
  Document* DocumentOfFrame(InProcessFrame* frame) override { return frame->document(); }
  bool IsProcessingUserGesture(InProcessFrame*) override {
    // The frame is ignored: the answer comes from the current activation scope and is the same for
    // every frame asked about.
    return UserActivationScope::IsProcessingUserGesture();
  }
  void EnterFullScreenForFrame(InProcessFrame* frame) override {
    if (PageClient* client = ClientOf(frame)) client->EnterFullScreenForFrame(frame);
  }
  void ExitFullScreenForFrame(InProcessFrame* frame) override {
    if (PageClient* client = ClientOf(frame)) client->ExitFullScreenForFrame(frame);
  }
  void FullScreenElementChanged(InProcessFrame* frame, Element* from, Element* to) override {
    if (PageClient* client = ClientOf(frame)) client->FullScreenElementChanged(frame, from, to);
  }

 private:
  // The page client of the view of the frame's local root.
  static PageClient* ClientOf(InProcessFrame* frame) {
    // The frame must not be null. Frames under the same root share one client, and a root without
    // a view gives null, which makes the full-screen calls above do nothing.
    InProcessFrame* root = frame;
    while (root->parent() != nullptr) root = root->parent();
    FrameView* view = root->view();
    return view != nullptr ? view->page_client() : nullptr;
  }
};

}  // namespace

DomFrameHooks* GetFrameDomHooks() {
  // Each thread gets its own instance, built on its first call and destroyed when the thread ends,
  // so the pointer must not be used after that.
  static thread_local FrameDomHooks hooks;
  return &hooks;
}

void InstallFrameDomHooks() { DomServices::Current().frame = GetFrameDomHooks(); }

// Puts back the inert services' entry, not whatever was set before installation, so install and
// uninstall pairs do not nest.
void UninstallFrameDomHooks() { DomServices::Current().frame = DomServices::Inert().frame; }

}  // namespace engine
