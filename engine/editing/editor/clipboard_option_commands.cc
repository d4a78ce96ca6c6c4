/*
 * Runs the clipboard and option commands and answers whether they are enabled, holding little
 * state of its own: the current buffer number, the process permission and a borrowed table of
 * function pointers. A copy, cut or paste passes the source gate first, then looks up the frame's
 * editor, then calls through the table. Without a table or an editor the executors still report
 * true, while the copy and cut predicates report false. Operations take no buffer argument, so a
 * paste that needs a particular buffer sets the shared number around the call and puts it back.
 * The option commands bypass the table and write straight to the editor.
 */
#include "engine/editing/editor/clipboard_option_commands.h"

#include <atomic>

#include "engine/dom/nodes/document.h"
#include "engine/editing/editor/default_paragraph.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/editor/style_commands.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/spellcheck/spell_checker.h"
#include "engine/frame/editor_client.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/settings/page_settings.h"

namespace engine {

namespace {

// The selection buffer of runtime_base/ui/clipboard.h.
constexpr int32_t kSelectionClipboardBuffer = 1;

// Relaxed ordering is enough for both atomics because each is a value on its own; no other data is
// published through them.
std::atomic<int32_t> g_clipboard_buffer{0};
std::atomic<bool> g_process_clipboard_permission{false};
// Borrowed, not owned: nothing here frees it, and null is a normal state that each use has to test
// for.
const EditorClipboardOperations* g_clipboard_operations = nullptr;

RefString TextOf(const char* text) {
  RefString value;
  MakeRefString(&value, text);
  return value;
}

}  // namespace

int32_t CurrentClipboardBuffer() { return g_clipboard_buffer.load(std::memory_order_relaxed); }

void SetCurrentClipboardBuffer(int32_t buffer) {
  g_clipboard_buffer.store(buffer, std::memory_order_relaxed);
}

bool ProcessClipboardPermission() {
  return g_process_clipboard_permission.load(std::memory_order_relaxed);
}

void SetProcessClipboardPermission(bool allowed) {
  g_process_clipboard_permission.store(allowed, std::memory_order_relaxed);
}

// Both a missing page and a page without a client fall through to the shared default, so callers
// get a usable reference and need no null test. The default is never deleted, so references to it
// stay valid until the process ends.
EditorClient& EmbedderEditingClient(InProcessFrame& frame) {
  if (Page* page = frame.page()) {
    if (EditorClient* client = page->editor_client()) return *client;
  }
  // Made once, on first use, and kept for the life of the process.
  static EditorClient* const kDefaultClient = new EditorClient();
  return *kDefaultClient;
}

// The settings and the process permission only form the default; the client has the last word.
// With the setting off and the permission on, the client is handed true and may still answer
// false.
bool CopyCutAllowedForSource(InProcessFrame& frame, uint32_t source) {
  if (source == kCommandOriginUser) return true;
  const PageSettings* settings = frame.GetSettings();
  bool default_answer = settings != nullptr && settings->ScriptCopyCutAllowed();
  // Consulted only when the setting gave no yes, so the permission can widen the default but
  // cannot narrow it.
  if (!default_answer) default_answer = ProcessClipboardPermission();
  return EmbedderEditingClient(frame).MayScriptCopyOrCut(frame, default_answer);
}

// Unlike copy and cut, the process permission plays no part here. With reading allowed but pasting
// not, the client is handed false as its default.
bool PasteAllowedForSource(InProcessFrame& frame, uint32_t source) {
  if (source == kCommandOriginUser) return true;
  const PageSettings* settings = frame.GetSettings();
  const bool default_answer = settings != nullptr && settings->ScriptClipboardReadAllowed() &&
                              settings->ScriptPasteAllowed();
  return EmbedderEditingClient(frame).MayScriptPaste(frame, default_answer);
}

void SetEditorClipboardOperations(const EditorClipboardOperations* operations) {
  g_clipboard_operations = operations;
}

// Calling this runs the installed operation, so it is more than a query; with no table the answer
// is false and nothing is asked.
bool DispatchBeforeCopyEvent(FrameEditor& editor) {
  return g_clipboard_operations != nullptr && g_clipboard_operations->ask_before_copy(editor);
}

bool DispatchBeforeCutEvent(FrameEditor& editor) {
  return g_clipboard_operations != nullptr && g_clipboard_operations->ask_before_cut(editor);
}

bool DispatchPasteEvent(FrameEditor& editor, int32_t paste_mode) {
  return g_clipboard_operations != nullptr &&
         g_clipboard_operations->try_paste_event(editor, paste_mode);
}

// The operation receives only the editor, so the buffer travels through the process-wide number.
// With 0 current and 1 asked for, the operation sees 1 and later commands see 0 again. The early
// return comes before the number is touched.
void PasteAsPlainText(FrameEditor& editor, int32_t buffer) {
  if (g_clipboard_operations == nullptr) return;
  const int32_t before = CurrentClipboardBuffer();
  SetCurrentClipboardBuffer(buffer);
  g_clipboard_operations->paste_as_plain_text(editor);
  SetCurrentClipboardBuffer(before);
}

// --- Executors.

bool ExecuteCopy(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  if (!CopyCutAllowedForSource(frame, source)) return false;
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor != nullptr && g_clipboard_operations != nullptr) g_clipboard_operations->copy(*editor);
  return true;
}

// The source is handed on with the editor, so the operation can tell a user's cut from a script's.
bool ExecuteCut(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  if (!CopyCutAllowedForSource(frame, source)) return false;
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor != nullptr && g_clipboard_operations != nullptr) {
    g_clipboard_operations->cut(*editor, static_cast<int32_t>(source));
  }
  return true;
}

bool ExecutePaste(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  if (!PasteAllowedForSource(frame, source)) return false;
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor != nullptr && g_clipboard_operations != nullptr) {
    g_clipboard_operations->paste(*editor, static_cast<int32_t>(source));
  }
  return true;
}

bool ExecutePasteSelectionBuffer(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  if (!PasteAllowedForSource(frame, source)) return false;
  // Only editing behaviours above 1 have a selection buffer to paste from.
  if (frame.page() == nullptr || EditingBehaviorKindOf(frame) <= 1) return false;
  // Saved only after both refusals above, so a refused command leaves the buffer number unchanged.
  const int32_t before = CurrentClipboardBuffer();
  SetCurrentClipboardBuffer(kSelectionClipboardBuffer);
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor != nullptr && g_clipboard_operations != nullptr) {
    g_clipboard_operations->paste(*editor, static_cast<int32_t>(source));
  }
  // Restores to one of the two known numbers: 1 stays 1, and whatever else was current before
  // becomes 0.
  SetCurrentClipboardBuffer(before == kSelectionClipboardBuffer ? kSelectionClipboardBuffer : 0);
  return true;
}

// The page's paste event goes first, and a cancelled event ends the command with nothing pasted.
// The editable test comes after it, so it judges the selection as it stands once listeners have
// run.
bool ExecutePasteAsPlainText(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor == nullptr) return true;
  if (!DispatchPasteEvent(*editor, 1) && editor->CanEdit()) {
    // The words around the selection change; the pasted text need not start with white space.
    if (SpellChecker* checker = SpellChecker::Of(frame)) checker->UpdateMarkersAroundEdit(false);
    // Passing the current buffer makes the save and restore inside neutral: the same number is
    // set, used and set again.
    PasteAsPlainText(*editor, CurrentClipboardBuffer());
  }
  return true;
}

// Only the word false clears the flag, so "no" or "0" turns CSS styling on just as "true" does.
bool ExecuteStyleWithCss(InProcessFrame& frame, Event*, uint32_t, const RefString& value) {
  if (FrameEditor* editor = FrameEditor::Of(frame)) {
    editor->set_style_with_css(!EqualsIgnoringAsciiCase(value, "false"));
  }
  return true;
}

// The comparison lacks the negation used by the style-with-CSS command: "false" turns CSS styling
// on, "true" turns it off.
bool ExecuteUseCss(InProcessFrame& frame, Event*, uint32_t, const RefString& value) {
  if (FrameEditor* editor = FrameEditor::Of(frame)) {
    editor->set_style_with_css(EqualsIgnoringAsciiCase(value, "false"));
  }
  return true;
}

// "DIV" and "div" act alike; "section" matches neither branch and still reports true, so the
// result does not tell whether the separator changed.
bool ExecuteDefaultParagraphSeparator(InProcessFrame& frame, Event*, uint32_t,
                                      const RefString& value) {
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor == nullptr) return true;
  if (EqualsIgnoringAsciiCase(value, "div")) {
    editor->set_default_paragraph_separator(kDivisionParagraphSeparator);
  } else if (EqualsIgnoringAsciiCase(value, "p")) {
    editor->set_default_paragraph_separator(kParagraphElementSeparator);
  }
  return true;
}

bool ExecuteIgnoreSpelling(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  if (SpellChecker* checker = SpellChecker::Of(frame)) checker->IgnoreSpelling();
  return true;
}

// --- Predicates, state and value.

bool EnabledCopy(InProcessFrame& frame, Event*, uint32_t source) {
  if (!CopyCutAllowedForSource(frame, source)) return false;
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor == nullptr || g_clipboard_operations == nullptr) return false;
  // The event is asked first and the selection only if the page did not cancel, so a page can
  // enable copy with nothing selected. Each evaluation asks the page again.
  return DispatchBeforeCopyEvent(*editor) || g_clipboard_operations->can_copy(*editor);
}

bool EnabledCut(InProcessFrame& frame, Event*, uint32_t source) {
  if (!CopyCutAllowedForSource(frame, source)) return false;
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor == nullptr || g_clipboard_operations == nullptr) return false;
  // A cancelled notification skips the tests below, including the one for deletable content.
  if (DispatchBeforeCutEvent(*editor)) return true;
  if (!g_clipboard_operations->can_copy(*editor)) return false;
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr) return false;
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  // A caret or an absent selection stops at the range test, so the first range is taken only from
  // a real range.
  return shown.IsRange() && FrameEditor::CanDeleteRange(shown.FirstRange());
}

bool EnabledPaste(InProcessFrame& frame, Event*, uint32_t source) {
  if (!PasteAllowedForSource(frame, source)) return false;
  FrameEditor* editor = FrameEditor::Of(frame);
  return editor != nullptr && editor->CanEdit();
}

// The options depend on neither selection nor editability, so there is no condition to test.
bool EnabledOptionCommand(InProcessFrame&, Event*, uint32_t) { return true; }

int32_t StateStyleWithCss(InProcessFrame& frame, Event*) {
  FrameEditor* editor = FrameEditor::Of(frame);
  return editor != nullptr && editor->style_with_css() ? kCommandStateTrue : kCommandStateFalse;
}

// Without an editor the answer is "div", the same as for an editor set to the division separator.
RefString ValueDefaultParagraphSeparator(const EditingCommandRecord&, InProcessFrame& frame,
                                         Event*) {
  FrameEditor* editor = FrameEditor::Of(frame);
  const uint32_t separator =
      editor != nullptr ? editor->default_paragraph_separator() : kDivisionParagraphSeparator;
  if (separator == kDivisionParagraphSeparator) return TextOf("div");
  if (separator == kParagraphElementSeparator) return TextOf("p");
  return RefString();
}

}  // namespace engine
