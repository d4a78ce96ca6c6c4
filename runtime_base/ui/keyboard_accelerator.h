// Keyboard accelerators written as text: key names joined by '+', such as "Ctrl+Shift+S", turned
// into a virtual-key code with modifier flags. The characters and key names of the pieces are
// those of runtime_base/ui/key_codes.h.
//
//   runtime_base::KeyboardAccelerator accelerator;
//   if (runtime_base::ParseAccelerator("AccelMods+!", &accelerator)) {
//     // accelerator.key_code == 49, accelerator.modifiers == kAcceleratorShift |
//     kAcceleratorControl
//   }
//   bool shifted = false;
//   runtime_base::KeyCodeFromName("PageDown", &shifted);   // 34
//
// Parsing never throws and never fails loudly: text that is not ASCII, text without a key,
// unknown names and function keys out of F1..F24 give false or 0 with a log line. Pure functions;
// any thread.

#ifndef RUNTIME_BASE_UI_KEYBOARD_ACCELERATOR_H_
#define RUNTIME_BASE_UI_KEYBOARD_ACCELERATOR_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <tuple>

#include "runtime_base/ui/key_codes.h"

namespace runtime_base {

// Modifier flags of an accelerator.
inline constexpr int32_t kAcceleratorShift = 2;
inline constexpr int32_t kAcceleratorControl = 4;
inline constexpr int32_t kAcceleratorAlt = 8;
inline constexpr int32_t kAcceleratorCommand = 16;
inline constexpr int32_t kAcceleratorAltGraph = 32;

// A key press that triggers a command: a virtual-key code, modifier flags, and the key state
// (0: pressed).
struct KeyboardAccelerator {
  uint16_t key_code = 0;
  int32_t modifiers = 0;
  int32_t key_state = 0;

  friend bool operator==(const KeyboardAccelerator&, const KeyboardAccelerator&) = default;
  friend bool operator<(const KeyboardAccelerator& a, const KeyboardAccelerator& b) {
    return std::tie(a.key_code, a.modifiers, a.key_state) <
           std::tie(b.key_code, b.modifiers, b.key_state);
  }
};

// The text's accelerator: '+'-separated pieces, blanks trimmed and empty pieces dropped; each
// piece a character or a key name; modifiers collect, the last other piece is the key. False
// (and `out` untouched) for text that is not ASCII or has no key, with a log line.
bool ParseAccelerator(std::string_view text, KeyboardAccelerator* out);

// The accelerator as text ("Ctrl+Shift+S"), for records; key codes without a name are written
// as "#code".
std::string AcceleratorToText(const KeyboardAccelerator& accelerator);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_KEYBOARD_ACCELERATOR_H_
