// ScrollState: one step of a scroll (its deltas, position, velocity and phase flags) on its way
// along a scroll chain, the elements it may scroll by node id, outermost first. ScrollStateCallback
// is a page's own handling of a distribute or apply step, with the native-scroll behaviour that
// says whether and when the built-in step runs; ScrollCallbackRegistry keeps them by element.
//
//   ScrollStateInit init;
//   init.delta_y = 40;
//   auto* state = ScrollState::Create(init);
//   state->set_scroll_chain(BuildScrollChain(*target));      // scroll_chain.h
//   state->DistributeToScrollChainDescendant();               // outermost first; the innermost
//                                                             // applies first on the way back
//
// Deltas are CSS pixels; a positive delta moves the scroll offset forward. Consuming a delta
// brings it toward 0. The registry is one process-wide root of the main thread's heap; it holds
// its elements weakly and each callback as long as its element lives. Main thread only.

#ifndef ENGINE_DOM_RENDERING_SCROLL_STATE_H_
#define ENGINE_DOM_RENDERING_SCROLL_STATE_H_

#include <stdint.h>

#include <deque>
#include <string_view>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/open_hash_table.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;

// When a page's callback runs against the built-in step.
enum class NativeScrollBehavior : int32_t {
  kDisableNativeScroll = 0,
  kPerformBeforeNativeScroll = 1,
  kPerformAfterNativeScroll = 2,
};

// "disable-native-scroll", "perform-before-native-scroll" or "perform-after-native-scroll";
// false (and `*behavior` untouched) for any other text.
[[nodiscard]] bool ParseNativeScrollBehavior(std::string_view text, NativeScrollBehavior* behavior);

// The members a scroll state starts with (the script dictionary's, with its defaults).
struct ScrollStateInit {
  double delta_x = 0;
  double delta_y = 0;
  int32_t position_x = 0;
  int32_t position_y = 0;
  double velocity_x = 0;
  double velocity_y = 0;
  bool is_beginning = false;
  bool is_in_inertial_phase = false;
  bool is_ending = false;
  bool should_propagate = true;
  bool from_user_input = false;
  bool is_direct_manipulation = false;
  bool delta_consumed_for_scroll_sequence = false;
  int32_t delta_granularity = 0;
};

class ScrollState final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static ScrollState* Create(const ScrollStateInit& init);
  explicit ScrollState(const ScrollStateInit& init) : init_(init) {}

  double delta_x() const { return init_.delta_x; }
  double delta_y() const { return init_.delta_y; }
  int32_t position_x() const { return init_.position_x; }
  int32_t position_y() const { return init_.position_y; }
  double velocity_x() const { return init_.velocity_x; }
  double velocity_y() const { return init_.velocity_y; }
  bool is_beginning() const { return init_.is_beginning; }
  bool is_in_inertial_phase() const { return init_.is_in_inertial_phase; }
  bool is_ending() const { return init_.is_ending; }
  bool should_propagate() const { return init_.should_propagate; }
  bool from_user_input() const { return init_.from_user_input; }
  bool is_direct_manipulation() const { return init_.is_direct_manipulation; }
  bool delta_consumed_for_scroll_sequence() const {
    return init_.delta_consumed_for_scroll_sequence;
  }
  int32_t delta_granularity() const { return init_.delta_granularity; }

  // Takes (x, y) off the deltas. False, with nothing taken, when either part would carry its
  // delta past 0 (a larger amount, or one of the other sign). Taking anything non-zero marks the
  // delta consumed for the scroll sequence.
  [[nodiscard]] bool ConsumeDelta(double x, double y);

  // Hands the state to the next element of the chain (its front), which runs its distribute
  // step; nothing when the chain is empty or the id names no live element.
  void DistributeToScrollChainDescendant();

  // The element scrolling natively in this sequence, by node id (0: none).
  uint32_t current_native_scrolling_node_id() const { return current_native_scrolling_node_id_; }
  void set_current_native_scrolling_node_id(uint32_t id) { current_native_scrolling_node_id_ = id; }
  // The element ids still ahead, outermost first.
  const std::deque<int32_t>& scroll_chain() const { return scroll_chain_; }
  void set_scroll_chain(std::deque<int32_t> chain) { scroll_chain_ = std::move(chain); }

 private:
  ScrollStateInit init_;
  uint32_t current_native_scrolling_node_id_ = 0;
  std::deque<int32_t> scroll_chain_;
};

// A page's distribute or apply step for one element.
class ScrollStateCallback {
 public:
  explicit ScrollStateCallback(NativeScrollBehavior behavior) : behavior_(behavior) {}
  virtual ~ScrollStateCallback() = default;
  virtual void Trace(GcTracer*) const {}
  virtual void Invoke(ScrollState& state) = 0;

  NativeScrollBehavior native_scroll_behavior() const { return behavior_; }
  void set_native_scroll_behavior(NativeScrollBehavior behavior) { behavior_ = behavior; }

 private:
  NativeScrollBehavior behavior_;
};

// The distribute and apply callbacks of elements, process-wide.
class ScrollCallbackRegistry {
 public:
  static ScrollCallbackRegistry& Get();
  void Trace(GcTracer* tracer) const;

  // Stores `callback` for `element`, replacing an earlier one.
  void SetDistributeScroll(Element* element, ScrollStateCallback* callback);
  void SetApplyScroll(Element* element, ScrollStateCallback* callback);
  // The element's callback, or null.
  ScrollStateCallback* GetDistributeScroll(Element* element) const;
  ScrollStateCallback* GetApplyScroll(Element* element) const;

 private:
  using Table = GcOpenHashTable<PointerKeyTraits<Element>, ScrollStateCallback*>;
  void Set(Table& table, Element* element, ScrollStateCallback* callback);
  Table distribute_;
  Table apply_;
};

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_SCROLL_STATE_H_
