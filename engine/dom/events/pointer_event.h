// PlatformMouseEvent: the native mouse record (runtime_base::NativeMouseInput: its kind,
// modifier bits, position in the root frame, movement, button, click count and time stamp) as
// the node tree's dispatches take it; and PointerEvent: the pointer event made for the mouse
// before the mouse event itself.
//
//   runtime_base::NativeMouseInput input = runtime_base::MakeNativeMouseInput(...);
//   node->DispatchMouseEvent(input, mousedown, /*detail=*/1, nullptr);   // pointerdown first
//
// Modifier bits: the key states of ui_event.h (0x1 shift, 0x2 control, 0x4 alt, 0x8 meta,
// 0x200 caps lock, 0x400 num lock, 0x8000 alt graph, 0x10000 fn, 0x20000 symbol, 0x40000 scroll
// lock) and the held buttons (0x40 left, 0x80 middle, 0x100 right, 0x100000 back, 0x200000
// forward).
//
// Stand-in: PointerEvent holds the members the node tree fills in, without a script interface,
// until the pointer events of input handling (a later issue) bring theirs. Collected heap; main
// thread only.

#ifndef ENGINE_DOM_EVENTS_POINTER_EVENT_H_
#define ENGINE_DOM_EVENTS_POINTER_EVENT_H_

#include <stdint.h>

#include "engine/dom/events/ui_event.h"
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

class PointerEvent final : public KeyStateUIEvent {
 public:
  PointerEvent() = default;
  const char* InterfaceName() const override { return "PointerEvent"; }
  bool IsMouseEvent() const override { return true; }

  int32_t pointer_id = 0;
  InternedString pointer_type;
  bool is_primary = false;
  uint16_t buttons = 0;
  int16_t button = -1;
  int32_t client_x = 0;
  int32_t client_y = 0;
};

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_POINTER_EVENT_H_
