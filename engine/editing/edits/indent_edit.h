// IndentEdit: the edit behind the indent and outdent commands. Indenting nests a list item one
// list level deeper; any other paragraph goes, with the following paragraphs of the selection,
// into one quoting block (`blockquote`) that carries a fixed inline style. Outdenting undoes the
// nearest such structure: inside a list it runs the list edit of that list's kind, inside a
// quoting block it unwraps the block, or splits it so that the paragraph leaves it.
//
//   bool ok = MakeGarbageCollected<IndentEdit>(document, IndentEdit::kIndent)->Apply();
//
// The paragraph walk is the block formatting base's. Every change goes through the composite's
// node operations, so the history entry undoes it. Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_INDENT_EDIT_H_
#define ENGINE_EDITING_EDITS_INDENT_EDIT_H_

#include <stdint.h>

#include "engine/editing/edits/block_format_edit.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Element;
class Node;

class IndentEdit final : public BlockFormatEdit {
 public:
  static constexpr int32_t kIndent = 0;
  static constexpr int32_t kOutdent = 1;

  // `kind`: kIndent or kOutdent.
  IndentEdit(Document* document, int32_t kind);

  // The input events' formatIndent or formatOutdent.
  EditInputType InputKind() const override;

  // Outdent walks the paragraphs itself; indent uses the base walk.
  void FormatSelection(const DisplayPosition& start, const DisplayPosition& end,
                       EditAbortFlag* abort) override;
  // One paragraph of an indent: a list item nests deeper, anything else joins the quoting block
  // in `*block_for_next_indent` (made when empty).
  void FormatRange(const Position& start, const Position& end, const Position& selection_end,
                   Element** block_for_next_indent, EditAbortFlag* abort) override;

  // Nests the list item holding [start, end] into a new list of its list's tag; false when the
  // paragraph is not a list item.
  bool IndentListItem(const Position& start, const Position& end, EditAbortFlag* abort);
  void IndentIntoQuoteBlock(const Position& start, const Position& end,
                            Element** block_for_next_indent, EditAbortFlag* abort);
  // Outdents the paragraph holding the start of the ending selection.
  void OutdentParagraph(EditAbortFlag* abort);
  // Outdents each paragraph from the one at `start` through the one at `end` once.
  void OutdentRegion(const DisplayPosition& start, const DisplayPosition& end,
                     EditAbortFlag* abort);

  int32_t kind() const { return kind_; }

 private:
  const int32_t kind_;
};

// An HTML `ol`, `ul` or `blockquote` element laid out as a block.
bool IsIndentedContainer(const Node* node);

// The inline style every quoting block made by indent carries.
const RefString& IndentBlockStyleText();

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_INDENT_EDIT_H_
