/*
 * Turns the page's mouse and wheel records into native event structs through two switch tables and
 * one range-checked float-to-int32 cast. The wheel conversion runs the mouse conversion on its
 * embedded record and then adds the two offsets. Nothing is kept between calls, and the input
 * clock is the one value that does not come from the record.
 */
#include "app/api/offscreen/native_input_event.h"

#include <math.h>

#include <limits>

namespace app {

int32_t TruncateToInt32(double value) {
  constexpr int32_t kInvalid = std::numeric_limits<int32_t>::min();
  // Note: the comparisons are false for NaN, which therefore gives kInvalid too.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return kInvalid;
  // The range test makes this cast defined: -2147483648.9 passes and truncates to the minimum,
  // while 2147483648.0 has already been turned away.
  return static_cast<int32_t>(value);
}

int32_t NativeKindFromRecordKind(int32_t kind) {
  switch (kind) {
    case runtime_base::kInputButtonDown:
      return kNativeMousePressed;
    case runtime_base::kInputButtonUp:
      return kNativeMouseReleased;
    case runtime_base::kInputPointerMove:
      return kNativeMouseMoved;
    case runtime_base::kInputPointerEnter:
      return kNativeMouseEntered;
    case runtime_base::kInputPointerLeave:
      return kNativeMouseExited;
    case runtime_base::kInputWheel:
      return kNativeMouseWheel;
    default:
      // A context-menu request has no native kind either.
      return kNativeNoKind;
  }
}

int32_t NativeFlagFromRecordButton(int32_t button) {
  switch (button) {
    case 0:
      return kNativeLeftButton;
    case 1:
      return kNativeMiddleButton;
    case 2:
      return kNativeRightButton;
    case 3:
      return kNativeBackButton;
    case 4:
      return kNativeForwardButton;
    default:
      return 0;
  }
}

NativeMouseEvent ConvertMouseRecordToNative(const runtime_base::MouseEventRecord& record) {
  NativeMouseEvent event;
  event.kind = NativeKindFromRecordKind(record.header.kind);
  // Floor comes first because the cast alone rounds toward zero: -0.5 must become -1, left of the
  // origin, and not 0.
  event.x = event.root_x = TruncateToInt32(floor(record.x));
  event.y = event.root_y = TruncateToInt32(floor(record.y));
  // The stamp is the time of conversion, not a time taken from the record.
  event.time_stamp = runtime_base::CurrentInputTimeStamp();
  event.flags = event.changed_button_flags = NativeFlagFromRecordButton(record.button);
  event.click_count = record.click_count;
  return event;
}

NativeWheelEvent ConvertWheelRecordToNative(const runtime_base::WheelEventRecord& record) {
  NativeWheelEvent event;
  // The kind follows the embedded record's own header, so it is kNativeMouseWheel only when that
  // header says kInputWheel.
  event.mouse = ConvertMouseRecordToNative(record.mouse);
  event.x_offset = TruncateToInt32(floor(record.delta_x));
  event.y_offset = TruncateToInt32(floor(record.delta_y));
  return event;
}

}  // namespace app
