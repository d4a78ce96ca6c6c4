/*
 * Splits a text into lines and returns those that hold a query as protocol objects. Text and query
 * are first widened to UTF-16 units for line splitting and plain matching, while a pattern is
 * compiled once and run on the UTF-8 form of the lines within the length limit. A regex_error from
 * compiling or matching is caught here and shows up as missing matches.
 */
#include "engine/inspector/script_debugger.h"

#include <stdint.h>

#include <deque>
#include <regex>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

char16_t FoldAscii(char16_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Tries the start offsets from left to right. An empty query would match any line here, so the
// caller rules it out beforehand.
bool HoldsText(const std::u16string& line, const std::u16string& query, bool case_sensitive) {
  if (query.size() > line.size()) return false;
  for (size_t start = 0; start + query.size() <= line.size(); ++start) {
    size_t i = 0;
    while (i < query.size() &&
           (case_sensitive ? line[start + i] == query[i]
                           : FoldAscii(line[start + i]) == FoldAscii(query[i]))) {
      ++i;
    }
    if (i == query.size()) return true;
  }
  return false;
}

std::u16string Units(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return units;
}

}  // namespace

std::vector<std::unique_ptr<ProtocolValue>> ScriptDebugger::SearchTextLinesOf(
    const RefString& text, const RefString& query, bool case_sensitive, bool is_pattern) {
  std::vector<std::unique_ptr<ProtocolValue>> matches;
  const std::u16string units = Units(text);
  const std::u16string wanted = Units(query);
  std::regex pattern;
  bool have_pattern = false;
  if (is_pattern) {
    // Note: a pattern from outside may not compile, or may be too complex for the engine. A long
    // one is refused before it is compiled (its compiler recurses per nesting level), and where
    // the library offers it matching takes the automaton walk, whose time grows with the line
    // and the pattern, not exponentially as backtracking would.
    if (query.Length() > kPatternLengthLimit) return matches;
    try {
      auto flags = std::regex::ECMAScript;
#if defined(__GLIBCXX__)
      flags |= std::regex_constants::__polynomial;
#endif
      if (!case_sensitive) flags |= std::regex::icase;
      pattern = std::regex(RefStringToUtf8(query), flags);
      have_pattern = true;
    } catch (const std::regex_error&) {
      // The caller cannot tell a pattern that failed to compile from one that matched nothing.
      return matches;
    }
  }
  size_t start = 0;
  int32_t number = 0;
  while (start <= units.size()) {
    size_t end = start;
    while (end < units.size() && units[end] != '\n' && units[end] != '\r') ++end;
    std::u16string line = units.substr(start, end - start);
    bool hit = false;
    if (have_pattern && line.size() <= kPatternSearchLineLimit) {
      RefString line_text = MakeRefString16(line.data(), static_cast<uint32_t>(line.size()));
      try {
        hit = std::regex_search(RefStringToUtf8(line_text), pattern);
      } catch (const std::regex_error&) {
        // Matching can throw as well; the line then counts as no hit and the search goes on with
        // the next one.
        hit = false;
      }
    } else if (!is_pattern || line.size() > kPatternSearchLineLimit) {
      hit = !wanted.empty() && HoldsText(line, wanted, case_sensitive);
    }
    if (hit) {
      auto match = std::make_unique<ProtocolObject>();
      match->SetInteger("lineNumber", number);
      match->SetString("lineContent",
                       MakeRefString16(line.data(), static_cast<uint32_t>(line.size())));
      matches.push_back(std::move(match));
    }
    if (end >= units.size()) break;
    // CR LF is skipped as one line end: in "a\r\nb" end is 1 and the next start is 3.
    start = end + (units[end] == '\r' && end + 1 < units.size() && units[end + 1] == '\n' ? 2 : 1);
    ++number;
  }
  return matches;
}

}  // namespace engine
