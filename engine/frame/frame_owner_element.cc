#include "engine/frame/frame_owner_element.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/process/logging.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/connected_subframe_counts.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/nodes/subframe_disconnection.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/proxy_frame.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/elements/anchor_element.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// The view work recorded while view updates are suspended: the moves (view, new parent; a null
// parent leaves the old one) in the order first asked, the views to take from their parents and
// the views to dispose.
std::vector<std::pair<FrameView*, FrameView*>>& PendingViewMoves() {
  static auto* moves = new std::vector<std::pair<FrameView*, FrameView*>>();
  return *moves;
}
std::vector<FrameView*>& PendingViewDetaches() {
  static auto* detaches = new std::vector<FrameView*>();
  return *detaches;
}
std::vector<FrameView*>& PendingViewDisposals() {
  static auto* disposals = new std::vector<FrameView*>();
  return *disposals;
}

// Why a frame is refused past the limit: logged for the process and told to the console of the
// element's document.
void ReportRefusedFrame(Document* document, const std::string& why) {
  std::string text = "A frame was not made: " + why + ".";
  KILN_LOG(base::kLogWarning) << text;
  if (document != nullptr) {
    document->AddConsoleMessage({kConsoleSourceOther, kConsoleLevelWarning, std::move(text)});
  }
}

void DisposeView(FrameView* view) {
  if (!view->disposed()) view->Dispose();
}

}  // namespace

FrameOwnerElement::FrameOwnerElement(QualifiedName* tag, Document* document)
    : HtmlElement(tag, document) {}

void FrameOwnerElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(content_frame_);
  tracer->TraceMember(embedded_proxy_view_);
  HtmlElement::Trace(tracer);
}

void FrameOwnerElement::SetEmbeddedProxyView(OutOfProcessFrameView* view) {
  if (embedded_proxy_view_ == view) return;
  if (embedded_proxy_view_ != nullptr) embedded_proxy_view_->set_attached(false);
  embedded_proxy_view_ = view;
  if (view != nullptr) view->set_attached(true);
  // The box shows the other process's pixels now, or nothing.
  if (GetLayoutNode() != nullptr)
    MarkForStyleRecalc(kNodeLocalStyleChange, StyleChangeReason("embedded view changed"));
}

int32_t FrameOwnerElement::ConnectedSubframeCount(const Node* node) {
  return engine::ConnectedSubframeCount(node);
}

namespace {

// How many frames a page shows at most (one subtree's connected frames are held to the same).
constexpr int32_t MaxSubframesPerPage() { return kMaxConnectedSubframes; }

}  // namespace

bool FrameOwnerElement::WithinSubframeLimits(Page* page) const {
  if (page != nullptr && page->subframe_count() >= MaxSubframesPerPage()) {
    ReportRefusedFrame(
        document(), "the page shows " + std::to_string(MaxSubframesPerPage()) + " frames already");
    return false;
  }
  for (const Node* node = this; node != nullptr; node = node->ParentOrShadowHostNode()) {
    if (ConnectedSubframeCount(node) >= kMaxConnectedSubframes) {
      ReportRefusedFrame(document(), "a subtree holds " + std::to_string(kMaxConnectedSubframes) +
                                         " frames already");
      return false;
    }
  }
  return true;
}

bool FrameOwnerElement::SubframeLoadAllowed() const {
  if (!IsSubframeLoadAllowedUnder(this)) return false;
  InProcessFrame* frame = document() != nullptr ? document()->frame() : nullptr;
  return WithinSubframeLimits(frame != nullptr ? frame->page() : nullptr);
}

bool FrameOwnerElement::SetContentFrame(Frame* frame) {
  // Every frame with an owner comes through here, so the limits hold wherever a frame attaches.
  Page* page = frame->page();
  if (!WithinSubframeLimits(page)) return false;
  content_frame_ = frame;
  HeapWriteBarrier(this, frame);
  (void)ChangeConnectedSubframeCounts(this, 1);
  counted_page_ = page;
  if (page != nullptr) page->IncrementSubframeCount();
  return true;
}

void FrameOwnerElement::ClearContentFrame() {
  if (content_frame_ == nullptr) return;
  // The leaving frame's view is no longer the element's to show (the frame's embedder disposes
  // of it).
  if (embedded_view_ != nullptr && embedded_view_->frame() == content_frame_) {
    embedded_view_ = nullptr;
  }
  content_frame_ = nullptr;
  (void)ChangeConnectedSubframeCounts(this, -1);
  if (counted_page_ != nullptr) counted_page_->DecrementSubframeCount();
  counted_page_ = nullptr;
}

void FrameOwnerElement::DisconnectContentFrame() {
  if (content_frame_ == nullptr) return;
  if (InProcessFrame* local = InProcessFrame::InProcessOrNull(content_frame_)) {
    local->DetachForOwnerRemoval();
    return;
  }
  content_frame_->Detach(FrameDetachType::kRemoval);
}

Document* FrameOwnerElement::ContentDocument() const {
  InProcessFrame* local = InProcessFrame::InProcessOrNull(content_frame_);
  return local != nullptr ? local->document() : nullptr;
}

void FrameOwnerElement::DidChangeOwnerProperties() {
  if (content_frame_ == nullptr) return;
  InProcessFrame* frame = document() != nullptr ? document()->frame() : nullptr;
  if (frame != nullptr && frame->frame_client() != nullptr) {
    frame->frame_client()->DidChangeOwnerProperties(this);
  }
}

RefString FrameOwnerElement::FrameName() const {
  return GetStoredAttribute(GetDomNames().name_attr);
}

bool FrameOwnerElement::IsKeyboardFocusable() const {
  return content_frame_ != nullptr && HtmlElement::IsKeyboardFocusable();
}

void FrameOwnerElement::DispatchLoad() {
  Event* event = Event::CreateWithCurrentTime(GetEventTypeNames().load.string(), false, false);
  DispatchScopedEvent(event);
}

void FrameOwnerElement::SetEmbeddedContentView(FrameView* view) {
  if (view == embedded_view_) return;
  // The content document hears first when the element starts or stops showing a view: it
  // compares the new state with what the frame layer still answers for the element.
  const bool display_none = view == nullptr;
  Document* content = ContentDocument();
  if (content != nullptr && content->frame() != nullptr && display_none != IsDisplayNone()) {
    content->WillChangeFrameOwnerProperties(MarginWidth(), MarginHeight(), ScrollingMode(),
                                            display_none);
  }
  // Note: the element lets go of the old view before the view leaves its parent: leaving it may
  // dispose it, and a disposed view clears its owner's embedded view, which would tell the
  // content document and the client a second time.
  if (FrameView* old_view = std::exchange(embedded_view_, nullptr)) {
    if (old_view->ParentView() != nullptr) SetParentView(old_view, nullptr);
  }
  embedded_view_ = view;
  if (content_frame_ != nullptr) DidChangeOwnerProperties();
  LayoutNode* node = GetLayoutNode();
  if (node == nullptr) return;
  if (view != nullptr) {
    // The box draws another view now: it repaints whole. (A running page gives the view the
    // box's content rectangle after each layout of the owner's document.)
    node->RequestPaintInvalidationWithoutGeometryChange(kPaintInvalidationForEmbeddedContent);
    InProcessFrame* frame = node->GetFrame();
    SetParentView(view, frame != nullptr ? frame->view() : nullptr);
  }
  Document* owner_document = document();
  NodeObserverCache* cache =
      owner_document != nullptr ? owner_document->ExistingNodeObserverCache() : nullptr;
  if (cache != nullptr) cache->LayoutChildrenChanged(node);
}

bool FrameOwnerElement::LoadOrRedirectSubframe(const std::string& url, const RefString& name,
                                               bool replace) {
  if (content_frame_ != nullptr) {
    content_frame_->NavigateTo(document(), url, replace);
    return true;
  }
  if (!MayShowInNewFrame(url)) return false;
  InProcessFrame* frame = document() != nullptr ? document()->frame() : nullptr;
  if (frame == nullptr || frame->frame_client() == nullptr) return false;
  if (!SubframeLoadAllowed()) return false;
  return frame->frame_client()->CreateChildFrame(url, name, this) != nullptr;
}

namespace {

// Whether `url` names a local file: its scheme (letters compared without case) is "file".
bool IsFileAddress(std::string_view url) {
  constexpr std::string_view kScheme = "file:";
  if (url.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

std::string FrameOwnerElement::ReferrerForLoad(const runtime_base::ParsedUrl& url) const {
  Document* document = this->document();
  if (document == nullptr) return std::string();
  const int32_t own = ReferrerPolicy();
  const int32_t policy = own != 1 ? own : document->ReferrerPolicy();
  return GenerateReferrer(static_cast<uint8_t>(policy), url, document->OutgoingReferrer());
}

bool FrameOwnerElement::MayShowInNewFrame(const std::string& url) const {
  Document* document = this->document();
  if (document == nullptr) return false;
  if (!IsFileAddress(url) || IsFileAddress(document->url())) return true;
  document->AddConsoleMessage({kConsoleSourceSecurity, kConsoleLevelError,
                               "A page from the network may not show the local file " + url});
  return false;
}

void SetParentView(FrameView* view, FrameView* parent) {
  if (ViewUpdateSuspendScope::Count() != 0) {
    auto& moves = PendingViewMoves();
    auto found = std::find_if(moves.begin(), moves.end(),
                              [view](const auto& move) { return move.first == view; });
    if (found != moves.end()) {
      found->second = parent;
    } else {
      moves.emplace_back(view, parent);
    }
    return;
  }
  if (parent != nullptr) {
    view->SetParentView(parent);
    return;
  }
  if (view->ParentView() == nullptr) return;
  view->ParentView()->RemoveChildView(view);
  DisposeView(view);
}

void DisposeViewWhenResumed(FrameView* view) {
  if (ViewUpdateSuspendScope::Count() == 0) return DisposeView(view);
  PendingViewDisposals().push_back(view);
}

void ForgetPendingViewWork(FrameView* view) {
  auto& moves = PendingViewMoves();
  // A move of the view, or to it, is dropped: a child recorded for a parent that goes stays
  // where it is.
  moves.erase(std::remove_if(
                  moves.begin(), moves.end(),
                  [view](const auto& move) { return move.first == view || move.second == view; }),
              moves.end());
  for (std::vector<FrameView*>* list : {&PendingViewDetaches(), &PendingViewDisposals()}) {
    list->erase(std::remove(list->begin(), list->end(), view), list->end());
  }
}

void FlushPendingViewReparenting() {
  std::vector<std::pair<FrameView*, FrameView*>> moves;
  moves.swap(PendingViewMoves());
  for (auto [view, parent] : moves) {
    FrameView* old_parent = view->ParentView();
    if (parent == old_parent) continue;
    if (old_parent != nullptr) old_parent->RemoveChildView(view);
    if (parent != nullptr) view->SetParentView(parent);
    if (old_parent != nullptr && parent == nullptr) DisposeView(view);
  }
  std::vector<FrameView*> detaches;
  detaches.swap(PendingViewDetaches());
  for (FrameView* view : detaches) {
    if (view->ParentView() != nullptr) view->ParentView()->RemoveChildView(view);
  }
  std::vector<FrameView*> disposals;
  disposals.swap(PendingViewDisposals());
  for (FrameView* view : disposals) DisposeView(view);
}

}  // namespace engine
