// What the frame's key handling asks of the editor before a key's default action: whether the
// editor's keyboard handling (caret moves and the other editing commands its key bindings name)
// took a key down.
//
//   if (EditorHandlesKeyEvent(*frame, *keydown)) keydown->SetFlag(kEventDefaultHandled);
//
// The editing layer installs the handler at start-up (it sits above this folder); without one no
// editor takes any key down, so every key goes on to its default action. Typed characters are
// inserted by the key press's default action (a text-input event,
// KeyInputHandler::DefaultKeyAction). Main thread only.

#ifndef ENGINE_FRAME_INPUT_EDITOR_KEY_HANDLING_H_
#define ENGINE_FRAME_INPUT_EDITOR_KEY_HANDLING_H_

namespace engine {

class InProcessFrame;
class KeyboardEvent;

// True when the editor handled the key down (its default action is then done).
using EditorKeyHandler = bool (*)(InProcessFrame& frame, KeyboardEvent& event);

// Installs `handler` (null removes it); returns the one before.
EditorKeyHandler SetEditorKeyHandler(EditorKeyHandler handler);

bool EditorHandlesKeyEvent(InProcessFrame& frame, KeyboardEvent& event);

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_EDITOR_KEY_HANDLING_H_
