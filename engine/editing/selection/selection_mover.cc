/*
 * Moves or extends a selection by a text unit or by a vertical distance, working on the mover's
 * own copy. Modify prepares the selection, has Worker choose one of eight methods by direction and
 * by move or extend, and then builds the new selection from the place that method returns. A null
 * place means the move failed. ModifyByDistance steps line by line instead and keeps the farthest
 * line within reach. Both share a remembered inline position, measured once and reused so that
 * vertical steps keep their column, and both treat selections by rules that depend on the
 * editing-behaviour kind.
 */
#include "engine/editing/selection/selection_mover.h"

#include <cmath>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/editing_region_adjustments.h"
#include "engine/editing/boundaries/line_movement.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/boundaries/sentence_boundaries.h"
#include "engine/editing/boundaries/text_boundary_search.h"
#include "engine/editing/boundaries/visual_word_movement.h"
#include "engine/editing/boundaries/word_boundaries.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/editable_region_clamps.h"
#include "engine/editing/iterators/line_boundaries.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/frame/in_process_frame.h"
#include "engine/layout/box_layout_node.h"
#include "runtime_base/layout/subpixel_length.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;

// Selections store affinity as a number, and here 1 means downstream and any other value upstream.
DisplayPosition Canonical(const Position& position, int32_t affinity) {
  return MakeDisplayPosition(
      {position, affinity == 1 ? Affinity::kDownstream : Affinity::kUpstream});
}

bool SamePlace(const Position& a, const Position& b) { return Position::Equals(a, b); }

// The number is already in layout units, so it is taken as the raw value and not scaled from
// pixels.
SubpixelLength InlineLength(int32_t layout_units) { return SubpixelLength::FromRaw(layout_units); }

// The same place with another affinity (a canonical position keeps its place).
DisplayPosition WithAffinity(const DisplayPosition& position, Affinity affinity) {
  if (position.IsNull()) return position;
  return MakeDisplayPosition({position.position(), affinity});
}

bool IsBlank(char16_t unit) {
  // The no-break space counts as blank too, so a run made of such spaces does not pass for a word.
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == 0x00A0;
}

// The word-end rule of word moves: the word-end rule's answer, taken again past each segment
// that is white space alone, so that a move from a word's end goes to the next word's end.
uint32_t NextWordEndRule(const char16_t* characters, uint32_t length, uint32_t offset,
                         bool may_have_more_context, bool* needs_more_context) {
  // In "one two" from offset 3, a first segment that ends at 4 is just a space, so the loop goes
  // on from 4 and returns 7, the end of "two".
  uint32_t at = offset;
  while (at < length) {
    const uint32_t end =
        WordEndRule(characters, length, at, may_have_more_context, needs_more_context);
    // An answer that makes no progress is returned as it is, since going on from the same offset
    // would loop forever.
    if (*needs_more_context || end <= at) return end;
    bool blank = true;
    for (uint32_t i = at; i < end && blank; ++i) blank = IsBlank(characters[i]);
    if (!blank) {
      // A word that runs to the end of the text may go on in the next text.
      *needs_more_context = end == length && may_have_more_context;
      return end;
    }
    at = end;
  }
  *needs_more_context = may_have_more_context;
  return length;
}

// A visual or line step that leaves the caret's place where it was gives no place: the caret
// cannot move that way (the plain moves then report failure).
DisplayPosition MovedOrNull(const DisplayPosition& moved, const DisplayPosition& from) {
  if (moved.IsNull() || Position::Equals(moved.position(), from.position())) {
    return DisplayPosition();
  }
  return moved;
}

// The absolute caret rectangle of a display position, in whole pixels of the document.
gfx2d::IntRect AbsoluteCaretRectOfDisplayPosition(const DisplayPosition& position) {
  return CaretBoundsInDocument(position);
}

// Steps the caret by a sentence rule: forward to the next boundary the rule finds.
DisplayPosition SentenceBoundaryForward(const DisplayPosition& from, TextBoundaryCallback rule) {
  if (from.IsNull()) return from;
  Position found = FindTextBoundaryForward(from.position(), rule);
  // The found place is made upstream, so at a line wrap the caret belongs to the line it has just
  // crossed. The clamp then measures it against the starting place, which keeps a move that began
  // in editable content from leaving it.
  return ClampToEditableRegionAfter(Canonical(found, 0), from.position());
}

DisplayPosition SentenceBoundaryBackward(const DisplayPosition& from, TextBoundaryCallback rule) {
  if (from.IsNull()) return from;
  Position found = FindTextBoundaryBackward(from.position(), rule);
  PositionWithAffinity kept =
      ClampToEditableRegionBefore({found, Affinity::kDownstream}, from.position());
  return MakeDisplayPosition(kept);
}

// The first place of the document, or of the editable content around the reference.
DisplayPosition StartOfContentOrDocument(const DisplayPosition& reference) {
  if (reference.IsNull()) return reference;
  // Inside editable content the edge of that content is the limit, so a move to the document's
  // start does not jump out of the editor.
  if (EditingRootOfPosition(reference.position()) != nullptr) {
    return EditableContentStart(reference);
  }
  return DocumentStart(reference);
}

DisplayPosition EndOfContentOrDocument(const DisplayPosition& reference) {
  if (reference.IsNull()) return reference;
  if (EditingRootOfPosition(reference.position()) != nullptr) return EditableContentEnd(reference);
  return DocumentEnd(reference);
}

SelectionMoverSettings SettingsOf(InProcessFrame* frame) {
  SelectionMoverSettings settings;
  // The page's settings hold neither value yet: a frame with a page reads both as their defaults
  // (behaviour 0, an unmoved caret does not fail).
  settings.has_settings = frame != nullptr && frame->page() != nullptr;
  return settings;
}

}  // namespace

DisplayPosition AdjustForUserSelectAll(const DisplayPosition& position, bool forward) {
  if (position.IsNull()) return position;
  // Content that is selected as a whole offers no stop inside it. A forward extension that lands
  // there goes on to the first place after the root, a backward one to the last place before it,
  // so the element is taken in full.
  Element* root = UserSelectAllRootInNodeTree(position.position().AnchorNode());
  if (root == nullptr) return position;
  Position outside = forward ? ForwardEquivalentPosition(Position::AfterNodeInParent(root),
                                                         BoundaryCrossing::StopAfter)
                             : BackwardEquivalentPosition(Position::BeforeNodeInParent(root),
                                                          BoundaryCrossing::StopAfter);
  return Canonical(outside, 1);
}

// The settings are read once here, and the selection is copied, so later calls change the mover's
// copy and not the caller's object.
SelectionMover::SelectionMover(InProcessFrame* frame, const DisplaySelection& selection)
    : frame_(frame), settings_(SettingsOf(frame)), selection_(selection) {}

// A mover without a frame gets false, while a frame without settings counts as kind 0.
bool SelectionMover::FrameWithKindZeroRules() const {
  return frame_ != nullptr && (!settings_.has_settings || settings_.EditingBehaviorKind() == 0);
}

int32_t SelectionMover::ExtentBlockDirection() const {
  const Position& extent = selection_.extent();
  // Directions are coded as 1 for left to right and 0 for right to left, and a null extent reads
  // as left to right.
  if (extent.IsNull()) return 1;
  return EnclosingBlockDirection(extent);
}

int32_t SelectionMover::DirectionOfSelection() const {
  CaretBox start = InlineBoxForDisplayPosition(CanonicalStart().ToPositionWithAffinity());
  CaretBox end = InlineBoxForDisplayPosition(CanonicalEnd().ToPositionWithAffinity());
  if (start.box != nullptr && end.box != nullptr) {
    // An even bidi level means left-to-right text. Ends at levels 0 and 2 give 1 and ends at 1 and
    // 3 give 0, but levels 0 and 1 disagree, so the direction of the extent's block decides, as it
    // does when an end has no box.
    const bool start_ltr = (start.box->bidi_level & 1) == 0;
    const bool end_ltr = (end.box->bidi_level & 1) == 0;
    if (start_ltr == end_ltr) return start_ltr ? 1 : 0;
  }
  return ExtentBlockDirection();
}

SelectionEndpoints SelectionMover::PrepareForExtension(int32_t direction) const {
  SelectionEndpoints endpoints = selection_.ToEndpoints();
  // With no start there are no ends to arrange, and the record goes back unchanged.
  if (selection_.start().IsNull()) return endpoints;
  bool base_is_start;
  // A directional selection keeps its base on the side where it was. Otherwise the move decides:
  // forward over 3 to 8 gives base 3 and extent 8, backward gives base 8 and extent 3, so the
  // selection grows the way it is pushed.
  if (selection_.directional()) {
    base_is_start = selection_.base_is_first();
  } else {
    switch (direction) {
      case kMoveForward: base_is_start = true; break;
      case kMoveBackward: base_is_start = false; break;
      // Right acts like forward when the selected text runs left to right and like backward
      // otherwise. Left, the default case, is the exact opposite.
      case kMoveRight: base_is_start = DirectionOfSelection() == 1; break;
      default: base_is_start = DirectionOfSelection() != 1; break;
    }
  }
  // The ends come from the selection's start and end, not from its old base and extent, so any
  // widening already made to them is kept.
  endpoints.base = base_is_start ? selection_.start() : selection_.end();
  endpoints.extent = base_is_start ? selection_.end() : selection_.start();
  return endpoints;
}

DisplayPosition SelectionMover::ExtentPosition() const {
  return Canonical(selection_.extent(), selection_.affinity());
}

// A range's ends show downstream (start) and upstream (end); an end the range keeps without a
// caret place of its own shows at the nearest caret place inside the range.
DisplayPosition SelectionMover::CanonicalStart() const {
  if (selection_.IsRange()) return selection_.DisplayStart();
  return Canonical(selection_.start(), selection_.affinity());
}

DisplayPosition SelectionMover::CanonicalEnd() const {
  if (selection_.IsRange()) return selection_.DisplayEnd();
  return Canonical(selection_.end(), selection_.affinity());
}

DisplayPosition SelectionMover::BoundaryMoveReference(bool backward) const {
  // For other kinds the moving side counts: with the base first that is the end, otherwise the
  // start, whatever the direction. Kind 0 takes the side the move heads for.
  if (!IsKindZero()) return selection_.base_is_first() ? CanonicalEnd() : CanonicalStart();
  return backward ? CanonicalStart() : CanonicalEnd();
}

DisplayPosition SelectionMover::LineReference(bool backward) const {
  // Differs from BoundaryMoveReference for kinds other than 0: it gives the extent with the
  // selection's own affinity, not a range end with the affinity that end shows with.
  if (!IsKindZero()) return ExtentPosition();
  return backward ? CanonicalStart() : CanonicalEnd();
}

DisplayPosition SelectionMover::ExtendReference(bool backward) const {
  if (!IsKindZero()) return ExtentPosition();
  return backward ? CanonicalStart() : CanonicalEnd();
}

DisplayPosition SelectionMover::NextWordPositionForPlatform(const DisplayPosition& position) const {
  if (position.IsNull()) return position;
  Position end = FindTextBoundaryForward(position.position(), &NextWordEndRule);
  // The clamp comes before the white space is skipped. The skip then starts from a place already
  // inside the permitted region, and its result is made downstream so that it sits in front of the
  // next word.
  DisplayPosition found = ClampToEditableRegionAfter(Canonical(end, 0), position.position());
  if (SkipsSpaceAfterWord() && !found.IsNull()) {
    found = Canonical(SkipWhitespace(found.position()), 1);
  }
  return found;
}

// A caret can be measured only in a document shown in a frame, so callers test this before asking
// for a rectangle.
bool SelectionMover::HasFrameForMeasuring(const Position& position) const {
  if (position.IsNull() || selection_.IsNone()) return false;
  Document* document = position.AnchorNode()->document();
  return document != nullptr && document->frame() != nullptr;
}

int32_t SelectionMover::RememberedInlinePosition(int32_t selector) {
  if (selection_.IsNone() || selector < 0 || selector > 3) return 0;
  // The order of this table gives the selector its meaning: 0 start, 1 end, 2 base, 3 extent. The
  // range check above protects the index.
  const Position* chosen[] = {&selection_.start(), &selection_.end(), &selection_.base(),
                              &selection_.extent()};
  const Position& position = *chosen[selector];
  if (!HasFrameForMeasuring(position)) return 0;
  // The first measurement wins: while a value is remembered, a call with another selector gets
  // that same value. This is what keeps the column when lines of different lengths are crossed.
  if (remembered_inline_position_ == kInlinePositionUnset) {
    remembered_inline_position_ =
        CaretInlinePosition(Canonical(position, selection_.affinity()));
  }
  return remembered_inline_position_;
}

// Shares the remembered value with RememberedInlinePosition, so a position measured by either
// method serves both.
int32_t SelectionMover::ExtentInlinePosition() {
  if (!HasFrameForMeasuring(selection_.extent())) return 0;
  if (remembered_inline_position_ == kInlinePositionUnset) {
    remembered_inline_position_ = CaretInlinePosition(ExtentPosition());
  }
  return remembered_inline_position_;
}

int32_t SelectionMover::CaretInlinePosition(const DisplayPosition& position) {
  if (position.IsNull()) return 0;
  Node* node = position.position().AnchorNode();
  // Without a layout node there is no caret to measure, and 0 stands for the line's edge.
  if (node == nullptr || node->GetLayoutNode() == nullptr) return 0;
  const LayoutNode* block = nullptr;
  runtime_base::SubpixelRect local =
      CaretRectInLayoutNode(position.ToPositionWithAffinity(), &block);
  // A caret rectangle thinner or lower than one pixel is treated as not shown. The local rectangle
  // is tested because it still has the fractions that the absolute one has lost.
  if (local.width().Raw() < SubpixelLength::kPerPixel ||
      local.height().Raw() < SubpixelLength::kPerPixel) {
    return 0;
  }
  gfx2d::IntRect absolute = AbsoluteCaretRectOfDisplayPosition(position);
  // In a vertical writing mode lines run down the page, so the position along the line is the y
  // coordinate. Without a box to ask, the text is taken as horizontal.
  const bool horizontal = block == nullptr || !block->IsBox() ||
                          static_cast<const BoxLayoutNode*>(block)->IsHorizontal();
  const float coordinate = static_cast<float>(horizontal ? absolute.x : absolute.y);
  // Whole pixels are converted back to layout units, the unit the line steps expect, and the clamp
  // keeps huge coordinates from overflowing the integer.
  return runtime_base::ClampFloatToInt(coordinate * kLayoutUnitsPerPixel);
}

DisplayPosition SelectionMover::BoundaryForward(const DisplayPosition& reference,
                                                int32_t granularity) const {
  switch (granularity) {
    // Going to a sentence boundary stops at the end of the current sentence, whereas the plain
    // sentence move in MoveForward goes on to the start of the next.
    case kSentenceBoundary: return SentenceBoundaryForward(reference, &SentenceEndRule);
    case kLineBoundary: return reference.IsNull() ? reference : LogicalLineEnd(reference);
    case kParagraphBoundary:
      return reference.IsNull() ? reference : ParagraphEndOf(reference, BoundaryCrossing::Never);
    case kDocumentBoundary: return EndOfContentOrDocument(reference);
    // Granularities that are not boundaries give a null place, which the callers pass on as a
    // failed move.
    default: return DisplayPosition();
  }
}

DisplayPosition SelectionMover::BoundaryBackward(const DisplayPosition& reference,
                                                 int32_t granularity) const {
  switch (granularity) {
    case kSentenceBoundary: return SentenceBoundaryBackward(reference, &SentenceStartRule);
    case kLineBoundary: return reference.IsNull() ? reference : LogicalLineStart(reference);
    case kParagraphBoundary:
      return reference.IsNull() ? reference
                                : ParagraphStartOf(reference, BoundaryCrossing::Never);
    case kDocumentBoundary: return StartOfContentOrDocument(reference);
    default: return DisplayPosition();
  }
}

DisplayPosition SelectionMover::MoveForward(int32_t granularity) {
  const DisplayPosition extent = ExtentPosition();
  switch (granularity) {
    case kCharacterGranularity:
      // Moving a range by a character just collapses it: 3 to 8 becomes a caret at 8, not at 9.
      if (selection_.IsRange()) return CanonicalEnd();
      return AvoidCrossingEditingBoundariesForward(NextCaretPlace(extent, BoundaryCrossing::SkipOver),
                                                   extent.position());
    case kWordGranularity: return NextWordPositionForPlatform(extent);
    case kSentenceGranularity:
      return SentenceBoundaryForward(extent, &NextSentenceStartRule);
    case kLineGranularity: {
      const DisplayPosition reference = LineReference(false);
      if (reference.IsNull()) return reference;
      // The end of a range that stops at a line's start is already on the following line, so
      // collapsing there is the whole move. Another step would skip a line.
      if (selection_.IsRange() && AtLineStart(reference)) return reference;
      return MovedOrNull(NextLineCaretPosition(reference, InlineLength(RememberedInlinePosition(0)),
                                               EditableType::kStyle),
                         reference);
    }
    case kParagraphGranularity: {
      const DisplayPosition reference = LineReference(false);
      if (reference.IsNull()) return reference;
      // The column is measured from the selection's start even though the steps begin at the
      // reference, which for a range of kind 0 is its end.
      const SubpixelLength x = InlineLength(RememberedInlinePosition(0));
      const DisplayPosition paragraph_start =
          ParagraphStartOf(reference, BoundaryCrossing::Never);
      DisplayPosition position = reference;
      // Goes down line by line until the paragraph's start changes. With a paragraph of three
      // lines and the caret on the first, the third step reaches the next paragraph and returns.
      // If the lines run out, the last place reached is returned, which may be the reference
      // itself.
      while (true) {
        DisplayPosition next = NextLineCaretPosition(position, x, EditableType::kStyle);
        if (next.IsNull() || next == position) return position;
        position = next;
        if (!(ParagraphStartOf(position, BoundaryCrossing::Never) == paragraph_start)) {
          return position;
        }
      }
    }
    case kSentenceBoundary: return BoundaryForward(LineReference(false), granularity);
    case kLineBoundary:
    case kParagraphBoundary:
    case kDocumentBoundary: return BoundaryForward(BoundaryMoveReference(false), granularity);
    default: return DisplayPosition();
  }
}

DisplayPosition SelectionMover::MoveBackward(int32_t granularity) {
  const DisplayPosition extent = ExtentPosition();
  switch (granularity) {
    case kCharacterGranularity: {
      if (selection_.IsRange()) return CanonicalStart();
      DisplayPosition previous = PreviousCaretPlace(extent, BoundaryCrossing::SkipOver);
      // At the first caret place there is nothing before it. The null result makes Modify report
      // failure, where returning the same place would count as a move.
      if (previous.IsNull() || previous == extent) return DisplayPosition();
      return AvoidCrossingEditingBoundariesBackward(previous, extent.position());
    }
    case kWordGranularity: return PreviousWordCaretPosition(extent);
    case kSentenceGranularity: return SentenceStart(extent);
    case kLineGranularity: {
      const DisplayPosition reference = LineReference(true);
      if (reference.IsNull()) return reference;
      // There is no shortcut for a range at a line's start, unlike in MoveForward: the reference
      // for kind 0 is the range's start, which really is on the line to be left.
      return MovedOrNull(
          PreviousLineCaretPosition(reference, InlineLength(RememberedInlinePosition(0)),
                                    EditableType::kStyle),
          reference);
    }
    case kParagraphGranularity: {
      const DisplayPosition reference = LineReference(true);
      if (reference.IsNull()) return reference;
      const SubpixelLength x = InlineLength(RememberedInlinePosition(0));
      DisplayPosition position = reference;
      while (true) {
        DisplayPosition previous = PreviousLineCaretPosition(position, x, EditableType::kStyle);
        if (previous.IsNull() || previous == position) return position;
        position = previous;
        // Compares with the paragraph of the reference and not of the previous step, so the loop
        // ends on the first line outside the starting paragraph.
        if (!ShareParagraph(reference, position, BoundaryCrossing::Never)) return position;
      }
    }
    case kSentenceBoundary: return BoundaryBackward(LineReference(true), granularity);
    case kLineBoundary:
    case kParagraphBoundary:
    case kDocumentBoundary: return BoundaryBackward(BoundaryMoveReference(true), granularity);
    default: return DisplayPosition();
  }
}

DisplayPosition SelectionMover::MoveRight(int32_t granularity) {
  switch (granularity) {
    case kCharacterGranularity:
      if (selection_.IsRange()) {
        // The right-hand side of a range is its end in left-to-right text and its start otherwise.
        // The collapsed caret takes over the selection's affinity in place of the one that end
        // shows with.
        return WithAffinity(DirectionOfSelection() == 1 ? CanonicalEnd() : CanonicalStart(),
                            static_cast<Affinity>(selection_.affinity() == 1 ? 1 : 0));
      }
      return MovedOrNull(CaretPlaceToRight(ExtentPosition()), ExtentPosition());
    case kWordGranularity: return WordRightPosition(ExtentPosition(), SkipsSpaceAfterWord());
    case kLineBoundary: {
      const DisplayPosition reference =
          IsKindZero() ? CanonicalStart()
                       : (selection_.base_is_first() ? CanonicalEnd() : CanonicalStart());
      if (reference.IsNull()) return reference;
      // The right edge is the logical end of the line in a left-to-right block and its logical
      // start in a right-to-left one.
      return ExtentBlockDirection() == 1 ? LogicalLineEnd(reference) : LogicalLineStart(reference);
    }
    // The remaining units have no visual form here, so right means forward whatever the text
    // direction.
    default: return MoveForward(granularity);
  }
}

DisplayPosition SelectionMover::MoveLeft(int32_t granularity) {
  switch (granularity) {
    case kCharacterGranularity:
      if (selection_.IsRange()) {
        // Mirrors MoveRight: the left-hand side is the start in left-to-right text and the end
        // otherwise.
        return DirectionOfSelection() == 1 ? CanonicalStart() : CanonicalEnd();
      }
      return MovedOrNull(CaretPlaceToLeft(ExtentPosition()), ExtentPosition());
    case kWordGranularity: return WordLeftPosition(ExtentPosition(), SkipsSpaceAfterWord());
    case kLineBoundary: {
      const DisplayPosition reference =
          IsKindZero() ? CanonicalStart()
                       : (selection_.base_is_first() ? CanonicalEnd() : CanonicalStart());
      if (reference.IsNull()) return reference;
      return ExtentBlockDirection() == 1 ? LogicalLineStart(reference) : LogicalLineEnd(reference);
    }
    default: return MoveBackward(granularity);
  }
}

// Character, word, sentence, line and paragraph steps begin at the extent, the end that moves. The
// boundary units begin at ExtendReference instead, which for kind 0 is the range's end.
DisplayPosition SelectionMover::ExtendForward(int32_t granularity) {
  const DisplayPosition extent = ExtentPosition();
  DisplayPosition result;
  switch (granularity) {
    case kCharacterGranularity:
      result = AvoidCrossingEditingBoundariesForward(
          NextCaretPlace(extent, BoundaryCrossing::SkipOver), extent.position());
      break;
    case kWordGranularity: result = NextWordPositionForPlatform(extent); break;
    case kSentenceGranularity: result = NextSentenceCaretPosition(extent); break;
    case kLineGranularity:
      // The column comes from the extent, not from the start as in MoveForward, since the extent
      // is the caret the user sees moving.
      result = NextLineCaretPosition(extent, InlineLength(ExtentInlinePosition()),
                                     EditableType::kStyle);
      break;
    case kParagraphGranularity:
      result = NextParagraphCaretPosition(extent, InlineLength(ExtentInlinePosition()));
      break;
    case kSentenceBoundary:
    case kLineBoundary:
    case kParagraphBoundary:
    case kDocumentBoundary: result = BoundaryForward(ExtendReference(false), granularity); break;
    // An unknown unit keeps the extent where it is, so it does not count as a failure, unlike in
    // MoveForward.
    default: result = extent; break;
  }
  // Applied last, to whichever place was chosen, so no unit can end an extension inside content
  // that is selected as a whole.
  return AdjustForUserSelectAll(result, true);
}

DisplayPosition SelectionMover::ExtendBackward(int32_t granularity) {
  const DisplayPosition extent = ExtentPosition();
  DisplayPosition result;
  switch (granularity) {
    case kCharacterGranularity: {
      DisplayPosition previous = PreviousCaretPlace(extent, BoundaryCrossing::SkipOver);
      result = AvoidCrossingEditingBoundariesBackward(previous, extent.position());
      break;
    }
    case kWordGranularity: result = PreviousWordCaretPosition(extent); break;
    case kSentenceGranularity: result = SentenceStart(extent); break;
    case kLineGranularity:
      result = PreviousLineCaretPosition(extent, InlineLength(ExtentInlinePosition()),
                                         EditableType::kStyle);
      break;
    case kParagraphGranularity:
      result = PreviousParagraphCaretPosition(extent, InlineLength(ExtentInlinePosition()));
      break;
    case kSentenceBoundary:
    case kLineBoundary:
    case kParagraphBoundary:
    // Asks for the start side, so for kind 0 a backward boundary is looked for from the front of
    // the range even when the extent is at its back.
    case kDocumentBoundary: result = BoundaryBackward(ExtendReference(true), granularity); break;
    default: result = extent; break;
  }
  // The false flag sends a place inside select-all content to the front of it, the way the
  // extension is going.
  return AdjustForUserSelectAll(result, false);
}

DisplayPosition SelectionMover::ExtendRight(int32_t granularity) {
  const bool ltr = ExtentBlockDirection() == 1;
  DisplayPosition result;
  switch (granularity) {
    case kCharacterGranularity:
    case kLineBoundary:
      // The delegated methods adjust for select-all content themselves, so this branch returns
      // directly, while the word case below has to do it on its own.
      return ltr ? ExtendForward(granularity) : ExtendBackward(granularity);
    case kWordGranularity:
      result = ltr ? NextWordPositionForPlatform(ExtentPosition())
                   : PreviousWordCaretPosition(ExtentPosition());
      // The flag follows the logical direction and not the visual one: in a right-to-left block,
      // extending right goes backward and must leave such content at its front.
      return AdjustForUserSelectAll(result, ltr);
    default: return ExtendForward(granularity);
  }
}

DisplayPosition SelectionMover::ExtendLeft(int32_t granularity) {
  const bool ltr = ExtentBlockDirection() == 1;
  DisplayPosition result;
  switch (granularity) {
    case kCharacterGranularity:
    case kLineBoundary:
      return ltr ? ExtendBackward(granularity) : ExtendForward(granularity);
    case kWordGranularity:
      result = ltr ? PreviousWordCaretPosition(ExtentPosition())
                   : NextWordPositionForPlatform(ExtentPosition());
      // The flag is negated because left is backward in a left-to-right block and forward in a
      // right-to-left one.
      return AdjustForUserSelectAll(result, !ltr);
    default: return ExtendBackward(granularity);
  }
}

DisplayPosition SelectionMover::Worker(int32_t alter, int32_t direction, int32_t granularity) {
  // Any value other than the extend code is treated as a plain move.
  const bool extend = alter == kSelectionAlterExtend;
  switch (direction) {
    case kMoveForward: return extend ? ExtendForward(granularity) : MoveForward(granularity);
    case kMoveBackward: return extend ? ExtendBackward(granularity) : MoveBackward(granularity);
    case kMoveRight: return extend ? ExtendRight(granularity) : MoveRight(granularity);
    case kMoveLeft: return extend ? ExtendLeft(granularity) : MoveLeft(granularity);
    default: return DisplayPosition();
  }
}

bool SelectionMover::Modify(int32_t alter, int32_t direction, int32_t granularity) {
  // A direction outside the known range is refused before the selection is touched.
  if (direction < kMoveForward || direction > kMoveLeft) return false;
  const bool extend = alter == kSelectionAlterExtend;
  // 2. An extension first puts the base on the side the move leaves behind.
  SelectionEndpoints prepared;
  if (extend) {
    prepared = PrepareForExtension(direction);
    // The flag has to be read before the selection is replaced. The rebuilt one is then given its
    // trailing white space again, so the extension starts from the same visible end as before.
    const bool trailing = selection_.trailing_whitespace();
    selection_ = DisplaySelection::FromEndpoints(prepared);
    if (trailing && selection_.IsRange()) selection_.AppendTrailingWhitespace();
  }
  // 3.
  const Position start_before = CanonicalStart().position();
  // 4.
  DisplayPosition result = Worker(alter, direction, granularity);
  // When an extension fails here, the selection keeps the arrangement of ends made in step 2.
  if (result.IsNull()) return false;
  // 5. An unmoved caret.
  if (settings_.has_settings && settings_.UnmovedCaretMoveFails() && !selection_.IsRange() &&
      !extend && SamePlace(result.position(), start_before)) {
    return false;
  }
  // 6. The inline position a vertical move keeps.
  int32_t inline_x = 0;
  // Measured before the selection is replaced below, because the column belongs to the place the
  // caret is leaving. If Worker has measured it already, that value is used.
  if (!selection_.IsNone() && HasFrameForMeasuring(selection_.start())) {
    if (remembered_inline_position_ == kInlinePositionUnset) {
      remembered_inline_position_ = CaretInlinePosition(CanonicalStart());
    }
    inline_x = remembered_inline_position_;
  }

  // The new record starts from defaults, so it has character granularity and no trailing white
  // space. A move by word therefore does not widen the result to words.
  SelectionEndpoints next;
  next.affinity = 1;
  if (!extend) {
    // 7.
    next.base = next.extent = result.position();
    // A plain move keeps the affinity of the place it reached, so a caret at a line wrap shows on
    // the line that was meant. Extensions stay downstream.
    next.affinity = static_cast<int32_t>(result.affinity());
    next.directional =
        frame_ == nullptr || (settings_.has_settings && settings_.EditingBehaviorKind() != 0);
  } else {
    Position extent = result.position();
    const bool kind_zero_frame = FrameWithKindZeroRules();
    // 8a. A word, line or paragraph extension that crosses the base stops at it.
    if (!selection_.IsCaret() && kind_zero_frame &&
        (granularity == kWordGranularity || granularity == kLineGranularity ||
         granularity == kParagraphGranularity)) {
      // The trial selection shows whether the new extent lies on the other side of the base. For a
      // directional selection with base 10 and extent 15, a step back to 8 turns the order round,
      // so the extent is set to 10 and the selection closes up at its base.
      SelectionEndpoints trial = selection_.ToEndpoints();
      trial.base = prepared.base;
      trial.extent = extent;
      DisplaySelection crossed = DisplaySelection::FromEndpoints(trial);
      if (crossed.base_is_first() != selection_.base_is_first()) {
        const int32_t affinity = selection_.IsRange() ? (selection_.base_is_first() ? 0 : 1)
                                                      : selection_.affinity();
        extent = Canonical(selection_.base(), affinity).position();
      }
    }
    next.directional = 1;
    if (kind_zero_frame && !selection_.IsCaret() &&
        (granularity == kLineBoundary || granularity == kParagraphBoundary ||
         granularity == kDocumentBoundary)) {
      // 8b. A boundary extension of a range moves the side of the range it goes towards.
      bool toward_end;
      // Left and right are turned into towards the start or the end by the direction of the
      // extent's block, so the test below needs just one flag.
      switch (direction) {
        case kMoveForward: toward_end = true; break;
        case kMoveRight: toward_end = ExtentBlockDirection() == 1; break;
        case kMoveLeft: toward_end = ExtentBlockDirection() == 0; break;
        default: toward_end = false; break;
      }
      const bool base_first = selection_.base_is_first();
      // With base 4 and extent 9, going forward to 20 moves the extent and gives 4 to 20. Going
      // backward to 0 replaces the base and gives 0 to 9, so the range grows on that side and
      // keeps what was selected.
      if (toward_end == base_first) {
        next.base = selection_.base();
        next.extent = extent;
      } else {
        next.base = extent;
        next.extent = selection_.extent();
      }
    } else {
      // 8c.
      next.base = selection_.base();
      next.extent = extent;
    }
  }
  selection_ = DisplaySelection::FromEndpoints(next);
  // 9.
  if (granularity == kLineGranularity || granularity == kParagraphGranularity) {
    // Remembered for the next vertical step, so that a caret which passed through a short line can
    // return to its column. If nothing could be measured, 0 is stored.
    remembered_inline_position_ = inline_x;
  }
  return true;
}

bool SelectionMover::ModifyByDistance(int32_t alter, int32_t distance, int32_t vertical_direction) {
  const bool down = vertical_direction == kVerticalDown;
  // 1.
  if (alter == kSelectionAlterExtend) {
    // Down is prepared like forward and up like backward, so the extent is on the side the
    // extension heads for unless the selection is directional.
    selection_ = DisplaySelection::FromEndpoints(
        PrepareForExtension(down ? kMoveForward : kMoveBackward));
  }
  // 2.
  DisplayPosition start;
  int32_t inline_x = 0;
  if (alter == kSelectionAlterExtend) {
    start = ExtentPosition();
    inline_x = ExtentInlinePosition();
  } else if (alter == kSelectionAlterMove) {
    // A move begins at the side of the range it heads for, and the selector makes the column come
    // from that same end. An alter code that is neither value leaves `start` null and fails below.
    start = down ? CanonicalEnd() : CanonicalStart();
    inline_x = RememberedInlinePosition(down ? 1 : 0);
  }
  if (start.IsNull()) return false;
  // 3.
  const gfx2d::IntRect start_rect = AbsoluteCaretRectOfDisplayPosition(start);
  // Distances are measured between caret rectangles, so a start without a visible one gives
  // nothing to measure from.
  if (start_rect.IsEmpty()) return false;
  auto reference_line = [down](const gfx2d::IntRect& rect) {
    // Upward lines are negated so that progress counts as positive both ways. From a middle of 110
    // up to one of 70 the difference is -70 - (-110) = 40. The sum is made in 64 bits, so large
    // coordinates do not overflow.
    const int64_t middle = int64_t{rect.y} + rect.height / 2;
    return down ? middle : -middle;
  };
  const int64_t start_line = reference_line(start_rect);
  // 4.
  DisplayPosition candidate;
  int64_t farthest = start_line;
  DisplayPosition position = start;
  while (true) {
    DisplayPosition next =
        down ? NextLineCaretPosition(position, InlineLength(inline_x), EditableType::kStyle)
             : PreviousLineCaretPosition(position, InlineLength(inline_x), EditableType::kStyle);
    // A step that gives no place or the same place means there are no more lines. Without the
    // second test the loop would not end.
    if (next.IsNull() || next == position) break;
    const gfx2d::IntRect rect = AbsoluteCaretRectOfDisplayPosition(next);
    if (rect.IsEmpty()) break;
    const int64_t line = reference_line(rect);
    if (line - start_line > distance) break;
    // A step that stays level or goes back is not taken as the result, but the walk still goes on
    // from it.
    if (line > farthest) {
      farthest = line;
      candidate = next;
    }
    position = next;
  }
  // 5.
  if (candidate.IsNull()) return false;
  SelectionEndpoints next;
  if (alter == kSelectionAlterExtend) {
    next.base = selection_.base();
    next.extent = candidate.position();
    next.directional = 1;
    next.affinity = 1;
  } else {
    next.base = next.extent = candidate.position();
    // The affinity follows the direction and not the candidate found: downstream after moving
    // down, upstream after moving up.
    next.affinity = down ? 1 : 0;
    next.directional =
        frame_ == nullptr || (settings_.has_settings && settings_.EditingBehaviorKind() != 0);
  }
  selection_ = DisplaySelection::FromEndpoints(next);
  return true;
}

}  // namespace engine
