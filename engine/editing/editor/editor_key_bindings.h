// The editor's key bindings: the key downs that name an editing command (arrows, Home, End, Page
// Up and Page Down, with Shift to extend and Control for the larger unit; Enter for a new paragraph
// and Shift+Enter for a new line; Control with B, I or U toggles bold, italic or underline;
// Control with C, X or V copies, cuts or pastes, Control+Shift+V pastes plain text), and the key
// handler the frame's key handling asks before a key's default action. A bound key runs its
// command through the command table as the user's, when the frame's selection lies in editable
// content (copy runs on any selection); a command that did not handle the key (a move that could
// not move) leaves it to its default action.
//
//   const char* name = engine::EditingCommandNameForKey("ArrowRight", engine::kModifierShift);
//
// InstallEditorKeyBindings runs with the editing layer's installation. Main thread only.

#ifndef ENGINE_EDITING_EDITOR_EDITOR_KEY_BINDINGS_H_
#define ENGINE_EDITING_EDITOR_EDITOR_KEY_BINDINGS_H_

#include <stdint.h>

#include <string_view>

namespace engine {

class InProcessFrame;
class KeyboardEvent;

// The command a key down with `modifiers` (the UI event's modifier bits) names; null for none.
const char* EditingCommandNameForKey(std::string_view key, uint32_t modifiers);

// Runs the command bound to `event` when there is one; whether the editor handled the key.
bool HandleEditorKeyDown(InProcessFrame& frame, KeyboardEvent& event);

void InstallEditorKeyBindings();
void UninstallEditorKeyBindings();

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_EDITOR_KEY_BINDINGS_H_
