// FocusController: the page's focus across its frames: which frame has the focus (the one whose
// document last focused an element; the main frame until then) and sequential navigation, the
// Tab key's move of the focus to the next or previous keyboard-focusable element.
//
//   engine::FocusController& focus = page.focus_controller();
//   focus.AdvanceFocus(engine::kFocusTypeForward, capabilities);   // the next element in order
//   focus.FocusedOrMainFrame();                                    // where key events go
//
// Sequential order within a document: elements with a positive tab index first, by tab index
// and then in tree order, then those with tab index 0 in tree order. A shadow host, a slot and
// a frame element showing a document of this process own an order of their own (the host's
// shadow tree, what the slot shows, the frame's document), which takes the owner's place in
// its order, after the owner itself when Tab stops at it (a frame element, and a host whose root
// delegates its focus, are passed through; an owner with a negative tab index is left out with
// all it owns). Past the page's last element the walk starts again at the first (no embedder
// takes the focus out of the page). Owned by its page; the frame it names is forgotten when
// that frame leaves the page. Main thread only.

#ifndef ENGINE_FRAME_FOCUS_CONTROLLER_H_
#define ENGINE_FRAME_FOCUS_CONTROLLER_H_

#include <stdint.h>

#include <vector>

namespace engine {

class Document;
class Element;
class InProcessFrame;
class InputDeviceCapabilities;
class Page;

// Focus types of a move: 1 forward and 2 backward (sequential), 3 up, 4 down, 5 left and
// 6 right (directional).
inline constexpr int32_t kFocusTypeBackward = 2;
inline constexpr int32_t kFocusTypeUp = 3;
inline constexpr int32_t kFocusTypeDown = 4;
inline constexpr int32_t kFocusTypeLeft = 5;
inline constexpr int32_t kFocusTypeRight = 6;

class FocusController {
 public:
  explicit FocusController(Page* page) : page_(page) {}
  FocusController(const FocusController&) = delete;
  FocusController& operator=(const FocusController&) = delete;

  // The frame that has the focus, else the page's main frame when it is in this process; null
  // when neither is.
  InProcessFrame* FocusedOrMainFrame() const;
  InProcessFrame* focused_frame() const { return focused_frame_; }
  // `frame` (a frame of the page, or null) takes the focus; the selections of the frame that had
  // it and of `frame` hear of the change.
  void SetFocusedFrame(InProcessFrame* frame);
  // The frame is leaving the page: it no longer has the focus.
  void FrameDetached(InProcessFrame* frame) {
    if (focused_frame_ == frame) focused_frame_ = nullptr;
  }

  // Sequential navigation from the focused (or main) frame's focused element (else from the
  // document's sequential starting point, else from the document's start): the next element
  // in the page's sequential order for type 1, the previous for type 2, into and out of shadow
  // trees and child frames, focused with the focus type and `capabilities` (may be null). A move
  // into another document takes the focused element of the one that had the focus away. False
  // when there is no document or no element to move to.
  bool AdvanceFocus(int32_t focus_type, InputDeviceCapabilities* capabilities);
  // Directional navigation (types 3 to 6): among the elements Tab stops at in the focused (or
  // main) frame's document and its shadow trees, the one whose box lies wholly beyond the
  // focused element's box in the direction and nearest to it, a box off the line counting its
  // distance across twice, takes the focus. False (nothing moves) when no box lies that way or
  // nothing is focused.
  bool AdvanceFocusDirectionally(int32_t focus_type);

  // The keyboard-focusable elements of `document` in sequential order (its own tree, not the
  // shadow trees or the documents of child frames).
  static std::vector<Element*> SequentialOrder(Document& document);

 private:
  Page* page_;
  InProcessFrame* focused_frame_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_FRAME_FOCUS_CONTROLLER_H_
