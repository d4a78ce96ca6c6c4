/*
 * Searches a document for a string, starting from a reference range. Both locate functions follow
 * one plan, over the DOM tree or the flat tree: cut the document's range down by the reference,
 * search it, search once more when the match is the reference itself, and last, with
 * kFindWrapAround, search the whole document. FindText takes the frame's selection as the
 * reference and turns the match into the new selection. FindTextAndReveal takes the previous
 * match, scrolls to the new one and returns it, so the caller can pass it back in. The FrameEditor
 * methods at the end forward to these two.
 */
#include "engine/editing/editor/find_text.h"

#include "engine/dom/collections/range.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/iterators/locate_string.h"
#include "engine/editing/iterators/range_normalization.h"
#include "engine/editing/iterators/range_text_bounds.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {
namespace {

PositionRange DocumentRange(Document& document) {
  return PositionRange::Make(Position::FirstInNode(&document), Position::LastInNode(&document));
}

FlatPositionRange FlatDocumentRange(Document& document) {
  return FlatPositionRange{FlatPosition::FirstInNode(&document),
                           FlatPosition::LastInNode(&document)};
}

// The search range before the first search: from the reference on, or up to it; a match may
// begin inside the reference with kFindStartInSelection.
template <typename RangeType>
RangeType SearchRangeFrom(const RangeType& document_range, const RangeType& reference,
                          uint32_t options) {
  // Take the text "aXbXc" with the reference on the first X, offsets 1 to 2. Forwards the search
  // covers 2 to 5, backwards 0 to 1. With kFindStartInSelection it covers 1 to 5 forwards and 0 to
  // 2 backwards, so the reference itself can match.
  RangeType search = document_range;
  if (reference.start.IsNull()) return search;
  const bool forward = (options & kFindBackwards) == 0;
  const bool inside = (options & kFindStartInSelection) != 0;
  if (forward) {
    search.start = inside ? reference.start : reference.end;
  } else {
    search.end = inside ? reference.end : reference.start;
  }
  return search;
}

// The bounding box of `range`'s text in document coordinates, in 1/64 pixel units.
runtime_base::SubpixelRect TextBoundsOf(Range* range) {
  using runtime_base::SubpixelLength;
  // The integers already count 1/64 pixels, so FromRaw takes them unscaled: a raw width of 640 is
  // 10 pixels.
  IntRect rect = IntRectInSubpixels(TextBoundsOfRange(range));
  return {{SubpixelLength::FromRaw(rect.x), SubpixelLength::FromRaw(rect.y)},
          {SubpixelLength::FromRaw(rect.width), SubpixelLength::FromRaw(rect.height)}};
}

// Scrolls the text of `range` into view from the first box at or above `first`'s layout node,
// centred where it is not shown; nothing when `first` is not rendered.
void ScrollMatchIntoView(Range* range, Node* first) {
  if (first == nullptr) return;
  // Text and inline nodes have no box of their own to scroll from. The cast below relies on this
  // loop ending at a box or at null.
  LayoutNode* layout = first->GetLayoutNode();
  while (layout != nullptr && !layout->IsBox()) layout = layout->Parent();
  if (layout == nullptr) return;
  auto* box = static_cast<BoxLayoutNode*>(layout);
  runtime_base::SubpixelRect bounds = TextBoundsOf(range);
  // The box wants a rectangle relative to itself, so its own document position is subtracted: text
  // at y 500 in a box that starts at 420 gives a local y of 80.
  const runtime_base::SubpixelPoint origin = runtime_base::LocalToDocumentPoint(*box, {});
  const runtime_base::SubpixelRect local{bounds.location - origin, bounds.size};
  box->ScrollRectIntoView(local, ScrollAlignment::kCenterIfNeeded, ScrollAlignment::kCenterIfNeeded,
                          /*scroll_type=*/0, /*visual_viewport=*/true);
}

}  // namespace

Range* LocateStringFromReference(Document& document, const RefString& target,
                                 const PositionRange& reference, uint32_t options) {
  if (target.IsEmpty()) return nullptr;
  const PositionRange whole = DocumentRange(document);
  const PositionRange search = SearchRangeFrom(whole, reference, options);
  Range* match = LocateString(search, target, options);
  // The match is normalized first because one piece of text can be bounded by different node and
  // offset pairs. Without kFindStartInSelection the search range leaves the reference out, so no
  // check is needed.
  if (match != nullptr && !reference.start.IsNull() && (options & kFindStartInSelection) != 0 &&
      NormalizeRange(PositionRange::FromRange(match)).Equals(reference)) {
    // The match is the reference itself: search again past it.
    PositionRange found = PositionRange::FromRange(match);
    // The ends were copied into `found` before this, as they are needed after the range is
    // detached.
    match->Detach();
    PositionRange again = search;
    if ((options & kFindBackwards) == 0) {
      again.start = found.end;
    } else {
      again.end = found.start;
    }
    match = LocateString(again, target, options);
  }
  if (match != nullptr) return match;
  // Wrapping searches the whole document, not just the part left out, so a reference that is the
  // sole occurrence is found again.
  if ((options & kFindWrapAround) == 0) return nullptr;
  return LocateString(whole, target, options);
}

Range* LocateStringFromReferenceInFlatTree(Document& document, const RefString& target,
                                           const FlatPositionRange& reference, uint32_t options) {
  if (target.IsEmpty()) return nullptr;
  const FlatPositionRange whole = FlatDocumentRange(document);
  const FlatPositionRange search = SearchRangeFrom(whole, reference, options);
  Range* match = LocateStringInFlatTree(search, target, options);
  if (match != nullptr && !reference.start.IsNull() && (options & kFindStartInSelection) != 0) {
    // Same check as in LocateStringFromReference, with the two normalized ends compared one by
    // one.
    FlatPositionRange found = FlatPositionRange::FromRange(match);
    FlatPositionRange normal = NormalizeRange(found);
    if (FlatPosition::Equals(normal.start, reference.start) &&
        FlatPosition::Equals(normal.end, reference.end)) {
      match->Detach();
      FlatPositionRange again = search;
      if ((options & kFindBackwards) == 0) {
        again.start = found.end;
      } else {
        again.end = found.start;
      }
      match = LocateStringInFlatTree(again, target, options);
    }
  }
  if (match != nullptr) return match;
  if ((options & kFindWrapAround) == 0) return nullptr;
  return LocateStringInFlatTree(whole, target, options);
}

bool FindText(InProcessFrame& frame, const RefString& target, uint32_t options) {
  Document* document = frame.document();
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (document == nullptr || owner == nullptr) return false;
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  const PositionRange reference = PositionRange::Make(shown.start(), shown.end());
  Range* match = LocateStringFromReference(*document, target, reference, options | kFindForScript);
  if (match == nullptr) return false;
  SelectionEndpoints endpoints;
  // The match's ends are copied into positions before the range is detached below.
  if (Node* start = match->start().container()) {
    endpoints.base = Position::Make(start, match->start().Offset());
    endpoints.extent = Position::Make(match->end().container(), match->end().Offset());
  }
  // Affinity 1 is downstream: where a line wraps, the place counts as the start of the lower line.
  endpoints.affinity = 1;
  match->Detach();
  owner->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  owner->RevealSelection(ScrollAlignment::kCenterIfNeeded, /*reveal_mode=*/1);
  return true;
}

Range* FindTextAndReveal(InProcessFrame& frame, const RefString& target, Range* previous,
                         uint32_t options) {
  Document* document = frame.document();
  if (document == nullptr) return nullptr;
  // Layout must be current before the search, and ScrollMatchIntoView reads layout nodes after it.
  document->RunStyleAndLayoutUpdate();
  const FlatPositionRange reference =
      previous != nullptr ? FlatPositionRange::FromRange(previous) : FlatPositionRange();
  Range* match = LocateStringFromReferenceInFlatTree(*document, target, reference, options);
  if (match == nullptr) return nullptr;
  Node* first = match->FirstNode();
  ScrollMatchIntoView(match, first);
  // Sequential focus navigation, such as the Tab key, goes on from the match.
  document->SetSequentialFocusNavigationStartingPoint(first);
  return match;
}

bool FrameEditor::FindText(const RefString& target, uint32_t options) {
  return engine::FindText(*frame_, target, options);
}

bool FrameEditor::FindAndSelectString(const RefString& target, uint32_t options) {
  // Answers before the selection is brought up to date; engine::FindText would reach the same
  // false later.
  if (target.IsEmpty()) return false;
  return engine::FindText(*frame_, target, options);
}

Range* FrameEditor::FindTextAndReveal(const RefString& target, Range* previous, uint32_t options) {
  return engine::FindTextAndReveal(*frame_, target, previous, options);
}

}  // namespace engine
