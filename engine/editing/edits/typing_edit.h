// TypingEdit: the composite edit that collects a run of typing into one undo entry. The first
// keystroke creates it, applies it and leaves it with the frame's editor as the open typing edit;
// while it stays open, further keystrokes of a compatible kind run as more child steps of the
// same edit, so one undo removes the whole run. Text is inserted run by run (newlines become
// paragraph separators); Backspace and Delete extend a caret by a granularity and apply rules
// that keep structure whole (a cell is never merged by a key, a table is selected before it is
// deleted, an empty list item or quoted paragraph is left) before a range deletion removes what
// they settled on.
//
//   TypingEdit::InsertText(document, text, /*options=*/0, /*insertion_mode=*/0, false);
//   TypingEdit::DeleteKeyPressed(document, /*options=*/0, kCharacterGranularity);
//
// Each step tells the editor itself (AppliedEditEditor::DidApply), which keeps the edit as its
// open one and registers it in the undo history once. Dispatches events and so runs script.
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_TYPING_EDIT_H_
#define ENGINE_EDITING_EDITS_TYPING_EDIT_H_

#include <stdint.h>

#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/heap/ref_string.h"

namespace engine {

class AppliedEditEditor;
class Document;

// While one lives, committed composed text (insertion mode 2) goes in without asking the focused
// element first: the composition that commits it already told the page.
class ComposedInputAnnouncedScope {
 public:
  ComposedInputAnnouncedScope() { ++depth_; }
  ~ComposedInputAnnouncedScope() { --depth_; }
  ComposedInputAnnouncedScope(const ComposedInputAnnouncedScope&) = delete;
  ComposedInputAnnouncedScope& operator=(const ComposedInputAnnouncedScope&) = delete;
  static bool Active() { return depth_ > 0; }

 private:
  static inline int32_t depth_ = 0;
};

class TypingEdit final : public CompoundEdit {
 public:
  // What the edit did last.
  enum Kind : int32_t {
    kDeleteSelectionKind = 0,
    kDeleteBackwardKind = 1,
    kForwardDeleteKind = 2,
    kInsertTextKind = 3,
    kInsertLineBreakKind = 4,
    kInsertParagraphSeparatorKind = 5,
    kInsertParagraphSeparatorInQuotedContentKind = 6,
  };
  // Options word bits.
  static constexpr uint32_t kSelectInsertedTextOption = 0x01;
  static constexpr uint32_t kKillRingOption = 0x02;
  // Two flags the edit carries for the editor's checking of typed text.
  static constexpr uint32_t kFirstMarkerOption = 0x04;
  static constexpr uint32_t kSecondMarkerOption = 0x08;
  static constexpr uint32_t kSmartDeleteOption = 0x10;

  TypingEdit(Document* document, int32_t kind, const RefString& text, uint32_t options,
             int32_t granularity, int32_t final_argument);

  // The factories (allocation failure is fatal on the collected heap: they never answer null).
  static TypingEdit* Create(Document* document, int32_t kind, const RefString& text,
                            uint32_t options, int32_t granularity);
  // Kind 3, granularity 0, `insertion_mode` as the final argument.
  static TypingEdit* CreateInsertText(Document* document, const RefString& text, uint32_t options,
                                      int32_t insertion_mode);

  // --- Entry points: each works on the open typing edit of `document`'s frame's editor when the
  // rule allows, else creates a new edit and applies it.
  static void DeleteSelection(Document* document, uint32_t options);
  static void DeleteKeyPressed(Document* document, uint32_t options, int32_t granularity);
  static void ForwardDeleteKeyPressed(Document* document, EditAbortFlag* abort, uint32_t options,
                                      int32_t granularity);
  // `insertion_mode` 0 plain, 1 and 2 composed input (1 selects what it inserted and dispatches
  // no text-insertion event; 2 asks the focused element with an input event first).
  static void InsertText(Document* document, const RefString& text, uint32_t options,
                         int32_t insertion_mode, bool select_by_offsets);
  static void InsertTextAtSelection(Document* document, const RefString& text,
                                    const SelectionEndpoints& endpoints, uint32_t options,
                                    int32_t insertion_mode, bool select_by_offsets,
                                    int32_t input_kind);
  [[nodiscard]] static bool InsertLineBreak(Document* document);
  [[nodiscard]] static bool InsertParagraphSeparator(Document* document);
  [[nodiscard]] static bool InsertParagraphSeparatorInQuotedContent(Document* document);
  // Closes the editor's open typing edit for good.
  static void CloseOpenTyping(AppliedEditEditor* editor);
  // The editor's open typing edit of `document`'s frame, or null.
  static TypingEdit* OpenTypingEditOf(Document* document);
  // A line break, paragraph separator or quote break: one more step of the open typing edit, or a
  // new edit of `kind`. False when it was refused.
  static bool BreakLineOfOpenOrNew(Document* document, int32_t kind,
                                   void (TypingEdit::*step)(EditAbortFlag*),
                                   bool clears_first_marker);

  // --- CompoundEdit.
  void DoApply(EditAbortFlag* abort) override;
  EditInputType InputKind() const override;
  RefString TextForInputEvent() const override;
  bool IsTypingEdit() const override { return true; }
  bool PreservesTypingStyle() const override { return preserves_typing_style_; }
  // Stores one of the option bytes (the select-inserted-text flag).
  void SetFlag(bool value) { select_inserted_text_ = value; }
  void Trace(runtime_base::GcTracer* tracer) const override { CompoundEdit::Trace(tracer); }
  // For the composition's own deletions: the insertion mode and an input kind that every later
  // step reports (0: its own).
  void SetInputOverrides(int32_t insertion_mode, int32_t input_kind) {
    insertion_mode_ = insertion_mode;
    override_input_kind_ = input_kind;
    explicit_input_kind_ = input_kind;
  }

  // --- Steps (each takes the caller's abort flag and stops at the first refusal).
  void AdoptFrameSelection();
  void DeleteSelectionStep(bool smart_delete, EditAbortFlag* abort);
  void AddLineBreak(EditAbortFlag* abort);
  void AddParagraphSeparator(EditAbortFlag* abort);
  void BreakQuotedContent(EditAbortFlag* abort);
  void InsertTextSplitting(const RefString& text, bool select, EditAbortFlag* abort);
  void InsertTextRun(const RefString& text, bool select, EditAbortFlag* abort);
  void SelectInsertedText(int32_t length);
  void DeleteBackward(int32_t granularity, bool kill_ring, EditAbortFlag* abort);
  void ForwardDelete(int32_t granularity, bool kill_ring, EditAbortFlag* abort);
  [[nodiscard]] bool MakeEditableRootEmpty(EditAbortFlag* abort);

  int32_t kind() const { return kind_; }
  const RefString& text() const { return text_; }
  bool is_open() const { return open_; }
  int32_t granularity() const { return granularity_; }
  int32_t insertion_mode() const { return insertion_mode_; }
  bool opened_by_backward_delete() const { return opened_by_backward_delete_; }
  bool select_by_offsets() const { return select_by_offsets_; }
  int32_t text_start_offset() const { return text_start_offset_; }
  int32_t text_end_offset() const { return text_end_offset_; }

 private:
  // Typing that the insert-text edit does not take yet: over a range, or with a typing style.
  [[nodiscard]] bool InsertStyledRun(const RefString& text, bool select, EditAbortFlag* abort);
  // A line break in plain-text content.
  void InsertPlainTextLineBreak(EditAbortFlag* abort);
  // Tells the editor of one more step of kind `kind`.
  void RecordTyping(int32_t kind, bool preserves_typing_style);
  // The backward or forward deletion of `to_delete`, undo selecting `after_undo`.
  void DeleteTail(const DisplaySelection& to_delete, const DisplaySelection& after_undo,
                  bool kill_ring, bool use_after_undo, int32_t kind, EditAbortFlag* abort);

  int32_t kind_;
  RefString text_;
  bool open_ = true;
  bool select_inserted_text_;
  bool smart_delete_;
  int32_t granularity_;
  int32_t insertion_mode_;
  bool kill_ring_;
  bool preserves_typing_style_;
  bool opened_by_backward_delete_ = false;
  bool first_marker_flag_;
  bool second_marker_flag_;
  bool select_by_offsets_ = false;
  int32_t text_start_offset_ = -1;
  int32_t text_end_offset_ = -1;
  int32_t explicit_input_kind_ = 0;
  int32_t override_input_kind_ = 0;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_TYPING_EDIT_H_
