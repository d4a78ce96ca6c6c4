// What the frame's key handling asks of the editor before a key's default action: whether the
// page's editor client or the editor's own keyboard handling (typing, caret moves, editing
// commands) took a key down.
//
//   if (EditorHandlesKeyEvent(*frame, *keydown)) keydown->SetFlag(kEventDefaultHandled);
//
// Stand-in until the editor and its client come with the editing commands: no editor takes any
// key down, so every key goes on to its default action. Typed characters are inserted by the key
// press's default action (a text-input event, KeyInputHandler::DefaultKeyAction). Main thread
// only.

#ifndef ENGINE_FRAME_INPUT_EDITOR_KEY_HANDLING_H_
#define ENGINE_FRAME_INPUT_EDITOR_KEY_HANDLING_H_

namespace engine {

class InProcessFrame;
class KeyboardEvent;

inline bool EditorHandlesKeyEvent(InProcessFrame& frame, KeyboardEvent& event) { return false; }

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_EDITOR_KEY_HANDLING_H_
