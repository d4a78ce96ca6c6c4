// Whitespace membership, trimming of character sets at the ends of a text and collapsing of
// whitespace runs, for narrow and wide text.
//
//   std::string trimmed;
//   TrimAsciiWhitespace("  ab ", kTrimLeading, &trimmed);        // "ab ", gives kTrimLeading
//   StringSpan view = TrimAsciiWhitespace(StringSpan(" x "), kTrimBoth);  // "x", no copy
//   SqueezeWideWhitespace(u"  a \t b  ", false);                  // u"a b"
//
// The output string of the string forms may be the input itself. The view forms give views into
// their input. Pure functions of their arguments: any thread may call.

#ifndef BASE_TEXT_WHITESPACE_TRIM_H_
#define BASE_TEXT_WHITESPACE_TRIM_H_

#include <string>

#include "base/text/string_span.h"

namespace base {

// Which ends to trim; a bit set.
enum TrimSides : int {
  kTrimNone = 0,
  kTrimLeading = 1,
  kTrimTrailing = 2,
  kTrimBoth = kTrimLeading | kTrimTrailing,
};

// The trimming set for narrow text: the six ASCII whitespace characters.
extern const char kAsciiWhitespaceChars[];
// The trimming set for wide text: the Unicode whitespace units of the Basic Multilingual Plane.
extern const char16_t kWideWhitespaceChars[];
// The units behind IsWhitespaceUnit and the collapsing; it begins with U+0009 and holds U+000A
// and U+000D.
extern const char16_t kUnicodeWhitespaceTable[];

inline StringSpan AsciiWhitespaceChars() { return StringSpan(kAsciiWhitespaceChars); }
inline WideStringSpan WideWhitespaceChars() { return WideStringSpan(kWideWhitespaceChars); }

bool IsWhitespaceUnit(char16_t unit);

// The output becomes the input without the set's units at the asked ends; gives the ends that
// were actually trimmed. A text made only of set units is cleared and reports the asked ends; an
// empty text reports none.
TrimSides TrimSetAtSides(const std::string& input, StringSpan set, TrimSides sides,
                         std::string* output);
TrimSides TrimSetAtSides(const std::u16string& input, WideStringSpan set, TrimSides sides,
                         std::u16string* output);

// Both ends; true when anything was trimmed.
bool TrimSetFromEnds(const std::string& input, StringSpan set, std::string* output);
bool TrimSetFromEnds(const std::u16string& input, WideStringSpan set, std::u16string* output);
// The view without the set's units at the asked ends. All set units: an empty view, at the end
// of the input when leading trimming was asked, else at its start.
StringSpan TrimSetFromEnds(StringSpan input, StringSpan set, TrimSides sides);
WideStringSpan TrimSetFromEnds(WideStringSpan input, WideStringSpan set, TrimSides sides);

TrimSides TrimWideWhitespace(const std::u16string& input, TrimSides sides, std::u16string* output);
WideStringSpan TrimWideWhitespace(WideStringSpan input, TrimSides sides);
TrimSides TrimAsciiWhitespace(const std::string& input, TrimSides sides, std::string* output);
StringSpan TrimAsciiWhitespace(StringSpan input, TrimSides sides);

// Drops leading and trailing whitespace and turns every inner run into one space; with
// trim_runs_with_line_breaks, a run holding LF or CR disappears entirely. The narrow form never
// counts bytes of 0x80 and above as whitespace.
std::u16string SqueezeWideWhitespace(const std::u16string& text, bool trim_runs_with_line_breaks);
std::string SqueezeAsciiWhitespace(const std::string& text, bool trim_runs_with_line_breaks);

}  // namespace base

#endif  // BASE_TEXT_WHITESPACE_TRIM_H_
