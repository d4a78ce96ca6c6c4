// TypingInsertEdit: the composite edit that puts typed text at the command's ending selection. It
// replaces a selected range (in place when the range is one text node's and the text has no
// white space), overwrites characters in the editor's overwrite mode, turns a typed tab into a
// tab span (or types into the tab span the caret is in), removes the placeholder line break of
// an empty paragraph, keeps white space visible around the text and applies the editor's typing
// style; it leaves a caret after the text, or a selection over it. IncrementalTypingEdit is the
// form an input method uses to replace text it typed before: only the middle that differs from
// the old text is replaced, never cutting a surrogate pair or a grapheme cluster.
//
//   ApplyChild(InsertTextEdit::Create(document, text, /*select_inserted_text=*/false, 0), abort);
//
// Rebalance mode 0 evens out the white space at both ends of the inserted text; any other value
// evens out all white space inside it. Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_TYPING_INSERT_EDIT_H_
#define ENGINE_EDITING_EDITS_TYPING_INSERT_EDIT_H_

#include <stdint.h>

#include <string_view>

#include "engine/editing/edits/compound_edit.h"
#include "engine/heap/ref_string.h"

namespace engine {

class TypingInsertEdit : public CompoundEdit {
 public:
  static TypingInsertEdit* Create(Document* document, const RefString& text,
                                  bool select_inserted_text, int32_t rebalance_mode);
  TypingInsertEdit(Document* document, const RefString& text, bool select_inserted_text,
                   int32_t rebalance_mode);

  RefString Text() const { return text_; }
  bool select_inserted_text() const { return select_inserted_text_; }
  int32_t rebalance_mode() const { return rebalance_mode_; }

  EditInputType InputKind() const override;
  // The text an input event of the insertion carries.
  RefString TextForInputEvent() const override { return text_; }
  void DoApply(EditAbortFlag* abort) final { Perform(abort); }
  virtual void Perform(EditAbortFlag* abort);

 protected:
  void set_text(const RefString& text) { text_ = text; }

 private:
  // A range selection replaced inside its one text node; false when that does not apply.
  bool ReplaceInPlace();
  // In overwrite mode, the characters after a caret in a text node replaced by the text; false
  // when there is nothing to overwrite.
  bool OverwriteText();
  // Puts a tab at `position`: into the tab span's text it is in, else in a new tab span. The
  // position after the tab; null when an operation refused.
  Position InsertTabCharacter(const Position& position, EditAbortFlag* abort);
  // A position inside a text node (made empty where needed) at `position`, outside a tab span;
  // null when an operation refused.
  Position TextPositionForInsert(const Position& position, EditAbortFlag* abort);
  void SelectInsertedText(const Position& start, const Position& end);
  // The ending selection from `base` to `extent`, downstream, the directional bit kept.
  void SetEndingSelectionBetween(const Position& base, const Position& extent);
  void CollapseToEnd();

  RefString text_;
  bool select_inserted_text_;
  int32_t rebalance_mode_;
};

class IncrementalTypingEdit final : public TypingInsertEdit {
 public:
  static IncrementalTypingEdit* Create(Document* document, const RefString& text,
                                       bool select_inserted_text, int32_t rebalance_mode);
  using TypingInsertEdit::TypingInsertEdit;
  void Perform(EditAbortFlag* abort) override;
};

// The factory entries the typing command creates the edit through.
class InsertTextEdit {
 public:
  static TypingInsertEdit* Create(Document* document, const RefString& text,
                                  bool select_inserted_text, int32_t rebalance_mode);
};

// The number of leading code units `a` and `b` share, up to the last code point they share
// whole: a common prefix never ends between the two halves of a surrogate pair. Both strings
// equal over the shorter length give that length.
int32_t CommonCodePointPrefix(std::u16string_view a, std::u16string_view b);
// The common code-point prefix of `old_text` and `new_text`, shortened so that it does not end
// inside a grapheme cluster of the document text that `old_text` starts at `position`.
int32_t CommonGraphemePrefix(const Position& position, std::u16string_view old_text,
                             std::u16string_view new_text);
// The selection over characters [start_offset, start_offset + length) of the text of
// `selection`'s range; the none selection when the range holds no such characters.
DisplaySelection SelectionForCharacterSpan(const DisplaySelection& selection, int32_t start_offset,
                                           int32_t length, bool directional);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_TYPING_INSERT_EDIT_H_
