#include "engine/editing/iterators/caret_candidates.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/grapheme_state_machines.h"
#include "engine/editing/iterators/position_stepper.h"
#include "engine/editing/iterators/position_stepping.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {

namespace {

// The most times a fixpoint slides a position before it gives up.
constexpr int32_t kMaxFixpointSlides = 32;

// One text box of a text node, in offsets of the text its layout node shows (the data after any
// first letter), with the index of its line.
struct BoxSpan {
  int32_t start = 0;
  int32_t end = 0;
  size_t line = 0;
};

struct TextLayout {
  const TextLayoutNode* node = nullptr;
  // In logical order.
  std::vector<BoxSpan> boxes;
  bool has_reversed_runs = false;
  // Code units a first letter took from the front of the node's data.
  int32_t start_offset = 0;

  int32_t CaretMinOffset() const { return boxes.empty() ? 0 : boxes.front().start; }
  int32_t CaretMaxOffset() const {
    int32_t max = 0;
    for (const BoxSpan& box : boxes) max = std::max(max, box.end);
    return max;
  }
  // Whether the text goes on past `box` on a later line (a soft wrap after the box).
  bool ContinuesOnNextLine(size_t index) const {
    return index + 1 < boxes.size() && boxes[index + 1].line > boxes[index].line;
  }
};

const TextLayoutNode* TextLayoutOf(const LayoutNode* layout_node) {
  if (layout_node == nullptr || !layout_node->IsTextNode()) return nullptr;
  return static_cast<const TextLayoutNode*>(layout_node);
}

// The boxes the last line layout made for `text`, read from the lines of its block.
TextLayout TextLayoutFor(const TextLayoutNode* text) {
  TextLayout layout;
  layout.node = text;
  layout.start_offset = static_cast<int32_t>(text->first_letter_taken());
  LayoutNode* block = text->Parent();
  while (block != nullptr && block->line_boxes() == nullptr) block = block->Parent();
  if (block == nullptr) return layout;
  const runtime_base::CollapsedText& collapsed =
      const_cast<TextLayoutNode*>(text)->layout_text()->collapsed();
  const std::vector<runtime_base::RootLineBox>& lines = block->line_boxes()->lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const runtime_base::TextBox& box : lines[i].text_boxes) {
      if (box.node != text) continue;
      layout.boxes.push_back(
          {collapsed.DataOffsetFor(box.start), collapsed.DataOffsetFor(box.start + box.length), i});
      if ((box.bidi_level & 1) != 0) layout.has_reversed_runs = true;
    }
  }
  std::stable_sort(layout.boxes.begin(), layout.boxes.end(),
                   [](const BoxSpan& a, const BoxSpan& b) {
                     return a.line != b.line ? a.line < b.line : a.start < b.start;
                   });
  return layout;
}

std::u16string TextOf(const Node* node) {
  const RefString& data = static_cast<const CharacterData*>(node)->data();
  std::u16string text(data.Length(), u'\0');
  for (uint32_t i = 0; i < data.Length(); ++i) text[i] = data[i];
  return text;
}

// Visibility, the third style word's bits 25-26: 0 visible.
bool IsVisible(const LayoutNode* layout_node) {
  const ComputedStyle* style = layout_node->style();
  return style == nullptr || style->Bits(2, 25, 2) == 0;
}

bool IsSelectable(const Node* node) { return UsedUserSelect(node) != 0; }

bool IsGraphemeBoundaryAt(const Node* text_node, int32_t offset) {
  std::u16string text = TextOf(text_node);
  int32_t length = static_cast<int32_t>(text.size());
  if (offset <= 0 || offset >= length) return offset == 0 || offset == length;
  return GraphemeBoundaryAfter(text, GraphemeBoundaryBefore(text, offset)) == offset;
}

bool HasChildren(const Node* node) { return node->IsContainerNode() && node->hasChildren(); }

bool IsDocumentOrDocumentElement(const Node* node) {
  if (node->IsDocumentNode()) return true;
  Document* document = node->document();
  return document != nullptr && document->documentElement() == node;
}

SubpixelLength LogicalHeightOf(const LayoutNode* layout_node) {
  if (!layout_node->IsBox()) return SubpixelLength();
  return static_cast<const BoxLayoutNode*>(layout_node)->LogicalHeight();
}

// Same anchor kind: the same place; different kinds: the same container and offset in it.
template <typename Pos>
bool SamePlace(const Pos& a, const Pos& b) {
  if (a.Kind() == b.Kind()) return Pos::Equals(a, b);
  return a.ContainerNode() == b.ContainerNode() && a.OffsetInContainer() == b.OffsetInContainer();
}

template <typename Pos, typename Slide>
Pos Fixpoint(const Pos& position, Slide slide) {
  std::vector<Pos> seen{position};
  Pos current = position;
  for (int32_t i = 0; i < kMaxFixpointSlides; ++i) {
    Pos next = slide(current, BoundaryCrossing::StopAfter);
    if (SamePlace(next, current)) return next;
    for (const Pos& earlier : seen) {
      if (SamePlace(next, earlier)) return next;
    }
    seen.push_back(next);
    current = next;
  }
  return current;
}

// The node-tree and flat-tree forms of what the candidate tests and slides read.
struct NodeTreeForm {
  using Pos = Position;
  using Stepper = PositionCursor;
  static Node* Parent(const Node* node) { return DomParentOf(node); }
  static int32_t EditingOffset(const Position& p) { return EditingOffsetOf(p); }
  static bool AtFirst(const Position& p) { return p.AtFirstEditingPosition(); }
  static bool AtLast(const Position& p) { return p.AtLastEditingPosition(); }
  static Position Make(Node* node, int32_t offset) { return Position::Make(node, offset); }
  static Position FromNodeAndOffset(Node* node, int32_t offset) {
    return Position::FromNodeAndOffset(node, offset);
  }
};

struct FlatTreeForm {
  using Pos = FlatPosition;
  using Stepper = FlatTreePositionCursor;
  static Node* Parent(const Node* node) { return FlatTreeParent(node); }
  static int32_t EditingOffset(const FlatPosition& p) {
    if (p.IsNull()) return 0;
    if (p.Kind() == AnchorKind::After || p.Kind() == AnchorKind::AfterChildren) {
      return CaretMaxOffset(p.AnchorNode());
    }
    return p.StoredOffset();
  }
  static bool AtFirst(const FlatPosition& p) {
    if (p.IsNull()) return true;
    switch (p.Kind()) {
      case AnchorKind::Offset:
        return p.StoredOffset() == 0;
      case AnchorKind::Before:
      case AnchorKind::BeforeChildren:
        return true;
      case AnchorKind::After:
      case AnchorKind::AfterChildren:
        return CaretMaxOffset(p.AnchorNode()) == 0;
    }
    return false;
  }
  static bool AtLast(const FlatPosition& p) {
    if (p.IsNull()) return true;
    if (p.Kind() == AnchorKind::After || p.Kind() == AnchorKind::AfterChildren) return true;
    return p.StoredOffset() >= CaretMaxOffset(p.AnchorNode());
  }
  static FlatPosition Make(Node* node, int32_t offset) { return FlatPosition::Make(node, offset); }
  static FlatPosition FromNodeAndOffset(Node* node, int32_t offset) {
    if (IsAtomicForEditing(node)) {
      return FlatPosition(node, offset == 0 ? AnchorKind::Before : AnchorKind::After);
    }
    return FlatPosition::Make(node, offset);
  }
};

template <typename Form>
typename Form::Stepper StepperAtStartOfSlideIn(const typename Form::Pos& position) {
  if (position.Kind() == AnchorKind::After && ContainsSelectionAsControl(position.AnchorNode())) {
    auto in_anchor = position.ToOffsetInAnchor();
    return Form::Stepper::Construct(in_anchor.AnchorNode(), in_anchor.StoredOffset());
  }
  return Form::Stepper::Construct(position.AnchorNode(), Form::EditingOffset(position));
}

template <typename Form>
Node* EnclosingVisualBoundaryIn(Node* node) {
  for (Node* current = node; current != nullptr; current = Form::Parent(current)) {
    if (current->IsShadowRoot()) return nullptr;
    if (EndsAreVisuallyDistinct(current)) return current;
  }
  return nullptr;
}

bool LiesInRenderedTextAt(Node* anchor, int32_t offset);
template <typename Form>
typename Form::Pos BackwardIn(const typename Form::Pos& position, BoundaryCrossing rule);
template <typename Form>
typename Form::Pos ForwardIn(const typename Form::Pos& position, BoundaryCrossing rule);

template <typename Form>
bool IsAtEditingBoundaryIn(const typename Form::Pos& position) {
  auto forward = ForwardIn<Form>(position, BoundaryCrossing::StopAfter);
  bool at_first = position.IsNull() || Form::AtFirst(position);
  if (at_first && !forward.IsNull() && !forward.AnchorNode()->IsEditableByStyle()) return true;
  auto backward = BackwardIn<Form>(position, BoundaryCrossing::StopAfter);
  if (Form::AtLast(position) && !backward.IsNull() && !backward.AnchorNode()->IsEditableByStyle()) {
    return true;
  }
  return !forward.IsNull() && !backward.IsNull() && !forward.AnchorNode()->IsEditableByStyle() &&
         !backward.AnchorNode()->IsEditableByStyle();
}

}  // namespace

bool EndsAreVisuallyDistinct(const Node* node) {
  if (node == nullptr) return false;
  const LayoutNode* layout_node = node->GetLayoutNode();
  if (layout_node == nullptr || layout_node->IsTextNode()) return false;
  if (layout_node->IsOfKind(kLayoutKindTable) && !layout_node->IsInlineLevel()) return true;
  if (layout_node->IsInlineLevel()) {
    // A table on the line: the places just before and after it are those of the line, so the
    // caret slides from the text beside it to the table's edge.
    if (IsSpecialTagHtmlElement(node)) return false;
    // Inline-blocks, but not replaced content such as an image, whose caret places sit on the
    // line beside it.
    return layout_node->HasFlagA(LayoutNode::kAtomicInlineLevel) && CanContainPositions(*node);
  }
  return layout_node->IsBox();
}

Node* EnclosingVisualBoundary(Node* node) { return EnclosingVisualBoundaryIn<NodeTreeForm>(node); }

Node* EnclosingVisualBoundaryInFlatTree(Node* node) {
  return EnclosingVisualBoundaryIn<FlatTreeForm>(node);
}

bool HasRenderedDescendantsWithHeight(const LayoutNode* layout_node) {
  if (layout_node == nullptr) return false;
  for (const LayoutNode* child = layout_node->FirstChild(); child != nullptr;
       child = child->NextInPreOrder(layout_node)) {
    if (const TextLayoutNode* text = TextLayoutOf(child)) {
      for (const BoxSpan& box : TextLayoutFor(text).boxes) {
        if (box.end > box.start) return true;
      }
      continue;
    }
    if (child->IsLineBreak()) return true;
    if (child->IsBox() && LogicalHeightOf(child) != SubpixelLength()) return true;
  }
  return false;
}

bool LiesInRenderedText(const Position& position) {
  return LiesInRenderedTextAt(position.AnchorNode(), EditingOffsetOf(position));
}

bool LiesInRenderedTextInFlatTree(const FlatPosition& position) {
  return LiesInRenderedTextAt(position.AnchorNode(), FlatTreeForm::EditingOffset(position));
}

namespace {

bool LiesInRenderedTextAt(Node* anchor, int32_t offset) {
  if (anchor == nullptr || !anchor->IsTextNode()) return false;
  const TextLayoutNode* text = TextLayoutOf(anchor->GetLayoutNode());
  if (text == nullptr) return false;
  TextLayout layout = TextLayoutFor(text);
  // The first letter shows the front of the data on its own box: its offsets are rendered.
  if (offset < layout.start_offset) return IsGraphemeBoundaryAt(anchor, offset);
  int32_t t = offset - layout.start_offset;
  bool held = false;
  for (const BoxSpan& box : layout.boxes) {
    if (t < box.start && !layout.has_reversed_runs) return false;
    if (box.start <= t && t <= box.end) {
      held = true;
      break;
    }
  }
  if (!held) return false;
  if (t == layout.CaretMinOffset()) return true;
  return IsGraphemeBoundaryAt(anchor, offset);
}

}  // namespace

template <typename Form>
bool IsCaretCandidateIn(const typename Form::Pos& position) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return false;
  const LayoutNode* layout_node = anchor->GetLayoutNode();
  if (layout_node == nullptr || !IsVisible(layout_node)) return false;
  bool check_parent = false;
  if (layout_node->IsLineBreak()) {
    if (position.Kind() == AnchorKind::After || Form::EditingOffset(position) != 0) return false;
    check_parent = true;
  } else if (layout_node->IsTextNode()) {
    return IsSelectable(anchor) && LiesInRenderedTextAt(anchor, Form::EditingOffset(position));
  } else if (DisplaysInsideTable(anchor) || IsAtomicForEditing(anchor)) {
    if (!Form::AtFirst(position) && !Form::AtLast(position)) return false;
    check_parent = true;
  }
  if (check_parent) {
    Node* parent = Form::Parent(anchor);
    return parent != nullptr && parent->GetLayoutNode() != nullptr && IsSelectable(parent);
  }
  if (IsDocumentOrDocumentElement(anchor) || !IsSelectable(anchor)) return false;
  if (layout_node->IsBlockFlow() || layout_node->IsFlexibleBox() ||
      layout_node->IsOfKind(kLayoutKindGridContainer)) {
    if (LogicalHeightOf(layout_node) == SubpixelLength() && !IsBodyTagElement(anchor)) {
      return false;
    }
    // An empty block holds one candidate, at its start.
    if (!HasRenderedDescendantsWithHeight(layout_node)) return Form::AtFirst(position);
  }
  if (!anchor->IsEditableByStyle()) return false;
  return IsAtEditingBoundaryIn<Form>(position);
}

bool IsCaretCandidate(const Position& position) {
  return IsCaretCandidateIn<NodeTreeForm>(position);
}

bool IsCaretCandidateInFlatTree(const FlatPosition& position) {
  return IsCaretCandidateIn<FlatTreeForm>(position);
}

bool IsAtEditingBoundary(const Position& position) {
  return IsAtEditingBoundaryIn<NodeTreeForm>(position);
}

bool IsAtEditingBoundaryInFlatTree(const FlatPosition& position) {
  return IsAtEditingBoundaryIn<FlatTreeForm>(position);
}

namespace {

template <typename Form>
typename Form::Pos BackwardIn(const typename Form::Pos& position, BoundaryCrossing rule) {
  using Pos = typename Form::Pos;
  Node* start_node = position.AnchorNode();
  if (start_node == nullptr) return Pos();
  Node* boundary = EnclosingVisualBoundaryIn<Form>(start_node);
  typename Form::Stepper cursor = StepperAtStartOfSlideIn<Form>(position);
  typename Form::Stepper last_visible = cursor;
  bool start_editable = start_node->IsEditableByStyle();
  bool crossed = false;
  Node* previous_node = nullptr;
  while (!cursor.AtStart()) {
    Node* node = cursor.anchor_node();
    if (node != previous_node && node->IsEditableByStyle() != start_editable) {
      if (rule == BoundaryCrossing::Never) break;
      crossed = true;
    }
    previous_node = node;
    bool distinct = EndsAreVisuallyDistinct(node);
    if (distinct && node != boundary) break;
    const LayoutNode* layout_node = node->GetLayoutNode();
    if (layout_node == nullptr || !IsVisible(layout_node)) {
      cursor.Decrement();
      continue;
    }
    if (rule == BoundaryCrossing::StopAfter && crossed) {
      last_visible = cursor;
      break;
    }
    bool atomic = IsAtomicForEditing(node);
    if (!HasChildren(node) || atomic || cursor.AtStartOfNode()) last_visible = cursor;
    if (distinct && cursor.AtStartOfNode()) break;
    if (atomic || DisplaysInsideTable(node)) {
      if (cursor.AtEndOfNode()) return Pos(node, AnchorKind::After);
      cursor.Decrement();
      continue;
    }
    if (const TextLayoutNode* text = TextLayoutOf(layout_node)) {
      TextLayout layout = TextLayoutFor(text);
      if (!layout.boxes.empty()) {
        if (node != start_node) {
          return Form::Make(node, layout.CaretMaxOffset() + layout.start_offset);
        }
        // Up to the end of a first letter, the letter's own box shows the characters before.
        if (cursor.offset_in_anchor() > 0 && cursor.offset_in_anchor() <= layout.start_offset) {
          return cursor.ComputePosition();
        }
        int32_t t = cursor.offset_in_anchor() - layout.start_offset;
        for (size_t i = 0; i < layout.boxes.size(); ++i) {
          const BoxSpan& box = layout.boxes[i];
          if (t == box.start) continue;
          if (box.start < t && t <= box.end) return cursor.ComputePosition();
          if (box.end < t && i + 1 < layout.boxes.size() && t == box.end + 1 &&
              layout.ContinuesOnNextLine(i)) {
            return cursor.ComputePosition();
          }
        }
      }
    }
    cursor.Decrement();
  }
  return last_visible.ComputeLegacyPosition();
}

template <typename Form>
typename Form::Pos ForwardIn(const typename Form::Pos& position, BoundaryCrossing rule) {
  using Pos = typename Form::Pos;
  Node* start_node = position.AnchorNode();
  if (start_node == nullptr) return Pos();
  Node* boundary = EnclosingVisualBoundaryIn<Form>(start_node);
  typename Form::Stepper cursor =
      Form::Stepper::Construct(start_node, Form::EditingOffset(position));
  typename Form::Stepper last_visible = cursor;
  bool start_editable = start_node->IsEditableByStyle();
  bool crossed = false;
  Node* previous_node = nullptr;
  while (!cursor.AtEnd()) {
    Node* node = cursor.anchor_node();
    if (node != previous_node && node->IsEditableByStyle() != start_editable) {
      if (rule == BoundaryCrossing::Never) break;
      crossed = true;
    }
    previous_node = node;
    // The caret never moves from the body up into its ancestors.
    if (IsBodyTagElement(node) && cursor.AtEndOfNode()) break;
    if (EndsAreVisuallyDistinct(node) && node != boundary) break;
    if (boundary != nullptr && node == Form::Parent(boundary)) break;
    const LayoutNode* layout_node = node->GetLayoutNode();
    if (layout_node == nullptr || !IsVisible(layout_node)) {
      cursor.Increment();
      continue;
    }
    if (rule == BoundaryCrossing::StopAfter && crossed) {
      last_visible = cursor;
      break;
    }
    bool atomic = IsAtomicForEditing(node);
    if (!HasChildren(node) || atomic || cursor.AtStartOfNode()) last_visible = cursor;
    const TextLayoutNode* text = TextLayoutOf(layout_node);
    if (atomic || DisplaysInsideTable(node)) {
      int32_t caret_min = text != nullptr ? TextLayoutFor(text).CaretMinOffset() : 0;
      if (cursor.offset_in_anchor() <= caret_min) {
        return Form::FromNodeAndOffset(node, caret_min);
      }
      cursor.Increment();
      continue;
    }
    if (text != nullptr) {
      TextLayout layout = TextLayoutFor(text);
      if (!layout.boxes.empty()) {
        if (node != start_node) {
          return Form::Make(node, layout.CaretMinOffset() + layout.start_offset);
        }
        // Inside a first letter, the letter's own box shows the character after.
        if (cursor.offset_in_anchor() < layout.start_offset) return cursor.ComputePosition();
        int32_t t = cursor.offset_in_anchor() - layout.start_offset;
        for (size_t i = 0; i < layout.boxes.size(); ++i) {
          const BoxSpan& box = layout.boxes[i];
          int32_t last = box.end > box.start ? box.end - 1 : box.start;
          if (t <= last && t >= box.start) return cursor.ComputePosition();
          if (t <= last) continue;
          if (i + 1 < layout.boxes.size() && t == box.end && layout.ContinuesOnNextLine(i)) {
            return cursor.ComputePosition();
          }
        }
      }
    }
    cursor.Increment();
  }
  return last_visible.ComputeLegacyPosition();
}

}  // namespace

Position BackwardEquivalentPosition(const Position& position, BoundaryCrossing rule) {
  return BackwardIn<NodeTreeForm>(position, rule);
}

FlatPosition BackwardEquivalentPositionInFlatTree(const FlatPosition& position,
                                                  BoundaryCrossing rule) {
  return BackwardIn<FlatTreeForm>(position, rule);
}

Position ForwardEquivalentPosition(const Position& position, BoundaryCrossing rule) {
  return ForwardIn<NodeTreeForm>(position, rule);
}

FlatPosition ForwardEquivalentPositionInFlatTree(const FlatPosition& position,
                                                 BoundaryCrossing rule) {
  return ForwardIn<FlatTreeForm>(position, rule);
}

Position ForwardEquivalentFixpoint(const Position& position) {
  return Fixpoint(position, &ForwardEquivalentPosition);
}

Position BackwardEquivalentFixpoint(const Position& position) {
  return Fixpoint(position, &BackwardEquivalentPosition);
}

FlatPosition ForwardEquivalentFixpointInFlatTree(const FlatPosition& position) {
  return Fixpoint(position, &ForwardEquivalentPositionInFlatTree);
}

FlatPosition BackwardEquivalentFixpointInFlatTree(const FlatPosition& position) {
  return Fixpoint(position, &BackwardEquivalentPositionInFlatTree);
}

}  // namespace engine
