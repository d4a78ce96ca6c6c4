/*
 * Answers whether a command is enabled, which state it shows and what value it has, by classifying
 * the frame's selection as none, caret or range and testing where it starts. Some predicates take
 * the selection the editor picks for the event, others the frame's own; a command must use the one
 * its executor acts on. Both routes go through small helpers that turn a missing owner, document
 * or editor into an empty selection or a negative answer. The undo and redo tests skip the
 * selection and read the editor's history.
 */
#include "engine/editing/editor/command_availability.h"

#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/block_wrapping_edit.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"

namespace engine {
namespace {

// The frame's current selection after a style and layout update; none without an owner.
DisplaySelection CurrentSelection(InProcessFrame& frame) {
  // An owner without a document yields the empty selection too, so callers need only test the kind
  // of selection and not the frame's state.
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr || owner->document() == nullptr) return DisplaySelection();
  return owner->DisplaySelectionAfterUpdate();
}

// The selection a command acts on (a targeted text control's own selection may stand in).
DisplaySelection SelectionForCommandOf(InProcessFrame& frame, Event* event) {
  FrameEditor* editor = FrameEditor::Of(frame);
  // With no editor there is nobody to map the event to a text control, so the frame's own
  // selection stands in.
  if (editor == nullptr) return CurrentSelection(frame);
  return editor->SelectionForCommand(event);
}

// The kind is tested first, so the start of an empty selection is not examined.
bool IsEditableCaret(const DisplaySelection& selection) {
  return selection.IsCaret() && SelectionStartIsEditable(selection);
}

bool StartsInEditingRoot(const DisplaySelection& selection) {
  return EditingRootOfPosition(selection.start()) != nullptr;
}

// The start's editing root, then its ancestors for as long as they are editable.
Node* HighestEditableRootOfStart(const DisplaySelection& selection) {
  // Climbs while parents stay editable. For an editable section holding an editable div inside a
  // body that is not editable, the climb ends at the section. The first parent that is not
  // editable stops it, even if something editable lies further up.
  Node* root = EditingRootOfPosition(selection.start());
  if (root == nullptr) return nullptr;
  for (Node* parent = DomParentOf(root); parent != nullptr && parent->IsEditableByStyle();
       parent = DomParentOf(parent)) {
    root = parent;
  }
  return root;
}

// A frame without an owner or document reports 0, the same as a selection outside such a list.
int32_t ListStateOf(InProcessFrame& frame, const char* tag) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr || owner->document() == nullptr) return 0;
  return SelectionInListOfTag(*owner, *HtmlTagName(tag));
}

}  // namespace

// The position is first converted to its parent-anchored form, so the node tested is the container
// around the start. A null container and the document node itself both count as not editable.
bool SelectionStartIsEditable(const DisplaySelection& selection) {
  Node* container = selection.start().ToParentAnchored().AnchorNode();
  return container != nullptr && !container->IsDocumentNode() && container->IsEditableByStyle();
}

bool EnabledWithVisibleSelection(InProcessFrame& frame, Event* event, uint32_t) {
  const DisplaySelection selection = SelectionForCommandOf(frame, event);
  // A caret needs an editable start but a range does not: text selected in a read-only paragraph
  // passes, a caret there fails.
  return IsEditableCaret(selection) || selection.IsRange();
}

bool EnabledWithVisibleSelectionAndMark(InProcessFrame& frame, Event* event, uint32_t source) {
  // The selection is tested first; the editor's mark is read only once that has passed.
  if (!EnabledWithVisibleSelection(frame, event, source)) return false;
  FrameEditor* editor = FrameEditor::Of(frame);
  return editor != nullptr && !editor->mark().IsNone();
}

bool EnabledCaretInEditableContent(InProcessFrame& frame, Event* event, uint32_t) {
  return IsEditableCaret(SelectionForCommandOf(frame, event));
}

bool EnabledInEditableContent(InProcessFrame& frame, Event* event, uint32_t) {
  return StartsInEditingRoot(SelectionForCommandOf(frame, event));
}

// The two sources read different selections: the user's branch takes the frame's own and ignores
// the event, the script's branch lets the editor choose one for the event. A caret in an editable
// div is therefore enough for a script but not for the user.
bool EnabledDelete(InProcessFrame& frame, Event* event, uint32_t source) {
  switch (source) {
    case kCommandOriginUser: {
      const DisplaySelection selection = CurrentSelection(frame);
      return selection.IsRange() && StartsInEditingRoot(selection);
    }
    case kCommandOriginScript:
      return EnabledInEditableContent(frame, event, source);
    default:
      return false;
  }
}

bool EnabledInRichlyEditableContent(InProcessFrame& frame, Event*, uint32_t) {
  // Rich editability and an enclosing editing root are separate conditions and both must hold; the
  // test for no selection comes first because the other two read the start.
  const DisplaySelection selection = CurrentSelection(frame);
  return !selection.IsNone() && SelectionStartIsRichlyEditable(selection) &&
         StartsInEditingRoot(selection);
}

bool EnabledRangeInEditableContent(InProcessFrame& frame, Event*, uint32_t) {
  const DisplaySelection selection = CurrentSelection(frame);
  return selection.IsRange() && SelectionStartIsEditable(selection);
}

bool EnabledRangeInRichlyEditableContent(InProcessFrame& frame, Event*, uint32_t) {
  const DisplaySelection selection = CurrentSelection(frame);
  return selection.IsRange() && SelectionStartIsRichlyEditable(selection);
}

bool EnabledSelectAll(InProcessFrame& frame, Event*, uint32_t) {
  const DisplaySelection selection = CurrentSelection(frame);
  // Returns before the root is looked up, since an empty selection has no start to climb from.
  if (selection.IsNone()) return true;
  Node* root = HighestEditableRootOfStart(selection);
  // A null root means the start is outside editable content, where the command stays enabled. An
  // editable div without children disables it; one text node inside is enough to enable it.
  return root == nullptr || (root->IsContainerNode() && root->hasChildren());
}

bool EnabledUndo(InProcessFrame& frame, Event*, uint32_t) {
  FrameEditor* editor = FrameEditor::Of(frame);
  return editor != nullptr && editor->undo_history().CanUndo();
}

bool EnabledRedo(InProcessFrame& frame, Event*, uint32_t) {
  FrameEditor* editor = FrameEditor::Of(frame);
  return editor != nullptr && editor->undo_history().CanRedo();
}

int32_t SelectionInListOfTag(SelectionOwner& owner, const QualifiedName& tag) {
  // 1. A caret: any list of the tag around it.
  const DisplaySelection selection = owner.DisplaySelectionAfterUpdate();
  if (selection.IsCaret()) {
    return NearestAncestorWithTag(selection.start(), tag) != nullptr ? 1 : 0;
  }
  // 3. No selection.
  if (!selection.IsRange()) return 0;
  // 2. A range: both ends in one list of the tag, which holds no list of the other tag.
  Element* start_list = NearestAncestorWithTag(selection.start(), tag);
  // The two ends must find the very same element. A range from an item of an outer ol into an ol
  // nested in it finds two different elements and gives 0.
  Element* end_list = NearestAncestorWithTag(owner.DisplaySelectionAfterUpdate().end(), tag);
  if (start_list == nullptr || end_list == nullptr || start_list != end_list) return 0;
  // The other tag is derived by comparing local names: "ol" looks for "ul" inside, and a tag with
  // another name looks for "ol".
  const bool ordered = tag.local_name() == HtmlTagName("ol")->local_name();
  ElementCollection* others =
      start_list->GetElementsByTagName(InternedString(ordered ? "ul" : "ol"));
  // A missing collection counts as no nested list. An ol with one ul anywhere inside gives 0, even
  // when the range does not touch that ul.
  return others == nullptr || others->Length() == 0 ? 1 : 0;
}

int32_t StateInOrderedList(InProcessFrame& frame, Event*) { return ListStateOf(frame, "ol"); }

int32_t StateInUnorderedList(InProcessFrame& frame, Event*) { return ListStateOf(frame, "ul"); }

// Each early exit returns the same empty text rather than a null one. The selection and its
// editability are checked before the ends are read.
RefString ValueFormatBlock(const EditingCommandRecord&, InProcessFrame& frame, Event*) {
  RefString empty;
  MakeRefString(&empty, "");
  const DisplaySelection selection = CurrentSelection(frame);
  if (selection.IsNone() || !SelectionStartIsEditable(selection)) return empty;
  Node* start = selection.start().AnchorNode();
  Node* end = selection.end().AnchorNode();
  // An end whose node has left the document cannot be used to look for a surrounding block. A null
  // anchor passes this test and is left to the lookup below.
  if ((start != nullptr && !start->IsConnected()) || (end != nullptr && !end->IsConnected())) {
    return empty;
  }
  const PositionRange range = selection.FirstRange();
  Element* block = EnclosingBlockFormatElement(range.start, range.end);
  if (block == nullptr) return empty;
  // Gives the name without prefix, so a heading block reports "h1".
  return block->localName().string();
}

}  // namespace engine
