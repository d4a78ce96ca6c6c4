#include "engine/editing/commands/edit_command_stand_ins.h"

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/edits/line_break_insert_edit.h"
#include "engine/editing/edits/typing_insert_edit.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/style_snapshot.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Names and keywords are interned: they live for the process.
RefString Name(const char* text) { return InternedString(text).string(); }

bool IsSpan(const Node* node) {
  // Interned names live for the process.
  static const InternedString& span = *new InternedString("span");
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(span);
}

bool IsText(const Node* node) { return node != nullptr && node->IsTextNode(); }
Text* AsText(Node* node) { return IsText(node) ? static_cast<Text*>(node) : nullptr; }

SelectionEndpoints EndpointsBetween(const Position& base, const Position& extent) {
  SelectionEndpoints endpoints;
  endpoints.base = base;
  endpoints.extent = extent;
  return endpoints;
}

// Starts a stand-in command from the selection its caller shows rather than the frame's.
void StartFrom(CompoundEdit* command, const DisplaySelection& selection) {
  command->SetStartingSelection(selection);
  command->SetEndingSelection(selection);
}

}  // namespace

// --- TypingEdit

TypingEdit::TypingEdit(Document* document, const DisplaySelection& starting_selection,
                       int32_t input_type)
    : CompoundEdit(document), last_input_type_(input_type) {
  StartFrom(this, starting_selection);
}

uint32_t TypingEdit::StepCount() { return EnsureHistoryEntry()->steps().size(); }

void TypingEdit::DoApply(EditAbortFlag* abort) {
  if (pending_ != nullptr) pending_result_ = (*pending_)(abort);
}

bool TypingEdit::Run(const DisplaySelection& selection, int32_t input_type,
                     const Operation& operation) {
  if (selection.IsNone()) return false;
  last_input_type_ = input_type;
  last_text_ = RefString();
  SetEndingSelection(selection);
  if (!applied_) {
    applied_ = true;
    pending_ = &operation;
    pending_result_ = false;
    (void)Apply();
    pending_ = nullptr;
    return pending_result_;
  }
  // More typing on the open command: its entry takes the new steps.
  EnsureHistoryEntry();
  DeferredEventScope hold_events;
  EditAbortFlag abort = 0;
  return operation(&abort);
}

bool TypingEdit::InsertText(const DisplaySelection& selection, const RefString& text,
                            bool select_inserted, int32_t input_type, const RefString& style_text) {
  return Run(selection, input_type, [&](EditAbortFlag* abort) {
    return DoInsertText(text, select_inserted, style_text, abort);
  });
}

bool TypingEdit::DoInsertText(const RefString& text, bool select_inserted,
                              const RefString& given_style_text, EditAbortFlag* abort) {
  const bool was_range = ending_selection().IsRange();
  if (text.IsEmpty()) {
    // No text in place of a range removes it; at a caret nothing changes.
    if (!was_range) return false;
    const uint32_t before = StepCount();
    DeleteSelection(abort, false, true, false, true);
    if (*abort != 0 || StepCount() == before) return false;
    last_text_ = text;
    return true;
  }
  // Unstyled typing at a caret is the typing insertion edit's (placeholders, tabs, spaces).
  // FIXME: styled typing and typing over a range take it too once the styling edit applies the
  // typing style it is given.
  if (!was_range && given_style_text.IsEmpty()) {
    InProcessFrame* frame = document()->frame();
    SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
    StyleSnapshot* typing = owner != nullptr ? owner->editor().TypingStyle() : nullptr;
    if (typing == nullptr || typing->IsEmpty()) {
      const uint32_t before = StepCount();
      ApplyChild(InsertTextEdit::Create(document(), text, select_inserted, 0), abort);
      if (*abort != 0 || StepCount() == before) return false;
      last_text_ = text;
      return true;
    }
  }
  RefString style_text = given_style_text;
  if (was_range) {
    DeleteSelection(abort, false, true, false, true);
    if (*abort != 0) return false;
    // The deletion leaves the look of what it removed as the editor's typing style.
    InProcessFrame* frame = document()->frame();
    SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
    StyleSnapshot* typing = owner != nullptr ? owner->editor().TypingStyle() : nullptr;
    style_text = typing != nullptr ? typing->AsText() : RefString();
  }
  const Position at = ending_selection().start();
  Node* container = at.ContainerNode();
  if (container == nullptr) return false;
  int32_t offset = at.OffsetInContainer();
  Text* target = AsText(container);
  // After a text node, type into its end.
  if (target == nullptr && offset > 0) {
    if (Text* before = AsText(container->ChildAt(offset - 1))) {
      target = before;
      offset = static_cast<int32_t>(before->length());
    }
  }
  // Styled typing goes into a span of that style: the one the text is in, or one right beside
  // the insertion point; otherwise a new one.
  if (target != nullptr && !style_text.IsEmpty()) {
    auto styled = [&style_text](Node* node) {
      return IsSpan(node) &&
             static_cast<Element*>(node)->GetAttributeByName(Name("style")) == style_text;
    };
    if (!styled(target->parentNode())) {
      Text* beside = nullptr;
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
    end = Position::Make(target, offset + static_cast<int32_t>(text.Length()));
    // A no-break space kept visible beside the insertion point may be a plain one again.
    EvenOutSpacesAt(end);
    EvenOutSpacesAt(start);
  } else {
    Text* node = document()->CreateTextNode(text);
    Node* inserted = node;
    if (!style_text.IsEmpty()) {
      // The span is built before it goes in: only its insertion is a step.
      BindingErrorState errors;
      Element* span = document()->CreateElement(Name("span"), &errors);
      if (span == nullptr) return false;
      span->SetAttributeByName(Name("style"), style_text, &errors);
      span->AppendChild(node, &errors);
      inserted = span;
    }
    InsertAtPosition(inserted, at, abort);
    if (*abort != 0 || !inserted->IsConnected()) return false;
    start = Position::Make(node, 0);
    end = Position::Make(node, static_cast<int32_t>(text.Length()));
  }
  SetEndingSelectionFromEndpoints(select_inserted ? EndpointsBetween(start, end)
                                                  : EndpointsBetween(end, end));
  last_text_ = text;
  return true;
}

bool TypingEdit::InsertLineBreak(const DisplaySelection& selection, int32_t input_type) {
  return Run(selection, input_type, [&](EditAbortFlag* abort) { return DoInsertLineBreak(abort); });
}

bool TypingEdit::DoInsertLineBreak(EditAbortFlag* abort) {
  if (SelectionStartIsRichlyEditable(ending_selection())) {
    const uint32_t before = StepCount();
    ApplyChild(InsertLineBreakEdit::Create(document()), abort);
    return *abort == 0 && StepCount() != before;
  }
  // FIXME: plain-text content takes the line-break insertion edit's line feed once caret places
  // next to a preserved line feed are told apart (a caret after one now shows before it); until
  // then it takes a line break element.
  if (ending_selection().IsRange()) {
    DeleteSelection(abort, false, true, false, true);
    if (*abort != 0) return false;
  }
  BindingErrorState errors;
  Element* line_break = document()->CreateElement(Name("br"), &errors);
  if (line_break == nullptr) return false;
  InsertAtPosition(line_break, ending_selection().start(), abort);
  if (*abort != 0 || line_break->parentNode() == nullptr) return false;
  // A break at the very end of its block shows no new line on its own: a second one holds it.
  if (line_break->nextSibling() == nullptr) {
    Element* filler = document()->CreateElement(Name("br"), &errors);
    EditAbortFlag ignored = 0;
    if (filler != nullptr) AppendToParent(filler, line_break->parentNode(), &ignored);
  }
  const Position after = Position::AfterNodeInParent(line_break);
  SetEndingSelectionFromEndpoints(EndpointsBetween(after, after));
  return true;
}

bool TypingEdit::InsertParagraph(const DisplaySelection& selection, int32_t input_type) {
  return Run(selection, input_type, [&](EditAbortFlag* abort) {
    // An empty quoted paragraph is left rather than split.
    if (ending_selection().IsCaret() && LeaveEmptyQuotedParagraph(abort)) return true;
    if (*abort != 0) return false;
    const uint32_t before = StepCount();
    InsertParagraphBreak(abort, false, false);
    return *abort == 0 && StepCount() != before;
  });
}

bool TypingEdit::Delete(const DisplaySelection& selection, bool forward, int32_t input_type) {
  return Run(selection, input_type,
             [&](EditAbortFlag* abort) { return DoDelete(forward, abort); });
}

bool TypingEdit::DoDelete(bool forward, EditAbortFlag* abort) {
  const DisplaySelection selection = ending_selection();
  if (!selection.IsRange()) {
    DisplayPosition other = forward
                                ? NextCaretPlace(selection.DisplayStart(), BoundaryCrossing::Never)
                                : PreviousCaretPlace(selection.DisplayStart(), BoundaryCrossing::Never);
    if (other.IsNull()) return false;
    SetEndingSelectionFromEndpoints(forward
                                        ? EndpointsBetween(selection.start(), other.position())
                                        : EndpointsBetween(other.position(), selection.start()));
    if (!ending_selection().IsRange()) return false;
  }
  const uint32_t before = StepCount();
  DeleteSelection(abort, false, true, false, true);
  return *abort == 0 && StepCount() != before;
}

// --- ReplaceSelectionEdit, ApplyStyleEdit

ReplaceSelectionEdit::ReplaceSelectionEdit(Document* document, const DisplaySelection& selection,
                                           DocumentFragment* fragment, uint32_t options,
                                           int32_t input_type)
    : CompoundEdit(document), fragment_(fragment), options_(options), input_type_(input_type) {
  StartFrom(this, selection);
}

void ReplaceSelectionEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(fragment_);
  CompoundEdit::Trace(tracer);
}

void ReplaceSelectionEdit::DoApply(EditAbortFlag* abort) {
  if (ending_selection().IsNone() || fragment_ == nullptr) return;
  DeleteSelection(abort, false, true, false, true);
  if (*abort != 0) return;
  const Position at = ending_selection().start();
  if (at.IsNull()) return;
  Node* first_inserted = nullptr;
  Node* last_inserted = nullptr;
  Position insert_at = at;
  while (Node* child = fragment_->firstChild()) {
    // The fragment is outside the document: taking its children is no step.
    BindingErrorState errors;
    fragment_->RemoveChild(child, &errors);
    InsertAtPosition(child, insert_at, abort);
    if (*abort != 0 || child->parentNode() == nullptr) return;
    if (first_inserted == nullptr) first_inserted = child;
    last_inserted = child;
    insert_at = Position::AfterNodeInParent(child);
  }
  if (last_inserted == nullptr) return;
  if (Text* text = AsText(first_inserted); text != nullptr && first_inserted == last_inserted) {
    text_ = text->data();
  }
  const Position end = IsText(last_inserted)
                           ? Position::Make(last_inserted, AsText(last_inserted)->length())
                           : Position::AfterNodeInParent(last_inserted);
  SetEndingSelectionFromEndpoints((options_ & 1) != 0
                                      ? EndpointsBetween(Position::BeforeNodeInParent(first_inserted), end)
                                      : EndpointsBetween(end, end));
}

ApplyStyleEdit::ApplyStyleEdit(Document* document, const DisplaySelection& selection,
                               const RefString& style_text, int32_t level, int32_t input_type)
    : CompoundEdit(document), style_text_(style_text), level_(level), input_type_(input_type) {
  StartFrom(this, selection);
}

void ApplyStyleEdit::DoApply(EditAbortFlag* abort) {
  const DisplaySelection selection = ending_selection();
  if (selection.IsNone() || style_text_.IsEmpty()) return;
  BindingErrorState errors;
  if (level_ == 1) {
    // The paragraph's block takes the declarations after its own.
    Node* block =
        NearestAncestorMatching(selection.start(), &IsEnclosingBlock, BoundaryCrossing::Never);
    if (block == nullptr || !block->IsElementNode()) return;
    Element* element = static_cast<Element*>(block);
    RefString old_style = element->GetAttributeByName(Name("style"));
    std::u16string combined;
    for (uint32_t i = 0; i < old_style.Length(); ++i) combined.push_back(old_style[i]);
    if (!combined.empty() && combined.back() != u';') combined += u"; ";
    for (uint32_t i = 0; i < style_text_.Length(); ++i) combined.push_back(style_text_[i]);
    SetAttribute(element, GetDomNames().style_attr,
                 MakeRefString16(combined.data(), static_cast<uint32_t>(combined.size())));
    SetEndingSelectionFromEndpoints(EndpointsBetween(selection.start(), selection.end()));
    return;
  }
  if (!selection.IsRange()) return;
  // Inline: the selected part of each text node goes into a span of the style.
  const PositionRange range = selection.FirstRange();
  const Position start =
      Position::Make(range.start.ContainerNode(), range.start.OffsetInContainer());
  const Position end = Position::Make(range.end.ContainerNode(), range.end.OffsetInContainer());
  std::vector<Text*> texts;
  auto [first, past_last] = range.NodeBounds();
  for (Node* node = first; node != nullptr && node != past_last; node = TreeTraversal::Next(node)) {
    if (Text* text = AsText(node); text != nullptr && IsEditablePosition(Position::Make(text, 0))) {
      texts.push_back(text);
    }
  }
  Node* first_span_text = nullptr;
  Node* last_span_text = nullptr;
  for (Text* text : texts) {
    uint32_t from = text == start.AnchorNode() ? start.OffsetInContainer() : 0;
    uint32_t to = text == end.AnchorNode() ? end.OffsetInContainer() : text->length();
    if (from >= to) continue;
    RefString piece = text->SubstringData(from, to - from, &errors);
    Element* span = document()->CreateElement(Name("span"), &errors);
    if (span == nullptr) return;
    span->SetAttributeByName(Name("style"), style_text_, &errors);
    Text* moved = document()->CreateTextNode(piece);
    span->AppendChild(moved, &errors);
    DeleteTextFromNode(text, static_cast<int32_t>(from), static_cast<int32_t>(to - from));
    InsertAtPosition(span, Position::Make(text, static_cast<int32_t>(from)), abort);
    if (*abort != 0) return;
    if (first_span_text == nullptr) first_span_text = moved;
    last_span_text = moved;
  }
  if (first_span_text == nullptr) return;
  SetEndingSelectionFromEndpoints(
      EndpointsBetween(Position::Make(first_span_text, 0),
                       Position::Make(last_span_text, AsText(last_span_text)->length())));
}

DocumentFragment* FragmentFromPlainText(Document* document, const RefString& text) {
  if (document == nullptr) return nullptr;
  DocumentFragment* fragment = document->CreateDocumentFragment();
  if (!text.IsEmpty()) {
    BindingErrorState errors;
    fragment->AppendChild(document->CreateTextNode(text), &errors);
  }
  return fragment;
}

}  // namespace engine
