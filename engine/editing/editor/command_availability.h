// The is-enabled, state and value functions that many records of the editing command table share
// (engine/editing/editor/editing_command_table.h): tests of the kind of the current selection
// and of the editability of its start, the undo and redo tests, the list states and the block
// format value. Every predicate has the table's is-enabled signature (frame, triggering event or
// null, source); unless said otherwise the source is ignored.
//
//   bool enabled = EnabledInRichlyEditableContent(frame, nullptr, kCommandOriginScript);
//   int32_t state = StateInOrderedList(frame, nullptr);       // 0 or 1
//
// A predicate reads the frame's current selection after a style and layout update, or the
// selection for the command (the frame editor's SelectionForCommand, which may take a targeted
// text control's own selection). Main thread only.

#ifndef ENGINE_EDITING_EDITOR_COMMAND_AVAILABILITY_H_
#define ENGINE_EDITING_EDITOR_COMMAND_AVAILABILITY_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class DisplaySelection;
class Event;
class InProcessFrame;
class QualifiedName;
class SelectionOwner;
struct EditingCommandRecord;

// Whether the parent-anchored container of the selection's start may be edited.
bool SelectionStartIsEditable(const DisplaySelection& selection);
// Whether the start is richly editable is SelectionStartIsRichlyEditable (compound_edit.h).

// The selection for the command is a caret with an editable start, or is a range.
bool EnabledWithVisibleSelection(InProcessFrame& frame, Event* event, uint32_t source);
// The same, and the frame editor's mark is a selection.
bool EnabledWithVisibleSelectionAndMark(InProcessFrame& frame, Event* event, uint32_t source);
// The selection for the command is a caret with an editable start.
bool EnabledCaretInEditableContent(InProcessFrame& frame, Event* event, uint32_t source);
// The start of the selection for the command lies in an editing root.
bool EnabledInEditableContent(InProcessFrame& frame, Event* event, uint32_t source);
// The user's delete needs a range in editable content; a script's acts on a caret too
// (EnabledInEditableContent); any other source: false.
bool EnabledDelete(InProcessFrame& frame, Event* event, uint32_t source);
// A selection whose start is richly editable and lies in an editing root.
bool EnabledInRichlyEditableContent(InProcessFrame& frame, Event* event, uint32_t source);
// A range with an editable (richly editable) start.
bool EnabledRangeInEditableContent(InProcessFrame& frame, Event* event, uint32_t source);
bool EnabledRangeInRichlyEditableContent(InProcessFrame& frame, Event* event, uint32_t source);
// No selection, or the outermost editable root above the selection's start is absent or has a
// child: an empty editable root has nothing to select.
bool EnabledSelectAll(InProcessFrame& frame, Event* event, uint32_t source);
// The frame editor's undo (redo) list is not empty.
bool EnabledUndo(InProcessFrame& frame, Event* event, uint32_t source);
bool EnabledRedo(InProcessFrame& frame, Event* event, uint32_t source);

// 1 when the selection lies in a list of `tag` (ol or ul): a caret's nearest element of the tag
// inside its editable region; a range's start and end in the same such element, with no list of
// the other tag inside it. 0 otherwise, and without a selection.
int32_t SelectionInListOfTag(SelectionOwner& owner, const QualifiedName& tag);
int32_t StateInOrderedList(InProcessFrame& frame, Event* event);
int32_t StateInUnorderedList(InProcessFrame& frame, Event* event);

// The local name of the block-format element around an editable selection whose ends are
// connected; the empty text otherwise.
RefString ValueFormatBlock(const EditingCommandRecord& record, InProcessFrame& frame, Event* event);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_COMMAND_AVAILABILITY_H_
