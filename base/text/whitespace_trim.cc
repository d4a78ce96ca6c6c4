/*
 * Trims the characters of a set from the ends of narrow or wide text and squeezes inner whitespace
 * runs to one space. The public overloads pass their arguments to three templates: one writes a
 * trimmed copy and reports the sides, one returns a span into the caller's text without copying,
 * and one does the squeezing. A span result is therefore valid only while the input's characters
 * are.
 */
#include "base/text/whitespace_trim.h"

#include <stdint.h>

namespace base {

const char kAsciiWhitespaceChars[] = "\t\n\v\f\r ";

const char16_t kWideWhitespaceChars[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085,
                                         0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                         0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                         0x2029, 0x202F, 0x205F, 0x3000, 0};

// The final 0 ends the scan in IsWhitespaceUnit, so new entries go before it and NUL never counts
// as whitespace.
const char16_t kUnicodeWhitespaceTable[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085,
                                            0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                            0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                            0x2029, 0x202F, 0x205F, 0x3000, 0};

namespace {

// For "  ab " trimmed on both sides, first is 2 and last is 3, so two units are copied and both
// sides are reported. Text made wholly of set characters gives an empty output and reports the
// sides asked for, as no single side can be named.
template <typename Unit>
TrimSides TrimAtSides(const std::basic_string<Unit>& input, BasicStringSpan<Unit> set,
                      TrimSides sides, std::basic_string<Unit>* output) {
  using Span = BasicStringSpan<Unit>;
  const Span text(input);
  const uint64_t length = text.size();
  const uint64_t first = (sides & kTrimLeading) ? text.FindFirstNotOf(set) : 0;
  const uint64_t last = (sides & kTrimTrailing) ? text.FindLastNotOf(set) : length - 1;
  if (length == 0 || first == Span::kNone || last == Span::kNone) {
    output->clear();
    // Uses the length saved earlier, because clearing the output also empties the input when both
    // are the same string.
    return length == 0 ? kTrimNone : sides;
  }
  int trimmed = kTrimNone;
  if (first != 0) trimmed |= kTrimLeading;
  if (last != length - 1) trimmed |= kTrimTrailing;
  *output = input.substr(first, last - first + 1);
  return static_cast<TrimSides>(trimmed);
}

template <typename Unit>
BasicStringSpan<Unit> TrimView(BasicStringSpan<Unit> input, BasicStringSpan<Unit> set,
                               TrimSides sides) {
  using Span = BasicStringSpan<Unit>;
  const uint64_t length = input.size();
  uint64_t first = (sides & kTrimLeading) ? input.FindFirstNotOf(set) : 0;
  // When every unit is in the set the search gives kNone, which is brought down to the length so
  // that the pointer stays within the text.
  if (first > length) first = length;
  // A missing last position (all bits set) plus one wraps to an end of 0.
  const uint64_t end = (sides & kTrimTrailing) ? input.FindLastNotOf(set) + 1 : length;
  const uint64_t available = length - first;
  // For two spaces trimmed on both sides, first is 2 and end is 0, so this wraps to a huge value;
  // the smaller available count, 0, then makes the span empty.
  const uint64_t wanted = end - first;
  return Span(input.data() + first, available < wanted ? available : wanted);
}

// With line-break trimming "a \n b" becomes "ab": the space is written, then taken back at the
// line break. Without it the result is "a b".
template <typename Unit, typename IsSpace>
std::basic_string<Unit> Squeeze(const std::basic_string<Unit>& text, bool trim_line_break_runs,
                                IsSpace is_space) {
  // Each input unit writes at most one unit, so the input's size is enough until the final resize.
  std::basic_string<Unit> result(text.size(), Unit{0});
  bool in_whitespace = true;
  bool already_trimmed = true;  // so that leading whitespace disappears
  int64_t count = 0;
  for (const Unit unit : text) {
    if (is_space(unit)) {
      if (!in_whitespace) {
        result[count++] = ' ';
        in_whitespace = true;
      }
      // The flag allows one take-back for each run; without it a second line break would remove a
      // real character, and a leading one would make the count negative.
      if (trim_line_break_runs && !already_trimmed && (unit == '\n' || unit == '\r')) {
        already_trimmed = true;
        --count;  // takes back this run's space
      }
    } else {
      in_whitespace = false;
      already_trimmed = false;
      result[count++] = unit;
    }
  }
  // A trailing run has left one space unless a line break took it back; for text of whitespace
  // alone nothing was written, and the flag is still set.
  if (in_whitespace && !already_trimmed) --count;
  result.resize(static_cast<size_t>(count));
  return result;
}

}  // namespace

bool IsWhitespaceUnit(char16_t unit) {
  for (const char16_t* at = kUnicodeWhitespaceTable; *at != 0; ++at) {
    if (*at == unit) return true;
  }
  return false;
}

TrimSides TrimSetAtSides(const std::string& input, StringSpan set, TrimSides sides,
                         std::string* output) {
  return TrimAtSides(input, set, sides, output);
}

TrimSides TrimSetAtSides(const std::u16string& input, WideStringSpan set, TrimSides sides,
                         std::u16string* output) {
  return TrimAtSides(input, set, sides, output);
}

// Gives true when something was removed from either end; empty input gives false.
bool TrimSetFromEnds(const std::string& input, StringSpan set, std::string* output) {
  return TrimSetAtSides(input, set, kTrimBoth, output) != kTrimNone;
}

bool TrimSetFromEnds(const std::u16string& input, WideStringSpan set, std::u16string* output) {
  return TrimSetAtSides(input, set, kTrimBoth, output) != kTrimNone;
}

StringSpan TrimSetFromEnds(StringSpan input, StringSpan set, TrimSides sides) {
  return TrimView(input, set, sides);
}

WideStringSpan TrimSetFromEnds(WideStringSpan input, WideStringSpan set, TrimSides sides) {
  return TrimView(input, set, sides);
}

TrimSides TrimWideWhitespace(const std::u16string& input, TrimSides sides, std::u16string* output) {
  return TrimSetAtSides(input, WideWhitespaceChars(), sides, output);
}

WideStringSpan TrimWideWhitespace(WideStringSpan input, TrimSides sides) {
  return TrimView(input, WideWhitespaceChars(), sides);
}

TrimSides TrimAsciiWhitespace(const std::string& input, TrimSides sides, std::string* output) {
  return TrimSetAtSides(input, AsciiWhitespaceChars(), sides, output);
}

StringSpan TrimAsciiWhitespace(StringSpan input, TrimSides sides) {
  return TrimView(input, AsciiWhitespaceChars(), sides);
}

std::u16string SqueezeWideWhitespace(const std::u16string& text, bool trim_runs_with_line_breaks) {
  return Squeeze(text, trim_runs_with_line_breaks, IsWhitespaceUnit);
}

std::string SqueezeAsciiWhitespace(const std::string& text, bool trim_runs_with_line_breaks) {
  return Squeeze(text, trim_runs_with_line_breaks, [](char byte) {
    // Sign extension keeps UTF-8 bytes out of the table: A0, the second byte of "\xC3\xA0",
    // becomes 0xFFA0. Zero extension would make it U+00A0, a whitespace entry, and break the
    // character apart.
    return IsWhitespaceUnit(
        static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(byte))));
  });
}

}  // namespace base
