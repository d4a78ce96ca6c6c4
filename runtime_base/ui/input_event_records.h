// The page widget's input records (mouse, wheel, key and touch), the names by which scripts spell
// event kinds, mouse buttons and modifier keys, and the parts of filling a record that need no
// script: the time stamp, and a key record's codes, value and texts from a key name.
//
//   runtime_base::MouseEventRecord mouse = runtime_base::MakeMouseEventRecord();
//   int32_t kind = -1;
//   runtime_base::ParseInputEventKind("ButtonDown", &kind);     // kind 0, a mouse record
//   mouse.header.kind = kind;
//   mouse.header.modifiers = runtime_base::ParseModifierName("shift");   // 0x1
//
//   runtime_base::KeyEventRecord key = runtime_base::MakeKeyEventRecord();
//   runtime_base::FillKeyFromName("a", &key);                   // key code 65, "KeyA", 'a'
//
// The records are plain values laid out as the widget reads them (packed on 4-byte boundaries:
// 92 bytes for a mouse record, 140 for a wheel record); names are matched after lowering ASCII
// letters. Pure functions; any thread.

#ifndef RUNTIME_BASE_UI_INPUT_EVENT_RECORDS_H_
#define RUNTIME_BASE_UI_INPUT_EVENT_RECORDS_H_

#include <stdint.h>

#include <string_view>

namespace runtime_base {

// Event kinds.
enum InputEventKind : int32_t {
  kInputButtonDown = 0,
  kInputButtonUp = 1,
  kInputPointerMove = 2,
  kInputPointerEnter = 3,
  kInputPointerLeave = 4,
  kInputMenuRequest = 5,
  kInputWheel = 6,
  kInputRawKeyDown = 7,       // a key down; its text, if any, comes as a character record
  kInputKeyDownWithText = 8,  // a key down carrying its text; no script name
  kInputKeyRelease = 9,
  kInputCharacter = 10,
  kInputTouchBegin = 28,
  kInputTouchMove = 29,
  kInputTouchFinish = 30,
  kInputTouchAbort = 31,
};

// Modifier bits.
inline constexpr int32_t kModifierShift = 0x1;
inline constexpr int32_t kModifierControl = 0x2;
inline constexpr int32_t kModifierAlt = 0x4;
inline constexpr int32_t kModifierMeta = 0x8;
inline constexpr int32_t kModifierKeypad = 0x10;
inline constexpr int32_t kModifierRepeat = 0x20;
inline constexpr int32_t kModifierLeftButton = 0x40;
inline constexpr int32_t kModifierMiddleButton = 0x80;
inline constexpr int32_t kModifierRightButton = 0x100;
inline constexpr int32_t kModifierCapsLock = 0x200;
inline constexpr int32_t kModifierNumLock = 0x400;
inline constexpr int32_t kModifierLeft = 0x800;
inline constexpr int32_t kModifierRight = 0x1000;

// Mouse buttons.
inline constexpr int32_t kMouseButtonNone = -1;
inline constexpr int32_t kMouseButtonLeft = 0;
inline constexpr int32_t kMouseButtonMiddle = 1;
inline constexpr int32_t kMouseButtonRight = 2;

#pragma pack(push, 4)

struct InputEventHeader {
  float frame_scale = 1.0f;
  float frame_translation_x = 0;
  float frame_translation_y = 0;
  // Seconds since 1970-01-01 00:00 UTC when the record was filled.
  double time_stamp = 0;
  uint32_t size = 0;
  int32_t kind = -1;
  int32_t modifiers = 0;
};

struct MouseEventRecord {
  InputEventHeader header;
  int32_t pointer_id = 0;
  float pressure = 0;
  int32_t pointer_properties[4] = {};
  int32_t button = kMouseButtonNone;
  int32_t pointer_kind = 0;
  int32_t movement_x = 0;
  int32_t movement_y = 0;
  int32_t click_count = 0;
  float x = 0;
  float y = 0;
  float screen_x = 0;
  float screen_y = 0;
};

struct WheelEventRecord {
  MouseEventRecord mouse;
  float delta_x = 0;
  float delta_y = 0;
  float ticks_x = 0;
  float ticks_y = 0;
  float acceleration_x = 1.0f;
  float acceleration_y = 1.0f;
  // Scrolling state: the first field starts at -1, the rest at 0.
  int32_t scroll_phase = -1;
  bool precise_deltas = false;
  uint8_t scroll_state[19] = {};
};

struct KeyEventRecord {
  InputEventHeader header;
  int32_t key_code = 0;  // a Windows virtual-key code
  int32_t native_key_code = 0;
  uint32_t physical_key = 0;  // runtime_base/ui/key_codes.h
  int32_t key_value = 0;
  bool system_key = false;
  bool shortcut = false;
  char16_t text[4] = {};
  char16_t unmodified_text[4] = {};
  // The host side: the native event (none for injected records) and whether the page's window
  // skips the record.
  const void* native_event = nullptr;
  bool skip_in_window = false;
};

#pragma pack(pop)

// Touch point states.
inline constexpr int32_t kTouchPointReleased = 1;
inline constexpr int32_t kTouchPointPressed = 2;
inline constexpr int32_t kTouchPointMoved = 3;
inline constexpr int32_t kTouchPointStationary = 4;
inline constexpr int32_t kTouchPointCancelled = 5;

// One finger of a touch record: the platform's id of it, its state, its position in the view's
// pixels (the root frame's) and on the screen, its contact radii and its force (0: unknown).
struct TouchPointRecord {
  int32_t id = 0;
  int32_t state = 0;
  float x = 0;
  float y = 0;
  float screen_x = 0;
  float screen_y = 0;
  float radius_x = 0;
  float radius_y = 0;
  float force = 0;
};

inline constexpr uint32_t kMaxTouchPoints = 16;

// A touch record (kinds kInputTouchBegin to kInputTouchAbort): every finger down, each with its
// state (those that did not change are stationary), whether its events may be cancelled
// (dispatch type 0) and the record's own id, unique among the view's touch records.
struct TouchEventRecord {
  InputEventHeader header;
  int32_t dispatch_type = 0;
  uint32_t touch_point_count = 0;
  TouchPointRecord touch_points[kMaxTouchPoints];
  uint32_t unique_touch_event_id = 0;
};

static_assert(sizeof(InputEventHeader) == 32);
static_assert(sizeof(MouseEventRecord) == 92);
static_assert(sizeof(WheelEventRecord) == 140);

// The pressure a new mouse record starts with.
inline constexpr float kDefaultPointerPressure = 0.5f;

// The mouse record as the document engine's input handling takes it: the same 92 bytes, its
// position (x, y) in the root frame's pixels, its click count the events' detail.
using NativeMouseInput = MouseEventRecord;

// A mouse record as the engine makes its own (and tests make theirs): `kind`, the position and
// the screen position (each coordinate floored to a whole number), `button`, `click_count`,
// `modifiers` and `time_stamp` (seconds), the rest at the defaults of MakeMouseEventRecord.
NativeMouseInput MakeNativeMouseInput(int32_t kind, float x, float y, float screen_x,
                                      float screen_y, int32_t button, int32_t click_count,
                                      int32_t modifiers, double time_stamp);

// New records with their defaults (size set, kind -1). A new key record is a press (kind 7) at
// the current time, without modifiers.
MouseEventRecord MakeMouseEventRecord();
WheelEventRecord MakeWheelEventRecord();
KeyEventRecord MakeKeyEventRecord();
// A new touch record: kind -1, no touch points, at the current time.
TouchEventRecord MakeTouchEventRecord();

// The current wall-clock time as a record time stamp: seconds since the Unix epoch.
double CurrentInputTimeStamp();

// The kind named by `name` (any ASCII case) into `*kind`; false and `*kind` untouched for a name
// in no table.
bool ParseInputEventKind(std::string_view name, int32_t* kind);
// The script name of a kind; empty for kind 8 and values outside the table.
std::string_view InputEventKindName(int32_t kind);
// "left", "middle" or "right" (any ASCII case) into `*button`; false otherwise.
bool ParseMouseButton(std::string_view name, int32_t* button);
// The bit of a modifier name (any ASCII case); 0 for a name in no table.
int32_t ParseModifierName(std::string_view name);
// The script name of a single modifier bit (the first of its names); empty for other values.
std::string_view ModifierName(int32_t bit);
// The toolkit's flags for the modifier bits (shift 0x1 gives 0x2, and so on); unmapped bits give
// nothing.
int32_t ModifiersToNativeFlags(int32_t modifiers);

// Fills a key record from the script's key name (UTF-8): the key code (a one-byte name through
// the character table, a longer one through the key-name table), shift added to the modifiers
// when the key implies it, the physical key, the key value when it derives, and for kinds 7 and
// 10 the name's first four UTF-16 units as both texts.
void FillKeyFromName(std::string_view key_name, KeyEventRecord* record);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_INPUT_EVENT_RECORDS_H_
