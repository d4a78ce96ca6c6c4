// Scroll customisation: the distribute and apply steps of an element, with a page's callbacks
// taking part, and the scroll chain a step travels along.

#include <math.h>

#include <algorithm>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/dom/rendering/scroll_chain.h"
#include "engine/dom/rendering/scroll_state.h"

namespace engine {
namespace {

DomLayoutHooks& Layout() { return *DomServices::Current().layout; }

// The chain of the scroll sequence running in the element's frame, or null.
std::deque<int32_t>* FrameScrollChain(Element& element) {
  InProcessFrame* frame = element.document()->frame();
  DomFrameHooks* frames = DomServices::Current().frame;
  return frame != nullptr && frames != nullptr ? frames->CurrentScrollChain(frame) : nullptr;
}

// A page's callback counts for a step that is a direct manipulation, or while the element takes
// part in its frame's running scroll sequence.
bool CallbackUsable(Element& element, const ScrollState& state) {
  if (state.is_direct_manipulation()) return true;
  std::deque<int32_t>* chain = FrameScrollChain(element);
  if (chain == nullptr) return false;
  int32_t id = static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(&element));
  return std::find(chain->begin(), chain->end(), id) != chain->end();
}

// Runs `callback` around or instead of `native`, as its behaviour says; `native` alone without a
// usable callback.
template <typename Native>
void RunCustomized(Element& element, ScrollState& state, ScrollStateCallback* callback,
                   Native native) {
  if (callback != nullptr && !CallbackUsable(element, state)) callback = nullptr;
  if (callback == nullptr) {
    native();
    return;
  }
  NativeScrollBehavior behavior = callback->native_scroll_behavior();
  if (behavior != NativeScrollBehavior::kPerformAfterNativeScroll) callback->Invoke(state);
  if (behavior != NativeScrollBehavior::kDisableNativeScroll) native();
  if (behavior == NativeScrollBehavior::kPerformAfterNativeScroll) callback->Invoke(state);
}

bool ScrollsOverflow(Element& element) {
  LayoutBoxMetrics metrics;
  return Layout().BoxMetrics(element.GetLayoutBox(), &metrics) && metrics.has_scrollable_area;
}

// How much of `requested` a scroll that moved by `moved` took: all of it when the move fell
// short of it by less than a layout unit (the 1/64 px rounding of box offsets), else the move.
double TakenDelta(double requested, double moved) {
  return fabs(requested - moved) < 1.0 / 64 ? requested : moved;
}

}  // namespace

void Element::SetDistributeScrollCallback(ScrollStateCallback* callback,
                                          std::string_view behavior_text) {
  NativeScrollBehavior behavior;
  if (callback == nullptr || !ParseNativeScrollBehavior(behavior_text, &behavior)) return;
  callback->set_native_scroll_behavior(behavior);
  ScrollCallbackRegistry::Get().SetDistributeScroll(this, callback);
}

void Element::SetApplyScrollCallback(ScrollStateCallback* callback,
                                     std::string_view behavior_text) {
  NativeScrollBehavior behavior;
  if (callback == nullptr || !ParseNativeScrollBehavior(behavior_text, &behavior)) return;
  callback->set_native_scroll_behavior(behavior);
  ScrollCallbackRegistry::Get().SetApplyScroll(this, callback);
}

void Element::RunDistributeScrollCallback(ScrollState& state) {
  RunCustomized(*this, state, ScrollCallbackRegistry::Get().GetDistributeScroll(this),
                [&] { DefaultDistributeScroll(state); });
}

void Element::RunApplyScrollCallback(ScrollState& state) {
  RunCustomized(*this, state, ScrollCallbackRegistry::Get().GetApplyScroll(this),
                [&] { DefaultApplyScroll(state); });
}

void Element::DefaultDistributeScroll(ScrollState& state) {
  if (state.delta_x() == 0 && state.delta_y() == 0 && !state.is_beginning() && !state.is_ending()) {
    return;
  }
  // The elements inside this one get the step first.
  state.DistributeToScrollChainDescendant();
  // A step that must not propagate stays with the element already scrolling natively.
  if (!state.should_propagate() && state.current_native_scrolling_node_id() != 0) {
    Node* scroller = NodeIdRegistry::Get().NodeForId(state.current_native_scrolling_node_id());
    if (scroller != nullptr && scroller != this) return;
  }
  double delta_x = state.delta_x();
  double delta_y = state.delta_y();
  RunApplyScrollCallback(state);
  if (state.delta_x() != delta_x || state.delta_y() != delta_y) {
    state.set_current_native_scrolling_node_id(NodeIdRegistry::Get().IdForNode(this));
  }
}

void Element::DefaultApplyScroll(ScrollState& state) {
  double delta_x = state.delta_x();
  double delta_y = state.delta_y();
  if (delta_x == 0 && delta_y == 0) return;
  if (!IsConnected() || !document()->IsActive()) return;
  double left = ScrollLeft();
  double top = ScrollTop();
  ScrollByDelta(delta_x, delta_y);
  double taken_x = TakenDelta(delta_x, ScrollLeft() - left);
  double taken_y = TakenDelta(delta_y, ScrollTop() - top);
  // Note: a move never goes past the requested delta (offsets clamp toward it), so this only
  // fails on a move the other way, which then takes nothing.
  (void)state.ConsumeDelta(taken_x, 0);
  (void)state.ConsumeDelta(0, taken_y);
}

std::deque<int32_t> BuildScrollChain(Element& start) {
  std::deque<int32_t> chain;
  Document& document = *start.document();
  Element* scrolling_element = document.ScrollingElement();
  auto push = [&](Element* element) {
    chain.push_front(static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(element)));
  };
  for (Element* element = &start; element != nullptr;
       element = element->ParentElementOrShadowHost()) {
    if (element == scrolling_element) break;
    if (ScrollsOverflow(*element)) push(element);
  }
  if (scrolling_element != nullptr) push(scrolling_element);
  return chain;
}

void DistributeScrollFromElement(Element& start, ScrollState& state) {
  bool no_delta = state.delta_x() == 0 && state.delta_y() == 0;
  if (no_delta && !state.is_beginning() && !state.is_ending()) return;
  Document& document = *start.document();
  if (!no_delta) document.UpdateStyleAndLayoutForNode(&start);
  std::deque<int32_t>* frame_chain = FrameScrollChain(start);
  std::deque<int32_t> own_chain;
  std::deque<int32_t>& chain = frame_chain != nullptr ? *frame_chain : own_chain;
  if (state.is_beginning()) chain.clear();
  if (chain.empty()) chain = BuildScrollChain(start);
  state.set_scroll_chain(chain);
  state.DistributeToScrollChainDescendant();
  if (state.is_ending()) chain.clear();
}

}  // namespace engine
