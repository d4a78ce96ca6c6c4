// DomFrameHooks: what the node tree asks of frames and their views, declared here and implemented
// by the frame layer at start-up. LocalFrame (the frame a document is shown in) and FrameView
// (its view, which drives layout and painting and writes the lifecycle states 8 and above) are
// opaque to the node tree.
//
//   engine::DomFrameHooks& frames = *engine::DomServices::Current().frame;
//   if (engine::FrameView* view = frames.ViewOf(document->frame())) frames.DidRecalcStyle(view);
//
// Without a frame layer the inert hooks know no views: every frame has none, so documents stay
// in state 1 and the view operations are never reached; reaching one traps. Main thread only.

#ifndef ENGINE_DOM_DOM_FRAME_HOOKS_H_
#define ENGINE_DOM_DOM_FRAME_HOOKS_H_

#include <stdint.h>

namespace engine {

class Document;
class Element;
class FrameView;
class LocalFrame;

class DomFrameHooks {
 public:
  virtual ~DomFrameHooks() = default;

  // The frame's view, or null.
  virtual FrameView* ViewOf(LocalFrame* frame) = 0;
  // The document the view shows.
  virtual Document* DocumentOfView(FrameView* view) = 0;
  // The document of the frame's owner element when the owner is an element of a local parent
  // frame, else null.
  virtual Document* OwnerDocumentOf(LocalFrame* frame) = 0;
  // The frame's owner element when the owner is an element of a local parent frame, else null.
  virtual Element* OwnerElementOf(LocalFrame* frame) { return nullptr; }
  // The frame is told that its document was attached.
  virtual void FrameDidAttachDocument(LocalFrame* frame) = 0;
  // The frame's input handling recomputes its hover state soon.
  virtual void ScheduleHoverStateUpdate(LocalFrame* frame) = 0;
  // The frame's owner element forgets its embedded view (teardown).
  virtual void ClearOwnerEmbeddedView(LocalFrame* frame) = 0;
  // The answer of the frame client's settings for the second context feature: 0 or 1, or -1
  // when the client has no settings object.
  virtual int32_t FrameFeatureSetting(LocalFrame* frame, bool default_value) = 0;
  // The frame's count of detaches in progress.
  virtual void EnterDetach(LocalFrame* frame) = 0;
  virtual void LeaveDetach(LocalFrame* frame) = 0;

  // The view's rendering is throttled (hidden, or held back for a cross-origin parent).
  virtual bool ShouldThrottleRendering(FrameView* view) = 0;
  // Asks the page for an animation frame for the view, unless it suppresses them.
  virtual void ScheduleVisualUpdate(FrameView* view) = 0;
  // The view's step after a style recalculation.
  virtual void DidRecalcStyle(FrameView* view) = 0;
  // Whether the view has a pending layout or nested layout requests.
  virtual bool NeedsLayout(FrameView* view) = 0;
  // Lays out (the view moves its document through states 8, 9 and 10).
  virtual void UpdateLayoutIfNeeded(FrameView* view) = 0;
  // The view's step after layout.
  virtual void DidUpdateLayout(FrameView* view) = 0;
  // The view's two pending update sets.
  virtual void ProcessPendingUpdateSets(FrameView* view) = 0;
  virtual void DidAttachDocument(FrameView* view) = 0;
  // The view is told before its document is torn down.
  virtual void WillBeDisposed(FrameView* view) = 0;

  // Applies the view reparenting collected while view updates were suspended.
  virtual void FlushPendingViewReparenting() = 0;
  // Whether the page showing `frame` has the focus (its focus controller's answer); focus and
  // blur events go out only while it has. The base answers yes for every frame.
  virtual bool IsPageFocused(LocalFrame* frame) { return frame != nullptr; }
  // The view's layout viewport in CSS pixels; false when the view cannot tell (media queries
  // then see a 0 x 0 viewport).
  virtual bool ViewportSize(FrameView* view, double* width, double* height) { return false; }
};

}  // namespace engine

#endif  // ENGINE_DOM_DOM_FRAME_HOOKS_H_
