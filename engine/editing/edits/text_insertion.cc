/*
 * Passes text through a trusted event at the editing root before it is inserted, and converts
 * between selections and character offsets. Both event functions read the answer back from the
 * event object after the dispatch, so they see what a listener did to the text. The two offset
 * functions are opposites and count from a root node; a pair of all ones or null endpoints stand
 * for no result.
 */
#include "engine/editing/edits/text_insertion.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/text_offset_range.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/forms/text_insertion_event.h"

namespace engine {
namespace {

// The newline a root is asked about before a line break or a paragraph goes in.
RefString NewlineLiteral() {
  static const char16_t kNewline[] = {u'\n'};
  return MakeRefString16(kNewline, 1);
}

// The container of `position`: its anchor, or the anchor's parent for before and after anchors
// (none when that anchor is the root of a shadow tree).
Node* ContainerOf(const Position& position) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return nullptr;
  if (position.Kind() == AnchorKind::Before || position.Kind() == AnchorKind::After) {
    if (anchor->IsShadowRoot()) return nullptr;
  }
  return position.ContainerNode();
}

}  // namespace

RefString DispatchTextInsertionEvent(const RefString& text, const DisplaySelection& selection) {
  Node* container = ContainerOf(selection.start());
  Element* root = container != nullptr ? container->EditingRoot() : nullptr;
  if (root == nullptr) return text;
  auto* event = TextInsertionEvent::Create(text);
  root->DispatchTrustedEvent(event);
  return event->text();
}

bool RootAcceptsFixedText(const DisplaySelection& selection) {
  Element* root = EditingRootOfPosition(selection.start());
  if (root == nullptr) return false;
  // The newline is only a probe and nothing is inserted. Just emptiness counts, so a root that
  // swaps the newline for other text still accepts it.
  auto* event = TextInsertionEvent::Create(NewlineLiteral());
  root->DispatchTrustedEvent(event);
  return !event->text().IsEmpty();
}

SelectionTextOffsets SelectionTextOffsetsInRoot(InProcessFrame& frame) {
  SelectionTextOffsets offsets;
  SelectionOwner* owner = SelectionOwner::Of(frame);
  Document* document = frame.document();
  if (owner == nullptr || document == nullptr) return offsets;
  // Styles and layout are brought up to date before the shown selection is read, since it is
  // computed from them.
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  if (shown.IsNone()) return offsets;
  const PositionRange range = shown.FirstRange();
  if (range.start.IsNull()) return offsets;
  Node* root = EditingRootOfPosition(shown.base());
  if (root == nullptr) {
    Node* container = shown.base().ContainerNode();
    root = container != nullptr ? container->TreeRoot() : nullptr;
  }
  if (root == nullptr) return offsets;
  const TextOffsetRange found = TextOffsetRange::Create(root, range);
  // All ones is reserved for no selection, so 0xFFFFFFFE is the largest offset that can be
  // returned. A larger one gives none instead of being cut down by the cast.
  if (found.IsNotFound() || found.start > 0xFFFFFFFEu || found.end > 0xFFFFFFFEu) return offsets;
  offsets.start = static_cast<uint32_t>(found.start);
  offsets.end = static_cast<uint32_t>(found.end);
  return offsets;
}

SelectionEndpoints SelectionEndpointsFromTextOffsets(uint32_t start, uint32_t end, bool directional,
                                                     Node* root) {
  SelectionEndpoints endpoints;
  // Set before the early returns, so the direction is kept even when the endpoints stay null.
  endpoints.directional = directional ? 1 : 0;
  if (root == nullptr) return endpoints;
  TextOffsetRange offsets;
  offsets.start = start;
  offsets.end = end;
  const PositionRange range = TextOffsetRange::CreateRange(offsets, root);
  if (range.start.IsNull()) return endpoints;
  endpoints.base = range.start;
  endpoints.extent = range.end;
  return endpoints;
}

}  // namespace engine
