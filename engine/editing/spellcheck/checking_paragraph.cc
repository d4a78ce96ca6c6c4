/*
 * Places a stretch of text inside its paragraphs and measures it in characters. The range is
 * widened by ExpandRangeToParagraphs; OffsetRange then spans from the paragraph start to the
 * checking start, and CheckingStart and CheckingEnd are counted from it. Results are filled in on
 * demand, each accessor calling the ones it depends on, so callers may ask in any order. Kept
 * results go stale if the document changes.
 */
#include "engine/editing/spellcheck/checking_paragraph.h"

#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/position_comparison.h"

namespace engine {
namespace {

RangeTextWalkerFlags CheckingFlags() { return RangeTextWalkerFlags(kSpellCheckTextFlags); }

int32_t CountBetween(const Position& start, const Position& end) {
  if (start.IsNull() || end.IsNull()) return 0;
  return CountCharactersBetween(start, end, CheckingFlags());
}

DisplayPosition Canonical(const Position& position) {
  return MakeDisplayPosition(PositionWithAffinity{position, Affinity::kDownstream});
}

}  // namespace

// The two ends are widened independently, starting from a copy of the range, so a null or inward
// boundary leaves that end as given. With a paragraph at 0 to 20 and a range of 5 to 9, the result
// is 0 to 20.
PositionRange ExpandRangeToParagraphs(const PositionRange& range) {
  const Position& start = range.start;
  const Position& end = range.end;
  DisplayPosition start_caret = Canonical(start);
  DisplayPosition end_caret = Canonical(end);
  Position paragraph_start =
      Canonical(ParagraphStartOf(start_caret, BoundaryCrossing::Never).position()).position();
  Position paragraph_end =
      Canonical(ParagraphEndOf(end_caret, BoundaryCrossing::Never).position()).position();
  PositionRange result = range;
  // A paragraph boundary that lies inside the range would shrink it: the range's own end stays.
  if (!paragraph_start.IsNull() && ComparePositions(paragraph_start, start) <= 0) {
    result.start = paragraph_start;
  }
  if (!paragraph_end.IsNull() && ComparePositions(paragraph_end, end) >= 0) {
    result.end = paragraph_end;
  }
  return result;
}

CheckingParagraph::CheckingParagraph(const PositionRange& checking_range)
    : checking_start_position_(checking_range.start), checking_end_position_(checking_range.end) {}

CheckingParagraph::CheckingParagraph(const PositionRange& checking_range,
                                     const PositionRange& paragraph_range, int32_t checking_start,
                                     int32_t checking_end)
    : checking_start_position_(checking_range.start),
      checking_end_position_(checking_range.end),
      paragraph_range_(paragraph_range),
      checking_start_(checking_start),
      checking_end_(checking_end) {}

// A null start marks the range as not computed, so if widening yields no start it is tried again
// on the next call.
const PositionRange& CheckingParagraph::ParagraphRange() {
  if (paragraph_range_.start.IsNull()) paragraph_range_ = ExpandRangeToParagraphs(CheckingRange());
  return paragraph_range_;
}

int32_t CheckingParagraph::ParagraphLength() {
  const PositionRange& paragraph = ParagraphRange();
  return CountBetween(paragraph.start, paragraph.end);
}

const PositionRange& CheckingParagraph::OffsetRange() {
  if (offset_range_.start.IsNull()) {
    const Position& paragraph_start = ParagraphRange().start;
    // Widening keeps the start at or before the checking start, so this swap serves a paragraph
    // range passed to the constructor.
    if (!paragraph_start.IsNull() &&
        ComparePositions(paragraph_start, checking_start_position_) > 0) {
      offset_range_ = PositionRange::Make(checking_start_position_, paragraph_start);
    } else {
      offset_range_ = PositionRange::Make(paragraph_start, checking_start_position_);
    }
  }
  return offset_range_;
}

uint32_t CheckingParagraph::OffsetTo(const Position& position) {
  const int32_t count = CountBetween(OffsetRange().start, position);
  // Clamped before the cast, which would turn a count of -1 into 4294967295.
  return count < 0 ? 0u : static_cast<uint32_t>(count);
}

const RefString& CheckingParagraph::ParagraphText() {
  // An empty text is computed again: the paragraph may have gained text since.
  if (paragraph_text_.IsEmpty()) {
    const PositionRange& paragraph = ParagraphRange();
    if (!paragraph.start.IsNull() && !paragraph.end.IsNull()) {
      // The same flags as in CountBetween, so that the offsets index into this text.
      paragraph_text_ = PlainTextOfRange(paragraph, CheckingFlags());
    }
  }
  return paragraph_text_;
}

int32_t CheckingParagraph::CheckingStart() {
  if (checking_start_ == -1) {
    const PositionRange& offsets = OffsetRange();
    checking_start_ = CountBetween(offsets.start, offsets.end);
  }
  return checking_start_;
}

int32_t CheckingParagraph::CheckingEnd() {
  if (checking_end_ == -1) {
    // Counts the checking range alone and adds the start. For "wrld" in "Hello wrld again" the
    // start is 6 and the end is 4 + 6 = 10.
    checking_end_ =
        CountBetween(checking_start_position_, checking_end_position_) + CheckingStart();
  }
  return checking_end_;
}

}  // namespace engine
