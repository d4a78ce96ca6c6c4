// Frame: one node of a page's frame tree, the part every frame kind shares (a frame whose document
// lives in this process, InProcessFrame, and a placeholder for one hosted elsewhere,
// ProxyFrame). FrameClient answers every structural question of the tree; FrameOwner is
// what holds a nested frame in its parent's document.
//
//   Frame* top = frame->Top();                 // the client's answer, or the frame itself
//   Frame* root = Frame::LocalRoot(frame);     // highest in-process ancestor reached without a gap
//   frame->NotifyUserActivation();             // sticky: the frame and every ancestor
//   PageClient& client = frame->GetPageClient(); // the empty page client when detached
//
// The tree is not kept in the frame: parent, top, opener, first child and next sibling are asked
// of the frame's client (FrameTreeClient keeps them for frames of this process), so a frame whose
// client is gone (detached) has no parent and is its own top. Frames are collected objects that
// live on the main thread; only the count of live frames is changed with atomic operations.

#ifndef ENGINE_FRAME_FRAME_H_
#define ENGINE_FRAME_FRAME_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/memory/ref_counted_object.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class Document;
class Element;
class Frame;
class FrameOwner;
class FrameView;
class LinkElement;
class LayoutNode;
class LinkResource;
class Page;
class PageClient;
class PageSettings;
class OutOfProcessFrameView;
class ScriptWorld;
class SecurityState;
class WindowObject;
class WindowProxy;

// Why a frame detaches: 0 it is removed from its tree, 1 it is swapped for a frame of another
// kind.
enum class FrameDetachType : int32_t { kRemoval = 0, kSwap = 1 };

// The frame's progress through detaching.
enum class FrameDetachState : int32_t { kAttached = 0, kDetaching = 1, kDetached = 2 };

// Sandbox flags the navigation check reads (with the popup flags of engine/dom/nodes/document.h).
inline constexpr uint32_t kSandboxNavigation = 0x1;
inline constexpr uint32_t kSandboxTopNavigation = 0x20;
inline constexpr uint32_t kSandboxTopNavigationByUserActivation = 0x4000;

// Features the navigation check counts on the target's page.
inline constexpr uint32_t kTopNavigationFeature = 1426;
inline constexpr uint32_t kSandboxedTopNavigationFeature = 1749;
inline constexpr uint32_t kSandboxedTopNavigationWithoutActivationFeature = 1750;
inline constexpr uint32_t kSandboxedFrameTopNavigationFeature = 1751;
inline constexpr uint32_t kSandboxedFrameTopNavigationWithoutActivationFeature = 1752;
// The sample of each top navigation: 1 when the accessor was activated, plus 2 when allowed.
inline constexpr char kTopNavigationHistogram[] = "Kiln.Frame.TopNavigation";

// A process-wide switch of the navigation check, set at start-up: when on, a cross-origin frame
// without the user's activation may not navigate its top frame.
struct TopNavigationBlockingSwitch {
  bool on = false;
  static TopNavigationBlockingSwitch& Current();
};

// Whether `origin` may reach `frame` or one of its ancestors.
bool IsOriginAccessibleInFrameChain(const runtime_base::SecurityOrigin* origin, Frame* frame);

// The name by which a frame is looked up as a navigation target and as a named property of its
// parent's window; a frame with an owner takes the owner's FrameName.
struct FrameTreeRecord {
  Frame* frame = nullptr;
  RefString name;
  int32_t index = -1;
};

// What a frame asks about its place in the tree and tells when it goes. The tree answers belong
// to the client: a frame keeps no parent or child pointers of its own.
class FrameClient {
 public:
  virtual ~FrameClient() = default;

  virtual void WillDetach() {}
  virtual void Detached(FrameDetachType type) {}
  virtual Frame* Opener() const { return nullptr; }
  virtual void SetOpener(Frame* opener) {}
  virtual Frame* Parent() const { return nullptr; }
  virtual Frame* Top() const { return nullptr; }
  virtual Frame* NextSibling() const { return nullptr; }
  virtual Frame* FirstChild() const { return nullptr; }
  // The owner element `owner` of a frame of this client's document changed what the nested
  // frame reads of it (scrolling, margins, display).
  virtual void DidChangeOwnerProperties(Element* owner) {}
  // Makes a child frame for `owner` (of this client's frame's document) named `name`, loading
  // `url`; null when none is made.
  virtual Frame* CreateChildFrame(const std::string& url, const RefString& name,
                                  FrameOwner* owner) {
    return nullptr;
  }
  // The resource of `link` (of this client's frame's document), a link of a type the client
  // knows; null when it makes none.
  virtual LinkResource* CreateLinkResource(LinkElement& link) { return nullptr; }
  // The frame received the user's activation; `had_activation` tells whether it had one before.
  virtual void DidReceiveUserActivation(bool had_activation) {}
  // Marks the collected objects the client keeps (the frames of the tree).
  virtual void Trace(GcTracer* tracer) const {}
};

// What holds a nested frame: normally an element of the parent's document.
class FrameOwner {
 public:
  virtual ~FrameOwner() = default;

  // True when the owner is an element; then OwnerElement gives it.
  virtual bool IsElement() const = 0;
  virtual Element* OwnerElement() { return nullptr; }
  virtual Frame* ContentFrame() const = 0;
  // Takes `frame` as the content frame; false when the owner refuses it (the frame then has no
  // owner and its maker detaches it).
  virtual bool SetContentFrame(Frame* frame) = 0;
  virtual void ClearContentFrame() = 0;
  // 0 automatic, 1 never scrolls, 2 always scrolls.
  virtual int32_t ScrollingMode() const { return 0; }
  // The margins the nested document's body takes, in pixels; -1 when the owner sets none.
  virtual int32_t MarginWidth() const { return -1; }
  virtual int32_t MarginHeight() const { return -1; }
  // The view the content frame shows inside the owner's box (element owners only; others keep
  // none).
  virtual FrameView* EmbeddedContentView() const { return nullptr; }
  virtual void SetEmbeddedContentView(FrameView* view) {}
  // The same for a content frame held in another process: the view of its proxy frame.
  virtual OutOfProcessFrameView* EmbeddedProxyView() const { return nullptr; }
  virtual void SetEmbeddedProxyView(OutOfProcessFrameView* view) {}
  // Whether the owner shows its frame nowhere (the nested document then needs no rendering).
  virtual bool IsDisplayNone() const { return false; }
  // The name the owner gives its frame (the null string for none): the frame takes it when the
  // owner takes the frame; a later change of the owner's name leaves the frame's name alone.
  virtual RefString FrameName() const { return RefString(); }
  // The sandbox flags the owner puts on every document its frame is given from now on (0 for
  // none); a change reaches the frame's next document, not the one it shows.
  virtual uint32_t SandboxFlags() const { return 0; }
};

class Frame {
 public:
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  // Releases the name; the count of live frames falls (not at detach).
  virtual ~Frame();

  virtual void Trace(GcTracer* tracer) const;
  virtual bool IsInProcess() const = 0;
  bool IsOutOfProcess() const { return !IsInProcess(); }
  // Navigates the frame to `url` for `initiator`'s document, replacing the history entry when
  // `replace` holds.
  virtual void NavigateTo(Document* initiator, const std::string& url, bool replace) = 0;
  virtual void Detach(FrameDetachType type) = 0;
  // What the frame's document is allowed (its security state), or what was replicated for a
  // remote frame; null for a frame without a document.
  virtual const SecurityState* GetSecurityContext() const = 0;
  // The origin and sandbox flags of that state (null and 0 without one).
  base::RefPtr<runtime_base::SecurityOrigin> origin() const;
  uint32_t sandbox_flags() const;
  // A navigation of `target` that this frame's document was refused, and a warning about one
  // that went ahead; both reach the frame's console where it has one.
  virtual void ReportNavigationError(Frame* target, const std::string& reason) {}
  virtual void ReportNavigationWarning(const std::string& text) {}
  // Told by ForEachChildFrame: the parent's state changed.
  virtual void DidChangeParentState() {}

  FrameClient* frame_client() const { return client_; }
  Page* page() const { return page_; }
  // What shows the frame in its parent's document: the one link from a frame to its owner
  // (OwnerElement gives the element, which the frame keeps alive through tracing; an owner of
  // another kind must outlive the link). Null for a main frame, a frame its owner refused, and
  // after detach.
  FrameOwner* owner() const { return owner_; }
  FrameDetachState detach_state() const { return detach_state_; }
  bool has_received_user_activation() const { return has_received_user_activation_; }
  FrameTreeRecord& tree() { return tree_; }
  const FrameTreeRecord& tree() const { return tree_; }

  Frame* Parent() const { return client_ != nullptr ? client_->Parent() : nullptr; }
  Frame* Top();
  Frame* Opener() const { return client_ != nullptr ? client_->Opener() : nullptr; }
  Frame* FirstChild() const { return client_ != nullptr ? client_->FirstChild() : nullptr; }
  Frame* NextSibling() const { return client_ != nullptr ? client_->NextSibling() : nullptr; }
  bool IsMainFrame() const { return Parent() == nullptr; }
  // False for a remote frame; else true without parent or under a remote parent.
  bool IsLocalRoot() const;
  // Climbs from `frame` through in-process parents; null gives null.
  static Frame* LocalRoot(Frame* frame);
  // Marks the frame and every ancestor, whatever their kind, as having seen a user's activation
  // when the frame had not seen one (an activated frame's ancestors are left as they are); the
  // client hears of every activation. Nothing here clears it.
  void NotifyUserActivation();
  // The owner's element when the owner is one, else null.
  Element* OwnerElement() const;
  // The box that shows the frame in its parent's document: the owner element's layout node when
  // it can hold embedded content (a box, not a run of text); null for an owner that is not an
  // element, one without layout, and a frame without owner. OwnerLayoutNodeInto writes the same
  // into `out`.
  LayoutNode* OwnerLayoutNode() const;
  void OwnerLayoutNodeInto(LayoutNode** out) const { *out = OwnerLayoutNode(); }
  // Whether the frame's document may use the policy-controlled `feature` (kFullScreenPolicyFeature
  // of engine/dom/documents/document_full_screen.h): a main frame's document may use every feature
  // it names; a nested frame's only when its parent's may and its owner element's allow attribute
  // lists the feature with an allowlist that matches the frame's document (see AllowlistMatches). A
  // frame without document, a detached one and an unknown feature are refused.
  bool IsPolicyFeatureEnabled(int32_t feature) const;
  // The frame's window proxy in `world`, its context made first when it has none or its global
  // was detached (a proxy whose frame is gone stays as it is); null for a frame with no proxies
  // of its own (one hosted elsewhere).
  virtual WindowProxy* WindowProxyForWorld(ScriptWorld& world) { return nullptr; }
  // The page's client, or the process's empty page client when the frame has no page.
  PageClient& GetPageClient() const;
  // The page's settings, null without page.
  PageSettings* GetSettings() const;
  // The frame named `name` that `accessor` may reach, or null.
  Frame* FindNavigationTarget(const RefString& name, Frame* accessor);
  // The highest ancestor chain member below the first ancestor whose origin cannot reach this
  // frame's; null without client or parent, and when every ancestor can.
  Frame* TopmostSameOriginAncestor();
  // Tells each child (collected first, so the walk is stable while they react) that this frame's
  // state changed; returns how many were told.
  int32_t ForEachChildFrame();

  // Whether `accessor` may navigate or act on `target`: the accessor's sandbox, the tree, the
  // origins and the openers decide, and a top navigation without the user's activation is
  // counted, sampled and (with the blocking switch) refused. A refusal is reported on the
  // accessor's console. A frame may always act on itself, counting nothing.
  static bool CanAccess(Frame* accessor, Frame* target);
  // The decision of CanAccess without its counting; `reason` says why when it is false.
  static bool CheckNavigationPermission(Frame* accessor, Frame* target, std::string* reason);
  // Whether the frame's document cannot reach its top frame's.
  bool IsCrossOriginToTop();

  // Frames made and not yet destroyed in the process.
  static int32_t LiveFrameCount();

 protected:
  // Registers the frame: with an owner, as the owner's content frame; without one and without
  // parent, as the page's main frame.
  Frame(FrameClient* client, Page* page, FrameOwner* owner);
  // The same for a frame whose own FrameTreeClient keeps its place as the last child of `parent`
  // (may be null).
  struct TreeParent {
    Frame* frame;
  };
  Frame(TreeParent parent, Page* page, FrameOwner* owner);

  // The base part of detaching: the opener goes, the owner forgets this frame when it still
  // shows it, the client hears of it, and client and page are dropped.
  void DetachBase(FrameDetachType type);
  // Marks what the base part holds (the client's tree links and an owner element); every frame
  // kind's Trace ends with it.
  void TraceBase(GcTracer* tracer) const;
  void set_detach_state(FrameDetachState state) { detach_state_ = state; }
  void set_page(Page* page) { page_ = page; }
  void set_owner(FrameOwner* owner) { owner_ = owner; }
  void clear_user_activation() { has_received_user_activation_ = false; }

 private:
  void Register();

  FrameTreeRecord tree_;
  Page* page_;
  FrameOwner* owner_;
  bool has_received_user_activation_ = false;
  FrameDetachState detach_state_ = FrameDetachState::kAttached;
  FrameClient* client_;
  // The client this frame made for itself (its tree links), kept after detach for tracing.
  std::unique_ptr<FrameClient> owned_client_;
};

// The name of a policy feature in an allow attribute; null for an unknown feature.
const char* PolicyFeatureName(int32_t feature);
// Whether the allowlist text of an allow attribute's directive ("*", "'self'", "'src'",
// "'none'", origins, separated by white space; empty means 'src') takes the nested document of
// origin `frame_origin`, shown by an owner of a document of origin `owner_origin` that declares
// the origin `src_origin` for its frame (its source address's; its own document's for a srcdoc
// frame or one without source; null when the source address is not valid).
bool AllowlistMatches(std::string_view allowlist, const runtime_base::SecurityOrigin& frame_origin,
                      const runtime_base::SecurityOrigin& owner_origin,
                      const runtime_base::SecurityOrigin* src_origin);

// Counts `feature` on the recorder of the frame's page; nothing without a frame or a page.
void CountFeatureForFrame(Frame* frame, uint32_t feature);
// The same through the document's frame; nothing without a document, its frame or a page.
void CountFeatureForDocument(const Document* document, uint32_t feature);

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_H_
