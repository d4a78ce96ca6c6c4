// Filling a wide format that holds the placeholders $1 to $9.
//
//   std::vector<uint64_t> offsets;
//   FillNumberedPlaceholders(u"$2-$1", {u"a", u"b"}, &offsets);   // u"b-a", offsets {2, 0}
//
// "$1".."$9" take the substitution of that number (nothing when there is none); "$$" gives "$"
// (a run of n dollars before anything else gives n - 1); a '$' followed by any other unit is
// dropped with that unit; a '$' at the end is dropped. Offsets, when asked for, are the output
// positions of the placeholders, ordered by placeholder number (among occurrences of one number,
// the later first), appended to the caller's vector. Pure functions.

#ifndef BASE_TEXT_NUMBERED_PLACEHOLDERS_H_
#define BASE_TEXT_NUMBERED_PLACEHOLDERS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/text/string_span.h"

namespace base {

std::u16string FillNumberedPlaceholders(WideStringSpan format,
                                        const std::vector<std::u16string>& substitutions,
                                        std::vector<uint64_t>* offsets);

// One substitution; *offset (when given) receives the first collected offset, and is left as it
// is when the format holds no placeholder.
std::u16string ReplacePlaceholder(WideStringSpan format, const std::u16string& substitution,
                                  uint64_t* offset);

}  // namespace base

#endif  // BASE_TEXT_NUMBERED_PLACEHOLDERS_H_
