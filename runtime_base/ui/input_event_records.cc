#include "runtime_base/ui/input_event_records.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/text/ascii_case.h"
#include "base/text/utf_conversion.h"
#include "base/time/time_values.h"
#include "runtime_base/ui/key_codes.h"

namespace runtime_base {
namespace {

struct KindName {
  int32_t kind;
  const char* name;  // lower case
};

constexpr KindName kKindNames[] = {
    {kInputButtonDown, "buttondown"},
    {kInputButtonUp, "buttonup"},
    {kInputPointerMove, "pointermove"},
    {kInputPointerEnter, "pointerenter"},
    {kInputPointerLeave, "pointerleave"},
    {kInputMenuRequest, "menurequest"},
    {kInputWheel, "wheel"},
    {kInputRawKeyDown, "keypress"},
    {kInputKeyRelease, "keyrelease"},
    {kInputCharacter, "character"},
    {kInputTouchBegin, "touchbegin"},
    {kInputTouchMove, "touchmove"},
    {kInputTouchFinish, "touchfinish"},
    {kInputTouchAbort, "touchabort"},
};

// The script spelling of each kind, in the same order as kKindNames.
constexpr const char* kKindScriptNames[] = {
    "buttonDown",  "buttonUp",  "pointerMove", "pointerEnter", "pointerLeave",
    "menuRequest", "wheel",     "keyPress",    "keyRelease",   "character",
    "touchBegin",  "touchMove", "touchFinish", "touchAbort",
};

struct ModifierEntry {
  int32_t bit;
  const char* name;  // the script spelling; matched lowered
};

constexpr ModifierEntry kModifierNames[] = {
    {kModifierShift, "shift"},
    {kModifierControl, "control"},
    {kModifierControl, "ctrl"},
    {kModifierAlt, "alt"},
    {kModifierMeta, "meta"},
    {kModifierMeta, "command"},
    {kModifierMeta, "cmd"},
    {kModifierKeypad, "keypad"},
    {kModifierRepeat, "repeat"},
    {kModifierLeftButton, "leftButton"},
    {kModifierMiddleButton, "middleButton"},
    {kModifierRightButton, "rightButton"},
    {kModifierCapsLock, "capsLock"},
    {kModifierNumLock, "numLock"},
    {kModifierLeft, "left"},
    {kModifierRight, "right"},
};

struct FlagMapping {
  int32_t modifier;
  int32_t native;
};

constexpr FlagMapping kNativeFlags[] = {
    {0x1, 0x2},       {0x2, 0x4},    {0x4, 0x8},    {0x8, 0x10},     {0x200, 0x100},  {0x400, 0x80},
    {0x40000, 0x200}, {0x40, 0x400}, {0x80, 0x800}, {0x100, 0x1000}, {0x20, 0x10000},
};

}  // namespace

MouseEventRecord MakeMouseEventRecord() {
  MouseEventRecord record;
  record.header.size = sizeof(MouseEventRecord);
  record.pressure = kDefaultPointerPressure;
  return record;
}

NativeMouseInput MakeNativeMouseInput(int32_t kind, float x, float y, float screen_x,
                                      float screen_y, int32_t button, int32_t click_count,
                                      int32_t modifiers, double time_stamp) {
  NativeMouseInput record = MakeMouseEventRecord();
  record.header.kind = kind;
  record.header.modifiers = modifiers;
  record.header.time_stamp = time_stamp;
  record.button = button;
  record.click_count = click_count;
  record.x = floorf(x);
  record.y = floorf(y);
  record.screen_x = floorf(screen_x);
  record.screen_y = floorf(screen_y);
  return record;
}

WheelEventRecord MakeWheelEventRecord() {
  WheelEventRecord record;
  record.mouse = MakeMouseEventRecord();
  record.mouse.header.size = sizeof(WheelEventRecord);
  return record;
}

KeyEventRecord MakeKeyEventRecord() {
  KeyEventRecord record;
  record.header.size = sizeof(KeyEventRecord);
  record.header.kind = kInputRawKeyDown;
  record.header.time_stamp = CurrentInputTimeStamp();
  return record;
}

TouchEventRecord MakeTouchEventRecord() {
  TouchEventRecord record;
  record.header.size = sizeof(TouchEventRecord);
  record.header.time_stamp = CurrentInputTimeStamp();
  return record;
}

double CurrentInputTimeStamp() {
  const base::WallTime now = base::WallTime::Now();
  if (now.IsNull()) return 0;
  const double seconds = now.ToUnixSecondsDouble();
  // The endless time is kept finite: the widget compares time stamps.
  return std::isinf(seconds) ? std::numeric_limits<double>::max() : seconds;
}

bool ParseInputEventKind(std::string_view name, int32_t* kind) {
  for (const KindName& entry : kKindNames) {
    if (base::LoweredEqualsAsciiText(name, entry.name)) {
      *kind = entry.kind;
      return true;
    }
  }
  return false;
}

std::string_view InputEventKindName(int32_t kind) {
  for (size_t i = 0; i < std::size(kKindNames); ++i) {
    if (kKindNames[i].kind == kind) return kKindScriptNames[i];
  }
  return {};
}

bool ParseMouseButton(std::string_view name, int32_t* button) {
  static constexpr const char* kButtons[] = {"left", "middle", "right"};
  for (int32_t i = 0; i < 3; ++i) {
    if (base::LoweredEqualsAsciiText(name, kButtons[i])) {
      *button = i;
      return true;
    }
  }
  return false;
}

int32_t ParseModifierName(std::string_view name) {
  for (const ModifierEntry& entry : kModifierNames) {
    if (base::EqualIgnoringAsciiCase(name, entry.name)) return entry.bit;
  }
  return 0;
}

std::string_view ModifierName(int32_t bit) {
  for (const ModifierEntry& entry : kModifierNames) {
    if (entry.bit == bit) return entry.name;
  }
  return {};
}

int32_t ModifiersToNativeFlags(int32_t modifiers) {
  int32_t flags = 0;
  for (const FlagMapping& mapping : kNativeFlags) {
    if (modifiers & mapping.modifier) flags |= mapping.native;
  }
  return flags;
}

void FillKeyFromName(std::string_view key_name, KeyEventRecord* record) {
  bool shifted = false;
  const uint16_t key_code = key_name.size() == 1 ? KeyCodeFromCharacter(key_name[0], &shifted)
                                                 : KeyCodeFromName(key_name, &shifted);
  record->key_code = key_code;
  if (shifted) record->header.modifiers |= kModifierShift;
  record->physical_key = PhysicalKeyFromKeyCode(key_code);
  int32_t value = 0;
  if (KeyValueFromPhysicalKey(record->physical_key,
                              ModifiersToNativeFlags(record->header.modifiers), &value)) {
    record->key_value = value;
  }
  const int32_t kind = record->header.kind;
  if (kind != kInputRawKeyDown && kind != kInputCharacter) return;
  const std::u16string wide = base::ConvertUtf8ToWide(key_name);
  const size_t count = std::min<size_t>(wide.size(), std::size(record->text));
  std::copy_n(wide.begin(), count, record->text);
  std::copy_n(wide.begin(), count, record->unmodified_text);
}

}  // namespace runtime_base
