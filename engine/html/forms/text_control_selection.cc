// The selection of text controls: the cached range and direction, the script-facing members
// (selectionStart, selectionEnd, selectionDirection, setSelectionRange, setRangeText, select),
// and the conversions between character indexes and positions in the inner editor.

#include <algorithm>
#include <limits>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

using editing_hooks::Position;
using editing_hooks::SelectionOwner;
using editing_hooks::SelectionRecord;

constexpr int32_t kInvalidStateErrorForSelection = 9;

// The select_event string serves twice: as the event type and as the "select" mode that
// SetRangeText compares against.
struct SelectionNames {
  InternedString none;
  InternedString forward;
  InternedString backward;
  InternedString select_event;
};

// Built on the first call and never deleted, so the references handed out here, and by
// SelectionDirectionText, stay valid for the life of the process.
const SelectionNames& Names() {
  static const SelectionNames* const kNames = [] {
    auto* names = new SelectionNames();
    names->none = InternedString("none");
    names->forward = InternedString("forward");
    names->backward = InternedString("backward");
    names->select_event = InternedString("select");
    return names;
  }();
  return *kNames;
}

bool IsLineBreakElement(const Node* node) {
  return node != nullptr && node->IsHtmlElement() &&
         static_cast<const Element*>(node)->HasHtmlTagName(GetHtmlNames().br_tag->local_name());
}

// The cast is unchecked: call this only after IsTextNode() has returned true.
uint32_t TextLength(const Node* node) { return static_cast<const Text*>(node)->length(); }

// The selection owner of the frame showing the control's document; null without a frame or
// without an editing layer.
SelectionOwner* OwnerFor(const Element& element) {
  Document* document = element.document();
  if (document == nullptr || document->frame() == nullptr) return nullptr;
  return editing_hooks::SelectionOwnerOf(*document);
}

// The previous node in tree order inside `root` (the last descendant of the previous sibling,
// else the parent); null once the walk leaves `root`.
Node* PreviousWithin(const Node* node, const Node* root) {
  if (node == root) return nullptr;
  // The node just before a sibling's subtree ends is that subtree's deepest last descendant, so
  // the walk visits nodes in exactly reversed tree order.
  if (Node* previous = node->previousSibling()) {
    while (Node* last = previous->lastChild()) previous = last;
    return previous;
  }
  Node* parent = node->parentNode();
  return parent == root ? nullptr : parent;
}

// A node counts as its own descendant here, and a null node gives false.
bool IsInclusiveDescendantOf(const Node* node, const Node* ancestor) {
  for (const Node* walk = node; walk != nullptr; walk = walk->parentNode()) {
    if (walk == ancestor) return true;
  }
  return false;
}

RefString Text8(const std::string& text) {
  RefString out;
  MakeRefString(&out, text.c_str());
  return out;
}

}  // namespace

const InternedString& SelectionDirectionText(int32_t direction) {
  if (direction == kSelectionHasForwardDirection) return Names().forward;
  if (direction == kSelectionHasBackwardDirection) return Names().backward;
  return Names().none;
}

// Text that is neither "forward" nor "backward" falls back to no direction instead of raising an
// error, so script can pass unknown values.
int32_t SelectionDirectionCode(const RefString& direction) {
  if (direction == Names().forward.string()) return kSelectionHasForwardDirection;
  if (direction == Names().backward.string()) return kSelectionHasBackwardDirection;
  return kSelectionHasNoDirection;
}

// While the control is focused the frame's live selection is the source; otherwise the cached
// range answers, which is how a control keeps its selection after losing focus.
uint32_t TextControlElement::SelectionStart() const {
  if (!IsTextControl()) return 0;
  if (IsFocusedElementOfDocument()) return ComputeSelectionStart();
  return cached_selection_start_;
}

uint32_t TextControlElement::SelectionEnd() const {
  if (!IsTextControl()) return 0;
  if (IsFocusedElementOfDocument()) return ComputeSelectionEnd();
  return cached_selection_end_;
}

const InternedString& TextControlElement::SelectionDirection() const {
  if (IsFocusedElementOfDocument()) return SelectionDirectionText(ComputeSelectionDirection());
  return SelectionDirectionText(cached_selection_direction_);
}

// Moving the start past the end drags the end along: with 1..3 selected, a start of 4 gives 4..4.
void TextControlElement::SetSelectionStart(uint32_t start) {
  SetSelectionRangeForBinding(start, std::max(start, SelectionEnd()),
                              SelectionDirection().string());
}

// The mirror case pulls the start back: with 2..5 selected, an end of 1 gives 1..1.
void TextControlElement::SetSelectionEnd(uint32_t end) {
  SetSelectionRangeForBinding(std::min(end, SelectionStart()), end, SelectionDirection().string());
}

void TextControlElement::SetSelectionDirection(const RefString& direction) {
  SetSelectionRangeForBinding(SelectionStart(), SelectionEnd(), direction);
}

// SetSelectionRange only reports whether the cached state changed; scheduling the select event is
// left to its callers, so a call that repeats the current state schedules nothing.
void TextControlElement::SetSelectionRangeForBinding(uint32_t start, uint32_t end,
                                                     const RefString& direction) {
  if (SetSelectionRange(start, end, SelectionDirectionCode(direction))) ScheduleSelectEvent();
}

// Updates the cache in all accepted cases and the frame's selection only when this control is
// focused. The result says whether the cached range or direction differs from before, not whether
// the frame's selection moved. Refused calls return false and leave the cache alone.
bool TextControlElement::SetSelectionRange(uint32_t start, uint32_t end, int32_t direction) {
  if (ShadowRootForScript() != nullptr || !IsTextControl()) return false;
  // The end is clamped first, because the start is then clamped to it. With five characters, (7,
  // 9) becomes 5..5, and a reversed (4, 2) collapses to 2..2.
  end = std::min(end, EditableText().Length());
  start = std::min(start, end);
  Document* document = this->document();
  // Done before the comparison below, so that a repeated request for no direction compares as
  // forward against a stored forward and counts as unchanged.
  if (direction == kSelectionHasNoDirection && document != nullptr &&
      document->frame() != nullptr && editing_hooks::EditingBehaviorOf(*document) != 0) {
    direction = kSelectionHasForwardDirection;
  }
  bool changed = start != cached_selection_start_ || end != cached_selection_end_ ||
                 direction != cached_selection_direction_;
  cached_selection_start_ = start;
  cached_selection_end_ = end;
  cached_selection_direction_ = direction;

  HtmlElement* editor = InnerEditorElement();
  SelectionOwner* owner = OwnerFor(*this);
  // An unfocused control stops here with its cache updated; touching the owner would move a
  // selection that belongs to whatever else is focused.
  if (!IsFocusedElementOfDocument() || owner == nullptr || editor == nullptr) return changed;
  Position first = PositionForIndex(editor, start);
  Position second = start == end ? first : PositionForIndex(editor, end);
  SelectionRecord record;
  // The base is the fixed end and the extent the moving one. For 1..4 backward, the base sits at 4
  // and the extent at 1, which is what ComputeSelectionDirection later reads back as backward.
  record.base = direction == kSelectionHasBackwardDirection ? second : first;
  record.extent = direction == kSelectionHasBackwardDirection ? first : second;
  record.affinity = editing_hooks::kAffinityDownstream;
  record.directional = direction != kSelectionHasNoDirection;
  if (owner->SetSelectionIfChanged(record, editing_hooks::kTextControlSelectionOptions))
    owner->DidChangeSelection(editing_hooks::kTextControlSelectionOptions);
  return changed;
}

// Selects everything by passing the largest index and letting SetSelectionRange clamp it. If the
// control is not yet focused, that first call reaches only the cache; the restore after Focus then
// carries the range into the frame's selection.
void TextControlElement::Select() {
  if (SetSelectionRange(0, std::numeric_limits<uint32_t>::max(), kSelectionHasNoDirection))
    ScheduleSelectEvent();
  // Focusing leaves the selection as it was just set.
  FocusRequest request;
  request.selection_behavior = 2;
  request.focus_type = 0;
  Focus(request);
  RestoreCachedSelection();
}

// Feeding the cache back through SetSelectionRange is mainly for its effect on the frame's
// selection. It reports a change only if the cached values no longer fit, for example when the
// text has become shorter than the cached end.
void TextControlElement::RestoreCachedSelection() {
  if (SetSelectionRange(cached_selection_start_, cached_selection_end_,
                        cached_selection_direction_)) {
    ScheduleSelectEvent();
  }
}

// Queues the event with the document's animation frame queue instead of dispatching it here, so
// listeners do not run inside the setter that caused it.
void TextControlElement::ScheduleSelectEvent() {
  Document* document = this->document();
  if (document == nullptr) return;
  // A document without a frame makes its queue suspended, so the event waits for a frame.
  Event* event = Event::CreateWithCurrentTime(Names().select_event.string(), true, false);
  event->SetTarget(this);
  document->EnsureAnimationFrameQueue()->EnqueueEvent(event);
}

// Brings the cache in line with the frame's selection, whoever moved it. The select event follows
// only for a user-made range, not for a caret, and unlike ScheduleSelectEvent it is dispatched
// before this returns.
void TextControlElement::SelectionChanged(bool user_triggered) {
  if (GetLayoutNode() == nullptr || !IsTextControl()) return;
  CacheComputedSelection();
  SelectionOwner* owner = OwnerFor(*this);
  if (owner == nullptr || !user_triggered ||
      owner->SelectionType() != editing_hooks::kRangeSelection) {
    return;
  }
  Event* event = Event::CreateWithCurrentTime(Names().select_event.string(), true, false);
  event->SetTrusted();
  DispatchEventAtNode(this, event->CreateDispatchRecord());
}

// Without a selection owner the computed values are the cached ones, so this changes nothing;
// without a frame it resets the cache to 0..0 with no direction.
void TextControlElement::CacheComputedSelection() {
  cached_selection_start_ = ComputeSelectionStart();
  cached_selection_end_ = ComputeSelectionEnd();
  cached_selection_direction_ = ComputeSelectionDirection();
}

void TextControlElement::SetRangeText(const RefString& replacement, BindingErrorState* errors) {
  // No mode is named, so the old selection is carried over by the preserve rules of the longer
  // overload.
  SetRangeText(replacement, SelectionStart(), SelectionEnd(), RefString(), errors);
}

void TextControlElement::SetRangeText(const RefString& replacement, uint32_t start, uint32_t end,
                                      const RefString& selection_mode, BindingErrorState* errors) {
  // Checked on the raw arguments, before clamping: (12, 9) throws even on a short text where both
  // would clamp to the same index, while (9, 12) is accepted and appends.
  if (start > end) {
    errors->ThrowDomException(kIndexSizeError,
                              Text8("The start " + std::to_string(start) + " is after the end " +
                                    std::to_string(end) + "."));
    return;
  }
  if (ShadowRootForScript() != nullptr) return;
  // A control that does not act as a text control now (a checkbox input) has no text to edit;
  // its value must not become the replacement.
  if (!IsTextControl()) {
    errors->ThrowDomException(kInvalidStateErrorForSelection,
                              "This control does not support text selection.");
    return;
  }
  RefString text = EditableText();
  const uint32_t length = text.Length();
  const uint32_t replacement_length = replacement.Length();
  // Both ends are read before SetValue, since the preserve branch needs offsets into the old text.
  const uint32_t selection_start = SelectionStart();
  const uint32_t selection_end = SelectionEnd();
  start = std::min(start, length);
  end = std::min(end, length);

  // Joins the kept head, the replacement and the kept tail. Replacing 1..3 of "hello" with "XYZ"
  // gives "h" + "XYZ" + "lo".
  std::u16string units;
  units.reserve(length + replacement_length);
  for (uint32_t i = 0; i < start; ++i) units.push_back(text[i]);
  for (uint32_t i = 0; i < replacement_length; ++i) units.push_back(replacement[i]);
  for (uint32_t i = end; i < length; ++i) units.push_back(text[i]);
  SetValue(MakeRefString16(units.data(), static_cast<uint32_t>(units.size())),
           ValueChangeEventBehavior::kNone, TextFieldSelectionBehavior::kDoNotSetSelection);

  // The replaced range [start, end) became [start, new_end).
  const uint32_t new_end = start + replacement_length;
  uint32_t new_start_index = 0;
  uint32_t new_end_index = 0;
  if (selection_mode == Names().select_event.string()) {
    new_start_index = start;
    new_end_index = new_end;
  } else if (selection_mode.EqualsCString("start")) {
    new_start_index = new_end_index = start;
  } else if (selection_mode.EqualsCString("end")) {
    new_start_index = new_end_index = new_end;
  } else {
    // Preserve: offsets past the range move by the change in length, offsets inside it go to
    // its start (a selection start) or its new end (a selection end).
    const int64_t delta = static_cast<int64_t>(new_end) - static_cast<int64_t>(end);
    // Example: replacing 1..3 with four characters makes new_end 5 and delta 2. An old selection
    // 4..5 moves to 6..7, while 2..2, inside the range, widens to 1..5. Delta is signed because a
    // shorter replacement moves offsets back.
    if (selection_start > end) {
      new_start_index = static_cast<uint32_t>(selection_start + delta);
    } else if (selection_start > start) {
      new_start_index = start;
    } else {
      new_start_index = selection_start;
    }
    if (selection_end > end) {
      new_end_index = static_cast<uint32_t>(selection_end + delta);
    } else if (selection_end > start) {
      new_end_index = new_end;
    } else {
      new_end_index = selection_end;
    }
  }
  if (SetSelectionRange(new_start_index, new_end_index, kSelectionHasNoDirection))
    ScheduleSelectEvent();
}

// Without a frame the answer is 0, not the cached start. Otherwise the owner's position is
// translated into a character index, which is 0 if that position lies outside the inner editor.
uint32_t TextControlElement::ComputeSelectionStart() const {
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return 0;
  SelectionOwner* owner = OwnerFor(*this);
  // Without an editing layer the cache is all there is.
  if (owner == nullptr) return cached_selection_start_;
  HtmlElement* editor = InnerEditorElement();
  if (owner->Granularity() == editing_hooks::kCharacterGranularity)
    return IndexForPosition(editor, owner->Start());
  // For coarser granularities the visible position is used. It depends on layout, so style and
  // layout are brought up to date first and the owner refreshed after them, before VisibleStart is
  // read.
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
  owner->Refresh();
  return IndexForPosition(editor, owner->VisibleStart());
}

uint32_t TextControlElement::ComputeSelectionEnd() const {
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return 0;
  SelectionOwner* owner = OwnerFor(*this);
  if (owner == nullptr) return cached_selection_end_;
  HtmlElement* editor = InnerEditorElement();
  if (owner->Granularity() == editing_hooks::kCharacterGranularity)
    return IndexForPosition(editor, owner->End());
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
  owner->Refresh();
  return IndexForPosition(editor, owner->VisibleEnd());
}

int32_t TextControlElement::ComputeSelectionDirection() const {
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return kSelectionHasNoDirection;
  SelectionOwner* owner = OwnerFor(*this);
  if (owner == nullptr) return cached_selection_direction_;
  if (!owner->IsDirectional()) return kSelectionHasNoDirection;
  // A directional selection whose two ends coincide has its base at its start, so it reads as
  // forward.
  return owner->Base() == owner->Start() ? kSelectionHasForwardDirection
                                         : kSelectionHasBackwardDirection;
}

// Turns a character index into a position, counting each text unit and each line break element as
// one. In "ab", break, "cd", index 4 uses up 2 for "ab" and 1 for the break, then lands at offset
// 1 in "cd".
Position TextControlElement::PositionForIndex(HtmlElement* inner_editor, uint32_t index) {
  if (inner_editor == nullptr) return Position();
  // Index 0 never anchors to a line break: it goes into a leading text node, or else to offset 0
  // of the editor.
  if (index == 0) {
    Node* first = TreeTraversal::NextWithin(inner_editor, inner_editor);
    if (first != nullptr && first->IsTextNode()) return Position::InNode(first, 0);
    return Position::InNode(inner_editor, 0);
  }
  uint32_t remaining = index;
  Node* last_seen = nullptr;
  for (Node* node = inner_editor->firstChild(); node != nullptr;
       node = TreeTraversal::NextWithin(node, inner_editor)) {
    if (IsLineBreakElement(node)) {
      if (remaining == 0) return Position::BeforeNode(node);
      --remaining;
      last_seen = node;
    } else if (node->IsTextNode()) {
      const uint32_t length = TextLength(node);
      // The comparison is strict, so an index at the end of a text node moves on to the next text
      // or break. Index 2 in "ab", break, "cd" becomes the position before the break; only when
      // nothing follows does it stay at the end of the text.
      if (remaining < length) return Position::InNode(node, static_cast<int32_t>(remaining));
      remaining -= length;
      last_seen = node;
    }
  }
  // Past the end: after the last character or line break, else in the editor itself.
  if (last_seen == nullptr) return Position::InNode(inner_editor, 0);
  if (last_seen->IsTextNode())
    return Position::InNode(last_seen, static_cast<int32_t>(TextLength(last_seen)));
  return Position::AfterNode(last_seen);
}

// The inverse of PositionForIndex: it walks backwards from the position to the editor, adding up
// text lengths and line breaks. Offset 1 in "cd" of "ab", break, "cd" gives 1 + 1 + 2 = 4. Null
// positions and positions outside the editor give 0.
uint32_t TextControlElement::IndexForPosition(HtmlElement* inner_editor, const Position& position) {
  if (inner_editor == nullptr || position.IsNull()) return 0;
  if (!IsInclusiveDescendantOf(position.anchor, inner_editor)) return 0;
  if (position.anchor == inner_editor && position.anchor_kind == editing_hooks::kBeforeAnchor)
    return 0;
  Node* container = position.ContainerNode();
  Node* start = position.NodeBefore();
  if (start == nullptr) start = container;
  // A position after the editor itself must count the whole content, so the walk starts from the
  // last child; starting at the editor would end the loop at once with 0.
  if (start == inner_editor && position.anchor == inner_editor &&
      position.anchor_kind == editing_hooks::kAfterAnchor) {
    start = inner_editor->lastChild();
  }
  uint32_t index = 0;
  for (Node* node = start; node != nullptr && node != inner_editor;
       node = PreviousWithin(node, inner_editor)) {
    if (node->IsTextNode()) {
      uint32_t length = TextLength(node);
      // Only the node holding the position counts in part. The offset is raised to at least 0
      // before the unsigned conversion, as a negative one would turn into a huge length.
      if (node == container)
        length = std::min(length, static_cast<uint32_t>(std::max(0, position.offset)));
      index += length;
    } else if (IsLineBreakElement(node)) {
      ++index;
    }
  }
  return index;
}

// Builds the record from the cached range, without asking the selection owner for the end points.
// An editor without children gives a caret at its offset 0.
SelectionRecord TextControlElement::Selection() const {
  SelectionRecord record;
  HtmlElement* editor = InnerEditorElement();
  if (GetLayoutNode() == nullptr || !IsTextControl() || editor == nullptr) return record;
  if (!editor->hasChildren()) {
    record.base = record.extent = Position::InNode(editor, 0);
    return record;
  }
  const uint32_t start = cached_selection_start_;
  const uint32_t end = cached_selection_end_;
  bool found_start = false;
  bool found_end = false;
  uint32_t offset = 0;
  for (Node* node = editor->firstChild(); node != nullptr && !(found_start && found_end);
       node = TreeTraversal::NextWithin(node, editor)) {
    uint32_t length = 0;
    if (node->IsTextNode()) {
      length = TextLength(node);
    } else if (IsLineBreakElement(node)) {
      length = 1;
    } else {
      // Other elements add no length themselves; the walk still goes on to the nodes inside them.
      continue;
    }
    // A line break cannot hold an offset, so its place is expressed in its parent: a break that is
    // child 1 gives offset 1 before it and 2 after it.
    auto place = [&](uint32_t index) {
      if (node->IsTextNode()) return Position::InNode(node, static_cast<int32_t>(index - offset));
      return Position::InNode(node->parentNode(),
                              static_cast<int32_t>(node->NodeIndex() + (index - offset)));
    };
    // Both bounds are inclusive and the first match wins, so an index on a boundary stays at the
    // end of the earlier node, unlike in PositionForIndex.
    if (!found_start && offset <= start && start <= offset + length) {
      record.base = place(start);
      found_start = true;
    }
    if (!found_end && offset <= end && end <= offset + length) {
      record.extent = place(end);
      found_end = true;
    }
    offset += length;
  }
  // If the cached range runs past the current text, one end is never found; a default record is
  // returned rather than one with a single end set.
  if (!found_start || !found_end) return SelectionRecord();
  record.directional = !(SelectionDirection() == Names().none);
  return record;
}

}  // namespace engine
