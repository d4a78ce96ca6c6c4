// PageClient: what the frames and views of a page tell the page's embedder.
//
//   view->set_page_client(&client);
//   view->ScheduleVisualUpdate();           // the client is asked for an animation frame
//
// Each operation does nothing by default, so a client overrides what it wants to hear; a frame
// without page asks the empty page client (empty_page_client.h). Main thread only.

#ifndef ENGINE_FRAME_PAGE_CLIENT_H_
#define ENGINE_FRAME_PAGE_CLIENT_H_

#include <stdint.h>

#include <string>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/frame/cursor_choice.h"
#include "engine/html/html_frame_hooks.h"
#include "runtime_base/page/host_window_rect.h"
#include "runtime_base/page/screen_info.h"

namespace engine {

class Element;
class FrameView;
class HitTestResult;
class InProcessFrame;
class Node;
struct ViewSize;
struct ViewportDescription;

class PageClient {
 public:
  virtual ~PageClient() = default;

  // An update of `view` (a local root's view) is wanted at the next animation frame.
  virtual void ScheduleVisualUpdate(FrameView* view) {}
  // The layers of the local root `frame` were updated.
  virtual void DidUpdateLayers(InProcessFrame* frame) {}
  // The app regions of `frame`'s document changed (FrameView::annotated_regions).
  virtual void AnnotatedRegionsChanged(InProcessFrame* frame) {}
  // The selection of `frame` has no bounds to show.
  virtual void SelectionCleared(InProcessFrame* frame) {}
  // The pointer over `frame`'s view is to show `cursor` (always a set choice).
  virtual void SetCursor(InProcessFrame* frame, const CursorChoice& cursor) {}
  // A document of `frame` asks to be shown full-screen, or to leave full-screen mode; the page
  // answers through the document's full-screen record (OnEnteredFullScreen, OnLeftFullScreen).
  // And the element shown full-screen changed (either may be null).
  virtual void EnterFullScreenForFrame(InProcessFrame* frame) {}
  virtual void ExitFullScreenForFrame(InProcessFrame* frame) {}
  virtual void FullScreenElementChanged(InProcessFrame* frame, Element* from, Element* to) {}
  // The document of the main frame `frame` asks for `description` (the one in effect of its own
  // and its legacy sources).
  virtual void DidChangeViewportDescription(InProcessFrame* frame,
                                            const ViewportDescription& description) {}
  // The strip at the top of the page view changed its height or how much of it is shown.
  virtual void DidUpdateTopBar() {}
  // The screen `frame` is shown on; false (the default) when the embedder cannot tell.
  virtual bool GetScreenInfo(const InProcessFrame& frame, runtime_base::ScreenInfo* info) {
    return false;
  }
  // Whether the host shows bars of kind `bar` (kBrowserBar*) around the page: an application's
  // window has no tool, menu or status bars of the page's own; it scrolls with scroll bars.
  virtual bool IsBarVisible(int32_t bar) { return bar == kBrowserBarScroll; }
  // The contents of `frame`'s view took a new size (its document's, after a layout).
  virtual void ContentsSizeChanged(InProcessFrame* frame, const ViewSize& size) {}
  // The user or the compositor scrolled `frame`'s view; and the main frame's view scrolled.
  virtual void ScrollOffsetChanged(InProcessFrame* frame) {}
  virtual void MainFrameScrolled() {}
  // The scrollbars the client draws for `view` are to follow its scroll offset
  // (`offset_changed`) or its scrollbar look (`style_changed`).
  virtual void SyncScrollbars(FrameView* view, bool offset_changed, bool style_changed) {}
  // `view` reports its visible rectangle (contents coordinates): the client may put another in
  // `rect` and answer true (by default it keeps the view's).
  virtual bool OverrideVisibleRect(const FrameView& view, IntRect* rect) { return false; }
  // The main frame's view left forced throttling: its document may render from now on.
  virtual void MainFrameLeftForcedThrottling() {}
  // The page's scale (its scaled viewport's) changed; and the scale the page may take when
  // `scale` is asked for (the default allows any).
  virtual void PageScaleFactorChanged() {}
  virtual float ClampPageScaleFactor(float scale) { return scale; }

  // The window that shows the page: its rectangle on the screen (an empty one at the origin by
  // default), and a script of `frame` asking to move or size it (ignored by default).
  virtual runtime_base::HostWindowRect WindowRect() { return {}; }
  virtual void SetWindowRect(const runtime_base::HostWindowRect& rect, InProcessFrame& frame) {}
  // `rect` in the viewport of `view` (a local root's view) as it lies on the screen. By default
  // the viewport fills the window unscaled: the rectangle moved by the window's corner (saturated
  // to the integer range).
  virtual IntRect ViewportToScreen(const IntRect& rect, const FrameView& view) {
    const runtime_base::HostWindowRect window = WindowRect();
    return IntRect{SaturatedSum(rect.x, window.x), SaturatedSum(rect.y, window.y), rect.width,
                   rect.height};
  }
  // The modal dialogs of `frame`'s scripts. By default none shows and each is answered as a user
  // who dismissed it: a confirm is refused, a prompt cancelled. Before a prompt opens the client
  // is asked whether a dialog of `kind` (kModalDialogPrompt) may open now for the page's top
  // frame `top`. A prompt the user accepted gives true with its text in `result`.
  virtual void RunAlert(InProcessFrame& frame, const std::u16string& message) {}
  virtual bool RunConfirm(InProcessFrame& frame, const std::u16string& message) { return false; }
  virtual bool CanOpenModalDialog(InProcessFrame& top, int32_t kind,
                                  const std::u16string& message) {
    return true;
  }
  virtual bool RunPrompt(InProcessFrame& frame, const std::u16string& message,
                         const std::u16string& default_value, std::u16string* result) {
    return false;
  }
  // The tooltip shown over `frame`'s view: `text` (empty: none) with its direction (1 left to
  // right, 2 right to left). Ignored by default.
  virtual void SetToolTip(InProcessFrame& frame, const std::u16string& text, int32_t direction) {}
  // The mouse moved over what `result` found in `frame`'s view, retargeted out of user-agent
  // shadow trees (the element a page sees under the mouse): the client may show the link there
  // or the element's tooltip. Ignored by default.
  virtual void MouseDidMoveOverElement(InProcessFrame& frame, const HitTestResult& result) {}
  // A tap in `frame` pressed `node` (retargeted out of user-agent shadow trees): the client may
  // highlight it. Ignored by default.
  virtual void DidPressNode(InProcessFrame& frame, Node* node) {}
  // A script asked to print `frame` (ignored by default).
  virtual void Print(InProcessFrame& frame) {}
  // The request-from-page-client editing command hands `frame` to the embedder; the answer is
  // the command's result (false by default: nothing answered).
  virtual bool AnswerEditingRequest(InProcessFrame& frame) { return false; }
  // A script closed the page's window: the window is to close once the script's task is over.
  virtual void CloseWindowSoon() {}
  // window.open of a script in `opener` asks for a new top-level window named `name` showing
  // `url` (already resolved; empty: the initial empty document). The new window's main frame,
  // or null when the embedder opens none (the default). With `no_opener` the new frame does not
  // learn its opener.
  virtual InProcessFrame* CreateWindow(InProcessFrame& opener, const std::string& url,
                                       const std::u16string& name, bool no_opener) {
    return nullptr;
  }
  // A link of `frame`'s document whose target names no frame (or "_blank") asks for a new
  // top-level window named `name` showing `url` (resolved). True when the embedder was asked
  // (it opens the window or not); false (the default) when no embedder takes such requests.
  virtual bool OpenLinkInNewWindow(InProcessFrame& frame, const std::string& url,
                                   const std::u16string& name) {
    return false;
  }

 private:
  static int32_t SaturatedSum(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
  }
};

// The kinds of modal dialog CanOpenModalDialog is asked about.
inline constexpr int32_t kModalDialogAlert = 0;
inline constexpr int32_t kModalDialogConfirm = 1;
inline constexpr int32_t kModalDialogPrompt = 2;

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_CLIENT_H_
