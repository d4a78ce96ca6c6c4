#include "engine/frame/input/editor_key_handling.h"

namespace engine {
namespace {

EditorKeyHandler g_editor_key_handler = nullptr;

}  // namespace

EditorKeyHandler SetEditorKeyHandler(EditorKeyHandler handler) {
  EditorKeyHandler before = g_editor_key_handler;
  g_editor_key_handler = handler;
  return before;
}

bool EditorHandlesKeyEvent(InProcessFrame& frame, KeyboardEvent& event) {
  return g_editor_key_handler != nullptr && g_editor_key_handler(frame, event);
}

}  // namespace engine
