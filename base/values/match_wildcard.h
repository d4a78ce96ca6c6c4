// Matching names against patterns with '*' (any run of characters), '?' (at most one character)
// and '\' (the next pattern character is literal).
//
//   MatchWildcard("net.http", "net.*");      // true
//   MatchWildcard("ac", "a?c");              // true: '?' may match nothing
//
// Characters are code points (UTF-8 in the 8-bit form, UTF-16 with surrogate pairs as one
// character in the 16-bit form); invalid UTF-8 matches nothing. Matching is case-sensitive, and
// the recursion behind '*' and '?' stops at depth 16, which bounds the work on patterns with many
// wildcards. Pure functions.

#ifndef BASE_VALUES_MATCH_WILDCARD_H_
#define BASE_VALUES_MATCH_WILDCARD_H_

#include "base/text/string_span.h"

namespace base {

bool MatchWildcard(StringSpan text, StringSpan pattern);
bool MatchWildcard16(WideStringSpan text, WideStringSpan pattern);

}  // namespace base

#endif  // BASE_VALUES_MATCH_WILDCARD_H_
