/*
 * Turns identifiers, strings, URLs, font family names and numbers back into CSS text. The
 * identifier and string writers walk their input by code points, escape what would not read back
 * as itself, and append to the caller's accumulator. The URL writer wraps the string form in a
 * buffer of its own, and the font family writer chooses between the bare name and the string form.
 */
#include "engine/css/properties/style_serialization.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace engine {

namespace {

// Reads the code point at `*i` of the span and moves past it.
uint32_t NextCodePoint(const RefStringSpan& text, uint32_t* i) {
  if (text.Is8Bit()) return text.Characters8()[(*i)++];
  const char16_t* units = text.Characters16();
  uint32_t c = units[(*i)++];
  // A surrogate without its partner, also one at the end of the text, is returned alone as its own
  // value.
  if (c >= 0xD800 && c <= 0xDBFF && *i < text.length) {
    uint32_t low = units[*i];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++*i;
      // For the pair D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return c;
}

// The closing space ends the hexadecimal digits; without it a following "a" would be read as one
// more digit of the escape.
void EscapeAsCodePoint(uint32_t c, StringAccumulator* out) {
  out->AppendByte('\\');
  AppendHexCodePoint(c, out);
  out->AppendByte(' ');
}

}  // namespace

void AppendCodePoint(uint32_t c, StringAccumulator* out) {
  if (c < 0x100) {
    out->AppendByte(static_cast<uint8_t>(c));
  } else if (c <= 0xFFFF) {
    out->AppendUnit16(static_cast<char16_t>(c));
  } else {
    out->AppendUnit16(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    // The low ten bits need no subtraction of 0x10000, whose own low ten bits are zero.
    out->AppendUnit16(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  }
}

void AppendAscii(const char* text, StringAccumulator* out) { out->AppendCString(text); }

void AppendHexCodePoint(uint32_t c, StringAccumulator* out) {
  char digits[8];
  int count = 0;
  // Digits come out lowest first and are written in reverse. The body runs at least once, so 0
  // gives "0", and eight digits hold any 32-bit value.
  do {
    digits[count++] = "0123456789abcdef"[c & 0xF];
    c >>= 4;
  } while (c != 0 && count < 8);
  while (count > 0) out->AppendByte(static_cast<uint8_t>(digits[--count]));
}

void AppendEscapedCharacter(uint32_t c, StringAccumulator* out) {
  out->AppendByte('\\');
  AppendCodePoint(c, out);
}

void SerializeStyleIdentifier(const RefStringSpan& text, StringAccumulator* out,
                              bool not_at_start) {
  uint32_t i = 0;
  // Counts code points, while `i` counts code units and already stands past the current character.
  uint32_t index = 0;
  bool first_is_hyphen = false;
  while (i < text.length) {
    uint32_t c = NextCodePoint(text, &i);
    bool first = index == 0;
    if (first) first_is_hyphen = c == '-';
    if (c == 0) {
      AppendCodePoint(0xFFFD, out);
    } else if (c < 0x20 || c == 0x7F) {
      EscapeAsCodePoint(c, out);
    } else if (c >= '0' && c <= '9' && !not_at_start &&
               (first || (index == 1 && first_is_hyphen))) {
      // A backslash directly before a digit would start a hexadecimal escape, so the digit is
      // written by its code: "-1a" becomes "-\31 a".
      EscapeAsCodePoint(c, out);
    } else if (c == '-') {
      // Only a hyphen that is the whole name is escaped, since a lone "-" is no identifier.
      if (first && !not_at_start && i >= text.length) {
        AppendEscapedCharacter(c, out);
      } else {
        out->AppendByte('-');
      }
    } else if ((c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x5E) ||
               c == 0x60 || (c >= 0x7B && c <= 0x7E)) {
      AppendEscapedCharacter(c, out);
    } else {
      AppendCodePoint(c, out);
    }
    ++index;
  }
}

void SerializeStyleString(const RefStringSpan& text, StringAccumulator* out) {
  out->AppendByte('"');
  uint32_t i = 0;
  while (i < text.length) {
    uint32_t c = NextCodePoint(text, &i);
    if (c < 0x20 || c == 0x7F) {
      EscapeAsCodePoint(c, out);
    } else if (c == '"' || c == '\\') {
      out->AppendByte('\\');
      out->AppendByte(static_cast<uint8_t>(c));
    } else {
      AppendCodePoint(c, out);
    }
  }
  out->AppendByte('"');
}

RefString SerializeStyleUrl(const RefStringSpan& text) {
  StringAccumulator out;
  out.AppendCString("url(");
  SerializeStyleString(text, &out);
  out.AppendByte(')');
  RefString result;
  out.ToString(&result);
  return result;
}

// Works on single code units: both halves of a surrogate pair are above 128 and pass as name
// characters. One leading hyphen is skipped and a name start must follow, so "-a" passes while
// "-", "-1" and "--a" do not.
bool IsSerializableIdentifier(const RefStringSpan& text) {
  uint32_t i = 0;
  auto at = [&](uint32_t k) -> uint32_t {
    return text.Is8Bit() ? text.Characters8()[k] : text.Characters16()[k];
  };
  if (text.length == 0) return false;
  if (at(0) == '-') ++i;
  if (i >= text.length) return false;
  auto name_start = [](uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 128;
  };
  if (!name_start(at(i))) return false;
  for (++i; i < text.length; ++i) {
    uint32_t c = at(i);
    if (!name_start(c) && !(c >= '0' && c <= '9') && c != '-') return false;
  }
  return true;
}

namespace {

// Names that would read back as something else when written bare: the CSS-wide keywords,
// "default" and the generic families.
bool IsReservedFamilyName(const RefStringSpan& name) {
  static const char* const kReserved[] = {"inherit",   "initial",     "unset",   "default",
                                          "serif",     "sans-serif",  "cursive", "fantasy",
                                          "monospace", "-webkit-body"};
  for (const char* word : kReserved) {
    size_t length = strlen(word);
    if (name.length != length) continue;
    bool same = true;
    for (uint32_t i = 0; i < length && same; ++i) {
      char16_t c = name.Is8Bit() ? name.Characters8()[i] : name.Characters16()[i];
      // Folds ASCII letters only, so "Serif" also counts as reserved.
      if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
      same = c == static_cast<unsigned char>(word[i]);
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

void SerializeFontFamilyName(const RefStringSpan& name, StringAccumulator* out) {
  // The empty name fails the identifier test and is written as "".
  if (IsSerializableIdentifier(name) && !IsReservedFamilyName(name)) {
    out->AppendSpan(name);
  } else {
    SerializeStyleString(name, out);
  }
}

void AppendStyleNumber(double value, StringAccumulator* out) {
  char buffer[40];
  // Handled apart because the C library's spelling of NaN is not fixed.
  if (isnan(value)) {
    out->AppendCString("NaN");
    return;
  }
  // Six significant digits: 12345678 becomes "1.23457e+07", which fits the buffer easily, as does
  // every other double.
  snprintf(buffer, sizeof(buffer), "%.6g", value);
  out->AppendCString(buffer);
}

}  // namespace engine
