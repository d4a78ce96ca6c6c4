// Word units of editing: the start and end of the word around a caret place, and the previous
// and next word positions of word-wise caret movement and word deletion. Each is a boundary rule
// run by a text boundary search; the word segmentation is the base layer's word breaker.
//
//   engine::Position start = engine::WordStart(caret, engine::WordSide::After);
//   engine::DisplayPosition next = engine::NextWordCaretPosition(caret);
//
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_BOUNDARIES_WORD_BOUNDARIES_H_
#define ENGINE_EDITING_BOUNDARIES_WORD_BOUNDARIES_H_

#include <stdint.h>

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

// Which word to take when the place lies exactly between two: the one after or the one before.
enum class WordSide : int32_t { After = 0, Before = 1 };

// The start / end of the word around the caret (not canonicalised).
Position WordStart(const DisplayPosition& caret, WordSide side);
Position WordEnd(const DisplayPosition& caret, WordSide side);
// The same over the flat tree.
FlatPosition WordStartInFlatTree(const FlatDisplayPosition& caret, WordSide side);
FlatPosition WordEndInFlatTree(const FlatDisplayPosition& caret, WordSide side);

// Word-wise caret movement, kept inside the caret's editable region (null outside it).
DisplayPosition PreviousWordCaretPosition(const DisplayPosition& caret);
DisplayPosition NextWordCaretPosition(const DisplayPosition& caret);

// The boundary rules (see TextBoundaryCallback). The start rules run backwards, the end and
// next-word rules forwards. While everything on the search's side of the offset is
// Complex_Context text they ask for more context.
uint32_t WordStartRule(const char16_t* characters, uint32_t length, uint32_t offset,
                       bool may_have_more_context, bool* needs_more_context);
uint32_t WordEndRule(const char16_t* characters, uint32_t length, uint32_t offset,
                     bool may_have_more_context, bool* needs_more_context);
uint32_t PreviousWordStartRule(const char16_t* characters, uint32_t length, uint32_t offset,
                               bool may_have_more_context, bool* needs_more_context);
uint32_t NextWordStartRule(const char16_t* characters, uint32_t length, uint32_t offset,
                           bool may_have_more_context, bool* needs_more_context);

}  // namespace engine

#endif  // ENGINE_EDITING_BOUNDARIES_WORD_BOUNDARIES_H_
