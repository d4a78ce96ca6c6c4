#include "engine/editing/text_input/internal/typing_stand_in.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/text_input/internal/text_units.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/forms/form_names.h"

namespace engine {
namespace {

using text_input_internal::ToRefString;

void SelectAfterInsertion(SelectionOwner* owner, Node* text, int32_t start, int32_t length,
                          bool select_inserted) {
  SelectionEndpoints endpoints;
  endpoints.base = Position::Make(text, select_inserted ? start : start + length);
  endpoints.extent = Position::Make(text, start + length);
  owner->SetSelection(endpoints, 0, 0, kCharacterGranularity);
}

}  // namespace

bool TypingStandInInsertText(InProcessFrame& frame, const std::u16string& text,
                             bool select_inserted) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  Document* document = frame.document();
  if (owner == nullptr || document == nullptr) return false;
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  if (shown.IsNone() || !shown.IsContentEditable()) return false;
  PositionRange range = shown.FirstRange();
  Node* container = range.start.ContainerNode();
  Node* end_container = range.end.ContainerNode();
  if (container == nullptr || container != end_container) return false;
  const int32_t start = range.start.OffsetInContainer();
  const int32_t end = range.end.OffsetInContainer();
  const int32_t length = static_cast<int32_t>(text.size());
  BindingErrorState errors;
  // The region edited hears of the change as after an applied edit of the frame editor (a text
  // field's inner editor hands it to its field, which takes the new value).
  Element* root = shown.EditingRoot();
  auto changed = [root] {
    if (root == nullptr) return true;
    Event* event = Event::CreateWithCurrentTime(
        GetFormNames().editable_content_changed_event.string(), false, false);
    event->SetTrusted();
    root->DispatchEventInternal(event);
    return true;
  };

  if (container->IsTextNode()) {
    static_cast<CharacterData*>(container)->ReplaceData(static_cast<uint32_t>(start),
                                                        static_cast<uint32_t>(end - start),
                                                        ToRefString(text), &errors);
    if (errors.HadError()) return false;
    SelectAfterInsertion(owner, container, start, length, select_inserted);
    return changed();
  }

  // A caret between nodes: the text joins a text node just before it, or becomes a new one.
  if (start != end) return false;
  if (text.empty()) return true;
  Node* before = start > 0 ? container->ChildAt(static_cast<uint32_t>(start - 1)) : nullptr;
  if (before != nullptr && before->IsTextNode()) {
    auto* data = static_cast<CharacterData*>(before);
    const int32_t at = static_cast<int32_t>(data->length());
    data->InsertData(static_cast<uint32_t>(at), ToRefString(text), &errors);
    if (errors.HadError()) return false;
    SelectAfterInsertion(owner, before, at, length, select_inserted);
    return changed();
  }
  Node* inserted = document->CreateTextNode(ToRefString(text));
  container->InsertBefore(inserted, container->ChildAt(static_cast<uint32_t>(start)), &errors);
  if (errors.HadError()) return false;
  SelectAfterInsertion(owner, inserted, 0, length, select_inserted);
  return changed();
}

bool TypingStandInDeleteSelection(InProcessFrame& frame) {
  return TypingStandInInsertText(frame, std::u16string(), false);
}

}  // namespace engine
