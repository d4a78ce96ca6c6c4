/*
 * Turns a backward text walk into a character count. Advance() lets the shared counting code step
 * the walk and update count_, whose run offset CurrentCharacter() and EndPosition() then read from
 * the run's end towards its front.
 */
#include "engine/editing/iterators/backward_character_walker.h"

#include "engine/editing/iterators/character_counting.h"

namespace engine {

template <typename Walk>
BasicBackwardCharacterWalker<Walk> BasicBackwardCharacterWalker<Walk>::Construct(
    const PositionType& start, const PositionType& end, uint16_t behaviour_flags) {
  BasicBackwardCharacterWalker walker;
  walker.walker_ = BasicBackwardTextWalker<Walk>::Construct(start, end, behaviour_flags);
  return walker;
}

template <typename Walk>
void BasicBackwardCharacterWalker<Walk>::Advance(int32_t count) {
  AdvanceOverRuns(
      count, /*break_at_empty=*/true, &count_, [this] { return walker_.AtEnd(); },
      [this] { return walker_.run_length(); }, [this] { walker_.Advance(); });
}

template <typename Walk>
char16_t BasicBackwardCharacterWalker<Walk>::CurrentCharacter() const {
  const int32_t length = walker_.run_length();
  if (walker_.AtEnd() || count_.run_offset >= length) return 0;
  // Run text is indexed from its front: in "abc", offset 0 reads index 2, 'c', and offset 2 reads
  // index 0, 'a'.
  return walker_.RunCharacterAt(length - 1 - count_.run_offset);
}

template <typename Walk>
typename BasicBackwardCharacterWalker<Walk>::PositionType
BasicBackwardCharacterWalker<Walk>::EndPosition() const {
  Node* container = walker_.run_container();
  // A one-character run may stand for a newline whose start and end offsets are equal, so the
  // offset is subtracted only in longer runs.
  if (container != nullptr && !walker_.stopped() && walker_.run_length() >= 2) {
    return PositionType::Make(container, walker_.run_end_offset() - count_.run_offset);
  }
  if (container != nullptr) return PositionType::Make(container, walker_.run_end_offset());
  return PositionType::Make(walker_.start_node(), walker_.start_offset());
}

template class BasicBackwardCharacterWalker<NodeTreeWalk>;
template class BasicBackwardCharacterWalker<FlatTreeWalk>;

}  // namespace engine
