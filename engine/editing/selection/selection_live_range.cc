/*
 * Connects script-visible ranges with a frame's selection and widens ranges to text units. A
 * boundary change enters through the installed hooks, which look up the owner whose cache holds
 * that very range and push its ends into the selection. In the other direction, SelectionLiveRange
 * makes a range from the shown selection and caches it, which is what lets the hooks recognise it
 * later. Ranges that are not cached pass through the hooks without touching a selection.
 */
#include "engine/editing/selection/selection_live_range.h"

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/hooks/range_editing_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/boundaries/sentence_boundaries.h"
#include "engine/editing/boundaries/text_boundary_search.h"
#include "engine/editing/boundaries/word_boundaries.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// The owner whose cache holds `range` as the selection's live range, or null.
SelectionOwner* OwnerHoldingRange(Document* document, Range& range) {
  if (document == nullptr || document->frame() == nullptr) return nullptr;
  SelectionOwner* owner = SelectionOwner::Of(*document->frame());
  // Identity decides, not equal boundaries: another range over the same text must not drive the
  // selection.
  if (owner == nullptr || owner->cache().script_range() != &range) return nullptr;
  return owner;
}

// The selection the live range stands for: its start as base, its end as extent, downstream.
void PushIntoSelection(SelectionOwner& owner, Range& range) {
  SelectionEndpoints endpoints = SelectionEndpoints::MakeDefault();
  // The offsets are read before the selection is stored, so the record describes the range as it
  // stood on entry.
  const int32_t start_offset = range.start().Offset();
  const int32_t end_offset = range.end().Offset();
  endpoints.base = Position::Make(range.start().container(), start_offset);
  endpoints.extent = Position::Make(range.end().container(), end_offset);
  endpoints.affinity = 1;
  constexpr uint32_t kOptions = SelectionOptions::EndTypingRun |
                                SelectionOptions::ClearTypingStyle | SelectionOptions::KeepFocus;
  // Observers are told only when the stored selection really changed, so a push of unchanged ends
  // sends no notice.
  if (owner.SetSelectionIfChanged(endpoints, kOptions, kCharacterGranularity)) {
    owner.DidChangeSelection(kOptions, 0);
  }
  // Storing a selection lets the cached range go: this one still stands for it.
  owner.cache().set_script_range(&range);
}

class SelectionRangeHooks final : public RangeEditingHooks {
 public:
  void Expand(Range& range, const RefString& unit) override { ExpandRange(range, unit); }

  void BoundariesChanged(Range& range, Document* recorded_document) override {
    // The lookup uses the document recorded for the range, not its present one, because a range
    // that moved away can be recognised only through its former frame.
    if (SelectionOwner* owner = OwnerHoldingRange(recorded_document, range)) {
      if (range.owner_document() != recorded_document ||
          !range.start().container()->IsConnected() || !range.end().container()->IsConnected()) {
        // Clearing alone would leave the range cached, and a later change to it would bring the
        // selection back, so the cache lets go of it explicitly.
        owner->Clear();
        owner->cache().set_script_range(nullptr);
        return;
      }
    }
    // For a range that stayed in its document this repeats the lookup and pushes the ends. For a
    // range no selection holds, it does nothing.
    SyncSelection(range);
  }

  void SyncSelection(Range& range) override {
    if (SelectionOwner* owner = OwnerHoldingRange(range.owner_document(), range)) {
      PushIntoSelection(*owner, range);
    }
  }

  RefString PlainText(Range& range, uint16_t walker_flags) override {
    return PlainTextOfRange(PositionRange::FromRange(&range), RangeTextWalkerFlags(walker_flags));
  }
};

// One object without state serves all ranges, and its static lifetime lets the DOM layer keep the
// pointer.
SelectionRangeHooks g_hooks;

// Sets the range's boundaries from the two positions (a null position keeps that boundary).
void SetFromPositions(Range& range, const Position& start, const Position& end) {
  // The start goes first and the end second. Under the DOM rules a start placed past the old end
  // drags the end along, and the second call then puts the end where it belongs.
  if (!start.IsNull() && start.ContainerNode() != nullptr) {
    range.SetStart(start.ContainerNode(), static_cast<uint32_t>(start.OffsetInContainer()));
  }
  if (!end.IsNull() && end.ContainerNode() != nullptr) {
    range.SetEnd(end.ContainerNode(), static_cast<uint32_t>(end.OffsetInContainer()));
  }
}

}  // namespace

void InstallRangeEditingHooks() { SetRangeEditingHooks(&g_hooks); }

Range* SelectionLiveRange(SelectionOwner& owner) {
  // The cached range is returned as it is, so script that asks twice without a new selection in
  // between gets the same object.
  if (Range* range = owner.cache().script_range()) return range;
  const DisplaySelection& shown = owner.DisplaySelectionWithoutUpdate();
  if (shown.IsNone()) return nullptr;
  Range* range = shown.FirstRange().ToRange();
  if (range != nullptr) owner.cache().set_script_range(range);
  return range;
}

void ExpandRange(Range& range, const RefString& unit) {
  // Both boundaries are copied before the updates below, and the whole widening works from these
  // copies.
  Node* start_container = range.start().container();
  Node* end_container = range.end().container();
  const int32_t start_offset = range.start().Offset();
  const int32_t end_offset = range.end().Offset();
  if (!start_container->IsConnected() || !end_container->IsConnected()) return;
  Document* document = range.owner_document();
  // Display positions and paragraph edges depend on layout, so style and layout must be current
  // before the first one is made.
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
  const DisplayPosition start = MakeDisplayPosition(
      {Position::Make(start_container, start_offset), Affinity::kDownstream});
  const DisplayPosition end =
      MakeDisplayPosition({Position::Make(end_container, end_offset), Affinity::kDownstream});
  const std::string name = RefStringToUtf8(unit);
  Position new_start;
  Position new_end;
  if (name == "word") {
    new_start = start.position();
    if (!start.IsNull() && !IsParagraphEnd(start, BoundaryCrossing::Never)) {
      // The search goes back from one caret place further on, so a start already at a word's
      // beginning stays there. In "one two" with the start at 4, it searches back from 5 and finds
      // 4, whereas from 4 it could slip to the word before.
      Position next = NextDistinctCaretCandidate(start.position());
      if (!next.IsNull()) new_start = FindTextBoundaryBackward(next, &WordStartRule);
    }
    // At the end of a paragraph the end stays put, since a forward search could run into the next
    // paragraph.
    new_end = IsParagraphEnd(end, BoundaryCrossing::Never)
                  ? end.position()
                  : FindTextBoundaryForward(end.position(), &WordEndRule);
  } else if (name == "sentence") {
    new_start = FindTextBoundaryBackward(start.position(), &SentenceStartRule);
    new_end = FindTextBoundaryForward(end.position(), &SentenceEndRule);
  } else if (name == "block") {
    new_start = ParagraphStartOf(start, BoundaryCrossing::Never).position();
    new_end = ParagraphEndOf(end, BoundaryCrossing::Never).position();
  } else if (name == "document") {
    Element* root = start_container->document()->documentElement();
    // Without a root element the null position makes SetFromPositions keep the old start.
    new_start = root != nullptr ? Position::Make(root, 0) : Position();
    new_end = DocumentEnd(end).position();
  } else {
    // An unknown unit leaves the boundaries alone, though style and layout have been updated by
    // now.
    return;
  }
  SetFromPositions(range, new_start, new_end);
}

}  // namespace engine
