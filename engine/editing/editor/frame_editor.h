// FrameEditor: the editing counterpart of a frame's SelectionOwner. It remembers the last edit
// command (a typing command stays there while it is open for more typing), keeps the frame's undo
// history and the typing style, runs the fixed sequence after every applied, undone or redone edit
// (content-changed and input events at the editing roots, a corrected selection, undo
// registration), and holds the entry points that insert, delete, transpose and style text.
//
//   engine::FrameEditor* editor = engine::FrameEditor::Of(*frame);
//   if (editor->CanEdit()) editor->InsertTextSilently(text, false, nullptr, kInputTypeInsertText);
//   editor->DeleteInDirection(kDeleteBackward, kCharacterGranularity, false, true);
//   editor->Undo();
//
// One per frame, made with it (after its selection owner) by the source InstallFrameEditors
// installs; collected with the frame. Entry points dispatch events and so run script: each checks
// afterwards that the frame still shows the document it started with. Main thread only.

#ifndef ENGINE_EDITING_EDITOR_FRAME_EDITOR_H_
#define ENGINE_EDITING_EDITOR_FRAME_EDITOR_H_

#include <stdint.h>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/editing/edits/applied_edit_editor.h"
#include "engine/editing/edits/range_deletion_edit.h"
#include "engine/editing/edits/typing_edit.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/frame_editor_link.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/editing/spellcheck/spell_checker.h"
#include "engine/editing/undo/undo_history.h"
#include "engine/frame/frame_editor_source.h"
#include "engine/heap/ref_string.h"
#include "gfx2d/geometry.h"

namespace win {
struct DesktopDrag;
}  // namespace win

namespace engine {

class Document;
class DocumentFragment;
class EditStyle;
class StylingEdit;
class Element;
class Event;
class HitTestResult;
class IdleSpellCheckScheduler;
class Node;
class InProcessFrame;
class MutablePropertySet;
class PropertySet;
class SelectionOwner;
class TextEvent;

// Writing directions of SetParagraphWritingDirection.
inline constexpr int32_t kWritingDirectionNatural = 0;
inline constexpr int32_t kWritingDirectionLeftToRight = 1;
inline constexpr int32_t kWritingDirectionRightToLeft = 2;

class FrameEditor final : public FrameEditing,
                          public SelectionChangeListener,
                          public EditHistoryEditor,
                          public AppliedEditEditor {
 public:
  explicit FrameEditor(InProcessFrame* frame);
  ~FrameEditor() override;

  // The editor of `frame`, null when the frame was made without one.
  static FrameEditor* Of(InProcessFrame& frame);
  // The editor of `document`'s frame, or null.
  static FrameEditor* OfDocument(const Document* document);

  InProcessFrame* frame() const { return frame_; }
  SelectionOwner* selection() const;
  CompoundEdit* last_command() const { return last_command_; }
  UndoHistory& undo_history() { return *undo_history_; }
  // The frame's spell checker, made with the editor.
  SpellChecker* spell_checker() const { return spell_checker_; }
  EditStyle* typing_style() const { return typing_style_; }
  bool text_match_highlighting() const { return text_match_highlighting_; }
  bool start_new_kill_sequence() const { return start_new_kill_sequence_; }
  // The element a new paragraph is made of: 0 a division, 1 a paragraph element.
  uint32_t default_paragraph_separator() const { return default_paragraph_separator_; }
  void set_default_paragraph_separator(uint32_t kind) { default_paragraph_separator_ = kind; }
  // Whether style commands write inline style rather than presentational elements.
  bool style_with_css() const { return style_with_css_ != 0; }
  void set_style_with_css(bool on) { style_with_css_ = on ? 1 : 0; }
  const DisplaySelection& mark() const { return mark_; }
  void set_mark(const DisplaySelection& mark) { mark_ = mark; }
  // Whether the caret shows as a block over the character after it (the frame caret's
  // block-caret bit follows it).
  bool block_caret() const { return block_caret_ != 0; }
  void set_block_caret(bool on) { block_caret_ = on ? 1 : 0; }
  // While non-zero, edits do not reveal the selection.
  void SuppressReveal() { ++reveal_suppression_; }
  void AllowReveal() { --reveal_suppression_; }

  // --- The applied-edit cycle.
  bool CanUndo() const;
  bool CanRedo() const;
  // Undoes (redoes) the latest history entry: its steps replayed, then AfterUndo (AfterRedo).
  // False when there is none, and when its document left the frame (the entry is dropped).
  // Entries of a document the frame no longer shows are dropped unreplayed.
  bool Undo();
  bool Redo();
  // The sequence after `command` changed the document: editable-content-changed and input events
  // at its step's roots (queued while events are held back), the corrected ending selection,
  // undo registration (a drop or drag deletion folds into an open command that accepts
  // coalescing; the open command itself pushes nothing again), then the contents-changed
  // notification. A command of a document the frame no longer shows is ignored.
  void AfterEditApplied(CompoundEdit* command);
  // AppliedEditEditor: a top-level command ran (CompoundEdit::Apply).
  void DidApply(CompoundEdit* command) override { AfterEditApplied(command); }
  uint32_t DefaultParagraphSeparator() const override { return default_paragraph_separator_; }
  CompoundEdit* LastEdit() const override { return last_command_; }
  void AddToKillRing(const PositionRange& range) override;
  UndoHistory* EditUndoHistory() const override { return undo_history_; }
  // EditHistoryEditor: the sequence after an entry was undone (redone): editable-content-changed
  // and history input events at its roots, its starting (ending) selection shown when its ends
  // are still connected, else none, and the entry on the redo (undo) list.
  void AfterUndo(EditHistoryEntry* entry) override;
  void AfterRedo(EditHistoryEntry* entry) override;
  // Sets the selection after an edit; nothing for none endpoints.
  void SelectAfterEdit(const SelectionEndpoints& endpoints, uint32_t options);
  void OnContentsChanged(const Position& position);
  // The frame's idle spell-check scheduler (made on first use; null without a spell checker).
  IdleSpellCheckScheduler* IdleSpellChecking();
  // SelectionChangeListener.
  void OnSelectionChanged(const Position& old_start, uint32_t options) override;
  void EndTypingRun() override;
  void ClearTypingStyle() override;
  EditStyle* TypingStyle() const override { return typing_style_; }
  void SetTypingStyle(EditStyle* style) override;
  // Overwrite mode: typed text replaces the characters after the caret.
  bool IsOverwriteMode() const override { return overwrite_mode_; }
  bool StyleWithCss() const override { return style_with_css_ != 0; }
  void SetOverwriteMode(bool on) { overwrite_mode_ = on; }
  void SetTextMatchHighlighting(bool flag);
  // Puts a document whose root element is not an html element under a new html and body element
  // when the document is editable, with one console warning. Nothing otherwise.
  static void RepairRootStructure(Document& document);

  // --- Text insertion, deletion and transposition.
  bool CanEdit();
  bool CanEditRichly();
  bool CanDelete();
  static bool CanDeleteRange(const PositionRange& range);
  bool UsesSmartDeletion();
  // Reveals the whole selection unless reveals are suppressed.
  void RevealSelectionAfterEdit(ScrollAlignment alignment = ScrollAlignment::kCenterIfNeeded);
  // The selection a command acts on: the shown selection, or the stored selection of the text
  // control `event` targets when the shown one lies elsewhere.
  DisplaySelection SelectionForCommand(Event* event);
  // The default handling of a textInput event: typing, paste and line breaks; false for drops
  // and incremental insertion, which other code handles, and for an event whose default action
  // already ran (a caller that runs it after the dispatch inserts nothing twice).
  bool ProcessTextEvent(TextEvent* event);
  // Inserts `text` at the selection through the typing edit (a cancelable before-input event of
  // `input_type` first; true without inserting when it is cancelled). A text event of the
  // composition kind inserts composed text (no before-input, composing input events); one whose
  // source sent the before-input already sends none. False when the selection is not editable.
  bool InsertTextSilently(const RefString& text, bool select_inserted, Event* event,
                          int32_t input_type);
  // The typing edit's insertion itself: `text` at the current selection through the open typing
  // run (or a new one), then the applied-edit cycle. `composition_kind` 0 is plain typing, which
  // asks the host first with a cancelable before-input (a cancel inserts nothing and answers
  // true); any other kind is composed text, sent with no before-input of its own and with
  // composing input events. False when nothing was inserted.
  bool TypingInsertText(const RefString& text, bool select_inserted, int32_t composition_kind,
                        int32_t input_type);
  // The typing edit's deletion of the selected range (composed text replaced by nothing, text
  // an input method deletes around the caret), with no before-input: the caller sent its own.
  // `composition_kind` as for TypingInsertText. False for a caret or outside editable content.
  bool TypingDeleteSelection(int32_t composition_kind, int32_t input_type);
  // A command's insertion of `text` through the typing edit, with no before-input of its own (the
  // command sent it); reveals the selection afterwards. False when the selection is not
  // editable.
  bool InsertTextFromCommand(const RefString& text, bool select_inserted, Event* event,
                             int32_t input_type);
  bool InsertLineBreak();
  bool InsertParagraphSeparator();
  // Deletes by `direction` (kDeleteForward, kDeleteBackward) and `granularity` (character only
  // for a caret here); false when nothing can be edited.
  bool DeleteInDirection(int32_t direction, int32_t granularity, bool kill_ring,
                         bool typing_action);
  void DeleteSelectionSmartly(bool smart, int32_t input_type, const Position& reference);
  void CutSelectionToKillBuffer();
  // Deletes a range selection in editable content as a kill deletion does (word-aware when the
  // frame deletes smartly and the selection was made by words); nothing for a caret or outside
  // editable content.
  void DeleteSelectionForKill();
  void ReplaceSelectionByFragment(DocumentFragment* fragment, bool select_replacement,
                                  bool smart_replace, bool match_style, int32_t input_type);
  void ReplaceSelectionByText(const RefString& text, bool select_replacement, bool smart_replace,
                              int32_t input_type);
  void ReplaceSelection(const RefString& text);
  // Swaps the two characters around the caret (the two before it at a paragraph's end).
  void Transpose();
  // The range Transpose swaps; the empty range when there is none.
  static PositionRange RangeForTranspose(InProcessFrame& frame);
  // The rectangle of the range's first line in document coordinates: between its two carets on
  // one line, from its start to the end of that line when it wraps; empty when either end shows
  // no caret.
  gfx2d::IntRect FirstRectOfRange(const PositionRange& range);

  // --- Typing style, style application and writing direction.
  void SetTypingStyleFrom(const PropertySet* set, int32_t input_type);
  // A caret keeps `set` as the typing style; a range gets it applied.
  void ApplyStyle(const PropertySet* set, int32_t input_type);
  void StyleParagraphs(const PropertySet* set, int32_t input_type);
  // Whether the style at the selection's start (the typing style included) shows property `id`
  // with the value `value` parsed for it; a background colour is looked for up the tree.
  bool SelectionStartCarriesStyle(int32_t id, const RefString& value);
  // Whether the whole selection shows property `id` at `value`: 0 no, 1 yes, 2 in part.
  int32_t SelectionCarriesStyle(int32_t id, const RefString& value);
  void SetParagraphWritingDirection(int32_t direction);

  // --- Find (find_text.h holds the searches; these run them in the editor's frame).
  bool FindText(const RefString& target, uint32_t options);
  // Searches the document for `target` from the current selection with the search `options`;
  // the match becomes the selection and is revealed. False for an empty target or no match.
  bool FindAndSelectString(const RefString& target, uint32_t options);
  Range* FindTextAndReveal(const RefString& target, Range* previous, uint32_t options);

  // --- Clipboard commands and drag-and-drop editing (engine/editing/clipboard_commands.cc: they
  // work with the data transfer, which sits above this folder). Sources: kCommandFromMenu (a menu
  // or key binding), kCommandFromScript.
  static constexpr int32_t kCommandFromMenu = 0;
  static constexpr int32_t kCommandFromScript = 1;
  bool CanCopy();
  bool CanCut();
  bool CanPaste();
  // Whether the page enables cutting (copying) by cancelling a "beforecut" ("beforecopy") event.
  bool AskBeforeCut();
  bool AskBeforeCopy();
  // Dispatches a clipboard event of `type` with a data transfer in `access_mode` (a writable one
  // over an empty data object; any other mode over the clipboard's data in `paste_mode`); a
  // cancelled writable event has its data written to the clipboard. True: run the default action.
  bool DispatchClipboardEvent(const RefString& type, int32_t access_mode, int32_t paste_mode);
  // True when the page took the copy (cut, paste) over.
  bool TryCopyEvent();
  bool TryCutEvent();
  bool TryPasteEvent(int32_t paste_mode);
  bool UsesSmartPaste();
  void Cut(int32_t source);
  void Copy();
  void Paste(int32_t source);
  void PasteFromClipboard();
  void PasteAsPlainTextFromClipboard();
  void WriteSelectionToClipboard();
  void CopyImage(const HitTestResult& result);
  // The two editing steps of a drop inside editable content: removing the dragged selection and
  // inserting the dropped content (`drag_data`: the desktop's drag record). False when the frame
  // moved to another document meanwhile.
  bool RemoveDraggedSelection(Node* source, bool smart, const Position& reference);
  bool InsertDroppedContent(Node* target, const win::DesktopDrag& drag_data,
                            DocumentFragment* fragment, int32_t insert_mode, int32_t source_kind);
  // A drop that moves the dragged selection is one undo step: after OpenDragStep the next
  // deletion by drag opens that step and the insertion from the drop joins it; CloseDragStep
  // ends it, so that a later drag makes a step of its own.
  void OpenDragStep() { drag_step_pending_ = true; }
  void CloseDragStep();

  // FrameEditing.
  void Trace(runtime_base::GcTracer* tracer) const override;
  void DidAttachDocument(Document* document) override;
  bool HandleTextEvent(TextEvent* event) override { return ProcessTextEvent(event); }

 private:
  // Applies `command` (its Apply runs the applied sequence); false when it refused.
  bool RunEdit(CompoundEdit* command);
  // TypingInsertText; `ask_host` sends plain typing's cancelable before-input first.
  bool InsertThroughTyping(const RefString& text, bool select_inserted, int32_t composition_kind,
                           int32_t input_type, bool ask_host);
  void UpdateStyleAndLayout();
  // The caret stands, downstream, at the start of a line its text wrapped onto.
  bool CaretStartsAWrappedLine();
  Document* document() const;
  void AppendToKillBuffer(const PositionRange& range);
  static void NotifyEditableContentChanged(Element* a, Element* b);
  static void DispatchInputEventsToRoots(Element* a, Element* b, int32_t input_type,
                                         const RefString& data, bool composing);
  DisplaySelection CorrectedSelection(const DisplaySelection& selection) const;

  InProcessFrame* frame_;
  SpellChecker* spell_checker_;
  CompoundEdit* last_command_ = nullptr;
  // Whether the next deletion by drag opens a drag-and-drop step, and the open step's deletion.
  bool drag_step_pending_ = false;
  RangeDeletionEdit* open_drag_step_ = nullptr;
  UndoHistory* undo_history_;
  int32_t reveal_suppression_ = 0;
  bool start_new_kill_sequence_ = false;
  // A remembered selection (none until one is set).
  DisplaySelection mark_;
  uint8_t block_caret_ = 0;
  bool text_match_highlighting_ = false;
  uint32_t default_paragraph_separator_ = 0;
  uint8_t style_with_css_ = 0;
  EditStyle* typing_style_ = nullptr;
  bool overwrite_mode_ = false;
  IdleSpellCheckScheduler* idle_spell_check_scheduler_ = nullptr;
};

// The command factories: each makes a new command over the current selection of `document`'s
// frame (the none selection without one); the caller applies it.
// `level` 0 styles the selected text, 1 its paragraphs.
StylingEdit* CreateApplyStyleCommand(Document* document, EditStyle* style, int32_t input_type,
                                     int32_t level);
// Smart deletion, block merging, the expansion for special elements and sanitising go to the
// range deletion edit with `reference`.
RangeDeletionEdit* CreateDeleteSelectionCommand(Document* document, bool smart, bool merge_blocks,
                                                bool expand_for_special_elements,
                                                bool sanitize_markup, int32_t input_type,
                                                const Position& reference);

// Installs the source that makes every new frame's editor (call once at start-up, after
// InstallFrameSelectionOwners, before frames are made).
void InstallFrameEditors();
// No editors for frames made afterwards (for tests that installed them).
void UninstallFrameEditors();

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_FRAME_EDITOR_H_
