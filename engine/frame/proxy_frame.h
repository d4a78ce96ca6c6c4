// ProxyFrame: the frame whose document is not held by this engine instance (it lives in another
// process). It has no document, loader or layout of its own: it keeps its place in the frame
// tree, the security context replicated from the process that hosts it, a record of window
// proxies of the remote kind, a lightweight view its owner element embeds, an optional
// compositing layer handle, and it forwards navigation to its OutOfProcessFrameClient.
//
//   auto* proxy = engine::ProxyFrame::Create(client, page, owner);
//   proxy->CreateView();                                // the owner element embeds its view
//   proxy->NavigateWithRequest(request);                // the client carries it out
//   proxy->Detach(engine::FrameDetachType::kRemoval);   // detach state 2 afterwards
//
// A frame made with the tree-parent constructor keeps its own tree client and records the
// navigations asked of it (no client carries them out). Collected; main thread only.

#ifndef ENGINE_FRAME_PROXY_FRAME_H_
#define ENGINE_FRAME_PROXY_FRAME_H_

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/dom/nodes/security_state.h"
#include "engine/frame/frame.h"
#include "engine/frame/frame_load_request.h"
#include "gfx2d/geometry.h"

namespace engine {

class Event;
class FrameView;
class ProxyFrame;

// A compositing layer shown for the frame in its owner's box, shared by reference count with the
// compositor that made it.
class CompositedLayerHandle : public base::RefCountedObject {};

// What a proxy frame asks of the embedder that hosts its document elsewhere, besides the tree
// answers of FrameClient.
class OutOfProcessFrameClient : public FrameClient {
 public:
  // Navigates the frame's document to `request` (the load type says whether it replaces).
  virtual void Navigate(const FrameLoadRequest& request, bool replace_current_item) {}
  // Posts `event` (a message event) to the frame's window for `target_origin` from `source`.
  virtual void ForwardPostMessage(Event* event, const std::string& target_origin, Frame* source) {}
  // Where the frame's view lies in the root frame's coordinates, and the part of it that the
  // root frame's viewport shows, in the view's own coordinates (empty when none shows).
  virtual void FrameRectsChanged(const gfx2d::IntRect& rect) {}
  virtual void UpdateViewportIntersection(const gfx2d::IntRect& intersection) {}
  // The frame's view was shown (true) or hidden (false).
  virtual void VisibilityChanged(bool visible) {}
  // The proxy frame finished its own detaching (its view and window proxies are gone).
  virtual void ProxyFrameDetached() {}
};

// The view of a proxy frame: what its owner element shows in its box (the pixels come from the
// process that hosts the document). It keeps the frame rectangle its owner's layout gives it and
// tells the frame's client where that lies in the root frame, how much of it the root frame's
// viewport shows, and whether it is shown.
class OutOfProcessFrameView {
 public:
  // A new view of `frame`, shown.
  static OutOfProcessFrameView* Create(ProxyFrame* frame);
  explicit OutOfProcessFrameView(ProxyFrame* frame);
  void Trace(GcTracer* tracer) const;

  ProxyFrame* frame() const { return frame_; }
  bool attached() const { return attached_; }
  void set_attached(bool attached) { attached_ = attached; }

  // The parent view (a view of this process) the rectangle is relative to; the client hears
  // the new place.
  void SetParent(FrameView* parent);
  FrameView* parent() const { return parent_; }
  // A new frame rectangle (the same one changes nothing); the client hears where it lies.
  void SetFrameRect(const gfx2d::IntRect& rect);
  const gfx2d::IntRect& frame_rect() const { return frame_rect_; }
  // Tells the client the frame rectangle in the root frame's coordinates: less the parent's
  // floored scroll offset, through the parent's conversion.
  void FrameRectsChanged();
  // Repaints the owner's box where `rect` (in the view's coordinates) shows; nothing without an
  // owner box.
  void InvalidateRect(const gfx2d::IntRect& rect);
  // The parent view's lifecycle asks: the part of the view that the root frame's viewport shows,
  // told to the client when it changed since the last time.
  void UpdateViewportIntersection();
  const gfx2d::IntRect& last_intersection() const { return last_intersection_; }
  void Hide();
  void Show();
  // The parent's visibility; the client hears a change only while the view itself is shown.
  void SetParentVisible(bool visible);
  bool self_visible() const { return self_visible_ != 0; }
  bool parent_visible() const { return parent_visible_ != 0; }
  // The owner element that still embeds this view forgets it; the view is no longer attached.
  void Dispose();

 private:
  OutOfProcessFrameClient* client() const;

  ProxyFrame* frame_;
  FrameView* parent_ = nullptr;
  gfx2d::IntRect frame_rect_;
  uint8_t self_visible_ = 0;
  uint8_t parent_visible_ = 1;
  gfx2d::IntRect last_intersection_;
  bool attached_ = false;
};

// The window proxies a proxy frame gives scripts: of the remote kind (1), for the main world and
// for isolated worlds by id. Scripts reach windows of other processes only through them.
struct RemoteWindowProxies {
  static constexpr int32_t kRemoteKind = 1;
  ProxyFrame* frame = nullptr;
  int32_t kind = kRemoteKind;
  bool has_main_world_proxy = false;
  std::map<int32_t, bool> isolated_world_proxies;
  // Drops every proxy (the frame detaches).
  void ClearForClose() {
    has_main_world_proxy = false;
    isolated_world_proxies.clear();
  }
};

// The frame-side record: the frame it stands for (cleared when the frame detaches) and the
// entries the frame's embedder keeps for it.
struct ProxyFrameRecord {
  ProxyFrame* frame = nullptr;
  std::vector<int64_t> entries;
};

class ProxyFrame final : public Frame {
 public:
  // A proxy frame for `client` (may be null) on `page` (may be null), registered with `owner`,
  // or as the page's main frame without one.
  static ProxyFrame* Create(OutOfProcessFrameClient* client, Page* page, FrameOwner* owner);
  struct WithClient {
    OutOfProcessFrameClient* client;
  };
  ProxyFrame(WithClient client, Page* page, FrameOwner* owner);
  // Joins the tree as the last child of `parent` (may be null) on `page` (may be null).
  ProxyFrame(Frame* parent, Page* page, FrameOwner* owner);
  ~ProxyFrame() override;

  void Trace(GcTracer* tracer) const override;
  bool IsInProcess() const override { return false; }
  const SecurityState* GetSecurityContext() const override;

  // Navigates to `url` for `origin_document` (may be null): a frame-load request with the
  // navigation's request modes, the requestor origin from the document's URL, and the replace
  // flag; the client gets it with the current gesture state. Without a client it is recorded.
  void Navigate(Document* origin_document, const std::string& url, bool replace_current_item,
                bool user_gesture);
  void NavigateTo(Document* initiator, const std::string& url, bool replace) override;
  // Passes a copy of `request` with the current gesture state to the client (form submission
  // into a proxy frame); recorded without a client.
  void NavigateWithRequest(const FrameLoadRequest& request);
  // Passes its arguments to the client's ForwardPostMessage.
  void ForwardPostMessage(Event* event, const std::string& target_origin, Frame* source);

  // Detaching: the state goes 0 -> 1 -> 2; afterwards the frame has no client, page, owner or
  // view. Children are detached first, with script forbidden.
  void Detach(FrameDetachType type) override;
  // Detaches every child frame (collected first, in order, so the walk is stable).
  void DetachChildren();
  // Detaches the children; whether the frame still has a page afterwards.
  bool DetachChildrenAndCheckPage();

  // Makes the view when the owner is a local element: the client hears it is visible, and an
  // owner with a layout node embeds the view.
  void CreateView();
  OutOfProcessFrameView* view() const { return view_; }
  // Takes a reference to `layer` (the old one released) and invalidates the owner element's
  // style.
  void SetLayer(base::RefPtr<CompositedLayerHandle> layer);
  CompositedLayerHandle* layer() const { return layer_.get(); }

  OutOfProcessFrameClient* proxy_client() const { return proxy_client_; }
  const RemoteWindowProxies& window_proxies() const { return window_proxies_; }
  RemoteWindowProxies& window_proxies() { return window_proxies_; }
  const ProxyFrameRecord& frame_record() const { return frame_record_; }

  // The origin and sandbox flags the hosting process reports for the frame's document; flags only
  // grow, and those that sandbox the origin make an origin given opaque.
  void ReplicateSecurityContext(base::RefPtr<runtime_base::SecurityOrigin> origin,
                                uint32_t sandbox_flags);
  // The navigations asked of a frame without a client, in order.
  const std::vector<std::string>& requested_navigations() const { return requested_navigations_; }

 private:
  void Init();

  OutOfProcessFrameClient* proxy_client_ = nullptr;
  OutOfProcessFrameView* view_ = nullptr;
  FrameSecurityState* security_state_ = nullptr;
  base::RefPtr<CompositedLayerHandle> layer_;
  RemoteWindowProxies window_proxies_;
  ProxyFrameRecord frame_record_;
  std::vector<std::string> requested_navigations_;
};

// Invalidates `element`'s style for a change of the state it shows (its frame's layer).
void InvalidateForStateChange(Element& element);

}  // namespace engine

#endif  // ENGINE_FRAME_PROXY_FRAME_H_
