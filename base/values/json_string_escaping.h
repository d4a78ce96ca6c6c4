// Text as the body of a JSON string literal (RFC 8259), optionally with its quotation marks.
//
//   std::string out;
//   bool valid = EscapeJsonString(StringSpan("a<b\n"), true, &out);   // "a\u003Cb\n" in quotes
//
// Backspace, tab, line feed, form feed, carriage return, '"' and '\' get their two-character
// escapes; '<', U+2028 and U+2029 get six-character \u escapes so that the output can be embedded
// in markup and script text; other code points below 32 get \u escapes; everything else is written
// as UTF-8. Invalid input never stops the output: it is written as U+FFFD and reported through the
// result. The escapes append to the out string. Pure functions: any thread may call them.

#ifndef BASE_VALUES_JSON_STRING_ESCAPING_H_
#define BASE_VALUES_JSON_STRING_ESCAPING_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "base/text/string_span.h"

namespace base {

// Appends the UTF-8 text, escaped (in quotes when `quotes`), to `out`. Gives false when the text
// held an invalid sequence, a surrogate or a value above U+10FFFF (each written as U+FFFD). The
// text must be shorter than 2^31 bytes.
bool EscapeJsonString(StringSpan text, bool quotes, std::string* out);

// The same for UTF-16 text: an unpaired surrogate is written as U+FFFD and gives false.
bool EscapeJsonString16(WideStringSpan text, bool quotes, std::string* out);

// The escaped text in quotes, as a new string.
std::string GetQuotedJsonString(StringSpan text);

// Each byte taken as a code point of its own: the special escapes, a \u escape for bytes below 32
// or above 126, else the byte itself. For bytes that are not known to be text.
std::string EscapeBytesAsInvalidJsonString(StringSpan bytes, bool quotes);

// The length of the longest prefix of the text made of printable ASCII that is written as it is
// (everything from 0x20 to 0x7F but '"', '\' and '<').
size_t PlainJsonPrefixLength(StringSpan text);

// Appends the fixed escape of one of the code points named above and gives true; false (nothing
// appended) for every other code point.
bool EscapeSpecialCodePoint(uint32_t code_point, std::string* out);

// Writes the escape of a code point that is never written as it is and is no invalid sequence
// (a byte below 32, '"', '\\', '<', U+2028 or U+2029) at `out`, which has room for six bytes,
// and gives the end: the same bytes EscapeJsonString writes for it.
char* WriteEscapeOfStopCharacter(uint32_t code_point, char* out);

}  // namespace base

#endif  // BASE_VALUES_JSON_STRING_ESCAPING_H_
