// UnescapeUrlComponent: percent-decoding of a URL part under a mask of rules that say which
// escapes may be decoded; the rest stay as written.
//
//   runtime_base::UnescapeUrlComponent("a%20b%2Fc%00", runtime_base::kUnescapeFilePathRules);
//   // "a b/c%00": spaces and separators decoded, NUL never
//
// Escapes of printable ASCII outside the sets below (letters, digits, "-._~!$'()*,:@" and the
// like) are always decoded. Each bit adds a set:
//   0x01 kUnescapePlusAsSpace     '+' becomes a space (form-encoded queries)
//   0x02 kUnescapeSpaces          %20
//   0x04 kUnescapePathSeparators  %2F '/' and %5C '\'
//   0x08 kUnescapeUrlSpecial      %23 '#', %25 '%', %26 '&', %2B '+', %3B ';', %3D '=', %3F '?'
//   0x10 kUnescapeControls        %01-%1F and %7F
//   0x20 kUnescapeNonAscii        %80-%FF, only where the decoded bytes form valid UTF-8
// %00 is never decoded. kUnescapeFilePathRules (0x2E) is the set for a file path carried in a
// query: spaces, separators, special characters and UTF-8 text are decoded, while control
// characters and NUL stay escaped and '+' stays '+'. Pure function; any thread.

#ifndef RUNTIME_BASE_URL_URL_UNESCAPE_H_
#define RUNTIME_BASE_URL_URL_UNESCAPE_H_

#include <stdint.h>

#include <string>
#include <string_view>

namespace runtime_base {

inline constexpr uint32_t kUnescapePlusAsSpace = 0x01;
inline constexpr uint32_t kUnescapeSpaces = 0x02;
inline constexpr uint32_t kUnescapePathSeparators = 0x04;
inline constexpr uint32_t kUnescapeUrlSpecial = 0x08;
inline constexpr uint32_t kUnescapeControls = 0x10;
inline constexpr uint32_t kUnescapeNonAscii = 0x20;
inline constexpr uint32_t kUnescapeFilePathRules =
    kUnescapeSpaces | kUnescapePathSeparators | kUnescapeUrlSpecial | kUnescapeNonAscii;
static_assert(kUnescapeFilePathRules == 0x2E);

std::string UnescapeUrlComponent(std::string_view text, uint32_t rules);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_URL_UNESCAPE_H_
