/*
 * Neighbour moves go through the same stages: find the next distinct caret candidate, make it
 * canonical as a display position, then apply the editing boundary rule relative to where the
 * caret stood. Backward and on-screen moves also reject candidates at the edge of the tree before
 * making them canonical. Whitespace skipping is separate: it limits a character walk to the rest
 * of the enclosing block and moves a running position past each blank.
 */
#include "engine/editing/boundaries/caret_places.h"

#include <unicode/uchar.h>

#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/boundaries/editing_region_adjustments.h"
#include "engine/editing/iterators/bidi_caret_steps.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/character_walker.h"
#include "engine/editing/iterators/editable_region_clamps.h"
#include "engine/editing/positions/element_kinds.h"

namespace engine {

namespace {

constexpr int32_t kLeftToRight = 1;
constexpr char16_t kNoBreakSpace = 0x00A0;

// Tab to carriage return and space, and beyond ASCII the characters of the white-space bidi
// class.
bool IsSpaceOrNewline(char16_t c) {
  // The ASCII range is decided by value and the rest by bidi class. U+00A0 has the class of a
  // common separator, not white space, so this answers false for it and callers that want it must
  // test for it themselves.
  if (c <= 0x7F) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  return u_charDirection(c) == U_WHITE_SPACE_NEUTRAL;
}

// Parentage is taken from the flat tree, so a shadow root, which has no DOM parent, is not judged
// by the rule that IsAtStartOfTree uses.
bool IsAtStartOfFlatTree(const FlatPosition& position) {
  const Node* anchor = position.AnchorNode();
  return anchor != nullptr && FlatTreeParent(anchor) == nullptr && position.StoredOffset() == 0;
}

Position LeftCandidate(const DisplayPosition& caret) {
  return LeftDistinctCaretCandidate(caret.position(), caret.affinity());
}
Position RightCandidate(const DisplayPosition& caret) {
  return RightDistinctCaretCandidate(caret.position(), caret.affinity());
}

// Shared by the left and right moves; `candidate` supplies the visual neighbour, and `toward_left`
// only helps choose the clamp.
template <typename Candidate>
DisplayPosition CaretPlaceOnScreen(const DisplayPosition& caret, Candidate candidate,
                                   bool toward_left) {
  const Position found = candidate(caret);
  if (found.IsNull() || IsAtStartOfTree(found) || IsAtEndOfTree(found)) return DisplayPosition();
  const DisplayPosition place = MakeDisplayPosition({found, Affinity::kDownstream});
  const bool left_to_right = EnclosingBlockDirection(place.position()) == kLeftToRight;
  // Equal flags mean the move goes backward in document order: left in a left-to-right block
  // (true, true) or right in a right-to-left one (false, false). The other two pairings go forward
  // and take the clamp after. The direction is that of the block reached, not of the block left.
  if (left_to_right == toward_left) {
    return MakeDisplayPosition(ClampToEditableRegionBefore(place.ToPositionWithAffinity(),
                                                           caret.position()));
  }
  return ClampToEditableRegionAfter(place, caret.position());
}

}  // namespace

bool IsAtStartOfTree(const Position& position) {
  const Node* anchor = position.AnchorNode();
  return anchor != nullptr && anchor->parentNode() == nullptr && position.StoredOffset() == 0;
}

bool IsAtEndOfTree(const Position& position) {
  const Node* anchor = position.AnchorNode();
  return anchor != nullptr && anchor->parentNode() == nullptr &&
         position.StoredOffset() >= anchor->MaxEditingOffset();
}

DisplayPosition NextCaretPlace(const DisplayPosition& caret, BoundaryCrossing rule) {
  // The caret's affinity is carried over to the new place here, whereas the backward moves use
  // downstream.
  const DisplayPosition next =
      MakeDisplayPosition({NextDistinctCaretCandidate(caret.position()), caret.affinity()});
  switch (rule) {
    case BoundaryCrossing::StopAfter:
      return next;
    case BoundaryCrossing::SkipOver:
      return AvoidCrossingEditingBoundariesForward(next, caret.position());
    default:
      return ClampToEditableRegionAfter(next, caret.position());
  }
}

DisplayPosition PreviousCaretPlace(const DisplayPosition& caret, BoundaryCrossing rule) {
  const Position previous = PreviousDistinctCaretCandidate(caret.position());
  // Checked on the raw candidate, before it is made canonical, since that step could move it off
  // the root's edge and hide that the tree has run out.
  if (previous.IsNull() || IsAtStartOfTree(previous)) return DisplayPosition();
  const DisplayPosition place = MakeDisplayPosition({previous, Affinity::kDownstream});
  // Distinct candidates can still share one canonical place. Without this check a caller looping
  // until null could be handed the same place again and again.
  if (Position::Equals(place.position(), caret.position())) return DisplayPosition();
  switch (rule) {
    case BoundaryCrossing::StopAfter:
      return place;
    case BoundaryCrossing::SkipOver:
      return AvoidCrossingEditingBoundariesBackward(place, caret.position());
    default:
      return MakeDisplayPosition(
          ClampToEditableRegionBefore(place.ToPositionWithAffinity(), caret.position()));
  }
}

// Takes no crossing rule: the place found is returned without a clamp or boundary avoidance, so it
// may lie in content of other editability.
FlatDisplayPosition PreviousCaretPlaceInFlatTree(const FlatDisplayPosition& caret) {
  const FlatPosition previous = PreviousDistinctCaretCandidate(caret.position());
  if (previous.IsNull() || IsAtStartOfFlatTree(previous)) return FlatDisplayPosition();
  const FlatDisplayPosition place =
      MakeDisplayPositionInFlatTree({previous, Affinity::kDownstream});
  if (FlatPosition::Equals(place.position(), caret.position())) return FlatDisplayPosition();
  return place;
}

DisplayPosition CaretPlaceToLeft(const DisplayPosition& caret) {
  return CaretPlaceOnScreen(caret, &LeftCandidate, /*toward_left=*/true);
}

DisplayPosition CaretPlaceToRight(const DisplayPosition& caret) {
  return CaretPlaceOnScreen(caret, &RightCandidate, /*toward_left=*/false);
}

namespace {

// Walks the characters from `start` to `end` and answers the place after the last space, tab or
// no-break space before a newline or another character (`start` when there is none).
template <typename Pos, typename Convert>
Pos PlaceAfterWhitespace(const Pos& start, const Pos& end, Convert convert) {
  CharacterWalker walker(start, end,
                         RangeTextWalkerFlags(RangeTextWalkerFlags::kBetweenVisiblePositions));
  Pos runner = start;
  for (; !walker.AtEnd(); walker.Advance(1)) {
    const char16_t c = walker.CurrentCharacter();
    // Newline needs its own test first because IsSpaceOrNewline accepts it too. For a space,
    // U+00A0 and then "b", the first two advance the runner and "b" returns the place after
    // U+00A0; for a space and then a newline, the place before the newline is returned.
    if (c == u'\n' || (!IsSpaceOrNewline(c) && c != kNoBreakSpace)) return runner;
    // Taking the end of the character just passed keeps the runner behind the blanks; `convert`
    // turns it into the position type of the tree the caller works in.
    runner = convert(walker.EndPosition());
  }
  return runner;
}

}  // namespace

Position SkipWhitespace(const Position& position) {
  const PositionRange block_rest = RangeToEndOfEnclosingBlock(PositionRange::Collapsed(position));
  // Without a block to bound the walk nothing is skipped, and the caller gets its own position
  // back instead of null.
  if (block_rest.start.IsNull()) return position;
  return PlaceAfterWhitespace(block_rest.start, block_rest.end,
                              [](const Position& place) { return place; });
}

FlatPosition SkipWhitespaceInFlatTree(const FlatPosition& position) {
  const FlatPositionRange block_rest = RangeToEndOfEnclosingBlockInFlatTree({position, position});
  if (block_rest.start.IsNull()) return position;
  return PlaceAfterWhitespace(block_rest.start, block_rest.end, &ToFlatPosition);
}

}  // namespace engine
