// TouchEvent: the event of touch input, made from the input layer's native touch record with its
// three touch lists, or empty by document.createEvent. A native event whose dispatch type is not
// blocking cannot be cancelled: a listener that tries is warned on its frame's console and the
// attempt is counted; each blocking, measured, single-touch event of the main frame records how
// its listeners disposed of it in a histogram as it passes each target.
//
//   engine::TouchEvent* event = engine::TouchEvent::ConstructFromNative(
//       native, touches, target_touches, changed_touches, type, window, touch_action);
//   node->DispatchTrustedEvent(event);
//
// What the event asks of its window's frame and page goes through EventHooks (event_hooks.h):
// without hooks nothing is counted or written. The native record is the event's own copy, freed
// with it. Scripts see the event as "TouchEvent" (constructed from a type and a TouchEventInit
// dictionary: the three touch sequences and the event modifier members; touches, targetTouches,
// changedTouches and the four modifier keys), bound in dom/script_interfaces/touch_bindings.cc.
// Its dispatch at nodes gives each tree on the path the touches retargeted into it
// (dom/nodes/touch_event_dispatch.cc). Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_TOUCH_EVENT_H_
#define ENGINE_DOM_EVENTS_TOUCH_EVENT_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/dom/events/touch_list.h"
#include "engine/dom/events/ui_event.h"

namespace engine {

// What the input layer hands in for one touch event (the members the engine reads).
struct NativeTouchInput {
  // Seconds of the monotonic clock.
  double timestamp_seconds = 0;
  // The modifier bits of ui_event.h.
  uint32_t modifiers = 0;
  // 0: the listeners may cancel it; 4: listeners were told it does not block (during a fling);
  // other values: other kinds that cannot be cancelled.
  int32_t dispatch_type = 0;
  // Set for the touches whose disposition the input layer wants measured.
  bool measure_disposition = false;
};

inline constexpr int32_t kTouchDispatchBlocking = 0;
inline constexpr int32_t kTouchDispatchNonBlockingFling = 4;
// The touch action of events that come from scripts (every action allowed).
inline constexpr int32_t kTouchActionAuto = 63;

// Features a touch event counts on its window's page.
inline constexpr uint16_t kUncancelableTouchPreventedFeature = 1813;
inline constexpr uint16_t kUncancelableFlingTouchPreventedFeature = 1814;
inline constexpr uint16_t kTouchPreventedWithAutoActionFeature = 1682;
inline constexpr uint16_t kPassiveTouchPreventedWithAutoActionFeature = 1683;

// The disposition histogram: 36 buckets.
inline constexpr char kTouchDispositionHistogram[] = "Kiln.Event.Touch.TargetAndDispatchResult";
inline constexpr int32_t kTouchDispositionBuckets = 36;

TouchList* CreateTouchList(const std::vector<Touch*>& touches);

class TouchEvent final : public KeyStateUIEvent {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent: three empty lists, the scripts' touch action.
  TouchEvent();
  TouchEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp)
      : KeyStateUIEvent(type, init, time_stamp) {}

  // The event of the script constructor: `init`'s members (modifiers included), stamped now,
  // with a new list of each sequence's touches in order, the scripts' touch action and no native
  // record.
  static TouchEvent* CreateFromInit(const RefString& type, const EventModifierInit& init,
                                    const std::vector<Touch*>& touches,
                                    const std::vector<Touch*>& target_touches,
                                    const std::vector<Touch*>& changed_touches);

  // A bubbling, composed event of `type` for `view` (may be null), cancelable exactly when the
  // native dispatch type is blocking, stamped with the record's time; it keeps a copy of
  // `native`.
  static TouchEvent* ConstructFromNative(const NativeTouchInput& native, TouchList* touches,
                                         TouchList* target_touches, TouchList* changed_touches,
                                         const RefString& type, EventTarget* view,
                                         int32_t touch_action);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "TouchEvent"; }
  void Trace(GcTracer* tracer) const override;
  // The touch kind of dispatch at nodes: the lists are retargeted for the path first.
  EventDispatchRecord* CreateDispatchRecord() override;

  // The base rule, then the warnings and counts of a cancellation that cannot be.
  void PreventDefault() override;
  // The listeners at the current target ran: the disposition is recorded.
  void DoneFiringAtCurrentTarget() override { RecordDisposition(); }
  void RecordDisposition();
  // The lists of the scope the event enters.
  void SetTouchListsForScope(const TouchListsRecord& lists) override;

  TouchList* touches() const { return touches_; }
  TouchList* target_touches() const { return target_touches_; }
  TouchList* changed_touches() const { return changed_touches_; }
  int32_t touch_action() const { return touch_action_; }
  const NativeTouchInput* native_event() const { return native_.get(); }
  bool prevented_before() const { return prevented_before_; }

 private:
  TouchList* touches_ = nullptr;
  TouchList* target_touches_ = nullptr;
  TouchList* changed_touches_ = nullptr;
  bool prevented_before_ = false;
  int32_t touch_action_ = kTouchActionAuto;
  std::unique_ptr<NativeTouchInput> native_;
};

// The bucket of one disposition sample: 0, 12 or 24 by phase (capturing, at target, bubbling),
// +6 for a window or a document's root-level node, +3 when that document's view may scroll, and,
// unless it was prevented before, +1 (+2 when prevented now). -1 for any other phase.
int32_t TouchDispositionBucket(EventTarget* target, uint16_t phase, bool prevented_before,
                               bool prevented_now);
// Adds the sample of that bucket to the histogram (nothing for -1).
void RecordTouchDisposition(EventTarget* target, uint16_t phase, bool prevented_before,
                            bool prevented_now);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_TOUCH_EVENT_H_
