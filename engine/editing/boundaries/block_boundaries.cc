/*
 * Most queries resolve the caret to one element (its enclosing block, the document element or its
 * outermost editable root) and ask DisplayPosition for the first or last place in it. The block
 * tests recompute that edge and compare positions, whereas the document and content tests step one
 * caret candidate outward and look at whether a real place is reached. Null carets are turned away
 * before their position is read. No state is kept between calls.
 */
#include "engine/editing/boundaries/block_boundaries.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/enclosing_structure.h"

namespace engine {

namespace {

// The search starts from the container rather than the anchor, so a position before or after a
// node is judged by the node that holds it. A null result covers a null caret, a missing container
// and a missing block alike, and callers turn it into a null place.
Element* BlockAround(const DisplayPosition& caret, BoundaryCrossing rule) {
  if (caret.IsNull()) return nullptr;
  Node* container = caret.position().ContainerNode();
  return container != nullptr ? EnclosingBlock(container, rule) : nullptr;
}

Element* DocumentElementOf(const DisplayPosition& caret) {
  if (caret.IsNull()) return nullptr;
  Document* document = caret.position().AnchorNode()->document();
  return document != nullptr ? document->documentElement() : nullptr;
}

}  // namespace

DisplayPosition BlockStart(const DisplayPosition& caret, BoundaryCrossing rule) {
  Element* block = BlockAround(caret, rule);
  return block != nullptr ? DisplayPosition::FirstInNode(block) : DisplayPosition();
}

DisplayPosition BlockEnd(const DisplayPosition& caret, BoundaryCrossing rule) {
  Element* block = BlockAround(caret, rule);
  return block != nullptr ? DisplayPosition::LastInNode(block) : DisplayPosition();
}

// Compares the block elements themselves, not places in them. Both lookups use Never, while
// IsBlockStart and IsBlockEnd use StopAfter, so the blocks meant by these tests can differ where
// editability changes.
bool ShareBlock(const DisplayPosition& a, const DisplayPosition& b) {
  if (a.IsNull()) return false;
  return BlockAround(a, BoundaryCrossing::Never) == BlockAround(b, BoundaryCrossing::Never);
}

// Only positions are compared; a caret that differs from the block's first place in affinity alone
// still counts as standing there.
bool IsBlockStart(const DisplayPosition& caret) {
  return !caret.IsNull() &&
         Position::Equals(caret.position(),
                          BlockStart(caret, BoundaryCrossing::StopAfter).position());
}

bool IsBlockEnd(const DisplayPosition& caret) {
  return !caret.IsNull() &&
         Position::Equals(caret.position(),
                          BlockEnd(caret, BoundaryCrossing::StopAfter).position());
}

// A document that begins or ends with editable content has no place of its own at the document
// element's edge (a place is made canonical without leaving the editability it is in): the
// nearest caret candidate inside stands for the edge then.
DisplayPosition DocumentStart(const DisplayPosition& caret) {
  Element* element = DocumentElementOf(caret);
  if (element == nullptr) return DisplayPosition();
  const DisplayPosition start = DisplayPosition::FirstInNode(element);
  if (!start.IsNull()) return start;
  // The search begins before the element's first child, so the first candidate it meets going
  // forward is the earliest one inside. DocumentEnd mirrors this from after the last child.
  const Position first = NextCaretCandidate(Position(element, AnchorKind::BeforeChildren));
  return first.IsNull() ? DisplayPosition() : MakeDisplayPosition({first, Affinity::kDownstream});
}

DisplayPosition DocumentEnd(const DisplayPosition& caret) {
  Element* element = DocumentElementOf(caret);
  if (element == nullptr) return DisplayPosition();
  const DisplayPosition end = DisplayPosition::LastInNode(element);
  if (!end.IsNull()) return end;
  const Position last = PreviousCaretCandidate(Position(element, AnchorKind::AfterChildren));
  return last.IsNull() ? DisplayPosition() : MakeDisplayPosition({last, Affinity::kDownstream});
}

bool IsDocumentStart(const DisplayPosition& caret) {
  if (caret.IsNull()) return false;
  const Position previous = PreviousDistinctCaretCandidate(caret.position());
  // A candidate at offset 0 of a parentless node is the root's own edge, not somewhere a caret
  // could move to, so reaching it means nothing precedes the caret.
  if (previous.IsNull() || IsAtStartOfTree(previous)) return true;
  const DisplayPosition place = MakeDisplayPosition({previous, Affinity::kDownstream});
  // The earlier candidate may be made canonical into the caret's own place; that is no move
  // backward, so the caret still counts as first.
  return place.IsNull() || Position::Equals(place.position(), caret.position());
}

bool IsContentEnd(const DisplayPosition& caret) {
  if (caret.IsNull()) return false;
  return MakeDisplayPosition({NextDistinctCaretCandidate(caret.position()), caret.affinity()})
      .IsNull();
}

bool IsContentEndInFlatTree(const FlatDisplayPosition& caret) {
  if (caret.IsNull()) return false;
  const FlatDisplayPosition next = MakeDisplayPositionInFlatTree(
      {NextDistinctCaretCandidate(caret.position()), caret.affinity()});
  // This test must come before the anchor is read below, because a null place has no anchor to
  // inspect.
  if (next.IsNull()) return true;
  const Node* anchor = next.position().AnchorNode();
  // A next place standing right after a text control means the step has left the control's inner
  // editor. The HTML element check comes first because it guards the cast to Element.
  return next.position().Kind() == AnchorKind::After && anchor->IsHtmlElement() &&
         static_cast<const Element*>(anchor)->IsTextControl();
}

DisplayPosition EditableContentStart(const DisplayPosition& caret) {
  if (caret.IsNull()) return DisplayPosition();
  // Unlike DocumentStart, a null first place in the root is returned as it is, with no search for
  // a candidate further in.
  Node* root = OutermostEditableRoot(caret.position());
  return root != nullptr ? DisplayPosition::FirstInNode(root) : DisplayPosition();
}

DisplayPosition EditableContentEnd(const DisplayPosition& caret) {
  if (caret.IsNull()) return DisplayPosition();
  Node* root = OutermostEditableRoot(caret.position());
  return root != nullptr ? DisplayPosition::LastInNode(root) : DisplayPosition();
}

}  // namespace engine
