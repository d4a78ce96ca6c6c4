#include "engine/editing/editor/find_text.h"

#include <algorithm>
#include <vector>

#include "engine/dom/collections/range.h"
#include "engine/dom/names/float_quad.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/locate_string.h"
#include "engine/editing/iterators/range_normalization.h"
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

// A pixel rectangle in 1/64 pixel units, each side saturating.
int32_t ToSubpixel(int32_t v) {
  constexpr int32_t kLimit = 1 << 25;
  if (v >= kLimit) return std::numeric_limits<int32_t>::max();
  if (v < -kLimit) return std::numeric_limits<int32_t>::min();
  return v * 64;
}

// The union of the enclosing integer rectangles of `range`'s text, in document coordinates.
runtime_base::SubpixelRect TextBoundsOf(Range* range) {
  std::vector<FloatQuad> quads;
  range->CollectTextQuads(&quads);
  bool any = false;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  for (const FloatQuad& quad : quads) {
    float x0 = std::min({quad.p1.x, quad.p2.x, quad.p3.x, quad.p4.x});
    float y0 = std::min({quad.p1.y, quad.p2.y, quad.p3.y, quad.p4.y});
    float x1 = std::max({quad.p1.x, quad.p2.x, quad.p3.x, quad.p4.x});
    float y1 = std::max({quad.p1.y, quad.p2.y, quad.p3.y, quad.p4.y});
    IntRect rect = RectToEnclosingIntegers({x0, y0, x1 - x0, y1 - y0});
    if (rect.width <= 0 && rect.height <= 0) continue;
    if (!any) {
      left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
      any = true;
      continue;
    }
    left = std::min(left, rect.x);
    top = std::min(top, rect.y);
    right = std::max(right, rect.x + rect.width);
    bottom = std::max(bottom, rect.y + rect.height);
  }
  using runtime_base::SubpixelLength;
  return {{SubpixelLength::FromRaw(ToSubpixel(left)), SubpixelLength::FromRaw(ToSubpixel(top))},
          {SubpixelLength::FromRaw(ToSubpixel(right - left)),
           SubpixelLength::FromRaw(ToSubpixel(bottom - top))}};
}

// Scrolls the text of `range` into view from the first box at or above `first`'s layout node,
// centred where it is not shown; nothing when `first` is not rendered.
void ScrollMatchIntoView(Range* range, Node* first) {
  if (first == nullptr) return;
  LayoutNode* layout = first->GetLayoutNode();
  while (layout != nullptr && !layout->IsBox()) layout = layout->Parent();
  if (layout == nullptr) return;
  auto* box = static_cast<BoxLayoutNode*>(layout);
  runtime_base::SubpixelRect bounds = TextBoundsOf(range);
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
  if (match != nullptr && !reference.start.IsNull() && (options & kFindStartInSelection) != 0 &&
      NormalizeRange(PositionRange::FromRange(match)).Equals(reference)) {
    // The match is the reference itself: search again past it.
    PositionRange found = PositionRange::FromRange(match);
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
  if (Node* start = match->start().container()) {
    endpoints.base = Position::Make(start, match->start().Offset());
    endpoints.extent = Position::Make(match->end().container(), match->end().Offset());
  }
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
  document->RunStyleAndLayoutUpdate();
  const FlatPositionRange reference =
      previous != nullptr ? FlatPositionRange::FromRange(previous) : FlatPositionRange();
  Range* match = LocateStringFromReferenceInFlatTree(*document, target, reference, options);
  if (match == nullptr) return nullptr;
  Node* first = match->FirstNode();
  ScrollMatchIntoView(match, first);
  document->SetSequentialFocusNavigationStartingPoint(first);
  return match;
}

}  // namespace engine
