#include "base/text/replace_text.h"

#include <string.h>

#include <vector>

namespace base {

namespace {

template <typename Unit>
bool ReplaceUnits(const std::basic_string<Unit>& input, BasicStringSpan<Unit> set,
                  const std::basic_string<Unit>& replacement, std::basic_string<Unit>* output) {
  // Copies first: the set and the replacement may view the output.
  const std::basic_string<Unit> set_copy = set.ToString();
  const std::basic_string<Unit> replacement_copy = replacement;
  if (output != &input) *output = input;
  bool replaced = false;
  uint64_t at = 0;
  for (;;) {
    at = BasicStringSpan<Unit>(*output).FindFirstOf(set_copy, at);
    if (at == BasicStringSpan<Unit>::kNone) break;
    output->replace(at, 1, replacement_copy);
    at += replacement_copy.size();
    replaced = true;
  }
  return replaced;
}

template <typename Unit>
void ReplaceOccurrences(std::basic_string<Unit>* text, uint64_t offset,
                        BasicStringSpan<Unit> search_view, BasicStringSpan<Unit> replacement_view,
                        bool replace_all) {
  using Span = BasicStringSpan<Unit>;
  constexpr uint64_t kNone = Span::kNone;
  // Copies first: the search text and the replacement may view the text being edited.
  const std::basic_string<Unit> search = search_view.ToString();
  const std::basic_string<Unit> replacement = replacement_view.ToString();
  const uint64_t f = search.size();
  const uint64_t r = replacement.size();
  auto find = [&](uint64_t from) { return Span(*text).Find(Span(search), from); };

  uint64_t first = find(offset);
  if (first == kNone) return;
  if (!replace_all) {
    text->replace(first, f, replacement);
    return;
  }
  // Note: an empty search text would match at every position without advancing.
  if (f == 0) return;

  if (r == f) {
    for (uint64_t at = first; at != kNone; at = find(at + r)) {
      memcpy(text->data() + at, replacement.data(), r * sizeof(Unit));
    }
    return;
  }

  Unit* units = text->data();
  const uint64_t length = text->size();
  if (r < f) {
    // One forward pass: replacements are written behind the read position, which moves ahead.
    uint64_t write = first;
    uint64_t read = first;
    uint64_t match = first;
    while (read < length) {
      if (r > 0) memcpy(units + write, replacement.data(), r * sizeof(Unit));
      write += r;
      read = match + f;
      uint64_t next = find(read);
      if (next == kNone) next = length;
      const uint64_t between = next - read;
      memmove(units + write, units + read, between * sizeof(Unit));
      write += between;
      read += between;
      match = next;
    }
    text->resize(write);
    return;
  }

  // Growing: count the matches, resize once, then move the pieces into place from the back.
  std::vector<uint64_t> matches;
  for (uint64_t at = first; at != kNone; at = find(at + f)) matches.push_back(at);
  const uint64_t final_length = length + (r - f) * matches.size();
  text->resize(final_length);
  units = text->data();
  uint64_t placed = final_length;  // everything from here on is in its final place
  uint64_t source_end = length;    // end of the old text not yet moved
  for (size_t i = matches.size(); i-- > 0;) {
    const uint64_t after_match = matches[i] + f;
    const uint64_t tail = source_end - after_match;
    placed -= tail;
    memmove(units + placed, units + after_match, tail * sizeof(Unit));
    placed -= r;
    memcpy(units + placed, replacement.data(), r * sizeof(Unit));
    source_end = matches[i];
  }
}

}  // namespace

bool ReplaceSetUnits(const std::string& input, StringSpan set, const std::string& replacement,
                     std::string* output) {
  return ReplaceUnits(input, set, replacement, output);
}

bool ReplaceSetUnits(const std::u16string& input, WideStringSpan set,
                     const std::u16string& replacement, std::u16string* output) {
  return ReplaceUnits(input, set, replacement, output);
}

bool DeleteSetUnits(const std::string& input, StringSpan set, std::string* output) {
  return ReplaceUnits(input, set, std::string(), output);
}

void ReplaceFirstOccurrenceFrom(std::string* text, uint64_t offset, StringSpan search,
                                StringSpan replacement) {
  ReplaceOccurrences(text, offset, search, replacement, false);
}

void ReplaceFirstOccurrenceFrom(std::u16string* text, uint64_t offset, WideStringSpan search,
                                WideStringSpan replacement) {
  ReplaceOccurrences(text, offset, search, replacement, false);
}

void ReplaceEveryOccurrenceFrom(std::string* text, uint64_t offset, StringSpan search,
                                StringSpan replacement) {
  ReplaceOccurrences(text, offset, search, replacement, true);
}

void ReplaceEveryOccurrenceFrom(std::u16string* text, uint64_t offset, WideStringSpan search,
                                WideStringSpan replacement) {
  ReplaceOccurrences(text, offset, search, replacement, true);
}

void ReplaceOccurrencesFrom(std::string* text, uint64_t offset, StringSpan search,
                            StringSpan replacement, bool replace_all) {
  ReplaceOccurrences(text, offset, search, replacement, replace_all);
}

void ReplaceOccurrencesFrom(std::u16string* text, uint64_t offset, WideStringSpan search,
                            WideStringSpan replacement, bool replace_all) {
  ReplaceOccurrences(text, offset, search, replacement, replace_all);
}

}  // namespace base
