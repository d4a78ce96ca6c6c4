/*
 * Applies selection changes for one frame and tells everything that depends on them. A setter
 * builds endpoints and goes through SetSelection, which stores them in the cache and, if they
 * differ from the old ones, runs the notifications: focus, caret, painting, text control, reveal,
 * node observers, pointer controller and a queued event. Steps in that chain can replace or drop
 * the document, so the chain compares document_ again as it goes. Attaching a document moves the
 * tree-change observer and empties the cache without any of those notifications. The hook classes
 * at the end connect frames and focused editing hosts to their owner.
 */
#include "engine/editing/selection/selection_owner.h"

#include "engine/dom/collections/range.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/editing_host_focus_hooks.h"
#include "engine/dom/names/float_quad.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/html/window_object.h"

namespace engine {

// caret_ is built from cache_, and members initialise in declaration order, so cache_ has to stay
// declared before caret_ in the class.
SelectionOwner::SelectionOwner(InProcessFrame* frame)
    : frame_(frame),
      painted_selection_(this),
      cache_(MakeGarbageCollected<SelectionCache>(frame)),
      caret_(MakeGarbageCollected<CaretKeeper>(frame, cache_)),
      pointer_selection_(PointerSelectionController::Create(frame)) {
  // The heap members are raw pointers, so storing them tells the collector nothing by itself; each
  // store is paired with a barrier call here and with an entry in Trace.
  HeapWriteBarrier(this, cache_);
  HeapWriteBarrier(this, caret_);
  HeapWriteBarrier(this, pointer_selection_);
  Page* page = frame->page();
  // A frame without a page counts as unfocused, so its caret starts hidden.
  focused_ = page != nullptr && page->focus_controller().focused_frame() == frame;
  // The caret shows only while the frame is focused and active.
  caret_->set_hidden(IsFocusedAndActive() ? 0 : 1);
}

SelectionOwner::~SelectionOwner() {
  // The notifier holds this object as an observer and would otherwise call into a destroyed owner.
  // document_ is null here when no document was attached or DocumentDestroyed has already run.
  if (document_ != nullptr) document_->tree_change_notifier().RemoveObserver(this);
}

// A null selection stays null through the cast, so callers test the result. The cast itself is
// unchecked and relies on OwnersSource::CreateSelection making the frame's selection.
SelectionOwner* SelectionOwner::Of(InProcessFrame& frame) {
  // Every selection a frame holds is an owner: only the owners' source makes them.
  return static_cast<SelectionOwner*>(frame.selection());
}

// Pending sheets are handled first so that the layout which follows is computed from their styles.
// Without a document this does nothing, and the callers go on to read the cache as it is.
void SelectionOwner::UpdateStyleAndLayout() {
  if (document_ == nullptr) return;
  document_->RunStyleUpdateForPendingSheets();
  document_->RunStyleAndLayoutUpdate();
}

const DisplaySelection& SelectionOwner::DisplaySelectionAfterUpdate() {
  UpdateStyleAndLayout();
  return cache_->Refresh();
}

const DisplaySelection& SelectionOwner::DisplaySelectionWithoutUpdate() {
  return cache_->Refresh();
}

// Falls back to the document element when the shown start lies in no editable root, and to null
// when there is no document either.
Element* SelectionOwner::EditableRootOrDocumentElement() {
  const DisplaySelection& selection = DisplaySelectionAfterUpdate();
  if (Element* root = EditingRootOfPosition(selection.start())) return root;
  return document_ != nullptr ? document_->documentElement() : nullptr;
}

// The strategy reset, the granularity and the typing side effects come before the comparison, so
// they take effect even when the answer is false. Callers that get true must follow with
// DidChangeSelection, as SetSelection does.
bool SelectionOwner::SetSelectionIfChanged(const SelectionEndpoints& endpoints, uint32_t options,
                                           int32_t granularity) {
  // With editing-behaviour kind 0 (the only one settings give yet) the directional flag is the
  // caller's.
  SelectionEndpoints copy = endpoints;
  // The strategy is null until it is first asked for. A caller that is itself moving the extent
  // through the strategy can pass KeepExtentStrategy to retain its state between steps.
  if (extent_strategy_ != nullptr && (options & SelectionOptions::KeepExtentStrategy) == 0)
    extent_strategy_->Reset();
  granularity_ = granularity;
  if ((options & SelectionOptions::EndTypingRun) != 0) editor_.EndTypingRun();
  if ((options & SelectionOptions::ClearTypingStyle) != 0) editor_.ClearTypingStyle();

  // Taken as a copy, because SetSelection on the cache overwrites the stored ends while the old
  // ones are still needed to work out old_start.
  SelectionEndpoints old = cache_->endpoints();
  // Two empty selections count as the same whatever their other fields hold, so a differing
  // affinity or granularity alone causes no notification.
  if (old.base.IsNull() && copy.base.IsNull()) return false;
  if (SelectionEndpoints::Equals(old, copy)) return false;
  cache_->SetSelection(copy);
  if (frame_->view() != nullptr) frame_->view()->ScheduleVisualUpdate();

  Position old_start;
  if (!old.base.IsNull()) {
    // Equal ends need no tree-order comparison. Otherwise the earlier end is the start: with base
    // at offset 5 and extent at offset 2 of one text node the comparison is positive, so old_start
    // becomes offset 2.
    if (Position::Equals(old.base, old.extent)) {
      old_start = old.base;
    } else {
      old_start = ComparePositions(old.base, old.extent) >= 0 ? old.extent : old.base;
    }
  }
  // The editor hears of the change after the cache holds the new ends, and gets the old start as
  // an argument since it can no longer be read from the cache. A null old_start means there was no
  // selection before.
  editor_.OnSelectionChanged(old_start, options);
  return true;
}

// Runs the notifications in a fixed order. Moving focus, selecting the owner element and revealing
// can each end with another document attached or none, so document_ is compared with the one seen
// at entry after each of them, and the remaining steps are dropped on a mismatch.
void SelectionOwner::DidChangeSelection(uint32_t options, int32_t cursor_alignment) {
  Document* entry_document = document_;
  auto document_changed = [&] { return document_ == nullptr || document_ != entry_document; };
  if (document_changed()) return;
  // An empty selection has no place to focus, so clearing the selection leaves the focus where it
  // is.
  if (!cache_->endpoints().base.IsNull() && (options & SelectionOptions::KeepFocus) == 0) {
    FocusSelectionNodeIfNeeded();
    if (document_changed()) return;
  }
  caret_->StopBlink();
  if (frame_->view() != nullptr) frame_->view()->ScheduleVisualUpdate();
  painted_selection_.set_needs_update(true);
  // The remembered x belonged to the old caret place. The marker is the smallest int32_t rather
  // than 0 or -1, so those stay usable as real coordinates.
  remembered_caret_x_ = kNoCaretX;
  if ((options & SelectionOptions::KeepFocus) == 0) {
    SelectOwnerElementIfAllSelected();
    if (document_changed()) return;
  }
  NotifyTextControl((options & SelectionOptions::ByUser) != 0);
  // Changes not made by the user do not scroll from here; a caller that wants that calls
  // RevealSelection itself, as HostFocusPlacesCaret does.
  if ((options & SelectionOptions::ByUser) != 0) {
    // With editing-behaviour kind 0 (the only one settings give yet) a forced reveal centres.
    RevealSelection(
        cursor_alignment == 1 ? ScrollAlignment::kCenterAlways : ScrollAlignment::kCenterIfNeeded,
        0);
    if (document_changed()) return;
  }
  // These three run last, once focus and scrolling have settled, so they see the final state of
  // this change. The event is only queued, so its listeners do not run inside this call.
  NotifyNodeObserverCache();
  pointer_selection_->OnSelectionChanged();
  QueueSelectionChange();
}

void SelectionOwner::SetSelection(const SelectionEndpoints& endpoints, uint32_t options,
                                  int32_t cursor_alignment, int32_t granularity) {
  // Setting the same ends again stops after the first step: no focus move, no scroll and no event.
  if (SetSelectionIfChanged(endpoints, options, granularity)) {
    DidChangeSelection(options, cursor_alignment);
  }
}

void SelectionOwner::SetSelectionFromFlatTree(const FlatSelectionEndpoints& endpoints,
                                              int32_t granularity) {
  SetSelection(endpoints.ToDomTree(), SelectionOptions::Programmatic, 0, granularity);
}

bool SelectionOwner::SetSelectionToRange(const PositionRange& range, int32_t affinity,
                                         uint32_t options) {
  // Only the start is tested; the end is passed on as given.
  if (range.start.IsNull()) return false;
  SelectionEndpoints endpoints;
  endpoints.base = range.start;
  endpoints.extent = range.end;
  endpoints.affinity = affinity;
  SetSelection(endpoints, options, 0, kCharacterGranularity);
  return true;
}

void SelectionOwner::SetSelectionBetween(const DisplayPosition& base, const Position& extent,
                                         int32_t granularity) {
  // When one end is missing the other stands in and the result is a caret. If both are missing,
  // base_position is null and the current selection stays untouched.
  Position base_position = base.IsNull() ? extent : base.position();
  Position extent_position = extent.IsNull() ? base.position() : extent;
  if (base_position.IsNull()) return;
  SelectionEndpoints endpoints;
  endpoints.base = base_position;
  endpoints.extent = extent_position;
  // Affinity comes from base even when base is null and extent supplied the position.
  endpoints.affinity = static_cast<int32_t>(base.affinity());
  endpoints.granularity = granularity;
  // Carried over from the current selection, so re-spanning it does not change whether its handles
  // show.
  endpoints.handle_visible = cache_->endpoints().handle_visible;
  SetSelection(endpoints, SelectionOptions::Programmatic, 0, granularity);
}

void SelectionOwner::Clear() {
  granularity_ = kCharacterGranularity;
  if (extent_strategy_ != nullptr) extent_strategy_->Reset();
  // Clearing goes through the usual door, so listeners hear of it, while clearing a selection that
  // is already cleared notifies nobody.
  SetSelection(SelectionEndpoints::MakeDefault(), SelectionOptions::Programmatic, 0,
               kCharacterGranularity);
}

// Acts only for nodes connected to an active document, since removals elsewhere cannot disturb
// what the user is typing. The stored ends are not adjusted here.
void SelectionOwner::BeforeNodeRemoval(Node* node) {
  if (node == nullptr || !node->IsConnected()) return;
  Document* document = node->document();
  if (document == nullptr || !document->IsActive()) return;
  // The typing edit's own steps keep its run open.
  if (TypingRunKeptScope::Active()) return;
  // FIXME: a removal by an editing command that script issued leaves the typing run open; that
  // command state comes with the editing commands.
  editor_.EndTypingRun();
}

// The container stands for all its children: one call covers the whole batch, and the connected
// and active tests are made on the container.
void SelectionOwner::ChildrenWillBeRemoved(ParentNode* container) { BeforeNodeRemoval(container); }

void SelectionOwner::DocumentGone(Document* document) {
  // A notice about a document other than the attached one is ignored, so it cannot wipe the state
  // of the current one.
  if (document == document_) DocumentDestroyed();
}

void SelectionOwner::DocumentDestroyed() {
  granularity_ = kCharacterGranularity;
  painted_selection_.Reset();
  editor_.ClearTypingStyle();
  // With the pointer null, neither the destructor nor the next DidAttachDocument reaches for the
  // notifier of a document that is gone. The cache is emptied later, by DidAttachDocument.
  document_ = nullptr;
}

// Leaves the focus alone when nothing is selected, the frame is not focused, or the start lies
// outside editable content. Once there is an editable root, the focus either moves to an element
// found by the walk or is cleared.
void SelectionOwner::FocusSelectionNodeIfNeeded() {
  const DisplaySelection& shown = DisplaySelectionAfterUpdate();
  if (shown.IsNone() || !focused_ || document_ == nullptr) return;
  Node* target = EditingRootOfPosition(shown.start());
  if (target == nullptr) return;
  document_->RunStyleUpdateForPendingSheets();
  // The nearest mouse-focusable element from the editable root outwards takes the focus (a text
  // field's inner editor hands it to its field); a frame's owner element never does (its frame
  // keeps its own focus).
  while (target != nullptr) {
    // A shadow root cannot take focus itself, so the walk steps to its host and continues in the
    // outer tree.
    if (target->IsShadowRoot()) {
      target = target->ParentOrShadowHostNode();
      continue;
    }
    // Any other non-element, such as the document node, ends the walk with nothing found, which
    // leads to the clearing below.
    if (!target->IsElementNode()) break;
    auto* element = static_cast<Element*>(target);
    if (element->IsMouseFocusable() && !element->IsFrameOwnerElement()) {
      FocusRequest request;
      request.focus_type = 2;
      document_->SetFocusedElement(element, request);
      return;
    }
    target = target->ParentOrShadowHostNode();
  }
  document_->ClearFocusedElement();
}

void SelectionOwner::NotifyTextControl(bool by_user) {
  // Uses the base rather than the start, and an empty selection has no container, so no control is
  // told when the selection is cleared.
  Node* container = cache_->endpoints().base.ContainerNode();
  if (container == nullptr) return;
  if (TextControlElement* control = TextControlHostOf(container))
    control->SelectionChanged(by_user);
}

void SelectionOwner::NotifyNodeObserverCache() {
  const SelectionEndpoints& stored = cache_->endpoints();
  if (stored.base.IsNull() || document_ == nullptr) return;
  // Asks for an existing cache only, so a document without one does not gain one through a
  // selection change. The node passed is the start's container, which differs from the base's when
  // a selection across nodes was made backwards.
  if (NodeObserverCache* observers = document_->ExistingNodeObserverCache()) {
    observers->SelectionChanged(stored.Start().ContainerNode());
  }
}

void SelectionOwner::QueueSelectionChange() {
  WindowObject* window = frame_->window();
  if (window == nullptr || document_ == nullptr) return;
  Event* event =
      Event::CreateWithCurrentTime(InternedString("selectionchange").string(), false, false);
  // Events are not merged here: three changes in a row queue three events, and the counter rises
  // by three. Changes that returned early for lack of a window or document are not counted.
  window->EnqueueDocumentEvent(event);
  ++queued_selectionchange_count_;
}

// The order matters: the observer leaves the old document's notifier before document_ is
// overwritten, and the cache drops the old ends before it is given the new document. Clearing the
// cache directly bypasses SetSelection, so attaching queues no event. A null document detaches the
// owner.
void SelectionOwner::DidAttachDocument(Document* document) {
  if (document_ != nullptr) document_->tree_change_notifier().RemoveObserver(this);
  document_ = document;
  HeapWriteBarrier(this, document);
  if (document_ != nullptr) document_->tree_change_notifier().AddObserver(this);
  granularity_ = kCharacterGranularity;
  cache_->Clear();
  cache_->SetDocument(document);
  painted_selection_.Reset();
}

// Called once layout is done, so it works from the stored ends and does not ask for another layout
// update.
void SelectionOwner::DidLayout() {
  // The shown selection follows the new layout at its next read (the document's update counter
  // moved); what is painted is worked out again.
  if (!cache_->endpoints().base.IsNull()) painted_selection_.set_needs_update(true);
  // The caret blinks on or off and its painter follows it.
  caret_->UpdateDisplay();
}

void SelectionOwner::PlaceCaretAtPoint(IntPoint contents_point) {
  if (document_ == nullptr) return;
  // The point is matched against laid-out boxes, so layout has to be current before the lookup.
  UpdateStyleAndLayout();
  DisplayPosition place = CaretPlaceForContentsPoint(contents_point, *frame_);
  // A point that hits no caret place keeps the existing selection instead of clearing it.
  if (place.IsNull()) return;
  SelectionEndpoints endpoints;
  endpoints.base = endpoints.extent = place.position();
  endpoints.affinity = static_cast<int32_t>(place.affinity());
  endpoints.handle_visible = 1;
  SetSelection(endpoints, SelectionOptions::User, 0, kCharacterGranularity);
}

void SelectionOwner::Trace(runtime_base::GcTracer* tracer) const {
  // Held weakly and passed by address, so the selection does not keep its document alive and the
  // collector can clear the field. The other members are strong.
  tracer->TraceWeakMember(&document_);
  tracer->TraceMember(frame_);
  tracer->TraceMember(cache_);
  tracer->TraceMember(caret_);
  tracer->TraceMember(pointer_selection_);
  painted_selection_.Trace(tracer);
}

namespace {

class OwnersSource final : public FrameSelectionSource {
 public:
  // Answers with the default state when the frame has no owner or the owner no document. Asking
  // can run style and layout, because the shown form is brought up to date first.
  FrameSelectionState SelectionOf(InProcessFrame& frame) override {
    FrameSelectionState state;
    SelectionOwner* owner = SelectionOwner::Of(frame);
    if (owner == nullptr || owner->document() == nullptr) return state;
    const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
    // The cast pairs the two enumerations by value, so their numbering has to stay in step.
    state.kind = static_cast<FrameSelectionKind>(shown.kind());
    if (!shown.IsNone()) state.document = owner->document();
    state.bounds = SelectionBoundsInDocument(shown);
    return state;
  }
  // SelectionOwner::Of casts without a check on the strength of this: a different hooks type
  // returned here would break it.
  FrameSelectionHooks* CreateSelection(InProcessFrame& frame) override {
    return MakeGarbageCollected<SelectionOwner>(&frame);
  }
};

// A focused editing host takes the caret at its start unless the selection already lies in it,
// and the selection is revealed.
class HostFocusPlacesCaret final : public EditingHostFocusHooks {
 public:
  void DidFocusEditingHost(Element& host) override {
    Document* document = host.document();
    InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
    SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
    // An owner attached to a different document than the host's must not be given a position in
    // this one.
    if (owner == nullptr || owner->document() != document) return;
    const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
    // Returns before the reveal as well, so refocusing a host that already holds the selection
    // does not scroll.
    if (shown.EditingRoot() == &host) return;
    SelectionEndpoints endpoints;
    // An atomic host takes the caret before itself, since it is not edited from within; any other
    // host takes it at its first inner position.
    endpoints.base = endpoints.extent = IsAtomicForEditing(&host)
                                            ? Position(&host, AnchorKind::Before)
                                            : Position::FirstInNode(&host);
    // The focus is where it should be already: the change keeps it.
    constexpr uint32_t kOptions = SelectionOptions::Programmatic | SelectionOptions::KeepFocus;
    // KeepFocus makes DidChangeSelection skip its focus step, which would otherwise set the focus
    // again from inside this focus notification.
    if (owner->SetSelectionIfChanged(endpoints, kOptions, kCharacterGranularity))
      owner->DidChangeSelection(kOptions, 0);
    // The reveal runs even when the ends were unchanged, but not if the notifications above left
    // the owner with another document.
    if (owner->document() == document) owner->RevealSelection(ScrollAlignment::kCenterIfNeeded, 0);
  }
};

// The hook registration keeps a plain pointer to this object, so it has static lifetime, like the
// source in InstallFrameSelectionOwners.
HostFocusPlacesCaret g_host_focus_places_caret;

}  // namespace

void InstallFrameSelectionOwners() {
  static OwnersSource source;
  FrameSelectionSource::Install(&source);
  SetEditingHostFocusHooks(&g_host_focus_places_caret);
  InstallTextControlSelectionHooks();
}

void UninstallFrameSelectionOwners() {
  FrameSelectionSource::Install(nullptr);
  SetEditingHostFocusHooks(nullptr);
  UninstallTextControlSelectionHooks();
}

}  // namespace engine
