#include "runtime_base/ui/keyboard_accelerator.h"

#include "base/process/logging.h"

namespace runtime_base {
namespace {

struct ModifierKey {
  uint16_t code;
  int32_t flag;
};
constexpr ModifierKey kModifierKeys[] = {
    {16, kAcceleratorShift},   {17, kAcceleratorControl},   {18, kAcceleratorAlt},
    {91, kAcceleratorCommand}, {225, kAcceleratorAltGraph},
};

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
    const std::string_view name = ModifierFlag(code) == 0 ? KeyNameOfCode(code) : "";
    text += !name.empty() ? std::string(name) : "#" + std::to_string(code);
  }
  return text;
}

}  // namespace runtime_base
