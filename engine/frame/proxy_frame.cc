#include "engine/frame/proxy_frame.h"

#include <algorithm>
#include <utility>

#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/style_change_reason.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_id_registry.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/heap/gc_allocation.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

void InvalidateForStateChange(Element& element) {
  element.MarkForStyleRecalc(kNodeLocalStyleChange, StyleChangeReason("frame state changed"));
}

// OutOfProcessFrameView.
// ---------------------------------------------------------------------------------

OutOfProcessFrameView* OutOfProcessFrameView::Create(ProxyFrame* frame) {
  return MakeGarbageCollected<OutOfProcessFrameView>(frame);
}

OutOfProcessFrameView::OutOfProcessFrameView(ProxyFrame* frame) : frame_(frame) { Show(); }

OutOfProcessFrameClient* OutOfProcessFrameView::client() const {
  return frame_ != nullptr ? frame_->proxy_client() : nullptr;
}

void OutOfProcessFrameView::Trace(GcTracer* tracer) const { tracer->TraceMember(frame_); }

void OutOfProcessFrameView::SetParent(FrameView* parent) {
  parent_ = parent;
  FrameRectsChanged();
}

void OutOfProcessFrameView::SetFrameRect(const gfx2d::IntRect& rect) {
  if (rect.x == frame_rect_.x && rect.y == frame_rect_.y && rect.width == frame_rect_.width &&
      rect.height == frame_rect_.height) {
    return;
  }
  frame_rect_ = rect;
  FrameRectsChanged();
}

void OutOfProcessFrameView::FrameRectsChanged() {
  gfx2d::IntRect rect = frame_rect_;
  if (parent_ != nullptr) {
    IntPoint scroll = parent_->FlooredScrollOffset();
    IntPoint root = parent_->ConvertToRootFrame({rect.x - scroll.x, rect.y - scroll.y});
    rect.x = root.x;
    rect.y = root.y;
  }
  if (OutOfProcessFrameClient* frame_client = client()) frame_client->FrameRectsChanged(rect);
}

namespace {

// The box of the element that shows `frame`, or null.
BoxLayoutNode* OwnerBox(ProxyFrame* frame) {
  Element* owner = frame != nullptr ? frame->OwnerElement() : nullptr;
  LayoutNode* node = owner != nullptr ? owner->GetLayoutNode() : nullptr;
  return node != nullptr && node->IsBox() ? static_cast<BoxLayoutNode*>(node) : nullptr;
}

}  // namespace

void OutOfProcessFrameView::InvalidateRect(const gfx2d::IntRect& rect) {
  BoxLayoutNode* box = OwnerBox(frame_);
  if (box == nullptr) return;
  // Note: boxes repaint whole here; any rectangle of the view lies within its owner's box.
  box->RequestPaintInvalidationWithoutGeometryChange(kPaintInvalidationForEmbeddedContent);
}

void OutOfProcessFrameView::UpdateViewportIntersection() {
  BoxLayoutNode* box = OwnerBox(frame_);
  if (box == nullptr) return;
  // The root: the topmost in-process frame above this one.
  InProcessFrame* root = InProcessFrame::InProcessOrNull(frame_->Parent());
  while (root != nullptr && InProcessFrame::InProcessOrNull(root->Parent()) != nullptr) {
    root = InProcessFrame::InProcessOrNull(root->Parent());
  }
  FrameView* root_view = root != nullptr ? root->view() : nullptr;
  InProcessFrame* owner_frame = InProcessFrame::InProcessOrNull(frame_->Parent());
  FrameView* owner_view = owner_frame != nullptr ? owner_frame->view() : nullptr;
  if (root_view == nullptr || owner_view == nullptr) return;
  // The view's rectangle at the owner's content box, in the root frame's coordinates.
  runtime_base::SubpixelRect border_box = AbsoluteBorderBox(*box);
  const int32_t x = (border_box.x() + box->BorderLeft() + box->PaddingLeft()).ToInt();
  const int32_t y = (border_box.y() + box->BorderTop() + box->PaddingTop()).ToInt();
  IntRect in_root = owner_view->ContentsRectToRootFrame(
      {x, y, std::max(frame_rect_.width, 0), std::max(frame_rect_.height, 0)});
  // Clipped to what the root frame's viewport shows, then in the view's own coordinates.
  const int32_t left = std::max(in_root.x, 0);
  const int32_t top = std::max(in_root.y, 0);
  const int32_t right = std::min(in_root.x + in_root.width, root_view->size().width);
  const int32_t bottom = std::min(in_root.y + in_root.height, root_view->size().height);
  gfx2d::IntRect intersection;
  if (right > left && bottom > top) {
    intersection = {left - in_root.x, top - in_root.y, right - left, bottom - top};
  }
  const bool changed = intersection.x != last_intersection_.x ||
                       intersection.y != last_intersection_.y ||
                       intersection.width != last_intersection_.width ||
                       intersection.height != last_intersection_.height;
  if (changed) {
    if (OutOfProcessFrameClient* frame_client = client()) {
      frame_client->UpdateViewportIntersection(intersection);
    }
  }
  last_intersection_ = intersection;
}

void OutOfProcessFrameView::Hide() {
  self_visible_ = 0;
  if (OutOfProcessFrameClient* frame_client = client()) frame_client->VisibilityChanged(false);
}

void OutOfProcessFrameView::Show() {
  self_visible_ = 1;
  if (OutOfProcessFrameClient* frame_client = client()) frame_client->VisibilityChanged(true);
}

void OutOfProcessFrameView::SetParentVisible(bool visible) {
  if ((parent_visible_ != 0) == visible) return;
  parent_visible_ = visible ? 1 : 0;
  if (self_visible_ == 0) return;
  if (OutOfProcessFrameClient* frame_client = client()) frame_client->VisibilityChanged(visible);
}

void OutOfProcessFrameView::Dispose() {
  FrameOwner* owner = frame_ != nullptr ? frame_->owner() : nullptr;
  if (owner != nullptr && owner->EmbeddedProxyView() == this) owner->SetEmbeddedProxyView(nullptr);
  attached_ = false;
}

// ProxyFrame. -------------------------------------------------------------------------------------

ProxyFrame* ProxyFrame::Create(OutOfProcessFrameClient* client, Page* page, FrameOwner* owner) {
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
  TraceBase(tracer);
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
  view_ = OutOfProcessFrameView::Create(this);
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
