#include "engine/editing/commands/edit_command_stand_ins.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/undo/edit_step.h"
#include "engine/editing/undo/text_edit_steps.h"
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

}  // namespace

// --- EditAction

EditAction::EditAction(Document* document, const DisplaySelection& starting_selection,
                       int32_t input_type)
    : starting_selection_(starting_selection),
      document_(document),
      ending_endpoints_(starting_selection.ToEndpoints()),
      input_type_(input_type) {}

DisplaySelection EditAction::ending_selection() const {
  return DisplaySelection::FromEndpoints(ending_endpoints_);
}

bool EditAction::Apply() {
  EnsureUndoStep();
  return DoApply();
}

EditHistoryEntry* EditAction::EnsureUndoStep() {
  if (undo_step_ == nullptr) {
    undo_step_ = EditHistoryEntry::Allocate();
    HeapWriteBarrier(this, undo_step_);
    undo_step_->Construct(document_, starting_selection_, starting_selection_, input_type_);
  }
  return undo_step_;
}

void EditAction::ApplyStep(EditStep* step) {
  EditHistoryEntry* entry = EnsureUndoStep();
  step->Apply(&abort_);
  if (abort_ == 0) entry->AppendStep(step);
}

void EditAction::Trace(runtime_base::GcTracer* tracer) const {
  starting_selection_.Trace(tracer);
  tracer->TraceMember(document_);
  tracer->TraceMember(ending_endpoints_.base.AnchorNode());
  tracer->TraceMember(ending_endpoints_.extent.AnchorNode());
  tracer->TraceMember(undo_step_);
}

void EditAction::InsertText(Text* text, uint32_t offset, const RefString& data) {
  ApplyStep(MakeGarbageCollected<InsertTextStep>(text, offset, data));
}

void EditAction::RemoveText(Text* text, uint32_t offset, uint32_t count) {
  if (count == 0 || offset >= text->length()) return;
  ApplyStep(MakeGarbageCollected<DeleteTextStep>(text, offset, count));
}

void EditAction::InsertNode(Node* node, Node* parent, Node* next_sibling) {
  if (next_sibling == nullptr) {
    ApplyStep(MakeGarbageCollected<AppendChildStep>(parent, node));
  } else if (next_sibling->parentNode() == static_cast<Node*>(parent)) {
    ApplyStep(MakeGarbageCollected<InsertBeforeStep>(node, next_sibling, kParentMustBeEditable));
  }
}

void EditAction::RemoveNode(Node* node) {
  if (node->parentNode() == nullptr) return;
  ApplyStep(MakeGarbageCollected<RemoveChildStep>(node, kParentMustBeEditable));
}

void EditAction::SetStyleAttribute(Element* element, const RefString& value) {
  ApplyStep(MakeGarbageCollected<SetAttributeStep>(element, GetDomNames().style_attr, value));
}

Position EditAction::DeleteRangeContents(const PositionRange& range) {
  Node* start_container = range.start.ContainerNode();
  Node* end_container = range.end.ContainerNode();
  if (start_container == nullptr || end_container == nullptr) return Position();
  const int32_t start_offset = range.start.OffsetInContainer();
  const int32_t end_offset = range.end.OffsetInContainer();
  const Position start = Position::Make(start_container, start_offset);
  const Position end = Position::Make(end_container, end_offset);
  if (ComparePositions(start, end) >= 0) return start;

  // One text node: the data between the offsets.
  if (start_container == end_container && IsText(start_container)) {
    RemoveText(AsText(start_container), start_offset, end_offset - start_offset);
    return start;
  }
  // The nodes wholly inside the range (the outermost of each subtree), before anything changes.
  std::vector<Node*> contained;
  auto [first, past_last] = range.NodeBounds();
  for (Node* node = first; node != nullptr && node != past_last;) {
    if (node->parentNode() != nullptr &&
        ComparePositions(Position::BeforeNodeInParent(node), start) >= 0 &&
        ComparePositions(Position::AfterNodeInParent(node), end) <= 0) {
      contained.push_back(node);
      node = TreeTraversal::NextSkippingChildren(node, nullptr);
    } else {
      node = TreeTraversal::Next(node);
    }
  }
  if (Text* text = AsText(start_container)) {
    RemoveText(text, start_offset, text->length() - start_offset);
  }
  if (Text* text = AsText(end_container)) RemoveText(text, 0, end_offset);
  for (Node* node : contained) RemoveNode(node);
  return start;
}

bool EditAction::InsertNodeAt(Node* node, const Position& position) {
  Node* container = position.ContainerNode();
  if (container == nullptr) return false;
  const int32_t offset = position.OffsetInContainer();
  if (Text* text = AsText(container)) {
    Node* parent = text->parentNode();
    if (parent == nullptr) return false;
    if (offset <= 0) {
      InsertNode(node, parent, text);
      return true;
    }
    if (static_cast<uint32_t>(offset) < text->length()) {
      // Split the text: its head moves into a new node before it (with the head's markers), and
      // the node goes in between.
      auto* split = MakeGarbageCollected<SplitTextStep>(text, static_cast<uint32_t>(offset));
      ApplyStep(split);
      if (split->prefix_node() == nullptr || split->prefix_node()->nextSibling() != text) {
        return false;
      }
      InsertNode(node, parent, text);
      return true;
    }
    InsertNode(node, parent, text->nextSibling());
    return true;
  }
  InsertNode(node, container, container->ChildAt(static_cast<uint32_t>(offset)));
  return node->parentNode() != nullptr;
}

void EditAction::SetEndingCaret(const Position& position) { SetEndingRange(position, position); }

void EditAction::SetEndingRange(const Position& start, const Position& end) {
  SelectionEndpoints endpoints;
  endpoints.base = start;
  endpoints.extent = end;
  ending_endpoints_ = endpoints;
  // Kept as made: whoever shows it validates it once style and layout caught up.
  DisplaySelection ending;
  ending.SetOrderedEnds(start, end);
  EnsureUndoStep()->RecordEndSelection(ending);
}

// --- TypingEdit

TypingEdit::TypingEdit(Document* document, const DisplaySelection& starting_selection,
                       int32_t input_type)
    : EditAction(document, starting_selection, input_type), last_input_type_(input_type) {}

bool TypingEdit::Begin(const DisplaySelection& selection, int32_t input_type) {
  if (selection.IsNone()) return false;
  EnsureUndoStep();
  last_input_type_ = input_type;
  last_text_ = RefString();
  return true;
}

bool TypingEdit::InsertText(const DisplaySelection& selection, const RefString& text,
                            bool select_inserted, int32_t input_type, const RefString& style_text) {
  if (!Begin(selection, input_type)) return false;
  if (text.IsEmpty()) {
    // No text in place of a range removes it; at a caret nothing changes.
    if (!selection.IsRange()) return false;
    const size_t before = undo_step()->steps().size();
    Position at = DeleteRangeContents(selection.FirstRange());
    if (at.IsNull() || undo_step()->steps().size() == before) return false;
    SetEndingCaret(at);
    last_text_ = text;
    return true;
  }
  Position at =
      selection.IsRange() ? DeleteRangeContents(selection.FirstRange()) : selection.start();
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
    EditAction::InsertText(target, offset, text);
    start = Position::Make(target, offset);
    end = Position::Make(target, offset + static_cast<int32_t>(text.Length()));
  } else {
    Text* node = document()->CreateTextNode(text);
    Node* inserted = node;
    if (!style_text.IsEmpty()) {
      BindingErrorState errors;
      Element* span = document()->CreateElement(Name("span"), &errors);
      if (span == nullptr) return false;
      span->SetAttributeByName(Name("style"), style_text, &errors);
      span->AppendChild(node, &errors);
      inserted = span;
    }
    if (!InsertNodeAt(inserted, at)) return false;
    start = Position::Make(node, 0);
    end = Position::Make(node, static_cast<int32_t>(text.Length()));
  }
  if (select_inserted) {
    SetEndingRange(start, end);
  } else {
    SetEndingCaret(end);
  }
  last_text_ = text;
  return true;
}

bool TypingEdit::InsertLineBreak(const DisplaySelection& selection, int32_t input_type) {
  if (!Begin(selection, input_type)) return false;
  Position at =
      selection.IsRange() ? DeleteRangeContents(selection.FirstRange()) : selection.start();
  BindingErrorState errors;
  Element* line_break = document()->CreateElement(Name("br"), &errors);
  if (line_break == nullptr || !InsertNodeAt(line_break, at)) return false;
  // A break at the very end of its block shows no new line on its own: a second one holds it.
  Node* next = line_break->nextSibling();
  if (next == nullptr && line_break->parentNode() != nullptr) {
    Element* filler = document()->CreateElement(Name("br"), &errors);
    InsertNode(filler, line_break->parentNode(), nullptr);
  }
  SetEndingCaret(Position::AfterNodeInParent(line_break));
  return true;
}

bool TypingEdit::InsertParagraph(const DisplaySelection& selection, int32_t input_type) {
  // FIXME: the typing edit of the composite commands splits the enclosing block; this one breaks
  // the line.
  return InsertLineBreak(selection, input_type);
}

bool TypingEdit::Delete(const DisplaySelection& selection, bool forward, int32_t input_type) {
  if (!Begin(selection, input_type)) return false;
  PositionRange range;
  if (selection.IsRange()) {
    range = selection.FirstRange();
  } else if (forward) {
    DisplayPosition next = NextCaretPlace(selection.DisplayStart(), BoundaryCrossing::Never);
    if (next.IsNull()) return false;
    range = PositionRange::Make(selection.start(), next.position());
  } else {
    DisplayPosition previous =
        PreviousCaretPlace(selection.DisplayStart(), BoundaryCrossing::Never);
    if (previous.IsNull()) return false;
    range = PositionRange::Make(previous.position(), selection.start());
  }
  const size_t before = undo_step()->steps().size();
  Position at = DeleteRangeContents(range);
  if (at.IsNull() || undo_step()->steps().size() == before) return false;
  SetEndingCaret(at);
  return true;
}

// --- DeleteSelectionEdit, ReplaceSelectionEdit, ApplyStyleEdit

bool DeleteSelectionEdit::DoApply() {
  if (!starting_selection_.IsRange()) return false;
  Position at = DeleteRangeContents(starting_selection_.FirstRange());
  if (at.IsNull()) return false;
  SetEndingCaret(at);
  return true;
}

ReplaceSelectionEdit::ReplaceSelectionEdit(Document* document, const DisplaySelection& selection,
                                           DocumentFragment* fragment, uint32_t options,
                                           int32_t input_type)
    : EditAction(document, selection, input_type), fragment_(fragment), options_(options) {}

void ReplaceSelectionEdit::Trace(runtime_base::GcTracer* tracer) const {
  EditAction::Trace(tracer);
  tracer->TraceMember(fragment_);
}

bool ReplaceSelectionEdit::DoApply() {
  if (starting_selection_.IsNone() || fragment_ == nullptr) return false;
  Position at = starting_selection_.IsRange()
                    ? DeleteRangeContents(starting_selection_.FirstRange())
                    : starting_selection_.start();
  if (at.IsNull()) return false;
  Node* first_inserted = nullptr;
  Node* last_inserted = nullptr;
  Position insert_at = at;
  while (Node* child = fragment_->firstChild()) {
    BindingErrorState errors;
    fragment_->RemoveChild(child, &errors);
    if (!InsertNodeAt(child, insert_at)) return false;
    if (first_inserted == nullptr) first_inserted = child;
    last_inserted = child;
    insert_at = Position::AfterNodeInParent(child);
  }
  if (last_inserted == nullptr) {
    SetEndingCaret(at);
    return true;
  }
  if (Text* text = AsText(first_inserted); text != nullptr && first_inserted == last_inserted) {
    text_ = text->data();
  }
  const Position end = IsText(last_inserted)
                           ? Position::Make(last_inserted, AsText(last_inserted)->length())
                           : Position::AfterNodeInParent(last_inserted);
  if ((options_ & 1) != 0) {
    SetEndingRange(Position::BeforeNodeInParent(first_inserted), end);
  } else {
    SetEndingCaret(end);
  }
  return true;
}

ApplyStyleEdit::ApplyStyleEdit(Document* document, const DisplaySelection& selection,
                               const RefString& style_text, int32_t level, int32_t input_type)
    : EditAction(document, selection, input_type), style_text_(style_text), level_(level) {}

bool ApplyStyleEdit::DoApply() {
  if (starting_selection_.IsNone() || style_text_.IsEmpty()) return false;
  BindingErrorState errors;
  if (level_ == 1) {
    // The paragraph's block takes the declarations after its own.
    Node* block = NearestAncestorMatching(starting_selection_.start(), &IsEnclosingBlock,
                                          BoundaryCrossing::Never);
    if (block == nullptr || !block->IsElementNode()) return false;
    Element* element = static_cast<Element*>(block);
    RefString old_style = element->GetAttributeByName(Name("style"));
    std::u16string combined;
    for (uint32_t i = 0; i < old_style.Length(); ++i) combined.push_back(old_style[i]);
    if (!combined.empty() && combined.back() != u';') combined += u"; ";
    for (uint32_t i = 0; i < style_text_.Length(); ++i) combined.push_back(style_text_[i]);
    RefString value = MakeRefString16(combined.data(), static_cast<uint32_t>(combined.size()));
    SetStyleAttribute(element, value);
    SetEndingRange(starting_selection_.start(), starting_selection_.end());
    return true;
  }
  if (!starting_selection_.IsRange()) return false;
  // Inline: the selected part of each text node goes into a span of the style.
  const PositionRange range = starting_selection_.FirstRange();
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
    if (span == nullptr) return false;
    span->SetAttributeByName(Name("style"), style_text_, &errors);
    Text* moved = document()->CreateTextNode(piece);
    span->AppendChild(moved, &errors);
    RemoveText(text, from, to - from);
    if (!InsertNodeAt(span, Position::Make(text, from))) return false;
    if (first_span_text == nullptr) first_span_text = moved;
    last_span_text = moved;
  }
  if (first_span_text == nullptr) return false;
  SetEndingRange(Position::Make(first_span_text, 0),
                 Position::Make(last_span_text, AsText(last_span_text)->length()));
  return true;
}

// --- UndoHistory

void UndoHistory::PushUndo(EditHistoryEntry* entry) {
  if (entry == nullptr) return;
  if (!in_redo_) redo_.clear();
  undo_.push_back(entry);
  if (undo_.size() > kMaxUndoEntries) undo_.pop_front();
}

EditHistoryEntry* UndoHistory::PopUndo() {
  if (undo_.empty()) return nullptr;
  EditHistoryEntry* entry = undo_.back();
  undo_.pop_back();
  return entry;
}

EditHistoryEntry* UndoHistory::PopRedo() {
  if (redo_.empty()) return nullptr;
  EditHistoryEntry* entry = redo_.back();
  redo_.pop_back();
  return entry;
}

void UndoHistory::Clear() {
  undo_.clear();
  redo_.clear();
}

void UndoHistory::Trace(runtime_base::GcTracer* tracer) const {
  for (EditHistoryEntry* entry : undo_) tracer->TraceMember(entry);
  for (EditHistoryEntry* entry : redo_) tracer->TraceMember(entry);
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
