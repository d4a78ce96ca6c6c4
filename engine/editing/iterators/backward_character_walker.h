// BackwardCharacterWalker: counts characters backwards over the runs of a backward text walk, so
// that editing can find the place n characters before a position.
//
//   auto walker = engine::BackwardCharacterWalker::Construct(start, caret, 0);
//   walker.Advance(3);
//   engine::Position three_back = walker.EndPosition();
//
// Characters of a run are counted from its end. Construction skips nothing: callers that want
// the first character skip empty runs themselves. FlatTreeBackwardCharacterWalker walks the flat
// tree. Same constraints as the backward text walker: layout up to date, no changes while it
// lives. Main thread.
#ifndef ENGINE_EDITING_ITERATORS_BACKWARD_CHARACTER_WALKER_H_
#define ENGINE_EDITING_ITERATORS_BACKWARD_CHARACTER_WALKER_H_

#include <stdint.h>

#include "engine/editing/iterators/backward_text_walker.h"
#include "engine/editing/iterators/character_counting.h"

namespace engine {

template <typename Walk>
class BasicBackwardCharacterWalker {
 public:
  using PositionType = typename Walk::PositionType;

  static BasicBackwardCharacterWalker Construct(const PositionType& start, const PositionType& end,
                                                uint16_t behaviour_flags);

  // Moves `count` characters back; beyond the start the walker ends with at break set.
  void Advance(int32_t count);
  // Moves past the runs without text at the walk's current place.
  void SkipEmptyRuns() {
    while (!walker_.AtEnd() && walker_.run_length() == 0) walker_.Advance();
  }
  bool AtEnd() const { return walker_.AtEnd(); }
  // Characters passed since the end of the walk.
  int32_t total() const { return count_.total; }
  int32_t run_offset() const { return count_.run_offset; }
  // Whether the last advance crossed an empty run or the walk's end.
  bool at_break() const { return count_.at_break; }
  // The current character (0 at the end).
  char16_t CurrentCharacter() const;
  // The place after the current character in document order.
  PositionType EndPosition() const;
  const BasicBackwardTextWalker<Walk>& text_walker() const { return walker_; }

 private:
  CharacterCount count_;
  BasicBackwardTextWalker<Walk> walker_;
};

using BackwardCharacterWalker = BasicBackwardCharacterWalker<NodeTreeWalk>;
using FlatTreeBackwardCharacterWalker = BasicBackwardCharacterWalker<FlatTreeWalk>;

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_BACKWARD_CHARACTER_WALKER_H_
