#include "runtime_base/ui/key_codes.h"

#include <charconv>

#include "base/process/logging.h"
#include "base/text/ascii_case.h"

namespace runtime_base {
namespace {

struct ShiftedPair {
  char plain;
  char shifted;
  uint16_t key_code;
};

// The punctuation keys of the US layout: the plain and the shifted character of each.
constexpr ShiftedPair kPunctuation[] = {
    {';', ':', 186},  {'=', '+', 187}, {',', '<', 188},  {'-', '_', 189},
    {'.', '>', 190},  {'/', '?', 191}, {'`', '~', 192},  {'[', '{', 219},
    {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222},
};

// The shifted characters of the digit keys 0 to 9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct NamedKey {
  const char* name;
  uint16_t key_code;
  bool shifted;
};

constexpr NamedKey kKeyNames[] = {
    {"ctrl", 17, false},
    {"control", 17, false},
    {"super", 91, false},
    {"cmd", 91, false},
    {"command", 91, false},
    {"meta", 91, false},
    // The platform's shortcut modifier, control on this platform.
    {"platformmodifier", 17, false},
    {"accelmods", 17, false},
    {"alt", 18, false},
    {"option", 18, false},
    {"shift", 16, false},
    {"altgr", 225, false},
    {"plus", 187, true},
    {"tab", 9, false},
    {"space", 32, false},
    {"backspace", 8, false},
    {"delete", 46, false},
    {"insert", 45, false},
    {"return", 13, false},
    {"enter", 13, false},
    {"up", 38, false},
    {"down", 40, false},
    {"left", 37, false},
    {"right", 39, false},
    {"home", 36, false},
    {"end", 35, false},
    {"pageup", 33, false},
    {"pagedown", 34, false},
    {"escape", 27, false},
    {"esc", 27, false},
    {"volumemute", 173, false},
    {"volumeup", 175, false},
    {"volumedown", 174, false},
    {"medianexttrack", 176, false},
    {"mediaprevioustrack", 177, false},
    {"mediastop", 178, false},
    {"mediaplaypause", 179, false},
    {"printscreen", 44, false},
};

// One key of the layout: its virtual key, its physical key, the physical key's name, and either
// its two characters or the name of its value.
struct LayoutKey {
  uint16_t key_code;
  uint32_t physical;
  const char* code;
  char plain;
  char shifted;
  const char* value_name;
};

constexpr uint32_t Usage(uint32_t id) { return 0x070000 | id; }

constexpr LayoutKey kLayout[] = {
    {8, Usage(0x2A), "Backspace", 0, 0, "Backspace"},
    {9, Usage(0x2B), "Tab", 0, 0, "Tab"},
    {13, Usage(0x28), "Enter", 0, 0, "Enter"},
    {16, Usage(0xE1), "ShiftLeft", 0, 0, "Shift"},
    {17, Usage(0xE0), "ControlLeft", 0, 0, "Control"},
    {18, Usage(0xE2), "AltLeft", 0, 0, "Alt"},
    {20, Usage(0x39), "CapsLock", 0, 0, "CapsLock"},
    {27, Usage(0x29), "Escape", 0, 0, "Escape"},
    {32, Usage(0x2C), "Space", ' ', ' ', nullptr},
    {33, Usage(0x4B), "PageUp", 0, 0, "PageUp"},
    {34, Usage(0x4E), "PageDown", 0, 0, "PageDown"},
    {35, Usage(0x4D), "End", 0, 0, "End"},
    {36, Usage(0x4A), "Home", 0, 0, "Home"},
    {37, Usage(0x50), "ArrowLeft", 0, 0, "ArrowLeft"},
    {38, Usage(0x52), "ArrowUp", 0, 0, "ArrowUp"},
    {39, Usage(0x4F), "ArrowRight", 0, 0, "ArrowRight"},
    {40, Usage(0x51), "ArrowDown", 0, 0, "ArrowDown"},
    {44, Usage(0x46), "PrintScreen", 0, 0, "PrintScreen"},
    {45, Usage(0x49), "Insert", 0, 0, "Insert"},
    {46, Usage(0x4C), "Delete", 0, 0, "Delete"},
    {91, Usage(0xE3), "MetaLeft", 0, 0, "Meta"},
    {144, Usage(0x53), "NumLock", 0, 0, "NumLock"},
    {173, Usage(0x7F), "AudioVolumeMute", 0, 0, "AudioVolumeMute"},
    {174, Usage(0x81), "AudioVolumeDown", 0, 0, "AudioVolumeDown"},
    {175, Usage(0x80), "AudioVolumeUp", 0, 0, "AudioVolumeUp"},
    {186, Usage(0x33), "Semicolon", ';', ':', nullptr},
    {187, Usage(0x2E), "Equal", '=', '+', nullptr},
    {188, Usage(0x36), "Comma", ',', '<', nullptr},
    {189, Usage(0x2D), "Minus", '-', '_', nullptr},
    {190, Usage(0x37), "Period", '.', '>', nullptr},
    {191, Usage(0x38), "Slash", '/', '?', nullptr},
    {192, Usage(0x35), "Backquote", '`', '~', nullptr},
    {219, Usage(0x2F), "BracketLeft", '[', '{', nullptr},
    {220, Usage(0x31), "Backslash", '\\', '|', nullptr},
    {221, Usage(0x30), "BracketRight", ']', '}', nullptr},
    {222, Usage(0x34), "Quote", '\'', '"', nullptr},
    {225, Usage(0xE6), "AltRight", 0, 0, "AltGraph"},
};

// Letters, digits and function keys follow a rule instead of a table row.
constexpr uint32_t kFirstLetterUsage = Usage(0x04);
constexpr uint32_t kFirstDigitUsage = Usage(0x1E);          // digit 1; digit 0 follows digit 9
constexpr uint32_t kFirstFunctionUsage = Usage(0x3A);       // F1 to F12
constexpr uint32_t kThirteenthFunctionUsage = Usage(0x68);  // F13 to F24

// Names of the function keys' values come after the table's names.
constexpr int32_t kFunctionValueBase = kNamedKeyValueBase + 0x100;

const LayoutKey* FindByKeyCode(uint16_t key_code) {
  for (const LayoutKey& key : kLayout) {
    if (key.key_code == key_code) return &key;
  }
  return nullptr;
}

const LayoutKey* FindByPhysical(uint32_t physical) {
  for (const LayoutKey& key : kLayout) {
    if (key.physical == physical) return &key;
  }
  return nullptr;
}

// The function key number 1 to 24 of a physical key, 0 for another key.
int FunctionNumber(uint32_t physical) {
  if (physical >= kFirstFunctionUsage && physical < kFirstFunctionUsage + 12) {
    return static_cast<int>(physical - kFirstFunctionUsage) + 1;
  }
  if (physical >= kThirteenthFunctionUsage && physical < kThirteenthFunctionUsage + 12) {
    return static_cast<int>(physical - kThirteenthFunctionUsage) + 13;
  }
  return 0;
}

}  // namespace

uint16_t KeyCodeFromCharacter(char character, bool* shifted) {
  *shifted = false;
  char c = base::LowerAsciiUnit(character);
  if (c == 8 || c == 9 || c == 13 || c == 27 || c == 32) return static_cast<uint16_t>(c);
  if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(65 + (c - 'a'));
  if (c >= '0' && c <= '9') return static_cast<uint16_t>(c);
  if (c == 127) return 46;
  for (int digit = 0; digit < 10; ++digit) {
    if (kShiftedDigits[digit] == c) {
      *shifted = true;
      return static_cast<uint16_t>('0' + digit);
    }
  }
  for (const ShiftedPair& pair : kPunctuation) {
    if (pair.plain == c) return pair.key_code;
    if (pair.shifted == c) {
      *shifted = true;
      return pair.key_code;
    }
  }
  return 0;
}

uint16_t KeyCodeFromName(std::string_view name, bool* shifted) {
  *shifted = false;
  const std::string lowered = base::LowerAsciiLetters(name);
  for (const NamedKey& key : kKeyNames) {
    if (lowered == key.name) {
      *shifted = key.shifted;
      return key.key_code;
    }
  }
  // Function keys: "f" and a number 1 to 24.
  if (lowered.size() >= 2 && lowered[0] == 'f') {
    int number = 0;
    const char* end = lowered.data() + lowered.size();
    auto [next, error] = std::from_chars(lowered.data() + 1, end, number);
    if (error == std::errc() && next == end && number >= 1 && number <= 24) {
      return static_cast<uint16_t>(111 + number);
    }
    KILN_LOG(base::kLogWarning) << "no function key is named " << name;
    return 0;
  }
  if (name.size() >= 3) KILN_LOG(base::kLogWarning) << "no key is named " << name;
  return 0;
}

std::string_view KeyNameOfCode(uint16_t key_code) {
  for (const NamedKey& key : kKeyNames) {
    if (key.key_code == key_code && !key.shifted) return key.name;
  }
  return {};
}

uint32_t PhysicalKeyFromKeyCode(uint16_t key_code) {
  if (key_code >= 'A' && key_code <= 'Z') return kFirstLetterUsage + (key_code - 'A');
  if (key_code >= '1' && key_code <= '9') return kFirstDigitUsage + (key_code - '1');
  if (key_code == '0') return kFirstDigitUsage + 9;
  if (key_code >= 112 && key_code <= 123) return kFirstFunctionUsage + (key_code - 112);
  if (key_code >= 124 && key_code <= 135) return kThirteenthFunctionUsage + (key_code - 124);
  const LayoutKey* key = FindByKeyCode(key_code);
  return key == nullptr ? 0 : key->physical;
}

std::string_view PhysicalKeyName(uint32_t physical_key) {
  static constexpr const char* kLetterNames[] = {
      "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI",
      "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR",
      "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ"};
  static constexpr const char* kDigitNames[] = {"Digit1", "Digit2", "Digit3", "Digit4", "Digit5",
                                                "Digit6", "Digit7", "Digit8", "Digit9", "Digit0"};
  static constexpr const char* kFunctionNames[] = {
      "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
      "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
  if (physical_key >= kFirstLetterUsage && physical_key < kFirstLetterUsage + 26) {
    return kLetterNames[physical_key - kFirstLetterUsage];
  }
  if (physical_key >= kFirstDigitUsage && physical_key < kFirstDigitUsage + 10) {
    return kDigitNames[physical_key - kFirstDigitUsage];
  }
  if (int number = FunctionNumber(physical_key)) return kFunctionNames[number - 1];
  const LayoutKey* key = FindByPhysical(physical_key);
  return key == nullptr ? std::string_view() : std::string_view(key->code);
}

bool KeyValueFromPhysicalKey(uint32_t physical_key, int32_t native_flags, int32_t* value) {
  const bool shift = (native_flags & kNativeShiftFlag) != 0;
  if (physical_key >= kFirstLetterUsage && physical_key < kFirstLetterUsage + 26) {
    // Caps lock inverts shift for letters only.
    const bool upper = shift != ((native_flags & kNativeCapsLockFlag) != 0);
    *value = (upper ? 'A' : 'a') + static_cast<int32_t>(physical_key - kFirstLetterUsage);
    return true;
  }
  if (physical_key >= kFirstDigitUsage && physical_key < kFirstDigitUsage + 10) {
    const int digit = static_cast<int>((physical_key - kFirstDigitUsage + 1) % 10);
    *value = shift ? kShiftedDigits[digit] : '0' + digit;
    return true;
  }
  if (int number = FunctionNumber(physical_key)) {
    *value = kFunctionValueBase + number;
    return true;
  }
  for (size_t i = 0; i < std::size(kLayout); ++i) {
    const LayoutKey& key = kLayout[i];
    if (key.physical != physical_key) continue;
    if (key.value_name != nullptr) {
      *value = kNamedKeyValueBase + static_cast<int32_t>(i);
    } else {
      *value = shift ? key.shifted : key.plain;
    }
    return true;
  }
  return false;
}

std::string KeyValueText(int32_t value) {
  if (value >= 0x20 && value < 0x7F) return std::string(1, static_cast<char>(value));
  if (value > kFunctionValueBase && value <= kFunctionValueBase + 24) {
    return "F" + std::to_string(value - kFunctionValueBase);
  }
  const int32_t index = value - kNamedKeyValueBase;
  if (index >= 0 && static_cast<size_t>(index) < std::size(kLayout) &&
      kLayout[index].value_name != nullptr) {
    return kLayout[index].value_name;
  }
  return std::string();
}

}  // namespace runtime_base
