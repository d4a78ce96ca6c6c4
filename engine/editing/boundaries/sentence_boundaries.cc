/*
 * Finds sentence boundaries by handing small rules to the forward and backward text boundary
 * searches, which call them with the text they have gathered. The rules look only at the ends of
 * that text: they read neither the offset nor the context flag and never ask for more context. The
 * caret functions clamp the place found to the editable region of the original position, while the
 * range functions accept it only if it widens the range.
 */
#include "engine/editing/boundaries/sentence_boundaries.h"

#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/text_boundary_search.h"
#include "engine/editing/positions/position_comparison.h"
#include "runtime_base/text/text_segment_breakers.h"

namespace engine {

namespace {

runtime_base::TextSegmentBreaker* SentencesOf(const char16_t* characters, uint32_t length) {
  return runtime_base::AcquireSentenceBreaker(characters, static_cast<int32_t>(length));
}

}  // namespace

uint32_t SentenceStartRule(const char16_t* characters, uint32_t length, uint32_t offset,
                           bool may_have_more_context, bool* needs_more_context) {
  runtime_base::TextSegmentBreaker* sentences = SentencesOf(characters, length);
  if (sentences == nullptr) return 0;
  // Takes the last boundary before the end; one exactly at the end does not count. "One here. Two
  // there. Three" has 26 units and gives 21, the start of "Three".
  const int32_t boundary = sentences->Preceding(static_cast<int32_t>(length));
  // The backward search reads 0 as "no boundary yet"; the breaker's done value would wrap its
  // offset arithmetic.
  return boundary == runtime_base::TextSegmentBreaker::kDone ? 0 : static_cast<uint32_t>(boundary);
}

uint32_t SentenceEndRule(const char16_t* characters, uint32_t length, uint32_t offset,
                         bool may_have_more_context, bool* needs_more_context) {
  runtime_base::TextSegmentBreaker* sentences = SentencesOf(characters, length);
  if (sentences == nullptr) return 0xFFFFFFFFu;
  // The first move from the start of the text; the example above gives 10, so the space after the
  // full stop belongs to the sentence. The done value becomes 0xFFFFFFFF in the cast.
  return static_cast<uint32_t>(sentences->Next());
}

uint32_t NextSentenceStartRule(const char16_t* characters, uint32_t length, uint32_t offset,
                               bool may_have_more_context, bool* needs_more_context) {
  runtime_base::TextSegmentBreaker* sentences = SentencesOf(characters, length);
  if (sentences == nullptr) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(sentences->Following(0));
}

DisplayPosition SentenceStart(const DisplayPosition& caret) {
  Position found = FindTextBoundaryBackward(caret.position(), &SentenceStartRule);
  DisplayPosition place = MakeDisplayPosition(PositionWithAffinity{found, Affinity::kDownstream});
  return MakeDisplayPosition(
      ClampToEditableRegionBefore(place.ToPositionWithAffinity(), caret.position()));
}

DisplayPosition NextSentenceCaretPosition(const DisplayPosition& caret) {
  Position found = FindTextBoundaryForward(caret.position(), &NextSentenceStartRule);
  // Upstream affinity ties a place at a line wrap to the line before it, where the search came
  // from.
  DisplayPosition place = MakeDisplayPosition(PositionWithAffinity{found, Affinity::kUpstream});
  return ClampToEditableRegionAfter(place, caret.position());
}

PositionRange WidenEndToSentence(const PositionRange& range) {
  DisplayPosition end =
      MakeDisplayPosition(PositionWithAffinity{range.end, Affinity::kDownstream});
  Position found = FindTextBoundaryForward(end.position(), &SentenceEndRule);
  DisplayPosition sentence_end =
      MakeDisplayPosition(PositionWithAffinity{found, Affinity::kUpstream});
  Position new_end = range.end;
  // A null, equal or earlier result leaves the range's own end untouched, so the range never
  // shrinks.
  if (!sentence_end.IsNull() && ComparePositions(sentence_end.position(), range.end) > 0) {
    new_end = sentence_end.position();
  }
  return PositionRange::Make(range.start, new_end);
}

PositionRange WidenRangeToSentence(const PositionRange& range) {
  DisplayPosition start =
      MakeDisplayPosition(PositionWithAffinity{range.start, Affinity::kDownstream});
  Position found = FindTextBoundaryBackward(start.position(), &SentenceStartRule);
  DisplayPosition sentence_start =
      MakeDisplayPosition(PositionWithAffinity{found, Affinity::kDownstream});
  Position new_start = range.start;
  // The same guard for the start: only a strictly earlier place replaces it.
  if (!sentence_start.IsNull() && ComparePositions(sentence_start.position(), range.start) < 0) {
    new_start = sentence_start.position();
  }
  // The end is still the caller's, so it is widened from its own place: a collapsed range inside
  // "Two there." grows in both directions.
  return WidenEndToSentence(PositionRange::Make(new_start, range.end));
}

}  // namespace engine
