#include "engine/frame/frame.h"

#include <atomic>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/security_state.h"
#include "engine/frame/empty_page_client.h"
#include "engine/frame/frame_id_registry.h"
#include "engine/frame/frame_tree_client.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

std::atomic<int32_t> g_live_frame_count{0};

}  // namespace

Frame::Frame(FrameClient* client, Page* page, FrameOwner* owner)
    : page_(page), owner_(owner), client_(client) {
  tree_.frame = this;
  g_live_frame_count.fetch_add(1, std::memory_order_relaxed);
  Register();
}

Frame::Frame(TreeParent parent, Page* page, FrameOwner* owner)
    : page_(page), owner_(owner), client_(nullptr) {
  tree_.frame = this;
  g_live_frame_count.fetch_add(1, std::memory_order_relaxed);
  auto client = std::make_unique<FrameTreeClient>(this, parent.frame);
  FrameTreeClient* tree_client = client.get();
  owned_client_ = std::move(client);
  client_ = tree_client;
  tree_client->Link();
  Register();
}

void Frame::Register() {
  if (owner_ != nullptr) {
    if (!owner_->SetContentFrame(this)) {
      owner_ = nullptr;
      return;
    }
    if (Element* element = OwnerElement()) HeapWriteBarrier(this, element);
    tree_.name = owner_->FrameName();
  } else if (page_ != nullptr && Parent() == nullptr) {
    // Note: a child frame made without an owner (a test's, or one whose owner comes later) stays
    // a child; only a frame without parent becomes the page's main frame.
    page_->set_main_frame(this);
  }
}

Frame::~Frame() {
  // A frame collected without detaching leaves no id behind for another at its address.
  if (FrameIdRegistry::Exists()) FrameIdRegistry::Instance().RemoveFrame(this);
  g_live_frame_count.fetch_sub(1, std::memory_order_relaxed);
}

int32_t Frame::LiveFrameCount() { return g_live_frame_count.load(std::memory_order_relaxed); }

void Frame::Trace(GcTracer* tracer) const {
  if (owned_client_ != nullptr) owned_client_->Trace(tracer);
  // An owner element lives on the collected heap; other owners are kept by their makers.
  if (Element* element = OwnerElement()) tracer->TraceMember(element);
}

void Frame::DetachBase(FrameDetachType type) {
  if (client_ != nullptr) client_->SetOpener(nullptr);
  if (owner_ != nullptr) {
    // An owner that shows another frame by now keeps it.
    if (owner_->ContentFrame() == this) owner_->ClearContentFrame();
    owner_ = nullptr;
  }
  if (client_ != nullptr) client_->Detached(type);
  client_ = nullptr;
  page_ = nullptr;
}

Frame* Frame::Top() {
  Frame* top = client_ != nullptr ? client_->Top() : nullptr;
  return top != nullptr ? top : this;
}

bool Frame::IsLocalRoot() const {
  if (IsOutOfProcess()) return false;
  Frame* parent = Parent();
  return parent == nullptr || parent->IsOutOfProcess();
}

Frame* Frame::LocalRoot(Frame* frame) {
  if (frame == nullptr) return nullptr;
  Frame* root = frame;
  for (Frame* up = root->Parent(); up != nullptr && up->IsInProcess(); up = up->Parent()) {
    root = up;
  }
  return root;
}

void Frame::NotifyUserActivation() {
  // The first activation marks the frame and its ancestors; later ones find them marked.
  bool had_activation = has_received_user_activation_;
  if (!had_activation) {
    for (Frame* frame = this; frame != nullptr; frame = frame->Parent()) {
      frame->has_received_user_activation_ = true;
    }
  }
  if (client_ != nullptr) client_->DidReceiveUserActivation(had_activation);
}

Element* Frame::OwnerElement() const {
  if (owner_ == nullptr || !owner_->IsElement()) return nullptr;
  return owner_->OwnerElement();
}

PageClient& Frame::GetPageClient() const {
  return page_ != nullptr ? page_->client() : EmptyPageClient::Instance();
}

PageSettings* Frame::GetSettings() const { return page_ != nullptr ? &page_->settings() : nullptr; }

void CountFeatureForFrame(Frame* frame, uint32_t feature) {
  if (frame != nullptr && frame->page() != nullptr) {
    frame->page()->feature_use_recorder().TestAndSetFeatureBit(feature);
  }
}

void CountFeatureForDocument(const Document* document, uint32_t feature) {
  if (document != nullptr) CountFeatureForFrame(document->frame(), feature);
}

Frame* Frame::FindNavigationTarget(const RefString& name, Frame* accessor) {
  if (name.IsNull() || name.IsEmpty()) return nullptr;
  // The frames of the tree in tree order, from the top.
  std::vector<Frame*> pending{Top()};
  while (!pending.empty()) {
    Frame* frame = pending.back();
    pending.pop_back();
    if (frame->tree_.name == name) {
      return CanAccess(accessor, frame) ? frame : nullptr;
    }
    std::vector<Frame*> children;
    for (Frame* child = frame->FirstChild(); child != nullptr; child = child->NextSibling()) {
      children.push_back(child);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
  return nullptr;
}

base::RefPtr<runtime_base::SecurityOrigin> Frame::origin() const {
  const SecurityState* state = GetSecurityContext();
  return state != nullptr ? state->security_origin() : nullptr;
}

uint32_t Frame::sandbox_flags() const {
  const SecurityState* state = GetSecurityContext();
  return state != nullptr ? state->sandbox_flags() : 0;
}

Frame* Frame::TopmostSameOriginAncestor() {
  if (client_ == nullptr || Parent() == nullptr) return nullptr;
  base::RefPtr<runtime_base::SecurityOrigin> origin = this->origin();
  Frame* below = this;
  for (Frame* ancestor = Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
    base::RefPtr<runtime_base::SecurityOrigin> ancestor_origin = ancestor->origin();
    bool accessible =
        origin != nullptr && ancestor_origin != nullptr && ancestor_origin->CanAccess(*origin);
    if (!accessible) return below;
    below = ancestor;
  }
  return nullptr;
}

int32_t Frame::ForEachChildFrame() {
  std::vector<Frame*> children;
  for (Frame* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    children.push_back(child);
  }
  for (Frame* child : children) child->DidChangeParentState();
  return static_cast<int32_t>(children.size());
}

}  // namespace engine
