// BlockFormatEdit: the base of the commands that wrap or re-format whole paragraphs in block
// elements. It fixes the selection the command works on (a selection ending at the very start of
// a paragraph leaves that paragraph out), walks the selected paragraphs one by one, splitting a
// text node where a paragraph boundary falls inside text that keeps its white space, hands each
// paragraph to the derived command's FormatRange, and finally puts the selection back on the
// same characters, found again by their index in the scope.
//
//   class IndentLikeEdit final : public BlockFormatEdit {
//     void FormatRange(const Position& start, const Position& end, const Position& selection_end,
//                      Element** block_for_next_indent, EditAbortFlag* abort) override { ... }
//   };
//
// A caret directly in an editing root with no block of its own gets a new block holding a line
// break instead, the caret before the break. Every change goes through the composite's
// operations, so the command's entry undoes it. Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_BLOCK_FORMAT_EDIT_H_
#define ENGINE_EDITING_EDITS_BLOCK_FORMAT_EDIT_H_

#include "engine/dom/names/qualified_name.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;

class BlockFormatEdit : public CompoundEdit {
 public:
  // `tag_name`: the tag of the blocks the command makes; `inline_style` (may be empty): the
  // style attribute each of them gets.
  BlockFormatEdit(Document* document, QualifiedName* tag_name, const RefString& inline_style);

  // The command's apply: fixes the selection, formats it, restores it by index.
  void DoApply(EditAbortFlag* abort) override;

  // Formats the selection from `start` to `end`; overriders check their own conditions and call
  // the base one.
  virtual void FormatSelection(const DisplayPosition& start, const DisplayPosition& end,
                               EditAbortFlag* abort);
  // Formats one paragraph [start, end]; `selection_end` is the end of the whole selection and
  // `*block_for_next_indent` a block the derived command may keep for the next paragraph (the
  // base forgets it when the next paragraph lies in another editing root or table cell).
  virtual void FormatRange(const Position& start, const Position& end,
                           const Position& selection_end, Element** block_for_next_indent,
                           EditAbortFlag* abort) = 0;

  // The base FormatSelection: each paragraph of the selection in turn.
  void FormatEachParagraph(const DisplayPosition& start, const DisplayPosition& end,
                           EditAbortFlag* abort);
  // A new block element of the command's tag, with its inline style.
  Element* MakeBlockElement();

  // The start and end of the paragraph ending at `end_of_current`, splitting a text node that
  // keeps its white space where the paragraph starts or ends inside it; `*end_of_last` follows
  // the split.
  void ParagraphRangeSplittingText(const DisplayPosition& end_of_current,
                                   DisplayPosition* end_of_last, Position* start, Position* end);
  // The end of the paragraph after `end_of_current`; a preserved line feed starting the next
  // text is split off first so that the next paragraph can move on its own. The positions given
  // follow the split.
  DisplayPosition NextParagraphEndSplittingText(const DisplayPosition& end_of_current,
                                                DisplayPosition* end_of_last,
                                                Position* paragraph_start, Position* paragraph_end);

  QualifiedName* tag_name() const { return tag_name_.get(); }
  const RefString& inline_style() const { return inline_style_; }

 private:
  QualifiedNameRef tag_name_;
  RefString inline_style_;
};

// Whether the paragraph starting at `position` has a block of its own: its anchor is its editing
// root, or is its own enclosing block inside the outermost editable root.
bool IsParagraphStartItsOwnBlock(const Position& position);
// Whether the position is an offset in a text node at a line feed.
bool IsNewlineAt(const Position& position);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_BLOCK_FORMAT_EDIT_H_
