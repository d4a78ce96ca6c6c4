/*
 * Finds word boundaries in two layers. Four rules work on a buffer of UTF-16 units and return an
 * offset into it, or set `needs_more_context` when a Complex_Context run reaches the buffer's edge
 * and may go on beyond it. The caret functions choose a starting position and hand it, with one of
 * the rules, to a backward or forward boundary search. WordStart and WordEnd share their logic
 * between the node tree and the flat tree through a template parameter, while the two caret moves
 * work on the node tree and also clamp what they find to the editable region.
 */
#include "engine/editing/boundaries/word_boundaries.h"

#include <unicode/utf16.h>

#include "base/trace/trace_scope.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/boundaries/text_boundary_search.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "runtime_base/text/text_segment_breakers.h"

namespace engine {

namespace {


// A backward rule cannot decide while all the text before the offset is Complex_Context.
bool NeedsContextBefore(const char16_t* characters, uint32_t offset, bool may_have_more) {
  // A tail start of 0 means the run ending at `offset` fills everything before it, so its real
  // beginning may lie in earlier text. When no more text can come this is false, and the rule
  // decides with what it has.
  return may_have_more &&
         runtime_base::WordContextTailStart(characters, static_cast<int32_t>(offset)) == 0;
}

// A forward rule cannot decide while all the text from the offset on is Complex_Context.
bool NeedsContextAfter(const char16_t* characters, uint32_t length, uint32_t offset,
                       bool may_have_more) {
  // The range test has to come before the subtraction: with length 3 and offset 5 the unsigned
  // difference would wrap round.
  if (!may_have_more || offset > length) return false;
  const int32_t rest = static_cast<int32_t>(length - offset);
  return runtime_base::WordContextLeadLength(characters + offset, rest) == rest;
}

}  // namespace

uint32_t WordStartRule(const char16_t* characters, uint32_t length, uint32_t offset,
                       bool may_have_more_context, bool* needs_more_context) {
  KILN_TRACE_SCOPE("kiln.editing", "WordStartRule");
  if (NeedsContextBefore(characters, offset, may_have_more_context)) {
    *needs_more_context = true;
    // Not a boundary that was found: with the flag set, 0 is only the edge of the buffer the
    // search was heading for.
    return 0;
  }
  *needs_more_context = false;
  // Nothing before the place: no boundary in this text.
  if (offset == 0) return 0;
  // The unit before the offset picks the word. In "ab cd", offset 5 looks at index 4 and gives 3,
  // the start of "cd"; offset 3 looks at the space and gives 2. The offset is at least 1 here, so
  // the subtraction cannot wrap.
  uint32_t index = offset - 1;
  // When that unit is the second half of a surrogate pair, step to the first half so that the
  // breaker is asked about a whole character.
  if (index > 0 && U16_IS_TRAIL(characters[index]) && U16_IS_LEAD(characters[index - 1])) {
    --index;
  }
  return static_cast<uint32_t>(runtime_base::WordSpanAround(characters,
                                                            static_cast<int32_t>(length),
                                                            static_cast<int32_t>(index))
                                   .start);
}

uint32_t WordEndRule(const char16_t* characters, uint32_t length, uint32_t offset,
                     bool may_have_more_context, bool* needs_more_context) {
  if (NeedsContextAfter(characters, length, offset, may_have_more_context)) {
    *needs_more_context = true;
    // The forward counterpart of returning 0: the far edge of the buffer, to be read together with
    // the flag.
    return length;
  }
  *needs_more_context = false;
  return static_cast<uint32_t>(runtime_base::WordEndAfter(
      characters, static_cast<int32_t>(length), static_cast<int32_t>(offset)));
}

uint32_t PreviousWordStartRule(const char16_t* characters, uint32_t length, uint32_t offset,
                               bool may_have_more_context, bool* needs_more_context) {
  if (NeedsContextBefore(characters, offset, may_have_more_context)) {
    *needs_more_context = true;
    return 0;
  }
  *needs_more_context = false;
  // The last argument is the direction: false looks for a word start before the offset, true, as
  // in NextWordStartRule, for one after it.
  return static_cast<uint32_t>(runtime_base::AdjacentWordStart(
      characters, static_cast<int32_t>(length), static_cast<int32_t>(offset), false));
}

uint32_t NextWordStartRule(const char16_t* characters, uint32_t length, uint32_t offset,
                           bool may_have_more_context, bool* needs_more_context) {
  if (NeedsContextAfter(characters, length, offset, may_have_more_context)) {
    *needs_more_context = true;
    return length;
  }
  *needs_more_context = false;
  return static_cast<uint32_t>(runtime_base::AdjacentWordStart(
      characters, static_cast<int32_t>(length), static_cast<int32_t>(offset), true));
}

namespace {

// The node-tree and flat-tree forms of the steps WordStart and WordEnd take.
struct DomWordSteps {
  using PositionType = Position;
  using DisplayType = DisplayPosition;
  static bool IsParagraphStartAt(const DisplayPosition& caret) {
    return IsParagraphStart(caret, BoundaryCrossing::Never);
  }
  static bool IsParagraphEndAt(const DisplayPosition& caret) {
    return IsParagraphEnd(caret, BoundaryCrossing::Never);
  }
  static DisplayPosition Display(const Position& position, Affinity affinity) {
    return MakeDisplayPosition(PositionWithAffinity{position, affinity});
  }
  static bool AtStartOfTree(const Position& position) { return IsAtStartOfTree(position); }
  static Position Backward(const Position& position, TextBoundaryCallback rule) {
    return FindTextBoundaryBackward(position, rule);
  }
  static Position Forward(const Position& position, TextBoundaryCallback rule) {
    return FindTextBoundaryForward(position, rule);
  }
};

struct FlatWordSteps {
  using PositionType = FlatPosition;
  using DisplayType = FlatDisplayPosition;
  static bool IsParagraphStartAt(const FlatDisplayPosition& caret) {
    return IsParagraphStartInFlatTree(caret, BoundaryCrossing::Never);
  }
  static bool IsParagraphEndAt(const FlatDisplayPosition& caret) {
    return IsParagraphEndInFlatTree(caret, BoundaryCrossing::Never);
  }
  static FlatDisplayPosition Display(const FlatPosition& position, Affinity affinity) {
    return MakeDisplayPositionInFlatTree(FlatPositionWithAffinity{position, affinity});
  }
  static bool AtStartOfTree(const FlatPosition& position) {
    return IsAtStartOfFlatTree(position);
  }
  static FlatPosition Backward(const FlatPosition& position, TextBoundaryCallback rule) {
    return FindTextBoundaryBackwardInFlatTree(position, rule);
  }
  static FlatPosition Forward(const FlatPosition& position, TextBoundaryCallback rule) {
    return FindTextBoundaryForwardInFlatTree(position, rule);
  }
};

// WordStartRule judges by the character before its offset, so for `After` the search starts one
// caret place further on. With the caret at 3 in "ab cd", `After` searches back from 4 and gives
// 3, while `Before` searches from 3 and gives 2, the start of the space.
template <typename Steps>
typename Steps::PositionType WordStartIn(const typename Steps::DisplayType& caret,
                                         WordSide side) {
  typename Steps::PositionType start = caret.position();
  if (side == WordSide::After) {
    // One place further on would already be in the next paragraph, so the caret's own position is
    // the answer.
    if (Steps::IsParagraphEndAt(caret)) return caret.position();
    const auto next =
        Steps::Display(NextDistinctCaretCandidate(caret.position()), caret.affinity());
    if (next.IsNull()) return caret.position();
    start = next.position();
  }
  return Steps::Backward(start, &WordStartRule);
}

// The mirror of WordStartIn: WordEndRule looks forward, so here it is `Before` that first steps
// one caret place back. With the caret at 2 in "ab cd", the search then runs from 1, inside "ab",
// instead of from the space.
template <typename Steps>
typename Steps::PositionType WordEndIn(const typename Steps::DisplayType& caret, WordSide side) {
  using P = typename Steps::PositionType;
  P start = caret.position();
  if (side == WordSide::Before) {
    if (Steps::IsParagraphStartAt(caret)) return caret.position();
    const P previous = PreviousDistinctCaretCandidate(caret.position());
    // Without a usable earlier place there is no word before the caret to measure.
    if (previous.IsNull() || Steps::AtStartOfTree(previous)) return caret.position();
    const auto place = Steps::Display(previous, Affinity::kDownstream);
    // The earlier candidate can resolve to the very place the caret is at. Searching forward from
    // there would find the end of the following word, so the caret stays.
    if (place.IsNull() || P::Equals(place.position(), caret.position())) return caret.position();
    start = place.position();
  } else if (Steps::IsParagraphEndAt(caret)) {
    return caret.position();
  }
  return Steps::Forward(start, &WordEndRule);
}

}  // namespace

Position WordStart(const DisplayPosition& caret, WordSide side) {
  return WordStartIn<DomWordSteps>(caret, side);
}
FlatPosition WordStartInFlatTree(const FlatDisplayPosition& caret, WordSide side) {
  return WordStartIn<FlatWordSteps>(caret, side);
}
Position WordEnd(const DisplayPosition& caret, WordSide side) {
  return WordEndIn<DomWordSteps>(caret, side);
}
FlatPosition WordEndInFlatTree(const FlatDisplayPosition& caret, WordSide side) {
  return WordEndIn<FlatWordSteps>(caret, side);
}

DisplayPosition PreviousWordCaretPosition(const DisplayPosition& caret) {
  // The search starts from the caret itself, with no `WordSide` step, because the rule already
  // looks for a word start on the far side of it.
  Position found = FindTextBoundaryBackward(caret.position(), &PreviousWordStartRule);
  DisplayPosition place = MakeDisplayPosition(PositionWithAffinity{found, Affinity::kDownstream});
  // The caret's original position, not the found one, tells the clamp which editable region
  // applies. The clamped result is made into a display position again, since it may differ from
  // `place`.
  return MakeDisplayPosition(
      ClampToEditableRegionBefore(place.ToPositionWithAffinity(), caret.position()));
}

DisplayPosition NextWordCaretPosition(const DisplayPosition& caret) {
  Position found = FindTextBoundaryForward(caret.position(), &NextWordStartRule);
  // Upstream, so that a word start at a soft wrap stays at the end of the upper line.
  DisplayPosition place = MakeDisplayPosition(PositionWithAffinity{found, Affinity::kUpstream});
  return ClampToEditableRegionAfter(place, caret.position());
}

}  // namespace engine
