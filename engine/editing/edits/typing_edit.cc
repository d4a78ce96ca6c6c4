/*
 * Turns key presses into edits. The static entry points either continue the document's open typing
 * edit or create a new one and apply it, which leads to DoApply. Both ways run the same step
 * methods, which work on ending_selection(), so an open edit must first be given the current
 * selection. The steps apply child edits or change the tree directly, then call RecordTyping to
 * store what was done last and tell the frame's editor. An abort flag handed down through the
 * steps stops the remaining work once it is set.
 */
#include "engine/editing/edits/typing_edit.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/applied_edit_editor.h"
#include "engine/editing/edits/line_break_insert_edit.h"
#include "engine/editing/edits/paragraph_separator_edit.h"
#include "engine/editing/edits/quote_break_edit.h"
#include "engine/editing/edits/range_deletion_edit.h"
#include "engine/editing/edits/text_insertion.h"
#include "engine/editing/edits/typing_insert_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/editable_place_searches.h"
#include "engine/editing/iterators/grapheme_state_machines.h"
#include "engine/editing/iterators/structure_display_queries.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/selection/frame_editor_link.h"
#include "engine/editing/selection/selection_mover.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/events/input_event.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// Granularities that have a rule of their own here. A bare 0 elsewhere is the plain key press, the
// one granularity with which the deletion keys can join an open edit.
constexpr int32_t kWordUnit = 1;
constexpr int32_t kLineBoundaryUnit = 6;
constexpr int32_t kParagraphBoundaryUnit = 7;

// Names are interned: they live for the process.
RefString SpanName() { return InternedString("span").string(); }
RefString StyleName() { return InternedString("style").string(); }
RefString BreakName() { return InternedString("br").string(); }

// A null node gives null, so the result of a child or sibling lookup can be passed in directly.
Text* AsText(Node* node) {
  return node != nullptr && node->IsTextNode() ? static_cast<Text*>(node) : nullptr;
}

bool SameSelection(const DisplaySelection& a, const DisplaySelection& b) {
  return DisplaySelection::Equals(a, b);
}

// Compares the positions only: two places that differ just in affinity count as the same.
bool SamePlace(const DisplayPosition& a, const DisplayPosition& b) {
  return Position::Equals(a.position(), b.position());
}

DisplayPosition PlaceOf(const Position& position, Affinity affinity = Affinity::kDownstream) {
  return MakeDisplayPosition({position, affinity});
}

Affinity AffinityOf(int32_t value) {
  return value == 0 ? Affinity::kUpstream : Affinity::kDownstream;
}

// Null when there is no document or it has lost its frame. The entry points use this as a
// precondition and again after script has run, to notice that the frame has changed.
SelectionOwner* OwnerOf(Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  return frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
}

void UpdateStyleAndLayout(Document* document) {
  if (document == nullptr) return;
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
}

// The caller must keep from + length within the text, as nothing is checked here. From "ab\ncd",
// from 3 and length 2 give "cd".
RefString SubText(const RefString& text, uint32_t from, uint32_t length) {
  std::u16string units;
  units.reserve(length);
  for (uint32_t i = from; i < from + length; ++i) units.push_back(text[i]);
  return MakeRefString16(units.data(), length);
}

// The nearest table cell around `node`, searched through editable ancestors up to `root` (all
// ancestors without one).
Node* EnclosingCellUpTo(Node* node, Node* root) {
  for (Node* current = node; current != nullptr; current = current->parentNode()) {
    // The order of the tests matters. A cell that is not editable ends the search instead of being
    // returned, while `root` is exempt from the editable test and is itself returned when it is a
    // cell.
    if (root != nullptr && !current->IsEditableByStyle() && current != root) return nullptr;
    if (IsTableCell(current)) return current;
    if (current == root) return nullptr;
  }
  return nullptr;
}

// A node counts as inside itself. A null node or a null root gives false.
bool IsInside(Node* node, Node* root) {
  for (Node* current = node; current != nullptr; current = current->parentNode()) {
    if (current == root) return true;
  }
  return false;
}

// The display position before `v` kept inside `h`, its highest editable root.
DisplayPosition PreviousPlaceWithinRoot(const DisplayPosition& v, Node* h) {
  DisplayPosition p = PreviousCaretPlace(v, BoundaryCrossing::SkipOver);
  // An unchanged place means there was nowhere to go. It is turned into null, so DeleteBackward
  // has a single sign for nothing editable before the caret.
  if (p.IsNull() || SamePlace(p, v)) return DisplayPosition();
  if (h == nullptr) return p;
  if (!IsInside(p.position().AnchorNode(), h)) return DisplayPosition();
  // The place found can lie within `h` and still have another highest editable root, for instance
  // an editable island inside non-editable content. The search then falls back to the last place
  // before it that belongs to `h`.
  if (OutermostEditableRoot(p.position()) == h) return p;
  const Position last = LastEditablePlaceBeforeInRoot(p.position(), h);
  return last.IsNull() ? DisplayPosition() : PlaceOf(last);
}

}  // namespace

// --- Construction and the factories

TypingEdit::TypingEdit(Document* document, int32_t kind, const RefString& text, uint32_t options,
                       int32_t granularity, int32_t final_argument)
    : CompoundEdit(document),
      kind_(kind),
      text_(text),
      select_inserted_text_((options & kSelectInsertedTextOption) != 0),
      smart_delete_((options & kSmartDeleteOption) != 0),
      granularity_(granularity),
      insertion_mode_(final_argument),
      kill_ring_((options & kKillRingOption) != 0),
      preserves_typing_style_(kind == kDeleteSelectionKind || kind == kDeleteBackwardKind ||
                              kind == kForwardDeleteKind || kind == kInsertLineBreakKind ||
                              kind == kInsertParagraphSeparatorKind),
      first_marker_flag_((options & kFirstMarkerOption) != 0),
      second_marker_flag_((options & kSecondMarkerOption) != 0) {}

// The insertion mode is fixed at 0 here. Text that needs another mode comes through
// CreateInsertText, which in turn fixes the granularity at 0.
TypingEdit* TypingEdit::Create(Document* document, int32_t kind, const RefString& text,
                               uint32_t options, int32_t granularity) {
  return MakeGarbageCollected<TypingEdit>(document, kind, text, options, granularity, 0);
}

TypingEdit* TypingEdit::CreateInsertText(Document* document, const RefString& text,
                                         uint32_t options, int32_t insertion_mode) {
  return MakeGarbageCollected<TypingEdit>(document, kInsertTextKind, text, options, 0,
                                          insertion_mode);
}

TypingEdit* TypingEdit::OpenTypingEditOf(Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  AppliedEditEditor* editor = frame != nullptr ? AppliedEditEditorOf(*frame) : nullptr;
  CompoundEdit* last = editor != nullptr ? editor->LastEdit() : nullptr;
  // Only the very last edit can be continued. An edit of another type, a typing edit of another
  // document or a closed one all make the next key start afresh. The type test also has to come
  // before the cast below.
  if (last == nullptr || !last->IsTypingEdit() || last->document() != document) return nullptr;
  auto* typing = static_cast<TypingEdit*>(last);
  return typing->open_ ? typing : nullptr;
}

// The edit remains the editor's last edit and only its flag changes: OpenTypingEditOf then returns
// null and the next key creates a new edit.
void TypingEdit::CloseOpenTyping(AppliedEditEditor* editor) {
  CompoundEdit* last = editor != nullptr ? editor->LastEdit() : nullptr;
  if (last != nullptr && last->IsTypingEdit()) static_cast<TypingEdit*>(last)->open_ = false;
}

void TypingEdit::AdoptFrameSelection() {
  SelectionOwner* owner = OwnerOf(document());
  if (owner == nullptr) return;
  const DisplaySelection shown = owner->DisplaySelectionAfterUpdate();
  // The caret may have moved since the edit's last step, and then both selections are replaced. If
  // it has not moved, the starting selection must stay as it is, because the deletion steps
  // compare with it to widen what undo selects.
  if (SameSelection(shown, ending_selection())) return;
  SetStartingSelection(shown);
  SetEndingSelection(shown);
}

// --- Entry points

void TypingEdit::DeleteSelection(Document* document, uint32_t options) {
  SelectionOwner* owner = OwnerOf(document);
  if (owner == nullptr) return;
  UpdateStyleAndLayout(document);
  // With a caret there is nothing to delete, and returning here keeps an edit without effect from
  // being created.
  if (!owner->DisplaySelectionAfterUpdate().IsRange()) return;
  if (TypingEdit* open = OpenTypingEditOf(document)) {
    open->AdoptFrameSelection();
    open->second_marker_flag_ = (options & kSecondMarkerOption) != 0;
    EditAbortFlag abort = 0;
    TypingRunKeptScope keep_run;
    // The step is called directly and not through Apply, so its deletion becomes one more child of
    // the open edit.
    open->DeleteSelectionStep((options & kSmartDeleteOption) != 0, &abort);
    return;
  }
  (void)Create(document, kDeleteSelectionKind, RefString(), options, 0)->Apply();
}

void TypingEdit::DeleteKeyPressed(Document* document, uint32_t options, int32_t granularity) {
  if (document == nullptr || document->frame() == nullptr) return;
  TypingEdit* open = OpenTypingEditOf(document);
  // A press joins only if the step recorded last was also a backward delete. After typing "abc",
  // the first Backspace therefore creates a new edit, and a second one can join that edit. Larger
  // units always get an edit of their own.
  if (granularity == 0 && open != nullptr && open->kind_ == kDeleteBackwardKind) {
    open->AdoptFrameSelection();
    open->second_marker_flag_ = (options & kSecondMarkerOption) != 0;
    EditAbortFlag abort = 0;
    TypingRunKeptScope keep_run;
    open->DeleteBackward(0, (options & kKillRingOption) != 0, &abort);
    return;
  }
  (void)Create(document, kDeleteBackwardKind, RefString(), options, granularity)->Apply();
}

void TypingEdit::ForwardDeleteKeyPressed(Document* document, EditAbortFlag* abort, uint32_t options,
                                         int32_t granularity) {
  if (document == nullptr || document->frame() == nullptr) return;
  TypingEdit* open = OpenTypingEditOf(document);
  // Unlike Backspace, a forward delete joins the open edit whatever kind its last step had, typed
  // text included.
  if (granularity == 0 && open != nullptr) {
    open->AdoptFrameSelection();
    open->second_marker_flag_ = (options & kSecondMarkerOption) != 0;
    TypingRunKeptScope keep_run;
    open->ForwardDelete(0, (options & kKillRingOption) != 0, abort);
    return;
  }
  // A new edit reports failure through Apply's result, which is turned into the flag so that
  // callers look in one place. The flag is not cleared on success, so it must be zero when passed
  // in.
  if (!Create(document, kForwardDeleteKind, RefString(), options, granularity)->Apply()) {
    *abort = 1;
  }
}

// Shared body of the three line-breaking entry points. `step` must be the method DoApply runs for
// `kind`: an open edit calls it directly, while a new edit gets to it through DoApply.
bool TypingEdit::BreakLineOfOpenOrNew(Document* document, int32_t kind,
                                      void (TypingEdit::*step)(EditAbortFlag*),
                                      bool clears_first_marker) {
  if (document == nullptr || document->frame() == nullptr) return false;
  if (TypingEdit* open = OpenTypingEditOf(document)) {
    open->AdoptFrameSelection();
    if (clears_first_marker) open->first_marker_flag_ = false;
    EditAbortFlag abort = 0;
    {
      // The inner block makes both scopes end before the function reports back to its caller.
      DeferredEventScope hold_events;
      TypingRunKeptScope keep_run;
      (open->*step)(&abort);
    }
    // True means not aborted, which is less than a break having gone in: a step that returns early
    // because the root refuses newlines leaves the flag at zero.
    return abort == 0;
  }
  return Create(document, kind, RefString(), 0, 0)->Apply();
}

bool TypingEdit::InsertLineBreak(Document* document) {
  return BreakLineOfOpenOrNew(document, kInsertLineBreakKind, &TypingEdit::AddLineBreak, true);
}

bool TypingEdit::InsertParagraphSeparator(Document* document) {
  return BreakLineOfOpenOrNew(document, kInsertParagraphSeparatorKind,
                              &TypingEdit::AddParagraphSeparator, true);
}

bool TypingEdit::InsertParagraphSeparatorInQuotedContent(Document* document) {
  return BreakLineOfOpenOrNew(document, kInsertParagraphSeparatorInQuotedContentKind,
                              &TypingEdit::BreakQuotedContent, false);
}

void TypingEdit::InsertText(Document* document, const RefString& text, uint32_t options,
                            int32_t insertion_mode, bool select_by_offsets) {
  SelectionOwner* owner = OwnerOf(document);
  if (owner == nullptr) return;
  // FIXME: the frame's spell checker updates the markers of the words around the edit here
  // (told whether the text starts with white space) once frames have one.
  InsertTextAtSelection(document, text, owner->endpoints(), options, insertion_mode,
                        select_by_offsets, kInputTypeInsertText);
}

// Inserts at `endpoints`, which need not be the frame's own selection. Two events can run script
// before anything is changed, and each is followed by a check that the document still belongs to
// the frame the method began with. The text then goes to the open edit or to a new one.
void TypingEdit::InsertTextAtSelection(Document* document, const RefString& text,
                                       const SelectionEndpoints& endpoints, uint32_t options,
                                       int32_t insertion_mode, bool select_by_offsets,
                                       int32_t input_kind) {
  SelectionOwner* owner = OwnerOf(document);
  if (owner == nullptr) return;
  InProcessFrame* frame = document->frame();
  UpdateStyleAndLayout(document);
  // Read before the text is put in, to tell later whether it goes somewhere other than the shown
  // selection and, if so, to put that selection back.
  const DisplaySelection current = owner->DisplaySelectionAfterUpdate();
  const DisplaySelection selection = DisplaySelection::FromEndpoints(endpoints);
  // The editing root sees the text first (a listener may shorten or empty it).
  RefString inserted = text;
  // Mode 1 inserts the text as given, without asking the root.
  if (insertion_mode != 1) {
    inserted = DispatchTextInsertionEvent(text, selection);
    // A listener may have navigated the frame away.
    if (document->frame() != frame || OwnerOf(document) != owner) return;
  }
  // Committed composed text asks the focused element with an input event first.
  if (insertion_mode == 2 && !ComposedInputAnnouncedScope::Active()) {
    Element* focused = document->focused_element();
    // Without a focused element there is nothing to ask, and the composed text is dropped.
    if (focused == nullptr) return;
    InputEvent* event = InputEvent::CreateBeforeInputWithData(
        kInputTypeInsertCompositionText, inserted, /*cancelable=*/1, /*is_composing=*/0, nullptr);
    event->SetTrusted();
    // A listener that cancels the event keeps the text out. Nothing has been changed up to this
    // point, so returning leaves no half-finished edit.
    if (focused->DispatchTrustedEvent(event) != kDispatchNotCanceled) return;
    if (document->frame() != frame) return;
  }
  // A caret with no text changes nothing. A range with no text goes on, because inserting nothing
  // over a range deletes it.
  if (selection.IsCaret() && inserted.IsEmpty()) return;
  UpdateStyleAndLayout(document);
  // Measured after the listeners have run, as they may have changed the tree, and before the
  // insertion, because SelectInsertedText counts from the old start.
  const SelectionTextOffsets offsets = SelectionTextOffsetsInRoot(*frame);
  if (offsets.IsNone()) return;
  // More typing on the open edit.
  if (TypingEdit* open = OpenTypingEditOf(document)) {
    if (!SameSelection(open->ending_selection(), selection)) {
      open->SetStartingSelection(selection);
      open->SetEndingSelection(selection);
    }
    // The open edit still carries the settings of the previous insertion. Each of them is replaced
    // here, or the last key's mode, markers and input kind would be applied to this text.
    open->insertion_mode_ = insertion_mode;
    open->text_start_offset_ = static_cast<int32_t>(offsets.start);
    open->text_end_offset_ = static_cast<int32_t>(offsets.end);
    open->first_marker_flag_ = (options & kFirstMarkerOption) != 0;
    open->second_marker_flag_ = (options & kSecondMarkerOption) != 0;
    open->select_by_offsets_ = select_by_offsets;
    open->explicit_input_kind_ = input_kind;
    DeferredEventScope hold_events;
    TypingRunKeptScope keep_run;
    EditAbortFlag abort = 0;
    open->InsertTextSplitting(inserted, (options & kSelectInsertedTextOption) != 0, &abort);
    return;
  }
  // A new edit.
  TypingEdit* edit = CreateInsertText(document, inserted, options, insertion_mode);
  // When the target differs from the shown selection, the new edit must be told where to work, and
  // the shown selection is restored once it has been applied.
  const bool elsewhere = !SameSelection(selection, current);
  if (elsewhere) {
    edit->SetStartingSelection(selection);
    edit->SetEndingSelection(selection);
  }
  edit->select_by_offsets_ = select_by_offsets;
  edit->explicit_input_kind_ = input_kind;
  edit->text_start_offset_ = static_cast<int32_t>(offsets.start);
  edit->text_end_offset_ = static_cast<int32_t>(offsets.end);
  (void)edit->Apply();
  // The owner is compared again because applying the edit may have cost the document its frame,
  // and then there is no selection left to restore.
  if (elsewhere && OwnerOf(document) == owner) {
    edit->SetEndingSelection(current);
    owner->SetSelection(current.ToEndpoints(), 0, 0, 0);
  }
}

// --- The first application and the steps

void TypingEdit::DoApply(EditAbortFlag* abort) {
  TypingRunKeptScope keep_run;
  const DisplaySelection& ending = ending_selection();
  if (ending.IsNone()) return;
  Node* start = ending.start().AnchorNode();
  Node* end = ending.end().AnchorNode();
  // The tree may have changed between creating and applying the edit. With an anchor out of the
  // document there is no place to edit, so the edit ends without doing anything.
  if ((start != nullptr && !start->IsConnected()) || (end != nullptr && !end->IsConnected())) {
    return;
  }
  // Must be noted before the switch, since the first step adds children and may record another
  // kind. DeleteBackward reads it to decide whether the starting selection may be replaced.
  if (kind_ == kDeleteBackwardKind && child_count() == 0) opened_by_backward_delete_ = true;
  switch (kind_) {
    case kDeleteSelectionKind:
      DeleteSelectionStep(smart_delete_, abort);
      break;
    case kDeleteBackwardKind:
      DeleteBackward(granularity_, kill_ring_, abort);
      break;
    case kForwardDeleteKind:
      ForwardDelete(granularity_, kill_ring_, abort);
      break;
    case kInsertTextKind:
      InsertTextSplitting(text_, select_inserted_text_, abort);
      break;
    case kInsertLineBreakKind:
      AddLineBreak(abort);
      break;
    case kInsertParagraphSeparatorKind:
      AddParagraphSeparator(abort);
      break;
    case kInsertParagraphSeparatorInQuotedContentKind:
      BreakQuotedContent(abort);
      break;
    default:
      break;
  }
}

// Closes a completed step. The stored kind decides whether the next Backspace can join and what
// InputKind answers, so the fields are set before DidApply hands the edit to the editor. Without a
// frame the fields are still updated, but nobody is told.
void TypingEdit::RecordTyping(int32_t kind, bool preserves_typing_style) {
  preserves_typing_style_ = preserves_typing_style;
  kind_ = kind;
  // An input kind given with inserted text describes that text only: a deletion joining the
  // edit reports its own kind.
  if (kind != kInsertTextKind) explicit_input_kind_ = override_input_kind_;
  InProcessFrame* frame = document() != nullptr ? document()->frame() : nullptr;
  if (frame == nullptr) return;
  if (AppliedEditEditor* editor = AppliedEditEditorOf(*frame)) editor->DidApply(this);
}

void TypingEdit::DeleteSelectionStep(bool smart_delete, EditAbortFlag* abort) {
  if (!ending_selection().IsRange()) return;
  RangeDeletionOptions options;
  options.smart_delete = smart_delete;
  options.merge_blocks = true;
  options.expand_for_special_elements = true;
  options.prune_wrappers = true;
  ApplyChild(RangeDeletionEdit::Create(document(), options, kInputTypeNone, Position()), abort);
  // An aborted child leaves the step unrecorded, so the kind stored before still stands. The other
  // steps follow the same rule.
  if (*abort != 0) return;
  RecordTyping(kDeleteSelectionKind, true);
}

void TypingEdit::AddLineBreak(EditAbortFlag* abort) {
  // Asking dispatches an event and so runs script. A refusal returns without recording anything
  // and without setting the flag.
  if (!RootAcceptsFixedText(ending_selection())) return;
  // Content that is not richly editable takes another way in, and that method records the typing
  // itself.
  if (!SelectionStartIsRichlyEditable(ending_selection())) {
    InsertPlainTextLineBreak(abort);
    return;
  }
  ApplyChild(InsertLineBreakEdit::Create(document()), abort);
  if (*abort != 0) return;
  RecordTyping(kInsertLineBreakKind, true);
}

// Also called for each newline in inserted text and for quoted content inside a table. A refusing
// root only skips the break: since the flag stays zero, "a\nb" then goes in as "ab".
void TypingEdit::AddParagraphSeparator(EditAbortFlag* abort) {
  if (!RootAcceptsFixedText(ending_selection())) return;
  ApplyChild(InsertParagraphSeparatorEdit::Create(document(), false, false), abort);
  if (*abort != 0) return;
  RecordTyping(kInsertParagraphSeparatorKind, true);
}

void TypingEdit::BreakQuotedContent(EditAbortFlag* abort) {
  const Position start = ending_selection().start();
  Node* n = start.ContainerNode();
  // The highest editable root above n: the editing root, then ancestors while editable,
  // stopping at the body and at the tree-scope root.
  Node* r = EditingRootOfPosition(start);
  if (r != nullptr) {
    for (Node* up = r; up != nullptr && !IsBodyTagElement(up);) {
      Node* parent = up->parentNode();
      if (parent == nullptr || !parent->IsEditableByStyle() || parent->IsDocumentNode()) break;
      r = parent;
      up = parent;
    }
  }
  // Looks for a table between the caret and `r`. Only editable ancestors are tested and the walk
  // ends at `r`, so a table around the whole editable area does not count. Without an editing
  // root, each ancestor in the tree scope is tested.
  for (Node* node = n; node != nullptr; node = node->parentNode()) {
    if (node->IsShadowRoot() || node->IsDocumentNode()) break;
    if (r == nullptr || node->IsEditableByStyle()) {
      // A table is never split: a normal paragraph separator goes in instead.
      if (IsTableStructure(node)) {
        // This call records its own kind, so nothing more is recorded here.
        AddParagraphSeparator(abort);
        return;
      }
    }
    if (node == r) break;
  }
  ApplyChild(BreakQuotedContentEdit::Create(document()), abort);
  if (*abort != 0) return;
  // Passing false means the typing style is not kept after this break, unlike after the two other
  // kinds of break.
  RecordTyping(kInsertParagraphSeparatorInQuotedContentKind, false);
}

void TypingEdit::InsertTextSplitting(const RefString& text, bool select, EditAbortFlag* abort) {
  // Keeps the whole text, newlines included, for TextForInputEvent, although it goes in piece by
  // piece.
  text_ = text;
  // Empty text still has work to do when a range is selected, which InsertTextRun passes on to be
  // deleted.
  if (text.IsEmpty()) {
    InsertTextRun(text, select, abort);
    return;
  }
  const uint32_t length = text.Length();
  // Start of the run not yet inserted. With "ab\n\ncd", the newline at 2 puts in "ab" and a
  // separator and moves this to 3. The newline at 3 finds no run and adds only a separator, moving
  // it to 4. The remaining "cd" goes in after the loop.
  uint32_t b = 0;
  for (uint32_t c = 0; c < length; ++c) {
    if (text[c] != u'\n') continue;
    if (b < c) {
      // A run before a newline is never left selected, as the separator that follows would then
      // act on a selected range instead of a caret.
      InsertTextRun(SubText(text, b, c - b), false, abort);
      if (*abort != 0) return;
      SelectInsertedText(static_cast<int32_t>(c - b));
    }
    AddParagraphSeparator(abort);
    if (*abort != 0) return;
    b = c + 1;
  }
  // Still zero means there was no newline, because even one at index 0 moves this to 1. The text
  // can then go in uncut. A text that ends in a newline leaves this equal to the length, and
  // neither branch runs.
  if (b == 0) {
    InsertTextRun(text, select, abort);
    if (*abort != 0) return;
    SelectInsertedText(static_cast<int32_t>(length));
  } else if (b < length) {
    InsertTextRun(SubText(text, b, length - b), select, abort);
    if (*abort != 0) return;
    SelectInsertedText(static_cast<int32_t>(length - b));
  }
}

void TypingEdit::InsertTextRun(const RefString& text, bool select, EditAbortFlag* abort) {
  // FIXME: styled typing and typing over a range take the insert-text edit too once the styling
  // edit applies the typing style it is given; until then they go in as a text of their own, in a
  // span of the editor's typing style as it was prepared for the caret (without what the text
  // there already shows, block-level properties already on the paragraph).
  SelectionOwner* owner = OwnerOf(document());
  EditStyle* typing = owner != nullptr ? owner->editor().TypingStyle() : nullptr;
  if (ending_selection().IsRange() || (typing != nullptr && !typing->IsEmpty())) {
    // False covers both an abort and a case where nothing was inserted, and in neither is typing
    // recorded.
    if (InsertStyledRun(text, select, abort)) RecordTyping(kInsertTextKind, false);
    return;
  }
  // FIXME: a selection by offsets takes the insertion variant that keeps the composed text's
  // markers once composed text keeps markers of its own; the plain insertion stands for it.
  CompoundEdit* child = InsertTextEdit::Create(document(), text, select, insertion_mode_ != 0);
  ApplyChild(child, abort);
  if (*abort != 0) return;
  RecordTyping(kInsertTextKind, false);
}

// Puts `text` at the ending selection after removing a selected range. It types into an existing
// text node where the style allows, otherwise adds a new one, in a span if there is a typing
// style. True means the tree was changed as asked, including the case where a range was only
// removed.
bool TypingEdit::InsertStyledRun(const RefString& text, bool select, EditAbortFlag* abort) {
  SelectionOwner* owner = OwnerOf(document());
  // A function and not a value, because the style is read again after the deletion. No typing
  // style and an empty one both give an empty string, and then no span is built.
  auto typing_style_text = [owner]() {
    EditStyle* typing = owner != nullptr ? owner->editor().TypingStyle() : nullptr;
    return typing != nullptr && !typing->IsEmpty() ? typing->AsText() : RefString();
  };
  RefString style_text = typing_style_text();
  if (ending_selection().IsRange()) {
    // The class name is needed: TypingEdit has a static DeleteSelection of its own, which hides
    // the inherited one. The same goes for InsertText below.
    CompoundEdit::DeleteSelection(abort, false, true, false, true);
    if (*abort != 0) return false;
    // The deletion leaves the look of what it removed as the editor's typing style.
    style_text = typing_style_text();
    // No text in place of a range only removes it.
    if (text.IsEmpty()) return true;
  }
  if (text.IsEmpty()) return false;
  // Read only now, because the deletion above moves the ending selection.
  const Position at = ending_selection().start();
  Node* container = at.ContainerNode();
  if (container == nullptr) return false;
  int32_t offset = at.OffsetInContainer();
  Text* target = AsText(container);
  // After a text node, type into its end.
  if (target == nullptr && offset > 0) {
    // In a container that is not text, the offset counts children. With offset 2, child 1 is
    // looked at; if it is the text "abc", typing goes on in that node at offset 3.
    if (Text* before = AsText(container->ChildAt(offset - 1))) {
      target = before;
      offset = static_cast<int32_t>(before->length());
    }
  }
  // Styled typing goes into a span of that style: the one the text is in, or one right beside
  // the insertion point; otherwise a new one.
  if (target != nullptr && !style_text.IsEmpty()) {
    // The styles are compared as strings, so a span whose attribute has the same declarations
    // written differently does not match and is not reused.
    auto styled = [&style_text](Node* node) {
      return IsSpanTagElement(node) &&
             static_cast<Element*>(node)->GetAttributeByName(StyleName()) == style_text;
    };
    if (!styled(target->parentNode())) {
      // Stays null if no neighbour matches, or if the near edge of a matching span holds no text.
      // `target` then becomes null as well, and a new span is inserted at `at`. This keeps text in
      // one style out of a node that shows another.
      Text* beside = nullptr;
      // At the end of the text, the span after it is entered at offset 0. At the start of the
      // text, the span before it is entered at the end of its last text.
      if (static_cast<uint32_t>(offset) == target->length() && styled(target->nextSibling())) {
        beside = AsText(target->nextSibling()->firstChild());
        offset = 0;
      } else if (offset == 0 && styled(target->previousSibling())) {
        beside = AsText(target->previousSibling()->lastChild());
        if (beside != nullptr) offset = static_cast<int32_t>(beside->length());
      }
      target = beside;
    }
  }
  Position start;
  Position end;
  if (target != nullptr) {
    CompoundEdit::InsertText(target, offset, text);
    start = Position::Make(target, offset);
    // Typing two units at offset 3 makes the new text run from 3 to 5.
    end = Position::Make(target, offset + static_cast<int32_t>(text.Length()));
    // A no-break space kept visible beside the insertion point may be a plain one again.
    EvenOutSpacesAt(end);
    EvenOutSpacesAt(start);
  } else {
    Text* node = document()->CreateTextNode(text);
    // `node` is kept for the selection set at the end, while this is what enters the tree: the
    // text itself or the span around it.
    Node* inserted = node;
    if (!style_text.IsEmpty()) {
      // The span is built before it goes in: only its insertion is a step.
      BindingErrorState errors;
      Element* span = document()->CreateElement(SpanName(), &errors);
      if (span == nullptr) return false;
      span->SetAttributeByName(StyleName(), style_text, &errors);
      span->AppendChild(node, &errors);
      inserted = span;
    }
    InsertAtPosition(inserted, at, abort);
    // The insertion can fail without setting the flag. A node that did not reach the document
    // cannot carry the new selection.
    if (*abort != 0 || !inserted->IsConnected()) return false;
    start = Position::Make(node, 0);
    end = Position::Make(node, static_cast<int32_t>(text.Length()));
  }
  SelectionEndpoints endpoints;
  // Selecting puts the base at the start of the text. Otherwise both ends meet after the text,
  // where the next run will go in.
  endpoints.base = select ? start : end;
  endpoints.extent = end;
  SetEndingSelectionFromEndpoints(endpoints);
  return true;
}

void TypingEdit::InsertPlainTextLineBreak(EditAbortFlag* abort) {
  // FIXME: plain-text content takes the line-break insertion edit's line feed once caret places
  // next to a preserved line feed are told apart (a caret after one now shows before it); until
  // then it takes a line break element.
  if (ending_selection().IsRange()) {
    CompoundEdit::DeleteSelection(abort, false, true, false, true);
    if (*abort != 0) return;
  }
  BindingErrorState errors;
  Element* line_break = document()->CreateElement(BreakName(), &errors);
  if (line_break == nullptr) return;
  InsertAtPosition(line_break, ending_selection().start(), abort);
  if (*abort != 0 || line_break->parentNode() == nullptr) return;
  // A break at the very end of its block shows no new line on its own: a second one holds it.
  if (line_break->nextSibling() == nullptr) {
    Element* filler = document()->CreateElement(BreakName(), &errors);
    // The first break is already in place, so a failure to add the second one must not abort the
    // step. Its result goes to a flag nobody reads.
    EditAbortFlag ignored = 0;
    if (filler != nullptr) AppendToParent(filler, line_break->parentNode(), &ignored);
  }
  SelectionEndpoints endpoints;
  // The caret goes after the first break and so before the filler, which is where the new line
  // begins.
  endpoints.base = Position::AfterNodeInParent(line_break);
  endpoints.extent = endpoints.base;
  SetEndingSelectionFromEndpoints(endpoints);
  RecordTyping(kInsertLineBreakKind, true);
}

// Sets the selection by counting characters from the start offset measured before the insertion.
// It does nothing unless the insertion asked for this, in which case it overrides the selection
// the insertion left.
void TypingEdit::SelectInsertedText(int32_t length) {
  if (!select_by_offsets_) return;
  SelectionOwner* owner = OwnerOf(document());
  if (owner == nullptr) return;
  // The insertion has just changed the tree, and both the shown selection and the character counts
  // depend on fresh layout.
  UpdateStyleAndLayout(document());
  const int32_t b = text_start_offset_;
  // With a start offset of 5 and 3 units inserted, mode 1 selects 5 to 8. Any other mode gives a
  // caret at 8.
  const int32_t from = insertion_mode_ == 1 ? b : b + length;
  Node* root = EditingRootOfPosition(owner->DisplaySelectionAfterUpdate().start());
  const SelectionEndpoints endpoints = SelectionEndpointsFromTextOffsets(
      static_cast<uint32_t>(from), static_cast<uint32_t>(b + length),
      ending_selection().directional(), root);
  const DisplaySelection chosen = DisplaySelection::FromEndpoints(endpoints);
  if (SameSelection(chosen, owner->DisplaySelectionAfterUpdate())) return;
  SetEndingSelectionFromEndpoints(endpoints);
  // The frame gets the same endpoints as the edit, so AdoptFrameSelection does not take the
  // difference for a move by the user.
  owner->SetSelection(endpoints, 0, 0, 0);
}

// --- Deletion

void TypingEdit::DeleteTail(const DisplaySelection& to_delete, const DisplaySelection& after_undo,
                            bool kill_ring, bool use_after_undo, int32_t kind,
                            EditAbortFlag* abort) {
  if (!to_delete.IsRange()) return;
  InProcessFrame* frame = document()->frame();
  AppliedEditEditor* editor = frame != nullptr ? AppliedEditEditorOf(*frame) : nullptr;
  // Must happen before the deletion, while the range still has its content.
  if (kill_ring && editor != nullptr) editor->AddToKillRing(to_delete.FirstRange());
  // `after_undo` is what should be selected once the deletion is undone. Without the request, the
  // edit keeps the starting selection it already has.
  if (use_after_undo) SetStartingSelection(after_undo);
  SetEndingSelection(to_delete);
  RangeDeletionEdit* deletion = RangeDeletionEdit::CreateWithSelection(to_delete, smart_delete_);
  if (deletion == nullptr) return;
  ApplyChild(deletion, abort);
  if (*abort != 0) return;
  // Smart deletion counts for one deletion only; left set, it would also affect later keys that
  // join this edit.
  smart_delete_ = false;
  RecordTyping(kind, true);
}

// A range is deleted as it stands. For a caret, a SelectionMover extends backward to find what to
// delete, but special cases come first, in a fixed order: quoted paragraph, start of the editable
// content, start of a cell, tables. Several of them finish the key press without any deletion.
// What remains goes to DeleteTail.
void TypingEdit::DeleteBackward(int32_t granularity, bool kill_ring, EditAbortFlag* abort) {
  InProcessFrame* frame = document()->frame();
  if (frame == nullptr) return;
  // FIXME: the frame's spell checker updates the markers around the edit here once frames have
  // one.
  DisplaySelection to_delete;
  DisplaySelection after_undo;
  bool kind_zero_rules = true;
  if (ending_selection().IsRange()) {
    to_delete = ending_selection();
    after_undo = to_delete;
    SelectionMover probe(frame, ending_selection());
    // Missing settings count as behavior kind 0. The mover is created here only to read them.
    kind_zero_rules = !probe.settings().has_settings || probe.settings().editing_behavior_kind == 0;
  } else if (ending_selection().IsCaret()) {
    // An empty quoted paragraph is left first; the deletion still takes place.
    if (LeaveEmptyQuotedParagraph(abort)) RecordTyping(kDeleteBackwardKind, true);
    if (*abort != 0) return;
    // Smart deletion is for a selected range. With a caret it is turned off before DeleteTail
    // reads the flag.
    smart_delete_ = false;
    // Leaving a quoted paragraph may have changed the tree, so layout is refreshed before the
    // places around the caret are worked out.
    StyleAndLayoutUpdate();
    const DisplaySelection ending = ending_selection();
    SelectionMover mover(frame, ending);
    kind_zero_rules = !mover.settings().has_settings || mover.settings().editing_behavior_kind == 0;
    mover.Modify(kSelectionAlterExtend, kMoveBackward, granularity);
    // A larger unit can yield nothing, for example when the caret is already at the start of its
    // line. With the kill ring in use, one plain step is then tried, so that the command still has
    // something to take.
    if (kill_ring && mover.selection().IsCaret() && granularity != 0) {
      mover.Modify(kSelectionAlterExtend, kMoveBackward, 0);
    }
    const DisplayPosition v = PlaceOf(ending.start(), AffinityOf(ending.affinity()));
    Node* h = OutermostEditableRoot(v.position());
    const DisplayPosition p = PreviousPlaceWithinRoot(v, h);
    // Nothing editable lies before the caret. An empty list item is left first. Only if nothing
    // lies after the caret either is the whole root emptied. If neither applies, the checks below
    // still run.
    if (p.IsNull()) {
      if (LeaveEmptyListItem(abort)) {
        RecordTyping(kDeleteBackwardKind, true);
        return;
      }
      if (*abort != 0) return;
      DisplayPosition n = NextCaretPlace(v, BoundaryCrossing::Never);
      // A place outside the highest editable root is not content of this root, so it must not stop
      // the root from being emptied.
      if (!n.IsNull() && h != nullptr && !IsInside(n.position().AnchorNode(), h)) {
        n = DisplayPosition();
      }
      if (n.IsNull()) {
        if (MakeEditableRootEmpty(abort)) {
          RecordTyping(kDeleteBackwardKind, true);
          return;
        }
        if (*abort != 0) return;
      }
    }
    // A key never merges a cell: at a cell's start nothing happens.
    if (Node* cell = EnclosingCellUpTo(v.position().AnchorNode(), h)) {
      if (SamePlace(v, PlaceOf(Position::FirstInNode(cell)))) return;
    }
    // Special elements (tables) before the caret.
    const DisplayPosition before = PreviousCaretPlace(v, BoundaryCrossing::Never);
    // The caret starts a paragraph just behind a table. If another table follows directly, the key
    // does nothing; otherwise the selection is extended by one more unit.
    if (IsParagraphStart(v, BoundaryCrossing::Never) && !before.IsNull() &&
        TableRightBefore(before) != nullptr) {
      if (TableRightAfter(v) != nullptr) return;
      mover.Modify(kSelectionAlterExtend, kMoveBackward, granularity);
    } else if (Element* table = TableRightBefore(v)) {
      // The table is only selected and nothing is deleted yet. The selection is now a range, so a
      // further press can delete it through the first branch.
      SelectionEndpoints endpoints;
      endpoints.base = Position::BeforeNodeInParent(table);
      endpoints.extent = ending.start();
      endpoints.directional = ending.directional() ? 1 : 0;
      SetEndingSelectionFromEndpoints(endpoints);
      RecordTyping(kDeleteBackwardKind, true);
      return;
    }
    to_delete = mover.selection();
    // One backward-deletion unit of a text node per key press.
    if (granularity == 0 && to_delete.IsRange() &&
        to_delete.start().ContainerNode() == to_delete.end().ContainerNode() &&
        to_delete.end().OffsetInContainer() - to_delete.start().OffsetInContainer() >= 2) {
      // The mover may take in more than one press should delete. If it selected 4 to 6 and
      // BackspaceOffsetBefore answers 5 for the end at 6, only the unit from 5 to 6 goes.
      // Selections of a single unit never get here.
      Node* container = to_delete.end().ContainerNode();
      if (container != nullptr && container->IsTextNode()) {
        const RefString data = static_cast<CharacterData*>(container)->data();
        std::u16string units;
        units.reserve(data.Length());
        for (uint32_t i = 0; i < data.Length(); ++i) units.push_back(data[i]);
        const int32_t end_offset = to_delete.end().OffsetInContainer();
        const int32_t unit_start = BackspaceOffsetBefore(units, end_offset);
        // The base stays at the caret and the extent lies before it, as the mover left them. The
        // comparison below relies on the base.
        to_delete = DisplaySelection::FromBaseAndExtentUnchecked(
            to_delete.end(), Position::Make(container, unit_start), to_delete.directional());
      }
    }
    const DisplaySelection& starting = starting_selection();
    // The edit began with a range, and this deletion starts where that range started. If 5 to 8
    // was removed first and the unit before 5 goes now, undo should select both: from the old end
    // 8 back to 4.
    if (starting.IsRange() && Position::Equals(to_delete.base(), starting.start())) {
      after_undo = DisplaySelection::FromBaseAndExtentUnchecked(starting.end(), to_delete.extent(),
                                                                to_delete.directional());
    } else {
      after_undo = to_delete;
    }
  } else {
    return;
  }
  // The starting selection is replaced only in an edit that Backspace opened. In any other edit it
  // describes the state before earlier steps, to which undo has to return.
  DeleteTail(to_delete, after_undo, kill_ring, kind_zero_rules && opened_by_backward_delete_,
             kDeleteBackwardKind, abort);
}

// Mirrors DeleteBackward toward the end of the text, without the steps for quoted paragraphs, list
// items and emptying the root. A range is again deleted as it stands, and a special element is
// first selected.
void TypingEdit::ForwardDelete(int32_t granularity, bool kill_ring, EditAbortFlag* abort) {
  InProcessFrame* frame = document()->frame();
  if (frame == nullptr) return;
  DisplaySelection to_delete;
  DisplaySelection after_undo;
  bool kind_zero_rules = true;
  if (ending_selection().IsRange()) {
    to_delete = ending_selection();
    after_undo = to_delete;
    SelectionMover probe(frame, ending_selection());
    kind_zero_rules = !probe.settings().has_settings || probe.settings().editing_behavior_kind == 0;
  } else if (ending_selection().IsCaret()) {
    smart_delete_ = false;
    StyleAndLayoutUpdate();
    const DisplaySelection ending = ending_selection();
    SelectionMover mover(frame, ending);
    kind_zero_rules = !mover.settings().has_settings || mover.settings().editing_behavior_kind == 0;
    mover.Modify(kSelectionAlterExtend, kMoveForward, granularity);
    if (kill_ring && mover.selection().IsCaret() && granularity != 0) {
      mover.Modify(kSelectionAlterExtend, kMoveForward, 0);
    }
    // The position whose container is tested for a special element. At the end of a paragraph the
    // next content lies in the following paragraph, so this is moved there below, provided that
    // place is still within the editable root.
    Position d = ForwardEquivalentPosition(ending.end(), BoundaryCrossing::Never);
    const DisplayPosition e = PlaceOf(ending.end(), AffinityOf(ending.affinity()));
    Node* h = OutermostEditableRoot(e.position());
    // A key never merges a cell: at a cell's end nothing happens.
    if (Node* cell = EnclosingCellUpTo(e.position().AnchorNode(), h)) {
      if (SamePlace(e, PlaceOf(Position::LastInNode(cell)))) return;
    }
    if (IsParagraphEnd(e, BoundaryCrossing::Never)) {
      DisplayPosition next = NextCaretPlace(e, BoundaryCrossing::Never);
      if (!next.IsNull() && (h == nullptr || IsInside(next.position().AnchorNode(), h))) {
        d = ForwardEquivalentPosition(next.position(), BoundaryCrossing::Never);
      }
    }
    // A special element after the caret is selected first.
    Node* container = d.ContainerNode();
    // Only an element that is rendered and whose start has been reached qualifies; a position
    // further inside it does not select it.
    if (container != nullptr && IsSpecialTagHtmlElement(container) &&
        container->GetLayoutNode() != nullptr && d.OffsetInContainer() <= 0) {
      SelectionEndpoints endpoints;
      endpoints.base = ending.end();
      endpoints.extent = Position::AfterNodeInParent(container);
      endpoints.directional = ending.directional() ? 1 : 0;
      SetEndingSelectionFromEndpoints(endpoints);
      // As in DeleteBackward, this press only selects the element. It is recorded as typing
      // although nothing was deleted.
      RecordTyping(kForwardDeleteKind, true);
      return;
    }
    // Deleting to a paragraph's end at its end joins the next paragraph.
    if (granularity == kParagraphBoundaryUnit && mover.selection().IsCaret() &&
        IsParagraphEnd(mover.selection().DisplayEnd(), BoundaryCrossing::Never)) {
      mover.Modify(kSelectionAlterExtend, kMoveForward, 0);
    }
    to_delete = mover.selection();
    const DisplaySelection& starting = starting_selection();
    // Later deletions shift the text, so the extent must be translated to where it stood before.
    // Suppose 5 to 8 was removed first and 5 to 6 is removed now: that unit stood at 8 to 9, so
    // the extent becomes 8 + 1 = 9 and undo selects 5 to 9.
    if (starting.IsRange() && Position::Equals(to_delete.base(), starting.start())) {
      Position extent = to_delete.extent();
      const Position s = starting.end();
      if (s.ContainerNode() == to_delete.end().ContainerNode()) {
        // When the deletion spans two containers, only the part inside the last one is added, as
        // offsets from different containers cannot be subtracted.
        const int32_t x =
            to_delete.start().ContainerNode() == to_delete.end().ContainerNode()
                ? to_delete.end().OffsetInContainer() - to_delete.start().OffsetInContainer()
                : to_delete.end().OffsetInContainer();
        extent = Position::Make(s.ContainerNode(), s.OffsetInContainer() + x);
      }
      after_undo = DisplaySelection::FromBaseAndExtentUnchecked(starting.start(), extent,
                                                                to_delete.directional());
    } else {
      after_undo = to_delete;
    }
  } else {
    return;
  }
  // Does not depend on what opened the edit, unlike the backward case: behavior kind 0 alone
  // decides whether the starting selection is replaced.
  DeleteTail(to_delete, after_undo, kill_ring, kind_zero_rules, kForwardDeleteKind, abort);
}

// Removes all children of the editing root and puts the caret at its start. False means there was
// nothing to empty or a removal failed, and the caller then checks the flag to tell these apart.
bool TypingEdit::MakeEditableRootEmpty(EditAbortFlag* abort) {
  Element* root = EditingRootOfPosition(ending_selection().start());
  if (root == nullptr || !root->hasChildren()) return false;
  // A lone line break in a block root may be the placeholder that keeps the root visible.
  if (root->firstChild() == root->lastChild() && IsLineBreakTagElement(root->firstChild())) {
    const LayoutNode* layout = root->GetLayoutNode();
    if (layout != nullptr && layout->IsBlockFlow()) return false;
  }
  // The first child is read anew on each pass, since each removal moves the next child to the
  // front.
  while (Node* child = root->firstChild()) {
    RemoveNode(child, abort);
    if (*abort != 0) return false;
    // A child that could not be removed would never end the loop.
    if (child->parentNode() == root) return false;
  }
  AddPlaceholderIfNeeded(root, abort);
  if (*abort != 0) return false;
  SelectionEndpoints endpoints;
  endpoints.base = Position::FirstInNode(root);
  endpoints.extent = endpoints.base;
  endpoints.directional = ending_selection().directional() ? 1 : 0;
  SetEndingSelectionFromEndpoints(endpoints);
  return true;
}

// --- What the editor asks

EditInputType TypingEdit::InputKind() const {
  // The order sets the priority: insertion mode, then the explicit kind, then the kind recorded
  // last. This is why RecordTyping resets the explicit kind for other steps; a forward delete
  // joining typed text would otherwise still report an insertion.
  if (insertion_mode_ != 0) return kInputTypeInsertCompositionText;
  if (explicit_input_kind_ != 0) return explicit_input_kind_;
  switch (kind_) {
    case kDeleteSelectionKind:
      // A deleted selection is reported as backward whichever way it was made, and granularity
      // plays no part.
      return kInputTypeDeleteContentBackward;
    case kDeleteBackwardKind:
      switch (granularity_) {
        case kWordUnit:
          return kInputTypeDeleteWordBackward;
        case kLineBoundaryUnit:
          return kInputTypeDeleteSoftLineBackward;
        case kParagraphBoundaryUnit:
          return kInputTypeDeleteHardLineBackward;
        default:
          return kInputTypeDeleteContentBackward;
      }
    case kForwardDeleteKind:
      switch (granularity_) {
        case kWordUnit:
          return kInputTypeDeleteWordForward;
        case kLineBoundaryUnit:
          return kInputTypeDeleteSoftLineForward;
        case kParagraphBoundaryUnit:
          return kInputTypeDeleteHardLineForward;
        default:
          return kInputTypeDeleteContentForward;
      }
    case kInsertTextKind:
      return kInputTypeInsertText;
    case kInsertLineBreakKind:
      return kInputTypeInsertLineBreak;
    case kInsertParagraphSeparatorKind:
    case kInsertParagraphSeparatorInQuotedContentKind:
      return kInputTypeInsertParagraph;
    default:
      return kInputTypeNone;
  }
}

// Asks the last child where it can, because `text_` may be out of date: after typing "ab" and then
// a paragraph break in the same edit, it still holds "ab".
RefString TypingEdit::TextForInputEvent() const {
  if (child_count() == 0 || select_by_offsets_) return text_;
  const EditOperation* last = child(child_count() - 1);
  // A simple step is not a compound edit, so this test must come before the cast.
  if (last->IsSimpleStep()) return text_;
  return static_cast<const CompoundEdit*>(last)->TextForInputEvent();
}

}  // namespace engine
