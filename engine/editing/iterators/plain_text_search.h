// SearchPlainText: finds a target text in the text a user reads between two positions (the runs
// of the range text walker, shadow trees entered) and answers the first match, or the last one
// when searching backwards.
//
//   engine::PositionRange match = engine::SearchPlainText(range, target, kFindBackwards);
//   if (!match.IsCollapsed()) ...                     // found
//
// Stand-in: the plain-text search work replaces this (a collation-aware search with word-start
// rules and a bounded search buffer). Meanwhile the range's text is gathered and compared unit
// by unit, case folded with option 0x1: a forward search reads only as far as its first match, a
// backward one reads the whole range. Style and layout up to date; main thread.

#ifndef ENGINE_EDITING_ITERATORS_PLAIN_TEXT_SEARCH_H_
#define ENGINE_EDITING_ITERATORS_PLAIN_TEXT_SEARCH_H_

#include <stdint.h>

#include "engine/editing/positions/position_range.h"
#include "engine/heap/ref_string.h"

namespace engine {

// Find options (a bit set passed on unchanged by the find operations).
inline constexpr uint32_t kFindIgnoreCase = 0x01;
inline constexpr uint32_t kFindBackwards = 0x08;
inline constexpr uint32_t kFindWrapAround = 0x10;
inline constexpr uint32_t kFindStartInSelection = 0x20;
inline constexpr uint32_t kFindForScript = 0x80;

// The range of the first match of `target` in `range` (the last with kFindBackwards); without a
// match the range collapsed at `range`'s end (at its start when backwards); the null range when
// `range`'s start is null or not connected. An empty target never matches.
PositionRange SearchPlainText(const PositionRange& range, const RefString& target,
                              uint32_t options);
// The flat-tree twin.
FlatPositionRange SearchPlainTextInFlatTree(const FlatPositionRange& range, const RefString& target,
                                            uint32_t options);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_PLAIN_TEXT_SEARCH_H_
