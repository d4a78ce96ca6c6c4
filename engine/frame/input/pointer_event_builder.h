// PointerEventBuilder: turns native mouse records and touch points into pointer events and keeps
// the identity of every active pointer: the script-visible ids (the mouse is always 1, every
// other pointer gets the next id from 2 on), which pointer of each type is primary, and which
// ids are gone. It builds events and forgets ids when its owner (the frame's pointer input
// handling) asks; it dispatches nothing and decides nothing about when pointers come and go.
//
//   engine::PointerEventBuilder builder;        // cleared: the mouse (id 1) is primary
//   engine::PointerEvent* down = builder.CreateFromMouseEvent(mousedown, record, {}, window);
//   int32_t pen = builder.AssignPointerId({engine::kPointerTypePen, 7}, true);   // 2
//   builder.Remove(pen);
//
// Ids are never reused while the builder lives (Clear starts again at 2). Main thread only.

#ifndef ENGINE_FRAME_INPUT_POINTER_EVENT_BUILDER_H_
#define ENGINE_FRAME_INPUT_POINTER_EVENT_BUILDER_H_

#include <stdint.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/dom/events/pointer_event.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {

class InProcessFrame;

// Pointer types as native input reports them.
inline constexpr uint32_t kPointerTypeUnknown = 0;
inline constexpr uint32_t kPointerTypeMouse = 1;
inline constexpr uint32_t kPointerTypePen = 2;
inline constexpr uint32_t kPointerTypeEraser = 3;
inline constexpr uint32_t kPointerTypeTouch = 4;
inline constexpr int kPointerTypeCount = 5;

// The script id of the mouse.
inline constexpr int32_t kMousePointerId = 1;

// Touch states of a native touch point.
inline constexpr int32_t kTouchStateReleased = 1;
inline constexpr int32_t kTouchStatePressed = 2;
inline constexpr int32_t kTouchStateMoved = 3;
inline constexpr int32_t kTouchStateStationary = 4;
inline constexpr int32_t kTouchStateCancelled = 5;

// A pointer as native input names it.
struct IncomingPointerId {
  uint32_t pointer_type = kPointerTypeUnknown;
  int32_t raw_id = 0;
  friend bool operator==(const IncomingPointerId&, const IncomingPointerId&) = default;
  friend bool operator<(const IncomingPointerId& a, const IncomingPointerId& b) {
    return a.pointer_type != b.pointer_type ? a.pointer_type < b.pointer_type : a.raw_id < b.raw_id;
  }
};

// What native input says about one pointer sample. Button: 0 left, 1 middle, 2 right, 3 back,
// 4 forward, 5 eraser.
struct NativePointerProperties {
  int32_t raw_id = 0;
  float force = 0;
  int32_t tilt_x = 0;
  int32_t tilt_y = 0;
  float tangential_pressure = 0;
  int32_t twist = 0;
  int32_t button = 0;
  uint32_t pointer_type = kPointerTypeUnknown;
  int32_t movement_x = 0;
  int32_t movement_y = 0;
};

// The pointer properties of a native mouse record: its pointer id, pressure, kind, button and
// movement, and its four property words read as tilt X, tilt Y, tangential pressure (the bits
// of a float) and twist.
NativePointerProperties PointerPropertiesOfMouse(const runtime_base::NativeMouseInput& mouse);

// One touch point of a touch record: its pointer (the raw id first), state, positions (screen,
// and in the widget, which is the root frame), contact radii and the contact's rotation in
// degrees.
struct HostTouchPoint {
  NativePointerProperties pointer;
  int32_t state = 0;
  float screen_x = 0;
  float screen_y = 0;
  float widget_x = 0;
  float widget_y = 0;
  float radius_x = 0;
  float radius_y = 0;
  float rotation_angle = 0;
};
// The builder's name for a touch point of the host's record.
using NativeTouchPoint = HostTouchPoint;

class PointerEventBuilder {
 public:
  // A cleared builder.
  PointerEventBuilder() { Clear(); }
  PointerEventBuilder(const PointerEventBuilder&) = delete;
  PointerEventBuilder& operator=(const PointerEventBuilder&) = delete;

  // Forgets every pointer but the mouse, which is id 1 and primary; the next id is 2.
  void Clear();
  // The id of a native pointer, made when it is new (the first of its type while none of that
  // type is known becomes primary). Traps once 2^31 - 2 ids have been handed out since Clear:
  // ids are never reused, and no signed 32-bit id is left.
  int32_t AssignPointerId(const IncomingPointerId& incoming, bool has_active_buttons);
  // Forgets a pointer: false for the mouse and for unknown ids. A removed primary pointer is not
  // replaced until its type has no pointer left.
  bool Remove(int32_t pointer_id);
  bool IsPrimary(int32_t pointer_id) const;
  // The ids of the pointers of `pointer_type`, ascending.
  std::vector<int32_t> PointerIdsOfType(uint32_t pointer_type) const;
  // The ids of the touch pointers, ascending (the owner cancels them all at once).
  std::vector<int32_t> TouchPointerIds() const { return PointerIdsOfType(kPointerTypeTouch); }
  // The id of a known native pointer; false when the pair has none.
  bool IdForRawPointer(const IncomingPointerId& incoming, int32_t* pointer_id) const;
  // Whether `pointer_id` is known and its last sample held a button.
  bool IsActiveWithButtons(int32_t pointer_id) const;
  // Whether `pointer_id` is known, with its pointer type.
  bool PointerTypeOf(int32_t pointer_id, uint32_t* pointer_type) const;

  // Fills pointerId, pointerType, buttons and isPrimary for a sample with `buttons` held.
  void SetIdTypeButtons(PointerEventInit* init, const NativePointerProperties& properties,
                        uint16_t buttons);
  // The pointer event of mouse event `mouse_type` (mousedown, mouseup, mousemove, mouseover,
  // mouseout, mouseenter, mouseleave; any other gives the event of the empty type), dispatched
  // in `window` (may be null). A pointermove carries `coalesced` as trusted samples.
  PointerEvent* CreateFromMouseEvent(const RefString& mouse_type,
                                     const runtime_base::NativeMouseInput& mouse,
                                     const std::vector<runtime_base::NativeMouseInput>& coalesced,
                                     EventTarget* window);
  // The pointer event of a touch point in `frame` (may be null) with the `modifiers` word.
  PointerEvent* CreateFromTouchPoint(const NativeTouchPoint& point,
                                     const std::vector<NativeTouchPoint>& coalesced,
                                     uint32_t modifiers, InProcessFrame* frame,
                                     EventTarget* window);
  // A pointercancel for `pointer_id`, a touch pointer as scripts see it. An id the builder does
  // not know gets its event without being entered (it stays unknown).
  PointerEvent* CreatePointerCancelEvent(int32_t pointer_id);
  PointerEvent* CreateCancelEvent(int32_t pointer_id) {
    return CreatePointerCancelEvent(pointer_id);
  }
  // `source` under `type` (boundary and capture events): the pointer and position members
  // copied, the type's own flags, `related_target` when not null; no modifiers.
  PointerEvent* CreateFromOther(const PointerEvent& source, const RefString& type,
                                EventTarget* related_target);
  PointerEvent* CreateFromPointerEvent(const PointerEvent& source, const RefString& type,
                                       EventTarget* related_target) {
    return CreateFromOther(source, type, related_target);
  }

  // The per-sample members shared by an event and its coalesced samples.
  void FillFromMouseEvent(const runtime_base::NativeMouseInput& mouse, EventTarget* window,
                          PointerEventInit* init);
  void FillFromTouchPoint(const NativeTouchPoint& point, InProcessFrame* frame,
                          PointerEventInit* init);

  // What the builder holds, for tests and the owner's checks.
  int32_t next_pointer_id() const { return next_pointer_id_; }
  int32_t IdCountOfType(uint32_t pointer_type) const;
  size_t KnownIdCount() const { return id_map_.size(); }
  // Sets the next id (tests reach the end of the id range with it).
  void SetNextPointerIdForTesting(int32_t id) { next_pointer_id_ = id; }

 private:
  struct PointerIdEntry {
    IncomingPointerId incoming;
    bool has_active_buttons = false;
  };

  int32_t next_pointer_id_ = 2;
  std::map<IncomingPointerId, int32_t> incoming_map_;
  std::map<int32_t, PointerIdEntry> id_map_;
  int32_t primary_id_[kPointerTypeCount] = {};
  int32_t id_count_[kPointerTypeCount] = {};
};

// The pointerType text of a native pointer type: "mouse", "pen" (pen and eraser), "touch", and
// empty for any other value.
const RefString& PointerTypeName(uint32_t pointer_type);

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_POINTER_EVENT_BUILDER_H_
