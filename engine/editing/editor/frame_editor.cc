/*
 * Turns a frame's typing, pasting, deleting, transposing and styling into edit commands, and keeps
 * the selection and the undo history in step with them. The entry methods check that the selection
 * is editable, in some cases let the page cancel through a beforeinput event, and then run a
 * CompoundEdit or a TypingEdit. AfterEditApplied takes an applied command, announces it, sets the
 * selection and records it; AfterUndo and AfterRedo do the same for history entries. They share
 * last_command_, undo_history_ and typing_style_. Listeners may replace the document or move the
 * selection, so state read before an event is read again after it.
 */
#include "engine/editing/editor/frame_editor.h"

#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/selection/text_control_selection_link.h"
#include "engine/editing/spellcheck/idle_spell_check_scheduler.h"
#include "engine/editing/spellcheck/spell_checker.h"
#include "engine/editing/style/edit_style.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/static_range.h"
#include "engine/html/events/text_event.h"
#include "engine/html/forms/text_insertion_event.h"

namespace engine {
namespace {

// Names and keywords are interned: they live for the process.
RefString Name(const char* text) { return InternedString(text).string(); }

const char kEditableContentChangedType[] = "editablecontentchanged";
// The feature a repaired root structure counts.
constexpr FeatureId kFeatureEditingStructureRepaired = 1440;

// Exactly one code unit: "\n" counts, while "a\n" and "\n\n" do not. ProcessTextEvent relies on
// this to tell a lone Enter from longer text.
bool IsLineBreakText(const RefString& text) { return text.Length() == 1 && text[0] == u'\n'; }
bool IsSpaceText(const RefString& text) { return text.Length() == 1 && text[0] == u' '; }

}  // namespace

// The spell checker is created first because the idle scheduler attaches to it. A store of a heap
// object into a member is followed by HeapWriteBarrier, so that a collection already under way
// learns of the new reference; storing null needs none.
FrameEditor::FrameEditor(InProcessFrame* frame)
    : frame_(frame),
      spell_checker_(SpellChecker::Create(frame)),
      undo_history_(UndoHistory::Create()) {
  HeapWriteBarrier(this, spell_checker_);
  HeapWriteBarrier(this, undo_history_);
  // The selection owner reports its changes to this editor from here on, which is how
  // OnSelectionChanged gets called.
  if (SelectionOwner* owner = SelectionOwner::Of(*frame)) owner->editor().listener = this;
  // The checker's request queue and idle scheduler, plugged into it; this editor keeps them.
  idle_spell_check_scheduler_ = AttachIdleSpellCheckScheduler(frame, spell_checker_);
  HeapWriteBarrier(this, idle_spell_check_scheduler_);
}

FrameEditor::~FrameEditor() = default;

FrameEditor* FrameEditor::Of(InProcessFrame& frame) {
  // Only this layer's source makes frame editors.
  return static_cast<FrameEditor*>(frame.editing());
}

FrameEditor* FrameEditor::OfDocument(const Document* document) {
  // A document without a frame has no editor. The result can also be null when the frame itself
  // has none, so callers check it.
  if (document == nullptr || document->frame() == nullptr) return nullptr;
  return Of(*document->frame());
}

SelectionOwner* FrameEditor::selection() const { return SelectionOwner::Of(*frame_); }

Document* FrameEditor::document() const { return frame_->document(); }

// Run before carets, text or rectangles are read, since those come from layout. Pending style
// sheets are taken in first, so that layout works with them. Without a document nothing happens.
void FrameEditor::UpdateStyleAndLayout() {
  if (Document* current = document()) {
    current->RunStyleUpdateForPendingSheets();
    current->RunStyleAndLayoutUpdate();
  }
}

// A garbage-collected member left out here could be freed while the editor still points to it, so
// a new one must be added to this list.
void FrameEditor::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(frame_);
  tracer->TraceMember(spell_checker_);
  tracer->TraceMember(last_command_);
  tracer->TraceMember(open_drag_step_);
  tracer->TraceMember(undo_history_);
  mark_.Trace(tracer);
  tracer->TraceMember(typing_style_);
  tracer->TraceMember(idle_spell_check_scheduler_);
}

void FrameEditor::DidAttachDocument(Document*) {
  // Commands and steps of the old document cannot run on the new one.
  last_command_ = nullptr;
  undo_history_->Clear();
  typing_style_ = nullptr;
  // Text the new document brings is checked in idle time, once the page has gone quiet.
  if (IdleTimeSpellCheckingFlag::IsEnabled()) {
    if (IdleSpellCheckScheduler* scheduler = IdleSpellChecking()) {
      scheduler->SetNeedsColdModeInvocation();
    }
  }
}

IdleSpellCheckScheduler* FrameEditor::IdleSpellChecking() { return idle_spell_check_scheduler_; }

// --- The applied-edit cycle

bool FrameEditor::CanUndo() const { return undo_history_->CanUndo(); }
bool FrameEditor::CanRedo() const { return undo_history_->CanRedo(); }

// An entry moves between two stacks: AfterUndo pushes the undone entry for redo, and AfterRedo
// pushes it back for undo.
bool FrameEditor::Undo() { return undo_history_->Undo(document()); }

bool FrameEditor::Redo() { return undo_history_->Redo(document()); }

DisplaySelection FrameEditor::CorrectedSelection(const DisplaySelection& selection) const {
  // A selection whose ends left the document (the edit removed them) becomes none.
  if (selection.base().IsNull() || !selection.base().IsConnected() || selection.extent().IsNull() ||
      !selection.extent().IsConnected()) {
    return DisplaySelection();
  }
  // Built again from the endpoints, so that the display ends are worked out on the tree and layout
  // as they are now. Callers run UpdateStyleAndLayout just before.
  return DisplaySelection::FromEndpoints(selection.ToEndpoints());
}

void FrameEditor::AfterEditApplied(CompoundEdit* command) {
  // A command of the document the frame showed before cannot go into this document's history.
  if (command == nullptr || command->document() != document()) return;
  // Held until the function returns: input events queued below reach the page once the selection,
  // last_command_ and the history agree with each other.
  DeferredEventScope hold_events;
  spell_checker_->RespondToAppliedEdit(command);
  // The entry gives the editable roots to notify, and it is the object that goes into the undo
  // history below.
  EditHistoryEntry* step = command->EnsureHistoryEntry();
  // The cast is allowed because IsTypingEdit is tested first. A nonzero insertion mode marks
  // composed text, and the input event then says that a composition is under way.
  const bool composing =
      command->IsTypingEdit() && static_cast<TypingEdit*>(command)->insertion_mode() != 0;
  NotifyEditableContentChanged(step->starting_root(), step->ending_root());
  DispatchInputEventsToRoots(step->starting_root(), step->ending_root(), command->InputKind(),
                             command->TextForInputEvent(), composing);
  UpdateStyleAndLayout();
  DisplaySelection corrected = CorrectedSelection(command->ending_selection());
  // SelectAfterEdit ignores an empty selection, so when the command's ends have left the document
  // the owner's stored selection is not replaced here.
  SelectAfterEdit(corrected.ToEndpoints(), 0);
  // A style chosen for the next typed text ends with an edit, unless the command says that it
  // keeps it.
  if (!command->PreservesTypingStyle()) typing_style_ = nullptr;
  // An open typing edit comes back here as the same command whenever it grows, and its entry is
  // already in the history. Typing "a", "b", "c" into one open edit thus pushes one entry, not
  // three.
  if (command != last_command_) {
    const int32_t type = command->InputKind();
    if (last_command_ != nullptr && last_command_->AcceptsCoalescing() &&
        (type == kInputTypeDeleteByDrag || type == kInputTypeInsertFromDrop)) {
      // The drop joins the entry of the drag that removed the text.
      if (last_command_->history_entry() == nullptr) {
        // The removal's entry must be in the history before the drop is added to it. With both in
        // one entry, a single undo takes back the whole drag.
        undo_history_->PushUndo(last_command_->EnsureHistoryEntry());
      }
      // Copied before the command is absorbed, then recorded on the joined entry, because
      // AfterRedo selects an entry's ending selection: redoing the drag ends where the drop ended.
      const DisplaySelection ending = step->ending_selection();
      last_command_->AbsorbCommand(command);
      last_command_->EnsureHistoryEntry()->RecordEndSelection(ending);
    } else {
      last_command_ = command;
      // last_command_ is what the next applied edit is compared with, so it is set together with
      // the push. The drop branch leaves it at the drag's command, which now holds both halves.
      HeapWriteBarrier(this, last_command_);
      undo_history_->PushUndo(step);
    }
  }
  OnContentsChanged(corrected.start());
  // With idle-time checking on, the text around the edit is checked in the next idle period.
  if (IdleTimeSpellCheckingFlag::IsEnabled() && command->document() == document()) {
    if (IdleSpellCheckScheduler* scheduler = IdleSpellChecking()) scheduler->SetNeedsInvocation();
  }
}

// Follows the order of AfterEditApplied, but shows the selection from before the edit and hands
// the entry to the redo stack. An entry of another document is ignored.
void FrameEditor::AfterUndo(EditHistoryEntry* step) {
  if (step->document() != document()) return;
  DeferredEventScope hold_events;
  NotifyEditableContentChanged(step->starting_root(), step->ending_root());
  DispatchInputEventsToRoots(step->starting_root(), step->ending_root(), kInputTypeHistoryUndo,
                             RefString(), false);
  UpdateStyleAndLayout();
  DisplaySelection corrected = CorrectedSelection(step->starting_selection());
  // A recorded selection whose ends left the document is not shown: none is.
  if (corrected.IsNone()) {
    if (SelectionOwner* owner = selection()) owner->Clear();
  }
  SelectAfterEdit(corrected.ToEndpoints(),
                  SelectionOptions::ClearTypingStyle | SelectionOptions::EndTypingRun);
  // Forgetting the last command makes the next applied edit count as new, so it gets its own entry
  // and does not join one that was just undone.
  last_command_ = nullptr;
  undo_history_->PushRedo(step);
  OnContentsChanged(corrected.start());
}

// The mirror of AfterUndo: it selects the entry's ending selection, reports a redo and puts the
// entry back on the undo stack.
void FrameEditor::AfterRedo(EditHistoryEntry* step) {
  if (step->document() != document()) return;
  DeferredEventScope hold_events;
  NotifyEditableContentChanged(step->starting_root(), step->ending_root());
  DispatchInputEventsToRoots(step->starting_root(), step->ending_root(), kInputTypeHistoryRedo,
                             RefString(), false);
  UpdateStyleAndLayout();
  DisplaySelection corrected = CorrectedSelection(step->ending_selection());
  // A recorded selection whose ends left the document is not shown: none is.
  if (corrected.IsNone()) {
    if (SelectionOwner* owner = selection()) owner->Clear();
  }
  SelectAfterEdit(corrected.ToEndpoints(),
                  SelectionOptions::ClearTypingStyle | SelectionOptions::EndTypingRun);
  // As after an undo, the next edit must start an entry of its own.
  last_command_ = nullptr;
  undo_history_->PushUndo(step);
  OnContentsChanged(corrected.start());
}

void FrameEditor::SelectAfterEdit(const SelectionEndpoints& endpoints, uint32_t options) {
  SelectionOwner* owner = selection();
  // Empty endpoints leave the stored selection as it is. AfterUndo and AfterRedo want it gone in
  // that case, so they clear it before calling.
  if (endpoints.IsNone() || owner == nullptr) return;
  // FIXME: when the endpoints equal the stored ones the editor client hears that the selection
  // changed (the caret may have moved on screen) once the page has an editor client.
  owner->SetSelection(endpoints, options, 0, kCharacterGranularity);
}

void FrameEditor::OnContentsChanged(const Position& position) {
  // FIXME: the node observer cache hears that the editable text under `position` changed, the
  // spell checker that contents changed, and the page's editor client, once each exists.
  (void)position;
}

void FrameEditor::OnSelectionChanged(const Position& old_start, uint32_t options) {
  // FIXME: the spell checker and the editor client hear of the change once they exist.
  (void)old_start;
  (void)options;
  // Moving the selection breaks a run of kills. The kill methods set this back to false after
  // their deletion, because the deletion moves the selection too.
  start_new_kill_sequence_ = true;
}

void FrameEditor::EndTypingRun() { TypingEdit::CloseOpenTyping(this); }

void FrameEditor::AddToKillRing(const PositionRange& range) { AppendToKillBuffer(range); }

void FrameEditor::ClearTypingStyle() { typing_style_ = nullptr; }

void FrameEditor::SetTypingStyle(EditStyle* style) {
  typing_style_ = style;
  HeapWriteBarrier(this, typing_style_);
}

void FrameEditor::SetTextMatchHighlighting(bool flag) {
  // An unchanged flag returns early and spares the repaint of the match markers.
  if (flag == text_match_highlighting_) return;
  text_match_highlighting_ = flag;
  // Find matches are drawn differently now.
  if (Document* current = document()) {
    if (DocumentMarkers* markers = DocumentMarkers::Of(*current)) {
      markers->RepaintMarkers(MarkerTypes::kTextMatch);
    }
  }
}

void FrameEditor::NotifyEditableContentChanged(Element* a, Element* b) {
  // The second slot is emptied when both roots are the same element, so an edit inside one root
  // sends one event, while an edit that starts in one root and ends in another tells both.
  Element* roots[2] = {a, b != a ? b : nullptr};
  for (Element* root : roots) {
    if (root == nullptr) continue;
    Event* event = Event::CreateWithCurrentTime(
        InternedString(kEditableContentChangedType).string(), false, false);
    event->SetTrusted();
    // Dispatched directly, unlike the input events, which go through DispatchEventOrQueue and can
    // be held back until the edit is fully recorded.
    root->DispatchEventInternal(event);
  }
}

void FrameEditor::DispatchInputEventsToRoots(Element* a, Element* b, int32_t input_type,
                                             const RefString& data, bool composing) {
  // This one switch governs the input events sent here as well as the beforeinput events.
  if (!BeforeInputEventsEnabled()) return;
  // Pairs the roots as NotifyEditableContentChanged does: equal roots get one event.
  Element* roots[2] = {a, b != a ? b : nullptr};
  for (Element* root : roots) {
    if (root == nullptr) continue;
    InputEvent* event = InputEvent::CreateInput(input_type, data, composing ? 1 : 0);
    event->SetTrusted();
    DispatchEventOrQueue(root, event->CreateDispatchRecord());
  }
}

// Gives an editable document an html root with a body when it has another root. A root div ends up
// as html > body > div, a root body as html > body, and a root head as html > head beside a new
// body. A root frameset takes the place of the body.
void FrameEditor::RepairRootStructure(Document& document) {
  document.RunStyleUpdateForPendingSheets();
  Element* root = document.documentElement();
  // Nothing is rebuilt unless the document or its root is editable. An editable document with no
  // root at all goes on and gets an empty html and body.
  if (!document.IsEditableByStyle() && (root == nullptr || !root->IsEditableByStyle())) return;
  static const InternedString& html = *new InternedString("html");
  static const InternedString& head = *new InternedString("head");
  static const InternedString& body = *new InternedString("body");
  static const InternedString& frameset = *new InternedString("frameset");
  if (root != nullptr && root->HasHtmlTagName(html)) return;
  // A head, body or frameset root is reused in its own place, since putting it inside a new body
  // would nest it wrongly.
  Element* kept_head = root != nullptr && root->HasHtmlTagName(head) ? root : nullptr;
  Element* kept_body =
      root != nullptr && (root->HasHtmlTagName(body) || root->HasHtmlTagName(frameset)) ? root
                                                                                        : nullptr;
  ConsoleMessage warning;
  warning.source = 1;
  warning.level = 2;
  warning.text =
      "The document's root element was not an html element; editing put it under new "
      "html and body elements.";
  document.AddConsoleMessage(warning);
  if (InProcessFrame* frame = document.frame(); frame != nullptr && frame->page() != nullptr) {
    frame->page()->feature_use_recorder().TestAndSetFeatureBit(kFeatureEditingStructureRepaired);
  }
  BindingErrorState errors;
  Element* new_root = document.CreateElement(Name("html"), &errors);
  if (new_root == nullptr) return;
  if (kept_head != nullptr) new_root->AppendChild(kept_head, &errors);
  Element* new_body =
      kept_body != nullptr ? kept_body : document.CreateElement(Name("body"), &errors);
  if (new_body == nullptr) return;
  // Appending moves the old root out of the document. A reused head has already moved, and a
  // reused body moves with the next line.
  if (root != nullptr && root != kept_body && root != kept_head)
    new_body->AppendChild(root, &errors);
  new_root->AppendChild(new_body, &errors);
  // Attached last, because a document accepts a single element child: the old root has to be under
  // new_root by now.
  document.AppendChild(new_root, &errors);
}

// --- Text insertion, deletion and transposition

bool FrameEditor::CanEdit() {
  SelectionOwner* owner = selection();
  if (owner == nullptr) return false;
  // The start of the selection alone decides. A caret and a range both pass, in rich and in
  // plain-text content.
  return EditingRootOfPosition(owner->DisplaySelectionAfterUpdate().start()) != nullptr;
}

bool FrameEditor::CanEditRichly() {
  SelectionOwner* owner = selection();
  // False for plain-text content such as a text control, where InsertParagraphSeparator falls back
  // to a line break.
  return owner != nullptr && owner->DisplaySelectionAfterUpdate().IsRichlyEditableContent();
}

bool FrameEditor::CanDelete() {
  SelectionOwner* owner = selection();
  if (owner == nullptr) return false;
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  // Stricter than CanEdit: a caret is not enough, there must be selected content.
  return shown.IsRange() && EditingRootOfPosition(shown.start()) != nullptr;
}

bool FrameEditor::CanDeleteRange(const PositionRange& range) {
  // A collapsed range holds nothing to delete. Otherwise the containers of both ends must be
  // editable; the nodes between them are not looked at.
  if (range.IsCollapsed()) return false;
  Node* start = range.start.ContainerNode();
  Node* end = range.end.ContainerNode();
  return start != nullptr && end != nullptr && start->IsEditableByStyle() &&
         end->IsEditableByStyle();
}

bool FrameEditor::UsesSmartDeletion() {
  // FIXME: the frame settings' word-aware editing bit decides with the word granularity once
  // settings carry it; without it deletion is never word-aware.
  return false;
}

void FrameEditor::RevealSelectionAfterEdit(ScrollAlignment alignment) {
  // While reveal_suppression_ is not zero, edits leave the scroll position alone.
  if (reveal_suppression_ != 0 || selection() == nullptr || selection()->document() == nullptr) {
    return;
  }
  selection()->RevealSelection(alignment, 1);
}

// Returns a copy, so callers can hold it while events and edits change the owner's selection.
DisplaySelection FrameEditor::SelectionForCommand(Event* event) {
  SelectionOwner* owner = selection();
  if (owner == nullptr) return DisplaySelection();
  // FIXME: an event aimed at a text control whose own stored selection differs takes that
  // selection once text controls keep one for the editor.
  (void)event;
  return owner->DisplaySelectionAfterUpdate();
}

// Sorts a text event into a paste, a line break, a new paragraph or plain text, and answers
// whether the editor took it. An event already marked as handled is refused, so no text goes in
// twice.
bool FrameEditor::ProcessTextEvent(TextEvent* event) {
  constexpr int32_t kLineBreakKind = 1;
  constexpr int32_t kPasteKind = kTextEventInputTypePaste;
  constexpr int32_t kDropKind = 4;
  constexpr int32_t kIncrementalKind = 5;
  if (event == nullptr || event->HasFlag(kEventDefaultHandled)) return false;
  const int32_t kind = event->input_type();
  // Drops and incremental insertions are answered as not handled and change nothing here.
  if (kind == kDropKind || kind == kIncrementalKind) return false;
  UpdateStyleAndLayout();
  if (kind == kPasteKind) {
    // Rich clipboard content arrives as a fragment and anything else as text. The paste counts as
    // handled either way, even when the replacement finds no editable selection.
    if (event->pasting_fragment() != nullptr) {
      ReplaceSelectionByFragment(event->pasting_fragment(), false, event->should_smart_replace(),
                                 event->should_match_style(), kInputTypeInsertFromPaste);
    } else {
      ReplaceSelectionByText(event->data(), false, event->should_smart_replace(),
                             kInputTypeInsertFromPaste);
    }
    return true;
  }
  // Enter arrives as the text "\n", and the event's kind tells a line break from a new paragraph.
  if (IsLineBreakText(event->data())) {
    return kind == kLineBreakKind ? InsertLineBreak() : InsertParagraphSeparator();
  }
  // A space typed at the start of a wrapped line of plain-text content would hang at the end of
  // the line above: a line break first keeps it where the caret is.
  if (IsSpaceText(event->data()) && !CanEditRichly() && CaretStartsAWrappedLine()) {
    InsertLineBreak();
  }
  // The event goes along because InsertTextSilently reads from it whether the text was composed
  // and whether the page has already been asked.
  return InsertTextSilently(event->data(), false, event, kInputTypeInsertText);
}

// Take "hello world" wrapped after "hello ". Offset 6 upstream stands at the end of the first line
// and downstream at the start of "world", so the lines differ and the answer is true. At offset 2
// both stand on the same line and the answer is false.
bool FrameEditor::CaretStartsAWrappedLine() {
  SelectionOwner* owner = selection();
  if (owner == nullptr) return false;
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  // Affinity 1 is downstream. With any other value the caret is drawn at the end of the upper
  // line, so it starts no line.
  if (!shown.IsCaret() || owner->endpoints().affinity != 1) return false;
  // The caret's place ends the line above upstream and starts its own line downstream.
  return !AreOnSameLine({shown.start(), Affinity::kUpstream},
                        {shown.start(), Affinity::kDownstream});
}

bool FrameEditor::RunEdit(CompoundEdit* command) { return command->Apply(); }

bool FrameEditor::InsertTextSilently(const RefString& text, bool select_inserted, Event* event,
                                     int32_t input_type) {
  // The selection is checked before the event is looked at, so nothing is asked of the page when
  // no text could go in.
  DisplaySelection shown = SelectionForCommand(event);
  if (!shown.IsContentEditable()) return false;
  // Composed text goes in as the composition's commit; text whose source told the page of it
  // already asks nothing more.
  constexpr int32_t kCompositionTextEventKind = 2;
  constexpr int32_t kCompositionConfirm = 2;
  // The event may be of any type, so its type record is compared before the cast. Anything but a
  // text event is treated as no event at all.
  const TextEvent* text_event =
      event != nullptr && event->GetWrapperTypeRecord() == &TextEvent::kWrapperTypeRecord
          ? static_cast<const TextEvent*>(event)
          : nullptr;
  const int32_t composition_kind =
      text_event != nullptr && text_event->input_type() == kCompositionTextEventKind
          ? kCompositionConfirm
          : 0;
  // No event gives kind 0 and asks the page. A composed text event gives kind 2 and does not ask.
  // A text event whose beforeinput was already sent gives kind 0 and does not ask, which keeps the
  // page from hearing twice of one insertion.
  const bool ask_host =
      composition_kind == 0 && (text_event == nullptr || !text_event->before_input_sent());
  // A cancelled insertion also comes back as true, so the selection is then still revealed.
  if (!InsertThroughTyping(text, select_inserted, composition_kind, input_type, ask_host)) {
    return false;
  }
  // FIXME: the page's focused frame reveals its selection here once pages name their focused
  // frame to the editing layer; this frame's selection stands for it.
  RevealSelectionAfterEdit();
  return true;
}

bool FrameEditor::TypingInsertText(const RefString& text, bool select_inserted,
                                   int32_t composition_kind, int32_t input_type) {
  // Asks the page just for text that is not composed. Unlike InsertTextSilently it does not
  // scroll, so revealing the caret is left to the caller.
  return InsertThroughTyping(text, select_inserted, composition_kind, input_type,
                             composition_kind == 0);
}

bool FrameEditor::InsertTextFromCommand(const RefString& text, bool select_inserted, Event* event,
                                        int32_t input_type) {
  if (!SelectionForCommand(event).IsContentEditable()) return false;
  // No beforeinput event is fired on this path. InsertThroughTyping checks the selection again
  // itself.
  if (!InsertThroughTyping(text, select_inserted, 0, input_type, /*ask_host=*/false)) return false;
  RevealSelectionAfterEdit();
  return true;
}

bool FrameEditor::TypingDeleteSelection(int32_t composition_kind, int32_t input_type) {
  DisplaySelection shown = SelectionForCommand(nullptr);
  // A caret is refused: this deletes selected content and never a neighbouring character.
  if (!shown.IsRange() || !shown.IsContentEditable()) return false;
  // An open typing edit takes the deletion in, so that it shares the history entry of the typing
  // around it. The overrides are set before the deletion runs, since the input event reports the
  // command's kind.
  if (TypingEdit* open = TypingEdit::OpenTypingEditOf(document())) {
    open->SetInputOverrides(composition_kind, input_type);
    TypingEdit::DeleteSelection(document(), 0);
    return true;
  }
  TypingEdit* edit = TypingEdit::Create(document(), TypingEdit::kDeleteSelectionKind, RefString(),
                                        0, kCharacterGranularity);
  edit->SetInputOverrides(composition_kind, input_type);
  return edit->Apply();
}

// The shared path of the three insertion methods above. True means the input was dealt with, which
// includes a cancel by the page; false means that the selection is not editable or that a listener
// replaced the document.
bool FrameEditor::InsertThroughTyping(const RefString& text, bool select_inserted,
                                      int32_t composition_kind, int32_t input_type, bool ask_host) {
  DisplaySelection shown = SelectionForCommand(nullptr);
  if (!shown.IsContentEditable()) return false;
  if (ask_host) {
    // Typing asks its host first; a cancelled insertion leaves the text as it is.
    Document* started_in = document();
    Element* host = shown.EditingRoot();
    std::vector<StaticRange*> ranges = InputEventTargetRanges(host);
    if (FireBeforeInputWithData(host, input_type, text, /*cancelable=*/true,
                                ranges.empty() ? nullptr : &ranges) != kDispatchNotCanceled) {
      // The page's cancel counts as handling, though no text was inserted.
      return true;
    }
    // A listener may have navigated the frame or changed the selection.
    if (document() != started_in) return false;
    shown = SelectionForCommand(nullptr);
    if (!shown.IsContentEditable()) return false;
  }
  // The typing edit shows the text to the editing root first (a text control shortens it to what
  // its length limit leaves) and inserts what is left.
  uint32_t options = select_inserted ? TypingEdit::kSelectInsertedTextOption : 0;
  if (TypingEdit* open = TypingEdit::OpenTypingEditOf(document())) {
    // Plain typing reports its own kind; composed text the composition's.
    open->SetInputOverrides(0, 0);
  }
  // Composed text was announced by the composition itself.
  ComposedInputAnnouncedScope announced;
  // The endpoints are read at this point, after the listeners have run. The owner cannot be null
  // here, because without one SelectionForCommand gives an empty selection and the method has
  // already returned.
  TypingEdit::InsertTextAtSelection(document(), text, selection()->endpoints(), options,
                                    composition_kind, /*select_by_offsets=*/false, input_type);
  return true;
}

bool FrameEditor::InsertLineBreak() {
  if (!CanEdit()) return false;
  // Taken before the insertion, because the new break changes what follows the caret and at_end
  // would then be wrong.
  DisplaySelection shown = SelectionForCommand(nullptr);
  // At the end of the content the new line only needs to come to the edge.
  const bool at_end = NextDistinctCaretCandidate(shown.DisplayStart().position()).IsNull();
  if (!TypingEdit::InsertLineBreak(document())) return false;
  // At the end of the content a small scroll shows the new line; elsewhere a hidden caret is
  // brought to the centre.
  RevealSelectionAfterEdit(at_end ? ScrollAlignment::kToEdgeIfNeeded
                                  : ScrollAlignment::kCenterIfNeeded);
  return true;
}

bool FrameEditor::InsertParagraphSeparator() {
  if (!CanEdit()) return false;
  // Content that is not rich has no paragraph elements to split, so Enter becomes a line break
  // there.
  if (!CanEditRichly()) return InsertLineBreak();
  // An empty quoted paragraph is left rather than split.
  if (TypingEdit* open = TypingEdit::OpenTypingEditOf(document())) open->SetInputOverrides(0, 0);
  if (!TypingEdit::InsertParagraphSeparator(document())) return false;
  RevealSelectionAfterEdit();
  return true;
}

bool FrameEditor::DeleteInDirection(int32_t direction, int32_t granularity, bool kill_ring,
                                    bool typing_action) {
  if (!CanEdit()) return false;
  DisplaySelection shown = SelectionForCommand(nullptr);
  // A range deleted outside typing becomes an edit of its own. With typing_action set, as
  // HandleEditorKeyDown passes it, the range goes on to the typing calls below and can join the
  // open typing entry.
  if (shown.IsRange() && !typing_action) {
    if (kill_ring) AppendToKillBuffer(shown.FirstRange());
    DeleteSelectionSmartly(UsesSmartDeletion(), DeletionInputKind(direction, granularity),
                           Position());
    if (kill_ring) start_new_kill_sequence_ = false;
    return true;
  }
  // Other directions delete nothing when there is no such range, yet count as handled.
  if (direction != kDeleteForward && direction != kDeleteBackward) return true;
  if (TypingEdit* open = TypingEdit::OpenTypingEditOf(document())) open->SetInputOverrides(0, 0);
  const uint32_t options = kill_ring ? TypingEdit::kKillRingOption : 0;
  if (direction == kDeleteForward) {
    // A forward delete that changed nothing (at the end of the content) reports it.
    CompoundEdit* before = last_command_;
    EditHistoryEntry* entry = before != nullptr ? before->history_entry() : nullptr;
    // An open typing edit may grow in place, so comparing commands is not enough and the steps are
    // counted too. If the entry had 3 steps and still has 3 under the same command, nothing was
    // deleted and the answer is false; with 4 it is true.
    const size_t steps = entry != nullptr ? entry->steps().size() : 0;
    EditAbortFlag abort = 0;
    TypingEdit::ForwardDeleteKeyPressed(document(), &abort, options, granularity);
    if (abort != 0) return false;
    EditHistoryEntry* after = last_command_ != nullptr ? last_command_->history_entry() : nullptr;
    if (last_command_ == before && (after == nullptr || after->steps().size() == steps)) {
      return false;
    }
  } else {
    // A backward delete is not measured this way: it returns true even at the start of the
    // content.
    TypingEdit::DeleteKeyPressed(document(), options, granularity);
  }
  RevealSelectionAfterEdit();
  // Cleared after the deletion, which may have moved the selection and so set the flag through
  // OnSelectionChanged. Consecutive kills then stay in one sequence.
  if (kill_ring) start_new_kill_sequence_ = false;
  return true;
}

void FrameEditor::AppendToKillBuffer(const PositionRange& range) {
  // The kill ring of this platform keeps nothing: starting a sequence and appending do nothing.
  (void)range;
  start_new_kill_sequence_ = false;
}

void FrameEditor::DeleteSelectionSmartly(bool smart, int32_t input_type,
                                         const Position& reference) {
  SelectionOwner* owner = selection();
  if (owner == nullptr || owner->DisplaySelectionAfterUpdate().IsNone()) return;
  // The flags are, in order: word-aware deletion as asked, merge the blocks at the two ends, do
  // not widen to special elements, and sanitize the markup.
  RangeDeletionEdit* edit =
      CreateDeleteSelectionCommand(document(), smart, true, false, true, input_type, reference);
  // The pending flag is used up by the first drag deletion. The edit is marked before RunEdit, so
  // the mark is in place when the edit is applied, and it is kept so that CloseDragStep can take
  // the mark off again.
  if (input_type == kInputTypeDeleteByDrag && drag_step_pending_ && edit != nullptr) {
    drag_step_pending_ = false;
    edit->set_drag_and_drop(true);
    open_drag_step_ = edit;
    HeapWriteBarrier(this, open_drag_step_);
  }
  RunEdit(edit);
}

void FrameEditor::CloseDragStep() {
  // Cleared here too, because a drag that deleted nothing never used it, and a later drag would
  // otherwise find it still set.
  drag_step_pending_ = false;
  if (open_drag_step_ != nullptr) open_drag_step_->set_drag_and_drop(false);
  open_drag_step_ = nullptr;
}

void FrameEditor::DeleteSelectionForKill() {
  SelectionOwner* owner = selection();
  if (owner == nullptr || owner->document() == nullptr) return;
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  if (!shown.IsRange() || !shown.IsContentEditable()) return;
  // Word-aware deletion needs a selection made by words as well; one made by characters is deleted
  // exactly as it stands.
  const bool smart = UsesSmartDeletion() && owner->granularity() == kWordGranularity;
  DeleteSelectionSmartly(smart, kInputTypeDeleteContentBackward, Position());
}

void FrameEditor::CutSelectionToKillBuffer() {
  if (!CanDelete()) return;
  // The range is handed over before the deletion, while its text still exists.
  AppendToKillBuffer(selection()->DisplaySelectionAfterUpdate().FirstRange());
  DeleteSelectionSmartly(UsesSmartDeletion(), kInputTypeDeleteContentBackward, Position());
  start_new_kill_sequence_ = false;
}

void FrameEditor::ReplaceSelectionByFragment(DocumentFragment* fragment, bool select_replacement,
                                             bool smart_replace, bool match_style,
                                             int32_t input_type) {
  SelectionOwner* owner = selection();
  if (owner == nullptr || fragment == nullptr) return;
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  if (shown.IsNone() || !shown.IsContentEditable()) return;
  // Bits 8 and 32 are set on every call, and the three arguments add 1, 2 and 4. ReplaceSelection,
  // for instance, selects the result and matches the style, which gives 8 + 32 + 1 + 4 = 45.
  uint32_t options = 8 | 32;
  if (select_replacement) options |= 1;
  if (smart_replace) options |= 2;
  if (match_style) options |= 4;
  RunEdit(FragmentInsertionEdit::Create(document(), fragment, options, input_type));
  RevealSelectionAfterEdit();
}

void FrameEditor::ReplaceSelectionByText(const RefString& text, bool select_replacement,
                                         bool smart_replace, int32_t input_type) {
  // Plain text carries no style of its own, so match_style is always true and the text takes on
  // the style around it.
  ReplaceSelectionByFragment(FragmentFromPlainText(document(), text), select_replacement,
                             smart_replace, true, input_type);
}

void FrameEditor::ReplaceSelection(const RefString& text) {
  // The new text stays selected, and the input event reports a replacement rather than typing.
  ReplaceSelectionByText(text, true, false, kInputTypeInsertReplacementText);
}

// Finds the two characters around the caret. In "abcd" with the caret at 3, next and after are 4,
// middle is 3 and before is 2, so the range is "cd". With the caret at 4 the paragraph ends, after
// is the caret itself, and the range is "cd" again. At 0 there is nothing before the caret, and
// the answer is a null range.
PositionRange FrameEditor::RangeForTranspose(InProcessFrame& frame) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr) return {};
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  if (!shown.IsCaret()) return {};
  // At the end of a paragraph the two characters before the caret swap.
  DisplayPosition next = NextCaretPlace(shown.DisplayStart(), BoundaryCrossing::Never);
  DisplayPosition caret = shown.DisplayStart();
  const bool at_paragraph_end =
      next.IsNull() || PlainTextOfRange(PositionRange::Make(caret.position(), next.position()),
                                        RangeTextWalkerFlags())
                           .EqualsCString("\n");
  DisplayPosition after = at_paragraph_end ? caret : next;
  DisplayPosition middle = PreviousCaretPlace(after, BoundaryCrossing::Never);
  // No step back was possible, so there is no character to swap.
  if (middle.IsNull() || middle == after) return {};
  DisplayPosition before = PreviousCaretPlace(middle, BoundaryCrossing::Never);
  if (before.IsNull()) return {};
  PositionRange range = PositionRange::Make(before.position(), after.position());
  // Both characters lie in one paragraph.
  RefString text = PlainTextOfRange(range, RangeTextWalkerFlags());
  // A caret at the start of a second paragraph takes in the break before it, as in "\nb"; such a
  // range is refused.
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] == u'\n') return {};
  }
  return range;
}

void FrameEditor::Transpose() {
  if (!CanEdit()) return;
  UpdateStyleAndLayout();
  PositionRange range = RangeForTranspose(*frame_);
  if (range.start.IsNull()) return;
  RefString text = PlainTextOfRange(range, RangeTextWalkerFlags());
  // Length counts UTF-16 units. A character written as a surrogate pair makes the text three units
  // or longer, and swapping single units would tear it apart, so nothing is done.
  if (text.Length() != 2) return;
  const char16_t swapped[2] = {text[1], text[0]};
  Document* started_in = document();
  std::vector<StaticRange*> ranges = {StaticRange::FromPositionRange(range)};
  Element* host = EditingRootOfPosition(range.start);
  if (FireBeforeInputWithData(host, kInputTypeInsertTranspose, MakeRefString16(swapped, 2),
                              IsCancelableForCommand(kInputTypeInsertTranspose),
                              &ranges) != kDispatchNotCanceled) {
    return;
  }
  // The listener may have replaced the document or changed the text.
  if (document() != started_in) return;
  // Range and text are worked out afresh, since the listener may have moved the caret or edited
  // the characters.
  UpdateStyleAndLayout();
  range = RangeForTranspose(*frame_);
  if (range.start.IsNull()) return;
  text = PlainTextOfRange(range, RangeTextWalkerFlags());
  if (text.Length() != 2) return;
  // Built from the text as it is now; `swapped` was what the page was told and may be out of date.
  const char16_t again[2] = {text[1], text[0]};
  SelectionEndpoints endpoints;
  endpoints.base = range.start;
  endpoints.extent = range.end;
  DisplaySelection wanted = DisplaySelection::FromEndpoints(endpoints);
  // ReplaceSelectionByText works on the selection, so the two characters have to be selected
  // first. Ending the typing run keeps the swap out of the open typing entry.
  if (!DisplaySelection::Equals(wanted, selection()->DisplaySelectionAfterUpdate())) {
    selection()->SetSelection(wanted.ToEndpoints(),
                              SelectionOptions::ClearTypingStyle | SelectionOptions::EndTypingRun,
                              0, kCharacterGranularity);
  }
  ReplaceSelectionByText(MakeRefString16(again, 2), false, false, kInputTypeInsertTranspose);
}

// The rectangle of the part of `range` on its first line, in document coordinates. It is empty
// when either end has no caret box.
gfx2d::IntRect FrameEditor::FirstRectOfRange(const PositionRange& range) {
  UpdateStyleAndLayout();
  const DisplayPosition start = MakeDisplayPosition({range.start, Affinity::kDownstream});
  const gfx2d::IntRect start_rect = CaretBoundsInDocument(start);
  if (start_rect.IsEmpty()) return {};
  const gfx2d::IntRect end_rect =
      CaretBoundsInDocument(MakeDisplayPosition({range.end, Affinity::kDownstream}));
  if (end_rect.IsEmpty()) return {};
  // Equal tops mean one line. Carets at x 10 and 60 with heights 16 and 20 give x 10, width 50 and
  // height 20. In right-to-left text the end may lie left of the start, which min and abs allow
  // for.
  if (start_rect.y == end_rect.y) {
    return {std::min(start_rect.x, end_rect.x), start_rect.y, std::abs(end_rect.x - start_rect.x),
            std::max(start_rect.height, end_rect.height)};
  }
  // The range wraps: its first line reaches as far as the last caret place on that line.
  // Note: the walk is bounded, so a line of more places than that ends at the last one seen.
  constexpr int32_t kMostPlacesOnALine = 100000;
  int64_t line_end = start_rect.right();
  DisplayPosition place = start;
  for (int32_t i = 0; i < kMostPlacesOnALine; ++i) {
    place = NextCaretPlace(place, BoundaryCrossing::StopAfter);
    if (place.IsNull()) break;
    // Where the line wraps, the place's upstream caret stands at the end of the first line.
    const gfx2d::IntRect upstream =
        CaretBoundsInDocument(MakeDisplayPosition({place.position(), Affinity::kUpstream}));
    if (!upstream.IsEmpty() && upstream.y == start_rect.y) {
      line_end = std::max(line_end, upstream.right());
    }
    const gfx2d::IntRect rect = CaretBoundsInDocument(place);
    // Tested after the upstream caret above, so that the place where the line wraps still counts
    // toward the first line before the walk stops.
    if (rect.IsEmpty() || rect.y != start_rect.y) break;
    line_end = std::max(line_end, rect.right());
  }
  // With the start caret at x 30 and the furthest caret edge on the line at 201, the width is 171.
  // The end of the range does not matter here, as it lies on another line.
  return {start_rect.x, start_rect.y, static_cast<int32_t>(line_end - start_rect.x),
          start_rect.height};
}

// --- Typing style, style application and writing direction

void FrameEditor::SetTypingStyleFrom(const PropertySet* set, int32_t input_type) {
  // An empty set removes the typing style instead of leaving the old one in force.
  if (set == nullptr || set->size() == 0) {
    typing_style_ = nullptr;
    return;
  }
  if (typing_style_ != nullptr) {
    // Adds to the style already waiting: bold and then italic at the same caret leaves both, and a
    // property set twice takes the later value.
    typing_style_->OverrideWithProperties(*set);
  } else {
    typing_style_ = EditStyle::FromPropertySet(set);
    HeapWriteBarrier(this, typing_style_);
  }
  UpdateStyleAndLayout();
  // The typing style keeps only what the text at the selection's start does not already show;
  // the writing direction stays, since an embedding is not shown by the text around it.
  if (SelectionOwner* owner = selection()) {
    const DisplaySelection shown = owner->DisplaySelectionAfterUpdate();
    if (!shown.IsNone()) {
      // A range is judged by the text after its start, which is the selected text. A caret follows
      // its own affinity, which decides the side it belongs to at a line wrap.
      const Affinity affinity =
          shown.IsRange() || shown.affinity() == 1 ? Affinity::kDownstream : Affinity::kUpstream;
      typing_style_->PrepareForPosition(MakeDisplayPosition({shown.start(), affinity}), 0);
    }
  }
  // Block properties cannot wait for typed text, so they are taken out and applied to the
  // paragraph at once. The emptiness test comes after this, because the extraction may leave
  // nothing for the typing style.
  EditStyle* block = typing_style_->ExtractBlockProperties();
  if (typing_style_->IsEmpty()) typing_style_ = nullptr;
  if (block->IsEmpty()) return;
  // Only block-level properties are left, so the inline application styles just the paragraph.
  RunEdit(CreateApplyStyleCommand(document(), block, input_type, 0));
}

void FrameEditor::ApplyStyle(const PropertySet* set, int32_t input_type) {
  SelectionOwner* owner = selection();
  if (owner == nullptr) return;
  const DisplaySelection shown = owner->DisplaySelectionAfterUpdate();
  // At a caret there is no text to style yet, so the style waits for the next typing. A null set
  // clears that waiting style, but does nothing to a range.
  if (shown.IsCaret()) {
    SetTypingStyleFrom(set, input_type);
    return;
  }
  if (!shown.IsRange() || set == nullptr) return;
  RunEdit(CreateApplyStyleCommand(document(), EditStyle::FromPropertySet(set), input_type, 0));
}

void FrameEditor::StyleParagraphs(const PropertySet* set, int32_t input_type) {
  SelectionOwner* owner = selection();
  if (owner == nullptr || set == nullptr) return;
  const DisplaySelection shown = owner->DisplaySelectionAfterUpdate();
  if (shown.IsNone()) return;
  // Level 1, where ApplyStyle passes 0, styles whole paragraphs, which is why a caret is enough
  // here.
  RunEdit(CreateApplyStyleCommand(document(), EditStyle::FromPropertySet(set), input_type, 1));
}

bool FrameEditor::SelectionStartCarriesStyle(int32_t id, const RefString& value) {
  EditStyle* wanted = EditStyle::FromProperty(id, value);
  SelectionOwner* owner = selection();
  if (owner == nullptr) return false;
  const DisplaySelection shown = owner->DisplaySelectionAfterUpdate();
  EditStyle* at_start =
      EditStyle::FromSelectionStart(shown, id == kPropertyBackgroundColor, wanted->properties());
  // Anything but 0 counts, so a partial match also answers true.
  return wanted->TriStateAgainstStyle(at_start) != 0;
}

int32_t FrameEditor::SelectionCarriesStyle(int32_t id, const RefString& value) {
  EditStyle* wanted = EditStyle::FromProperty(id, value);
  SelectionOwner* owner = selection();
  if (owner == nullptr) return 0;
  // Looks at the whole selection, not just its start, and returns the three-way answer itself;
  // without a selection owner the answer is 0.
  return wanted->TriStateOfSelection(owner->DisplaySelectionAfterUpdate());
}

void FrameEditor::SetParagraphWritingDirection(int32_t direction) {
  const char* keyword = direction == kWritingDirectionLeftToRight   ? "ltr"
                        : direction == kWritingDirectionRightToLeft ? "rtl"
                                                                    : "inherit";
  Document* current = document();
  if (current == nullptr) return;
  Element* focused = current->focused_element();
  // A text control's direction is set through its dir attribute. Its inner text is not styled, and
  // no entry is added to the undo history here.
  if (focused != nullptr && focused->IsTextControl()) {
    // The attribute path has no value to write for the natural direction, so the control stays as
    // it is. In other content that direction becomes "inherit".
    if (direction == kWritingDirectionNatural) return;
    BindingErrorState errors;
    focused->SetAttributeByName(Name("dir"), Name(keyword), &errors);
    Event* event = Event::CreateWithCurrentTime(InternedString("input").string(), true, false);
    event->SetTrusted();
    // No edit command runs on this path, so AfterEditApplied sends no input event, and it is sent
    // by hand.
    DispatchEventOrQueue(focused, EventDispatchRecord::Create(event));
    return;
  }
  MutablePropertySet* set = MutablePropertySet::Create(1);
  set->ParseAndSetProperty(kPropertyDirection, Name(keyword), false, nullptr);
  // The set stays empty if the value does not parse. Content that is not rich cannot hold
  // paragraph styles, so it is left alone.
  if (set->size() != 0 && CanEditRichly()) {
    StyleParagraphs(set, kInputTypeFormatSetBlockTextDirection);
  }
}

// --- The command factories

StylingEdit* CreateApplyStyleCommand(Document* document, EditStyle* style, int32_t input_type,
                                     int32_t level) {
  return StylingEdit::CreateForSelection(document, style, input_type, level);
}

RangeDeletionEdit* CreateDeleteSelectionCommand(Document* document, bool smart, bool merge_blocks,
                                                bool expand_for_special_elements,
                                                bool sanitize_markup, int32_t input_type,
                                                const Position& reference) {
  RangeDeletionOptions options;
  options.smart_delete = smart;
  options.merge_blocks = merge_blocks;
  options.expand_for_special_elements = expand_for_special_elements;
  options.sanitize_markup = sanitize_markup;
  return RangeDeletionEdit::Create(document, options, input_type, reference);
}

// --- The source

namespace {

// The static_cast in FrameEditor::Of relies on the editors a frame holds coming from this source,
// which creates FrameEditor objects and nothing else.
class EditorsSource final : public FrameEditorSource {
 public:
  FrameEditing* CreateEditor(InProcessFrame& frame) override {
    return MakeGarbageCollected<FrameEditor>(&frame);
  }
};

SpellChecker* SpellCheckerOfFrame(InProcessFrame& frame) {
  FrameEditor* editor = FrameEditor::Of(frame);
  return editor != nullptr ? editor->spell_checker() : nullptr;
}

// The text controls' notices go to the spell checker of the frame that shows their document.
editing_hooks::SpellCheckController* SpellCheckControllerOfDocument(Document& document) {
  InProcessFrame* frame = document.frame();
  // A document the frame no longer shows gets no controller, so its notices do not reach the
  // checker of the document that replaced it.
  if (frame == nullptr || frame->document() != &document) return nullptr;
  return SpellCheckerOfFrame(*frame);
}

// Replacing a misspelling: the page hears of it first and may refuse.
class EditorSpellingHooks final : public SpellCheckEditHooks {
 public:
  bool DispatchReplacementBeforeInput(InProcessFrame& frame, const RefString& text) override {
    Document* document = frame.document();
    Node* target = document != nullptr ? document->KeyboardEventTarget() : nullptr;
    // True means that the page refused the replacement. With the events switched off or no target
    // there is nobody to ask, so the answer is false.
    if (!BeforeInputEventsEnabled() || target == nullptr) return false;
    std::vector<StaticRange*> ranges = InputEventTargetRanges(target);
    return FireBeforeInputWithData(target, kInputTypeInsertReplacementText, text,
                                   /*cancelable=*/true,
                                   ranges.empty() ? nullptr : &ranges) != kDispatchNotCanceled;
  }
  void ReplaceSelectionWithText(InProcessFrame& frame, const RefString& text) override {
    if (FrameEditor* editor = FrameEditor::Of(frame)) {
      // This replaces whatever is selected, so the misspelled word must be the selection by the
      // time it is called.
      editor->ReplaceSelectionByText(text, /*select_replacement=*/false, /*smart_replace=*/false,
                                     kInputTypeInsertReplacementText);
    }
  }
};

}  // namespace

void InstallFrameEditors() {
  // The hooks keep plain pointers to these two objects, so they are static and outlive the call.
  // Installing again hands out the same objects.
  static EditorsSource source;
  static EditorSpellingHooks spelling_hooks;
  FrameEditorSource::Install(&source);
  SetSpellCheckerLookup(&SpellCheckerOfFrame);
  SetSpellCheckEditHooks(&spelling_hooks);
  SetTextControlSpellCheckControllerLookup(&SpellCheckControllerOfDocument);
}

void UninstallFrameEditors() {
  // Clears the four hooks that InstallFrameEditors sets. Editors already created for frames are
  // not touched.
  FrameEditorSource::Install(nullptr);
  SetSpellCheckerLookup(nullptr);
  SetSpellCheckEditHooks(nullptr);
  SetTextControlSpellCheckControllerLookup(nullptr);
}

}  // namespace engine
