// The page view's editing commands and text searches run on a frame of the page process: the
// application's selectAll, deselect, cut, copy, paste, undo and redo reach the frame that has the
// page's focus, and PageTextFinder answers its searches there.
//
//   engine::InProcessFrame* frame = engine::FrameForPageCommands(*main_frame);
//   if (!engine::RunPageEditCommand(*frame, runtime_base::PageEditCommand::kCopy)) ...
//   engine::PageTextQueryAnswer answer = finder.Find(*frame, {u"needle"});
//
// Cut, copy and paste go through the engine's clipboard path (runtime_base/ui/clipboard.h); in a
// page process the page-process client forwards the writes to the desktop's clipboard, which the
// main process holds, and answers the reads from it. Main thread of the page process; the frame
// must have its selection owner and editor (InstallFrameSelectionOwners, InstallFrameEditors).

#ifndef ENGINE_EDITING_PAGE_COMMANDS_H_
#define ENGINE_EDITING_PAGE_COMMANDS_H_

#include <stdint.h>

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/page/recorded_page_commands.h"

namespace engine {

class Document;
class InProcessFrame;

// The frame page commands act on: the focused frame of `main_frame`'s page, else the main frame
// itself.
InProcessFrame* FrameForPageCommands(InProcessFrame& main_frame);

// Runs `command` on `frame`. Select all is the selection owner's (the editing region holding the
// selection, else the document); deselect clears the selection; cut, copy and paste are the frame
// editor's, run as the user's commands (FrameEditor::Cut, Copy, Paste with kCommandFromMenu: the
// page's clipboard events first, then the clipboard writes and edits), so copy writes nothing (the
// clipboard stays as it was) when nothing but a caret or nothing at all is selected. Undo and redo
// are the frame editor's: the latest entry of its undo (redo) list replayed, nothing without one.
// False, with nothing done, for a command that is not run in the page
// (runtime_base::IsPageEditCommandRunInPage) and for a frame without a document, selection owner
// or (for the clipboard and history commands) editor.
[[nodiscard]] bool RunPageEditCommand(InProcessFrame& frame, runtime_base::PageEditCommand command);

// Runs the text command `command` with `text` on `frame` through its typing edit, as the user's
// typing (a cancelable beforeinput first): put text inserts it at the selection; replace current
// word first selects the word at a caret (a range stays as it is) and types the text over it.
// False, with nothing done, when the frame has no editor or its selection is not editable.
[[nodiscard]] bool RunPageTextCommand(InProcessFrame& frame, runtime_base::PageTextCommand command,
                                      const std::u16string& text);

// One search of the page view: its text and how it runs (the page view's search options).
struct PageTextQuery {
  std::u16string text;
  bool onwards = true;
  bool exact_case = false;
  // Goes on from the active match of the search before (a new search starts at the document's
  // start, or its end when not onwards).
  bool repeated = false;
  // Matches start at word starts; with it, a capital inside a word starts a word too.
  bool word_heads = false;
  bool capitals_inside_start_words = false;
};

// What a search answers: the number of matches in the frame's document (at most
// PageTextFinder::kMaxCountedMatches), the 1-based ordinal of the active match among them (0
// without one) and its bounds in the frame's client coordinates.
struct PageTextQueryAnswer {
  int32_t matches = 0;
  int32_t active_ordinal = 0;
  IntRect active_bounds;
};

// The text searches of one page: the active match is kept between searches, so a repeated search
// goes on from it, wrapping around at the document's end (or start). The active match is scrolled
// into view; the selection is not changed. The page view's word-start rules (wordHeads and
// capitalsInsideStartWords) are the plain-text search's options.
class PageTextFinder {
 public:
  static constexpr int32_t kMaxCountedMatches = 1000;

  PageTextQueryAnswer Find(InProcessFrame& frame, const PageTextQuery& query);

 private:
  // Counts the matches of `target` in `document` with `options`, and finds the ordinal of the
  // one starting where `active` starts.
  static void CountMatches(Document& document, const RefString& target, uint32_t options,
                           Range* active, PageTextQueryAnswer* answer);

  GcRootHandle<Range> active_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_PAGE_COMMANDS_H_
