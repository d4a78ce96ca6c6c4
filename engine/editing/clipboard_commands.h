// What the frame editor's clipboard commands (FrameEditor::Cut, Copy, Paste and the drop steps,
// engine/editing/clipboard_commands.cc) use beyond the editor: the node their events go to and
// the clipboard write of an image.
//
//   engine::Node* target = engine::EventTargetForSelection(*frame);   // the body without one
//   engine::CopyImageNodeToClipboard(image, document->title());
//
// Main thread only.

#ifndef ENGINE_EDITING_CLIPBOARD_COMMANDS_H_
#define ENGINE_EDITING_CLIPBOARD_COMMANDS_H_

#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class Element;
class InProcessFrame;
class Node;

// The image of a document that shows one image (class flag 0x4): its body's first child when
// that is an img element; null otherwise.
Element* ImageElementOfImageDocument(Document* document);

// After the selection is brought up to date: its start's anchor when that is an element, else
// the anchor's parent when that is an element (a shadow root is none), else the document's body
// (null without a document or body).
Node* EventTargetForSelection(InProcessFrame& frame);
// Writes the image `node` shows (with the address it came from, completed against its document,
// and `title`) to the clipboard; nothing when the node shows no decoded image.
void CopyImageNodeToClipboard(Node* node, const RefString& title);

// Gives the command table's clipboard commands (engine/editing/editor/clipboard_option_commands.h)
// the frame editor's clipboard work; part of installing the editing layer.
void InstallEditorClipboardOperations();
void UninstallEditorClipboardOperations();

}  // namespace engine

#endif  // ENGINE_EDITING_CLIPBOARD_COMMANDS_H_
