// WheelEvent: the UI Events wheel event, a mouse event with the scroll deltas (x, y, z and their
// unit) and the legacy wheel deltas, built from a native wheel record or from a script dictionary;
// with its script interface ("WheelEvent": the constructor from a type and a WheelEventInit,
// deltaX, deltaY, deltaZ, deltaMode, wheelDeltaX, wheelDeltaY, wheelDelta and the DOM_DELTA_*
// constants).
//
//   engine::WheelEvent* event = engine::WheelEvent::CreateFromNative(record, window);
//   event->delta_y();   // the record's delta, negated: positive scrolls down
//
// The event keeps a copy of the native record; one built from a dictionary keeps the record's
// default state. Collected heap; main thread only.

#ifndef ENGINE_DOM_EVENTS_WHEEL_EVENT_H_
#define ENGINE_DOM_EVENTS_WHEEL_EVENT_H_

#include <stdint.h>

#include "engine/dom/events/mouse_event.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {

inline constexpr int32_t kWheelDeltaModePixel = 0;
inline constexpr int32_t kWheelDeltaModeLine = 1;
inline constexpr int32_t kWheelDeltaModePage = 2;

// The legacy wheel delta of one notch of the wheel.
inline constexpr float kWheelTickMultiplier = 120.0f;

// Bytes of the native record's scrolling state the wheel event reads: whether the record scrolls
// by whole pages (non-zero), and how it is dispatched (0: blocking, so its event may be
// cancelled; other values: the scroll goes on whatever listeners do).
inline constexpr int kWheelStateScrollByPage = 0;
inline constexpr int kWheelStateDispatchKind = 1;

// The members of WheelEventInit beyond MouseEventInit.
struct WheelEventInit : MouseEventInit {
  double delta_x = 0;
  double delta_y = 0;
  double delta_z = 0;
  int32_t delta_mode = kWheelDeltaModePixel;
  int32_t wheel_delta_x = 0;
  int32_t wheel_delta_y = 0;
};

class WheelEvent final : public MouseEvent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent: every delta zero, the record's default state.
  WheelEvent();
  // The UIEvent part of an engine-made event; the rest as for the empty event.
  WheelEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp);
  static WheelEvent* CreateEmpty();
  // The wheel event of a native record dispatched in `view` (may be null): bubbling, cancelable
  // when the record is dispatched blocking; the legacy deltas are the ticks times 120, the deltas
  // the record's negated.
  static WheelEvent* CreateFromNative(const runtime_base::WheelEventRecord& native,
                                      EventTarget* view);
  // The script constructor's event: a legacy delta given alone gives the delta (negated), and a
  // delta given alone the legacy delta (negated and truncated).
  static WheelEvent* Construct(const RefString& type, const WheelEventInit& init);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "WheelEvent"; }

  int32_t wheel_delta_x() const { return wheel_delta_x_; }
  int32_t wheel_delta_y() const { return wheel_delta_y_; }
  double delta_x() const { return delta_x_; }
  double delta_y() const { return delta_y_; }
  double delta_z() const { return delta_z_; }
  int32_t delta_mode() const { return delta_mode_; }
  const runtime_base::WheelEventRecord& native_event() const { return native_event_; }

 private:
  int32_t wheel_delta_x_ = 0;
  int32_t wheel_delta_y_ = 0;
  double delta_x_ = 0;
  double delta_y_ = 0;
  double delta_z_ = 0;
  int32_t delta_mode_ = kWheelDeltaModePixel;
  runtime_base::WheelEventRecord native_event_;
};

v8::Local<v8::FunctionTemplate> WheelEventTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_WHEEL_EVENT_H_
