// PointerEvent: the Pointer Events standard's event, a mouse event with the pointer's identity
// (id, type, whether it is its type's primary pointer), its contact geometry and pen state
// (width, height, pressure, tilt, tangential pressure, twist) and the list of coalesced samples;
// with its script interface ("PointerEvent": the constructor from a type and a PointerEventInit
// dictionary, the getters and getCoalescedEvents). Also PlatformMouseEvent, the native mouse
// record as the node tree's dispatches take it.
//
//   engine::PointerEventInit init;
//   init.pointer_id = 2;
//   init.has_pointer_id = true;
//   engine::PointerEvent* event = engine::PointerEvent::Create(pointerdown, init);
//
// Modifier bits: the key states of ui_event.h (0x1 shift, 0x2 control, 0x4 alt, 0x8 meta,
// 0x200 caps lock, 0x400 num lock, 0x8000 alt graph, 0x10000 fn, 0x20000 symbol, 0x40000 scroll
// lock) and the held buttons (0x40 left, 0x80 middle, 0x100 right, 0x100000 back, 0x200000
// forward). Collected heap; main thread only.

#ifndef ENGINE_DOM_EVENTS_POINTER_EVENT_H_
#define ENGINE_DOM_EVENTS_POINTER_EVENT_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/events/mouse_event.h"
#include "engine/heap/gc_heap_vector.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {

inline constexpr uint32_t kModifierLeftButton = 0x40;
inline constexpr uint32_t kModifierMiddleButton = 0x80;
inline constexpr uint32_t kModifierRightButton = 0x100;
inline constexpr uint32_t kModifierBackButton = 0x100000;
inline constexpr uint32_t kModifierForwardButton = 0x200000;

struct PlatformMouseEvent : runtime_base::NativeMouseInput {
  PlatformMouseEvent() : runtime_base::NativeMouseInput(runtime_base::MakeMouseEventRecord()) {}
  // Every native record converts.
  PlatformMouseEvent(const runtime_base::NativeMouseInput& input)  // NOLINT(runtime/explicit)
      : runtime_base::NativeMouseInput(input) {}
};

// The buttons member of a pointer or mouse event for the held-button modifier bits.
uint16_t ButtonsOfModifiers(uint32_t modifiers);

class PointerEvent;

// The PointerEventInit dictionary: the MouseEventInit members, then the pointer's own, each with
// whether the dictionary gave it. An absent pointer type reads as null.
struct PointerEventInit : MouseEventInit {
  std::vector<PointerEvent*> coalesced_events;
  bool has_coalesced_events = false;
  double height = 0;
  bool has_height = false;
  bool is_primary = false;
  bool has_is_primary = false;
  int32_t pointer_id = 0;
  bool has_pointer_id = false;
  RefString pointer_type;
  bool has_pointer_type = false;
  float pressure = 0;
  bool has_pressure = false;
  float tangential_pressure = 0;
  bool has_tangential_pressure = false;
  int32_t tilt_x = 0;
  bool has_tilt_x = false;
  int32_t tilt_y = 0;
  bool has_tilt_y = false;
  int32_t twist = 0;
  bool has_twist = false;
  double width = 0;
  bool has_width = false;
};

class PointerEvent final : public MouseEvent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event: every pointer member zero, no pointer type, no coalesced events.
  PointerEvent() = default;
  // A new event of `type` from `init`: the mouse-event part from the same dictionary, then each
  // member the dictionary gave; its coalesced events in order.
  static PointerEvent* Create(const RefString& type, const PointerEventInit& init);
  void Construct(const RefString& type, const PointerEventInit& init);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "PointerEvent"; }
  // The pointer kind of dispatch: an event without a type is not dispatched (result 0);
  // otherwise the related target is adjusted along the path and the event dispatched.
  EventDispatchRecord* CreateDispatchRecord() override;
  void Trace(GcTracer* tracer) const override;

  int32_t pointer_id() const { return pointer_id_; }
  double width() const { return width_; }
  double height() const { return height_; }
  float pressure() const { return pressure_; }
  int32_t tilt_x() const { return tilt_x_; }
  int32_t tilt_y() const { return tilt_y_; }
  float tangential_pressure() const { return tangential_pressure_; }
  int32_t twist() const { return twist_; }
  // Null when no pointer type was given.
  const RefString& pointer_type() const { return pointer_type_; }
  bool is_primary() const { return is_primary_; }
  const GcHeapVector<PointerEvent*>& coalesced_events() const { return coalesced_events_; }

 private:
  int32_t pointer_id_ = 0;
  double width_ = 0;
  double height_ = 0;
  float pressure_ = 0;
  int32_t tilt_x_ = 0;
  int32_t tilt_y_ = 0;
  float tangential_pressure_ = 0;
  int32_t twist_ = 0;
  RefString pointer_type_;
  bool is_primary_ = false;
  GcHeapVector<PointerEvent*> coalesced_events_;
};

v8::Local<v8::FunctionTemplate> PointerEventTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_POINTER_EVENT_H_
