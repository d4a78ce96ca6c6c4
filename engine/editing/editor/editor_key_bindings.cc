#include "engine/editing/editor/editor_key_bindings.h"

#include <string_view>
#include <vector>

#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/events/ui_event.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/editor_key_handling.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/text_control_element.h"

namespace engine {
namespace {

// One key's commands: plain, with Shift, with Control, with Control and Shift.
struct KeyBinding {
  const char* key;
  const char* commands[4];
};

constexpr KeyBinding kKeyBindings[] = {
    {"ArrowRight",
     {"MoveCharacterRight", "ExtendCharacterRight", "MoveWordRight", "ExtendWordRight"}},
    {"ArrowLeft", {"MoveCharacterLeft", "ExtendCharacterLeft", "MoveWordLeft", "ExtendWordLeft"}},
    {"ArrowDown",
     {"MoveLineDown", "ExtendLineDown", "MoveParagraphForward", "ExtendParagraphForward"}},
    {"ArrowUp", {"MoveLineUp", "ExtendLineUp", "MoveParagraphBackward", "ExtendParagraphBackward"}},
    {"Home",
     {"MoveToLineStart", "ExtendToLineStart", "MoveToDocumentStart", "ExtendToDocumentStart"}},
    {"End", {"MoveToLineEnd", "ExtendToLineEnd", "MoveToDocumentEnd", "ExtendToDocumentEnd"}},
    {"PageDown", {"MovePageDown", "ExtendPageDown", nullptr, nullptr}},
    {"PageUp", {"MovePageUp", "ExtendPageUp", nullptr, nullptr}},
    {"b", {nullptr, nullptr, "ToggleBold", nullptr}},
    {"i", {nullptr, nullptr, "ToggleItalic", nullptr}},
    {"u", {nullptr, nullptr, "ToggleUnderline", nullptr}},
    {"c", {nullptr, nullptr, "Copy", nullptr}},
    {"x", {nullptr, nullptr, "Cut", nullptr}},
    {"v", {nullptr, nullptr, "Paste", nullptr}},
    // With Shift held the key is the capital letter.
    {"V", {nullptr, nullptr, nullptr, "PasteAsPlainText"}},
};

// A command that acts on any selection, editable or not.
bool ActsOutsideEditableContent(const char* name) {
  return name != nullptr && std::string_view(name) == "Copy";
}

}  // namespace

const char* EditingCommandNameForKey(std::string_view key, uint32_t modifiers) {
  // Alt and Meta belong to menus and the system.
  if ((modifiers & (kModifierAlt | kModifierMeta)) != 0) return nullptr;
  const int index =
      ((modifiers & kModifierShift) != 0 ? 1 : 0) + ((modifiers & kModifierControl) != 0 ? 2 : 0);
  for (const KeyBinding& binding : kKeyBindings) {
    if (key == binding.key) return binding.commands[index];
  }
  return nullptr;
}

bool HandleEditorKeyDown(InProcessFrame& frame, KeyboardEvent& event) {
  // Enter starts a new paragraph and Shift+Enter a new line (with no other modifier).
  const bool enter = event.key() == "Enter" &&
                     (event.modifiers() & (kModifierAlt | kModifierMeta | kModifierControl)) == 0;
  // Backspace deletes backward and Delete forward, by word with Control (no other modifier).
  const bool deletion = (event.key() == "Backspace" || event.key() == "Delete") &&
                        (event.modifiers() & (kModifierAlt | kModifierMeta)) == 0;
  const char* name =
      enter || deletion ? nullptr : EditingCommandNameForKey(event.key(), event.modifiers());
  if (name == nullptr && !enter && !deletion) return false;
  FrameEditor* editor = FrameEditor::Of(frame);
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (editor == nullptr || owner == nullptr || owner->document() == nullptr) return false;
  // Outside editable content the keys scroll the page (their default action); a selection
  // there can still be copied.
  if (!owner->DisplaySelectionAfterUpdate().IsContentEditable()) {
    return ActsOutsideEditableContent(name) && ExecuteCommand(*editor, name);
  }
  if (deletion) {
    const int32_t direction = event.key() == "Backspace" ? kDeleteBackward : kDeleteForward;
    const int32_t granularity =
        (event.modifiers() & kModifierControl) != 0 ? kWordGranularity : kCharacterGranularity;
    // The page hears of the deletion first and may cancel it.
    const Document* started_in = owner->document();
    Element* host = owner->DisplaySelectionAfterUpdate().EditingRoot();
    std::vector<StaticRange*> ranges = InputEventTargetRanges(host);
    if (FireBeforeInputForCommand(host, DeletionInputKind(direction, granularity),
                                  ranges.empty() ? nullptr : &ranges) != kDispatchNotCanceled) {
      return true;
    }
    // A listener may have navigated the frame or moved the selection out of editable content.
    if (owner->document() != started_in ||
        !owner->DisplaySelectionAfterUpdate().IsContentEditable()) {
      return true;
    }
    (void)editor->DeleteInDirection(direction, granularity, /*kill_ring=*/false,
                                    /*typing_action=*/true);
    return true;
  }
  if (enter) {
    // A one-line text field takes no line breaks: Enter is its own (it submits the form).
    const Position& start = owner->DisplaySelectionAfterUpdate().start();
    TextControlElement* control = TextControlHostOf(start.ContainerNode());
    if (control != nullptr && dynamic_cast<InputElement*>(control) != nullptr) return false;
    return (event.modifiers() & kModifierShift) != 0 ? editor->InsertLineBreak()
                                                     : editor->InsertParagraphSeparator();
  }
  return ExecuteCommand(*editor, name);
}

void InstallEditorKeyBindings() { SetEditorKeyHandler(&HandleEditorKeyDown); }

void UninstallEditorKeyBindings() {
  EditorKeyHandler before = SetEditorKeyHandler(nullptr);
  // Another handler installed after ours stays.
  if (before != &HandleEditorKeyDown) SetEditorKeyHandler(before);
}

}  // namespace engine
