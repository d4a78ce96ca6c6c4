#include "engine/editing/iterators/line_candidates.h"

#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/layout/first_letter.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {

namespace {

using runtime_base::RootLineBox;
using runtime_base::TextBox;

// A first letter's text stands for the front of the text node it was cut from.
Node* NodeOfLeaf(const TextBox* box) {
  const auto* layout_node = static_cast<const LayoutNode*>(box->node);
  if (Node* text = TextOfFirstLetter(*layout_node)) return text;
  return layout_node->GetNode();
}

// The line a line break or an atomic inline stands on, when the position is at its edge (before
// or after it); null otherwise. A leaf of its own on a line answers; a line break, which the lines
// hold no leaf for, ends the line after the last leaf before it, each break between them ending one
// more line.
const RootLineBox* LineOfLeafNode(const LayoutNode* layout_node, AnchorKind kind) {
  if (layout_node == nullptr || layout_node->IsTextNode()) return nullptr;
  if (kind != AnchorKind::Before && kind != AnchorKind::After) return nullptr;
  const bool line_break = layout_node->IsLineBreak();
  if (!line_break && !layout_node->HasFlagA(runtime_base::LayoutNodeBase::kAtomicInlineLevel)) {
    return nullptr;
  }
  const auto* block = static_cast<const LayoutNode*>(runtime_base::LineBlockOf(*layout_node));
  if (block == nullptr || block->line_boxes() == nullptr) return nullptr;
  const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
  auto last_line_of = [&lines](const runtime_base::LayoutNodeBase* node) {
    int32_t found = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
      for (const TextBox& box : lines[i].text_boxes) {
        if (box.node == node) found = static_cast<int32_t>(i);
      }
    }
    return found;
  };
  const int32_t own = last_line_of(layout_node);
  if (own >= 0) return &lines[own];
  if (!line_break) return nullptr;
  int32_t line = 0;
  for (const LayoutNode* node = block->NextInPreOrder(block);
       node != nullptr && node != layout_node; node = node->NextInPreOrder(block)) {
    if (node->IsLineBreak()) {
      ++line;
      continue;
    }
    const int32_t shown = last_line_of(node);
    if (shown >= 0) line = shown;
  }
  if (line >= static_cast<int32_t>(lines.size())) return nullptr;
  return &lines[line];
}

// What both candidates share: the line showing the position, or the answer when there is none.
struct LineLookup {
  const RootLineBox* line = nullptr;
  // Set when no line box shows the position: the answer is this (null or the position).
  bool answered = false;
  Position answer;
  // The line break the position stands at, when the line was found through it: a line that
  // holds nothing but the break starts and ends before it.
  Node* line_break = nullptr;
};

LineLookup FindLine(const PositionWithAffinity& display) {
  LineLookup lookup;
  lookup.answered = true;
  if (display.IsNull()) return lookup;
  CaretBox caret = InlineBoxForDisplayPosition(display);
  if (caret.box != nullptr && caret.line != nullptr) {
    lookup.answered = false;
    lookup.line = caret.line;
    return lookup;
  }
  // A line break or an atomic inline shows no text, but its own leaf on a line stands for the
  // line: the places before and after it are on that line.
  const Position& position = display.position;
  Node* anchor = position.AnchorNode();
  const LayoutNode* layout_node = anchor->GetLayoutNode();
  if (const RootLineBox* own = LineOfLeafNode(layout_node, position.Kind())) {
    lookup.answered = false;
    lookup.line = own;
    if (layout_node->IsLineBreak()) lookup.line_break = anchor;
    return lookup;
  }
  // No line box: an empty block's lone place stands for its line; any other place has none.
  if (layout_node == nullptr || layout_node->IsInlineLevel() || layout_node->IsTextNode()) {
    return lookup;
  }
  bool at_start = false;
  switch (position.Kind()) {
    case AnchorKind::Offset:
      at_start = position.StoredOffset() == 0;
      break;
    case AnchorKind::Before:
    case AnchorKind::BeforeChildren:
      at_start = true;
      break;
    case AnchorKind::After:
    case AnchorKind::AfterChildren:
      at_start = anchor->MaxEditingOffset() == 0;
      break;
  }
  if (at_start) lookup.answer = position;
  return lookup;
}

const TextBox* StartLeaf(const RootLineBox& line, LineOrder order) {
  if (order == LineOrder::kLogical) {
    return runtime_base::InlineBoxLogicalStartWithNode(line, &LeafBelongsToRealNode);
  }
  const TextBox* leaf = runtime_base::InlineBoxFirstLeaf(line);
  while (leaf != nullptr && !LeafBelongsToRealNode(leaf->node)) {
    leaf = runtime_base::InlineBoxNextLeaf(line, leaf);
  }
  return leaf;
}

const TextBox* EndLeaf(const RootLineBox& line, LineOrder order) {
  if (order == LineOrder::kLogical) {
    return runtime_base::InlineBoxLogicalEndWithNode(line, &LeafBelongsToRealNode);
  }
  const TextBox* leaf = runtime_base::InlineBoxLastLeaf(line);
  while (leaf != nullptr && !LeafBelongsToRealNode(leaf->node)) {
    leaf = runtime_base::InlineBoxPreviousLeaf(line, leaf);
  }
  return leaf;
}

}  // namespace

bool LeafBelongsToRealNode(const runtime_base::LayoutNodeBase* node) {
  if (node == nullptr) return false;
  if (TextOfFirstLetter(*static_cast<const LayoutNode*>(node)) != nullptr) return true;
  if (node->IsAnonymous()) return false;
  const Node* dom_node = static_cast<const LayoutNode*>(node)->GetNode();
  return dom_node != nullptr && dom_node->PseudoElementKind() == 0;
}

PositionWithAffinity LineStartCandidate(const DisplayPosition& position, LineOrder order) {
  return LineStartCandidate(position.ToPositionWithAffinity(), order);
}

PositionWithAffinity LineStartCandidate(const PositionWithAffinity& position, LineOrder order) {
  LineLookup lookup = FindLine(position);
  if (lookup.answered) return {lookup.answer, Affinity::kDownstream};
  const TextBox* leaf = StartLeaf(*lookup.line, order);
  if (leaf == nullptr && lookup.line_break != nullptr) {
    return {Position(lookup.line_break, AnchorKind::Before), Affinity::kDownstream};
  }
  if (leaf == nullptr) return {};
  Node* node = NodeOfLeaf(leaf);
  if (node->IsTextNode()) {
    return {Position::Make(node, TextBoxCaretMinOffset(*leaf)), Affinity::kDownstream};
  }
  return {Position(node, AnchorKind::Before), Affinity::kDownstream};
}

DisplayPosition LineEndCandidate(const DisplayPosition& position, LineOrder order) {
  LineLookup lookup = FindLine(position.ToPositionWithAffinity());
  if (lookup.answered) {
    return lookup.answer.IsNull() ? DisplayPosition()
                                  : MakeDisplayPosition({lookup.answer, Affinity::kUpstream});
  }
  const TextBox* leaf = EndLeaf(*lookup.line, order);
  if (leaf == nullptr && lookup.line_break != nullptr) {
    return MakeDisplayPosition(
        {Position(lookup.line_break, AnchorKind::Before), Affinity::kUpstream});
  }
  if (leaf == nullptr) return DisplayPosition();
  Node* node = NodeOfLeaf(leaf);
  Position end;
  if (IsLineBreakTagElement(node)) {
    end = Position(node, AnchorKind::Before);
  } else if (node->IsTextNode()) {
    end = Position::Make(node, InlineBoxIsLineBreak(leaf) ? TextBoxCaretMinOffset(*leaf)
                                                          : TextBoxCaretMaxOffset(*leaf));
  } else {
    end = Position(node, AnchorKind::After);
  }
  return MakeDisplayPosition({end, Affinity::kUpstream});
}

FlatPositionWithAffinity LineStartCandidateInFlatTree(const FlatDisplayPosition& position,
                                                      LineOrder order) {
  if (position.IsNull()) return {};
  // Line boxes are laid out from the flat tree already: the candidate found for the position's
  // DOM-tree form names the same leaf's node.
  PositionWithAffinity start = LineStartCandidate(
      PositionWithAffinity{DomTreePositionOf(position.position()), position.affinity()}, order);
  return {ToFlatPosition(start.position), start.affinity};
}

FlatDisplayPosition LineEndCandidateInFlatTree(const FlatDisplayPosition& position,
                                               LineOrder order) {
  if (position.IsNull()) return {};
  DisplayPosition end = LineEndCandidate(
      MakeDisplayPosition({DomTreePositionOf(position.position()), position.affinity()}), order);
  if (end.IsNull()) return {};
  return MakeDisplayPositionInFlatTree({ToFlatPosition(end.position()), end.affinity()});
}

}  // namespace engine
