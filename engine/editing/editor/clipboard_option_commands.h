// The clipboard and option commands of the editing command table
// (engine/editing/editor/editing_command_table.h): copy, cut, paste, paste from the selection
// buffer and paste as plain text, which go to the frame's editor; the style-with-CSS, use-CSS and
// default-paragraph-separator options, which only set fields of the editor; and ignore spelling.
//
//   if (CopyCutAllowedForSource(frame, kCommandOriginScript)) ...   // the script's access gate
//   ExecuteDefaultParagraphSeparator(frame, nullptr, kCommandOriginScript, Text("P"));   // p
//
// The user (source 0) always passes the access gates; a page's script (source 1) passes only
// when the embedder's editor client (engine/frame/editor_client.h) allows it, given a default
// that the page's settings and the process's clipboard permission decide. A refused command does
// nothing and reports false; an allowed one reports true whatever the editor did.
//
// The editor's clipboard work (the clipboard events and the clipboard reads and writes) is
// defined beside the data transfer in engine/editing/clipboard_commands.cc, a folder above this
// one; it reaches these commands through EditorClipboardOperations, installed with the editing
// layer. Main thread only.

#ifndef ENGINE_EDITING_EDITOR_CLIPBOARD_OPTION_COMMANDS_H_
#define ENGINE_EDITING_EDITOR_CLIPBOARD_OPTION_COMMANDS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class EditorClient;
class Event;
class FrameEditor;
class InProcessFrame;
struct EditingCommandRecord;

// --- The clipboard buffer the editing commands read and write (runtime_base/ui/clipboard.h's
// numbers: 0 the standard clipboard, 1 the selection buffer). Process-wide; 0 unless a paste
// from the selection buffer is running.
int32_t CurrentClipboardBuffer();
void SetCurrentClipboardBuffer(int32_t buffer);

// --- Script access to the clipboard.
// The process-wide permission that lets scripts copy and cut when the page's settings do not
// (off unless the embedder turns it on).
bool ProcessClipboardPermission();
void SetProcessClipboardPermission(bool allowed);
// The editor client of `frame`'s page; the process-wide default client (which answers the
// default it is given) when the frame has no page or its page has no client.
EditorClient& EmbedderEditingClient(InProcessFrame& frame);
// Source 0: true. Otherwise the editor client's answer, given as default the page's
// script-copy-and-cut setting, or the process-wide permission when that is off or there are no
// settings.
bool CopyCutAllowedForSource(InProcessFrame& frame, uint32_t source);
// Source 0: true. Otherwise the editor client's answer, given as default whether the page's
// settings let scripts both read the clipboard and paste (false without settings).
bool PasteAllowedForSource(InProcessFrame& frame, uint32_t source);

// --- The editor's clipboard operations, defined a folder above.
struct EditorClipboardOperations {
  void (*copy)(FrameEditor& editor);
  void (*cut)(FrameEditor& editor, int32_t source);
  void (*paste)(FrameEditor& editor, int32_t source);
  // The plain text of the current clipboard buffer, pasted through a text event at the target.
  void (*paste_as_plain_text)(FrameEditor& editor);
  bool (*can_copy)(FrameEditor& editor);
  // Each true when the page cancelled the event: "beforecopy", "beforecut", "paste" (with the
  // clipboard's data in the paste mode: 0 every type, 1 plain text only).
  bool (*ask_before_copy)(FrameEditor& editor);
  bool (*ask_before_cut)(FrameEditor& editor);
  bool (*try_paste_event)(FrameEditor& editor, int32_t paste_mode);
};
// Installs `operations` (null: none; the clipboard commands then do nothing and their
// predicates answer as if nothing could be copied). The caller keeps them alive.
void SetEditorClipboardOperations(const EditorClipboardOperations* operations);

// True when the page cancelled the before-copy (before-cut) notification, which enables the
// command although nothing may be selected. False without installed operations.
bool DispatchBeforeCopyEvent(FrameEditor& editor);
bool DispatchBeforeCutEvent(FrameEditor& editor);
// Dispatches the paste event with the clipboard's data in `paste_mode`; true when the page
// cancelled it (took the paste over).
bool DispatchPasteEvent(FrameEditor& editor, int32_t paste_mode);
// Pastes the plain text of clipboard `buffer` at the selection (the buffer the commands use is
// `buffer` meanwhile).
void PasteAsPlainText(FrameEditor& editor, int32_t buffer);

// --- Executors (the table's execute signature; the event is ignored).
bool ExecuteCopy(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteCut(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecutePaste(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
// Pastes from the selection buffer under editing behaviour kinds above 1; false otherwise.
bool ExecutePasteSelectionBuffer(InProcessFrame& frame, Event* event, uint32_t source,
                                 const RefString& value);
bool ExecutePasteAsPlainText(InProcessFrame& frame, Event* event, uint32_t source,
                             const RefString& value);
// The flag is cleared by "false" (any letter case) and set by any other value; use CSS the
// other way round.
bool ExecuteStyleWithCss(InProcessFrame& frame, Event* event, uint32_t source,
                         const RefString& value);
bool ExecuteUseCss(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
// "div" selects the division element, "p" the paragraph element (any letter case); any other
// value leaves the separator as it is. True in every case.
bool ExecuteDefaultParagraphSeparator(InProcessFrame& frame, Event* event, uint32_t source,
                                      const RefString& value);
// The frame spell checker's ignore spelling: the spelling markers the selection covers go.
bool ExecuteIgnoreSpelling(InProcessFrame& frame, Event* event, uint32_t source,
                           const RefString& value);

// --- Enabled predicates, state and value.
// The gate and (a cancelled before-copy notification, or something to copy).
bool EnabledCopy(InProcessFrame& frame, Event* event, uint32_t source);
// The gate and (a cancelled before-cut notification, or something to copy that can be deleted).
bool EnabledCut(InProcessFrame& frame, Event* event, uint32_t source);
// The gate and an editable selection.
bool EnabledPaste(InProcessFrame& frame, Event* event, uint32_t source);
bool EnabledOptionCommand(InProcessFrame& frame, Event* event, uint32_t source);
// 1 when the editor styles with CSS, else 0.
int32_t StateStyleWithCss(InProcessFrame& frame, Event* event);
// "div" or "p", the null text for a separator of no known kind.
RefString ValueDefaultParagraphSeparator(const EditingCommandRecord& record, InProcessFrame& frame,
                                         Event* event);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_CLIPBOARD_OPTION_COMMANDS_H_
