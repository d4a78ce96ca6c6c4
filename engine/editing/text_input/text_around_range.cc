#include "engine/editing/text_input/text_around_range.h"

#include <stdint.h>

#include <algorithm>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/iterators/backward_character_walker.h"
#include "engine/editing/iterators/character_walker.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"

namespace engine {

namespace {

// Both walks stop at the first form control: a field's value is not text around the range.
constexpr uint16_t kAroundWalkFlags = RangeTextWalkerFlags::kStopAtFormControl;
// The offsets count replaced elements as one character, as the extracted text shows them.
constexpr uint16_t kOffsetCountFlags =
    RangeTextWalkerFlags::kStopBoxesAtRangeEnd | RangeTextWalkerFlags::kObjectReplacement;

}  // namespace

void TextAroundRange::Compute(Range* range, uint32_t max_length) {
  SetRange(nullptr);
  start_offset_ = 0;
  end_offset_ = 0;
  if (range == nullptr) return;
  const PositionRange given = PositionRange::FromRange(range);
  const Position start = given.start;
  const Position end = given.end;
  const uint32_t half = max_length / 2;
  // 1.
  Document* document = start.AnchorNode() != nullptr ? start.AnchorNode()->document() : nullptr;
  Element* root = document != nullptr ? document->documentElement() : nullptr;
  if (root == nullptr) return;
  // 2. Forward from the range's end.
  Position forward_end = end;
  {
    const Position last = Position::LastInNode(root).ToParentAnchored();
    CharacterWalker forward(end, last, RangeTextWalkerFlags(kAroundWalkFlags));
    if (!forward.AtEnd()) {
      forward.Advance(static_cast<int32_t>(std::min<uint32_t>(max_length - half, INT32_MAX)));
      forward_end = forward.StartPosition();
    }
  }
  // 3. No text after the range: the forward part stays empty, so that a caret at the end of the
  // text still learns what precedes it.
  if (forward_end.IsNull() ||
      PlainTextOfRange(PositionRange::Make(end, forward_end), RangeTextWalkerFlags()).IsEmpty()) {
    forward_end = end;
  }
  // 4. Backward from the range's start.
  Position backward_start;
  {
    const Position first = Position::FirstInNode(root).ToParentAnchored();
    BackwardCharacterWalker backward =
        BackwardCharacterWalker::Construct(first, start, kAroundWalkFlags);
    backward.SkipEmptyRuns();
    if (!backward.AtEnd())
      backward.Advance(static_cast<int32_t>(std::min<uint32_t>(half, INT32_MAX)));
    backward_start = backward.EndPosition();
  }
  if (backward_start.IsNull()) backward_start = start;
  // No text around the range and none inside it: nothing to hand over.
  if (PlainTextOfRange(PositionRange::Make(backward_start, forward_end), RangeTextWalkerFlags())
          .IsEmpty()) {
    return;
  }
  // 5.
  const RangeTextWalkerFlags count_flags(kOffsetCountFlags);
  start_offset_ = CountCharactersBetween(backward_start, start, count_flags);
  end_offset_ = CountCharactersBetween(backward_start, end, count_flags);
  // 6.
  SetRange(PositionRange::Make(backward_start, forward_end).ToRange());
}

RefString TextAroundRange::Content() const {
  if (range_ == nullptr) return RefString();
  return PlainTextOfRange(PositionRange::FromRange(range_), RangeTextWalkerFlags());
}

void TextAroundRange::SetRange(Range* range) {
  range_ = range;
  keep_alive_ = range;
}

}  // namespace engine
