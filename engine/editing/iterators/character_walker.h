// CharacterWalker: counts characters forwards over the runs of a range text walk, so that
// editing can name the range of characters 10 to 14 of a selection's text or the place after the
// n-th character; CharacterSubrangeOfRange is that question asked once.
//
//   engine::CharacterWalker walker(range, engine::RangeTextWalkerFlags());
//   walker.Advance(3);
//   engine::Position fourth = walker.StartPosition();
//
//   engine::PositionRange middle = engine::CharacterSubrangeOfRange(range, 2, 3);  // chars 2-4
//
// Construction skips the empty runs at the start. A flat-tree walker is made from flat
// positions and is otherwise the same. Layout up to date, no changes while it lives. Main thread.
#ifndef ENGINE_EDITING_ITERATORS_CHARACTER_WALKER_H_
#define ENGINE_EDITING_ITERATORS_CHARACTER_WALKER_H_

#include <stdint.h>

#include "engine/editing/iterators/character_counting.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"

namespace engine {

class CharacterWalker {
 public:
  // The flag a caller passes so that an empty run (a replaced element that gives no text) does
  // not count as a break.
  static constexpr uint16_t kNoBreakAtReplaced = RangeTextWalkerFlags::kCarried;

  CharacterWalker(const PositionRange& range, RangeTextWalkerFlags flags);
  CharacterWalker(const Position& start, const Position& end, RangeTextWalkerFlags flags);
  CharacterWalker(const FlatPosition& start, const FlatPosition& end, RangeTextWalkerFlags flags);
  CharacterWalker(const CharacterWalker&) = delete;
  CharacterWalker& operator=(const CharacterWalker&) = delete;

  bool AtEnd() const { return walker_.AtEnd(); }
  // Moves `count` characters on; runs are left when they are used up. Beyond the end the walker
  // is at its end with at break set.
  void Advance(int32_t count);
  int32_t total() const { return count_.total; }
  int32_t run_offset() const { return count_.run_offset; }
  bool at_break() const { return count_.at_break; }
  // The current character (0 at the end).
  char16_t CurrentCharacter() const;

  // The places before and after the current character.
  Position StartPosition();
  Position EndPosition();
  int32_t StartOffsetInContainer();
  int32_t EndOffsetInContainer();
  // The current character's range: one character inside a longer run, else the run's range.
  PositionRange CurrentCharacterRange();
  // The range of `length` characters from `start_count` characters on (collapsed for length 0).
  PositionRange Subrange(int32_t start_count, int32_t length);

  RangeTextWalker& text_walker() { return walker_; }

 private:
  void SkipEmptyRuns();
  // Whether the current character lies inside a run of more than one character.
  bool InsideLongRun() const;

  CharacterCount count_;
  RangeTextWalker walker_;
};

// The range of `length` characters of `range`'s text from character `start_count` on, counted
// with replaced elements as U+FFFC.
PositionRange CharacterSubrangeOfRange(const PositionRange& range, int32_t start_count,
                                       int32_t length);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_CHARACTER_WALKER_H_
