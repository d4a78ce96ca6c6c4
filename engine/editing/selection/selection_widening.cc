/*
 * Widens the two ends of a selection to a text unit, holds them inside the editing region of the
 * base, and classifies the resulting pair of ends. The algorithms are templates written once over
 * a position type; WideningSteps supplies the boundary searches and conversions for each tree, and
 * the exported functions at the bottom only pick the instantiation. The start is widened first
 * because widening the end consults it. The region step then works on a whole selection through
 * pointers to its fields and may empty it. No state is kept between calls.
 */
#include "engine/editing/selection/selection_widening.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/boundaries/sentence_boundaries.h"
#include "engine/editing/boundaries/text_boundary_search.h"
#include "engine/editing/boundaries/word_boundaries.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/editable_place_searches.h"
#include "engine/editing/iterators/editable_region_clamps.h"
#include "engine/editing/iterators/line_boundaries.h"
#include "engine/editing/iterators/structure_display_queries.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_endpoints.h"

namespace engine {
namespace {

// The operations widening and the editing-region step call, for each tree. Editing roots and
// editability of a flat-tree place are those of its node-tree form.
template <typename PositionType>
struct WideningSteps;

// Members that share a name with a free function call it with `engine::`; unqualified, the name
// would find the member itself and not the free function.
template <>
struct WideningSteps<Position> {
  using Place = DisplayPosition;

  // Affinity matters at a soft wrap, where one position can show at the end of a line or at the
  // start of the next.
  static Place Display(const Position& p, Affinity affinity) {
    return MakeDisplayPosition({p, affinity});
  }
  // The affinity goes into the lookup but is dropped from the result, so a caller that still needs
  // it has to pass it again.
  static Position Canonical(const Position& p, Affinity affinity = Affinity::kDownstream) {
    return Display(p, affinity).position();
  }
  static bool Equal(const Position& a, const Position& b) { return Position::Equals(a, b); }
  // Hands back the argument itself, so the result must not outlive it; the flat-tree twin returns
  // a new value. Template code has to work with both.
  static const Position& NodeTreeForm(const Position& p) { return p; }

  static bool IsContentEnd(const Place& v) { return engine::IsContentEnd(v); }
  static Place LineStart(const Place& v) { return LineStartPosition(v); }
  static Place LineEnd(const Place& v) { return LineEndPosition(v); }
  static bool AtLineStart(const Place& v) { return engine::AtLineStart(v); }
  static Position ParagraphStart(const Position& p) {
    return engine::ParagraphStart(p, BoundaryCrossing::Never);
  }
  static Position ParagraphEnd(const Position& p) {
    return engine::ParagraphEnd(p, BoundaryCrossing::Never);
  }
  static bool IsParagraphEnd(const Place& v) {
    return engine::IsParagraphEnd(v, BoundaryCrossing::Never);
  }
  // Unlike the paragraph wrappers, which pass `Never`, this one passes `StopAfter`; the flat-tree
  // call takes no crossing argument.
  static Place PreviousCaretPlace(const Place& v) {
    return engine::PreviousCaretPlace(v, BoundaryCrossing::StopAfter);
  }
  static Position BoundaryBackward(const Position& p, TextBoundaryCallback rule) {
    return FindTextBoundaryBackward(p, rule);
  }
  static Position BoundaryForward(const Position& p, TextBoundaryCallback rule) {
    return FindTextBoundaryForward(p, rule);
  }
  static Position WordStart(const Place& v, WordSide side) { return engine::WordStart(v, side); }
  static Position WordEnd(const Place& v, WordSide side) { return engine::WordEnd(v, side); }
  static Position NextDistinct(const Position& p) { return NextDistinctCaretCandidate(p); }
  static Position PreviousDistinct(const Position& p) { return PreviousDistinctCaretCandidate(p); }
  static Position BackwardEquivalent(const Position& p) {
    return BackwardEquivalentPosition(p, BoundaryCrossing::Never);
  }
  // `anchor` determines the region and `found` is the place being held in it; the affinity of the
  // clamped place is dropped.
  static Position ClampAfter(const Place& found, const Position& anchor) {
    return ClampToEditableRegionAfter(found, anchor).position();
  }
  static Element* TableRightBefore(const Place& v) { return engine::TableRightBefore(v); }
  static Position FirstInNode(Node* node) { return Position::FirstInNode(node); }
  static Position LastInNode(Node* node) { return Position::LastInNode(node); }
  static Position BeforeInParent(Node* node) { return Position::BeforeNodeInParent(node); }
  static Position AfterInParent(Node* node) { return Position::AfterNodeInParent(node); }
  static Position Anchored(Node* node, AnchorKind kind) { return Position(node, kind); }
};

// Offers the same member names as the node-tree version, since the templates below compile against
// either. A step added for use in a template needs an entry in both.
template <>
struct WideningSteps<FlatPosition> {
  using Place = FlatDisplayPosition;

  static Place Display(const FlatPosition& p, Affinity affinity) {
    return MakeDisplayPositionInFlatTree({p, affinity});
  }
  static FlatPosition Canonical(const FlatPosition& p, Affinity affinity = Affinity::kDownstream) {
    return Display(p, affinity).position();
  }
  static bool Equal(const FlatPosition& a, const FlatPosition& b) {
    return FlatPosition::Equals(a, b);
  }
  // Editability questions are asked of this form, while the ends themselves stay flat-tree
  // positions throughout.
  static Position NodeTreeForm(const FlatPosition& p) { return DomTreePositionOf(p); }

  static bool IsContentEnd(const Place& v) { return IsContentEndInFlatTree(v); }
  static Place LineStart(const Place& v) { return LineStartPositionInFlatTree(v); }
  static Place LineEnd(const Place& v) { return LineEndPositionInFlatTree(v); }
  static bool AtLineStart(const Place& v) { return AtLineStartInFlatTree(v); }
  static FlatPosition ParagraphStart(const FlatPosition& p) {
    return ParagraphStartInFlatTree(p, BoundaryCrossing::Never);
  }
  static FlatPosition ParagraphEnd(const FlatPosition& p) {
    return ParagraphEndInFlatTree(p, BoundaryCrossing::Never);
  }
  static bool IsParagraphEnd(const Place& v) {
    return IsParagraphEndInFlatTree(v, BoundaryCrossing::Never);
  }
  static Place PreviousCaretPlace(const Place& v) { return PreviousCaretPlaceInFlatTree(v); }
  static FlatPosition BoundaryBackward(const FlatPosition& p, TextBoundaryCallback rule) {
    return FindTextBoundaryBackwardInFlatTree(p, rule);
  }
  static FlatPosition BoundaryForward(const FlatPosition& p, TextBoundaryCallback rule) {
    return FindTextBoundaryForwardInFlatTree(p, rule);
  }
  static FlatPosition WordStart(const Place& v, WordSide side) {
    return WordStartInFlatTree(v, side);
  }
  static FlatPosition WordEnd(const Place& v, WordSide side) { return WordEndInFlatTree(v, side); }
  static FlatPosition NextDistinct(const FlatPosition& p) { return NextDistinctCaretCandidate(p); }
  static FlatPosition PreviousDistinct(const FlatPosition& p) {
    return PreviousDistinctCaretCandidate(p);
  }
  static FlatPosition BackwardEquivalent(const FlatPosition& p) {
    return BackwardEquivalentPositionInFlatTree(p, BoundaryCrossing::Never);
  }
  static FlatPosition ClampAfter(const Place& found, const FlatPosition& anchor) {
    return ClampToEditableRegionAfterInFlatTree(found, anchor).position();
  }
  static Element* TableRightBefore(const Place& v) { return engine::TableRightBefore(v); }
  static FlatPosition FirstInNode(Node* node) { return FlatPosition::FirstInNode(node); }
  static FlatPosition LastInNode(Node* node) { return FlatPosition::LastInNode(node); }
  static FlatPosition BeforeInParent(Node* node) { return FlatPosition::BeforeNodeInParent(node); }
  static FlatPosition AfterInParent(Node* node) { return FlatPosition::AfterNodeInParent(node); }
  static FlatPosition Anchored(Node* node, AnchorKind kind) { return FlatPosition(node, kind); }
};

// Whether the place stands at the last editing position of its anchor.
template <typename PositionType>
bool AtLastEditingPositionOf(const PositionType& p) {
  // A null position has no anchor to measure, so it is ruled out before the offset test
  // dereferences the anchor.
  if (p.IsNull()) return false;
  if (p.Kind() == AnchorKind::After || p.Kind() == AnchorKind::AfterChildren) return true;
  // Offsets past the maximum count as last too: with a maximum of 3, stored offsets 3 and 4 pass
  // and 2 does not. Kinds not named here answer false.
  return p.Kind() == AnchorKind::Offset && p.StoredOffset() >= p.AnchorNode()->MaxEditingOffset();
}

// Word widening takes the word before the place instead of the one after it at the content's
// end, and at the end of a soft-wrapped line (so the last word of the line is selected, not the
// first of the next one) unless that end is also the paragraph's end or the line's start.
template <typename PositionType>
bool TakesWordBefore(const typename WideningSteps<PositionType>::Place& v) {
  using Steps = WideningSteps<PositionType>;
  // Tested first because the end of the content is also a line end and a paragraph end, and the
  // tests below would turn it down.
  if (Steps::IsContentEnd(v)) return true;
  // Only positions are compared, but `v` carries its affinity into the line lookup, so a caret at
  // a soft wrap is judged against the line it shows on.
  if (!Steps::Equal(v.position(), Steps::LineEnd(v).position())) return false;
  // Start and end coincide on an empty line, which has no word of its own before the caret.
  if (Steps::Equal(v.position(), Steps::LineStart(v).position())) return false;
  // `v` is already canonical while the paragraph end is a raw position, so it is made canonical
  // before comparing; otherwise two spellings of one place could look different.
  return !Steps::Equal(v.position(), Steps::Canonical(Steps::ParagraphEnd(v.position())));
}

// The root element of the place's document; null without an anchor or a root element.
template <typename PositionType>
Element* RootElementOf(const PositionType& p) {
  if (p.IsNull()) return nullptr;
  Node* anchor = p.AnchorNode();
  // A position anchored in the document node itself uses that node; other anchors are asked for
  // their document.
  Document* document =
      anchor->IsDocumentNode() ? static_cast<Document*>(anchor) : anchor->document();
  return document != nullptr ? document->documentElement() : nullptr;
}

// The next caret place after `p` kept in p's editable region, canonical; null when none.
template <typename PositionType>
PositionType NextPlaceKeptInRegion(const PositionType& p) {
  using Steps = WideningSteps<PositionType>;
  PositionType next = Steps::NextDistinct(p);
  if (next.IsNull()) return PositionType();
  // The clamp is measured against `p`, the place stepped from, not against the selection's base.
  // Both callers test the result for null and fall back to the unit's own end.
  return Steps::Canonical(Steps::ClampAfter(Steps::Display(next, Affinity::kDownstream), p));
}

// Each case searches from the canonical place and answers a canonical start, or null when its unit
// has no boundary. The choices here have to match those in ExpandEnd, or the two ends would
// enclose different units.
template <typename PositionType>
PositionType ExpandStart(const typename WideningSteps<PositionType>::Place& place,
                         int32_t granularity) {
  using Steps = WideningSteps<PositionType>;
  // Relies on the numeric order of the granularity constants. Values outside the widening range
  // get the caller's position back as given, without being made canonical.
  if (granularity <= kCharacterGranularity || granularity > kDocumentBoundary) {
    return place.position();
  }
  // Keeps the caller's affinity so that the line and word cases see the line the caret is shown
  // on.
  const typename Steps::Place v = Steps::Display(place.position(), place.affinity());
  const PositionType& at = v.position();
  switch (granularity) {
    case kWordGranularity:
      // With \"one two\" as the whole content and the caret at offset 7, there is no word after
      // it, so the search runs backward to offset 4; ExpandEnd then looks on the same side and
      // stays at 7.
      if (TakesWordBefore<PositionType>(v)) {
        return Steps::Canonical(Steps::BoundaryBackward(at, &WordStartRule));
      }
      return Steps::Canonical(Steps::WordStart(v, WordSide::After));
    case kSentenceGranularity:
    case kSentenceBoundary:
      return Steps::Canonical(Steps::BoundaryBackward(at, &SentenceStartRule));
    case kLineGranularity:
    case kLineBoundary:
      // The line lookup already answers a display place, so its position needs no further
      // canonical step.
      return Steps::LineStart(v).position();
    case kParagraphGranularity:
      // Both tests are needed: a caret at the content's end but after some text is not at a line
      // start, and takes the ordinary path below.
      if (Steps::AtLineStart(v) && Steps::IsContentEnd(v)) {
        // A caret on an empty last line belongs to the paragraph before it.
        return Steps::Canonical(Steps::ParagraphStart(Steps::PreviousCaretPlace(v).position()));
      }
      return Steps::Canonical(Steps::ParagraphStart(at));
    case kParagraphBoundary:
      // The boundary form measures from the caret as it stands, without the step back for an empty
      // last line.
      return Steps::Canonical(Steps::ParagraphStart(at));
    case kDocumentBoundary: {
      Element* root = RootElementOf(at);
      if (root == nullptr) return PositionType();
      return Steps::Canonical(Steps::FirstInNode(root));
    }
  }
  // Reached only by a granularity inside the range that has no case above.
  return place.position();
}

// `start` is consulted only for word granularity and may be null. The word, line and paragraph
// cases can run one place past their unit to take in the paragraph break; the boundary cases stop
// at the unit's edge.
template <typename PositionType>
PositionType ExpandEnd(const PositionType& start,
                       const typename WideningSteps<PositionType>::Place& place,
                       int32_t granularity) {
  using Steps = WideningSteps<PositionType>;
  if (granularity <= kCharacterGranularity || granularity > kDocumentBoundary) {
    return place.position();
  }
  const typename Steps::Place v = Steps::Display(place.position(), place.affinity());
  const PositionType& at = v.position();
  switch (granularity) {
    case kWordGranularity: {
      // The same test that chose the word in ExpandStart, so both ends settle on one word.
      WordSide side = TakesWordBefore<PositionType>(v) ? WordSide::Before : WordSide::After;
      // Upstream affinity keeps a word end that falls on a soft wrap on the line the word is on,
      // and the paragraph-end test below sees it there.
      PositionType word_end = Steps::Canonical(Steps::WordEnd(v, side), Affinity::kUpstream);
      // The null test comes first so that the later ones have a place to work on. An empty table
      // cell is left alone: stepping over its break would carry the selection out of the cell.
      if (word_end.IsNull() ||
          !Steps::IsParagraphEnd(Steps::Display(word_end, Affinity::kUpstream)) ||
          (!start.IsNull() && IsEmptyTableCell(Steps::NodeTreeForm(start).AnchorNode()))) {
        return word_end;
      }
      // The word ends its paragraph: the paragraph break is selected too.
      PositionType end = Steps::NextDistinct(word_end);
      // Making the step canonical can itself give null, so `end` is tested again below.
      if (!end.IsNull()) end = Steps::Canonical(end, Affinity::kUpstream);
      Element* table = nullptr;
      // Slides back from the new end to see whether the step over the break went past a table: the
      // place before it is then the last position of the table element.
      PositionType before = end.IsNull() ? PositionType() : Steps::BackwardEquivalent(end);
      Node* anchor = before.AnchorNode();
      // The element test guards the cast below, and the null test covers the case where `end` is
      // null and `before` is empty.
      if (anchor != nullptr && anchor->IsElementNode() && DisplaysInsideTable(anchor) &&
          AtLastEditingPositionOf(before)) {
        table = static_cast<Element*>(anchor);
      }
      // No table in the way: take the place after the break, or the word's own end when nothing
      // follows it.
      if (table == nullptr) return end.IsNull() ? word_end : end;
      // A table that is not an enclosing block gets no extension, so the break stays unselected.
      if (!IsEnclosingBlock(table)) return word_end;
      // `end` cannot be null here, because a table is found only by sliding back from it. The
      // selection goes one caret place beyond it, within the region `end` lies in.
      PositionType kept = NextPlaceKeptInRegion(end);
      return kept.IsNull() ? word_end : kept;
    }
    case kSentenceGranularity:
    case kSentenceBoundary:
      return Steps::Canonical(Steps::BoundaryForward(at, &SentenceEndRule), Affinity::kUpstream);
    case kLineGranularity: {
      typename Steps::Place e = Steps::LineEnd(v);
      // A line that ends its paragraph takes the break as well; a soft-wrapped line stops at its
      // own end. If there is no place after the break, control falls through to the line end.
      if (!e.IsNull() && Steps::IsParagraphEnd(e)) {
        PositionType next = Steps::NextDistinct(e.position());
        if (!next.IsNull()) {
          // Reuses the affinity of the line end rather than the downstream default.
          PositionType canonical = Steps::Canonical(next, e.affinity());
          if (!canonical.IsNull()) return canonical;
        }
      }
      return e.position();
    }
    case kLineBoundary:
      // Stops at the line's end even where that is also the end of the paragraph.
      return Steps::LineEnd(v).position();
    case kParagraphGranularity: {
      PositionType paragraph_end = Steps::Canonical(Steps::ParagraphEnd(at));
      // Returned early because the step over the break and both fallbacks below need a paragraph
      // end.
      if (paragraph_end.IsNull()) return paragraph_end;
      PositionType end = Steps::NextDistinct(paragraph_end);
      if (!end.IsNull()) end = Steps::Canonical(end);
      // Covers both a missing next place and one without a canonical form, as at the end of the
      // content, where the paragraph has no break to take.
      if (end.IsNull()) return paragraph_end;
      // The same three outcomes as for a word: no table gives the place after the break, a table
      // that is no enclosing block gives the bare paragraph end, and a block table gives one place
      // further on.
      Element* table = Steps::TableRightBefore(Steps::Display(end, Affinity::kDownstream));
      if (table == nullptr) return end;
      if (!IsEnclosingBlock(table)) return paragraph_end;
      PositionType kept = NextPlaceKeptInRegion(end);
      return kept.IsNull() ? paragraph_end : kept;
    }
    case kParagraphBoundary:
      return Steps::Canonical(Steps::ParagraphEnd(at));
    case kDocumentBoundary: {
      Element* root = RootElementOf(at);
      if (root == nullptr) return PositionType();
      return Steps::Canonical(Steps::LastInNode(root));
    }
  }
  return place.position();
}

// The fields of a shown selection the editing-region step adjusts.
template <typename PositionType>
struct SelectionFields {
  // The pointers aim at the members of the selection being adjusted, so a write changes it at
  // once. Nothing is owned, and the struct lives only for one call.
  PositionType* base;
  PositionType* extent;
  PositionType* start;
  PositionType* end;
  int32_t* affinity;
  int32_t* kind;
  // Shared with other bits: it is read through a mask and changed by OR, so the rest of the byte
  // survives.
  uint8_t* flags;
};

// Empties all four places together, so no end is left pointing into content. Callers must return
// right afterwards, since the steps that follow need a base and ends.
template <typename PositionType>
void ClearSelection(const SelectionFields<PositionType>& s) {
  *s.base = *s.extent = *s.start = *s.end = PositionType();
  *s.kind = kNoSelection;
  *s.affinity = 1;
  *s.flags |= DisplaySelectionBase<PositionType>::kBaseIsFirst;
}

// The host of the shadow tree that holds the editing root of `p`; null outside one.
template <typename PositionType>
Element* HostAroundEditingRootOf(const PositionType& p) {
  Element* root = EditingRootOfPosition(WideningSteps<PositionType>::NodeTreeForm(p));
  return root != nullptr ? root->OwnerShadowHost() : nullptr;
}

// From `from`, steps caret place by caret place (backward or forward) until a place that is not
// editable and shares the base's nearest editable root; a walk that runs out of a shadow tree
// goes on beside its host. Null when there is no such place.
template <typename PositionType>
PositionType WalkToNonEditablePlace(const PositionType& from, Node* from_root,
                                    Element* base_ancestor, bool backward) {
  using Steps = WideningSteps<PositionType>;
  // A backward walk resumes after the host and a forward one before it. The walk thus meets the
  // host from the side it is coming from, and that place is tested like any other.
  const AnchorKind beside_host = backward ? AnchorKind::After : AnchorKind::Before;
  auto step = [&](const PositionType& p) {
    return backward ? Steps::PreviousDistinct(p) : Steps::NextDistinct(p);
  };
  // The first host comes from the end's outermost editable root, passed in by the caller; later
  // ones come from the editing root around each place visited.
  Element* host = from_root != nullptr ? from_root->OwnerShadowHost() : nullptr;
  // The walk moves before it tests, so `from` itself is not considered.
  PositionType p = step(from);
  Element* last_host_used = nullptr;
  auto fall_back_to_host = [&]() {
    // A host the walk has already stepped out of once would only bring it back: stop.
    if (!p.IsNull() || host == nullptr || host == last_host_used) return;
    last_host_used = host;
    p = Steps::Anchored(host, beside_host);
  };
  // Covers a first step that already ran out of places, before the loop would give up on a null
  // `p`.
  fall_back_to_host();
  while (!p.IsNull()) {
    const Position node_form = Steps::NodeTreeForm(p);
    // `base_ancestor` may be null, and then matches places whose own lookup gives null. It is not
    // null when the base sits in a non-editable part inside editable content; a place under
    // another root is then passed over even if it is not editable.
    if (EditingRootOfNearestEditable(node_form.ContainerNode()) == base_ancestor &&
        !IsEditablePosition(node_form)) {
      break;
    }
    // Has to be read before the step: once `p` turns null there is no place left to find the host
    // from.
    host = HostAroundEditingRootOf(p);
    Node* container = p.ContainerNode();
    // An atomic node is left in one move to its far side in the parent, instead of being stepped
    // through from within.
    if (container != nullptr && IsAtomicNode(container)) {
      p = backward ? Steps::BeforeInParent(container) : Steps::AfterInParent(container);
    } else {
      p = step(p);
    }
    fall_back_to_host();
  }
  return p.IsNull() ? p : Steps::Canonical(p);
}

template <typename PositionType>
Element* NearestEditableRootOf(const PositionType& p) {
  return EditingRootOfNearestEditable(WideningSteps<PositionType>::NodeTreeForm(p).ContainerNode());
}

// Compares the outermost editable roots of base, start and end, then moves only the ends that lie
// elsewhere. The base never moves, except when the whole selection is cleared.
template <typename PositionType>
void KeepInsideEditingRegion(const SelectionFields<PositionType>& s) {
  using Steps = WideningSteps<PositionType>;
  // A selection without these places has no region to compare and is left as it is.
  if (s.base->IsNull() || s.start->IsNull() || s.end->IsNull()) return;
  Node* base_root = OutermostEditableRoot(Steps::NodeTreeForm(*s.base));
  Node* start_root = OutermostEditableRoot(Steps::NodeTreeForm(*s.start));
  Node* end_root = OutermostEditableRoot(Steps::NodeTreeForm(*s.end));
  Element* base_ancestor = NearestEditableRootOf(*s.base);
  // Also true when all three roots are null, so the finer comparison with `base_ancestor` below
  // matters only once some end lies in editable content.
  if (base_root == start_root && base_root == end_root) return;

  if (base_root != nullptr) {
    // Based in editable content: pull the ends back into the base's editable root.
    if (start_root != base_root) {
      // When the root has no editable place after the start, the start collapses onto the end.
      PositionType first = FirstEditablePlaceAfterInRoot(*s.start, base_root);
      *s.start = first.IsNull() ? *s.end : Steps::Canonical(first);
    }
    if (end_root != base_root) {
      // Runs after the start was adjusted, so its fallback collapses onto the new start.
      PositionType last = LastEditablePlaceBeforeInRoot(*s.end, base_root);
      *s.end = last.IsNull() ? *s.start : Steps::Canonical(last);
    }
  } else {
    // Based outside editable content: cut the ends back to the non-editable content around it.
    if (end_root != nullptr || NearestEditableRootOf(*s.end) != base_ancestor) {
      PositionType end = WalkToNonEditablePlace(*s.end, end_root, base_ancestor, true);
      if (end.IsNull()) {
        // Returning at once also keeps the extent step below from running on emptied places.
        ClearSelection(s);
        return;
      }
      *s.end = end;
    }
    if (start_root != nullptr || NearestEditableRootOf(*s.start) != base_ancestor) {
      // The start walks forward while the end walked backward, so each moves toward the inside of
      // the range.
      PositionType start = WalkToNonEditablePlace(*s.start, start_root, base_ancestor, false);
      if (start.IsNull()) {
        ClearSelection(s);
        return;
      }
      *s.start = start;
    }
  }
  // Compares nearest editable roots, not outermost ones, so it can act even where the ends needed
  // no move. With the base first, the extent is on the end's side and takes the end; otherwise it
  // takes the start.
  if (NearestEditableRootOf(*s.extent) != base_ancestor) {
    bool base_first = (*s.flags & DisplaySelectionBase<PositionType>::kBaseIsFirst) != 0;
    *s.extent = base_first ? *s.end : *s.start;
  }
}

// None without a start; a caret when the ends are equal or slide back to one place; else a range.
template <typename PositionType>
int32_t KindOf(const PositionType& start, const PositionType& end) {
  using Steps = WideningSteps<PositionType>;
  // Only the start is tested for null; it alone decides that there is no selection.
  if (start.IsNull()) return 0;
  if (Steps::Equal(start, end)) return 1;
  // Catches ends stored as different positions that have no caret place between them.
  return Steps::Equal(Steps::BackwardEquivalent(start), Steps::BackwardEquivalent(end)) ? 1 : 2;
}

}  // namespace

Position ExpandStartToGranularity(const DisplayPosition& place, int32_t granularity) {
  return ExpandStart<Position>(place, granularity);
}

Position ExpandEndToGranularity(const Position& start, const DisplayPosition& place,
                                int32_t granularity) {
  return ExpandEnd<Position>(start, place, granularity);
}

// Changes the selection in place. The kind and affinity are written only when it is cleared, so
// after an end has moved `kind_` still describes the earlier ends and has to be worked out again.
void KeepSelectionInsideEditingRegion(DisplaySelection* selection) {
  KeepInsideEditingRegion<Position>({&selection->base_, &selection->extent_, &selection->start_,
                                     &selection->end_, &selection->affinity_, &selection->kind_,
                                     &selection->flags_});
}

int32_t SelectionKindOf(const Position& start, const Position& end) {
  return KindOf<Position>(start, end);
}

FlatPosition ExpandStartToGranularityInFlatTree(const FlatDisplayPosition& place,
                                                int32_t granularity) {
  return ExpandStart<FlatPosition>(place, granularity);
}

// `start` should come from the flat-tree start form; it is converted to the node tree only to look
// for an empty table cell.
FlatPosition ExpandEndToGranularityInFlatTree(const FlatPosition& start,
                                              const FlatDisplayPosition& place,
                                              int32_t granularity) {
  return ExpandEnd<FlatPosition>(start, place, granularity);
}

// Regions are decided on node-tree forms, but the places written back are flat-tree ones.
void KeepSelectionInsideEditingRegionInFlatTree(FlatDisplaySelection* selection) {
  KeepInsideEditingRegion<FlatPosition>({&selection->base_, &selection->extent_, &selection->start_,
                                         &selection->end_, &selection->affinity_, &selection->kind_,
                                         &selection->flags_});
}

int32_t SelectionKindOfInFlatTree(const FlatPosition& start, const FlatPosition& end) {
  return KindOf<FlatPosition>(start, end);
}

}  // namespace engine
