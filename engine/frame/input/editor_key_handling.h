// What the frame's key handling asks of the editor before a key's default action: whether the
// page's editor client or the editor's own keyboard handling (typing, caret moves, editing
// commands) took a key down.
//
//   if (EditorHandlesKeyEvent(*frame, *keydown)) keydown->SetFlag(kEventDefaultHandled);
//
// Stand-in until the editor and its client come with the editing commands: no editor takes any
// key, so every key goes on to its default action. Text controls handle their own keys in their
// default event handlers meanwhile. Main thread only.

#ifndef ENGINE_FRAME_INPUT_EDITOR_KEY_HANDLING_H_
#define ENGINE_FRAME_INPUT_EDITOR_KEY_HANDLING_H_

namespace engine {

class InProcessFrame;
class KeyboardEvent;

inline bool EditorHandlesKeyEvent(InProcessFrame& frame, KeyboardEvent& event) { return false; }

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_EDITOR_KEY_HANDLING_H_
