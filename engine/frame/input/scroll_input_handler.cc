#include "engine/frame/input/scroll_input_handler.h"

#include <math.h>

#include <algorithm>
#include <limits>

#include "base/metrics/histogram.h"
#include "base/process/logging.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/box_resizing.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/page.h"
#include "engine/frame/root_frame_viewport.h"
#include "engine/frame/scrolling/scrollbar.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

using runtime_base::GestureEventRecord;

// The middle-button autoscroll states of the page's autoscroll controller.
constexpr int32_t kMiddleAutoscrollPressed = 3;
constexpr int32_t kMiddleAutoscrollRunning = 4;

// The first box at or above `node` in the layout tree.
BoxLayoutNode* FirstBoxFrom(LayoutNode* node) {
  for (; node != nullptr; node = node->Parent()) {
    if (node->IsBox()) return static_cast<BoxLayoutNode*>(node);
  }
  return nullptr;
}

bool FlipsBlocks(const BoxLayoutNode& box) {
  return box.style() != nullptr &&
         box.style()->GetWritingMode() == runtime_base::kVerticalRightToLeftWritingMode;
}

IntPoint UnitDeltaOf(ScrollDirection direction) {
  switch (direction) {
    case kScrollUp:
      return {0, -1};
    case kScrollDown:
      return {0, 1};
    case kScrollLeft:
      return {-1, 0};
    case kScrollRight:
      return {1, 0};
    case kScrollBlockBackward:
    case kScrollBlockForward:
    case kScrollInlineBackward:
    case kScrollInlineForward:
      break;
  }
  return {};
}

// The root viewport of the page's root scroller when `view` is the view it belongs to.
RootViewport* RootScrollerViewportOf(FrameView& view) {
  Page* page = view.frame() != nullptr ? view.frame()->page() : nullptr;
  const RootScrollerRecord* record = page != nullptr ? page->root_scroller_record() : nullptr;
  if (record == nullptr || record->root_viewport == nullptr) return nullptr;
  RootViewport* root = view.RootViewportForScrolling();
  return root == record->root_viewport ? root : nullptr;
}

// A user's scroll of the frame's view by `granularity` towards `unit`: whether it moved. The
// page's root scroller takes it with the visual viewport first; another view scrolls alone.
bool ScrollViewByGranularity(FrameView& view, int32_t granularity, IntPoint unit) {
  const bool horizontal = unit.x != 0;
  const IntRect visible = view.VisibleContentRect(/*include_scrollbars=*/false);
  const ViewSize contents = view.contents_size();
  const float step =
      UserScrollStep(granularity, static_cast<float>(horizontal ? visible.width : visible.height),
                     static_cast<float>(horizontal ? contents.width : contents.height));
  if (RootViewport* root = RootScrollerViewportOf(view)) {
    const ScrollResult result = root->SplitViewportScroll(
        ScrollGranularity::kPixel,
        {step * static_cast<float>(unit.x), step * static_cast<float>(unit.y)});
    return result.did_scroll_x != 0 || result.did_scroll_y != 0;
  }
  if (!view.UserScrollable(horizontal ? ScrollbarOrientation::kHorizontal
                                      : ScrollbarOrientation::kVertical)) {
    return false;
  }
  const float x = view.scroll_offset_x();
  const float y = view.scroll_offset_y();
  view.SetScrollOffset(x + step * static_cast<float>(unit.x), y + step * static_cast<float>(unit.y),
                       ViewScrollType::kUser);
  return view.scroll_offset_x() != x || view.scroll_offset_y() != y;
}

// Brings the document's style and layout up to date, pending style sheets or not.
void UpdateStyleAndLayoutIgnoringPendingSheets(Document* document) {
  if (document == nullptr) return;
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
}

// Rounds half away from zero, saturating at the 32-bit range (NaN gives 0).
int32_t SaturatedRound(float value) {
  if (!(value == value)) return 0;
  const float rounded = roundf(value);
  if (rounded >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (rounded <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

// Truncates towards zero, saturating (NaN gives 0).
int32_t SaturatedTruncate(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

IntPoint RoundedRootFramePoint(const GestureEventRecord& gesture) {
  return {SaturatedRound(gesture.x), SaturatedRound(gesture.y)};
}

// The view of the in-process child frame an element shows, or null.
FrameView* ChildFrameViewOf(Node* node) {
  if (node == nullptr || !node->IsElementNode() ||
      !static_cast<Element*>(node)->IsFrameOwnerElement()) {
    return nullptr;
  }
  auto* owner = static_cast<FrameOwnerElement*>(node);
  if (FrameView* view = owner->EmbeddedContentView()) return view;
  // Note: an owner that has not embedded a view yet (its document not laid out since the frame
  // showed one) shows its content frame's own view.
  InProcessFrame* child = InProcessFrame::InProcessOrNull(owner->ContentFrame());
  return child != nullptr && owner->GetLayoutBox() != nullptr ? child->view() : nullptr;
}

// The page's gesture event for a scroll gesture: bubbling and cancelable, so that a listener can
// keep the page from scrolling; null for other kinds.
Event* MakeGestureScrollDomEvent(const GestureEventRecord& gesture) {
  static const InternedString* const kStart = new InternedString("gesturescrollstart");
  static const InternedString* const kUpdate = new InternedString("gesturescrollupdate");
  static const InternedString* const kEnd = new InternedString("gesturescrollend");
  const InternedString* type = nullptr;
  switch (gesture.header.kind) {
    case runtime_base::kGestureScrollBegin:
      type = kStart;
      break;
    case runtime_base::kGestureScrollUpdate:
      type = kUpdate;
      break;
    case runtime_base::kGestureScrollEnd:
      type = kEnd;
      break;
    default:
      return nullptr;
  }
  return Event::CreateWithCurrentTime(type->string(), /*bubbles=*/true, /*cancelable=*/true);
}

int32_t StepGranularityOf(int32_t delta_units) {
  switch (delta_units) {
    case runtime_base::kGestureDeltaUnitsPrecisePixels:
      return kScrollStepByPrecisePixel;
    case runtime_base::kGestureDeltaUnitsPage:
      return kScrollStepByPage;
    default:
      return kScrollStepByPixel;
  }
}

OverscrollController* OverscrollOf(InProcessFrame* frame) {
  Page* page = frame->page();
  return page != nullptr ? &page->overscroll_controller() : nullptr;
}

base::Histogram* ScrollReasonsHistogram(const char* name) {
  return base::LinearBucketHistogram::GetOrCreate(name, 1, kScrollReasonsHistogramBoundary,
                                                  kScrollReasonsHistogramBoundary + 1,
                                                  base::kReportingFlag);
}

// Stores a collected reference into the frame-owned handler.
template <typename T>
void Keep(InProcessFrame* frame, T*& slot, T* value) {
  slot = value;
  HeapWriteBarrier(frame, value);
}

bool IsFinite(float value) { return value - value == 0; }

// Whether every coordinate, delta and speed of the record is a number a scroll can use.
bool HasFiniteGeometry(const GestureEventRecord& gesture) {
  return IsFinite(gesture.x) && IsFinite(gesture.y) && IsFinite(gesture.delta_x) &&
         IsFinite(gesture.delta_y) && IsFinite(gesture.velocity_x) && IsFinite(gesture.velocity_y);
}

}  // namespace

ScrollDirection ToPhysicalScrollDirection(int32_t direction, bool horizontal_writing_mode,
                                          bool flipped_blocks) {
  if (direction < kScrollDown || direction > kScrollInlineForward) return kScrollUp;
  if (direction <= kScrollRight) return static_cast<ScrollDirection>(direction);
  // Rows: block backward, block forward, inline backward, inline forward; columns: horizontal,
  // horizontal flipped, vertical, vertical flipped.
  static constexpr ScrollDirection kTable[4][4] = {
      {kScrollUp, kScrollDown, kScrollLeft, kScrollRight},
      {kScrollDown, kScrollUp, kScrollRight, kScrollLeft},
      {kScrollLeft, kScrollRight, kScrollUp, kScrollDown},
      {kScrollRight, kScrollLeft, kScrollDown, kScrollUp},
  };
  const int32_t column = (horizontal_writing_mode ? 0 : 2) + (flipped_blocks ? 1 : 0);
  return kTable[direction - kScrollBlockBackward][column];
}

FrameLoaderRecord* FrameSideRecordIfCurrent(const Document& document) {
  InProcessFrame* frame = document.frame();
  if (frame == nullptr || frame->document() != &document) return nullptr;
  return &frame->loader();
}

Node* EffectiveRootScroller(Document& document) { return &document; }

ScrollInputHandler::ScrollInputHandler(InProcessFrame* frame) : frame_(frame) {}

void ScrollInputHandler::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(scroll_gesture_handling_node_);
  tracer->TraceMember(previous_gesture_scrolled_node_);
  tracer->TraceMember(resize_element_);
}

void ScrollInputHandler::set_scrollbar_handling_scroll_gesture(Scrollbar* scrollbar) {
  scrollbar_handling_scroll_gesture_ =
      scrollbar != nullptr ? scrollbar->GetWeakLink() : base::WeakLink<Scrollbar>();
}

bool& ScrollInputHandler::KeepsScrollbarThroughUntakenUpdates() {
  static bool keeps = false;
  return keeps;
}

void ScrollInputHandler::Clear() {
  scroll_chain_.clear();
  scroll_gesture_handling_node_ = nullptr;
  last_scroll_over_embedded_content_ = false;
  previous_gesture_scrolled_node_ = nullptr;
  delta_consumed_for_scroll_sequence_ = false;
  scrollbar_handling_scroll_gesture_.Reset();
  resize_element_ = nullptr;
  in_resize_mode_ = false;
  offset_from_resize_corner_ = {};
  if (OverscrollController* overscroll = OverscrollOf(frame_)) {
    overscroll->ResetAccumulated(true, true);
  }
}

bool ScrollInputHandler::MiddleAutoscrollActive() const {
  Page* page = frame_->page();
  if (page == nullptr) return false;
  const int32_t state = page->autoscroll_controller().state();
  return state == kMiddleAutoscrollPressed || state == kMiddleAutoscrollRunning;
}

void ScrollInputHandler::NoteUserScroll() const {
  Document* document = frame_->document();
  if (document == nullptr) return;
  if (FrameLoaderRecord* record = FrameSideRecordIfCurrent(*document)) {
    record->was_scrolled_by_user = true;
  }
}

bool ScrollInputHandler::ScrollLogically(int32_t direction, int32_t granularity, Node* start_node,
                                         Node* mouse_press_node) {
  Document* document = frame_->document();
  if (document == nullptr) return false;
  // Where the scroll starts: the node asked for, the focused element, the node pressed last.
  Node* node = start_node;
  if (node == nullptr) node = document->focused_element();
  if (node == nullptr) node = mouse_press_node;
  // Note: a node of another document (one pressed before the frame navigated) is no start.
  if (node != nullptr && node->document() != document) node = nullptr;
  // Without one that has a box, the document's own box (the layout view) starts.
  const bool from_document = node == nullptr || node->GetLayoutNode() == nullptr;
  if (from_document) {
    LayoutNode* layout_view = document->layout_view();
    if (layout_view == nullptr || layout_view->IsAnonymous()) return false;
  }
  UpdateStyleAndLayoutIgnoringPendingSheets(document);

  // Note: the update may have replaced or taken away the boxes looked at before it.
  LayoutNode* start = from_document ? document->layout_view() : node->GetLayoutNode();
  for (BoxLayoutNode* box = FirstBoxFrom(start); box != nullptr; box = box->ContainingBlock()) {
    const ScrollDirection physical = ToPhysicalScrollDirection(
        direction, box->HasFlagA(runtime_base::LayoutNodeBase::kHorizontalWritingMode),
        FlipsBlocks(*box));
    const IntPoint unit = UnitDeltaOf(physical);
    bool scrolled = false;
    if (box->IsLayoutView()) {
      // The document's box scrolls as its frame's view.
      FrameView* view = frame_->view();
      scrolled = view != nullptr && ScrollViewByGranularity(*view, granularity, unit);
    } else {
      scrolled = box->ScrollByGranularity(granularity, unit).DidScroll();
    }
    if (scrolled) {
      NoteUserScroll();
      return true;
    }
  }
  return false;
}

bool ScrollInputHandler::ScrollLogicallyWithBubbling(int32_t direction, int32_t granularity,
                                                     Node* start_node, Node* mouse_press_node) {
  InProcessFrame* frame = frame_;
  ScrollInputHandler* handler = this;
  while (true) {
    UpdateStyleAndLayoutIgnoringPendingSheets(frame->document());
    if (handler->ScrollLogically(direction, granularity, start_node, mouse_press_node)) {
      return true;
    }
    // Nothing here moved: the parent frame scrolls from the element that shows this one.
    InProcessFrame* parent = frame->parent();
    if (parent == nullptr) return false;
    start_node = frame->OwnerElement();
    frame = parent;
    handler = &parent->event_handler().scroll();
    mouse_press_node = parent->event_handler().mouse().press_node();
  }
}

bool ScrollInputHandler::IsRootScroller(const Node* node) const {
  Document* document = frame_->document();
  if (document == nullptr || node == nullptr) return false;
  Node* root = EffectiveRootScroller(*document);
  if (root == document) return node == document->documentElement();
  return node == root;
}

void ScrollInputHandler::BeginResize(BoxLayoutNode* box, IntPoint content_point) {
  Node* node = box->GetNode();
  if (node == nullptr || !node->IsElementNode()) return;
  Keep(frame_, resize_element_, static_cast<Element*>(node));
  in_resize_mode_ = true;
  offset_from_resize_corner_ = OffsetFromResizeCorner(*box, content_point);
}

void ScrollInputHandler::SetResizeTarget(BoxLayoutNode* box, IntPoint content_point) {
  if (box == nullptr) return;
  BeginResize(box, content_point);
}

void ScrollInputHandler::ResizeOnMouseMove(const runtime_base::NativeMouseInput& event) {
  if (event.header.kind != runtime_base::kInputPointerMove) return;
  if ((frame_->event_handler().mouse().flags() & kMousePressed) == 0) return;
  if (!in_resize_mode() || frame_->view() == nullptr) return;
  ResizeBoxToPoint(*resize_element_, *frame_->view(),
                   IntPoint{SaturatedRound(event.x), SaturatedRound(event.y)},
                   offset_from_resize_corner_);
}

InputEventResult ScrollInputHandler::HandleGestureScrollEvent(const GestureEventRecord& gesture) {
  if (frame_->view() == nullptr) return kInputNotHandled;
  // A record from the embedder with no usable geometry moves nothing, and does not count as a
  // scroll (a NaN delta would compare as moved).
  if (!HasFiniteGeometry(gesture)) {
    KILN_LOG(base::kLogWarning) << "scroll gesture refused: a position, delta or speed is not a "
                                   "finite number";
    return kInputNotHandled;
  }
  const int32_t kind = gesture.header.kind;
  // The scrollbar the sequence goes to first: one under a beginning, else the one keeping it.
  Scrollbar* candidate = scrollbar_handling_scroll_gesture();
  if (kind == runtime_base::kGestureScrollBegin || scroll_gesture_handling_node_ == nullptr) {
    Document* document = frame_->document();
    if (document == nullptr || document->layout_view() == nullptr) return kInputNotHandled;
    // What lies under the gesture handles the sequence.
    const SubpixelPair point = ContentPointOfRootFramePosition(*frame_, gesture.x, gesture.y);
    const HitTestResult result = HitTestFrameAtContentPoint(*frame_, point, kHitTestReadOnly);
    candidate =
        kind == runtime_base::kGestureScrollBegin || scrollbar_handling_scroll_gesture() == nullptr
            ? result.scrollbar()
            : scrollbar_handling_scroll_gesture();
    Keep(frame_, scroll_gesture_handling_node_, result.inner_node());
    // Note: a frame owner's box is embedded content whether or not its hit test said so.
    last_scroll_over_embedded_content_ =
        result.over_embedded_content() || ChildFrameViewOf(result.inner_node()) != nullptr;
    previous_gesture_scrolled_node_ = nullptr;
    delta_consumed_for_scroll_sequence_ = false;
  }
  if (candidate != nullptr) {
    bool keep = false;
    const IntPoint in_bar =
        frame_->event_handler().PointInScrollbar(*candidate, gesture.x, gesture.y);
    if (candidate->HandleGesture(kind, in_bar,
                                 gesture.source_device == runtime_base::kGestureSourceTouchscreen,
                                 &keep)) {
      if (keep) set_scrollbar_handling_scroll_gesture(candidate);
      // A bar that took the end, or let the sequence go, keeps nothing more of it.
      if (!keep && scrollbar_handling_scroll_gesture() == candidate) {
        set_scrollbar_handling_scroll_gesture(nullptr);
      }
      if (kind == runtime_base::kGestureScrollEnd) scroll_gesture_handling_node_ = nullptr;
      return kInputHandledSuppressed;
    }
    if (KeepsScrollbarThroughUntakenUpdates() && kind == runtime_base::kGestureScrollUpdate) {
      return kInputNotHandled;
    }
    set_scrollbar_handling_scroll_gesture(nullptr);
  }

  if (Node* node = scroll_gesture_handling_node_) {
    if (HandleGestureScrollForResizer(node, gesture)) return kInputHandledSuppressed;
    if (Event* event = MakeGestureScrollDomEvent(gesture)) {
      const DispatchResult dispatched = node->DispatchTrustedEvent(event);
      if (dispatched != kDispatchNotCanceled) return InputEventResultOfDispatch(dispatched);
    }
  }
  switch (kind) {
    case runtime_base::kGestureScrollBegin:
      return HandleGestureScrollBegin(gesture);
    case runtime_base::kGestureScrollEnd:
      return HandleGestureScrollEnd(gesture);
    case runtime_base::kGestureScrollUpdate:
      return HandleGestureScrollUpdate(gesture);
    default:
      return kInputNotHandled;
  }
}

ScrollStepRecord ScrollInputHandler::StepRecordOf(const GestureEventRecord& gesture) const {
  ScrollStepRecord record;
  record.from_user_input = true;
  record.is_direct_manipulation = gesture.source_device == runtime_base::kGestureSourceTouchscreen;
  record.delta_consumed_for_scroll_sequence = delta_consumed_for_scroll_sequence_;
  return record;
}

InputEventResult ScrollInputHandler::HandleGestureScrollBegin(const GestureEventRecord& gesture) {
  Document* document = frame_->document();
  if (document == nullptr || document->layout_view() == nullptr) return kInputNotHandled;
  // The nearest node up from the one hit that has a box, else the document element.
  while (scroll_gesture_handling_node_ != nullptr &&
         scroll_gesture_handling_node_->GetLayoutNode() == nullptr) {
    Keep(frame_, scroll_gesture_handling_node_,
         scroll_gesture_handling_node_->ParentOrShadowHostNode());
  }
  if (scroll_gesture_handling_node_ == nullptr) {
    Keep<Node>(frame_, scroll_gesture_handling_node_, document->documentElement());
  }
  Node* node = scroll_gesture_handling_node_;
  if (node == nullptr || node->GetLayoutNode() == nullptr) return kInputNotHandled;

  (void)ForwardScrollGesture(gesture, node->GetLayoutNode());
  RecordScrollReasons(gesture.source_device);
  scroll_chain_.clear();

  ScrollStepRecord record = StepRecordOf(gesture);
  const IntPoint position = FloorPointToIntegers({gesture.x, gesture.y});
  record.position_x = position.x;
  record.position_y = position.y;
  record.is_beginning = true;
  ScrollState* state = ScrollState::Create(record);
  ScrollThroughChain(node, *state);

  CountFeatureForFrame(frame_, gesture.source_device == runtime_base::kGestureSourceTouchscreen
                                   ? kFeatureTouchscreenScrollBegin
                                   : kFeatureTouchpadScrollBegin);
  return kInputHandledByEngine;
}

InputEventResult ScrollInputHandler::HandleGestureScrollUpdate(const GestureEventRecord& gesture) {
  Node* node = scroll_gesture_handling_node_;
  if (node == nullptr || node->GetLayoutNode() == nullptr) return kInputNotHandled;
  // The fingers move the content: the scroll goes the other way.
  const double delta_x = -static_cast<double>(gesture.delta_x);
  const double delta_y = -static_cast<double>(gesture.delta_y);
  if (delta_x == 0 && delta_y == 0) return kInputNotHandled;

  const InputEventResult forwarded = ForwardScrollGesture(gesture, node->GetLayoutNode());
  if (forwarded != kInputNotHandled) {
    delta_consumed_for_scroll_sequence_ = true;
    return forwarded;
  }

  ScrollStepRecord record = StepRecordOf(gesture);
  record.delta_x = delta_x;
  record.delta_y = delta_y;
  record.velocity_x = -static_cast<double>(gesture.velocity_x);
  record.velocity_y = -static_cast<double>(gesture.velocity_y);
  record.position_x = SaturatedTruncate(gesture.x);
  record.position_y = SaturatedTruncate(gesture.y);
  record.delta_granularity = StepGranularityOf(gesture.delta_units);
  record.is_in_inertial_phase =
      gesture.inertial_phase == runtime_base::kGestureInertialPhaseMomentum;
  ScrollState* state = ScrollState::Create(record);
  NodeIdRegistry& ids = NodeIdRegistry::Get();
  if (previous_gesture_scrolled_node_ != nullptr) {
    state->set_current_native_scrolling_node_id(ids.IdForNode(previous_gesture_scrolled_node_));
  }
  ScrollThroughChain(node, *state);
  const uint32_t scrolled_id = state->current_native_scrolling_node_id();
  Keep(frame_, previous_gesture_scrolled_node_,
       scrolled_id != 0 ? ids.NodeForId(scrolled_id) : nullptr);
  delta_consumed_for_scroll_sequence_ = state->delta_consumed_for_scroll_sequence();

  // Note: NaN deltas never compare equal, so they count as moved.
  const bool did_scroll_x = !(state->delta_x() == delta_x);
  const bool did_scroll_y = !(state->delta_y() == delta_y);
  // Overscroll is what the root scroller could not take: an axis that scrolled anywhere else
  // starts again, and what is left of the step past the end of the chain adds to it.
  if (OverscrollController* overscroll = OverscrollOf(frame_)) {
    const bool at_root = IsRootScroller(previous_gesture_scrolled_node_);
    if (!at_root) overscroll->ResetAccumulated(did_scroll_x, did_scroll_y);
    overscroll->HandleOverscroll(at_root && did_scroll_x, at_root && did_scroll_y, state->delta_x(),
                                 state->delta_y());
  }
  if (!did_scroll_x && !did_scroll_y) return kInputNotHandled;
  NoteUserScroll();
  return kInputHandledByEngine;
}

InputEventResult ScrollInputHandler::HandleGestureScrollEnd(const GestureEventRecord& gesture) {
  Node* node = scroll_gesture_handling_node_;
  if (node != nullptr && node->GetLayoutNode() != nullptr) {
    (void)ForwardScrollGesture(gesture, node->GetLayoutNode());
    ScrollStepRecord record = StepRecordOf(gesture);
    record.is_ending = true;
    record.is_in_inertial_phase =
        gesture.inertial_phase == runtime_base::kGestureInertialPhaseMomentum;
    ScrollState* state = ScrollState::Create(record);
    ScrollThroughChain(node, *state);
  }
  scroll_gesture_handling_node_ = nullptr;
  previous_gesture_scrolled_node_ = nullptr;
  delta_consumed_for_scroll_sequence_ = false;
  scroll_chain_.clear();
  if (OverscrollController* overscroll = OverscrollOf(frame_)) {
    overscroll->ResetAccumulated(true, true);
  }
  return kInputNotHandled;
}

InputEventResult ScrollInputHandler::ForwardScrollGesture(const GestureEventRecord& gesture,
                                                          LayoutNode* layout_node) {
  if (!last_scroll_over_embedded_content_ || layout_node == nullptr) return kInputNotHandled;
  FrameView* child_view = ChildFrameViewOf(layout_node->GetNode());
  if (child_view == nullptr || child_view->frame() == nullptr) return kInputNotHandled;
  return child_view->frame()->event_handler().scroll().HandleGestureScrollEvent(gesture);
}

void ScrollInputHandler::BuildScrollChain(Node* start_node, std::deque<int32_t>& chain) {
  chain.clear();
  if (start_node == nullptr) return;
  Document* document = start_node->document();
  if (document == nullptr) return;
  Element* document_element = document->documentElement();
  Node* root = EffectiveRootScroller(*document);
  const Node* last = root == document ? document_element : root;
  NodeIdRegistry& ids = NodeIdRegistry::Get();
  for (BoxLayoutNode* box = FirstBoxFrom(start_node->GetLayoutNode()); box != nullptr;
       box = box->ContainingBlock()) {
    if (box->IsAnonymous()) continue;
    Node* node = box->GetNode();
    if (node == nullptr) continue;
    // The document's own box stands for its element.
    if (!node->IsElementNode()) {
      if (node != document) continue;
      node = document_element;
      if (node == nullptr) continue;
    }
    chain.push_front(static_cast<int32_t>(ids.IdForNode(node)));
    if (node == last || node == document_element) break;
  }
}

void ScrollInputHandler::ScrollThroughChain(Node* start_node, ScrollState& state) {
  const bool no_delta = state.delta_x() == 0 && state.delta_y() == 0;
  if (no_delta && !state.is_beginning() && !state.is_ending()) return;
  if (!no_delta) UpdateStyleAndLayoutIgnoringPendingSheets(frame_->document());
  if (scroll_chain_.empty()) BuildScrollChain(start_node, scroll_chain_);
  state.set_scroll_chain(scroll_chain_);
  state.DistributeToScrollChainDescendant();
}

uint32_t ScrollInputHandler::MainThreadScrollingReasons() const {
  Node* node = scroll_gesture_handling_node_;
  if (node == nullptr || node->GetLayoutNode() == nullptr || frame_->view() == nullptr) return 0;
  // FIXME: boxes that scroll keep no main-thread scrolling reasons (all scrolling runs on the
  // main thread, with no threaded scrolling to fall back from); their reasons join here, OR-ed
  // from the first box out through its containing blocks, once they keep them.
  return 0;
}

void ScrollInputHandler::RecordScrollReasons(int32_t source_device) {
  RecordScrollReasonBits(source_device, MainThreadScrollingReasons());
}

void ScrollInputHandler::RecordScrollReasonBits(int32_t source_device, uint32_t reasons) {
  if (reasons == 0) return;
  base::Histogram* histogram = nullptr;
  if (source_device == runtime_base::kGestureSourceTouchscreen) {
    static base::Histogram* const touchscreen =
        ScrollReasonsHistogram(kTouchscreenScrollReasonsHistogram);
    histogram = touchscreen;
  } else if (source_device == runtime_base::kGestureSourceTouchpad) {
    static base::Histogram* const touchpad =
        ScrollReasonsHistogram(kTouchpadScrollReasonsHistogram);
    histogram = touchpad;
  } else {
    return;
  }
  for (int32_t bit = 16; bit <= 21; ++bit) {
    if ((reasons & (1u << bit)) != 0) histogram->Add(bit + 1);
  }
}

bool ScrollInputHandler::HandleGestureScrollForResizer(Node* start_node,
                                                       const GestureEventRecord& gesture) {
  if (gesture.source_device != runtime_base::kGestureSourceTouchscreen) return false;
  switch (gesture.header.kind) {
    case runtime_base::kGestureScrollBegin: {
      FrameView* view = frame_->view();
      if (start_node == nullptr || view == nullptr) return false;
      // The nearest box around the node that scrolls its overflow or shows a frame: the one
      // whose corner a finger may grab, when it can be resized.
      BoxLayoutNode* box = FirstBoxFrom(start_node->GetLayoutNode());
      while (box != nullptr && !box->HasScrollableArea() &&
             !box->IsOfKind(kLayoutKindEmbeddedFrame)) {
        box = FirstBoxFrom(box->Parent());
      }
      if (box == nullptr) return false;
      const IntPoint content = view->RootFrameToContents(RoundedRootFramePoint(gesture));
      if (!IsInTouchResizeControl(*box, content)) return false;
      BeginResize(box, content);
      return in_resize_mode();
    }
    case runtime_base::kGestureScrollUpdate: {
      if (!in_resize_mode() || frame_->view() == nullptr) return false;
      IntPoint point = RoundedRootFramePoint(gesture);
      point.x = static_cast<int32_t>(std::clamp<int64_t>(
          int64_t{point.x} + SaturatedTruncate(gesture.delta_x),
          std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
      point.y = static_cast<int32_t>(std::clamp<int64_t>(
          int64_t{point.y} + SaturatedTruncate(gesture.delta_y),
          std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
      ResizeBoxToPoint(*resize_element_, *frame_->view(), point, offset_from_resize_corner_);
      return true;
    }
    case runtime_base::kGestureScrollEnd:
      if (in_resize_mode()) {
        in_resize_mode_ = false;
        resize_element_ = nullptr;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace engine
