// The fragment insertion edit's ending: joining the first and last inserted paragraphs with the
// paragraphs around them, dropping a line break that only held an empty line open, word-aware
// spaces, the insertion point's style, merging neighbouring texts and the final selection
// (fragment_insertion_edit.h).

#include <unicode/uset.h>
#include <unicode/utf16.h>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/editing/edits/prepared_fragment.h"
#include "engine/editing/edits/smart_replace_character_sets.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/text_walker_node_rules.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/style/edit_style.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
// Texts longer than this are not merged with their neighbours (the merge costs a layout).
constexpr uint32_t kMergeLengthLimit = 1024;

DisplayPosition Canonical(const Position& position, Affinity affinity = Affinity::kDownstream) {
  return MakeDisplayPosition({position, affinity});
}

bool IsParagraphStartAt(const DisplayPosition& caret) {
  return !caret.IsNull() && IsParagraphStart(caret, BoundaryCrossing::Never);
}

bool IsParagraphEndAt(const DisplayPosition& caret) {
  return !caret.IsNull() && IsParagraphEnd(caret, BoundaryCrossing::Never);
}

bool SameDisplay(const DisplayPosition& a, const DisplayPosition& b) { return a == b; }

// The node itself counts too: a quotation block inside another gives 2, as does text inside the
// inner one.
int32_t QuoteCount(const Node* node) {
  int32_t count = 0;
  for (const Node* at = node; at != nullptr; at = at->parentNode()) {
    if (IsQuotationBlock(at)) ++count;
  }
  return count;
}

bool HasQuoteAtOrAbove(const Node* node) {
  for (const Node* at = node; at != nullptr && !at->IsShadowRoot(); at = at->parentNode()) {
    if (IsQuotationBlock(at)) return true;
  }
  return false;
}

Element* FirstTextKeepingAncestor(const Position& position) {
  for (Node* at = position.ContainerNode(); at != nullptr; at = at->parentNode()) {
    if (IsHtmlElementWithAnyTag(at, {&InternedNameOf("select")})) {
      return static_cast<Element*>(at);
    }
  }
  return nullptr;
}

// A no-break space reads as a space for the word-aware tests.
UChar32 AsSpace(UChar32 c) { return c == kNoBreakSpace ? u' ' : c; }

// The character that starts at `position` (0 when there is none).
UChar32 CharacterAt(const Position& position) {
  Node* container = position.ContainerNode();
  if (container == nullptr || !container->IsTextNode()) return 0;
  const RefString& data = static_cast<CharacterData*>(container)->data();
  const uint32_t offset = static_cast<uint32_t>(position.OffsetInContainer());
  if (offset >= data.Length()) return 0;
  UChar32 c = data[offset];
  // A surrogate pair reads as one character: 0xD83D followed by 0xDE00 gives 0x1F600. The length
  // test comes first so that a lead unit at the end of the data does not read past it.
  if (U16_IS_LEAD(c) && offset + 1 < data.Length() && U16_IS_TRAIL(data[offset + 1])) {
    c = U16_GET_SUPPLEMENTARY(c, data[offset + 1]);
  }
  return c;
}

// The character that ends just before the display position (0 when there is none).
UChar32 CharacterBefore(const DisplayPosition& caret) {
  const Position at = BackwardEquivalentPosition(caret.position(), BoundaryCrossing::StopAfter);
  Node* container = at.ContainerNode();
  if (container == nullptr || !container->IsTextNode()) return 0;
  const RefString& data = static_cast<CharacterData*>(container)->data();
  const uint32_t offset = static_cast<uint32_t>(at.OffsetInContainer());
  if (offset == 0 || offset > data.Length()) return 0;
  UChar32 c = data[offset - 1];
  if (U16_IS_TRAIL(c) && offset >= 2 && U16_IS_LEAD(data[offset - 2])) {
    c = U16_GET_SUPPLEMENTARY(data[offset - 2], c);
  }
  return c;
}

// Whether text in `node` collapses white space (no layout node counts as collapsing).
bool CollapsesWhitespace(const Node* node) {
  const LayoutNode* layout_node = node->GetLayoutNode();
  if (layout_node == nullptr) return true;
  const runtime_base::WhiteSpace white_space = WhiteSpaceOfText(layout_node);
  return white_space != runtime_base::WhiteSpace::kPre &&
         white_space != runtime_base::WhiteSpace::kPreWrap;
}

Text* TextNodeOrNull(Node* node) {
  return node != nullptr && node->IsTextNode() ? static_cast<Text*>(node) : nullptr;
}

// True when the text begins with the second half of a surrogate pair or ends with the first half,
// so a neighbour may hold the missing half. Eight-bit data cannot hold surrogates, and the empty
// check guards the reads of the first and last unit.
bool HasIncompleteSurrogate(const Text* text) {
  const RefString& data = text->data();
  if (data.Is8Bit() || data.IsEmpty()) return false;
  return U16_IS_TRAIL(data[0]) || U16_IS_LEAD(data[data.Length() - 1]);
}

}  // namespace

// An anchor that has left the document gives a null caret. ShouldMergeStart answers no to that,
// while MergeEndIfNeeded takes it as a reason to move forward.
DisplayPosition FragmentInsertionEdit::PositionAtStartOfInserted() const {
  Node* node = start_of_inserted_content_.AnchorNode();
  if (node != nullptr && !node->IsConnected()) return DisplayPosition();
  return Canonical(start_of_inserted_content_);
}

// When the content ended inside a select element, the caret goes to the end of that select, not to
// a place among its options.
DisplayPosition FragmentInsertionEdit::PositionAtEndOfInserted() const {
  if (Element* keeper = FirstTextKeepingAncestor(end_of_inserted_content_)) {
    return Canonical(Position::EndOfNode(keeper));
  }
  Node* node = end_of_inserted_content_.AnchorNode();
  if (node == nullptr || !node->IsConnected()) return DisplayPosition();
  return Canonical(end_of_inserted_content_);
}

// Decides whether the source's paragraph may flow into the destination's. Both must have the same
// nearest list child and table cell, so text does not cross from one item or cell to another, and
// a blockquote that is not a quotation block keeps its paragraph to itself.
bool FragmentInsertionEdit::ShouldMerge(const DisplayPosition& source,
                                        const DisplayPosition& destination) {
  Node* source_node = source.position().AnchorNode();
  Node* destination_node = destination.position().AnchorNode();
  if (source_node == nullptr || destination_node == nullptr) return false;
  Element* source_block = EnclosingBlock(source_node, BoundaryCrossing::StopAfter);
  Element* destination_block = EnclosingBlock(destination_node, BoundaryCrossing::StopAfter);
  if (source_block == nullptr) return false;
  if (IsHtmlElementWithAnyTag(source_block, {&InternedNameOf("blockquote")}) &&
      !IsQuotationBlock(source_block)) {
    return false;
  }
  if (NearestListChild(source_block) != NearestListChild(destination_node)) return false;
  if (NearestTableCell(source.position()) != NearestTableCell(destination.position())) {
    return false;
  }
  // A heading joins only a block of the same tag: h2 into h2 passes this test, h2 into p does not.
  // The rule looks at the source alone, so a p may still join a heading.
  if (IsHeadingElement(source_block) && !HaveSameTagName(source_block, destination_block)) {
    return false;
  }
  return !IsEnclosingBlock(source_node) && !IsEnclosingBlock(destination_node);
}

// Needs the inserted end inside a quotation block; two places outside any quote do not match,
// although both counts are 0.
bool FragmentInsertionEdit::QuoteDepthMatches(const DisplayPosition& existing_end,
                                              const DisplayPosition& inserted_end) {
  Node* inserted = inserted_end.position().AnchorNode();
  Node* existing = existing_end.position().AnchorNode();
  if (inserted == nullptr || existing == nullptr || !HasQuoteAtOrAbove(inserted)) return false;
  return QuoteCount(existing) == QuoteCount(inserted);
}

// The quote rule comes first and wins even when the insertion point was already at a paragraph
// start. Otherwise the content must begin a paragraph where the insertion point did not, must not
// begin with a line break, and must pass ShouldMerge against the caret place before it. While a
// paragraph is being moved, the start is not merged.
bool FragmentInsertionEdit::ShouldMergeStart(bool start_was_start_of_paragraph,
                                             bool newline_at_start, bool start_in_quote) const {
  if (moving_paragraph_ != 0) return false;
  const DisplayPosition start = PositionAtStartOfInserted();
  const DisplayPosition previous = PreviousCaretPlace(start, BoundaryCrossing::Never);
  if (previous.IsNull()) return false;
  if (IsParagraphStartAt(start) && start_in_quote &&
      QuoteDepthMatches(previous, PositionAtEndOfInserted())) {
    return true;
  }
  if (start_was_start_of_paragraph || newline_at_start || start.IsNull()) return false;
  return IsParagraphStartAt(start) && !IsLineBreakTagElement(start.position().AnchorNode()) &&
         ShouldMerge(start, previous);
}

// Mirrors the second rule of ShouldMergeStart: the content now ends a paragraph where the
// insertion point did not, and the caret place after it is the destination. With no such place
// there is nothing to join.
bool FragmentInsertionEdit::ShouldMergeEnd(bool end_was_end_of_paragraph) const {
  const DisplayPosition end = PositionAtEndOfInserted();
  const DisplayPosition next = NextCaretPlace(end, BoundaryCrossing::Never);
  if (next.IsNull() || end_was_end_of_paragraph || end.IsNull()) return false;
  return IsParagraphEndAt(end) && !IsLineBreakTagElement(end.position().AnchorNode()) &&
         ShouldMerge(end, next);
}

void FragmentInsertionEdit::MergeEndIfNeeded(EditAbortFlag* abort) {
  if (merge_end_ == 0 || moving_paragraph_ != 0) return;
  const DisplayPosition start = PositionAtStartOfInserted();
  const DisplayPosition end = PositionAtEndOfInserted();
  // The move goes backward only when start and end share a paragraph and the start is not at its
  // beginning. Such a paragraph opens with text that was there before, and moving it forward would
  // carry that text along. Take existing x, inserted b and a following paragraph c: c is pulled up
  // behind b. Were b alone in its paragraph, b would move down to c.
  const bool forward =
      start.IsNull() || !(SameDisplay(ParagraphStartOf(start, BoundaryCrossing::Never),
                                      ParagraphStartOf(end, BoundaryCrossing::Never)) &&
                          !IsParagraphStartAt(start));
  DisplayPosition destination;
  DisplayPosition move;
  if (forward) {
    destination = NextCaretPlace(end, BoundaryCrossing::StopAfter);
    move = ParagraphStartOf(end, BoundaryCrossing::Never);
  } else {
    destination = end;
    move = NextCaretPlace(end, BoundaryCrossing::StopAfter);
  }
  if (move.IsNull() || destination.IsNull()) return;
  // The destination is the end of the very paragraph being moved, so the move would have nowhere
  // to go. A line break put in before the paragraph gives a separate place, and both carets are
  // resolved again because the tree has changed.
  if (SameDisplay(ParagraphEndOf(move, BoundaryCrossing::Never), destination)) {
    Element* line_break = LineBreakElement::Create(*document());
    InsertBefore(line_break, move.position().AnchorNode(), abort, kParentMustBeEditable);
    if (*abort != 0) return;
    StyleAndLayoutUpdate();
    destination = Canonical(Position::BeforeNodeInParent(line_break));
    move = Canonical(move.position());
  }
  MoveParagraphRange(move, ParagraphEndOf(move, BoundaryCrossing::Never), destination, abort, 1, 0,
                     nullptr);
  if (*abort != 0) return;
  StyleAndLayoutUpdate();
  if (forward) {
    // A forward move can leave the recorded anchors out of the document. The start is replaced
    // only if that happened; the end is taken from the selection after the move and falls back to
    // the start if that is null.
    Node* start_node = start_of_inserted_content_.AnchorNode();
    if (start_node != nullptr && !start_node->IsConnected()) {
      start_of_inserted_content_ = ending_selection().DisplayStart().position();
    }
    end_of_inserted_content_ = ending_selection().DisplayEnd().position();
    if (end_of_inserted_content_.IsNull()) end_of_inserted_content_ = start_of_inserted_content_;
  }
}

bool FragmentInsertionEdit::ShouldDropTrailingBreak(Node* line_break,
                                                    const DisplayPosition& before) const {
  if (line_break == nullptr || !line_break->IsConnected()) return false;
  const DisplayPosition at = Canonical(Position::BeforeNodeInParent(line_break));
  const DisplayPosition previous = PreviousCaretPlace(at, BoundaryCrossing::StopAfter);
  if (SameDisplay(previous, before)) return false;
  if (document()->compatibility_mode() != 2) {
    // A break that closes a block after other content on its line, such as a br behind the text of
    // a p, adds no visible line. In compatibility mode 2 this case does not count, and only a
    // break alone in its paragraph is dropped.
    if (!at.IsNull() && IsBlockEnd(at) && (at.IsNull() || !IsParagraphStartAt(at))) return true;
  }
  return !at.IsNull() && IsParagraphStartAt(at) && IsParagraphEndAt(at);
}

bool FragmentInsertionEdit::ShouldAddSmartSpaces() const {
  if (smart_replace_ == 0) return false;
  Node* container = PositionAtStartOfInserted().position().ContainerNode();
  if (TextControlElement* control = TextControlHostOf(container)) {
    if (IsHtmlElementWithAnyTag(control, {&InternedNameOf("input")})) {
      const RefString type = control->GetAttributeByName(InternedNameOf("type").string());
      // The comparison ignores ASCII case, so PASSWORD counts too. A space added to a password
      // would change its value unseen.
      if (!type.IsNull() && EqualsIgnoringAsciiCase(type, "password")) return false;
    }
  }
  return true;
}

// Adds at most one space on each side. A side needs one when the content does not sit at the
// paragraph's edge there and the neighbouring character is outside the matching
// SmartReplaceCharacterSet.
void FragmentInsertionEdit::AddSmartSpaces(EditAbortFlag* abort) {
  // After the content.
  const DisplayPosition end = PositionAtEndOfInserted();
  const Position backward = BackwardEquivalentPosition(end.position(), BoundaryCrossing::StopAfter);
  Node* end_node = nullptr;
  int32_t end_offset = 0;
  if (backward.Kind() == AnchorKind::Offset) {
    end_node = backward.AnchorNode();
    end_offset = backward.OffsetInContainer();
  } else {
    end_node = backward.NodeBefore();
    end_offset = end_node != nullptr && end_node->IsTextNode()
                     ? static_cast<int32_t>(static_cast<CharacterData*>(end_node)->length())
                     : 0;
  }
  const UChar32 following =
      AsSpace(CharacterAt(ForwardEquivalentPosition(end.position(), BoundaryCrossing::StopAfter)));
  const bool trailing_needed = !end.IsNull() && !IsParagraphEndAt(end) &&
                               !uset_contains(SmartReplaceCharacterSet(false), following);
  if (trailing_needed && end_node != nullptr) {
    // An ordinary space can vanish where white space collapses, so a no-break space goes in there;
    // under pre and pre-wrap the plain space survives.
    const char16_t unit = CollapsesWhitespace(end_node) ? kNoBreakSpace : u' ';
    const RefString space = MakeRefString16(&unit, 1);
    if (Text* text = TextNodeOrNull(end_node)) {
      InsertText(text, end_offset, space);
      // The space counts as inserted content: an end at offset 5 of this text moves to 6.
      if (end_of_inserted_content_.ContainerNode() == text) {
        end_of_inserted_content_ =
            Position::Make(text, end_of_inserted_content_.OffsetInContainer() + 1);
      }
    } else {
      Text* node = document()->CreateEditingTextNode(space);
      InsertAfter(node, end_node, abort);
      if (*abort != 0) return;
      NoteInsertedNode(node);
    }
  }

  // Before the content.
  StyleAndLayoutUpdate();
  const DisplayPosition start = PositionAtStartOfInserted();
  const Position forward = ForwardEquivalentPosition(start.position(), BoundaryCrossing::StopAfter);
  Node* start_node = nullptr;
  int32_t start_offset = 0;
  if (forward.Kind() == AnchorKind::Offset) {
    start_node = forward.AnchorNode();
    start_offset = forward.OffsetInContainer();
  } else {
    start_node = forward.NodeAfter();
  }
  const bool leading_needed =
      !start.IsNull() && !IsParagraphStartAt(start) &&
      !uset_contains(SmartReplaceCharacterSet(true), AsSpace(CharacterBefore(start)));
  if (leading_needed && start_node != nullptr) {
    const char16_t unit = CollapsesWhitespace(start_node) ? kNoBreakSpace : u' ';
    const RefString space = MakeRefString16(&unit, 1);
    if (Text* text = TextNodeOrNull(start_node)) {
      InsertText(text, start_offset, space);
      // The space goes in ahead of an end in the same text, so offset 4 becomes 5. The recorded
      // start is not pushed along, which would leave the space outside the inserted content.
      if (end_of_inserted_content_.ContainerNode() == text &&
          end_of_inserted_content_.OffsetInContainer() != 0) {
        end_of_inserted_content_ =
            Position::Make(text, end_of_inserted_content_.OffsetInContainer() + 1);
      }
    } else {
      Text* node = document()->CreateEditingTextNode(space);
      InsertBefore(node, start_node, abort, kParentMustBeEditable);
      if (*abort != 0) return;
      start_of_inserted_content_ = Position::Make(node, 0);
    }
  }
}

// Settles spaces, applies the insertion style, merges texts and sets the selection, in that order.
// The merge rewrites start and end in place because it removes text nodes, so the recorded range
// and the selection must be taken after it.
void FragmentInsertionEdit::CompleteReplacement(const Position& last_to_select,
                                                EditAbortFlag* abort) {
  Position start = Canonical(start_of_inserted_content_).position();
  Position end = Canonical(end_of_inserted_content_).position();
  Node* start_node = start.AnchorNode();
  Node* end_node = end.AnchorNode();
  if (start_node != nullptr && end_node != nullptr && start_node->IsConnected() &&
      end_node->IsConnected()) {
    EvenOutSpacesAt(start);
    EvenOutSpacesAt(end);
    if (match_style_ != 0 && insertion_style_ != nullptr) {
      ApplyChild(StylingEdit::CreateForRange(document(), insertion_style_->Copy(), start, end),
                 abort);
      if (*abort != 0) return;
    }
    // Replaced only after styling, so the style covers the inserted content and not the range up
    // to last_to_select.
    if (!last_to_select.IsNull()) end = last_to_select;
    MergeTextAround(&start, &end, abort);
    if (*abort != 0) return;
  } else if (!last_to_select.IsNull()) {
    // The content is gone or has no anchor. last_to_select, if given, becomes a collapsed range;
    // without it the selection is left as it was.
    start = last_to_select;
    end = last_to_select;
  } else {
    return;
  }
  start_of_inserted_range_ = start;
  end_of_inserted_range_ = end;
  SelectionEndpoints ends;
  ends.affinity = 1;
  ends.directional = ending_selection().directional() ? 1 : 0;
  if (select_replacement_ != 0) {
    ends.base = start.IsNull() ? end : start;
    ends.extent = end.IsNull() ? start : end;
  } else if (!end.IsNull()) {
    ends.base = end;
    ends.extent = end;
  }
  SetEndingSelectionFromEndpoints(ends);
}

// Folds the text siblings on both sides into the text at or beside position. That text node is the
// one that survives, so an offset in it changes at most by a shift, while one in a removed
// neighbour also changes node.
void FragmentInsertionEdit::MergeTextAround(Position* position, Position* second,
                                            EditAbortFlag* abort) {
  Text* text = nullptr;
  if (position->Kind() == AnchorKind::Offset) text = TextNodeOrNull(position->ContainerNode());
  if (text == nullptr) text = TextNodeOrNull(position->NodeBefore());
  if (text == nullptr) text = TextNodeOrNull(position->NodeAfter());
  if (text == nullptr) return;
  // Half a surrogate pair at an edge lifts the length limit, because the character is whole again
  // only once both halves share a text.
  const bool incomplete = HasIncompleteSurrogate(text);
  if (!incomplete && text->length() > kMergeLengthLimit) return;

  if (Text* previous = TextNodeOrNull(text->previousSibling());
      previous != nullptr && (incomplete || previous->length() <= kMergeLengthLimit)) {
    // Measured for the shift below. With 3 units in previous, an offset of 2 in text becomes 5,
    // since the new data goes in front.
    const int32_t length = static_cast<int32_t>(previous->length());
    InsertText(text, 0, previous->data());
    if (position->Kind() == AnchorKind::Offset) {
      *position = Position::Make(position->ContainerNode(), length + position->OffsetInContainer());
    } else {
      *position = UpdatePositionForNodeRemoval(*position, previous);
    }
    // An offset in previous stays the same in text, which now opens with previous's data. Both
    // positions are rewritten before the removal below, so neither is left pointing into a
    // detached node.
    if (second->Kind() == AnchorKind::Offset && second->ContainerNode() == text) {
      *second = Position::Make(text, length + second->OffsetInContainer());
    } else if (second->Kind() == AnchorKind::Offset && second->ContainerNode() == previous) {
      *second = Position::Make(text, second->OffsetInContainer());
    } else if (second->Kind() != AnchorKind::Offset) {
      *second = UpdatePositionForNodeRemoval(*second, previous);
    }
    RemoveNode(previous, abort, kParentMustBeEditable);
    if (*abort != 0) return;
  }

  if (Text* following = TextNodeOrNull(text->nextSibling())) {
    if (!incomplete && following->length() > kMergeLengthLimit) return;
    // Taken anew, so it includes what the first merge added: 3 units from previous and 2 of its
    // own give 5, and an offset of 1 in following becomes 6.
    const int32_t length = static_cast<int32_t>(text->length());
    InsertText(text, length, following->data());
    if (position->Kind() != AnchorKind::Offset) {
      *position = UpdatePositionForNodeRemoval(*position, following);
    }
    if (second->Kind() == AnchorKind::Offset && second->ContainerNode() == following) {
      *second = Position::Make(text, length + second->OffsetInContainer());
    } else {
      *second = UpdatePositionForNodeRemoval(*second, following);
    }
    RemoveNode(following, abort, kParentMustBeEditable);
  }
}

}  // namespace engine
