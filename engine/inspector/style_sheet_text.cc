/*
 * Finds a comment directive's value by searching the text backwards, and converts between offsets
 * and line/column pairs through a sorted table of line ends. Both work in the text's own character
 * units, and the table keeps no reference to the text, so it must be rebuilt when the text
 * changes.
 */
#include "engine/inspector/style_sheet_text.h"

#include <string.h>

#include <algorithm>

#include "engine/inspector/style_source_recorder.h"

namespace engine {
namespace {

bool IsSpace(char16_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool IsForbiddenInValue(char16_t c) {
  return c == '"' || c == '\'' || c == '<' || c == '>' || IsSpace(c);
}

// The caller must ensure that `at + length` stays within the text; there is no bounds check here.
bool MatchesAt(const RefString& text, uint32_t at, const char* name, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (text[at + i] != static_cast<unsigned char>(name[i])) return false;
  }
  return true;
}

// The last index <= `from` where `name` starts, or -1.
int64_t FindBackwards(const RefString& text, const char* name, uint32_t length, int64_t from) {
  if (text.Length() < length) return -1;
  int64_t last_start = static_cast<int64_t>(text.Length() - length);
  for (int64_t b = std::min(from, last_start); b >= 0; --b) {
    if (MatchesAt(text, static_cast<uint32_t>(b), name, length)) return b;
  }
  return -1;
}

RefString Empty() {
  RefString empty;
  MakeRefString(&empty, "");
  return empty;
}

}  // namespace

RefString ExtractCommentDirectiveValue(const RefString& text, const char* name) {
  uint32_t length = static_cast<uint32_t>(strlen(name));
  if (length == 0) return Empty();
  int64_t from = static_cast<int64_t>(text.Length());
  int64_t found = -1;
  while (true) {
    int64_t b = FindBackwards(text, name, length, from);
    if (b < 0) break;
    uint32_t at = static_cast<uint32_t>(b);
    uint32_t after = at + length;
    if (at >= 4 && text[at - 4] == '/' && text[at - 3] == '*' &&
        (text[at - 2] == '#' || text[at - 2] == '@') &&
        (text[at - 1] == ' ' || text[at - 1] == '\t') && after < text.Length() &&
        text[after] == '=') {
      found = b;
      break;
    }
    // Nothing before the first four characters can be a directive.
    if (at < 4) break;
    from = b - 4;
  }
  if (found < 0) return Empty();
  uint32_t start = static_cast<uint32_t>(found) + length + 1;
  uint32_t close = start;
  while (close + 1 < text.Length() && !(text[close] == '*' && text[close + 1] == '/')) ++close;
  if (close + 1 >= text.Length()) return Empty();
  uint32_t end = start;
  while (end < close && text[end] != '\n') ++end;
  while (start < end && IsSpace(text[start])) ++start;
  while (end > start && IsSpace(text[end - 1])) --end;
  // The ends are already trimmed, so any white space found here lies inside the value and rejects
  // it.
  for (uint32_t i = start; i < end; ++i) {
    if (IsForbiddenInValue(text[i])) return Empty();
  }
  return SliceText(text, start, end);
}

LineEndTable::LineEndTable(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] == '\n') ends_.push_back(i);
  }
  // This last entry means the table is never empty, and a text ending in a line feed gets a final
  // line of length zero: "a\n" gives 1, 2.
  ends_.push_back(text.Length());
}

bool LineEndTable::OffsetOfLineColumn(uint32_t line, uint32_t column, uint32_t* offset) const {
  if (line >= ends_.size()) return false;
  uint32_t line_start = line == 0 ? 0 : ends_[line - 1] + 1;
  if (column > ends_[line] - line_start) return false;
  *offset = line_start + column;
  return true;
}

void LineEndTable::LineColumnOfOffset(uint32_t offset, uint32_t* line, uint32_t* column) const {
  auto it = std::lower_bound(ends_.begin(), ends_.end(), offset);
  if (it == ends_.end()) --it;  // past the text: the last line
  *line = static_cast<uint32_t>(it - ends_.begin());
  uint32_t line_start = *line == 0 ? 0 : ends_[*line - 1] + 1;
  *column = offset >= line_start ? offset - line_start : 0;
}

}  // namespace engine
