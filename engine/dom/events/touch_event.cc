/*
 * Builds touch events from script data or native input, and reports what listeners do with them. A
 * native event keeps a copy of its input record; PreventDefault and RecordDisposition read that
 * copy later, while a script's event has none and is not measured. During dispatch the three lists
 * are replaced for each scope, and after the listeners of a target ran the disposition is turned
 * into a histogram bucket. prevented_before_ carries the outcome from one target to the next, so
 * the recording order matters.
 */
#include "engine/dom/events/touch_event.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/events/event_node_hooks.h"

#include <math.h>
#include <stdint.h>

#include <string>

#include "base/metrics/histogram.h"
#include "engine/dom/events/event_hooks.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/dom/names/console_message.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// The passive mode of a listener the document-level rule made passive.
constexpr uint32_t kPassiveModeForcedDocumentLevel = 3;
// The console source of the engine's interventions.
constexpr int32_t kConsoleSourceIntervention = 12;

// Native seconds to an event stamp in microseconds, saturated; a missing stamp reads as now.
int64_t StampOf(double seconds) {
  // NaN has to be caught here: it would fail both range tests below and reach the cast, which is
  // undefined for it. An ordinary stamp of 1.5 seconds becomes 1500000.
  if (seconds == 0 || isnan(seconds)) return EventTimeNow();
  double micros = seconds * 1e6;
  constexpr double kMax = 9223372036854775807.0;
  // As a double, kMax rounds up to 2 to the power 63, one more than an int64_t holds, so the test
  // must include equality.
  if (micros >= kMax) return INT64_MAX;
  if (micros <= -kMax) return -INT64_MAX;
  return static_cast<int64_t>(micros);
}

}  // namespace

// Keeps order and duplicates; an empty vector gives an empty list, not null.
TouchList* CreateTouchList(const std::vector<Touch*>& touches) {
  auto* list = MakeGarbageCollected<TouchList>();
  for (Touch* touch : touches) list->Append(touch);
  return list;
}

// Fills the lists at once, whereas the other constructor leaves them null for the factory
// functions to set.
TouchEvent::TouchEvent()
    : touches_(MakeGarbageCollected<TouchList>()),
      target_touches_(MakeGarbageCollected<TouchList>()),
      changed_touches_(MakeGarbageCollected<TouchList>()) {}

TouchEvent* TouchEvent::CreateFromInit(const RefString& type, const EventModifierInit& init,
                                       const std::vector<Touch*>& touches,
                                       const std::vector<Touch*>& target_touches,
                                       const std::vector<Touch*>& changed_touches) {
  auto* event = MakeGarbageCollected<TouchEvent>(type, init, EventTimeNow());
  // The constructor takes `init` as a plain UIEventInit, so the modifiers have to be set
  // separately.
  event->set_modifiers(init.modifiers);
  event->touches_ = CreateTouchList(touches);
  event->target_touches_ = CreateTouchList(target_touches);
  event->changed_touches_ = CreateTouchList(changed_touches);
  // The lists are stored into an event that already exists on the collected heap, so each store is
  // followed by a barrier; without it, marking already under way could miss a list.
  HeapWriteBarrier(event, event->touches_);
  HeapWriteBarrier(event, event->target_touches_);
  HeapWriteBarrier(event, event->changed_touches_);
  return event;
}

// Takes over the lists it is given without copying them, so touches appended to them afterwards
// show in the event.
TouchEvent* TouchEvent::ConstructFromNative(const NativeTouchInput& native, TouchList* touches,
                                            TouchList* target_touches, TouchList* changed_touches,
                                            const RefString& type, EventTarget* view,
                                            int32_t touch_action) {
  UIEventInit init;
  init.bubbles = true;
  // Dispatch type 0 gives a cancelable event; 4 and other values do not.
  init.cancelable = native.dispatch_type == kTouchDispatchBlocking;
  init.composed = true;
  init.view = view;
  init.detail = 0;
  auto* event = MakeGarbageCollected<TouchEvent>(type, init, StampOf(native.timestamp_seconds));
  // The window's shared capabilities of input that fires touch events.
  if (view != nullptr) {
    // The window may have no capabilities pair; the event's source capabilities are then left as
    // they were.
    if (InputDeviceCapabilitiesPair* record = view->GetInputCapabilities()) {
      event->set_source_capabilities(record->Get(true, view));
    }
  }
  event->set_modifiers(native.modifiers);
  event->touches_ = touches;
  event->target_touches_ = target_touches;
  event->changed_touches_ = changed_touches;
  HeapWriteBarrier(event, touches);
  HeapWriteBarrier(event, target_touches);
  HeapWriteBarrier(event, changed_touches);
  event->touch_action_ = touch_action;
  // A copy, so the caller's record need not outlive this call.
  event->native_ = std::make_unique<NativeTouchInput>(native);
  return event;
}

// Every collected pointer this class adds must be listed here. native_ is left out because it is
// plain data owned by the unique_ptr.
void TouchEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(touches_);
  tracer->TraceMember(target_touches_);
  tracer->TraceMember(changed_touches_);
  KeyStateUIEvent::Trace(tracer);
}

// Shares the record's lists, which its constructor makes non-null, and drops the previous scope's
// lists from the event.
void TouchEvent::SetTouchListsForScope(const TouchListsRecord& lists) {
  touches_ = lists.touches();
  target_touches_ = lists.target_touches();
  changed_touches_ = lists.changed_touches();
  HeapWriteBarrier(this, touches_);
  HeapWriteBarrier(this, target_touches_);
  HeapWriteBarrier(this, changed_touches_);
}

void TouchEvent::PreventDefault() {
  Event::PreventDefault();
  const EventHooks& hooks = CurrentEventHooks();
  EventTarget* window = view();
  const uint32_t mode = passive_mode();

  // A cancellation that cannot be: counted, and the listener is told why.
  std::string message;
  int32_t source = kConsoleSourceScript;
  if (mode <= kPassiveModeBetweenListeners && !cancelable()) {
    if (window != nullptr && hooks.count_feature_for_window != nullptr) {
      hooks.count_feature_for_window(window, kUncancelableTouchPreventedFeature);
    }
    message = "Ignored attempt to cancel a " + RefStringToUtf8(type()) + " event";
    // A fling raises both features: the general one above and its own.
    if (native_ != nullptr && native_->dispatch_type == kTouchDispatchNonBlockingFling) {
      if (window != nullptr && hooks.count_feature_for_window != nullptr) {
        hooks.count_feature_for_window(window, kUncancelableFlingTouchPreventedFeature);
      }
      message += " during a fling: the page keeps scrolling and cannot be stopped.";
      source = kConsoleSourceIntervention;
    } else {
      message +=
          " with cancelable=false, for example because scrolling is in progress and "
          "cannot be interrupted.";
    }
  } else if (mode == kPassiveModeForcedDocumentLevel && touch_action_ == kTouchActionAuto) {
    // Reached when the first test failed. With any touch action but auto there is no warning, as
    // the page has already chosen one.
    message =
        "Unable to preventDefault inside a passive listener the document made passive: mark "
        "the element with a touch-action that lets the listener cancel.";
    source = kConsoleSourceIntervention;
  }
  // An empty message means there is nothing to tell.
  if (!message.empty() && window != nullptr && hooks.add_window_console_message != nullptr) {
    hooks.add_window_console_message(window, source, kConsoleLevelWarning, message.c_str());
  }

  // Cancelling the start or the move of a touch that any action could take is counted.
  const EventTypeNames& types = GetEventTypeNames();
  if ((interned_type() == types.touchstart || interned_type() == types.touchmove) &&
      window != nullptr && touch_action_ == kTouchActionAuto &&
      hooks.count_feature_for_window != nullptr) {
    // Other passive modes are not counted here.
    if (mode == kPassiveModeNone) {
      hooks.count_feature_for_window(window, kTouchPreventedWithAutoActionFeature);
    } else if (mode == kPassiveModeForcedDocumentLevel) {
      hooks.count_feature_for_window(window, kPassiveTouchPreventedWithAutoActionFeature);
    }
  }
}

void TouchEvent::RecordDisposition() {
  // Events from scripts stop here because they have no native record.
  if (!cancelable() || native_ == nullptr || !native_->measure_disposition) return;
  // Several simultaneous touches, or none, give no sample.
  if (touches_ == nullptr || touches_->length() != 1) return;
  const EventHooks& hooks = CurrentEventHooks();
  if (view() == nullptr || hooks.window_frame_is_main == nullptr ||
      !hooks.window_frame_is_main(view())) {
    return;
  }
  bool prevented_now = DefaultPrevented();
  // The old flag is passed before it is updated. If the first target's listener cancels, that
  // sample is (false, true) and adds 2; at the next target it is (true, true) and adds nothing.
  RecordTouchDisposition(CurrentTarget(), event_phase(), prevented_before_, prevented_now);
  prevented_before_ = prevented_now;
}

// The offsets never overlap, so each bucket stands for one combination. A window at target whose
// view may scroll, newly prevented, gives 12 + 6 + 3 + 2 = 23; the highest is 24 + 6 + 3 + 2 = 35,
// the last of the 36 buckets.
int32_t TouchDispositionBucket(EventTarget* target, uint16_t phase, bool prevented_before,
                               bool prevented_now) {
  int32_t bucket = 0;
  switch (phase) {
    case kEventPhaseCapturing:
      bucket = 0;
      break;
    case kEventPhaseAtTarget:
      bucket = 12;
      break;
    case kEventPhaseBubbling:
      bucket = 24;
      break;
    default:
      return -1;
  }
  // A null target skips both additions and still gives a valid bucket.
  if (target != nullptr) {
    const EventHooks& hooks = CurrentEventHooks();
    if (target->IsWindow() ||
        (hooks.is_root_level_node != nullptr && hooks.is_root_level_node(target))) {
      bucket += 6;
    }
    if (hooks.document_view_may_scroll != nullptr && hooks.document_view_may_scroll(target)) {
      bucket += 3;
    }
  }
  if (!prevented_before) bucket += prevented_now ? 2 : 1;
  return bucket;
}

void RecordTouchDisposition(EventTarget* target, uint16_t phase, bool prevented_before,
                            bool prevented_now) {
  int32_t bucket = TouchDispositionBucket(target, phase, prevented_before, prevented_now);
  if (bucket < 0) return;
  if (base::LinearBucketHistogram* histogram = base::LinearBucketHistogram::GetOrCreate(
          kTouchDispositionHistogram, 1, kTouchDispositionBuckets, kTouchDispositionBuckets + 1,
          base::kReportingFlag)) {
    histogram->Add(bucket);
  }
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord TouchEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   nullptr, nullptr, nullptr, nullptr, "TouchEvent",
    kWrapperClassIdOther << 1};

// The node hooks must be installed before a touch event is dispatched at a node.
EventDispatchRecord* TouchEvent::CreateDispatchRecord() {
  return GetEventNodeHooks().create_touch_record(this);
}

}  // namespace engine
