// The searches that word and sentence units run: they read the rendered text around a position
// chunk by chunk into a buffer, ask a boundary rule where the boundary lies in what was read, and
// turn the answer back into a position. They stay inside the part of the tree that shares the
// position's editability, show masked (text-security) text as runs of 'x', and give
// Complex_Context scripts (Thai and its neighbours) the surrounding run their word breaks need.
//
//   uint32_t Rule(const char16_t* chars, uint32_t length, uint32_t offset, bool may_have_more,
//                 bool* needs_more);
//   engine::Position start = engine::FindTextBoundaryBackward(caret, &Rule);
//
// Backward rules answer 0 for "no boundary in this text yet"; forward rules answer `length`.
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_BOUNDARIES_TEXT_BOUNDARY_SEARCH_H_
#define ENGINE_EDITING_BOUNDARIES_TEXT_BOUNDARY_SEARCH_H_

#include <stdint.h>

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Node;

// A boundary rule: `characters` and `length` are all the text read so far in reading order;
// `offset` is where the starting position lies in it (backward) or where to look onward from
// (forward). The rule sets `needs_more_context` when it cannot decide without more text in the
// search's direction and clears it whenever it decides; `may_have_more_context` is false on the
// last, forced call.
using TextBoundaryCallback = uint32_t (*)(const char16_t* characters, uint32_t length,
                                          uint32_t offset, bool may_have_more_context,
                                          bool* needs_more_context);

// The nearest boundary before `position` as `rule` places it; the start of the region with the
// same editability when the rule finds none; null when the position has no document element
// above it.
Position FindTextBoundaryBackward(const Position& position, TextBoundaryCallback rule);
// The nearest boundary after `position`; the end of the walked text when the rule finds none.
Position FindTextBoundaryForward(const Position& position, TextBoundaryCallback rule);
// The same over the flat tree (shadow content in place of its host's children).
FlatPosition FindTextBoundaryBackwardInFlatTree(const FlatPosition& position,
                                                TextBoundaryCallback rule);
FlatPosition FindTextBoundaryForwardInFlatTree(const FlatPosition& position,
                                               TextBoundaryCallback rule);

// The code point just after / before a caret place (0 for none): the character of the text node
// the place lies in or just before.
char32_t CodePointAfter(const Position& position);
char32_t CodePointBefore(const Position& position);
char32_t CodePointAfterInFlatTree(const FlatPosition& position);
char32_t CodePointBeforeInFlatTree(const FlatPosition& position);

// Whether the place is the first of its flat tree: its anchor has no flat-tree parent and the
// offset is 0.
bool IsAtStartOfFlatTree(const FlatPosition& position);

// Whether the text of `node` is drawn masked (a non-zero text-security in its box's style).
bool IsMaskedTextNode(const Node* node);

// How many units to take when `wanted` units are cut from the end of `count` units at
// `characters` (a backward slice): one more when the cut would fall between the halves of a
// surrogate pair. Never more than `count`.
uint32_t BackwardSliceLength(const char16_t* characters, uint32_t count, uint32_t wanted);
// The index of the last code point of `length` units (the lead unit of a closing surrogate
// pair); 0 for empty text.
uint32_t LastCodePointIndex(const char16_t* characters, uint32_t length);

}  // namespace engine

#endif  // ENGINE_EDITING_BOUNDARIES_TEXT_BOUNDARY_SEARCH_H_
