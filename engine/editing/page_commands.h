// The page view's editing commands run on a frame of the page process: the application's
// selectAll, deselect and copy (and, once the frame editor's clipboard commands exist, cut and
// paste) reach the frame that has the page's focus.
//
//   engine::InProcessFrame* frame = engine::FrameForPageCommands(*main_frame);
//   if (!engine::RunPageEditCommand(*frame, runtime_base::PageEditCommand::kCopy)) ...
//
// A copy writes through the engine's clipboard path (runtime_base/ui/clipboard.h); in a page
// process the page-process client forwards those writes to the desktop's clipboard, which the
// main process holds. Main thread of the page process; the frame must have its selection owner
// (InstallFrameSelectionOwners).

#ifndef ENGINE_EDITING_PAGE_COMMANDS_H_
#define ENGINE_EDITING_PAGE_COMMANDS_H_

#include "runtime_base/page/recorded_page_commands.h"

namespace engine {

class InProcessFrame;

// The frame page commands act on: the focused frame of `main_frame`'s page, else the main frame
// itself.
InProcessFrame* FrameForPageCommands(InProcessFrame& main_frame);

// Runs `command` on `frame`. Select all is the selection owner's (the editing region holding the
// selection, else the document); deselect clears the selection; copy writes the selected text as
// the clipboard takes it (SelectionOwner::SelectedTextForClipboard) as plain text, and writes
// nothing (the clipboard stays as it was) when nothing but a caret or nothing at all is selected. False, with nothing done, for a
// command that is not run in the page (runtime_base::IsPageEditCommandRunInPage) and for a frame
// without a document or selection owner.
[[nodiscard]] bool RunPageEditCommand(InProcessFrame& frame, runtime_base::PageEditCommand command);

}  // namespace engine

#endif  // ENGINE_EDITING_PAGE_COMMANDS_H_
