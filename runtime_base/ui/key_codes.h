// Key codes for keys that scripts name: a single character or a key name turned into a Windows
// virtual-key code, the physical key (a USB keyboard usage) behind a virtual key, and the key
// value that a physical key gives with the held modifiers on the US layout.
//
//   bool shifted = false;
//   uint16_t key = runtime_base::KeyCodeFromCharacter('!', &shifted);   // 49, shifted
//   uint32_t physical = runtime_base::PhysicalKeyFromKeyCode(key);     // 0x07001E ("Digit1")
//   int32_t value = 0;
//   runtime_base::KeyValueFromPhysicalKey(physical, kNativeShiftFlag, &value);   // '!'
//
// Unknown characters and names give 0, unknown virtual keys the physical key 0, and a physical
// key without a value answers false. Pure functions; any thread.

#ifndef RUNTIME_BASE_UI_KEY_CODES_H_
#define RUNTIME_BASE_UI_KEY_CODES_H_

#include <stdint.h>

#include <string>
#include <string_view>

namespace runtime_base {

// The virtual key of one character, 0 for none. `shifted` says whether the character needs shift
// ('!' is shift and '1'); letters of either case are the same key without shift.
uint16_t KeyCodeFromCharacter(char character, bool* shifted);

// The virtual key of a key name (any ASCII case), 0 for none; function keys F1 to F24. A name
// of three or more characters that names no key, and a function key out of F1..F24, are logged.
uint16_t KeyCodeFromName(std::string_view name, bool* shifted);

// The first key name (lower case) of a virtual key that needs no shift; empty for none.
std::string_view KeyNameOfCode(uint16_t key_code);

// The toolkit's modifier flags that a key value depends on.
inline constexpr int32_t kNativeShiftFlag = 0x2;
inline constexpr int32_t kNativeCapsLockFlag = 0x100;

// The physical key of a virtual key as a USB keyboard usage (page 7), 0 for none.
uint32_t PhysicalKeyFromKeyCode(uint16_t key_code);

// The name of a physical key ("KeyA", "Digit1", "Enter"); empty for an unknown one.
std::string_view PhysicalKeyName(uint32_t physical_key);

// Key values: a printable key's value is its character; other keys have values from
// kNamedKeyValueBase up, one per name.
inline constexpr int32_t kNamedKeyValueBase = 0x01000000;

// The key value of `physical_key` with the toolkit's modifier flags (`native_flags`: shift and
// caps lock matter); false and `*value` untouched for an unknown key.
bool KeyValueFromPhysicalKey(uint32_t physical_key, int32_t native_flags, int32_t* value);

// The text of a key value: the character for a printable one, the key's name for others
// ("Enter", "Shift"); empty for a value that is neither.
std::string KeyValueText(int32_t value);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_KEY_CODES_H_
