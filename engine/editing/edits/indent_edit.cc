/*
 * Moves the selected paragraphs one level in or out. Going in, FormatRange first tries to nest the
 * paragraph's list item in a new list, and otherwise moves the paragraph into a quoting block that
 * later ranges can share through block_for_next_indent. Going out, OutdentRegion sets the ending
 * selection on one paragraph at a time, and OutdentParagraph takes its target from that selection.
 * Tree changes make earlier caret places stale, so layout is updated and positions are resolved
 * again between steps, and a raised abort flag ends the work.
 */
#include "engine/editing/edits/indent_edit.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/list_edit.h"
#include "engine/editing/iterators/structure_display_queries.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/events/input_event.h"
#include "engine/layout/layout_node.h"

namespace engine {

EditInputType IndentEdit::InputKind() const {
  return kind_ == kIndent ? kInputTypeFormatIndent : kInputTypeFormatOutdent;
}
namespace {

constexpr BoundaryCrossing kNever = BoundaryCrossing::Never;

DisplayPosition Shown(const Position& position, Affinity affinity = Affinity::kDownstream) {
  return MakeDisplayPosition({position, affinity});
}

bool SamePlace(const DisplayPosition& a, const DisplayPosition& b) {
  return Position::Equals(a.position(), b.position());
}

SelectionEndpoints CaretAt(const Position& position) {
  SelectionEndpoints endpoints;
  endpoints.base = position;
  endpoints.extent = position;
  endpoints.affinity = 1;
  return endpoints;
}

// Kept for the process's life (one reference).
QualifiedName* BlockquoteTagName() {
  static QualifiedName* const name = HtmlTagName("blockquote");
  return name;
}

bool IsBlockquote(const Node* node) {
  static const InternedString& blockquote = PermanentTagName("blockquote");
  return IsHtmlElementWithAnyTag(node, {&blockquote});
}

bool IsOrderedList(const Node* node) { return IsListTagBElement(node); }
bool IsUnorderedList(const Node* node) { return IsListTagAElement(node); }

// Skips texts and comments, so white space between two list items does not hide a neighbour.
Element* PreviousElementSibling(Node* node) {
  for (Node* sibling = node->previousSibling(); sibling != nullptr;
       sibling = sibling->previousSibling()) {
    if (sibling->IsElementNode()) return static_cast<Element*>(sibling);
  }
  return nullptr;
}

Element* NextElementSibling(Node* node) {
  for (Node* sibling = node->nextSibling(); sibling != nullptr; sibling = sibling->nextSibling()) {
    if (sibling->IsElementNode()) return static_cast<Element*>(sibling);
  }
  return nullptr;
}

// A table cell by its layout, or by its tag when it has no layout node.
bool IsTableCellNode(const Node* node) {
  if (node->GetLayoutNode() != nullptr) return IsTableCell(node);
  return IsTableCellTagElement(node);
}

bool HasInlineDisplay(const Node* node) { return IsInline(node); }

}  // namespace

const RefString& IndentBlockStyleText() {
  static const RefString* const text = [] {
    auto* made = new RefString();
    MakeRefString(made, "margin-left: 40px; margin-right: 0; padding: 0;");
    return made;
  }();
  return *text;
}

bool IsIndentedContainer(const Node* node) {
  if (node == nullptr || !node->IsElementNode() ||
      !static_cast<const Element*>(node)->IsHtmlElement()) {
    return false;
  }
  if (node->GetLayoutNode() == nullptr || !IsEnclosingBlock(node)) return false;
  return IsOrderedList(node) || IsUnorderedList(node) || IsBlockquote(node);
}

IndentEdit::IndentEdit(Document* document, int32_t kind)
    : BlockFormatEdit(document, BlockquoteTagName(), IndentBlockStyleText()), kind_(kind) {}

void IndentEdit::FormatSelection(const DisplayPosition& start, const DisplayPosition& end,
                                 EditAbortFlag* abort) {
  if (kind_ == kOutdent) {
    OutdentRegion(start, end, abort);
    return;
  }
  BlockFormatEdit::FormatSelection(start, end, abort);
}

void IndentEdit::FormatRange(const Position& start, const Position& end,
                             const Position& selection_end, Element** block_for_next_indent,
                             EditAbortFlag* abort) {
  if (IndentListItem(start, end, abort)) {
    // The next paragraph starts a quoting block of its own.
    *block_for_next_indent = nullptr;
    return;
  }
  // A false result means either that no list item was found or that the nesting aborted halfway;
  // only the first may go on to the quoting block.
  if (*abort != 0) return;
  IndentIntoQuoteBlock(start, end, block_for_next_indent, abort);
}

// Nests the paragraph's list item one level deeper. In a ul with items a and b, indenting b puts a
// new ul into the outer list right after a and moves b's content into it. Returns false without
// raising abort when the paragraph's nearest block is not a list item, for instance a p inside an
// li, which leaves the paragraph to the quoting block.
bool IndentEdit::IndentListItem(const Position& start, const Position& end, EditAbortFlag* abort) {
  // 1.
  Node* start_node = start.AnchorNode();
  if (start_node == nullptr) return false;
  Element* list = NearestListAncestor(start_node);
  if (list == nullptr) return false;
  Element* item = EnclosingBlock(start_node, kNever);
  if (!IsListItemTagElement(item)) return false;
  // 2.
  Element* previous = PreviousElementSibling(item);
  // Both neighbours are read before the tree changes: once new_list is in, it would be the item's
  // own previous element, and a removed item has no siblings to ask.
  Element* next = NextElementSibling(item);
  // 3. A new list of the same kind at the item's place.
  Element* new_list = document()->CreateElementForQualifiedName(list->TagQName(), 0);
  InsertBefore(new_list, item, abort, kEditabilityUnchecked);
  if (*abort != 0) return false;
  StyleAndLayoutUpdate();
  // 4. The move ends at `end` when that lies in the item's last child, else after that child.
  Node* last_child = item->lastChild();
  Node* end_node = end.AnchorNode();
  // When the end lies in an earlier child or outside the item, the move is stretched to the end of
  // the last child, so later children, such as a nested list, go along with their item.
  const bool end_inside =
      end_node != nullptr &&
      (end_node == item ||
       (last_child != nullptr && (end_node == last_child || end_node->IsDescendantOf(last_child))));
  Position move_end = end;
  if (!end_inside) {
    move_end =
        last_child != nullptr ? Position(last_child, AnchorKind::After) : Position::Make(item, 0);
  }
  const DisplayPosition visible_start = Shown(start);
  const DisplayPosition visible_end = Shown(move_end);
  // The empty new list is already in the tree, so the edit must stop; a plain false would let
  // FormatRange go on and wrap the paragraph in a quoting block as well.
  if (visible_start.IsNull() || visible_end.IsNull()) {
    *abort = 1;
    return false;
  }
  // 5.
  MoveParagraphAsClones(visible_start, visible_end, new_list, item, abort);
  if (*abort != 0) return false;
  if (!end_inside) {
    RemoveNode(item, abort, kEditabilityUnchecked);
    if (*abort != 0) return false;
  }
  // 6. The new list joins identical lists beside it.
  StyleAndLayoutUpdate();
  // Indenting neighbouring items one after another can in this way end in one nested list.
  // new_list is used again for the merge with next, so it must be the element that survives this
  // merge.
  if (previous != nullptr && ListsMergeable(previous, new_list)) {
    MergeAdjacentElements(previous, new_list, abort);
    if (*abort != 0) return false;
  }
  StyleAndLayoutUpdate();
  if (next != nullptr && ListsMergeable(new_list, next)) {
    MergeAdjacentElements(new_list, next, abort);
    if (*abort != 0) return false;
  }
  return true;
}

void IndentEdit::IndentIntoQuoteBlock(const Position& start, const Position& end,
                                      Element** block_for_next_indent, EditAbortFlag* abort) {
  Node* start_node = start.AnchorNode();
  if (start_node == nullptr) return;
  // 1. The container the paragraph is wrapped inside: a table cell, the list item's block, or
  // the editing root.
  Node* container = nullptr;
  Node* root = OutermostEditableRoot(start);
  for (Node* node = start_node; node != nullptr; node = node->parentNode()) {
    // The nearest editable cell wins, so the quoting block stays inside the cell and does not wrap
    // the table. The test runs before the root check, so a root that is itself a cell still
    // counts.
    if (node->IsEditableByStyle() && IsTableCellNode(node)) {
      container = node;
      break;
    }
    if (node == root || node->IsShadowRoot()) break;
  }
  if (container == nullptr) {
    container = NearestListAncestor(start_node) != nullptr ? EnclosingBlock(start_node, kNever)
                                                           : EditingRootOfPosition(start);
  }
  if (container == nullptr) return;
  // 2. The paragraph starts a child of the container.
  Node* top = start.ContainerNode();
  // Splitting makes the paragraph open a direct child of the container, so the block can go in
  // beside it without taking along text that comes earlier in the same ancestors.
  if (top != container) top = SplitAncestorsUpTo(start_node, container, false);
  StyleAndLayoutUpdate();
  if (top == nullptr) return;
  DisplayPosition move_start = Shown(start);
  // 3. The quoting block, shared with the paragraphs before it when they made one.
  if (*block_for_next_indent == nullptr) {
    Element* block = MakeBlockElement();
    *block_for_next_indent = block;
    if (top != start_node) {
      InsertBefore(block, top, abort);
    } else if (IsBlockquote(top)) {
      InsertAfter(block, top, abort);
    } else {
      InsertAtPosition(block, start, abort);
    }
    if (*abort != 0) return;
    StyleAndLayoutUpdate();
    move_start = Shown(Position::AfterNodeInParent(block));
  }
  // 4.
  const DisplayPosition move_end = Shown(end);
  if (move_start.IsNull() || move_end.IsNull()) return;
  MoveParagraphAsClones(move_start, move_end, *block_for_next_indent, top, abort);
}

// Takes the paragraph at the start of the ending selection out of its nearest list or quoting
// block. ListEdit handles a list; a quoting block that holds just this paragraph is removed around
// it; a larger one is split so the paragraph can move out between the halves. If no such container
// is found below the root, nothing changes.
void IndentEdit::OutdentParagraph(EditAbortFlag* abort) {
  // 1.
  const DisplaySelection& selection = ending_selection();
  if (selection.IsNone()) return;
  const Affinity affinity = selection.IsRange() || selection.affinity() != 0 ? Affinity::kDownstream
                                                                             : Affinity::kUpstream;
  const DisplayPosition visible_start = Shown(selection.start(), affinity);
  DisplayPosition paragraph_start = Shown(ParagraphStartOf(visible_start, kNever).position());
  DisplayPosition paragraph_end = Shown(ParagraphEndOf(visible_start, kNever).position());
  if (paragraph_start.IsNull()) return;

  // 2. The highest editable root, not past the body.
  Node* root = EditingRootOfPosition(paragraph_start.position());
  // Climbing to the topmost editable ancestor lets the search below see containers outside a
  // nested root. The body is the ceiling, and a shadow root is not crossed.
  while (root != nullptr && !IsBodyTagElement(root) && !root->IsShadowRoot()) {
    Node* parent = root->parentNode();
    if (parent == nullptr || parent->IsShadowRoot() || !parent->IsEditableByStyle()) break;
    root = parent;
  }

  // 3. The nearest list or quoting block around the paragraph.
  Node* container = nullptr;
  for (Node* node = paragraph_start.position().AnchorNode(); node != nullptr;
       node = node->parentNode()) {
    if (node->IsShadowRoot()) return;
    if (root != nullptr && !node->IsEditableByStyle()) continue;
    // The root is not taken apart, even if it is itself a list or quoting block.
    if (node == root) return;
    if (IsIndentedContainer(node)) {
      container = node;
      break;
    }
  }
  if (container == nullptr) return;
  Node* container_parent = container->parentNode();
  if (container_parent == nullptr || !container_parent->IsEditableByStyle()) return;

  // 4. In a list: the list edit of its kind takes the paragraph out.
  if (IsOrderedList(container) || IsUnorderedList(container)) {
    ApplyChild(MakeGarbageCollected<ListEdit>(document(), IsOrderedList(container) ? 0 : 1), abort);
    return;
  }

  // 5. In a quoting block.
  Element* quote = static_cast<Element*>(container);
  const DisplayPosition first_inside = Shown(Position::FirstInNode(quote));
  const LayoutNode* quote_box = quote->GetLayoutNode();
  // For an inline-level quote BlockStart could find the start of the surrounding block, so the
  // first place inside the quote is used instead.
  const DisplayPosition block_start = quote_box != nullptr && quote_box->IsInlineLevel()
                                          ? first_inside
                                          : BlockStart(first_inside, kNever);
  const DisplayPosition block_end = BlockEnd(Shown(Position::LastInNode(quote)), kNever);

  if (SamePlace(block_start, paragraph_start) && SamePlace(block_end, paragraph_end)) {
    // The paragraph is the whole block: the block goes, its content stays.
    Node* next = quote->nextSibling();
    RemoveKeepingChildren(quote, abort, kEditabilityUnchecked);
    if (*abort != 0) return;
    Element* next_parent = next != nullptr ? next->parentElement() : nullptr;
    // With nested quotes, removing the inner one leaves its content in the outer one. The outer
    // block is then split in front of what followed, unless that is itself a quoting block.
    if (next_parent != nullptr && IsBlockquote(next_parent) && !IsBlockquote(next) &&
        next_parent->parentNode() != nullptr && next_parent->parentNode()->IsEditableByStyle()) {
      SplitElementAt(next_parent, next);
    }
    StyleAndLayoutUpdate();
    // Line breaks keep the content from running into the text around it.
    paragraph_start = Shown(paragraph_start.position());
    // With plain text a before the block and c after it, dropping the block around b would run
    // them together as abc; a break before b and one after it keep three lines.
    if (!paragraph_start.IsNull() &&
        !SamePlace(ParagraphStartOf(paragraph_start, kNever), paragraph_start)) {
      InsertAtPosition(LineBreakElement::Create(*document()), paragraph_start.position(), abort);
      if (*abort != 0) return;
    }
    StyleAndLayoutUpdate();
    paragraph_end = Shown(paragraph_end.position());
    if (!paragraph_end.IsNull() && !IsParagraphEnd(paragraph_end, kNever)) {
      InsertAtPosition(LineBreakElement::Create(*document()), paragraph_end.position(), abort);
    }
    return;
  }

  // The paragraph is part of the block: the block splits and the paragraph moves between the
  // halves.
  Node* paragraph_node = paragraph_start.position().AnchorNode();
  Element* block = EnclosingBlock(paragraph_node, kNever);
  if (block == quote) {
    // The quote is the paragraph's own block here. The split is made at the outermost inline
    // ancestor inside the quote, so a link or bold element around the start is not cut in two.
    Node* split_child =
        OutermostAncestorMatching(paragraph_start.position(), HasInlineDisplay, kNever, quote);
    if (split_child == nullptr) split_child = paragraph_node;
    SplitElementAt(quote, split_child);
  } else if (block != nullptr) {
    Node* split = SplitAncestorsUpTo(block, quote, true);
    if (split == nullptr || !split->IsElementNode()) return;
    quote = static_cast<Element*>(split);
  }
  StyleAndLayoutUpdate();
  paragraph_start = Shown(paragraph_start.position());
  paragraph_end = Shown(paragraph_end.position());
  const DisplayPosition move_start = Shown(ParagraphStartOf(paragraph_start, kNever).position());
  const DisplayPosition move_end = Shown(ParagraphEndOf(paragraph_end, kNever).position());
  if (move_start.IsNull() || move_end.IsNull()) return;
  Element* line_break = LineBreakElement::Create(*document());
  // The break gives the paragraph a place of its own outside the quote to move to; a caret
  // resolved at the quote's edge could land inside it.
  InsertBefore(line_break, quote, abort);
  if (*abort != 0) return;
  StyleAndLayoutUpdate();
  MoveParagraphRange(move_start, move_end, Shown(Position::BeforeNodeInParent(line_break)), abort,
                     0, 0, nullptr);
}

// Outdents one paragraph at a time by setting a caret in it and calling OutdentParagraph. With P1
// to P3 selected and P4 after them, stop is the end of P4, and the loop handles P1, P2 and P3
// before it gets there.
void IndentEdit::OutdentRegion(const DisplayPosition& start, const DisplayPosition& end,
                               EditAbortFlag* abort) {
  // 1.
  const DisplayPosition first_end = Shown(ParagraphEndOf(start, kNever).position());
  const DisplayPosition last_end = Shown(ParagraphEndOf(end, kNever).position());
  if (SamePlace(first_end, last_end)) {
    OutdentParagraph(abort);
    return;
  }
  // 2.
  const DisplayPosition stop =
      Shown(ParagraphEndOf(NextCaretPlace(last_end, kNever), kNever).position());
  // Saved now because the loop overwrites the ending selection. The last paragraph gets this
  // position and not its own end, so its caret is set where the selection ended.
  const Position selection_end = ending_selection().end();
  // 3. Each paragraph once.
  DisplayPosition current = first_end;
  while (!current.IsNull() && !SamePlace(current, stop)) {
    DisplayPosition next =
        Shown(ParagraphEndOf(NextCaretPlace(current, kNever), kNever).position());
    SetEndingSelectionFromEndpoints(
        CaretAt(SamePlace(current, last_end) ? selection_end : current.position()));
    OutdentParagraph(abort);
    if (*abort != 0) return;
    Node* stop_node = stop.position().AnchorNode();
    // A stop that has left the document could not be reached any more, so the loop must not go on.
    if (stop_node != nullptr && !stop_node->IsConnected()) return;
    StyleAndLayoutUpdate();
    Node* next_node = next.position().AnchorNode();
    // next was found before the outdent, which may have removed its node; the place is then worked
    // out again from where the outdent left the ending selection.
    if (next_node != nullptr && !next_node->IsConnected()) {
      const DisplayPosition at_end =
          Shown(ParagraphEndOf(ending_selection().DisplayEnd(), kNever).position());
      next = Shown(ParagraphEndOf(NextCaretPlace(at_end, kNever), kNever).position());
    }
    // A paragraph end that does not move on would outdent the same paragraph for ever.
    if (next.IsNull() || SamePlace(next, current)) return;
    current = next;
  }
}

}  // namespace engine
