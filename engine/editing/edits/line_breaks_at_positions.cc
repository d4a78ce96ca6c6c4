/*
 * Answers two questions by first normalising a caret place and then looking at the node it lands
 * in. The break test accepts a line break element outright and consults layout only for texts,
 * where the white-space style decides whether a line feed counts. The style query steps over a
 * paragraph end before it normalises, so its result lies in the paragraph that follows. Nothing is
 * changed or cached, so the answers are only as current as the layout.
 */
#include "engine/editing/edits/line_breaks_at_positions.h"

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/text_walker_node_rules.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/collapsed_text.h"

namespace engine {
namespace {

// Every white-space value but normal and nowrap keeps line feeds.
bool StyleKeepsLineBreaks(const LayoutNode* layout_node) {
  const auto white_space = static_cast<uint8_t>(WhiteSpaceOfText(layout_node));
  // This relies on the numbering of the enum: normal and nowrap must have both low bits clear, and
  // every other value at least one set.
  return (white_space & 0x3) != 0;
}

}  // namespace

bool HasLineBreakAtPosition(const Position& position) {
  if (position.IsNull()) return false;
  Node* anchor = position.AnchorNode();
  if (IsLineBreakTagElement(anchor) && position.AtFirstEditingPosition()) return true;
  const LayoutNode* layout_node = anchor->GetLayoutNode();
  if (layout_node == nullptr || !anchor->IsTextNode() || !StyleKeepsLineBreaks(layout_node)) {
    return false;
  }
  const RefString& data = static_cast<CharacterData*>(anchor)->data();
  const int32_t offset = position.StoredOffset();
  // The offset may equal the length: in "ab\n" offset 2 is a break, while 3 is past the data and
  // gives false.
  return offset >= 0 && static_cast<uint32_t>(offset) < data.Length() && data[offset] == u'\n';
}

bool HasLineBreakAtDisplayPosition(const DisplayPosition& position) {
  return HasLineBreakAtPosition(
      ForwardEquivalentPosition(position.position(), BoundaryCrossing::Never));
}

Position SelectionStartForStyleQuery(const Position& position) {
  DisplayPosition caret = MakeDisplayPosition({position, Affinity::kDownstream});
  if (caret.IsNull()) return Position();
  // A selection that starts right before a paragraph break takes its style from the next
  // paragraph, where its first selected character is.
  if (IsParagraphEnd(caret, BoundaryCrossing::Never)) {
    caret = MakeDisplayPosition({NextDistinctCaretCandidate(caret.position()), caret.affinity()});
  }
  return ForwardEquivalentPosition(caret.position(), BoundaryCrossing::Never);
}

}  // namespace engine
