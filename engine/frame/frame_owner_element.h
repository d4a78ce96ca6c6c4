// FrameOwnerElement: the base of the elements that show a nested frame (the element side of
// FrameOwner). It keeps the content frame and the view that frame shows inside the element's
// box, counts connected subframes along its ancestor chain, loads or redirects its subframe, and
// moves embedded views between parent views, queueing the moves while view updates are
// suspended (ViewUpdateSuspendScope) and applying them when the outermost suspension ends.
//
//   class FrameElementBase : public engine::FrameOwnerElement { ... };   // iframe and frame
//   owner->LoadOrRedirectSubframe("https://a.example/", name, false);
//   engine::SetParentView(view, parent_view);     // queued while updates are suspended
//
// A node and each of its ancestors (shadow roots climb to their hosts) count the connected frames
// in their subtree, as a page counts its subframes; the counts follow subtrees moved through the
// tree (connected_subframe_counts.h). Both are held to kMaxConnectedSubframes, checked wherever a
// frame becomes an owner's content frame: a frame past it is refused (logged and told to the
// document's console), never a trap. Main thread only.

#ifndef ENGINE_FRAME_FRAME_OWNER_ELEMENT_H_
#define ENGINE_FRAME_FRAME_OWNER_ELEMENT_H_

#include <stdint.h>

#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/frame/frame.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class FrameView;

// The most subframes a page shows, and the most connected frames one node's subtree counts
// (the count's field holds up to 1023).
inline constexpr int32_t kMaxConnectedSubframes = 1000;

class FrameOwnerElement : public HtmlElement, public FrameOwner {
 public:
  FrameOwnerElement(QualifiedName* tag, Document* document);
  void Trace(GcTracer* tracer) const override;
  bool IsFrameOwnerElement() const override { return true; }

  // FrameOwner.
  bool IsElement() const override { return true; }
  Element* OwnerElement() override { return this; }
  Frame* ContentFrame() const override { return content_frame_; }
  // Takes `frame` and raises the counts of the element and every node above it (shadow roots
  // climb to their hosts) and the page's subframe count; refuses it (false, logged and told to
  // the document's console) past the page's limit or a subtree's.
  bool SetContentFrame(Frame* frame) override;
  // Drops the content frame, lowering the counts SetContentFrame raised.
  void ClearContentFrame() override;
  FrameView* EmbeddedContentView() const override { return embedded_view_; }
  // Takes `view` as the view shown in the element's box (nothing when it is the one shown): an
  // in-process content document hears first when the element starts or stops showing a view,
  // the old view leaves its parent view, the client of the element's frame hears of the change,
  // and, when the element has a layout node, the node repaints, the new view goes under the view
  // of the frame showing the node's document and the node-observer cache hears of the node.
  void SetEmbeddedContentView(FrameView* view) override;
  OutOfProcessFrameView* EmbeddedProxyView() const override { return embedded_proxy_view_; }
  void SetEmbeddedProxyView(OutOfProcessFrameView* view) override;
  // The value of the element's name attribute (the null string without one).
  RefString FrameName() const override;

  // Keyboard navigation focuses the element only while it shows a frame.
  bool IsKeyboardFocusable() const override;
  // Dispatches a trusted load event at the element (queued while a scope holds events back):
  // its content frame's document finished loading.
  void DispatchLoad();

  // Detaches the content frame, when there is one (the element leaves its document, or its
  // frame's parent document goes): an in-process frame's document unloads first, its script
  // seeing the element show it still; afterwards the element has no content frame.
  void DisconnectContentFrame();
  // The content frame's document when it is in this process, else null.
  Document* ContentDocument() const;
  // Tells the client of the element's frame that what the nested frame reads of the element
  // changed.
  void DidChangeOwnerProperties();
  // True while the element shows no view of its frame.
  bool IsDisplayNone() const override {
    return embedded_view_ == nullptr && embedded_proxy_view_ == nullptr;
  }
  // Navigates the content frame, or asks the element's frame client for one: true when a
  // navigation or a frame was started. No frame is made for an address the element's document
  // may not show, under a subtree whose frames are being disconnected, nor past the page's
  // subframe limit.
  bool LoadOrRedirectSubframe(const std::string& url, const RefString& name, bool replace);
  // The referrer policy the element gives its frame's loads (a referrer policy value of
  // anchor_element.h's GenerateReferrer); 1, the default, leaves it to the document's policy.
  virtual int32_t ReferrerPolicy() const { return 1; }
  // The Referer field of a load of `url` into the element's frame: the element's policy when it
  // gives one, else its document's, applied to the document's outgoing referrer. Empty without
  // a document, or when the policy sends none (a secure page tells a plain one nothing).
  std::string ReferrerForLoad(const runtime_base::ParsedUrl& url) const;
  // Whether the element's document may show `url` in a new frame: a page that is not itself a
  // local file may not show one (the refusal is told to the document's console). False without
  // a document.
  [[nodiscard]] bool MayShowInNewFrame(const std::string& url) const;

  // Whether a content frame may be made for the element now: not under a subtree whose frames
  // are being disconnected, and within the page's and every subtree's limit (a refusal by limit
  // is logged and told to the document's console).
  [[nodiscard]] bool SubframeLoadAllowed() const;

  // The connected frames `node`'s subtree counts (0 without extra data). The counts follow the
  // tree: a subtree linked in or out carries its count to the nodes above it.
  static int32_t ConnectedSubframeCount(const Node* node);

 private:
  // False (reported) when `page` (may be null) or a subtree above the element is at its limit.
  bool WithinSubframeLimits(Page* page) const;

  Frame* content_frame_ = nullptr;
  FrameView* embedded_view_ = nullptr;
  OutOfProcessFrameView* embedded_proxy_view_ = nullptr;
  // The page whose subframe count this element's frame raised.
  Page* counted_page_ = nullptr;
};

// Moves `view` under `parent` (null: out of its parent, then disposed); while view updates are
// suspended the move is recorded instead, a later request for the view replacing it.
void SetParentView(FrameView* view, FrameView* parent);
// Applies the recorded moves (only a final parent that differs from the current one moves a
// view; a null one detaches and disposes it), then the recorded detaches and disposals.
void FlushPendingViewReparenting();
// Records a view to dispose at the next flush (disposed at once while nothing is suspended).
void DisposeViewWhenResumed(FrameView* view);
// Drops what is recorded for `view` (its move, moves to it, its detach and disposal): told by a
// view as it is destroyed, so that the flush never reaches it.
void ForgetPendingViewWork(FrameView* view);

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_OWNER_ELEMENT_H_
