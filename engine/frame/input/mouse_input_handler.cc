#include "engine/frame/input/mouse_input_handler.h"

#include <math.h>

#include <limits>

#include "base/trace/trace_scope.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/dom/events/pointer_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/scrolling/scrollbar.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/canvas/canvas_hit_regions.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

struct ClickTypeNames {
  InternedString mousedown{"mousedown"};
  InternedString mouseup{"mouseup"};
  InternedString click{"click"};
  InternedString auxclick{"auxclick"};
  InternedString dblclick{"dblclick"};
  InternedString mouseout{"mouseout"};
  InternedString mouseleave{"mouseleave"};
  InternedString mouseover{"mouseover"};
  InternedString mouseenter{"mouseenter"};
};

const ClickTypeNames& ClickTypes() {
  static const ClickTypeNames* names = new ClickTypeNames();
  return *names;
}

int32_t FloorToInt(float value) {
  if (!(value == value)) return 0;
  float floored = floorf(value);
  if (floored >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (floored <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(floored);
}

int64_t MicrosecondsFromSeconds(double seconds) {
  double micros = seconds * 1e6;
  if (!(micros < 9.2233720368547748e18)) return std::numeric_limits<int64_t>::max();
  if (micros < -9.2233720368547748e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(micros);
}

// A target no click may start from or end at: a shadow root or another scope root fragment,
// or a slot that distributes.
bool BarsClick(const Node* node) {
  return node->IsDocumentFragment() || node->IsActiveSlotOrInsertionPoint();
}

// Whether `node` is an image element (what a shift press may still drag).
bool IsImageElement(const Node* node) {
  static const InternedString* const kImg = new InternedString("img");
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(*kImg);
}

}  // namespace

InputEventResult InputEventResultOfDispatch(int32_t dispatch_result) {
  switch (dispatch_result) {
    case 1:
      return kInputHandledByScript;
    case 2:
      return kInputHandledByEngine;
    case 3:
      return kInputHandledSuppressed;
    default:
      return kInputNotHandled;
  }
}

// How long after content moved under a still mouse the synthetic move follows.
constexpr base::Duration kSyntheticMoveDelay = base::Duration::FromMilliseconds(100);

MouseInputHandler::MouseInputHandler(InProcessFrame* frame) : frame_(frame) {
  synthetic_move_timer_.Bind([this] { OnSyntheticMoveTimer(); }, nullptr);
  Clear();
}

void MouseInputHandler::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(drag_source_);
  tracer->TraceMember(drag_data_transfer_);
  tracer->TraceMember(node_under_mouse_);
  tracer->TraceMember(press_node_);
  tracer->TraceMember(click_element_);
  tracer->TraceMember(click_document_);
}

void MouseInputHandler::Clear() {
  drag_source_ = nullptr;
  drag_source_kind_ = kDragSourceNode;
  drag_data_access_ = kDragDataNoAccess;
  drag_data_transfer_ = nullptr;
  page_drag_running_ = false;
  node_under_mouse_ = nullptr;
  node_under_mouse_region_ = RefString();
  last_known_x_ = last_known_y_ = 0;
  last_known_screen_x_ = last_known_screen_y_ = 0;
  press_node_ = nullptr;
  click_count_ = 0;
  click_element_ = nullptr;
  StopWatchingClickDocument();
  mouse_down_x_ = mouse_down_y_ = 0;
  mouse_down_time_ = 0;
  flags_ &= ~(kMousePressed | kMouseMayStartAutoscroll | kMouseCapturesDragging |
              kMouseMayStartDrag | kMouseSvgPan);
  flags_ |= kMouseNoKnownPosition;
  mouse_down_event_ = runtime_base::MakeMouseEventRecord();
  mouse_down_layout_position_ = SubpixelPair();
  synthetic_move_timer_.Stop();
}

void MouseInputHandler::RememberMousePosition(const runtime_base::NativeMouseInput& event) {
  flags_ &= ~kMouseNoKnownPosition;
  last_known_x_ = FloorToInt(event.x);
  last_known_y_ = FloorToInt(event.y);
  last_known_screen_x_ = event.screen_x;
  last_known_screen_y_ = event.screen_y;
}

void MouseInputHandler::HandleMousePressBookkeeping(const runtime_base::NativeMouseInput& event) {
  synthetic_move_timer_.Stop();
  flags_ |= kMousePressed | kMouseCapturesDragging;
  RememberMousePosition(event);
  flags_ &= ~(kMouseMayStartAutoscroll | kMouseMayStartDrag);
  mouse_down_time_ = MicrosecondsFromSeconds(event.header.time_stamp);
  if (frame_->view() == nullptr) {
    InvalidateClick();
    return;
  }
  // The press point stays in root-frame coordinates: nothing reads it until drags can start,
  // which come with editing and take it into the view's content coordinates (its scroll offset)
  // then.
  mouse_down_x_ = last_known_x_;
  mouse_down_y_ = last_known_y_;
}

void MouseInputHandler::SetClickTarget(Element* element) {
  Document* document = element != nullptr ? element->document() : nullptr;
  if (document != click_document_) {
    StopWatchingClickDocument();
    if (document != nullptr) {
      document->tree_change_notifier().AddObserver(this);
      click_document_ = document;
      HeapWriteBarrier(frame_, document);
    }
  }
  click_element_ = element;
  HeapWriteBarrier(frame_, element);
}

void MouseInputHandler::StopWatchingClickDocument() {
  if (click_document_ == nullptr) return;
  click_document_->tree_change_notifier().RemoveObserver(this);
  click_document_ = nullptr;
}

void MouseInputHandler::OnChildrenRemoval(Node* node) {
  if (click_element_ != nullptr && node != click_element_ &&
      node->IsShadowIncludingInclusiveAncestorOf(click_element_)) {
    click_element_ = nullptr;
  }
}

bool MouseInputHandler::OnNodeRemoval(Node* node) {
  if (click_element_ == nullptr || !node->IsShadowIncludingInclusiveAncestorOf(click_element_)) {
    return false;
  }
  click_element_ = nullptr;
  return true;
}

// Note: the watch stays registered after a removal forgot the click element (a notification
// must not change the set it walks); the next press, the click's end or Clear takes it away.
void MouseInputHandler::ChildrenWillBeRemoved(ParentNode* container) {
  OnChildrenRemoval(container);
}

void MouseInputHandler::NodeWillBeRemoved(Node* node) { (void)OnNodeRemoval(node); }

void MouseInputHandler::DocumentGone(Document* document) {
  // The document dropped the watch before telling it.
  if (document == click_document_) click_document_ = nullptr;
}

void MouseInputHandler::set_press_node(Node* node) {
  press_node_ = node;
  HeapWriteBarrier(frame_, node);
}

InputEventResult MouseInputHandler::DispatchMouseEvent(EventTarget* target, const RefString& type,
                                                       const runtime_base::NativeMouseInput& event,
                                                       const RefString& region,
                                                       Node* related_target,
                                                       bool check_for_listeners) {
  Node* node = target != nullptr ? target->ToNode() : nullptr;
  if (node == nullptr) return kInputNotHandled;
  InternedString interned(type);
  if (check_for_listeners && !node->HasEventListeners(interned)) return kInputNotHandled;
  const ClickTypeNames& names = ClickTypes();
  bool counts_clicks = interned == names.mousedown || interned == names.mouseup ||
                       interned == names.click || interned == names.auxclick ||
                       interned == names.dblclick;
  DispatchResult result = node->DispatchMouseEvent(
      event, interned, counts_clicks ? click_count_ : 0, related_target, region);
  return InputEventResultOfDispatch(result);
}

InputEventResult MouseInputHandler::DispatchClickAfterRelease(const MouseEventHitRecord& record,
                                                              Element* release_target) {
  const bool auxiliary = FrameRuntimeSwitches::Current().auxiliary_click;
  if (record.event.button == runtime_base::kMouseButtonRight && !auxiliary) {
    return kInputNotHandled;
  }
  if (click_count_ <= 0 || click_element_ == nullptr) return kInputNotHandled;
  // A click element taken out of its document since the press clicks nothing.
  if (!click_element_->IsConnected()) return kInputNotHandled;
  if (BarsClick(release_target) || BarsClick(click_element_)) return kInputNotHandled;
  Node* click_target = click_element_;
  if (click_element_ != release_target) {
    if (click_element_->document() != release_target->document()) return kInputNotHandled;
    // The walk reads the flat tree: listeners may have changed slot assignments since the
    // release's hit test, so both ends bring their distribution up to date first.
    release_target->UpdateDistribution();
    click_element_->UpdateDistribution();
    click_target =
        CommonAncestorByParentFunction(release_target, click_element_, &ClickAncestryParent);
  }
  if (click_target == nullptr) return kInputNotHandled;
  const bool aux = auxiliary && record.event.button != runtime_base::kMouseButtonLeft;
  return DispatchMouseEvent(click_target,
                            aux ? ClickTypes().auxclick.string() : ClickTypes().click.string(),
                            record.event, record.result.canvas_region_id(), nullptr,
                            /*check_for_listeners=*/false);
}

InputEventResult MouseInputHandler::HandleMousePressEvent(const MouseEventHitRecord& record) {
  KILN_TRACE_SCOPE("kiln.input", "MouseInputHandler::HandleMousePressEvent");
  ClearDragState();
  synthetic_move_timer_.Stop();
  if (Document* document = frame_->document()) {
    document->RunStyleUpdateForPendingSheets();
    document->RunStyleAndLayoutUpdate();
  }
  // A press in the view's scroll corner starts nothing.
  const IntPoint at{FloorToInt(record.event.x), FloorToInt(record.event.y)};
  if (frame_->view() != nullptr && frame_->view()->IsPointInScrollCorner(at)) {
    return kInputNotHandled;
  }
  // What a move with the button held may drag: nothing after a multiple click or with alt over
  // a link; with shift only a link or an image.
  const uint32_t modifiers = record.event.header.modifiers;
  const bool over_link = record.result.url_element() != nullptr;
  bool may_start_drag;
  if (record.event.click_count > 1 ||
      ((modifiers & runtime_base::kModifierAlt) != 0 && over_link)) {
    may_start_drag = false;
  } else if ((modifiers & runtime_base::kModifierShift) != 0) {
    may_start_drag = over_link || IsImageElement(record.result.InnerNodeOrMappedImage());
  } else {
    may_start_drag = true;
  }
  SetFlags(kMouseMayStartDrag, may_start_drag);
  mouse_down_event_ = record.event;
  // Panning a zoomable image document with shift would start here; no document the engine
  // shows can be panned, so a press never sets the pan flag.
  // FIXME: the page's focus controller hears that the page is focused once it exists.
  set_press_node(record.result.inner_node());
  if (Document* document = frame_->document()) {
    document->SetSequentialFocusNavigationStartingPoint(press_node_);
  }
  mouse_down_layout_position_ = {LayoutOfPixel(at.x), LayoutOfPixel(at.y)};
  flags_ |= kMousePressed;
  // The press selects by its click count and modifiers (a caret, a word, a paragraph or an
  // extended range) through the frame's selection.
  FrameSelectionHooks* selection = frame_->selection();
  const bool selected =
      selection != nullptr && frame_->view() != nullptr && selection->HandleMousePress(record);
  // A move with the button held may autoscroll when the press may select, or when the pressed
  // box scrolls by itself.
  bool may_autoscroll = selection != nullptr && selection->MayStartSelect();
  if (!may_autoscroll && press_node_ != nullptr) {
    LayoutNode* node = press_node_->GetLayoutNode();
    may_autoscroll =
        node != nullptr && node->IsBox() && BoxLayoutNode::NearestAutoscrollable(node) == node;
  }
  SetFlags(kMouseMayStartAutoscroll, may_autoscroll);
  return selected ? kInputHandledByEngine : kInputNotHandled;
}

bool MouseInputHandler::HandleSvgPan(bool ending) {
  if ((flags_ & kMouseSvgPan) == 0) return false;
  if (ending) flags_ &= ~kMouseSvgPan;
  // The pan moves the image document's root by the mouse's travel since the press; the flag is
  // never set while no shown document can be panned.
  return true;
}

InputEventResult MouseInputHandler::HandleMouseReleaseEvent(const MouseEventHitRecord& record) {
  FrameSelectionHooks* selection = frame_->selection();
  if (selection == nullptr || frame_->view() == nullptr) return kInputNotHandled;
  return selection->HandleMouseRelease(record, PressPointInContents()) ? kInputHandledByEngine
                                                                       : kInputNotHandled;
}

IntPoint MouseInputHandler::PressPointInContents() const {
  if (frame_->view() == nullptr) return {mouse_down_x_, mouse_down_y_};
  return frame_->view()->RootFrameToContents(IntPoint{mouse_down_x_, mouse_down_y_});
}

namespace {

// The chain mouseenter and mouseleave walk: the node and its flat-tree ancestor elements,
// innermost first.
std::vector<Node*> BoundaryChain(Node* node) {
  std::vector<Node*> chain;
  if (node == nullptr) return chain;
  chain.push_back(node);
  for (Node* at = FlatTreeParent(node); at != nullptr && at->IsElementNode();
       at = FlatTreeParent(at)) {
    chain.push_back(at);
  }
  return chain;
}

// Whether `node` stands for a hit region inside a canvas: an element below a canvas element
// that is not a canvas itself.
bool IsCanvasRegionControl(const Node* node) {
  if (node == nullptr || !node->IsElementNode()) return false;
  if (IsHtmlCanvasElement(*static_cast<const Element*>(node))) return false;
  for (const Node* at = node->ParentOrShadowHostNode(); at != nullptr;
       at = at->ParentOrShadowHostNode()) {
    if (at->IsElementNode() && IsHtmlCanvasElement(*static_cast<const Element*>(at))) return true;
  }
  return false;
}

}  // namespace

MouseBoundaryNotifier::MouseBoundaryNotifier(MouseInputHandler* handler,
                                             const HostMouseEvent& event, Node* exited_node,
                                             const RefString& exited_region,
                                             const RefString& region)
    : handler_(handler),
      event_(event),
      exited_node_(exited_node),
      // The region left goes with out and leave only when the node left stood for one.
      exited_region_(IsCanvasRegionControl(exited_node) ? exited_region : RefString()),
      region_(region) {}

const RefString& MouseBoundaryNotifier::LeaveEventType() const {
  return ClickTypes().mouseleave.string();
}

const RefString& MouseBoundaryNotifier::EnterEventType() const {
  return ClickTypes().mouseenter.string();
}

void MouseBoundaryNotifier::SendOut(EventTarget* target, Node* related_target) {
  (void)handler_->DispatchMouseEvent(target, ClickTypes().mouseout.string(), event_, exited_region_,
                                     related_target,
                                     /*check_for_listeners=*/false);
}

void MouseBoundaryNotifier::SendOver(EventTarget* target, Node* related_target) {
  (void)handler_->DispatchMouseEvent(target, ClickTypes().mouseover.string(), event_, region_,
                                     related_target, /*check_for_listeners=*/false);
}

void MouseBoundaryNotifier::SendLeave(EventTarget* target, Node* related_target,
                                      bool check_for_listeners) {
  (void)handler_->DispatchMouseEvent(target, LeaveEventType(), event_, exited_region_,
                                     related_target, check_for_listeners);
}

void MouseBoundaryNotifier::SendEnter(EventTarget* target, Node* related_target,
                                      bool check_for_listeners) {
  (void)handler_->DispatchMouseEvent(target, EnterEventType(), event_, region_, related_target,
                                     check_for_listeners);
}

void MouseBoundaryNotifier::SendBoundaryEvents(Node* entered_node) {
  Node* exited = exited_node_;
  // A node gone from its document since the last event sends nothing.
  if (exited != nullptr && !exited->IsConnected()) exited = nullptr;
  if (entered_node != nullptr && !entered_node->IsConnected()) entered_node = nullptr;
  std::vector<Node*> exited_chain = BoundaryChain(exited);
  std::vector<Node*> entered_chain = BoundaryChain(entered_node);
  // The ancestors both chains share hear neither leave nor enter.
  size_t shared = 0;
  while (shared < exited_chain.size() && shared < entered_chain.size() &&
         exited_chain[exited_chain.size() - 1 - shared] ==
             entered_chain[entered_chain.size() - 1 - shared]) {
    ++shared;
  }
  // The left node's side first: mouseout bubbles from it, then mouseleave at each node of its
  // own part of the chain, innermost first.
  if (exited != nullptr) {
    SendOut(exited, entered_node);
    for (size_t i = 0; i + shared < exited_chain.size(); ++i) {
      if (!exited_chain[i]->IsConnected()) continue;
      SendLeave(exited_chain[i], entered_node, /*check_for_listeners=*/false);
    }
  }
  // Then the entered side: mouseover, and mouseenter outermost first.
  if (entered_node != nullptr && entered_node->IsConnected()) {
    SendOver(entered_node, exited);
    for (size_t i = entered_chain.size() - shared; i > 0; --i) {
      if (!entered_chain[i - 1]->IsConnected()) continue;
      SendEnter(entered_chain[i - 1], exited, /*check_for_listeners=*/false);
    }
  }
}

void MouseInputHandler::SetHoveredNode(Node* node, const RefString& region,
                                       const HostMouseEvent& event) {
  Node* old_node = node_under_mouse_;
  const RefString old_region = node_under_mouse_region_;
  node_under_mouse_ = node;
  node_under_mouse_region_ = region;
  HeapWriteBarrier(frame_, node);
  frame_->event_handler().NoteHoverChangeInScrollableAreas(old_node, node);
  if (old_node == node) return;
  MouseBoundaryNotifier notifier(this, event, old_node, old_region, region);
  notifier.SendBoundaryEvents(node);
}

void MouseInputHandler::ScheduleSyntheticMove() {
  if ((flags_ & (kMouseNoKnownPosition | kMousePressed)) != 0) return;
  if (synthetic_move_timer_.IsActive()) return;
  synthetic_move_timer_.Start(kSyntheticMoveDelay, KILN_FROM_HERE);
}

void MouseInputHandler::OnSyntheticMoveTimer() {
  KILN_TRACE_SCOPE("kiln.input.timers", "MouseInputHandler::OnSyntheticMoveTimer");
  if ((flags_ & kMouseNoKnownPosition) != 0 || frame_->view() == nullptr) return;
  // FIXME: the page's focus controller tells whether the page is active once it exists; the
  // modifiers come from the keyboard state once the platform reports it. Until then every
  // synthetic move goes out, without modifiers.
  runtime_base::NativeMouseInput move = runtime_base::MakeNativeMouseInput(
      runtime_base::kInputPointerMove, static_cast<float>(last_known_x_),
      static_cast<float>(last_known_y_), last_known_screen_x_, last_known_screen_y_,
      runtime_base::kMouseButtonNone, /*click_count=*/0, /*modifiers=*/0,
      runtime_base::CurrentInputTimeStamp());
  (void)frame_->event_handler().HandleMouseMoveEvent(move);
}

InputEventResult MouseInputHandler::FocusOnPress(const HitTestResult& result,
                                                 InputDeviceCapabilities* capabilities) {
  Document* document = frame_->document();
  if (document == nullptr) return kInputNotHandled;
  // A press on the scrollbar of the document's own view (its root scroller) leaves the focus
  // alone.
  Scrollbar* scrollbar = result.scrollbar();
  if (scrollbar != nullptr && frame_->view() != nullptr &&
      scrollbar->scrollable_area() == frame_->view()->scrollbar_area()) {
    return kInputNotHandled;
  }
  document->RunStyleAndLayoutUpdate();

  // From the mousedown's target: an element itself, else its parent element (a shadow root's
  // host in its place).
  Element* element = nullptr;
  if (Node* start = node_under_mouse_; start != nullptr && start->document() == document) {
    element =
        start->IsElementNode() ? static_cast<Element*>(start) : start->ParentElementOrShadowHost();
  }
  Element* candidate = nullptr;
  for (; element != nullptr; element = element->ParentElementOrShadowHost()) {
    const bool can_take = element->IsMouseFocusable();
    // Focus stays where it is when the pressed chain reaches the focused element first.
    if (can_take && document->focused_element() == element) return kInputNotHandled;
    if (!can_take) continue;
    candidate = element;
    // A press inside a selected range that holds the candidate within the focused element keeps
    // the focus on that element (the press may be the start of dragging the selection).
    FrameSelectionHooks* selection = frame_->selection();
    Element* focused = document->focused_element();
    if (selection != nullptr && focused != nullptr && candidate != focused &&
        candidate->IsDescendantOf(focused) && selection->SelectedRangeContains(candidate)) {
      return kInputNotHandled;
    }
    break;
  }
  // Another scrollbar pressed with nothing to focus keeps the focus and ends default handling.
  if (candidate == nullptr && result.scrollbar() != nullptr) return kInputHandledByEngine;
  if (!frame_->has_page()) return kInputNotHandled;

  // Selection behaviour 2 (none), focus type 7 (mouse) to focus; type 0 to clear.
  bool done;
  if (candidate != nullptr) {
    if (DelegateFocusToShadowHost(candidate)) return kInputHandledByEngine;
    done = document->SetFocusedElement(candidate, FocusRequest{2, 7, capabilities});
  } else {
    done = document->SetFocusedElement(nullptr, FocusRequest{2, 0, capabilities});
  }
  return done ? kInputNotHandled : kInputHandledByEngine;
}

bool MouseInputHandler::DelegateFocusToShadowHost(Element* element) {
  ShadowRoot* root = element->ShadowRootExceptBuiltIn();
  if (root == nullptr || !root->delegates_focus()) return false;
  Document* document = element->document();
  if (document == nullptr) return false;
  Element* focused = document->focused_element();
  if (focused != nullptr && element->IsShadowIncludingInclusiveAncestorOf(focused)) return true;
  // The element the host delegates to: the first inside its shadow tree, in tree order, that can
  // take focus.
  for (Node* node = root->firstChild(); node != nullptr;
       node = TreeTraversal::NextWithin(node, root)) {
    if (!node->IsElementNode()) continue;
    auto* inner = static_cast<Element*>(node);
    if (!inner->CanReceiveFocus()) continue;
    inner->Focus(FocusRequest{0, 1});
    return true;
  }
  return false;
}

}  // namespace engine
