// The content-changing commands of the editing command table
// (engine/editing/editor/editing_command_table.h): executors that delete by a granularity, insert
// text, line breaks, paragraphs, markup, links, images and a horizontal rule, turn paragraphs into
// lists, formatted blocks or indented blocks, remove links, transpose two characters, undo and
// redo, and insert the kill ring's text. Each hands the work to the frame editor or the typing
// edit, or makes one composite edit and applies it; an executor's result is the edit's apply
// result unless its comment says otherwise.
//
//   bool ok = ExecuteFormatBlock(frame, nullptr, kCommandOriginScript, Text("<h1>"));   // as "h1"
//
// Every executor has the table's execute signature (frame, triggering event or null, source,
// value); the event and the source are ignored where not said. They run script (before-input and
// input events). Main thread only.

#ifndef ENGINE_EDITING_EDITOR_CONTENT_COMMANDS_H_
#define ENGINE_EDITING_EDITOR_CONTENT_COMMANDS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class Event;
class InProcessFrame;
class Node;

// --- Deletion (true even when nothing was deleted, except where said).
// Backspace: the typing edit's backward delete, smart when the editor deletes smartly.
bool ExecuteDeleteBackward(InProcessFrame& frame, Event* event, uint32_t source,
                           const RefString& value);
// The user's forward delete: a range as backspace, a caret through the typing edit.
bool ExecuteDeleteForward(InProcessFrame& frame, Event* event, uint32_t source,
                          const RefString& value);
// A script's forward delete answers whether the deletion went through; the user's is
// ExecuteDeleteForward; other sources: false.
bool ExecuteForwardDelete(InProcessFrame& frame, Event* event, uint32_t source,
                          const RefString& value);
// The user's delete removes a range into the kill ring; a script's acts as backspace; other
// sources: false.
bool ExecuteDelete(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteDeleteWordBackward(InProcessFrame& frame, Event* event, uint32_t source,
                               const RefString& value);
bool ExecuteDeleteWordForward(InProcessFrame& frame, Event* event, uint32_t source,
                              const RefString& value);
bool ExecuteDeleteToBeginningOfLine(InProcessFrame& frame, Event* event, uint32_t source,
                                    const RefString& value);
bool ExecuteDeleteToEndOfLine(InProcessFrame& frame, Event* event, uint32_t source,
                              const RefString& value);
bool ExecuteDeleteToBeginningOfParagraph(InProcessFrame& frame, Event* event, uint32_t source,
                                         const RefString& value);
bool ExecuteDeleteToEndOfParagraph(InProcessFrame& frame, Event* event, uint32_t source,
                                   const RefString& value);

// --- Insertion.
// False for an empty URL.
bool ExecuteCreateLink(InProcessFrame& frame, Event* event, uint32_t source,
                       const RefString& value);
bool ExecuteInsertText(InProcessFrame& frame, Event* event, uint32_t source,
                       const RefString& value);
// A tab character as text input of the frame (the event's target's frame when it has one).
bool ExecuteInsertTab(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
// A script's line break goes through the typing edit; the user's as text input.
bool ExecuteInsertLineBreak(InProcessFrame& frame, Event* event, uint32_t source,
                            const RefString& value);
// A line feed as text input: a paragraph in rich content, a line break in plain text.
bool ExecuteInsertNewline(InProcessFrame& frame, Event* event, uint32_t source,
                          const RefString& value);
bool ExecuteInsertNewlineInQuotedContent(InProcessFrame& frame, Event* event, uint32_t source,
                                         const RefString& value);
bool ExecuteInsertParagraph(InProcessFrame& frame, Event* event, uint32_t source,
                            const RefString& value);
// The markup of `value` parsed into a fragment that replaces the selection.
bool ExecuteInsertMarkup(InProcessFrame& frame, Event* event, uint32_t source,
                         const RefString& value);
// An image whose source is `value` (none when empty).
bool ExecuteInsertImage(InProcessFrame& frame, Event* event, uint32_t source,
                        const RefString& value);
// A horizontal rule whose id is `value` (none when empty).
bool ExecuteInsertHorizontalRule(InProcessFrame& frame, Event* event, uint32_t source,
                                 const RefString& value);
bool ExecuteInsertOrderedList(InProcessFrame& frame, Event* event, uint32_t source,
                              const RefString& value);
bool ExecuteInsertUnorderedList(InProcessFrame& frame, Event* event, uint32_t source,
                                const RefString& value);
// `value` is a tag name, optionally in angle brackets; false for a name that is no qualified name
// and when the edit changed nothing.
bool ExecuteFormatBlock(InProcessFrame& frame, Event* event, uint32_t source,
                        const RefString& value);
bool ExecuteIndent(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteOutdent(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteRemoveFormat(InProcessFrame& frame, Event* event, uint32_t source,
                         const RefString& value);
bool ExecuteUnlink(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
// `node` put into a new fragment that replaces the selection; false when it cannot go in one.
bool InsertNodeAtSelection(InProcessFrame& frame, Node* node);

// --- History and kill ring (true, except a yank whose frame lost its document).
bool ExecuteUndo(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteRedo(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteYank(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteYankAndSelect(InProcessFrame& frame, Event* event, uint32_t source,
                          const RefString& value);
bool ExecuteTranspose(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_CONTENT_COMMANDS_H_
