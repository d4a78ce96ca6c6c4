#include "engine/editing/iterators/text_offset_range.h"

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

RangeTextWalkerFlags FlagsFor(TextOffsetRange::Mode mode) {
  switch (mode) {
    case TextOffsetRange::Mode::kPlain:
      return RangeTextWalkerFlags(RangeTextWalkerFlags::kObjectReplacement);
    case TextOffsetRange::Mode::kForSelection:
      return RangeTextWalkerFlags(RangeTextWalkerFlags::kObjectReplacement |
                                  RangeTextWalkerFlags::kBetweenVisiblePositions);
  }
  return RangeTextWalkerFlags(RangeTextWalkerFlags::kObjectReplacement);
}

bool IsInclusiveDescendant(const Node* node, const Node* scope) {
  return node != nullptr && (node == scope || node->IsDescendantOf(scope));
}

// Whether a one-character run stands for a line break or for a replaced element (read as
// U+FFFC): the place after such a run is the start of what follows it, not a place inside it.
bool RunStandsForBreakOrReplaced(RangeTextWalker& walker, const Position& run_start) {
  if (walker.length() != 1) return false;
  if (walker.CharacterAt(0) == u'\n') return true;
  Node* node = run_start.NodeAfter();
  if (node == nullptr || node->GetLayoutNode() == nullptr) return false;
  return node->GetLayoutNode()->HasFlagA(runtime_base::LayoutNodeBase::kAtomicInlineLevel);
}

// The position `offset` characters into a run that starts `run_offset` characters into the text:
// inside a text node at that offset, else the run's start or end.
Position PlaceInRun(uint64_t offset, uint64_t run_offset, const Position& run_start,
                    const Position& run_end) {
  Node* container = run_start.ContainerNode();
  if (container != nullptr && container->IsTextNode()) {
    return Position::Make(
        container, static_cast<int32_t>(offset - run_offset) + run_start.OffsetInContainer());
  }
  return offset == run_offset ? run_start : run_end;
}

// The number of characters the walker reads from the scope's first position to `position`.
uint64_t CharactersUpTo(Node* scope, const Position& position) {
  RangeTextWalker walker(Position::FirstInNode(scope), position,
                         RangeTextWalkerFlags(RangeTextWalkerFlags::kObjectReplacement));
  uint64_t count = 0;
  for (; !walker.AtEnd(); walker.Advance()) count += static_cast<uint64_t>(walker.length());
  return count;
}

}  // namespace

TextOffsetRange TextOffsetRange::Make(int32_t start, int32_t end) {
  return {static_cast<uint64_t>(static_cast<int64_t>(start)),
          static_cast<uint64_t>(static_cast<int64_t>(end))};
}

PositionRange TextOffsetRange::CreateRange(const TextOffsetRange& range, Node* scope) {
  return CreateRangeFor(range, scope, Mode::kPlain);
}

PositionRange TextOffsetRange::CreateRangeForSelection(const TextOffsetRange& range, Node* scope) {
  return CreateRangeFor(range, scope, Mode::kForSelection);
}

PositionRange TextOffsetRange::CreateRangeFor(const TextOffsetRange& range, Node* scope,
                                              Mode mode) {
  if (scope == nullptr) return PositionRange();
  RangeTextWalker walker(Position::FirstInNode(scope), Position::LastInNode(scope), FlagsFor(mode));

  // Nothing to walk: the empty offsets still name the start of the scope.
  if (range.start == 0 && range.end == 0 && walker.AtEnd()) {
    Position place = Position::Make(walker.CurrentContainer(), 0);
    return PositionRange::Collapsed(place);
  }

  Position start;
  Position end;
  Position run_end;
  bool start_found = false;
  uint64_t count = 0;
  while (!walker.AtEnd()) {
    const uint64_t length = static_cast<uint64_t>(walker.length());
    Position run_start = walker.StartPosition();
    run_end = walker.EndPosition();
    const bool found_start = range.start >= count && range.start <= count + length;
    const bool found_end = range.end >= count && range.end <= count + length;

    // An end right after a line break or a replaced element goes to the start of what follows.
    if (found_end && RunStandsForBreakOrReplaced(walker, run_start)) {
      walker.Advance();
      if (!walker.AtEnd()) {
        run_end = walker.StartPosition();
      } else {
        Position next = NextDistinctCaretCandidate(
            MakeDisplayPosition({run_start, Affinity::kDownstream}).position());
        Position canonical = MakeDisplayPosition({next, Affinity::kDownstream}).position();
        if (!canonical.IsNull()) run_end = canonical;
      }
    }

    // Note: a start at a run's end is found again at the next run's start, which wins, so an
    // offset after a line break lies at the start of the following line.
    if (found_start) {
      start_found = true;
      start = PlaceInRun(range.start, count, run_start, run_end);
    }
    if (found_end) {
      end = PlaceInRun(range.end, count, run_start, run_end);
      count += length;
      break;
    }
    count += length;
    walker.Advance();
  }

  if (!start_found) return PositionRange();
  // An end past the text is clamped to the end of the last run.
  if (!range.IsCollapsed() && range.end > count) end = run_end;
  return {start.ToOffsetInAnchor(), end.ToOffsetInAnchor()};
}

TextOffsetRange TextOffsetRange::Create(Node* scope, const PositionRange& range) {
  if (scope == nullptr || range.start.IsNull()) return NotFound();
  if (!IsInclusiveDescendant(range.start.ContainerNode(), scope) ||
      !IsInclusiveDescendant(range.end.ContainerNode(), scope)) {
    return NotFound();
  }
  Document* document = scope->document();
  if (document == nullptr) return NotFound();
  LifecycleTransitionLock lock(*document);
  return {CharactersUpTo(scope, range.start), CharactersUpTo(scope, range.end)};
}

TextOffsetRange TextOffsetRange::CreateFromRange(Node* scope, Range* range) {
  return Create(scope, PositionRange::FromRange(range));
}

int32_t CodeUnitsForCodePointsAfter(std::u16string_view text, int32_t count, int32_t start) {
  if (count <= 0) return 0;
  if (start < 0 || static_cast<size_t>(start) > text.size()) return -1;
  size_t index = static_cast<size_t>(start);
  int32_t passed = 0;
  while (passed < count && index < text.size()) {
    const char16_t unit = text[index];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return -1;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate counts only with the low surrogate that must follow it.
      if (index + 1 >= text.size()) return -1;
      const char16_t next = text[index + 1];
      if (next < 0xDC00 || next > 0xDFFF) return -1;
      index += 2;
    } else {
      index += 1;
    }
    ++passed;
  }
  return static_cast<int32_t>(index - static_cast<size_t>(start));
}

}  // namespace engine
