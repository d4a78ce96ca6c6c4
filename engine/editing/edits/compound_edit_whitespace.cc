// The white-space, placeholder and empty-block operations of CompoundEdit: keeping visible spaces
// visible across splits and joins (some become no-break spaces), dropping the characters no text
// box shows before a split, and line-break placeholders that keep empty blocks from collapsing.
// White space here is tab, line feed, space and no-break space; a text without a layout node
// counts as collapsing.

#include <algorithm>
#include <vector>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/applied_edit_editor.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/edits/editing_whitespace.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/text_walker_node_rules.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/string_accumulator.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/layout_text_record.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {
namespace {

// Edits DOM text and blocks so that what the user sees survives a split, join or deletion. The
// editing methods refresh layout before they read it, since an earlier step may have made it
// stale, then change the tree through CompoundEdit's own helpers such as ReplaceText and
// RemoveNode. Before a split, ProtectSpacesForSplit first drops unshown characters and then pins
// the spaces on both sides of the split point. The even-out methods instead take a whole run of
// white space and rebuild it to suit its surroundings. The placeholder methods and the emptiness
// tests at the end deal with blocks and table rows that show nothing.
constexpr char16_t kNoBreakSpace = 0x00A0;

// The no-break space counts too, so a run that already mixes plain and no-break spaces is found as
// one piece and rebuilt as a whole.
bool IsWhitespace(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u' ' || c == kNoBreakSpace;
}

// Whether the text's spaces collapse: every white-space value but the two preserving ones.
bool CollapsesWhitespace(const Node* text) {
  const LayoutNode* layout_node = text->GetLayoutNode();
  if (layout_node == nullptr) return true;
  const runtime_base::WhiteSpace white_space = WhiteSpaceOfText(layout_node);
  return white_space != runtime_base::WhiteSpace::kPre &&
         white_space != runtime_base::WhiteSpace::kPreWrap;
}

DisplayPosition CanonicalAt(const Position& position) {
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

// Both numbers are cast to unsigned, so callers must pass a start and count that are not negative.
// Errors are swallowed by the silent state.
RefString Substring(Text* text, int32_t start, int32_t count) {
  SilentBindingErrorState errors(nullptr);
  return text->SubstringData(static_cast<uint32_t>(start), static_cast<uint32_t>(count), &errors);
}

// Built on the first call and never freed, so no destructor runs for it at exit and the returned
// reference stays valid.
const RefString& NoBreakSpaceString() {
  static const RefString& text = *new RefString(MakeRefString16(&kNoBreakSpace, 1));
  return text;
}

// The data offsets [start, end) each text box of `text` shows, in data order.
std::vector<std::pair<int32_t, int32_t>> ShownRuns(const LayoutNode* layout_node) {
  // An empty result means that there are no line boxes or that none of them belongs to this text.
  // DeleteUnrenderedText reads that as nothing being shown.
  std::vector<std::pair<int32_t, int32_t>> runs;
  const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(*layout_node);
  if (block == nullptr || block->line_boxes() == nullptr) return runs;
  const runtime_base::CollapsedText& collapsed = layout_node->layout_text()->collapsed();
  for (const runtime_base::RootLineBox& line : block->line_boxes()->lines()) {
    for (const runtime_base::TextBox& box : line.text_boxes) {
      // A line also holds the boxes of neighbouring texts, whose offsets mean nothing in this
      // node's data.
      if (box.node != layout_node) continue;
      // Boxes count in the collapsed text while edits count in the node's data, so both ends of a
      // box are mapped back.
      runs.emplace_back(collapsed.DataOffsetFor(box.start),
                        collapsed.DataOffsetFor(box.start + box.length));
    }
  }
  // Mixed-direction lines list their boxes in visual order.
  std::sort(runs.begin(), runs.end());
  return runs;
}

}  // namespace

// --- Whitespace

bool CompoundEdit::CanEvenOutAt(const Position& position) {
  // Editability by style and the white-space value both depend on current style and layout, so the
  // update comes before those reads.
  StyleAndLayoutUpdate();
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr || position.Kind() != AnchorKind::Offset || !anchor->IsTextNode()) {
    return false;
  }
  return anchor->IsRichlyEditableByStyle() && static_cast<Text*>(anchor)->length() != 0 &&
         CollapsesWhitespace(anchor);
}

// Acts when white space touches the position on either side. In "ab " offset 3 equals the length,
// so there is no character at the position, but the space at 2 before it still qualifies. The
// empty range passed on is widened to the full run by EvenOutTextRun.
void CompoundEdit::EvenOutSpacesAt(const Position& position) {
  if (!CanEvenOutAt(position)) return;
  Text* text = static_cast<Text*>(position.AnchorNode());
  const RefString& data = text->data();
  const int32_t offset = position.StoredOffset();
  const int32_t length = static_cast<int32_t>(data.Length());
  const bool at = offset >= 0 && offset < length && IsWhitespace(data[offset]);
  const bool before = offset > 0 && offset <= length && IsWhitespace(data[offset - 1]);
  if (at || before) EvenOutTextRun(text, offset, offset);
}

// Clamps the range, then grows it both ways over white space, so a caller may point anywhere
// inside or beside a run. With "a  b" and offset 2, start moves back to 1 and end forward to 3,
// giving the two spaces. If no white space is touched and the range is empty, nothing happens.
void CompoundEdit::EvenOutTextRun(Text* text, int32_t start, int32_t end) {
  const RefString data = text->data();
  const int32_t length = static_cast<int32_t>(data.Length());
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  while (start > 0 && IsWhitespace(data[start - 1])) --start;
  while (end < length && IsWhitespace(data[end])) ++end;
  if (start == end) return;
  StyleAndLayoutUpdate();
  const DisplayPosition run_start = CanonicalAt(Position::Make(text, start));
  const DisplayPosition run_end = CanonicalAt(Position::Make(text, end));
  const RefString run = Substring(text, start, end - start);
  const Node* next = text->nextSibling();
  // A following text that starts with a visible character keeps this node's last space from ending
  // the line. For "foo " followed by the sibling "bar", end equals length, yet no no-break space
  // is asked for at the end. Only the immediate sibling is looked at, so an element there does not
  // count.
  const bool next_is_text =
      next != nullptr && next->IsTextNode() && static_cast<const Text*>(next)->length() != 0 &&
      !IsWhitespace(static_cast<const Text*>(next)->data()[0]);
  const bool ends_paragraph = !run_end.IsNull() && IsParagraphEnd(run_end, BoundaryCrossing::Never);
  const bool nbsp_at_end = (ends_paragraph || end == length) && !next_is_text;
  // The start of the node is treated like the start of a paragraph, without looking at what
  // precedes the node.
  const bool nbsp_at_start =
      start == 0 || (!run_start.IsNull() && IsParagraphStart(run_start, BoundaryCrossing::Never));
  const RefString rebalanced = RebalanceWhitespace(run, nbsp_at_start, nbsp_at_end);
  // An unchanged run is left alone, so no needless replacement is made.
  if (rebalanced != run) ReplaceText(text, start, end - start, rebalanced);
}

// A caret has one place to even out, while a range has its start and its end handled separately.
void CompoundEdit::EvenOutAroundEndingSelection() {
  const DisplaySelection selection = ending_selection();
  if (selection.IsNone()) return;
  EvenOutSpacesAt(selection.start());
  if (selection.IsRange()) EvenOutSpacesAt(selection.end());
}

// The position is updated in place, because removing unshown characters can shift or remove the
// text it pointed into. When the early test fails, it is left untouched.
void CompoundEdit::ProtectSpacesForSplit(Position* position) {
  Node* anchor = position->AnchorNode();
  if (!IsRichlyEditablePosition(*position) || anchor == nullptr || !anchor->IsTextNode() ||
      static_cast<Text*>(anchor)->length() == 0 || !CollapsesWhitespace(anchor)) {
    return;
  }
  // These two positions bracket the split point, and the unshown text between them is deleted. The
  // new position is then worked out from the backward one, after a fresh layout.
  const Position backward = BackwardEquivalentPosition(*position, BoundaryCrossing::StopAfter);
  const Position forward = ForwardEquivalentPosition(*position, BoundaryCrossing::StopAfter);
  DeleteUnrenderedTextBetween(backward, forward);
  StyleAndLayoutUpdate();
  *position = ForwardEquivalentPosition(backward, BoundaryCrossing::StopAfter);
  const DisplayPosition at = CanonicalAt(*position);
  // Protecting the place one step back covers the character just before the split. Splitting "a b"
  // at 2 gives a previous place at 1, where the space becomes a no-break space. Splitting at 1
  // instead relies on the last call below, which handles the space after the split.
  DisplayPosition before = PreviousCaretPlace(at, BoundaryCrossing::StopAfter);
  if (!before.IsNull()) {
    Node* root = before.position().AnchorNode();
    // A previous place at offset 0 of a tree's top node or of a shadow root is not treated as a
    // place beside text and is skipped.
    const bool at_root_start = root != nullptr &&
                               (root->parentNode() == nullptr || root->IsShadowRoot()) &&
                               before.position().StoredOffset() == 0;
    if (!at_root_start && before != at) ProtectCollapsibleSpace(before);
  }
  // The first replacement may have changed the text, so layout is refreshed before the position is
  // made canonical again.
  StyleAndLayoutUpdate();
  ProtectCollapsibleSpace(CanonicalAt(*position));
}

// Looks at the one character after the position and turns a plain space or line feed into a
// no-break space. One character replaces one, so the text's length and later offsets stay the
// same. A position outside text, or at the end of its text, changes nothing.
void CompoundEdit::ProtectCollapsibleSpace(const DisplayPosition& position) {
  if (position.IsNull()) return;
  const Position forward = ForwardEquivalentPosition(position.position(), BoundaryCrossing::StopAfter);
  Node* container = forward.ContainerNode();
  if (container == nullptr || !container->IsTextNode()) return;
  Text* text = static_cast<Text*>(container);
  const int32_t offset = forward.OffsetInContainer();
  if (offset < 0 || static_cast<uint32_t>(offset) >= text->length()) return;
  const char16_t after = text->data()[offset];
  if (after != u' ' && after != u'\n') return;
  ReplaceText(text, offset, 1, NoBreakSpaceString());
}

void CompoundEdit::DeleteUnrenderedText(Text* text, int32_t start, int32_t end) {
  if (text == nullptr || start >= end) return;
  StyleAndLayoutUpdate();
  const LayoutNode* layout_node = text->GetLayoutNode();
  // A text without a layout node is left as it is, unlike one that has a layout node but no boxes,
  // which is removed whole below, whatever range was asked for.
  if (layout_node == nullptr || !layout_node->IsTextNode()) return;
  const std::vector<std::pair<int32_t, int32_t>> runs = ShownRuns(layout_node);
  if (runs.empty()) {
    // None of its text is shown.
    EditAbortFlag ignored = 0;
    RemoveNode(text, &ignored, kParentMustBeEditable);
    return;
  }
  const int32_t length = static_cast<int32_t>(text->length());
  // Offsets are checked against the current length, and a range that reaches past it is ignored
  // rather than clipped.
  if (start >= length || end > length) return;
  // The gaps between the shown runs, clipped to [start, end), come out of the kept text.
  const RefString original = Substring(text, start, end - start);
  std::u16string kept;
  bool changed = false;
  // Marks how far the text has already been kept, so overlapping runs are not copied twice. With
  // runs [0, 5) and [3, 8), the second copies from 5 on.
  int32_t shown_from = 0;
  auto keep_shown = [&](int32_t from, int32_t to) {
    for (int32_t i = std::max(from, start); i < std::min(to, end); ++i) {
      kept.push_back(original[static_cast<uint32_t>(i - start)]);
    }
  };
  int32_t gap_start = 0;
  // The extra last turn handles the tail after the final run. Take runs [2, 5) and [7, 9) in a
  // text of length 10, with start 1 and end 8. The characters at 2, 3, 4 and 7 are kept, and the
  // gaps at 1 and at 5 to 6 go. The tail gap from 9 lies beyond end and does not count as a
  // change.
  for (size_t i = 0; i <= runs.size(); ++i) {
    const int32_t gap_end = i < runs.size() ? runs[i].first : length;
    if (gap_start < gap_end && gap_end > start && gap_start < end) changed = true;
    if (i == runs.size()) break;
    keep_shown(std::max(gap_end, shown_from), runs[i].second);
    shown_from = std::max(shown_from, runs[i].second);
    gap_start = runs[i].second;
  }
  if (!changed) return;
  if (kept.empty()) {
    DeleteTextFromNode(text, start, end - start);
  } else {
    ReplaceText(text, start, end - start,
                MakeRefString16(kept.data(), static_cast<uint32_t>(kept.size())));
  }
}

// An empty or reversed range does nothing. The first and last texts are cut at the given
// positions, and texts between them are handled in full.
void CompoundEdit::DeleteUnrenderedTextBetween(const Position& start, const Position& end) {
  if (start.IsNull() || end.IsNull() || ComparePositions(start, end) >= 0) return;
  Node* first = start.AnchorNode();
  Node* last = end.AnchorNode();
  // The texts are gathered before any is changed, because DeleteUnrenderedText may remove a node
  // and the walk could not go on from it.
  std::vector<Text*> texts;
  for (Node* node = first; node != nullptr; node = TreeTraversal::Next(node)) {
    if (node->IsTextNode()) texts.push_back(static_cast<Text*>(node));
    if (node == last) break;
  }
  for (Text* text : texts) {
    const int32_t from = text == first ? start.OffsetInContainer() : 0;
    const int32_t to =
        text == last ? end.OffsetInContainer() : static_cast<int32_t>(text->length());
    DeleteUnrenderedText(text, from, to);
  }
}

// Covers the stretch from the position to the next caret place. Where there is no next place,
// nothing is deleted.
void CompoundEdit::DeleteUnrenderedTextAfter(const Position& position) {
  const DisplayPosition at = CanonicalAt(position);
  const DisplayPosition next = NextCaretPlace(at, BoundaryCrossing::StopAfter);
  if (next.IsNull()) return;
  const DisplayPosition canonical_next = MakeDisplayPosition({next.position(), next.affinity()});
  DeleteUnrenderedTextBetween(
      position, ForwardEquivalentPosition(canonical_next.position(), BoundaryCrossing::StopAfter));
}

// --- Placeholders and new blocks

Element* CompoundEdit::AppendPlaceholder(Node* container, EditAbortFlag* abort) {
  if (container == nullptr || document() == nullptr) return nullptr;
  StyleAndLayoutUpdate();
  LineBreakElement* placeholder = LineBreakElement::Create(*document());
  AppendToParent(placeholder, container, abort);
  return *abort != 0 ? nullptr : placeholder;
}

// Adds a line break only to a block container that has zero height, or to a list item whose
// children render nothing. The list item is tested apart because it can have height while empty.
// Null means that nothing was added, either because none was needed or because the edit aborted.
Element* CompoundEdit::AddPlaceholderIfNeeded(Node* container, EditAbortFlag* abort) {
  if (container == nullptr) return nullptr;
  StyleAndLayoutUpdate();
  const LayoutNode* layout_node = container->GetLayoutNode();
  if (layout_node == nullptr || !layout_node->IsBox() || !layout_node->IsBlockContainer()) {
    return nullptr;
  }
  const auto* box = static_cast<const BoxLayoutNode*>(layout_node);
  const bool empty_item =
      layout_node->IsOfKind(kLayoutKindListItem) && ChildrenRenderNothing(layout_node);
  if (box->FrameRect().height() != SubpixelLength() && !empty_item) return nullptr;
  return AppendPlaceholder(container, abort);
}

// A placeholder may be a line break element, removed whole, or a single character in a text, where
// just the one at the offset is deleted.
void CompoundEdit::RemovePlaceholderAt(const Position& position) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return;
  if (IsLineBreakTagElement(anchor)) {
    EditAbortFlag ignored = 0;
    RemoveNode(anchor, &ignored, kParentMustBeEditable);
    return;
  }
  if (anchor->IsTextNode()) {
    DeleteTextFromNode(static_cast<Text*>(anchor), position.OffsetInContainer(), 1);
  }
}

Element* CompoundEdit::InsertDefaultParagraphAt(const Position& position, EditAbortFlag* abort) {
  if (document() == nullptr) return nullptr;
  InProcessFrame* frame = document()->frame();
  AppliedEditEditor* editor = frame != nullptr ? AppliedEditEditorOf(*frame) : nullptr;
  Element* paragraph = nullptr;
  // Only the value 1 selects a paragraph element. Any other value, or a document without a frame
  // or editor, gives a div.
  if (editor != nullptr && editor->DefaultParagraphSeparator() == 1) {
    paragraph = ParagraphElement::Create(*document());
  } else {
    paragraph = DivElement::Create(*document());
  }
  // The new block is outside the document: its line break goes in directly, not as a step.
  SilentBindingErrorState errors(nullptr);
  paragraph->AppendChild(LineBreakElement::Create(*document()), &errors);
  InsertAtPosition(paragraph, position, abort);
  return *abort != 0 ? nullptr : paragraph;
}

// --- Emptiness tests

bool IsCellVisuallyEmpty(Node* node) {
  if (node == nullptr) return false;
  const Position last =
      node->IsTextNode()
          ? Position::Make(node, static_cast<int32_t>(static_cast<Text*>(node)->length()))
          : MakePositionWithKind(node, 0, AnchorKind::AfterChildren);
  const Position first = node->IsTextNode()
                             ? Position::Make(node, 0)
                             : MakePositionWithKind(node, 0, AnchorKind::BeforeChildren);
  return Position::Equals(CanonicalAt(last).position(), CanonicalAt(first).position());
}

bool IsTableRowEmpty(Node* node) {
  static const InternedString& tr = *new InternedString("tr");
  if (node == nullptr || !node->IsElementNode() ||
      !static_cast<Element*>(node)->HasHtmlTagName(tr)) {
    return false;
  }
  // The cells are compared by caret places and recognised by layout kind, so pending sheets, style
  // and layout are brought up to date first.
  if (Document* document = node->document()) {
    document->RunStyleUpdateForPendingSheets();
    document->RunStyleAndLayoutUpdate();
  }
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    const LayoutNode* layout_node = child->GetLayoutNode();
    // Layout decides when present, so an element laid out as a table cell counts whatever its tag.
    // The tag is used only for a child without a layout node.
    const bool is_cell = layout_node != nullptr ? layout_node->IsOfKind(kLayoutKindTableCell)
                                                : IsTableCellTagElement(child);
    if (is_cell && !IsCellVisuallyEmpty(child)) return false;
  }
  // Children that are not cells are ignored, so a row without any cell also counts as empty.
  return true;
}

}  // namespace engine
