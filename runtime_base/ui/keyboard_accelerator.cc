#include "runtime_base/ui/keyboard_accelerator.h"

#include <charconv>

#include "base/process/logging.h"

namespace runtime_base {
namespace {

struct NamedKey {
  const char* name;
  uint16_t code;
  bool shifted;
};

// The key names, compared in this order with the lowered name.
constexpr NamedKey kNamedKeys[] = {
    {"ctrl", 17, false},
    {"control", 17, false},
    {"super", 91, false},
    {"cmd", 91, false},
    {"command", 91, false},
    {"meta", 91, false},
    // Command-or-control means control here.
    {"commandorcontrol", 17, false},
    {"cmdorctrl", 17, false},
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

struct ModifierKey {
  uint16_t code;
  int32_t flag;
};
constexpr ModifierKey kModifierKeys[] = {
    {16, kAcceleratorShift},   {17, kAcceleratorControl},   {18, kAcceleratorAlt},
    {91, kAcceleratorCommand}, {225, kAcceleratorAltGraph},
};

// Punctuation keys: the unshifted and the shifted character of each.
struct PunctuationKey {
  char plain;
  char shifted;
  uint16_t code;
};
constexpr PunctuationKey kPunctuationKeys[] = {
    {';', ':', 186},  {'=', '+', 187}, {',', '<', 188},  {'-', '_', 189},
    {'.', '>', 190},  {'/', '?', 191}, {'`', '~', 192},  {'[', '{', 219},
    {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222},
};

// The shifted digits, ')' for 0 up to '(' for 9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

int32_t ModifierFlag(uint16_t code) {
  for (const ModifierKey& modifier : kModifierKeys) {
    if (modifier.code == code) return modifier.flag;
  }
  return 0;
}

}  // namespace

uint16_t KeyCodeFromCharacter(char character, bool* shifted) {
  *shifted = false;
  const char c = LowerAscii(character);
  switch (c) {
    case 8:
    case 9:
    case 13:
    case 27:
    case 32:
      return static_cast<uint16_t>(c);
    case 127:
      return 46;
    default:
      break;
  }
  if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(65 + (c - 'a'));
  if (c >= '0' && c <= '9') return static_cast<uint16_t>(48 + (c - '0'));
  for (int digit = 0; digit < 10; ++digit) {
    if (kShiftedDigits[digit] == c) {
      *shifted = true;
      return static_cast<uint16_t>(48 + digit);
    }
  }
  for (const PunctuationKey& key : kPunctuationKeys) {
    if (key.plain == c) return key.code;
    if (key.shifted == c) {
      *shifted = true;
      return key.code;
    }
  }
  return 0;
}

uint16_t KeyCodeFromName(std::string_view name, bool* shifted) {
  *shifted = false;
  std::string lowered(name);
  for (char& c : lowered) c = LowerAscii(c);
  for (const NamedKey& key : kNamedKeys) {
    if (lowered == key.name) {
      *shifted = key.shifted;
      return key.code;
    }
  }
  if (lowered.size() >= 2 && lowered[0] == 'f') {
    int number = 0;
    const char* first = lowered.data() + 1;
    const char* last = lowered.data() + lowered.size();
    auto [end, error] = std::from_chars(first, last, number);
    if (error == std::errc() && end == last && number >= 1 && number <= 24) {
      return static_cast<uint16_t>(111 + number);
    }
    KILN_LOG(base::kLogWarning) << "no function key is named " << name;
    return 0;
  }
  if (name.size() >= 3) KILN_LOG(base::kLogWarning) << "no key is named " << name;
  return 0;
}

bool ParseAccelerator(std::string_view text, KeyboardAccelerator* out) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 127) {
      KILN_LOG(base::kLogError) << "an accelerator must be ASCII text";
      return false;
    }
  }
  int32_t flags = 0;
  uint16_t key = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t plus = text.find('+', start);
    if (plus == std::string_view::npos) plus = text.size();
    const std::string_view piece = Trim(text.substr(start, plus - start));
    start = plus + 1;
    if (piece.empty()) continue;
    bool shifted = false;
    const uint16_t code = piece.size() == 1 ? KeyCodeFromCharacter(piece[0], &shifted)
                                            : KeyCodeFromName(piece, &shifted);
    if (shifted) flags |= kAcceleratorShift;
    if (const int32_t modifier = ModifierFlag(code); modifier != 0) {
      flags |= modifier;
    } else {
      key = code;
    }
  }
  if (key == 0) {
    KILN_LOG(base::kLogWarning) << text << " names no key for an accelerator";
    return false;
  }
  *out = KeyboardAccelerator{key, flags, 0};
  return true;
}

std::string AcceleratorToText(const KeyboardAccelerator& accelerator) {
  std::string text;
  constexpr struct {
    int32_t flag;
    const char* name;
  } kModifierNames[] = {{kAcceleratorControl, "Ctrl"},
                        {kAcceleratorAlt, "Alt"},
                        {kAcceleratorAltGraph, "AltGr"},
                        {kAcceleratorShift, "Shift"},
                        {kAcceleratorCommand, "Super"}};
  for (const auto& modifier : kModifierNames) {
    if (accelerator.modifiers & modifier.flag) {
      text += modifier.name;
      text += '+';
    }
  }
  const uint16_t code = accelerator.key_code;
  if ((code >= 65 && code <= 90) || (code >= 48 && code <= 57)) {
    text += static_cast<char>(code);
  } else if (code >= 112 && code <= 135) {
    text += "F" + std::to_string(code - 111);
  } else {
    const char* name = nullptr;
    for (const NamedKey& key : kNamedKeys) {
      if (key.code == code && !key.shifted && ModifierFlag(code) == 0) {
        name = key.name;
        break;
      }
    }
    text += name != nullptr ? std::string(name) : "#" + std::to_string(code);
  }
  return text;
}

}  // namespace runtime_base
