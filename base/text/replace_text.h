// Replacing the units of a set and the occurrences of a search text, for narrow and wide
// strings.
//
//   std::string out;
//   ReplaceSetUnits("a.b.c", ".", "..", &out);                 // "a..b..c"
//   std::string text = "aaaa";
//   ReplaceEveryOccurrenceFrom(&text, 0, "aa", "xyz");         // "xyzxyz"
//
// Matches are the non-overlapping occurrences found left to right; a replacement is never
// searched again. Replacing every occurrence takes time linear in the text length plus the
// matches times the replacement length: equal lengths in place, a shrinking text in one forward
// pass, a growing text in one counting pass and one backward move into a string resized once.
// Pure functions of their arguments: any thread may call, on different strings.

#ifndef BASE_TEXT_REPLACE_TEXT_H_
#define BASE_TEXT_REPLACE_TEXT_H_

#include <stdint.h>

#include <string>

#include "base/text/string_span.h"

namespace base {

// The output becomes the input with every unit of the set replaced by the replacement; true when
// any unit was replaced. The output may be the input.
bool ReplaceSetUnits(const std::string& input, StringSpan set, const std::string& replacement,
                     std::string* output);
bool ReplaceSetUnits(const std::u16string& input, WideStringSpan set,
                     const std::u16string& replacement, std::u16string* output);
// ReplaceSetUnits with an empty replacement.
bool DeleteSetUnits(const std::string& input, StringSpan set, std::string* output);

// The first occurrence at or after the offset. An empty search text is found at the offset
// itself (when the offset is inside the text or at its end): the replacement is inserted there.
void ReplaceFirstOccurrenceFrom(std::string* text, uint64_t offset, StringSpan search,
                                StringSpan replacement);
void ReplaceFirstOccurrenceFrom(std::u16string* text, uint64_t offset, WideStringSpan search,
                                WideStringSpan replacement);
// Every occurrence at or after the offset. An empty search text changes nothing.
void ReplaceEveryOccurrenceFrom(std::string* text, uint64_t offset, StringSpan search,
                                StringSpan replacement);
void ReplaceEveryOccurrenceFrom(std::u16string* text, uint64_t offset, WideStringSpan search,
                                WideStringSpan replacement);
void ReplaceOccurrencesFrom(std::string* text, uint64_t offset, StringSpan search,
                            StringSpan replacement, bool replace_all);
void ReplaceOccurrencesFrom(std::u16string* text, uint64_t offset, WideStringSpan search,
                            WideStringSpan replacement, bool replace_all);

}  // namespace base

#endif  // BASE_TEXT_REPLACE_TEXT_H_
