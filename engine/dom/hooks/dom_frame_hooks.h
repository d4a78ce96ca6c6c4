// DomFrameHooks: what the node tree asks of frames and their views, declared here and implemented
// by the frame layer at start-up. InProcessFrame (the frame a document is shown in) and FrameView
// (its view, which drives layout and painting and writes the lifecycle states 8 and above) are
// opaque to the node tree.
//
//   engine::DomFrameHooks& frames = *engine::DomServices::Current().frame;
//   if (engine::FrameView* view = frames.ViewOf(document->frame())) frames.DidRecalcStyle(view);
//
// Without a frame layer the inert hooks know no views: every frame has none, so documents stay
// in state 1 and the view operations are never reached; reaching one traps. Main thread only.

#ifndef ENGINE_DOM_HOOKS_DOM_FRAME_HOOKS_H_
#define ENGINE_DOM_HOOKS_DOM_FRAME_HOOKS_H_

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>
#include "engine/dom/names/scroll_to_options.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/text/text_encoding.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

// Bits of DomFrameHooks::PageSettingsFlags besides the node observer cache (0x4) and the legacy
// viewport sources (0x8). Each is clear in a settings' usual state, so a frame without settings
// behaves as one with the defaults.
// Style parser contexts of the frame's documents carry the settings' style parser flag.
inline constexpr uint32_t kPageSettingStyleParserFlag = 0x10;
// An element whose ancestors do not decide spell checking is not checked.
inline constexpr uint32_t kPageSettingSpellCheckOff = 0x20;
// The frame's documents run no script.
inline constexpr uint32_t kPageSettingScriptsOff = 0x40;
// Arrow keys move focus between elements by position: elements with click or key listeners
// take focus.
inline constexpr uint32_t kPageSettingSpatialNavigation = 0x80;
// A viewport meta element after another starts from the description the first one gave.
inline constexpr uint32_t kPageSettingViewportMetaMergesContent = 0x100;
// A zoom of 0 in a viewport meta element's content reads as unset.
inline constexpr uint32_t kPageSettingViewportMetaZeroValuesQuirk = 0x200;

// The autoscroll state of a page while a selection is dragged past a scroller's edge.
inline constexpr int32_t kSelectionAutoscrollState = 2;

class Document;
class Element;
class Event;
class FrameView;
class Node;
class InProcessFrame;
class LayoutNode;
struct ViewportDescription;

// What a frame's owner element asks of the document it shows: its margins (-1: none), its
// scrolling mode and whether it is not displayed.
struct FrameOwnerSettings {
  int32_t margin_width = -1;
  int32_t margin_height = -1;
  int32_t scrolling_mode = 0;
  bool display_none = false;
};

// What style building reads of a frame's page settings and the frame itself: the font sizes
// (pixels, each already at its usual value where the page gives none), the face of the standard
// family ("" for the text layer's default), the frame's text zoom factor, whether any of the
// page's cue text settings (colours, font family, style, variant, shadow, size) is given, and
// whether font faces may download their url sources.
struct StyleBuildingSettings {
  int32_t minimum_font_size = 0;
  int32_t minimum_logical_font_size = 0;
  int32_t default_font_size = 16;
  int32_t default_fixed_font_size = 13;
  std::string standard_font_family;
  float text_zoom_factor = 1;
  bool text_track_style_overridden = false;
  bool downloadable_fonts_enabled = true;
};

class DomFrameHooks {
 public:
  virtual ~DomFrameHooks() = default;

  // The frame's view, or null.
  virtual FrameView* ViewOf(InProcessFrame* frame) = 0;
  // The document the view shows.
  virtual Document* DocumentOfView(FrameView* view) = 0;
  // The document of the frame's owner element when the owner is an element of a local parent
  // frame, else null.
  virtual Document* OwnerDocumentOf(InProcessFrame* frame) = 0;
  // The frame's owner element when the owner is an element of a local parent frame, else null.
  virtual Element* OwnerElementOf(InProcessFrame* frame) { return nullptr; }
  // Detaches the content frame of `owner`, a frame-owner element (IsFrameOwnerElement), when it
  // has one: its document unloads (its script may run) and leaves it. The base has no frames.
  virtual void DisconnectContentFrame(Element& owner) {}
  // The frame is told that its document was attached.
  virtual void FrameDidAttachDocument(InProcessFrame* frame) = 0;
  // A document of `frame` used `feature`: the page's recorder counts it (the base: no pages).
  virtual void CountFeatureOnPage(InProcessFrame* frame, uint16_t feature) {}
  // A document of `frame` used the deprecated `feature`: counted on the page, with the feature's
  // console warning the first time (the base: no pages).
  virtual void CountDeprecationOnPage(InProcessFrame* frame, uint16_t feature) {}
  // A document of `frame` parsed a declaration of `property` (alias bit included) in
  // `parser_mode`, or animated `property` through a keyframes rule: the page's recorder counts
  // it once per load (the base: no pages).
  virtual void CountPropertyUseOnPage(InProcessFrame* frame, int32_t parser_mode,
                                      uint32_t property) {}
  virtual void CountAnimatedPropertyUseOnPage(InProcessFrame* frame, uint32_t property) {}
  // Adds `property` to the process-wide record of the properties keyframes rules animate (the
  // base keeps no record).
  virtual void AddAnimatedPropertySample(uint32_t property) {}
  // Whether the frame's document is of an origin that cannot reach its top frame's (the base:
  // frames have no tops, so no).
  virtual bool IsCrossOriginToTop(InProcessFrame* frame) { return false; }
  // The frame's input handling recomputes its hover state soon.
  virtual void ScheduleHoverStateUpdate(InProcessFrame* frame) = 0;
  // The frame's owner element forgets its embedded view (teardown).
  virtual void ClearOwnerEmbeddedView(InProcessFrame* frame) = 0;
  // The answer of the frame client's settings for the second context feature: 0 or 1, or -1
  // when the client has no settings object.
  virtual int32_t FrameFeatureSetting(InProcessFrame* frame, bool default_value) = 0;
  // The frame's count of detaches in progress.
  virtual void EnterDetach(InProcessFrame* frame) = 0;
  virtual void LeaveDetach(InProcessFrame* frame) = 0;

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
  virtual bool IsPageFocused(InProcessFrame* frame) { return frame != nullptr; }
  // The element of `frame`'s document that owns the frame holding its page's focus, when that
  // frame lies below `frame` (a frame inside it, at any depth, has the focus); null otherwise.
  // The base knows no focus controller: null.
  virtual Element* FocusedFrameOwnerElement(InProcessFrame* frame) { return nullptr; }
  // The view's layout viewport in the view's own pixels, which lay the document out: the page
  // zoom is in them (a CSS pixel is the zoom's number of them), as in the boxes' geometry that
  // intersection rectangles and gradients compare it with; the window divides by the zoom for
  // its members. False when the view cannot tell (media queries then see a 0 x 0 viewport).
  virtual bool ViewportSize(FrameView* view, double* width, double* height) { return false; }
  // The size viewport-relative lengths are a hundredth of, in CSS pixels with the page zoom
  // taken out; false when the view cannot tell. The base answers the layout viewport's size.
  virtual bool ViewportUnitSize(FrameView* view, double* width, double* height) {
    return ViewportSize(view, width, height);
  }
  // The media type style resolution sees in the view (the settings' override when one is set);
  // false when the view cannot tell.
  virtual bool ViewMediaType(FrameView* view, RefString* type) { return false; }
  // The frame's document loader while the frame shows `document`: the value of a header field
  // of the request that loaded it (`response` false) or of its response (empty when absent).
  // False without a loader showing `document`: the base knows no loaders.
  virtual bool LoaderHeaderField(InProcessFrame* frame, const Document& document, bool response,
                                 const std::string& name, std::string* value) {
    return false;
  }
  // The cookies `document` (shown in `frame`) reads through script, as a "name=value; ..."
  // line, and one cookie line its script writes: kept by the cookie store of the frame's owner
  // for the document's URL, HttpOnly cookies neither listed nor set. The base keeps none: it
  // answers an empty line and drops the write.
  virtual std::string DocumentCookies(InProcessFrame* frame, const Document& document) {
    return std::string();
  }
  virtual void SetDocumentCookie(InProcessFrame* frame, const Document& document,
                                 const std::string& line) {}
  // The frame's navigation scheduler redirects to `url` after `delay_seconds`; nothing in the
  // base.
  virtual void ScheduleRedirect(InProcessFrame* frame, double delay_seconds,
                                const std::string& url) {}
  // Whether the script running in `frame`'s script engine (if any is running there now) is an
  // isolated world with a policy of its own, which page policies do not bind. The base: none runs.
  virtual bool RunningScriptHasOwnPolicy(InProcessFrame* frame) { return false; }
  // The title of the frame's document changed (the frame's client shows it). The base ignores
  // it.
  virtual void DidChangeTitle(InProcessFrame* frame, const RefString& title) {}
  // A theme-color meta element of the frame's document was connected or changed.
  virtual void DidChangeThemeColor(InProcessFrame* frame) {}
  // Watched selectors of the frame's document gained their first matching element (`added`) or
  // lost their last (`removed`); the frame's client hears of it. The base ignores it.
  virtual void SelectorMatchesChanged(InProcessFrame* frame, const std::vector<RefString>& added,
                                      const std::vector<RefString>& removed) {}
  // The page's visibility: 0 visible, 1 hidden (the base: visible while the frame exists).
  virtual int32_t PageVisibilityState(InProcessFrame* frame) { return frame != nullptr ? 0 : 1; }
  // The flag word of the settings of the frame's page, the kPageSetting* bits below (and
  // kNodeObserverCacheSetting, kLegacyViewportSourcesSetting). The base: no settings, 0, which
  // reads as each setting's usual state.
  virtual uint32_t PageSettingsFlags(InProcessFrame* frame) { return 0; }
  // The user-agent text the frame's client gives (null: none). The base: none.
  virtual RefString UserAgent(InProcessFrame* frame) { return RefString(); }
  // The frame's client hears that its document changed. The base ignores it.
  virtual void DocumentChanged(InProcessFrame* frame) {}
  // The view scrolls to the fragment of `url` once the sheets it waited for arrived. The base
  // does nothing.
  virtual void ProcessUrlFragment(FrameView* view, const runtime_base::ParsedUrl& url) {}
  // The view may run lifecycle updates for its document from now on: nothing blocks its first
  // rendering any more. The base does nothing.
  virtual void BeginLifecycleUpdates(FrameView* view) {}
  // The view's document dispatched its load event: a view held back until its document may
  // render stops being so. The base does nothing.
  virtual void EndForcedThrottling(FrameView* view) {}

  // Document metadata. The page client of a main frame hears the viewport description its
  // document asks for. The base ignores it.
  virtual void DidChangeViewportDescription(InProcessFrame* frame,
                                            const ViewportDescription& description) {}
  // The properties of the frame's owner element; false when the frame has no owner (the base).
  virtual bool OwnerPropertiesOf(InProcessFrame* frame, FrameOwnerSettings* properties) {
    return false;
  }
  // The view follows a new scrolling mode of its frame's owner. The base does nothing.
  virtual void UpdateScrollbarMode(FrameView* view, int32_t scrolling_mode) {}
  // The state of the frame's loader: above 1 once it committed its first real load (the base:
  // 0, nothing committed).
  virtual int32_t LoaderState(InProcessFrame* frame) { return 0; }
  // A declaration late in the frame's document names an encoding in which the text decoded so far
  // reads otherwise: true when the frame will load the document's bytes again in that encoding,
  // in place of the document (whose parser then stops).
  virtual bool DecodeDocumentAgain(InProcessFrame* frame, const Document& document,
                                   runtime_base::TextEncoding encoding) {
    return false;
  }
  // The loader client of `frame` hears that the timing marks of its document changed (the page's
  // performance timeline reads them again). The base does nothing.
  virtual void DidChangeDocumentTiming(InProcessFrame* frame) {}

  // Page geometry: the view's scroll offset in CSS pixels (the base: none), and the scale
  // factors of the page showing `frame`: its device scale factor and the frame's page zoom
  // factor. False when the frame has no page (the base knows none).
  virtual void ViewScrollOffset(FrameView* view, float* x, float* y) {
    *x = 0;
    *y = 0;
  }
  // Scrolls the view's layout viewport to (x, y) in CSS pixels, clamped to the range its
  // document's content leaves. The base does nothing.
  virtual void SetViewScrollOffset(FrameView* view, float x, float y) {}
  // Puts `node` in the view's set of boxes whose backgrounds stay with the viewport (`fixed`),
  // or takes it out; such a box is repainted as the view scrolls. The base keeps no set.
  virtual void SetFixedBackgroundObject(FrameView* view, LayoutNode* node, bool fixed) {}
  // The window's scroller: the view's root viewport when it has one (its offset the sum of its
  // layout and visual viewports'), else the layout viewport; offsets in the frame's zoomed
  // pixels. Setting it is a script's scroll with `behavior`, clamped to the scroller's range.
  // The base: the layout viewport (ViewScrollOffset, SetViewScrollOffset).
  virtual void RootScrollOffset(FrameView* view, float* x, float* y) {
    ViewScrollOffset(view, x, y);
  }
  virtual void SetRootScrollOffset(FrameView* view, float x, float y, ScrollBehavior behavior) {
    SetViewScrollOffset(view, x, y);
  }
  // A script's scroll of `element`'s own scrolling box to `target` (layout units from the box's
  // scroll origin) with `behavior`: true when the frame layer took it (a smooth one moves over
  // the next animation frames); false (the base) leaves the caller to scroll the box at once.
  virtual bool ScrollElementBox(Element* element, runtime_base::SubpixelPoint target,
                                ScrollBehavior behavior) {
    return false;
  }
  // Scrolls the view's root viewport so that the rectangle (document pixels) shows as the
  // alignments ask, for a user's request or a script's; false when the view has no root
  // viewport (the base), and the caller scrolls the layout viewport itself.
  virtual bool ScrollRootViewportToShow(FrameView* view, float x, float y, float width,
                                        float height, ScrollAlignment align_x,
                                        ScrollAlignment align_y, bool user_scroll) {
    return false;
  }
  // Whether scrolling into view inside the view's document may go on to scroll the parent
  // document around the frame's owner element. The base: frames have no parents, so no.
  virtual bool ScrollsPropagateToParent(FrameView* view) { return false; }
  // Where the view's top-left lies in the client area of its parent view (or of its parent
  // frame's view), in CSS pixels: its frame rectangle's origin less the parent's scroll offset;
  // false for a view of a frame without a local parent (the base's answer).
  virtual bool ViewOriginInParentView(FrameView* view, float* x, float* y) { return false; }
  // Where the view's top-left lies in the root frame's view, in CSS pixels (the root frame's
  // own view lies at (0, 0), the base's answer).
  virtual void ViewOriginInRootFrame(FrameView* view, float* x, float* y) {
    *x = 0;
    *y = 0;
  }
  // The state of the autoscroll of the page showing `frame`: 0 none, 2 while a selection is
  // dragged past a scroller's edge. The base: no page autoscrolls.
  virtual int32_t AutoscrollState(InProcessFrame* frame) { return 0; }
  // The page's autoscroll looks again for the box it scrolls (a scroll moved what lies under
  // the pointer). The base does nothing.
  virtual void UpdateAutoscrollTarget(InProcessFrame* frame) {}
  // The scroll chain (element node ids, outermost first) of the scroll sequence running in
  // `frame`, kept from its first step to its last; null when the frame keeps none (the base).
  virtual std::deque<int32_t>* CurrentScrollChain(InProcessFrame* frame) { return nullptr; }
  virtual bool PageScaleFactors(InProcessFrame* frame, float* device_scale, float* page_zoom) {
    return false;
  }
  // The settings style building reads for `frame`'s documents; false (and `settings` untouched)
  // for a frame without a page, and always in the base.
  virtual bool GetStyleBuildingSettings(InProcessFrame* frame, StyleBuildingSettings* settings) {
    return false;
  }
  // The node under (x, y) of `document`'s frame content, the document's lifecycle brought up to
  // date first (null: nothing hit, or no frame shows the document); over text, the element the
  // text is shown in (its flat-tree parent). The base hits nothing.
  virtual Node* HitTestDocumentPoint(Document& document, double x, double y,
                                     uint32_t request_flags) {
    return nullptr;
  }
  // The caret position under (x, y) of `document`'s frame content: the node and offset that
  // layout answers for the point in the box hit (the lifecycle brought up to date first). False
  // when nothing is hit or no frame shows the document. The base takes the start of the node
  // HitTestDocumentPoint finds.
  virtual bool CaretPositionAtDocumentPoint(Document& document, double x, double y,
                                            uint32_t request_flags, Node** node, int32_t* offset) {
    *node = HitTestDocumentPoint(document, x, y, request_flags);
    *offset = 0;
    return *node != nullptr;
  }
  // The nodes a list-based hit test at (x, y) of `document`'s frame content lists (the topmost
  // first, ending with the document element; a text node as the element it is shown in), the
  // lifecycle brought up to date first; false when
  // the point lies outside the frame's visible content or no frame shows the document. The base
  // hits nothing.
  virtual bool HitTestDocumentPointList(Document& document, double x, double y,
                                        uint32_t request_flags, std::vector<Node*>* nodes) {
    return false;
  }

  // The page client's notices. Whether the frame belongs to a page (the base: every frame
  // does), and the client's notice that a document of the frame finished parsing and has news
  // for the page (the base ignores it).
  virtual bool HasPage(InProcessFrame* frame) { return frame != nullptr; }
  virtual void NotifyPageClient(InProcessFrame* frame) {}
  // The state of a form control of the frame's document changed (what the session history
  // keeps for the document): the frame's client hears of it. The base ignores it.
  virtual void DidChangeFormState(InProcessFrame* frame) {}

  // Full-screen mode. The frames below `frame` in tree order: the next one after `frame` within
  // `stay_within`'s subtree (null at the end; the base knows no child frames), and the document a
  // frame shows (the base: none).
  virtual InProcessFrame* NextFrameInTree(InProcessFrame* frame, InProcessFrame* stay_within) {
    return nullptr;
  }
  virtual Document* DocumentOfFrame(InProcessFrame* frame) { return nullptr; }
  // Whether the frame's feature policy enables `feature` (the base: no policy enables any).
  virtual bool FeaturePolicyEnables(InProcessFrame* frame, int32_t feature) { return false; }
  // Whether the settings of the frame's page let documents go full-screen (the base: no
  // settings, so nothing forbids it).
  virtual bool PageSupportsFullScreen(InProcessFrame* frame) { return true; }
  // Whether the input handling of the frame's page is processing a user gesture now, and
  // whether the page lets full-screen requests through without one (the base: neither).
  virtual bool IsProcessingUserGesture(InProcessFrame* frame) { return false; }
  virtual bool AllowsFullScreenWithoutGesture(InProcessFrame* frame) { return false; }
  // The page client is asked to show the frame full-screen or to leave full-screen mode (its
  // answers come back through the document's full-screen record), and hears that the element
  // shown full-screen changed. The base does nothing.
  virtual void EnterFullScreenForFrame(InProcessFrame* frame) {}
  virtual void ExitFullScreenForFrame(InProcessFrame* frame) {}
  virtual void FullScreenElementChanged(InProcessFrame* frame, Element* from, Element* to) {}
  // The view hears that a full-screen stack of its document changed. The base does nothing.
  virtual void FullScreenStateChanged(FrameView* view) {}

  // Keys and pointers. An element of `frame`'s document took the focus: the frame takes its
  // page's focus. The base does nothing.
  virtual void DidFocusElementInFrame(InProcessFrame* frame) {}
  // The default action of a key event (keydown, keypress or keyup) of `frame`'s document, run
  // at the event's target after its listeners: Tab moves the focus, Escape cancels the modal
  // element, space, arrows and page keys scroll. The base does nothing.
  virtual void DefaultKeyAction(InProcessFrame* frame, Event* event) {}
  // The default action of a textInput event of `frame`'s document, run at the event's target
  // after its listeners: the frame's editor inserts what the event carries (typed, composed or
  // pasted text, a line break, a pasted fragment) and marks the event handled. The base does
  // nothing.
  virtual void DefaultTextInputAction(InProcessFrame* frame, Event* event) {}
  // Pointer capture from an element of `frame`'s document: whether `pointer_id` names an active
  // pointer, capture set or released for it, and whether `element` holds its capture. The base
  // knows no pointers.
  virtual bool IsActivePointerId(InProcessFrame* frame, int32_t pointer_id) { return false; }
  virtual void SetPointerCapture(InProcessFrame* frame, int32_t pointer_id, Element* element) {}
  virtual void ReleasePointerCapture(InProcessFrame* frame, int32_t pointer_id, Element* element) {}
  virtual bool HasPointerCapture(InProcessFrame* frame, int32_t pointer_id, Element* element) {
    return false;
  }
  // `element` left `frame`'s document (it was connected): requested pointer capture for it is
  // dropped. The base does nothing.
  virtual void ElementLeftDocument(InProcessFrame* frame, Element* element) {}
};

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOM_FRAME_HOOKS_H_
