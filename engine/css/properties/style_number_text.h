// ConvertStyleNumberText: a whole run of characters read as one CSS number, the way the style
// tokenizer reads a number token: an optional sign, digits with an optional '.' and at least one
// digit after it, an optional exponent (e or E, an optional sign, digits). Nothing else is a
// number here: no blanks, no "inf" or "nan", no hexadecimal, no trailing '.'.
//
//   double value;
//   bool ok = ConvertStyleNumberText("-1.5e3", 6, &value);   // true, -1500
//   ok = ConvertStyleNumberText(" 1", 2, &value);            // false
//
// The value is the nearest double, clamped to the finite 32-bit float range as the tokenizer
// clamps it, so a text accepted here gives exactly the number its token would hold. Pure; any
// thread.

#ifndef ENGINE_CSS_PROPERTIES_STYLE_NUMBER_TEXT_H_
#define ENGINE_CSS_PROPERTIES_STYLE_NUMBER_TEXT_H_

#include <stdint.h>

namespace engine {

// The code unit of one character of style text held as 8-bit (Latin-1) or 16-bit characters,
// read unsigned so that an 8-bit character above 0x7F never compares as negative.
template <typename Char>
constexpr uint32_t StyleTextUnit(Char c) {
  if constexpr (sizeof(Char) == 1) {
    return static_cast<uint8_t>(c);
  } else {
    return static_cast<uint32_t>(c);
  }
}

// False (leaving `*value` alone) for any text that is not exactly one CSS number, and for texts
// of 64 characters or more (never a simple value; the tokenizer reads them).
[[nodiscard]] bool ConvertStyleNumberText(const char* characters, uint32_t length, double* value);
[[nodiscard]] bool ConvertStyleNumberText(const char16_t* characters, uint32_t length,
                                          double* value);

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_STYLE_NUMBER_TEXT_H_
