// ScrollInputHandler: the part of a frame's input handling that scrolls in answer to input:
// logical scrolls (by line, page or document, in block or inline directions) from the keyboard
// and editing, which bubble out into parent frames when nothing in the frame can scroll; scroll
// gestures, whose steps travel along a scroll chain of elements; and dragging a box's resize
// corner with the mouse or a finger.
//
//   ScrollInputHandler& scroll = frame->event_handler().scroll();
//   scroll.ScrollLogicallyWithBubbling(kScrollBlockForward, kScrollByPage, nullptr, nullptr);
//   scroll.HandleGestureScrollEvent(begin);    // then updates, then the end
//
// Direction codes: physical 0 up, 1 down, 2 left, 3 right; logical 4 block backward, 5 block
// forward, 6 inline backward, 7 inline forward. Granularities: kScrollByLine, kScrollByPage,
// kScrollByDocument (box_layout_node.h).
//
// Owned by the frame's event handler, made and cleared with it; the nodes it keeps are traced
// through it. Main thread only.

#ifndef ENGINE_FRAME_INPUT_SCROLL_INPUT_HANDLER_H_
#define ENGINE_FRAME_INPUT_SCROLL_INPUT_HANDLER_H_

#include <stdint.h>

#include <deque>

#include "base/memory/weak_link.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/rendering/scroll_state.h"
#include "engine/frame/input/mouse_input_handler.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/ui/gesture_event_record.h"

namespace engine {

class BoxLayoutNode;
class Document;
class Element;
class InProcessFrame;
class LayoutNode;
class Node;
class Scrollbar;
struct FrameLoaderRecord;

enum ScrollDirection : int32_t {
  kScrollUp = 0,
  kScrollDown = 1,
  kScrollLeft = 2,
  kScrollRight = 3,
  kScrollBlockBackward = 4,
  kScrollBlockForward = 5,
  kScrollInlineBackward = 6,
  kScrollInlineForward = 7,
};

// The granularities of a gesture's scroll step, from its delta units.
inline constexpr int32_t kScrollStepByPrecisePixel = 3;
inline constexpr int32_t kScrollStepByPage = 1;
inline constexpr int32_t kScrollStepByPixel = 4;

// The features counted when a scroll gesture begins, by its source.
inline constexpr uint32_t kFeatureTouchscreenScrollBegin = 1847;
inline constexpr uint32_t kFeatureTouchpadScrollBegin = 1848;

// The histograms of the main-thread scrolling reasons a scroll gesture meets, by its source:
// samples 17 to 22 stand for reason bits 16 to 21.
inline constexpr char kTouchscreenScrollReasonsHistogram[] =
    "Kiln.Input.TouchscreenScrollMainThreadReasons";
inline constexpr char kTouchpadScrollReasonsHistogram[] =
    "Kiln.Input.TouchpadScrollMainThreadReasons";
inline constexpr int32_t kScrollReasonsHistogramBoundary = 23;

// The record a scroll state is made from.
using ScrollStepRecord = ScrollStateInit;

// The physical direction of `direction` in a box of the given writing mode: physical directions
// pass through (codes outside 1 to 7 give up); block directions run down, or across in vertical
// writing (left to right, or right to left with `flipped_blocks`); inline directions run across,
// or down in vertical writing. `flipped_blocks` also flips the inline directions.
ScrollDirection ToPhysicalScrollDirection(int32_t direction, bool horizontal_writing_mode,
                                          bool flipped_blocks);

// The frame's loading record when `document` is the document its frame shows now, else null.
FrameLoaderRecord* FrameSideRecordIfCurrent(const Document& document);

// The node a document's root scroller is: the document itself (no element is made the root
// scroller in this engine).
Node* EffectiveRootScroller(Document& document);

class ScrollInputHandler {
 public:
  explicit ScrollInputHandler(InProcessFrame* frame);

  void Trace(runtime_base::GcTracer* tracer) const;
  // Everything forgotten: no gesture sequence, chain, scrollbar or resize in progress, and the
  // page's overscroll dropped on both axes.
  void Clear();

  // Whether the page's autoscroll is a middle-button one (states 3 and 4).
  bool MiddleAutoscrollActive() const;

  // --- Logical scrolling ---
  // Scrolls the nearest box that can move in `direction` by `granularity`, from the layout box
  // of `start_node`, else of the focused element, else of `mouse_press_node`, else of the
  // document, out through its containing blocks (a node of another document counts as none).
  // Whether a box scrolled; a scroll marks the frame's loading record as scrolled by the user.
  bool ScrollLogically(int32_t direction, int32_t granularity, Node* start_node,
                       Node* mouse_press_node);
  // ScrollLogically in this frame, then in each in-process parent frame from the frame's owner
  // element (with that frame's mouse press node) until one scrolls.
  bool ScrollLogicallyWithBubbling(int32_t direction, int32_t granularity, Node* start_node,
                                   Node* mouse_press_node);
  // Whether `node` is the document's effective root scroller (the document element when the
  // document itself scrolls as the root).
  bool IsRootScroller(const Node* node) const;

  // --- Resize corners with the mouse ---
  // A press in `box`'s resize corner at `content_point` (the frame's contents coordinates,
  // pixels): the box becomes the resize target and the distance from the point to the corner is
  // kept (layout units).
  void SetResizeTarget(BoxLayoutNode* box, IntPoint content_point);
  // A mouse move while a button is pressed resizes the target to follow the pointer; other
  // records, and moves without a pressed button, change nothing.
  void ResizeOnMouseMove(const runtime_base::NativeMouseInput& event);
  bool in_resize_mode() const { return resize_element_ != nullptr && in_resize_mode_; }
  // The release of the button ends a resize: no target is kept.
  void EndResize() {
    in_resize_mode_ = false;
    resize_element_ = nullptr;
  }

  // --- Gesture scrolling ---
  // One scroll gesture (begin, update or end): targets it (hit test at a begin, or while no
  // sequence runs), offers it to a scrollbar, a touch resize, the page's gesture event and a
  // child frame, and otherwise scrolls along the chain. 3 when it scrolled or began a sequence,
  // 1 when a scrollbar or resize took it, the page's result when a listener cancelled it, else 0.
  // A record whose position, delta or speed is not a finite number is refused (0, logged).
  InputEventResult HandleGestureScrollEvent(const runtime_base::GestureEventRecord& gesture);
  InputEventResult HandleGestureScrollBegin(const runtime_base::GestureEventRecord& gesture);
  InputEventResult HandleGestureScrollUpdate(const runtime_base::GestureEventRecord& gesture);
  InputEventResult HandleGestureScrollEnd(const runtime_base::GestureEventRecord& gesture);
  // Hands the gesture to the child frame `layout_node` shows when the sequence began over
  // embedded content: that frame's answer, else 0.
  InputEventResult ForwardScrollGesture(const runtime_base::GestureEventRecord& gesture,
                                        LayoutNode* layout_node);
  // Fills `chain` (emptied first) with the node ids of the elements a scroll from `start_node`
  // may move, outermost first: every box with a node from the start's box out through its
  // containing blocks, up to the root scroller or the document element.
  void BuildScrollChain(Node* start_node, std::deque<int32_t>& chain);
  // One step along the chain (built from the handling node when empty): nothing for a step that
  // moves nothing and neither begins nor ends a sequence.
  void ScrollThroughChain(Node* start_node, ScrollState& state);
  // The reasons the scroll must run on the main thread, from the boxes around the handling node.
  uint32_t MainThreadScrollingReasons() const;
  // Samples MainThreadScrollingReasons into the histogram of `source_device` (touchpad or
  // touchscreen).
  void RecordScrollReasons(int32_t source_device);
  // Samples reason bits 16 to 21 of `reasons` (as 17 to 22) for `source_device`; nothing for
  // other devices or no reasons.
  static void RecordScrollReasonBits(int32_t source_device, uint32_t reasons);
  // A touchscreen drag of a resize corner: a begin in a box's touch resize control takes the
  // sequence, its updates resize the box, its end lets go (and goes on as a plain end). True
  // when the gesture was taken.
  bool HandleGestureScrollForResizer(Node* start_node,
                                     const runtime_base::GestureEventRecord& gesture);

  // The element ids (outermost first) the running gesture sequence scrolls.
  std::deque<int32_t>& scroll_chain() { return scroll_chain_; }
  Node* scroll_gesture_handling_node() const { return scroll_gesture_handling_node_; }
  Node* previous_gesture_scrolled_node() const { return previous_gesture_scrolled_node_; }
  bool last_scroll_over_embedded_content() const { return last_scroll_over_embedded_content_; }
  bool delta_consumed_for_scroll_sequence() const { return delta_consumed_for_scroll_sequence_; }
  // The scrollbar that keeps the running scroll gesture (null once it is destroyed).
  Scrollbar* scrollbar_handling_scroll_gesture() const {
    return scrollbar_handling_scroll_gesture_.get();
  }
  void set_scrollbar_handling_scroll_gesture(Scrollbar* scrollbar);
  // Process-wide switch, off by default: a scroll update the keeping scrollbar did not take is
  // left unhandled and the scrollbar keeps the sequence (off: the sequence goes on to the
  // contents and the scrollbar lets it go).
  static bool& KeepsScrollbarThroughUntakenUpdates();
  Element* resize_element() const { return resize_element_; }
  IntPoint offset_from_resize_corner() const { return offset_from_resize_corner_; }

 private:
  // The scroll step of `gesture` with the fields every step shares.
  ScrollStepRecord StepRecordOf(const runtime_base::GestureEventRecord& gesture) const;
  // Marks the frame's loading record as scrolled by the user.
  void NoteUserScroll() const;
  // Takes `box` as the resize target, with the point's distance to its corner.
  void BeginResize(BoxLayoutNode* box, IntPoint content_point);

  InProcessFrame* frame_;
  std::deque<int32_t> scroll_chain_;
  Node* scroll_gesture_handling_node_ = nullptr;
  bool last_scroll_over_embedded_content_ = false;
  Node* previous_gesture_scrolled_node_ = nullptr;
  bool delta_consumed_for_scroll_sequence_ = false;
  // Held weakly: a scrollbar goes with its view or box, which input does not keep.
  base::WeakLink<Scrollbar> scrollbar_handling_scroll_gesture_;
  // The resize target: the element whose box's corner is dragged (the box itself may be
  // rebuilt by a style change while the drag goes on).
  Element* resize_element_ = nullptr;
  bool in_resize_mode_ = false;
  // From the pressed point to the resize corner, layout units.
  IntPoint offset_from_resize_corner_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_SCROLL_INPUT_HANDLER_H_
