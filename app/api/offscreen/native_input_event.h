// The native toolkit's mouse and wheel events that overlays drawn over an off-screen page view
// receive, converted from the page's input records, and the one float-to-int32 truncation every
// position and delta of that conversion goes through.
//
//   app::NativeMouseEvent native = app::ConvertMouseRecordToNative(record);
//   native.kind == app::kNativeMousePressed;          // record kind 0
//   app::TruncateToInt32(1e10f) == INT32_MIN;         // out of range, as NaN
//
// Values only; any thread.

#ifndef APP_API_OFFSCREEN_NATIVE_INPUT_EVENT_H_
#define APP_API_OFFSCREEN_NATIVE_INPUT_EVENT_H_

#include <stdint.h>

#include "runtime_base/ui/input_event_records.h"

namespace app {

// Truncation toward zero; NaN and values outside the int32 range give -2,147,483,648, so no
// conversion is ever undefined.
int32_t TruncateToInt32(double value);

// Native event kinds.
enum NativeEventKind : int32_t {
  kNativeNoKind = 0,
  kNativeMousePressed = 1,
  kNativeMouseReleased = 3,
  kNativeMouseMoved = 4,
  kNativeMouseEntered = 5,
  kNativeMouseExited = 6,
  kNativeMouseWheel = 9,
};

// Native button flags.
inline constexpr int32_t kNativeLeftButton = 0x400;
inline constexpr int32_t kNativeMiddleButton = 0x800;
inline constexpr int32_t kNativeRightButton = 0x1000;
inline constexpr int32_t kNativeBackButton = 0x2000;
inline constexpr int32_t kNativeForwardButton = 0x4000;

// The mouse as a pointer; the toolkit's default pointer id.
inline constexpr int32_t kNativePointerMouse = 1;
inline constexpr int32_t kNativeDefaultPointerId = -1;

struct NativeMouseEvent {
  int32_t kind = kNativeNoKind;
  int32_t x = 0;
  int32_t y = 0;
  int32_t root_x = 0;
  int32_t root_y = 0;
  double time_stamp = 0;
  int32_t flags = 0;
  int32_t changed_button_flags = 0;
  int32_t pointer_kind = kNativePointerMouse;
  int32_t pointer_id = kNativeDefaultPointerId;
  int32_t click_count = 0;
};

struct NativeWheelEvent {
  NativeMouseEvent mouse;
  int32_t x_offset = 0;
  int32_t y_offset = 0;
};

int32_t NativeKindFromRecordKind(int32_t kind);
int32_t NativeFlagFromRecordButton(int32_t button);

// The location is the floor of the record's position; the screen position is not used; the
// flags are the button's flag alone (modifier keys are not carried over).
NativeMouseEvent ConvertMouseRecordToNative(const runtime_base::MouseEventRecord& record);
NativeWheelEvent ConvertWheelRecordToNative(const runtime_base::WheelEventRecord& record);

}  // namespace app

#endif  // APP_API_OFFSCREEN_NATIVE_INPUT_EVENT_H_
