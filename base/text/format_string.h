// Printf-style formatting into narrow and wide strings.
//
//   std::string name = FormatString("%s-%d.log", "trace", 7);   // "trace-7.log"
//   AppendFormat(&name, " (%.1f%%)", 12.5);                     // "trace-7.log (12.5%)"
//   std::u16string title = FormatWideString(u"%ls: %d", u"Window", 2);
//
// Narrow formats are the C printf language. Wide formats are the same language over UTF-16
// text: `%s` takes a narrow (UTF-8) `const char*` and `%ls` a `const char16_t*`, `%c` a character
// and `%lc` a UTF-16 unit; widths and precisions of text count UTF-16 units. `%n` is refused in
// both (a format error). Texts under 1024 units are formatted once on the stack; longer ones take
// one heap buffer sized from the needed length. A text that needs more than 2^25 units (the
// terminator included), and a format error, leave the destination unchanged. No shared state:
// any thread may format, into different strings.

#ifndef BASE_TEXT_FORMAT_STRING_H_
#define BASE_TEXT_FORMAT_STRING_H_

#include <stdarg.h>
#include <stddef.h>

#include <string>

#define KILN_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(printf, format_index, first_argument)))

namespace base {

// The largest formatted text, in units, the terminator included.
inline constexpr size_t kMaxFormattedUnits = size_t{1} << 25;

// Formats into buffer[0, size) (size at least 1): at most size - 1 units and a terminator. Gives
// the number of units the whole text needs (size or more means it was cut), or -1 on a format
// error. The argument list is not consumed: each pass over it works on a copy.
int FormatIntoBuffer(char* buffer, size_t size, const char* format, ...) KILN_PRINTF_FORMAT(3, 4);
int FormatIntoBufferV(char* buffer, size_t size, const char* format, va_list arguments)
    KILN_PRINTF_FORMAT(3, 0);
// The same contract for wide formats.
int FormatWideIntoBufferV(char16_t* buffer, size_t size, const char16_t* format, va_list arguments);

std::string FormatString(const char* format, ...) KILN_PRINTF_FORMAT(1, 2);
std::string FormatStringV(const char* format, va_list arguments) KILN_PRINTF_FORMAT(1, 0);
std::u16string FormatWideString(const char16_t* format, ...);

// Clears the string, then appends.
const std::string& AssignFormat(std::string* out, const char* format, ...) KILN_PRINTF_FORMAT(2, 3);

void AppendFormat(std::string* out, const char* format, ...) KILN_PRINTF_FORMAT(2, 3);
void AppendFormatV(std::string* out, const char* format, va_list arguments)
    KILN_PRINTF_FORMAT(2, 0);
void AppendWideFormat(std::u16string* out, const char16_t* format, ...);
void AppendWideFormatV(std::u16string* out, const char16_t* format, va_list arguments);

}  // namespace base

#endif  // BASE_TEXT_FORMAT_STRING_H_
