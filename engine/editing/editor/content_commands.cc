/*
 * Carries out the commands that change content: deleting, inserting, wrapping blocks, making lists
 * and links, and walking the undo history. Most executors build one edit object for the frame's
 * document, apply it and return its answer; key-like commands go through the typing edit, the
 * editor or the input handler instead. Where the source matters, a switch separates the user's
 * path from the script's and refuses other sources. The insertions of markup, images and rules
 * meet in one fragment insertion, so they share its options. Executors keep no state between
 * calls, and a result of true often means handled rather than changed.
 */
#include "engine/editing/editor/content_commands.h"

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/editor/command_availability.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/block_wrapping_edit.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/edits/create_link_edit.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/editing/edits/indent_edit.h"
#include "engine/editing/edits/list_edit.h"
#include "engine/editing/edits/markup_fragment.h"
#include "engine/editing/edits/remove_formatting_edit.h"
#include "engine/editing/edits/typing_edit.h"
#include "engine/editing/edits/unlink_edit.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/static_range.h"

namespace engine {
namespace {

// The text-input kinds of a line feed: typed text (a paragraph in rich content) and a line
// break.
constexpr int32_t kTextInputTyped = 0;
constexpr int32_t kTextInputLineBreak = 1;
// The replace-selection option the inserting commands pass: content is not nested into an
// element of its own kind.
constexpr uint32_t kInsertOptions = FragmentInsertionEdit::kPreventNesting;

RefString TextOf(const char* text) {
  RefString result;
  MakeRefString(&result, text);
  return result;
}

// Loads the effect of pending style sheets before the layout pass, so layout is computed from
// current styles. A null document is accepted and does nothing.
void UpdateStyleAndLayout(Document* document) {
  if (document == nullptr) return;
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
}

bool SelectionIsEditable(FrameEditor& editor) { return editor.CanEdit(); }

// The options of a smart deletion when the editor deletes smartly.
uint32_t SmartDeleteOptions(FrameEditor& editor) {
  return editor.UsesSmartDeletion() ? TypingEdit::kSmartDeleteOption : 0;
}

// A missing editor or a selection that cannot be edited still reports true: the command is
// handled, with nothing deleted. The selection is revealed after the deletion, so the view follows
// its new place.
bool DeleteBackwardForUser(InProcessFrame& frame) {
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor == nullptr || !SelectionIsEditable(*editor)) return true;
  TypingEdit::DeleteKeyPressed(frame.document(), SmartDeleteOptions(*editor),
                               kCharacterGranularity);
  editor->RevealSelectionAfterEdit();
  return true;
}

bool DeleteForwardForUser(InProcessFrame& frame) {
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor == nullptr || !SelectionIsEditable(*editor)) return true;
  SelectionOwner* owner = SelectionOwner::Of(frame);
  // With a range selected there is no forward or backward; the selected content goes either way,
  // so the work is left to the backward path. Only a caret continues below.
  if (owner != nullptr && owner->DisplaySelectionAfterUpdate().IsRange()) {
    return DeleteBackwardForUser(frame);
  }
  // Filled in by the edit. A nonzero value means the deletion was given up, so the reveal is
  // skipped, yet the command still counts as handled.
  EditAbortFlag abort = 0;
  TypingEdit::ForwardDeleteKeyPressed(frame.document(), &abort, SmartDeleteOptions(*editor),
                                      kCharacterGranularity);
  if (abort != 0) return true;
  editor->RevealSelectionAfterEdit();
  return true;
}

// Common path of the word, line and paragraph deletions. The editor's own answer is dropped on
// purpose, so these commands report true even when nothing was there to delete, such as a forward
// deletion at the end of the text.
bool DeleteWithDirection(InProcessFrame& frame, int32_t direction, int32_t granularity) {
  if (FrameEditor* editor = FrameEditor::Of(frame)) {
    (void)editor->DeleteInDirection(direction, granularity, /*kill_ring=*/true,
                                    /*typing_action=*/false);
  }
  return true;
}

// The frame whose input handler takes a text input: the event's target's when it has one.
InProcessFrame& TextInputFrame(InProcessFrame& frame, Event* event) {
  // Each step may come up empty: no event, a target that is no node, a node whose document has no
  // frame. In all these cases the command's own frame takes the input.
  if (event == nullptr || event->target() == nullptr) return frame;
  Node* node = event->target()->ToNode();
  Document* document = node != nullptr ? node->document() : nullptr;
  InProcessFrame* target_frame = document != nullptr ? document->frame() : nullptr;
  return target_frame != nullptr ? *target_frame : frame;
}

// Sends the text through the input handler as if it had been typed, rather than editing directly.
// The false flag tells the handler that no before-input event has gone out for this text yet.
bool TextInput(InProcessFrame& frame, Event* event, const char* text, int32_t kind) {
  InProcessFrame& target = TextInputFrame(frame, event);
  return target.event_handler().HandleTextInput(TextOf(text), event, kind,
                                                /*before_input_sent=*/false);
}

// A null fragment, for instance when none could be made from markup, fails here before an edit is
// created.
bool ApplyFragment(InProcessFrame& frame, DocumentFragment* fragment) {
  if (fragment == nullptr) return false;
  return FragmentInsertionEdit::Create(frame.document(), fragment, kInsertOptions, kInputTypeNone)
      ->Apply();
}

// The order matters: the event is dispatched first, then the document is checked, then layout is
// updated and the text inserted. The document is remembered at the start so that the later check
// can notice a change.
bool Yank(InProcessFrame& frame, bool select_inserted) {
  FrameEditor* editor = FrameEditor::Of(frame);
  Document* document = frame.document();
  if (editor == nullptr || document == nullptr) return false;
  // 1. Note: the kill ring keeps no text on this platform (its bookkeeping is empty), so a yank
  // inserts the empty text.
  const RefString text = TextOf("");
  // 2-3. The page may refuse the insertion.
  Node* target = document->KeyboardEventTarget();
  // With events off or no target the question is skipped and the insertion goes ahead.
  if (BeforeInputEventsEnabled() && target != nullptr) {
    std::vector<StaticRange*> ranges = InputEventTargetRanges(target);
    if (FireBeforeInputWithData(target, kInputTypeInsertFromYank, text, /*cancelable=*/true,
                                ranges.empty() ? nullptr : &ranges) != kDispatchNotCanceled) {
      // A refusal by the page reports true: the command was handled, by the listener.
      return true;
    }
  }
  // 4. A listener may have taken the document away.
  if (frame.document() != document || document->frame() != &frame) return false;
  // Listeners may have changed the tree, so layout is brought up to date before the editor works
  // out where to insert.
  UpdateStyleAndLayout(document);
  (void)editor->InsertTextFromCommand(text, select_inserted, nullptr, kInputTypeInsertFromYank);
  return true;
}

}  // namespace

// --- Deletion

bool ExecuteDeleteBackward(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return DeleteBackwardForUser(frame);
}

bool ExecuteDeleteForward(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return DeleteForwardForUser(frame);
}

bool ExecuteForwardDelete(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  switch (source) {
    // The script's path uses no smart deletion and does not reveal the selection, and it reports
    // an aborted deletion as false; the user's path reports true in the same case.
    case kCommandOriginScript: {
      EditAbortFlag abort = 0;
      TypingEdit::ForwardDeleteKeyPressed(frame.document(), &abort, 0, kCharacterGranularity);
      return abort == 0;
    }
    case kCommandOriginUser:
      return DeleteForwardForUser(frame);
    default:
      return false;
  }
}

bool ExecuteDelete(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  switch (source) {
    case kCommandOriginUser:
      // The user's delete removes the selection through the editor; the script's acts like the
      // backspace key and so also works at a caret.
      if (FrameEditor* editor = FrameEditor::Of(frame)) editor->DeleteSelectionForKill();
      return true;
    case kCommandOriginScript: {
      SelectionOwner* owner = SelectionOwner::Of(frame);
      // Smart deletion is requested only if the selection was made word by word. A selection of
      // character granularity, or a missing owner, gives options 0.
      const uint32_t options = owner != nullptr && owner->granularity() == kWordGranularity
                                   ? TypingEdit::kSmartDeleteOption
                                   : 0;
      TypingEdit::DeleteKeyPressed(frame.document(), options, kCharacterGranularity);
      return true;
    }
    default:
      return false;
  }
}

bool ExecuteDeleteWordBackward(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return DeleteWithDirection(frame, kDeleteBackward, kWordGranularity);
}

bool ExecuteDeleteWordForward(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return DeleteWithDirection(frame, kDeleteForward, kWordGranularity);
}

bool ExecuteDeleteToBeginningOfLine(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return DeleteWithDirection(frame, kDeleteBackward, kLineBoundary);
}

bool ExecuteDeleteToEndOfLine(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return DeleteWithDirection(frame, kDeleteForward, kLineBoundary);
}

bool ExecuteDeleteToBeginningOfParagraph(InProcessFrame& frame, Event*, uint32_t,
                                         const RefString&) {
  return DeleteWithDirection(frame, kDeleteBackward, kParagraphBoundary);
}

bool ExecuteDeleteToEndOfParagraph(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return DeleteWithDirection(frame, kDeleteForward, kParagraphBoundary);
}

// --- Insertion

bool ExecuteCreateLink(InProcessFrame& frame, Event*, uint32_t, const RefString& value) {
  // A link needs a destination, so a null or empty value fails before an edit is made.
  if (value.IsNull() || value.IsEmpty()) return false;
  return MakeGarbageCollected<CreateLinkEdit>(frame.document(), value)->Apply();
}

// The two zero offsets go unused as a selection because selecting by offsets is off. The edit
// gives no answer here, so the command reports true.
bool ExecuteInsertText(InProcessFrame& frame, Event*, uint32_t, const RefString& value) {
  TypingEdit::InsertText(frame.document(), value, 0, 0, /*select_by_offsets=*/false);
  return true;
}

// The tab goes the way of typed text, so the input handler decides what it does in the event's
// target.
bool ExecuteInsertTab(InProcessFrame& frame, Event* event, uint32_t, const RefString&) {
  return TextInput(frame, event, "\t", kTextInputTyped);
}

// A script's line break is edited straight into the frame's document. The user's passes through
// the input handler, possibly that of the event target's frame.
bool ExecuteInsertLineBreak(InProcessFrame& frame, Event* event, uint32_t source,
                            const RefString&) {
  switch (source) {
    case kCommandOriginScript:
      return TypingEdit::InsertLineBreak(frame.document());
    case kCommandOriginUser:
      return TextInput(frame, event, "\n", kTextInputLineBreak);
    default:
      return false;
  }
}

bool ExecuteInsertNewline(InProcessFrame& frame, Event* event, uint32_t, const RefString&) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  // Rich content takes the line feed as typed text, which makes a paragraph; plain text content
  // takes it as a line break. Without an owner it is treated as plain.
  const bool rich =
      owner != nullptr && SelectionStartIsRichlyEditable(owner->DisplaySelectionAfterUpdate());
  return TextInput(frame, event, "\n", rich ? kTextInputTyped : kTextInputLineBreak);
}

bool ExecuteInsertNewlineInQuotedContent(InProcessFrame& frame, Event*, uint32_t,
                                         const RefString&) {
  return TypingEdit::InsertParagraphSeparatorInQuotedContent(frame.document());
}

bool ExecuteInsertParagraph(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return TypingEdit::InsertParagraphSeparator(frame.document());
}

bool ExecuteInsertMarkup(InProcessFrame& frame, Event*, uint32_t, const RefString& value) {
  return ApplyFragment(frame, CreateFragmentFromMarkup(frame.document(), value));
}

bool ExecuteInsertImage(InProcessFrame& frame, Event*, uint32_t, const RefString& value) {
  Document* document = frame.document();
  if (document == nullptr) return false;
  Element* image = document->CreateElement(HtmlTagName("img"));
  // Set before the insertion, so the image enters the document with its source in place. Without a
  // value the image is still inserted, just with no src attribute.
  if (!value.IsNull() && !value.IsEmpty()) image->SetAttribute(AttributeName("src"), value);
  return InsertNodeAtSelection(frame, image);
}

bool ExecuteInsertHorizontalRule(InProcessFrame& frame, Event*, uint32_t, const RefString& value) {
  Document* document = frame.document();
  if (document == nullptr) return false;
  Element* rule = document->CreateElement(HtmlTagName("hr"));
  // The value names the element: "sep" inserts a rule whose id is "sep".
  if (!value.IsNull() && !value.IsEmpty()) rule->SetAttribute(GetDomNames().id_attr, value);
  return InsertNodeAtSelection(frame, rule);
}

// Wraps the node in a fragment because the insertion edit works on fragments. The append takes the
// node out of whatever parent it had; if that raises an error the document's content is left
// without an insertion and the answer is false.
bool InsertNodeAtSelection(InProcessFrame& frame, Node* node) {
  Document* document = frame.document();
  if (document == nullptr || node == nullptr) return false;
  DocumentFragment* fragment = document->CreateDocumentFragment();
  BindingErrorState errors;
  (void)fragment->AppendChild(node, &errors);
  if (errors.HadError()) return false;
  return ApplyFragment(frame, fragment);
}

bool ExecuteInsertOrderedList(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  // The number picks the kind of list: 0 here for ordered, 1 in the next executor for unordered.
  return MakeGarbageCollected<ListEdit>(frame.document(), 0)->Apply();
}

bool ExecuteInsertUnorderedList(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return MakeGarbageCollected<ListEdit>(frame.document(), 1)->Apply();
}

bool ExecuteFormatBlock(InProcessFrame& frame, Event*, uint32_t, const RefString& value) {
  // 1. "<h1>" names the same tag as "h1".
  RefString name = value;
  const uint32_t length = value.Length();
  // At least two characters are needed so that the first and last are different ones; a lone "<"
  // is left as it is and goes on to the name check.
  if (length >= 2 && value[0] == u'<' && value[length - 1] == u'>') {
    std::u16string inner;
    // Copies what lies between the brackets: for "<h1>" the length is 4, i runs over 1 and 2, and
    // "h1" remains. For "<>" nothing is copied and the empty name is refused below.
    for (uint32_t i = 1; i + 1 < length; ++i) inner.push_back(value[i]);
    name = MakeRefString16(inner.data(), static_cast<uint32_t>(inner.size()));
  }
  // 2. A name that is no qualified name makes no edit.
  InternedString prefix;
  InternedString local_name;
  BindingErrorState errors;
  // The empty test runs first, so the parser is given only names with at least one character. It
  // also splits the name into the prefix and local name used for the tag.
  if (name.IsNull() || name.IsEmpty() ||
      !Document::ParseQualifiedName(name, &prefix, &local_name, &errors)) {
    return false;
  }
  // 3.
  QualifiedNameRef tag = QualifiedNameRef::Adopt(
      QualifiedName::Create(prefix, local_name, GetDomNames().html_namespace));
  // Kept in a variable because the result is read from the edit after it ran: the command reports
  // whether the wrapping took effect, not what applying returned.
  auto* edit = MakeGarbageCollected<BlockWrappingEdit>(frame.document(), tag.get());
  (void)edit->Apply();
  // 4.
  return edit->did_apply();
}

bool ExecuteIndent(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return MakeGarbageCollected<IndentEdit>(frame.document(), IndentEdit::kIndent)->Apply();
}

bool ExecuteOutdent(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return MakeGarbageCollected<IndentEdit>(frame.document(), IndentEdit::kOutdent)->Apply();
}

bool ExecuteRemoveFormat(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return MakeGarbageCollected<RemoveFormattingEdit>(frame.document())->Apply();
}

bool ExecuteUnlink(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return MakeGarbageCollected<UnlinkEdit>(frame.document())->Apply();
}

// --- History and kill ring

bool ExecuteUndo(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  FrameEditor* editor = FrameEditor::Of(frame);
  // An empty history is no failure: nothing is undone and the command still reports true. Redo
  // below follows the same rule.
  if (editor != nullptr && editor->CanUndo()) (void)editor->Undo();
  return true;
}

bool ExecuteRedo(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor != nullptr && editor->CanRedo()) (void)editor->Redo();
  return true;
}

bool ExecuteYank(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return Yank(frame, false);
}

bool ExecuteYankAndSelect(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  // Differs from the plain yank only in asking the editor to select the inserted text.
  return Yank(frame, true);
}

bool ExecuteTranspose(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  // The editor does the whole exchange; with no editor the command does nothing and still reports
  // true.
  if (FrameEditor* editor = FrameEditor::Of(frame)) editor->Transpose();
  return true;
}

}  // namespace engine
