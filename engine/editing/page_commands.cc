#include "engine/editing/page_commands.h"

#include "engine/dom/nodes/document.h"
#include "engine/editing/before_input_with_transfer.h"
#include "engine/editing/clipboard_commands.h"
#include "engine/editing/data_transfer.h"
#include "engine/editing/editor/find_text.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/internal/script_text.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/native_data_object.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/events/input_event.h"

namespace engine {

namespace {

bool SameStart(Range* a, Range* b) {
  return a->start().container() == b->start().container() &&
         a->start().Offset() == b->start().Offset();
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
    case runtime_base::PageEditCommand::kCut:
    case runtime_base::PageEditCommand::kPaste: {
      FrameEditor* editor = FrameEditor::Of(frame);
      if (editor == nullptr) return false;
      // The application's menu commands are the user's own, as a key binding would be.
      if (command == runtime_base::PageEditCommand::kCopy) {
        editor->Copy();
      } else if (command == runtime_base::PageEditCommand::kCut) {
        editor->Cut(FrameEditor::kCommandFromMenu);
      } else {
        editor->Paste(FrameEditor::kCommandFromMenu);
      }
      return true;
    }
    case runtime_base::PageEditCommand::kUndo:
    case runtime_base::PageEditCommand::kRedo: {
      FrameEditor* editor = FrameEditor::Of(frame);
      if (editor == nullptr) return false;
      // An empty history (or an entry of a document the frame left) changes nothing.
      if (command == runtime_base::PageEditCommand::kUndo) {
        (void)editor->Undo();
      } else {
        (void)editor->Redo();
      }
      return true;
    }
    case runtime_base::PageEditCommand::kPasteWithoutFormat: {
      FrameEditor* editor = FrameEditor::Of(frame);
      if (editor == nullptr) return false;
      // The clipboard's text only, as the plain-text paste of a key binding: the page may take
      // the paste over, and nothing is pasted where the selection cannot be edited.
      if (editor->TryPasteEvent(1) || !editor->CanPaste()) return true;
      Document* started_in = frame.document();
      auto* transfer = MakeGarbageCollected<DataTransfer>(
          kCopyAndPaste, kDataTransferReadable,
          NativeDataObject::CreateFromClipboard(kPastePlainTextOnly));
      if (FireBeforeInputWithTransfer(EventTargetForSelection(frame), kInputTypeInsertFromPaste,
                                      transfer) != kDispatchNotCanceled ||
          frame.document() != started_in) {
        return true;
      }
      editor->PasteAsPlainTextFromClipboard();
      return true;
    }
    case runtime_base::PageEditCommand::kRemove:
      return false;
  }
  return false;
}

bool RunPageTextCommand(InProcessFrame& frame, runtime_base::PageTextCommand command,
                        const std::u16string& text) {
  FrameEditor* editor = FrameEditor::Of(frame);
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (editor == nullptr || owner == nullptr || frame.document() == nullptr) return false;
  if (!owner->DisplaySelectionAfterUpdate().IsContentEditable()) return false;
  if (command == runtime_base::PageTextCommand::kReplaceCurrentWord) {
    const DisplaySelection shown = owner->DisplaySelectionAfterUpdate();
    // A caret takes the word it stands in (or beside); without one the text goes in at the caret.
    if (shown.IsCaret()) (void)owner->SelectWordAt(shown.DisplayStart());
    if (!owner->DisplaySelectionAfterUpdate().IsContentEditable()) return false;
  }
  const RefString typed = MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
  return editor->InsertTextSilently(typed, /*select_inserted=*/false, nullptr,
                                    kInputTypeInsertText);
}

PageTextQueryAnswer PageTextFinder::Find(InProcessFrame& frame, const PageTextQuery& query) {
  PageTextQueryAnswer answer;
  Document* document = frame.document();
  // A match of another document (the frame moved on) is no place to go on from.
  Range* previous = active_.Get();
  if (previous != nullptr && (previous->owner_document() != document || !query.repeated)) {
    previous->Detach();
    previous = nullptr;
    active_ = nullptr;
  }
  // The matches a search before marked go; this one marks its own.
  DocumentMarkers* markers = document != nullptr ? DocumentMarkers::Of(*document) : nullptr;
  if (markers != nullptr) markers->ClearMarkersOfTypes(MarkerTypes::kTextMatch);
  if (document == nullptr || query.text.empty()) return answer;
  const RefString target =
      MakeRefString16(query.text.data(), static_cast<uint32_t>(query.text.size()));
  uint32_t options = kFindWrapAround;
  if (!query.onwards) options |= kFindBackwards;
  if (!query.exact_case) options |= kFindIgnoreCase;
  if (query.word_heads) {
    options |= kFindAtWordStarts;
    if (query.capitals_inside_start_words) options |= kFindMedialCapitalsStartWords;
  }
  Range* match = FindTextAndReveal(frame, target, previous, options);
  if (previous != nullptr) previous->Detach();
  active_ = match;
  if (match == nullptr) return answer;
  CountMatches(*document, target,
               options & (kFindIgnoreCase | kFindAtWordStarts | kFindMedialCapitalsStartWords),
               match, &answer);
  answer.active_bounds = RectToEnclosingIntegers(match->GetBoundingClientRect());
  return answer;
}

void PageTextFinder::CountMatches(Document& document, const RefString& target, uint32_t options,
                                  Range* active, PageTextQueryAnswer* answer) {
  // Forwards from the document's start, each search after the match before.
  // Note: a forward search stops reading at its match, so the searches together read the
  // document once, as far as the last match counted; the bound keeps that part finite.
  FlatPositionRange reference;
  while (answer->matches < kMaxCountedMatches) {
    Range* match = LocateStringFromReferenceInFlatTree(document, target, reference, options);
    if (match == nullptr) break;
    ++answer->matches;
    bool is_active = answer->active_ordinal == 0 && SameStart(match, active);
    if (is_active) answer->active_ordinal = answer->matches;
    // Every match counted is marked, the active one as such, for painting.
    if (DocumentMarkers* markers = DocumentMarkers::Of(document)) {
      markers->MarkFoundText(PositionRange::FromRange(match), is_active);
    }
    reference = FlatPositionRange::FromRange(match);
    // Counted only: the document need not keep it among its live ranges.
    match->Detach();
  }
}

}  // namespace engine
