// QuoteBreakEdit: what Enter does inside a quoted-mail blockquote. It puts a line break outside
// the outermost quote around the caret and moves everything after the caret into a copy of that
// quote placed after the break, so that an unquoted reply can be typed between the two halves.
// Elements between the caret and the quote are copied along; a copied ordered list gets a
// `start` attribute with the number of its first moved item, so both halves keep their
// numbering. A range selection is deleted first. The caret ends before the new line break.
//
//   ApplyChild(BreakQuotedContentEdit::Create(document), abort);   // the factory entry
//   if (*abort) return;
//
// Outside a quoted-mail blockquote it changes nothing. Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_QUOTE_BREAK_EDIT_H_
#define ENGINE_EDITING_EDITS_QUOTE_BREAK_EDIT_H_

#include <stdint.h>

#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/iterators/display_position.h"

namespace engine {

class LayoutNode;

class QuoteBreakEdit final : public CompoundEdit {
 public:
  explicit QuoteBreakEdit(Document* document) : CompoundEdit(document) {}
  void DoApply(EditAbortFlag* abort) override { Perform(abort); }
  void Perform(EditAbortFlag* abort);

 private:
  // Steps 7-11 of the break: moves what follows the caret inside `top` into a copy of `top`
  // after `br`. False when the command must end without placing the caret before `br`.
  bool SplitQuoteAfter(Node* top, Element* br, const DisplayPosition& vis, Position pos,
                       EditAbortFlag* abort);
};

// The factory entry the typing and insertion commands call.
struct BreakQuotedContentEdit {
  static QuoteBreakEdit* Create(Document* document);
};

// Whether `position` is the first (last) place shown inside `node`: its container lies strictly
// inside `node` and the neighbouring place is outside it (or there is none).
bool StartsNodeVisually(const DisplayPosition& position, Node* node);
bool EndsNodeVisually(const DisplayPosition& position, Node* node);

// The number a list item shows in its list, as its last layout found it (1 for anything that is
// not a laid-out list item); clamped to 32 bits.
int32_t ListItemOrdinalValue(const LayoutNode* item);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_QUOTE_BREAK_EDIT_H_
