// Sentence units of editing: the sentence start before a caret place, the next sentence start,
// and widening a range to whole sentences. Each is a boundary rule run by a text boundary search
// over the base layer's sentence breaker.
//
//   engine::PositionRange whole = engine::WidenRangeToSentence(range);
//
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_BOUNDARIES_SENTENCE_BOUNDARIES_H_
#define ENGINE_EDITING_BOUNDARIES_SENTENCE_BOUNDARIES_H_

#include <stdint.h>

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position_range.h"

namespace engine {

DisplayPosition SentenceStart(const DisplayPosition& caret);
DisplayPosition NextSentenceCaretPosition(const DisplayPosition& caret);
// The range with its end moved on to the end of its sentence; never moves it back.
PositionRange WidenEndToSentence(const PositionRange& range);
// The range with its start moved back to its sentence's start and its end on to its sentence's
// end; never narrows it.
PositionRange WidenRangeToSentence(const PositionRange& range);

// The boundary rules: the last sentence boundary before the end of the text (backward; 0 when
// there is none), the first after its start and the first after index 0 (forward; 0xFFFFFFFF
// when there is none).
uint32_t SentenceStartRule(const char16_t* characters, uint32_t length, uint32_t offset,
                           bool may_have_more_context, bool* needs_more_context);
uint32_t SentenceEndRule(const char16_t* characters, uint32_t length, uint32_t offset,
                         bool may_have_more_context, bool* needs_more_context);
uint32_t NextSentenceStartRule(const char16_t* characters, uint32_t length, uint32_t offset,
                               bool may_have_more_context, bool* needs_more_context);

}  // namespace engine

#endif  // ENGINE_EDITING_BOUNDARIES_SENTENCE_BOUNDARIES_H_
