// FragmentInsertionEdit: the edit that puts a document fragment in place of the selection
// (pastes, drops, inserting markup or text by command, and the re-insertion of
// CompoundEdit::MoveParagraphRange). It deletes a selected range, breaks out of quoted content
// and paragraphs the fragment must not nest in, inserts the fragment's top-level nodes one after
// another, cleans the inserted markup (fragment_insertion_cleanup.cc), merges the first and last
// inserted paragraphs with their neighbours where that is what the user sees, adds word-aware
// spaces, re-applies the insertion point's style and sets the selection
// (fragment_insertion_merges.cc). Every change is an edit step, so the whole replacement is one
// undoable entry.
//
//   ApplyChild(FragmentInsertionEdit::Create(document, fragment, 17, kInputTypeNone), &abort);
//
// Options: 1 select the replacement, 2 word-aware (smart) replace, 4 match the style at the
// destination, 8 never nest blocks in the paragraph at the insertion point, 16 moving a paragraph,
// 32 simplify the inserted markup. Paragraph moves use 17 or 21.
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_FRAGMENT_INSERTION_EDIT_H_
#define ENGINE_EDITING_EDITS_FRAGMENT_INSERTION_EDIT_H_

#include <stdint.h>

#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class DocumentFragment;
class Element;
class Node;
class PreparedFragment;
class EditStyle;

// The first and last nodes an insertion put into the document, kept right while the cleanup
// removes and unwraps nodes. Held by the running apply (its nodes are in the document).
struct InsertionBounds {
  Node* first = nullptr;
  // The last inserted top-level node.
  Node* last = nullptr;
  // The node after which the next top-level node goes.
  Node* reference = nullptr;

  // Last's deepest last descendant (Last itself without children); null without Last.
  Node* LastLeaf() const;
  // The node after the last leaf in pre-order.
  Node* PastLastLeaf() const;
  void NoteInserted(Node* node) {
    last = node;
    if (first == nullptr) first = node;
  }
  // Before `node` goes with its subtree.
  void WillRemoveNode(Node* node);
  // Before `node` goes while its children stay.
  void WillRemoveKeepingChildren(Node* node);
};

// Membership of the 48 HTML tags whose elements are not to stay inside a p element.
bool IsParagraphBreakingTag(const InternedString& local_name);
// An HTML h1 to h6 element.
bool IsHeadingElement(const Node* node);
// A text node whose inline text boxes show at least one character.
bool HasRenderedText(const Node* text);
// A division that holds one line of pasted plain text: an HTML div whose class is the
// plain-text-line marker.
bool IsPlainTextWrapperDiv(const Node* node);
const RefString& PlainTextWrapperMarker();
// Both nodes exist and their node names are equal.
bool HaveSameTagName(const Node* a, const Node* b);

// A fragment of `document` holding `text` as one text node (an empty fragment for an empty text;
// null for a null document).
DocumentFragment* FragmentFromPlainText(Document* document, const RefString& text);

class FragmentInsertionEdit final : public CompoundEdit {
 public:
  static constexpr uint32_t kSelectReplacement = 1;
  static constexpr uint32_t kSmartReplace = 2;
  static constexpr uint32_t kMatchStyle = 4;
  static constexpr uint32_t kPreventNesting = 8;
  static constexpr uint32_t kMovingParagraph = 16;
  static constexpr uint32_t kSimplifyMarkup = 32;

  static FragmentInsertionEdit* Create(Document* document, DocumentFragment* fragment,
                                       uint32_t options, EditInputType input_kind);
  FragmentInsertionEdit(Document* document, DocumentFragment* fragment, uint32_t options,
                        EditInputType input_kind);

  EditInputType InputKind() const override { return input_kind_; }
  bool IsReplaceSelectionEdit() const override { return true; }
  bool InsertedRange(Position* start, Position* end) const override {
    if (start_of_inserted_range_.IsNull()) return false;
    *start = start_of_inserted_range_;
    *end = end_of_inserted_range_;
    return true;
  }
  // The inserted text, when the replacement was one text.
  RefString TextForInputEvent() const override { return inserted_text_; }
  uint32_t options() const { return options_; }
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

  // What the apply inserted (set by the text-only path and by completion).
  const Position& start_of_inserted_range() const { return start_of_inserted_range_; }
  const Position& end_of_inserted_range() const { return end_of_inserted_range_; }

  // --- Placement and cleanup of the inserted content (fragment_insertion_cleanup.cc).
  void NoteInsertedNode(Node* node);
  static Position PositionPastPrecedingInlines(const Position& position);
  static Element* StyledInlineToSplit(const Position& position);
  static Node* EnclosingInline(Node* node);
  Node* InsertAsListItems(Node* list, Node* target_item, const Position& position,
                          InsertionBounds* bounds, EditAbortFlag* abort);
  void RemoveUnrenderedTextAtEnds(InsertionBounds* bounds);
  void NormaliseInsertedMarkup(InsertionBounds* bounds, EditAbortFlag* abort);
  void MoveElementOutOf(Element* element, Element* ancestor, EditAbortFlag* abort);
  void RemoveRedundantStyles(InsertionBounds* bounds, EditAbortFlag* abort);

  // --- Merging and completion (fragment_insertion_merges.cc).
  DisplayPosition PositionAtStartOfInserted() const;
  DisplayPosition PositionAtEndOfInserted() const;
  static bool ShouldMerge(const DisplayPosition& source, const DisplayPosition& destination);
  static bool QuoteDepthMatches(const DisplayPosition& existing_end,
                                const DisplayPosition& inserted_end);
  bool ShouldMergeStart(bool start_was_start_of_paragraph, bool newline_at_start,
                        bool start_in_quote) const;
  bool ShouldMergeEnd(bool end_was_end_of_paragraph) const;
  void MergeEndIfNeeded(EditAbortFlag* abort);
  bool ShouldDropTrailingBreak(Node* line_break, const DisplayPosition& before) const;
  bool ShouldAddSmartSpaces() const;
  void AddSmartSpaces(EditAbortFlag* abort);
  void CompleteReplacement(const Position& last_to_select, EditAbortFlag* abort);
  void MergeTextAround(Position* position, Position* second, EditAbortFlag* abort);

 private:
  bool ReplaceTextOnly(PreparedFragment& fragment, EditAbortFlag* abort);

  Position start_of_inserted_content_;
  Position end_of_inserted_content_;
  EditStyle* insertion_style_ = nullptr;
  uint8_t select_replacement_;
  uint8_t smart_replace_;
  uint8_t match_style_;
  DocumentFragment* fragment_;
  uint8_t prevent_nesting_;
  uint8_t moving_paragraph_;
  EditInputType input_kind_;
  uint8_t simplify_markup_;
  uint8_t merge_end_ = 0;
  Position start_of_inserted_range_;
  Position end_of_inserted_range_;
  uint32_t options_;
  RefString inserted_text_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_FRAGMENT_INSERTION_EDIT_H_
