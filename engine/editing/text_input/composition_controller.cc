/*
 * Turns an input method's requests into edits of the focused content and into composition events.
 * A request selects the text to be replaced, drops the held composition with Clear, and lets
 * InsertComposedText dispatch its events and edit the selection; SetComposition then reads the new
 * selection back into the live range. That range, the composing flag and the document's markers
 * are the shared state. Offsets wanted after an edit have to be measured before Clear collapses
 * the range. Script can run in a dispatch, so the document is read again before the work goes on.
 */
#include "engine/editing/text_input/composition_controller.h"

#include <algorithm>

#include "engine/dom/collections/range.h"
#include "engine/dom/events/composition_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/text_input/internal/text_units.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/events/input_event.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

using text_input_internal::ToRefString;
using text_input_internal::ToU16;

// Counts UTF-16 units, so a character stored as a surrogate pair adds two to the caret arithmetic.
int32_t Length(const std::u16string& text) { return static_cast<int32_t>(text.size()); }

// Offsets from the input method arrive as 32-bit numbers; sums of them saturate rather than wrap.
int32_t SaturatingAdd(int64_t a, int64_t b) {
  // The sum is taken in 64 bits and then clamped: INT32_MAX plus 5 gives INT32_MAX, where a 32-bit
  // sum would overflow. Callers pass values of roughly 32-bit size, so the 64-bit sum itself
  // cannot overflow.
  return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// The text-input event kinds: typed text, and text an input method sends outside a typing edit.
constexpr int32_t kTextInputKindKeyboard = 0;
constexpr int32_t kTextInputKindComposition = 2;

}  // namespace

// Defers revealing the selection while a request edits: the frame editor's edits inside do not
// reveal it, and the outermost scope reveals it as it ends.
class CompositionController::RevealScope {
 public:
  explicit RevealScope(CompositionController* controller) : controller_(controller) {
    ++controller_->reveal_depth_;
    // The editor is remembered here so that the destructor calls AllowReveal on the very object
    // that was suppressed, even if script has changed the frame's state in between.
    editor_ = controller_->frame_ != nullptr ? FrameEditor::Of(*controller_->frame_) : nullptr;
    if (editor_ != nullptr) editor_->SuppressReveal();
  }
  ~RevealScope() {
    if (editor_ != nullptr) editor_->AllowReveal();
    // The decrement stands first in the condition so that it runs on every path, document or not.
    // With SetComposition's scope and its inner one open, the inner end takes the depth from 2 to
    // 1 and returns; the outer end reaches 0 and reveals.
    if (--controller_->reveal_depth_ != 0 || controller_->document() == nullptr) return;
    if (SelectionOwner* owner = SelectionOwner::Of(*controller_->frame_)) {
      owner->RevealSelection(ScrollAlignment::kCenterIfNeeded, /*reveal_mode=*/0);
    }
  }
  RevealScope(const RevealScope&) = delete;
  RevealScope& operator=(const RevealScope&) = delete;

 private:
  CompositionController* controller_;
  FrameEditor* editor_ = nullptr;
};

CompositionController* CompositionController::Create(InProcessFrame* frame) {
  return MakeGarbageCollected<CompositionController>(frame);
}

CompositionController::CompositionController(InProcessFrame* frame) : frame_(frame) {}

CompositionController::~CompositionController() = default;

CompositionController* CompositionController::Of(InProcessFrame& frame) {
  // The cast is unchecked, so it relies on the frame's text input having been made by
  // ControllersSource below. A null text input stays null through it.
  return static_cast<CompositionController*>(frame.text_input());
}

// A further heap pointer added to the class has to be traced here too, or the collector would not
// see the reference. The composing flag and the reveal depth are plain values and need nothing.
void CompositionController::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(frame_);
  tracer->TraceMember(range_);
}

void CompositionController::DidAttachDocument(Document* document) {
  // The composition and its range belong to the old document.
  Dispose();
}

Document* CompositionController::document() const {
  return frame_ != nullptr ? frame_->document() : nullptr;
}

Element* CompositionController::FocusedElement() const {
  Document* doc = document();
  return doc != nullptr ? doc->focused_element() : nullptr;
}

// The order matters: pending style sheets feed the style and layout pass, and the shown selection
// is computed from that result. The last call is made for its effect on the cached selection,
// which later DisplaySelectionAfterUpdate calls read.
void CompositionController::UpdateLayout() {
  Document* doc = document();
  if (doc == nullptr) return;
  doc->RunStyleUpdateForPendingSheets();
  doc->RunStyleAndLayoutUpdate();
  if (SelectionOwner* owner = SelectionOwner::Of(*frame_)) owner->DisplaySelectionWithoutUpdate();
}

// The editing root of the shown selection's start (after an update of layout).
Element* CompositionController::EditableRoot() {
  SelectionOwner* owner = frame_ != nullptr ? SelectionOwner::Of(*frame_) : nullptr;
  // A null root makes offset-based requests stop early, so callers test for it instead of checking
  // the frame, document and selection separately.
  if (owner == nullptr || document() == nullptr) return nullptr;
  return EditingRootOfPosition(owner->DisplaySelectionAfterUpdate().start());
}

// The frame editor's answer; without an editor (a frame made without one), whether the shown
// selection lies in editable content.
bool CompositionController::CanEdit() {
  if (frame_ == nullptr || document() == nullptr) return false;
  if (FrameEditor* editor = FrameEditor::Of(*frame_)) return editor->CanEdit();
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  if (owner == nullptr) return false;
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  return !shown.IsNone() && shown.IsContentEditable();
}

// The range is made for the document current at the first call and reused afterwards, which is why
// Dispose has to drop it when the document changes. Callers must already know that a document
// exists.
Range* CompositionController::EnsureRange() {
  if (range_ == nullptr) {
    range_ = Range::Create(document());
    // The controller may have been marked by the collector before this store, so the new reference
    // is reported to it.
    HeapWriteBarrier(this, range_);
  }
  return range_;
}

// --- Queries ---

bool CompositionController::HasComposition() {
  // The flag alone is not enough. The range is live, so a page edit that removes the composed text
  // collapses it, and the composition then counts as ended although the flag is still set.
  if (!has_composition_ || range_ == nullptr || range_->IsCollapsed()) return false;
  Node* start = range_->start().container();
  return start != nullptr && start->IsConnected();
}

// Without a composition the result has a null start, which SetSelectionFromRange and
// MarkCompositionText take as a request to do nothing.
PositionRange CompositionController::CompositionRange() {
  if (!HasComposition()) return PositionRange();
  return PositionRange::FromRange(range_);
}

std::u16string CompositionController::ComposingText() {
  if (!HasComposition()) return std::u16string();
  Document* doc = document();
  if (doc == nullptr) return std::u16string();
  // The lock lives until the function returns, so it covers the whole walk over the range's text.
  LifecycleTransitionLock lock(*doc);
  return ToU16(PlainTextOfRange(CompositionRange(),
                                RangeTextWalkerFlags(RangeTextWalkerFlags::kUntransformedText)));
}

// --- Internal steps ---

void CompositionController::Clear() {
  // Clear leaves the frame's selection alone. Callers depend on this: they select the composed
  // text, clear the composition, and the insertion that follows still replaces the selected text.
  has_composition_ = false;
  // The range is kept, collapsed at the start of the document, in one change of its boundaries.
  if (range_ != nullptr) {
    // The range's own document is used for the boundaries, not the frame's current one, since the
    // two can differ and the range has to stay within its own tree.
    if (Document* doc = range_->owner_document()) {
      RangeMutationScope scope(range_);
      range_->SetStart(doc, 0);
      range_->Collapse(/*to_start=*/true);
    }
  }
  if (Document* doc = document()) {
    if (DocumentMarkers* markers = DocumentMarkers::Of(*doc)) {
      markers->ClearMarkersOfTypes(MarkerTypes::kComposition);
    }
  }
}

// Going further than Clear, this forgets the range as well, so that the next EnsureRange builds
// one for the document then attached.
void CompositionController::Dispose() {
  Clear();
  range_ = nullptr;
}

void CompositionController::SetSelectionFromRange(const PositionRange& range, uint32_t options,
                                                  uint8_t handle_visible) {
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  if (owner == nullptr || range.start.IsNull()) return;
  SelectionEndpoints endpoints;
  // Base takes the start and extent the end, so a selection set here runs forwards, whatever
  // direction the earlier one had.
  endpoints.base = range.start;
  endpoints.extent = range.end;
  endpoints.affinity = 1;
  endpoints.handle_visible = handle_visible;
  // The change notice goes out only when the stored selection really changed; setting the same
  // ends again stays silent.
  if (owner->SetSelectionIfChanged(endpoints, options, kCharacterGranularity)) {
    owner->DidChangeSelection(options, 0);
  }
}

// Called before an edit so that the edit, which works on the selection, covers the whole composed
// text rather than a caret inside it.
void CompositionController::SelectComposition() {
  if (!HasComposition()) return;
  SetSelectionFromRange(CompositionRange(), 0, 0);
}

// Handlers of the event run before this returns and may detach the document. Nothing is reported
// back, so a caller that goes on to edit must check document() itself.
void CompositionController::DispatchCompositionEvent(const char* type, const std::u16string& data) {
  Element* target = FocusedElement();
  if (target == nullptr) return;
  RefString type_text;
  MakeRefString(&type_text, type);
  CompositionEvent* event =
      CompositionEvent::Construct(type_text, frame_->window(), ToRefString(data));
  event->SetTrusted();
  target->DispatchTrustedEvent(event);
}

void CompositionController::DispatchCompositionEndEvent(const std::u16string& text) {
  DispatchCompositionEvent("compositionend", text);
}

// The order is beforeinput, compositionupdate, then the edit. The edit applies to the current
// selection, so the caller must have selected whatever is to be replaced.
void CompositionController::InsertComposedText(const std::u16string& text, uint32_t options,
                                               CompositionKind kind) {
  Element* focused = FocusedElement();
  if (focused == nullptr) return;
  // The input method's text is not the page's to refuse: the event cannot be cancelled, and the
  // insertion goes on whatever its dispatch reports.
  InputEvent* before =
      InputEvent::CreateBeforeInputWithData(kInputTypeInsertCompositionText, ToRefString(text),
                                            /*cancelable=*/0, /*is_composing=*/1, nullptr);
  before->SetTrusted();
  focused->DispatchTrustedEvent(before);

  // No check is needed between the two dispatches: if the first one removed the document,
  // FocusedElement answers null and this event is not sent.
  DispatchCompositionEvent("compositionupdate", text);
  // From here on the frame's layout and editor are used, so a document lost to either handler ends
  // the insertion.
  if (document() == nullptr) return;
  UpdateLayout();

  switch (kind) {
    case CompositionKind::None:
    case CompositionKind::Update:
    case CompositionKind::Confirm: {
      // The frame editor's typing run takes the text (composed text with no before-input of its
      // own), so it is undone as typing is.
      // FIXME: the incremental flag (only the part of the text that differs from the selected
      // text is inserted) comes with the composite commands' typing edit.
      FrameEditor* editor = FrameEditor::Of(*frame_);
      if (editor == nullptr) return;
      const int32_t composition_kind = static_cast<int32_t>(kind);
      // Empty text becomes a deletion of the selection. This is how ReplaceComposition with empty
      // text takes the composed characters out.
      if (text.empty()) {
        (void)editor->TypingDeleteSelection(composition_kind, kInputTypeInsertCompositionText);
        return;
      }
      (void)editor->TypingInsertText(ToRefString(text), (options & kSelectInsertedText) != 0,
                                     composition_kind, kInputTypeInsertCompositionText);
      return;
    }
    // Cancellation bypasses the typing run that the other kinds use, so CancelComposition closes
    // an open run itself afterwards.
    case CompositionKind::Cancel:
      // The text goes the text-input event path, as an input method's text outside typing.
      (void)frame_->event_handler().HandleTextInput(ToRefString(text), nullptr,
                                                    kTextInputKindComposition,
                                                    /*before_input_sent=*/false);
      return;
  }
}

void CompositionController::DeleteSelection() {
  if (frame_ == nullptr || document() == nullptr) return;
  if (FrameEditor* editor = FrameEditor::Of(*frame_)) {
    (void)editor->TypingDeleteSelection(/*composition_kind=*/0, kInputTypeDeleteContentBackward);
  }
}

void CompositionController::MarkCompositionText(const PositionRange& range,
                                                uint32_t underline_color, uint8_t thick,
                                                uint32_t background_color) {
  Document* doc = document();
  DocumentMarkers* markers = doc != nullptr ? DocumentMarkers::Of(*doc) : nullptr;
  if (markers == nullptr || range.start.IsNull()) return;
  markers->MarkCompositionText(range.start, range.end, underline_color, thick != 0,
                               background_color);
}

void CompositionController::AddCompositionSpans(const std::vector<CompositionSpan>& spans,
                                                Node* base_element, uint64_t base_offset) {
  for (const CompositionSpan& span : spans) {
    // Span offsets count from the composition's start and are shifted to the base element: with
    // base_offset 5, a span [0, 2) marks [5, 7). The sums are made in 64 bits, so large 32-bit
    // span offsets do not wrap.
    TextOffsetRange offsets{base_offset + span.start, base_offset + span.end};
    PositionRange range = TextOffsetRange::CreateRange(offsets, base_element);
    // A span that cannot be placed is skipped alone; the ones after it are still marked.
    if (range.start.IsNull()) continue;
    MarkCompositionText(range, span.underline_color, span.thick, span.background_color);
  }
}

// --- Requests of the input method ---

void CompositionController::SetComposition(const std::u16string& text,
                                           const std::vector<CompositionSpan>& spans,
                                           int32_t selection_start, int32_t selection_end) {
  RevealScope reveal(this);
  Document* doc = document();
  if (doc == nullptr) return;
  doc->RunStyleUpdate();
  // Selecting the running composition first makes the selection's start equal to the composition's
  // start. Both the offset arithmetic and the replacement below build on that.
  SelectComposition();

  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  if (owner == nullptr) return;
  if (owner->DisplaySelectionAfterUpdate().IsNone() || FocusedElement() == nullptr) return;

  UpdateLayout();
  // The start of the held selection is the origin for the requested offsets. With it at 5, a
  // request for [2, 2) becomes [7, 7); if it cannot be measured, 0 is used.
  const TextOffsetRange held = SelectionOffsetsInRoot();
  const int32_t h =
      held.IsNotFound() ? 0 : static_cast<int32_t>(std::min<uint64_t>(held.start, INT32_MAX));
  // This must be computed before Clear, because the clamping subtracts the length of the old
  // composition, which is known only while it is held.
  const TextOffsetRange selection = CreateRangeForSelection(
      SaturatingAdd(selection_start, h), SaturatingAdd(selection_end, h), Length(text));

  // Empty text leaves no composition behind. A running one goes through ReplaceComposition, which
  // also sends compositionend; otherwise just the selection is deleted.
  if (text.empty()) {
    if (HasComposition()) {
      RevealScope inner(this);
      (void)ReplaceComposition(text);
    } else {
      DeleteSelection();
    }
    UpdateLayout();
    if (CanEdit()) (void)SetSelectionOffsets(selection, SelectionOptions::EndTypingRun);
    return;
  }

  // Only the first request of a composition sends compositionstart, carrying the text about to be
  // replaced. Later updates find a composition held and skip it.
  if (!HasComposition()) {
    SelectionOwner* now = SelectionOwner::Of(*frame_);
    std::u16string selected;
    if (now != nullptr) selected = ToU16(now->SelectedText(RangeTextWalkerFlags()));
    DispatchCompositionEvent("compositionstart", selected);
    if (document() == nullptr) return;
  }

  // The old composition is dropped before the insertion's events run, so handlers and the edit do
  // not meet a range over text that is going away. The old text is still selected and is replaced
  // by the insertion.
  Clear();
  InsertComposedText(text, kSelectInsertedText | kNoSpellCheck, CompositionKind::Update);
  if (document() == nullptr) return;

  UpdateLayout();
  owner = SelectionOwner::Of(*frame_);
  if (owner == nullptr) return;
  // The insertion was asked to leave its text selected, so the shown selection now spans the
  // composed text and supplies the new range's ends.
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  Position base = ForwardEquivalentPosition(shown.base(), BoundaryCrossing::Never);
  // The composition has to begin in a text node. If the edit left none there, the method stops
  // with the flag still false, so nothing is held.
  if (base.AnchorNode() == nullptr || !base.AnchorNode()->IsTextNode()) return;
  Position extent = shown.extent();

  has_composition_ = true;
  Range* range = EnsureRange();
  // The start is set before the end: Clear left the range at the document's start, and moving a
  // range's start past its end takes the end along, so the second call can then extend it.
  range->SetStart(base.AnchorNode(), base.OffsetInContainer());
  range->SetEnd(extent.AnchorNode(), extent.OffsetInContainer());
  // FIXME: a full repaint of the composed text's layout node is asked for here once paint
  // invalidation has reasons.

  UpdateLayout();
  // Places the caret or selection inside the composed text, using the offsets worked out before
  // the edit. Option 0 is passed, without the EndTypingRun that MoveCaret uses.
  SetSelectionOffsetsInRoot(selection, 0);

  if (spans.empty()) {
    MarkCompositionText(CompositionRange(), 0xFF000000u, 0, kDefaultCompositionBackground);
    return;
  }
  // Spans are placed relative to the text node's parent, so the composition's offset is measured
  // in that same parent. Starting at 4 there, a span [0, 2) marks [4, 6).
  Node* parent = DomParentOf(base.AnchorNode());
  TextOffsetRange in_parent = parent != nullptr
                                  ? TextOffsetRange::Create(parent, CompositionRange())
                                  : TextOffsetRange::NotFound();
  if (in_parent.IsNotFound()) return;
  AddCompositionSpans(spans, parent, in_parent.start);
}

void CompositionController::MarkExistingTextAsComposition(const std::vector<CompositionSpan>& spans,
                                                          int32_t start, int32_t end) {
  UpdateLayout();
  Element* root = EditableRoot();
  if (root == nullptr) return;
  PositionRange range = TextOffsetRange::CreateRange(TextOffsetRange::Make(start, end), root);
  // Both ends must lie in the root that holds the selection. The test comes before Clear, so a
  // rejected request leaves the running composition as it was.
  if (range.start.IsNull() || EditingRootOfPosition(range.start) != root ||
      EditingRootOfPosition(range.end) != root) {
    return;
  }
  Clear();
  AddCompositionSpans(spans, root, static_cast<uint64_t>(static_cast<int64_t>(start)));
  has_composition_ = true;
  Range* live = EnsureRange();
  // The ends are re-anchored to container and offset pairs, the form in which the live range takes
  // its boundaries.
  Position from = range.start.ToParentAnchored();
  Position to = range.end.ToParentAnchored();
  live->SetStart(from.ContainerNode(), from.OffsetInContainer());
  live->SetEnd(to.ContainerNode(), to.OffsetInContainer());
}

bool CompositionController::CommitText(const std::u16string& text,
                                       const std::vector<CompositionSpan>& spans,
                                       int32_t relative_caret) {
  // With a composition held its text is replaced and compositionend follows; without one the text
  // is inserted at the selection and no composition event is sent from here.
  if (HasComposition()) return ReplaceCompositionAndMoveCaret(text, relative_caret, spans);
  return InsertTextAndMoveCaret(text, relative_caret, spans);
}

bool CompositionController::ReplaceComposition(const std::u16string& text) {
  if (!HasComposition()) return false;
  SelectComposition();
  UpdateLayout();
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  if (owner == nullptr || document() == nullptr || owner->DisplaySelectionAfterUpdate().IsNone()) {
    return false;
  }
  // The selection made above still marks the text to be replaced, so the composition can be
  // dropped before the insertion dispatches its events. The compositionend event goes out last,
  // after the text is in place.
  Clear();
  InsertComposedText(text, 0, CompositionKind::Confirm);
  if (document() == nullptr) return false;
  DispatchCompositionEndEvent(text);
  return true;
}

bool CompositionController::ReplaceCompositionAndMoveCaret(
    const std::u16string& text, int32_t relative_caret, const std::vector<CompositionSpan>& spans) {
  UpdateLayout();
  Element* root = EditableRoot();
  if (root == nullptr) return false;
  // The start is measured now because ReplaceComposition collapses the range; it then anchors both
  // the spans and the caret.
  const TextOffsetRange composed = TextOffsetRange::Create(root, CompositionRange());
  if (composed.IsNotFound()) return false;
  if (!ReplaceComposition(text)) return false;
  UpdateLayout();
  AddCompositionSpans(spans, root, composed.start);
  const int64_t start = static_cast<int64_t>(std::min<uint64_t>(composed.start, INT32_MAX));
  // The caret counts from the end of the new text: one character put at offset 5 with
  // relative_caret 0 gives 6, and with -1 gives 5.
  return MoveCaret(SaturatingAdd(start + Length(text), relative_caret));
}

bool CompositionController::InsertText(const std::u16string& text) {
  Document* doc = document();
  if (doc == nullptr) return false;
  if (Element* focused = FocusedElement()) {
    // The target ranges of the selection, in richly editable content only.
    std::vector<StaticRange*> ranges = InputEventTargetRanges(focused);
    InputEvent* before = InputEvent::CreateBeforeInputWithData(
        kInputTypeInsertText, ToRefString(text),
        /*cancelable=*/0, /*is_composing=*/0, ranges.empty() ? nullptr : &ranges);
    before->SetTrusted();
    // Note: the event cannot be cancelled, so whatever its dispatch reports the text goes on.
    focused->DispatchTrustedEvent(before);
  }
  doc = document();
  // A document removed by the beforeinput handler still counts as success, though the text goes
  // nowhere.
  if (doc == nullptr) return true;
  // The text goes in through the textInput event's default action (the frame editor's), which
  // asks the page nothing more: it was told above. No target takes nothing, and that is no
  // failure.
  (void)frame_->event_handler().HandleTextInput(ToRefString(text), nullptr, kTextInputKindKeyboard,
                                                /*before_input_sent=*/true);
  return true;
}

bool CompositionController::InsertTextAndMoveCaret(const std::u16string& text,
                                                   int32_t relative_caret,
                                                   const std::vector<CompositionSpan>& spans) {
  // Taken before the insertion, while the selection still starts where the new text will begin;
  // afterwards the selection has moved.
  const TextOffsetRange offsets = SelectionOffsetsInRoot();
  if (offsets.IsNotFound()) return false;
  if (!InsertText(text)) return false;
  UpdateLayout();
  if (Element* root = EditableRoot()) AddCompositionSpans(spans, root, offsets.start);
  const int64_t start = static_cast<int64_t>(std::min<uint64_t>(offsets.start, INT32_MAX));
  return MoveCaret(SaturatingAdd(start + Length(text), relative_caret));
}

bool CompositionController::FinishComposingText(int32_t behaviour) {
  if (!HasComposition()) return false;
  // Read before Clear, after which ComposingText would answer with an empty string; the
  // compositionend event needs the text.
  const std::u16string text = ComposingText();
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  if (owner == nullptr) return false;

  if (behaviour == 1) {
    const uint8_t handle_visible = owner->HandleVisible() ? 1 : 0;
    // The selection is saved as offsets, not positions, since handlers of compositionend may
    // change the nodes. After the dispatch RangeForOffsets maps the offsets back onto the updated
    // content.
    const TextOffsetRange offsets = SelectionOffsetsInRoot();
    RevealScope reveal(this);
    Clear();
    DispatchCompositionEndEvent(text);
    if (document() == nullptr) return false;
    UpdateLayout();
    PositionRange range = RangeForOffsets(offsets);
    if (range.start.IsNull()) return false;
    SetSelectionFromRange(range, SelectionOptions::EndTypingRun, handle_visible);
    return true;
  }

  UpdateLayout();
  Element* root = EditableRoot();
  if (root == nullptr) return false;
  // The end of the composed text is measured while the range still covers it. Clear must then come
  // before MoveCaret, whose limit would otherwise leave the composed text out.
  const TextOffsetRange composed = TextOffsetRange::Create(root, CompositionRange());
  if (composed.IsNotFound()) return false;
  Clear();
  if (!MoveCaret(static_cast<int32_t>(std::min<uint64_t>(composed.end, INT32_MAX)))) return false;
  DispatchCompositionEndEvent(text);
  return true;
}

void CompositionController::CancelComposition() {
  if (!HasComposition()) return;
  RevealScope reveal(this);
  UpdateLayout();
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  if (owner == nullptr || owner->DisplaySelectionAfterUpdate().IsNone()) return;
  // Note: the composed text is selected first, so that the empty text put in its place removes
  // it; from a caret inside the composition nothing would be removed.
  SelectComposition();
  // Cleared after selecting: SelectComposition needs the live range, while the removal below needs
  // just the selection.
  Clear();
  // The textInput event's default action puts the empty text in place of the selected composed
  // text, which removes it.
  InsertComposedText(std::u16string(), 0, CompositionKind::Cancel);
  if (document() == nullptr) return;
  if (FrameEditor* editor = FrameEditor::Of(*frame_)) editor->EndTypingRun();
  DispatchCompositionEndEvent(std::u16string());
}

// --- Selection offsets ---

TextOffsetRange CompositionController::SelectionOffsetsInRoot() {
  UpdateLayout();
  SelectionOwner* owner = frame_ != nullptr ? SelectionOwner::Of(*frame_) : nullptr;
  if (owner == nullptr || document() == nullptr) return TextOffsetRange::NotFound();
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  PositionRange range = shown.FirstRange();
  if (range.start.IsNull()) return TextOffsetRange::NotFound();
  // Outside editable content the offsets are counted from the root of the node's tree scope
  // instead, so a selection there can still be measured. RangeForOffsets has no such fallback and
  // answers with an empty range.
  Node* scope = EditingRootOfPosition(shown.base());
  if (scope == nullptr) {
    Node* container = shown.base().ContainerNode();
    if (container == nullptr || container->scope() == nullptr) return TextOffsetRange::NotFound();
    scope = container->scope()->root_node();
  }
  return TextOffsetRange::Create(scope, range);
}

// Offsets are resolved in the root holding the selection at this moment, not in the one where they
// were measured, so callers must keep the two the same.
PositionRange CompositionController::RangeForOffsets(const TextOffsetRange& offsets) {
  if (offsets.IsNotFound()) return PositionRange();
  UpdateLayout();
  Element* root = EditableRoot();
  if (root == nullptr) return PositionRange();
  return TextOffsetRange::CreateRange(offsets, root);
}

bool CompositionController::SetSelectionOffsets(const TextOffsetRange& offsets, uint32_t options) {
  PositionRange range = RangeForOffsets(offsets);
  if (range.start.IsNull()) return false;
  SetSelectionFromRange(range, options, 0);
  return true;
}

void CompositionController::SetSelectionOffsetsInRoot(const TextOffsetRange& offsets,
                                                      uint32_t options) {
  // Unlike SetSelectionOffsets, a frame that cannot edit, or offsets that cannot be placed, are
  // passed over without telling the caller.
  if (!CanEdit()) return;
  (void)SetSelectionOffsets(offsets, options);
}

TextOffsetRange CompositionController::CreateRangeForSelection(int32_t start, int32_t end,
                                                               int32_t text_length) {
  // Negative starts become 0, and an inverted range becomes a caret at its start: 5 and 3 give [5,
  // 5).
  start = std::max(start, 0);
  end = std::max(end, start);
  UpdateLayout();
  Element* root = EditableRoot();
  if (root == nullptr) return TextOffsetRange::NotFound();
  // The right limit starts as the length of the root's present text and is then adjusted for the
  // coming replacement. With 8 characters, 2 of them composed, and 3 to be inserted, it is 8 - 2 +
  // 3 = 9, so a requested offset of 12 is pulled back to 9.
  int64_t right =
      CountCharactersBetween(Position::FirstInNode(root), Position::LastInNode(root),
                             RangeTextWalkerFlags(RangeTextWalkerFlags::kObjectReplacement |
                                                  RangeTextWalkerFlags::kBetweenVisiblePositions));
  if (HasComposition()) {
    right -= PlainTextOfRange(CompositionRange(),
                              RangeTextWalkerFlags(RangeTextWalkerFlags::kObjectReplacement))
                 .Length();
  }
  right += std::max(text_length, 0);
  right = std::clamp<int64_t>(right, 0, INT32_MAX);
  return TextOffsetRange::Make(static_cast<int32_t>(std::min<int64_t>(start, right)),
                               static_cast<int32_t>(std::min<int64_t>(end, right)));
}

bool CompositionController::MoveCaret(int32_t offset) {
  UpdateLayout();
  // The composition must be gone by now. If 2 of 8 characters were still composed, the limit would
  // be 6, and a caret meant for 8 would land at 6.
  const TextOffsetRange range = CreateRangeForSelection(offset, offset, 0);
  if (range.IsNotFound() || !CanEdit()) return false;
  return SetSelectionOffsets(range, SelectionOptions::EndTypingRun);
}

// --- The frames' source ---

namespace {

// Supplies a controller for a frame on request; CompositionController::Of depends on frames
// getting theirs from here.
class ControllersSource final : public FrameTextInputSource {
 public:
  FrameTextInput* CreateTextInput(InProcessFrame& frame) override {
    return CompositionController::Create(&frame);
  }
};

}  // namespace

void InstallFrameCompositionControllers() {
  // The source is a function-local static, so the pointer handed to Install stays valid after this
  // returns, and a repeated call installs the same object.
  static ControllersSource source;
  FrameTextInputSource::Install(&source);
}

void UninstallFrameCompositionControllers() { FrameTextInputSource::Install(nullptr); }

}  // namespace engine
