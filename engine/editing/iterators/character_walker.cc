/*
 * Keeps a count of characters over a forward walk through text runs and answers for the character
 * the count rests on. Advance moves the run walk and count_ together, and the position, offset and
 * range getters combine the walk's current run with count_.run_offset. The walk goes forwards
 * only, so Subrange counts from wherever the walker stands and leaves it further on.
 */
#include "engine/editing/iterators/character_walker.h"

namespace engine {

CharacterWalker::CharacterWalker(const PositionRange& range, RangeTextWalkerFlags flags)
    : CharacterWalker(range.start, range.end, flags) {}

CharacterWalker::CharacterWalker(const Position& start, const Position& end,
                                 RangeTextWalkerFlags flags)
    : walker_(start, end, flags) {
  SkipEmptyRuns();
}

CharacterWalker::CharacterWalker(const FlatPosition& start, const FlatPosition& end,
                                 RangeTextWalkerFlags flags)
    : walker_(start, end, flags) {
  SkipEmptyRuns();
}

// Without this a new walker could rest on an empty run, where CurrentCharacter gives 0 although
// text follows.
void CharacterWalker::SkipEmptyRuns() {
  while (!walker_.AtEnd() && walker_.length() == 0) walker_.Advance();
}

// When this is false, the getters use the ends of the whole run instead of computing an offset
// inside it.
bool CharacterWalker::InsideLongRun() const {
  return !walker_.AtEnd() && walker_.CurrentContainer() != nullptr && walker_.length() > 1;
}

void CharacterWalker::Advance(int32_t count) {
  // The range text walker ignores advances once it stopped.
  AdvanceOverRuns(
      count, !walker_.flags().Has(kNoBreakAtReplaced), &count_,
      [this] { return walker_.AtEnd(); }, [this] { return walker_.length(); },
      [this] {
        // AdvanceOverRuns leaves the current run before it first asks whether the walk is over, so
        // this can be reached at the end.
        if (!walker_.AtEnd()) walker_.Advance();
      });
}

char16_t CharacterWalker::CurrentCharacter() const {
  if (walker_.AtEnd() || count_.run_offset >= walker_.length()) return 0;
  return walker_.CharacterAt(count_.run_offset);
}

Position CharacterWalker::StartPosition() {
  if (InsideLongRun()) {
    // With a run starting at offset 4 and run_offset 2, this gives 6 and EndPosition gives 7.
    return Position::FromNodeAndOffset(walker_.CurrentContainer(),
                                       walker_.Offset() + count_.run_offset);
  }
  return walker_.StartPosition();
}

Position CharacterWalker::EndPosition() {
  if (InsideLongRun()) {
    return Position::FromNodeAndOffset(walker_.CurrentContainer(),
                                       walker_.Offset() + count_.run_offset + 1);
  }
  return walker_.EndPosition();
}

int32_t CharacterWalker::StartOffsetInContainer() {
  if (InsideLongRun()) return walker_.Offset() + count_.run_offset;
  // With no container there is no node to count in, so start and end both report the walk's own
  // offset.
  if (walker_.CurrentContainer() == nullptr) return walker_.Offset();
  return walker_.StartPosition().OffsetInContainer();
}

int32_t CharacterWalker::EndOffsetInContainer() {
  if (InsideLongRun()) return walker_.Offset() + count_.run_offset + 1;
  if (walker_.CurrentContainer() == nullptr) return walker_.Offset();
  return walker_.EndPosition().OffsetInContainer();
}

PositionRange CharacterWalker::CurrentCharacterRange() {
  std::pair<Position, Position> range = walker_.CurrentRange();
  if (!InsideLongRun()) return PositionRange::Make(range.first, range.second);
  // The run's start is turned into a container and an offset first, so that run_offset can be
  // added to it.
  const Position start = range.first.ToParentAnchored();
  Node* container = start.ContainerNode();
  const int32_t offset = start.OffsetInContainer() + count_.run_offset;
  return PositionRange::Make(Position::Make(container, offset),
                             Position::Make(container, offset + 1));
}

PositionRange CharacterWalker::Subrange(int32_t start_count, int32_t length) {
  Advance(start_count);
  const Position start = StartPosition();
  if (length <= 0) return PositionRange::Collapsed(start);
  // Stops on the last character, not past it: for start_count 2 and length 3 a new walker goes to
  // index 2, then 4, and the end is read just after index 4. A full step of 3 could enter the next
  // run and put the end there.
  if (length - 1 > 0) Advance(length - 1);
  return PositionRange::Make(start, EndPosition());
}

PositionRange CharacterSubrangeOfRange(const PositionRange& range, int32_t start_count,
                                       int32_t length) {
  CharacterWalker walker(range, RangeTextWalkerFlags(RangeTextWalkerFlags::kObjectReplacement));
  return walker.Subrange(start_count, length);
}

}  // namespace engine
