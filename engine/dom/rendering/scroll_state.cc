/*
 * Takes scroll deltas off a state, passes that state along a chain of node ids, and finds page
 * callbacks by element in two weak tables. One mutable state serves the whole chain: a hand-over
 * pops the front id, then runs that element's distribute step with the same object, so deltas
 * taken by one element are gone for those that run later. The chain must be set before the first
 * hand-over.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/rendering/scroll_state.h"

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

bool ParseNativeScrollBehavior(std::string_view text, NativeScrollBehavior* behavior) {
  if (text == "disable-native-scroll") {
    *behavior = NativeScrollBehavior::kDisableNativeScroll;
  } else if (text == "perform-before-native-scroll") {
    *behavior = NativeScrollBehavior::kPerformBeforeNativeScroll;
  } else if (text == "perform-after-native-scroll") {
    *behavior = NativeScrollBehavior::kPerformAfterNativeScroll;
  } else {
    return false;
  }
  return true;
}

// ScrollState ------------------------------------------------------------------------------------

ScrollState* ScrollState::Create(const ScrollStateInit& init) {
  return MakeGarbageCollected<ScrollState>(init);
}

namespace {

// Whether taking `amount` off `delta` leaves it on its own side of 0 (or at 0).
bool CanConsume(double delta, double amount) {
  // Zero passes even when the delta is 0, so a caller can consume one axis and leave the other
  // alone.
  if (amount == 0) return true;
  if (delta > 0) return amount > 0 && amount <= delta;
  if (delta < 0) return amount < 0 && amount >= delta;
  return false;
}

}  // namespace

bool ScrollState::ConsumeDelta(double x, double y) {
  // Both axes are checked before either is changed, so a refusal leaves no half-taken step. With
  // deltas (0, 40), taking (0, 15) leaves (0, 25); taking (0, 30) next is refused because 30 > 25.
  if (!CanConsume(init_.delta_x, x) || !CanConsume(init_.delta_y, y)) return false;
  init_.delta_x -= x;
  init_.delta_y -= y;
  if (x != 0 || y != 0) init_.delta_consumed_for_scroll_sequence = true;
  return true;
}

void ScrollState::DistributeToScrollChainDescendant() {
  if (scroll_chain_.empty()) return;
  int32_t id = scroll_chain_.front();
  // Popped before the element runs, since its step receives this same state and may call this
  // method again; with the id still in front, that call would pick the same element.
  scroll_chain_.pop_front();
  // Tested while still signed, as the cast below would turn a negative id into a large positive
  // one.
  if (id <= 0) return;
  Node* node = NodeIdRegistry::Get().NodeForId(static_cast<uint32_t>(id));
  if (node == nullptr || !node->IsElementNode()) return;
  static_cast<Element*>(node)->RunDistributeScrollCallback(*this);
}

// ScrollCallbackRegistry -------------------------------------------------------------------------

ScrollCallbackRegistry& ScrollCallbackRegistry::Get() {
  // Built on the first call and never deleted, so the registry stays rooted until the process
  // ends.
  static GcRootHandle<ScrollCallbackRegistry>* root =
      new GcRootHandle<ScrollCallbackRegistry>(MakeGarbageCollected<ScrollCallbackRegistry>());
  return *root->Get();
}

// Elements are held weakly: a callback lives as long as its element, and an entry goes with its
// element, so a registered element never keeps its (possibly torn-down) document alive.
void ScrollCallbackRegistry::Trace(GcTracer* tracer) const {
  TraceWeakTable(distribute_, tracer);
  TraceWeakTable(apply_, tracer);
}

void ScrollCallbackRegistry::Set(Table& table, Element* element, ScrollStateCallback* callback) {
  auto [bucket, added] = table.Add(element, callback);
  // Add hands back the existing bucket when the element already has one, so the value is written
  // here to replace the older callback.
  bucket->value = callback;
  HeapWriteBarrier(this, element);
  HeapWriteBarrier(this, callback);
}

void ScrollCallbackRegistry::SetDistributeScroll(Element* element, ScrollStateCallback* callback) {
  Set(distribute_, element, callback);
}

void ScrollCallbackRegistry::SetApplyScroll(Element* element, ScrollStateCallback* callback) {
  Set(apply_, element, callback);
}

ScrollStateCallback* ScrollCallbackRegistry::GetDistributeScroll(Element* element) const {
  auto* bucket = distribute_.Find(element);
  return bucket != nullptr ? bucket->value : nullptr;
}

ScrollStateCallback* ScrollCallbackRegistry::GetApplyScroll(Element* element) const {
  auto* bucket = apply_.Find(element);
  return bucket != nullptr ? bucket->value : nullptr;
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord ScrollState::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "ScrollState", kWrapperClassIdOther << 1};

}  // namespace engine
