// Searches, place by place, for the nearest position where the caret can stand after or before a
// position, and for the nearest one that shows the caret somewhere else.
//
//   engine::Position next = engine::NextCaretCandidate(caret);   // null past the last one
//
// They read layout as the last layout left it (callers update it first). Main thread.

#ifndef ENGINE_EDITING_ITERATORS_CARET_CANDIDATE_SEARCHES_H_
#define ENGINE_EDITING_ITERATORS_CARET_CANDIDATE_SEARCHES_H_

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

Position NextCaretCandidate(const Position& position);
Position PreviousCaretCandidate(const Position& position);
// The nearest candidate whose forward equivalent differs from that of `position`.
Position NextDistinctCaretCandidate(const Position& position);
Position PreviousDistinctCaretCandidate(const Position& position);
// The same over the flat tree, through shadow trees and slotted content.
FlatPosition NextCaretCandidate(const FlatPosition& position);
FlatPosition PreviousCaretCandidate(const FlatPosition& position);
FlatPosition NextDistinctCaretCandidate(const FlatPosition& position);
FlatPosition PreviousDistinctCaretCandidate(const FlatPosition& position);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_CARET_CANDIDATE_SEARCHES_H_
