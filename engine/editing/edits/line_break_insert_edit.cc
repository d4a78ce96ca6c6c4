// The line-break insertion edit (see line_break_insert_edit.h).

#include "engine/editing/edits/line_break_insert_edit.h"

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/line_breaks_at_positions.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/position_stepping.h"
#include "engine/editing/iterators/text_walker_node_rules.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/events/input_event.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/layout_text_record.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {
namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kLineFeed = u'\n';

// Built on the first call and never freed, so the returned reference stays valid for the life of
// the process.
const RefString& NoBreakSpaceString() {
  static const RefString& text = *new RefString(MakeRefString16(&kNoBreakSpace, 1));
  return text;
}

const RefString& NewlineString() {
  static const RefString& text = *new RefString(MakeRefString16(&kLineFeed, 1));
  return text;
}

DisplayPosition Shown(const Position& position, Affinity affinity = Affinity::kDownstream) {
  return MakeDisplayPosition({position, affinity});
}

Position MostForward(const Position& position) {
  return ForwardEquivalentPosition(position, BoundaryCrossing::StopAfter);
}

// Calls `visit(start, length)` with the collapsed-text extent of each box of a laid-out text,
// in line order; stops when it answers true.
template <typename Visit>
void ForEachTextBox(const LayoutNode* layout_node, Visit visit) {
  // The boxes belong to the block that lays the text out, and one of its lines can also hold boxes
  // of other texts, hence the test on `box.node`. A text whose block has no line boxes gets no
  // visit at all, so callers need a result for that case.
  const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(*layout_node);
  if (block == nullptr || block->line_boxes() == nullptr) return;
  for (const runtime_base::RootLineBox& line : block->line_boxes()->lines()) {
    for (const runtime_base::TextBox& box : line.text_boxes) {
      if (box.node != layout_node) continue;
      if (visit(static_cast<int32_t>(box.start), static_cast<int32_t>(box.length))) return;
    }
  }
}

// The smallest data offset a box of the node shows; 0 for anything but a laid-out text.
int32_t CaretMinOffset(const Node* node) {
  const LayoutNode* layout_node = node != nullptr ? node->GetLayoutNode() : nullptr;
  if (layout_node == nullptr || !layout_node->IsTextNode() || !node->IsTextNode()) return 0;
  const runtime_base::CollapsedText& collapsed = layout_node->layout_text()->collapsed();
  // -1 means that no box has been seen. The visitor answers false so that every box is compared,
  // as the smallest offset need not be in the first one. If the first shown character is at data
  // offset 2, the result is 2.
  int32_t min = -1;
  ForEachTextBox(layout_node, [&](int32_t start, int32_t) {
    const int32_t data = collapsed.DataOffsetFor(start);
    if (min < 0 || data < min) min = data;
    return false;
  });
  return min < 0 ? 0 : min;
}

FrameEditorLink* EditorLinkOf(Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
  return owner != nullptr ? &owner->editor() : nullptr;
}

}  // namespace

LineBreakInsertEdit* LineBreakInsertEdit::Create(Document* document) {
  return MakeGarbageCollected<LineBreakInsertEdit>(document);
}

LineBreakInsertEdit* InsertLineBreakEdit::Create(Document* document) {
  return LineBreakInsertEdit::Create(document);
}

EditInputType LineBreakInsertEdit::InputKind() const { return kInputTypeInsertLineBreak; }

void LineBreakInsertEdit::SetCaret(const Position& position) {
  SelectionEndpoints endpoints;
  endpoints.base = endpoints.extent = position;
  // The directional bit is read from the selection that the last line replaces, so it has to be
  // copied before that call.
  endpoints.directional = ending_selection().directional() ? 1 : 0;
  SetEndingSelectionFromEndpoints(endpoints);
}

void LineBreakInsertEdit::Perform(EditAbortFlag* abort) {
  // Noted before the deletion, because afterwards the selection no longer tells that it was a
  // range, and the choice of affinity below depends on it.
  const bool was_range = ending_selection().IsRange();
  if (was_range) {
    DeleteSelection(abort, false, true, true, true);
    if (*abort != 0) return;
  }
  StyleAndLayoutUpdate();
  const DisplaySelection selection = ending_selection();
  if (selection.IsNone()) return;
  // With either end outside the document there is nowhere to insert, so the edit ends with the
  // tree as it is.
  for (Node* node : {selection.start().AnchorNode(), selection.end().AnchorNode()}) {
    if (node != nullptr && !node->IsConnected()) return;
  }
  // The caret a deletion leaves is taken as downstream whatever affinity it has stored; a caret
  // that was there from the start keeps its own, where 1 stands for downstream.
  const Affinity affinity =
      was_range || selection.affinity() == 1 ? Affinity::kDownstream : Affinity::kUpstream;
  const DisplayPosition shown = Shown(selection.start(), affinity);
  if (shown.IsNull() || shown.position().AnchorNode() == nullptr) return;
  Position pos = PositionOutsideLinkEdge(shown.position(), abort);
  if (*abort != 0 || pos.IsNull()) return;
  pos = PositionOutsideTabRun(pos);

  Node* node =
      PrefersLineBreakElement(pos)
          ? static_cast<Node*>(LineBreakElement::Create(*document()))
          : static_cast<Node*>(engine::Text::CreateEditingText(document(), NewlineString()));

  StyleAndLayoutUpdate();
  // Paragraph bounds and the break test read layout, hence the update just before. When a break
  // already follows the caret, that break holds the new line open, so this case is left to the
  // other branch, which adds no second break at the paragraph's end.
  const DisplayPosition shown_pos = Shown(pos);
  const bool at_bare_paragraph_end =
      !shown_pos.IsNull() && shown_pos == ParagraphEndOf(shown_pos, BoundaryCrossing::Never) &&
      !HasLineBreakAtPosition(MostForward(pos));

  if (at_bare_paragraph_end) {
    // A break that ends its paragraph shows no new line alone: a second one holds the line open,
    // except after a rule or a table, which end the line themselves.
    static const InternedString& hr = PermanentTagName("hr");
    Node* anchor = pos.AnchorNode();
    const bool needs_extra =
        !IsHtmlElementWithAnyTag(anchor, {&hr}) && !IsSpecialTagHtmlElement(anchor);
    InsertAtPosition(node, pos, abort);
    if (*abort != 0) return;
    Node* caret_node = node;
    if (needs_extra) {
      Node* extra = nullptr;
      // The control is looked up from `node`, so `node` must be in the tree by now. The
      // placeholder goes to the end of the parent, not directly behind `node`.
      if (TextControlElement* control = TextControlHostOf(node)) {
        extra = control->CreatePlaceholderBreak();
        if (Node* parent = node->parentNode()) AppendToParent(extra, parent, abort);
      } else {
        // A shallow copy is enough for both kinds: a line break element has no children to lose,
        // and a text copy carries its line feed.
        extra = node->Clone(false);
        InsertAfter(extra, node, abort);
      }
      if (*abort != 0) return;
      caret_node = extra;
    }
    // After "ab" the order becomes "ab", break, caret, second break, which puts the caret on the
    // new line. Without a second break it stands before the only one.
    SetCaret(Position::BeforeNodeInParent(caret_node));
  } else {
    Node* anchor = pos.AnchorNode();
    const int32_t offset = EditingOffsetOf(pos);
    const int32_t min = CaretMinOffset(anchor);
    // Offsets in front of the first shown character count as the start too: with a minimum of 2,
    // offsets 0 to 2 all come here. For an anchor that is not a laid-out text the minimum is 0.
    if (offset <= min) {
      // At the start of the node: a break after content that ends no line would collapse.
      InsertAtPosition(node, pos, abort);
      if (*abort != 0) return;
      StyleAndLayoutUpdate();
      // This can only be judged with the break in place and laid out. If the place before it does
      // not start a paragraph, a copy goes in front; the caret follows the original either way.
      const DisplayPosition before = Shown(Position::BeforeNodeInParent(node));
      if (before.IsNull() || before != ParagraphStartOf(before, BoundaryCrossing::Never)) {
        InsertBefore(node->Clone(false), node, abort);
        if (*abort != 0) return;
      }
      SetCaret(Position::AfterNodeInParent(node));
    } else if (!anchor->IsTextNode() || offset >= CaretMaxOffsetOf(anchor)) {
      InsertAtPosition(node, pos, abort);
      if (*abort != 0) return;
      SetCaret(Position::AfterNodeInParent(node));
    } else {
      // Inside a text: the break goes between its halves; `text` keeps the second.
      auto* text = static_cast<engine::Text*>(anchor);
      // Only a text with an offset strictly between its minimum and maximum gets here, so the cast
      // holds and the first half is not empty. "abcd" at 2 becomes "ab" and, in `text`, "cd".
      SplitText(text, offset);
      InsertBefore(node, text, abort);
      if (*abort != 0) return;
      StyleAndLayoutUpdate();
      Position caret = Position::Make(text, 0);
      // Splitting "ab cd" at 2 leaves " cd", whose space collapses at the start of a line. It is
      // deleted and a no-break space takes its place, with the caret before it.
      if (!IsRenderedCharacterAt(caret)) {
        // The new line would start with a collapsed space: keep one visible.
        const Position where_text_was = Position::BeforeNodeInParent(text);
        DeleteUnrenderedTextAfter(caret);
        if (text->IsConnected()) {
          InsertText(text, 0, NoBreakSpaceString());
        } else {
          engine::Text* space = engine::Text::CreateEditingText(document(), NoBreakSpaceString());
          InsertAtPosition(space, where_text_was, abort);
          if (*abort != 0) return;
          caret = Position::Make(space, 0);
        }
      }
      SetCaret(caret);
    }
  }

  // The typing style goes onto the break.
  FrameEditorLink* editor = EditorLinkOf(document());
  EditStyle* typing_style = editor != nullptr ? editor->TypingStyle() : nullptr;
  if (typing_style != nullptr && !typing_style->IsEmpty()) {
    // The range covers `node` alone, not a second break. The caret is then set again from the
    // ending selection, since the applied edit may have changed it.
    ApplyChild(StylingEdit::CreateForRange(document(), typing_style, Position::StartOfNode(node),
                                           Position::EndOfNode(node)),
               abort);
    if (*abort != 0) return;
    SetCaret(ending_selection().end());
  }

  EvenOutAroundEndingSelection();
}

bool PrefersLineBreakElement(const Position& position) {
  Node* node = position.ToParentAnchored().AnchorNode();
  if (node == nullptr) return false;
  // A line break element's own style says nothing: its parent's does.
  Node* tested = node;
  if (node->GetLayoutNode() != nullptr && IsLineBreakTagElement(node)) {
    tested = node->IsShadowRoot() ? nullptr : node->parentNode();
  }
  // Editability is read from `tested`, but white space below from `node` itself. Each false here
  // makes the caller insert a line feed, including for content without layout.
  if (tested == nullptr || !tested->IsRichlyEditableByStyle()) return false;
  const LayoutNode* layout_node = node->GetLayoutNode();
  if (layout_node == nullptr) return false;
  const runtime_base::WhiteSpace white_space = WhiteSpaceOfText(layout_node);
  return white_space == runtime_base::WhiteSpace::kNormal ||
         white_space == runtime_base::WhiteSpace::kNoWrap;
}

bool IsRenderedCharacterAt(const Position& position) {
  Node* node = position.AnchorNode();
  if (node == nullptr || !node->IsTextNode() || position.Kind() != AnchorKind::Offset) {
    return false;
  }
  const LayoutNode* layout_node = node->GetLayoutNode();
  if (layout_node == nullptr || !layout_node->IsTextNode()) return false;
  const runtime_base::CollapsedText& collapsed = layout_node->layout_text()->collapsed();
  const int32_t offset = position.StoredOffset();
  // The character must survive collapsing, and a box must show the unit it became.
  const int32_t unit = collapsed.TextOffsetFor(offset);
  // The offset must survive the trip to collapsed text and back. In "a  b", shown as "a b", the
  // second space at data offset 2 has no unit of its own, so the way back gives another offset.
  // The size test comes first, as an offset past the last kept character has no unit to look up.
  if (unit >= static_cast<int32_t>(collapsed.text().size()) ||
      collapsed.DataOffsetFor(unit) != offset) {
    return false;
  }
  bool rendered = false;
  ForEachTextBox(layout_node, [&](int32_t start, int32_t length) {
    // The extent is half open: start 4 and length 3 cover units 4 to 6. Returning the result ends
    // the walk at the first hit; otherwise the next box would overwrite it with false.
    rendered = start <= unit && unit < start + length;
    return rendered;
  });
  return rendered;
}

}  // namespace engine
