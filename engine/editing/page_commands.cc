#include "engine/editing/page_commands.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/internal/script_text.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/native_data_object.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"

namespace engine {

namespace {

// FIXME(merge): needs SelectionOwner::SelectAll from helper A; until it lands the selection
// spans the editing root's whole content, set as a script would set it.
void SelectAllContent(SelectionOwner& owner) {
  Element* root = owner.EditableRootOrDocumentElement();
  if (root == nullptr) return;
  SelectionEndpoints endpoints;
  endpoints.base = Position::FirstInNode(root);
  endpoints.extent = Position::LastInNode(root);
  owner.SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
}

// FIXME(merge): needs FrameEditor's copy (the clipboard commands) from helper D; until it lands a
// copy writes the selection's plain text, and nothing for an empty selection.
void CopySelection(InProcessFrame& frame) {
  const std::u16string text = SelectedTextForCopy(frame);
  if (text.empty()) return;
  WritePlainTextToClipboard(text);
}

}  // namespace

InProcessFrame* FrameForPageCommands(InProcessFrame& main_frame) {
  if (Page* page = main_frame.page()) {
    if (InProcessFrame* focused = page->focus_controller().FocusedOrMainFrame()) return focused;
  }
  return &main_frame;
}

std::u16string SelectedTextForCopy(InProcessFrame& frame) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr) return {};
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  if (!shown.IsRange()) return {};
  std::u16string text = internal::WideTextOf(PlainTextOfRange(shown.FirstRange(), {}));
  // A U+0000 in the document's text is no character of the copied text.
  std::erase(text, u'\0');
  return text;
}

bool RunPageEditCommand(InProcessFrame& frame, runtime_base::PageEditCommand command) {
  if (!runtime_base::IsPageEditCommandRunInPage(command)) return false;
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr || frame.document() == nullptr) return false;
  switch (command) {
    case runtime_base::PageEditCommand::kSelectAll:
      SelectAllContent(*owner);
      return true;
    case runtime_base::PageEditCommand::kDeselect:
      owner->Clear();
      return true;
    case runtime_base::PageEditCommand::kCopy:
      CopySelection(frame);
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
