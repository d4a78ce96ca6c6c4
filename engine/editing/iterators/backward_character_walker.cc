#include "engine/editing/iterators/backward_character_walker.h"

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
  if (count <= 0) return;
  at_break_ = false;
  const int32_t rest = walker_.run_length() - run_offset_;
  if (count < rest) {
    run_offset_ += count;
    total_ += count;
    return;
  }
  total_ += rest;
  count -= rest;
  walker_.Advance();
  for (;;) {
    if (walker_.AtEnd()) {
      at_break_ = true;
      run_offset_ = 0;
      return;
    }
    const int32_t length = walker_.run_length();
    if (length == 0) {
      at_break_ = true;
    } else if (count < length) {
      run_offset_ = count;
      total_ += count;
      return;
    } else {
      total_ += length;
      count -= length;
    }
    walker_.Advance();
  }
}

template <typename Walk>
char16_t BasicBackwardCharacterWalker<Walk>::CurrentCharacter() const {
  const int32_t length = walker_.run_length();
  if (walker_.AtEnd() || run_offset_ >= length) return 0;
  return walker_.RunCharacterAt(length - 1 - run_offset_);
}

template <typename Walk>
typename BasicBackwardCharacterWalker<Walk>::PositionType
BasicBackwardCharacterWalker<Walk>::EndPosition() const {
  Node* container = walker_.run_container();
  if (container != nullptr && !walker_.stopped() && walker_.run_length() >= 2) {
    return PositionType::Make(container, walker_.run_end_offset() - run_offset_);
  }
  if (container != nullptr) return PositionType::Make(container, walker_.run_end_offset());
  return PositionType::Make(walker_.start_node(), walker_.start_offset());
}

template class BasicBackwardCharacterWalker<NodeTreeWalk>;
template class BasicBackwardCharacterWalker<FlatTreeWalk>;

}  // namespace engine
