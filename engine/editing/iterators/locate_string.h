// LocateString: the match of a target text inside a search range as a live Range. A text match
// may begin in one tree scope and end in another (across a shadow tree's boundary), which a Range
// cannot hold; such a match is skipped and the search goes on past it until a match fits or none
// is left.
//
//   engine::Range* match = engine::LocateString(PositionRange::OfNodeContents(body), target, 0);
//   if (match != nullptr) ...                     // registered with the match's document
//
// The flat-tree form finds matches in the flat tree's text and answers the DOM-tree Range of
// them. Options are FindTextInRange's (plain_text_search.h); kFindBackwards finds the last match.
// Style and layout up to date; main thread.

#ifndef ENGINE_EDITING_ITERATORS_LOCATE_STRING_H_
#define ENGINE_EDITING_ITERATORS_LOCATE_STRING_H_

#include <stdint.h>

#include "engine/editing/positions/position_range.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Range;

// The first match (the last one backwards) that a Range can hold, or null.
Range* LocateString(const PositionRange& search_range, const RefString& target, uint32_t options);
Range* LocateStringInFlatTree(const FlatPositionRange& search_range, const RefString& target,
                              uint32_t options);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_LOCATE_STRING_H_
