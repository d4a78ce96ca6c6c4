// The CSSOM serialisation of identifiers, strings and URLs, appended to a StringAccumulator, and
// the identifier test that decides whether a font family name needs quotes.
//
//   StringAccumulator text;
//   SerializeStyleIdentifier(name, &text, false);   // "1a" -> "\31 a"
//   SerializeStyleString(value, &text);             // "a\"b" -> "\"a\\\"b\""
//
// Text is walked by code points (a surrogate pair is one); code points above U+FFFF are written
// back as surrogate pairs. Any thread; the accumulator belongs to its caller.

#ifndef ENGINE_CSS_PROPERTIES_STYLE_SERIALIZATION_H_
#define ENGINE_CSS_PROPERTIES_STYLE_SERIALIZATION_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

// `not_at_start` is set for the name of an unrestricted hash token (a leading digit or "-digit"
// is then written as is).
void SerializeStyleIdentifier(const RefStringSpan& text, StringAccumulator* out,
                              bool not_at_start = false);
void SerializeStyleString(const RefStringSpan& text, StringAccumulator* out);
// url("...").
RefString SerializeStyleUrl(const RefStringSpan& text);
// The name itself when it is a plain identifier, else the name as a string.
void SerializeFontFamilyName(const RefStringSpan& name, StringAccumulator* out);
bool IsSerializableIdentifier(const RefStringSpan& text);
// A backslash, then the code point; and the code point in lower-case hexadecimal.
void AppendEscapedCharacter(uint32_t code_point, StringAccumulator* out);
void AppendHexCodePoint(uint32_t code_point, StringAccumulator* out);
// Appends one code point (a surrogate pair above U+FFFF).
void AppendCodePoint(uint32_t code_point, StringAccumulator* out);
// A number with at most six significant digits, in its shortest form ("1", "0.5", "1e+07").
void AppendStyleNumber(double value, StringAccumulator* out);
void AppendAscii(const char* text, StringAccumulator* out);

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_STYLE_SERIALIZATION_H_
