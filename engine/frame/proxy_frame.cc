#include "engine/frame/proxy_frame.h"

#include <utility>

#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/style_change_reason.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_id_registry.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

void InvalidateForStateChange(Element& element) {
  element.MarkForStyleRecalc(kNodeLocalStyleChange, StyleChangeReason("frame state changed"));
}

// ProxyFrameView. ---------------------------------------------------------------------------------

ProxyFrameView::ProxyFrameView(ProxyFrame* frame) : frame_(frame) {
  if (ProxyFrameClient* client = frame->proxy_client()) client->VisibilityChanged(true);
}

void ProxyFrameView::Trace(GcTracer* tracer) const { tracer->TraceMember(frame_); }

void ProxyFrameView::Dispose() {
  FrameOwner* owner = frame_ != nullptr ? frame_->owner() : nullptr;
  if (owner != nullptr && owner->EmbeddedProxyView() == this) owner->SetEmbeddedProxyView(nullptr);
  attached_ = false;
}

// ProxyFrame. -------------------------------------------------------------------------------------

ProxyFrame* ProxyFrame::Create(ProxyFrameClient* client, Page* page, FrameOwner* owner) {
  return MakeGarbageCollected<ProxyFrame>(WithClient{client}, page, owner);
}

ProxyFrame::ProxyFrame(WithClient client, Page* page, FrameOwner* owner)
    : Frame(client.client, page, owner), proxy_client_(client.client) {
  Init();
}

ProxyFrame::ProxyFrame(Frame* parent, Page* page, FrameOwner* owner)
    : Frame(TreeParent{parent}, page, owner) {
  Init();
}

void ProxyFrame::Init() {
  window_proxies_.frame = this;
  security_state_ = FrameSecurityState::Create();
  frame_record_.frame = this;
}

ProxyFrame::~ProxyFrame() = default;

void ProxyFrame::Trace(GcTracer* tracer) const {
  tracer->TraceMember(view_);
  tracer->TraceMember(security_state_);
  Frame::Trace(tracer);
}

const SecurityState* ProxyFrame::GetSecurityContext() const { return security_state_; }

void ProxyFrame::ReplicateSecurityContext(base::RefPtr<runtime_base::SecurityOrigin> origin,
                                          uint32_t sandbox_flags) {
  security_state_->SetOriginAndPolicySelf(
      OriginRef::Adopt(OriginRecord::ForOrigin(std::move(origin))));
  security_state_->AddSandboxFlags(sandbox_flags);
}

// Navigation. -------------------------------------------------------------------------------------

void ProxyFrame::Navigate(Document* origin_document, const std::string& url,
                          bool replace_current_item, bool user_gesture) {
  (void)user_gesture;  // the copy the client gets carries the gesture state of now
  FrameLoadRequest request;
  request.url = url;
  request.request_mode = kNavigateRequestMode;
  request.credentials_mode = kIncludeCredentialsMode;
  request.redirect_mode = kManualRedirectMode;
  // The requestor: the asking document's origin; without one, the request's own for a URL that
  // has an origin of its own.
  if (origin_document != nullptr) {
    request.requestor_origin =
        runtime_base::SecurityOrigin::ForUrl(runtime_base::ParsedUrl(origin_document->url()))
            ->ToString();
  } else {
    runtime_base::ParsedUrl parsed(url);
    if (parsed.is_valid() && parsed.has_authority())
      request.requestor_origin = runtime_base::SecurityOrigin::ForUrl(parsed)->ToString();
  }
  request.replace_current_item = replace_current_item;
  request.load_type = replace_current_item ? kFrameLoadReplaceCurrentItem : kFrameLoadStandard;
  if (proxy_client_ == nullptr || frame_client() == nullptr) {
    requested_navigations_.push_back(url);
    return;
  }
  FrameLoadRequest sent = request;
  sent.has_user_gesture = UserActivationScope::IsProcessingUserGesture();
  proxy_client_->Navigate(sent, replace_current_item);
}

void ProxyFrame::NavigateTo(Document* initiator, const std::string& url, bool replace) {
  Navigate(initiator, url, replace, UserActivationScope::IsProcessingUserGesture());
}

void ProxyFrame::NavigateWithRequest(const FrameLoadRequest& request) {
  if (proxy_client_ == nullptr || frame_client() == nullptr) {
    requested_navigations_.push_back(request.url);
    return;
  }
  FrameLoadRequest sent = request;
  sent.has_user_gesture = UserActivationScope::IsProcessingUserGesture();
  proxy_client_->Navigate(sent, sent.load_type == kFrameLoadReplaceCurrentItem);
}

void ProxyFrame::ForwardPostMessage(Event* event, const std::string& target_origin, Frame* source) {
  if (proxy_client_ != nullptr && frame_client() != nullptr)
    proxy_client_->ForwardPostMessage(event, target_origin, source);
}

// Views and layers. -------------------------------------------------------------------------------

void ProxyFrame::CreateView() {
  FrameOwner* owner = this->owner();
  if (owner == nullptr || !owner->IsElement() || owner->OwnerElement() == nullptr) return;
  view_ = MakeGarbageCollected<ProxyFrameView>(this);
  // Only an owner that is laid out shows the view.
  if (owner->OwnerElement()->GetLayoutNode() != nullptr) owner->SetEmbeddedProxyView(view_);
}

void ProxyFrame::SetLayer(base::RefPtr<CompositedLayerHandle> layer) {
  layer_ = std::move(layer);
  if (Element* element = OwnerElement()) InvalidateForStateChange(*element);
}

// Detaching. --------------------------------------------------------------------------------------

void ProxyFrame::DetachChildren() {
  // The client answers the tree: count the children, then collect them in the same order.
  size_t count = 0;
  for (Frame* child = FirstChild(); child != nullptr; child = child->NextSibling()) ++count;
  std::vector<Frame*> children;
  children.reserve(count);
  for (Frame* child = FirstChild(); child != nullptr; child = child->NextSibling())
    children.push_back(child);
  for (Frame* child : children) child->Detach(FrameDetachType::kRemoval);
}

bool ProxyFrame::DetachChildrenAndCheckPage() {
  DetachChildren();
  return page() != nullptr;
}

void ProxyFrame::Detach(FrameDetachType type) {
  if (detach_state() != FrameDetachState::kAttached) return;
  // 1. Detaching; the children go first, with no script running.
  set_detach_state(FrameDetachState::kDetaching);
  {
    ScriptForbiddenSection forbid;
    DetachChildren();
  }
  // 2-3. The view goes (the owner forgets it when it still shows it), the client hears of it,
  // the window proxies go and the frame-side record forgets the frame.
  // Note: a frame without a client still finishes detaching: its owner and page are let go and
  // it reaches the detached state, so nothing keeps pointing at a frame that is half gone.
  if (view_ != nullptr) view_->Dispose();
  if (proxy_client_ != nullptr && frame_client() != nullptr) proxy_client_->ProxyFrameDetached();
  window_proxies_.ClearForClose();
  view_ = nullptr;
  frame_record_.frame = nullptr;
  // 4. The layer handle goes, and the owner's box shows its state without it.
  if (layer_ != nullptr) {
    layer_ = nullptr;
    if (Element* element = OwnerElement()) InvalidateForStateChange(*element);
  }
  // 5. The base part: the client hears first, then the owner forgets this frame; the client
  // and page go.
  if (FrameClient* client = frame_client()) client->WillDetach();
  DetachBase(type);
  FrameIdRegistry::Instance().RemoveFrame(this);
  // 6. Detached.
  set_detach_state(FrameDetachState::kDetached);
}

}  // namespace engine
