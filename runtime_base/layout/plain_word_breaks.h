// Line break opportunities of plain words: text of ASCII letters, digits and spaces alone. In
// such text the line breaking rules allow a break only where a word starts after spaces (letters
// and digits hold together, and no break comes before a space), so the opportunities are found
// by looking at the text itself instead of running a break iterator over it, which costs far more
// for the short texts of table cells, labels and buttons.
//
//   if (HasOnlyPlainWords(text)) next = NextPlainWordBreak(text, position);
//
// Pure functions; any thread.

#ifndef RUNTIME_BASE_LAYOUT_PLAIN_WORD_BREAKS_H_
#define RUNTIME_BASE_LAYOUT_PLAIN_WORD_BREAKS_H_

#include <stdint.h>

#include <string_view>

namespace runtime_base {

// Whether every unit of `text` is an ASCII letter, an ASCII digit or U+0020 (true for an empty
// text).
bool HasOnlyPlainWords(std::u16string_view text);

// The first break opportunity after `from` in `text`, which HasOnlyPlainWords accepts: the start
// of the first word after `from` that spaces come before, or the text's end when no word does.
// Requires 0 <= from < text.size(); every opportunity it answers is a soft one.
int32_t NextPlainWordBreak(std::u16string_view text, int32_t from);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_PLAIN_WORD_BREAKS_H_
