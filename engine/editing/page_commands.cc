#include "engine/editing/page_commands.h"

#include "engine/editing/internal/script_text.h"
#include "engine/editing/native_data_object.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"

namespace engine {

namespace {

// FIXME(merge): needs FrameEditor's copy (the clipboard commands) from helper D; until it lands a
// copy writes the selection's plain text, and nothing when no range is selected.
void CopySelection(SelectionOwner& owner) {
  const RefString text = owner.SelectedTextForClipboard();
  if (text.Length() == 0) return;
  WritePlainTextToClipboard(internal::WideTextOf(text));
}

}  // namespace

InProcessFrame* FrameForPageCommands(InProcessFrame& main_frame) {
  if (Page* page = main_frame.page()) {
    if (InProcessFrame* focused = page->focus_controller().FocusedOrMainFrame()) return focused;
  }
  return &main_frame;
}

bool RunPageEditCommand(InProcessFrame& frame, runtime_base::PageEditCommand command) {
  if (!runtime_base::IsPageEditCommandRunInPage(command)) return false;
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr || frame.document() == nullptr) return false;
  switch (command) {
    case runtime_base::PageEditCommand::kSelectAll:
      owner->SelectAll();
      return true;
    case runtime_base::PageEditCommand::kDeselect:
      owner->Clear();
      return true;
    case runtime_base::PageEditCommand::kCopy:
      CopySelection(*owner);
      return true;
    case runtime_base::PageEditCommand::kUndo:
    case runtime_base::PageEditCommand::kRedo:
    case runtime_base::PageEditCommand::kCut:
    case runtime_base::PageEditCommand::kPaste:
    case runtime_base::PageEditCommand::kPasteWithoutFormat:
    case runtime_base::PageEditCommand::kRemove:
      return false;
  }
  return false;
}

}  // namespace engine
