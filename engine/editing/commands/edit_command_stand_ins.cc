/*
 * Implements two composite edits, one that replaces a selection with a fragment and one that
 * applies a style, plus a helper that builds a fragment from plain text. Both constructors seed
 * the starting and ending selection from the caller's selection, and DoApply then works from the
 * ending selection. Changes to the document go through the composite's own operations, while nodes
 * still outside it are changed directly. The abort flag is read after deleting a selection and
 * after each insertion, and a raised flag ends the edit at once. A run that gets to its end leaves
 * the ending selection around or after what it put in.
 */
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
  // Both are set because DoApply reads the ending selection, which would otherwise not be the
  // caller's.
  command->SetStartingSelection(selection);
  command->SetEndingSelection(selection);
}

}  // namespace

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

// Deletes first, then moves the fragment's children one by one to a position that advances past
// each. The fragment is emptied on the way, so it can supply its content once.
void ReplaceSelectionEdit::DoApply(EditAbortFlag* abort) {
  if (ending_selection().IsNone() || fragment_ == nullptr) return;
  DeleteSelection(abort, false, true, false, true);
  if (*abort != 0) return;
  // Read again after the deletion, which may have moved the selection; the position from before
  // could lie in removed content.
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
    // A child without a parent was not inserted, so there is nothing to continue after; the ending
    // selection is then not set here.
    if (*abort != 0 || child->parentNode() == nullptr) return;
    if (first_inserted == nullptr) first_inserted = child;
    last_inserted = child;
    // Stepping past the child just placed keeps the fragment's order: children A, B, C end up as
    // A, B, C.
    insert_at = Position::AfterNodeInParent(child);
  }
  if (last_inserted == nullptr) return;
  // The input event's text is filled in when the replacement was a single text node; for other
  // content it stays empty.
  if (Text* text = AsText(first_inserted); text != nullptr && first_inserted == last_inserted) {
    text_ = text->data();
  }
  // After text the end lies inside the node at its length, so "abc" ends at offset 3; after
  // another node it lies behind that node in the parent.
  const Position end = IsText(last_inserted)
                           ? Position::Make(last_inserted, AsText(last_inserted)->length())
                           : Position::AfterNodeInParent(last_inserted);
  // With option bit 1 the selection spans the replacement; without it, both endpoints are the end,
  // which gives a caret.
  SetEndingSelectionFromEndpoints(
      (options_ & 1) != 0 ? EndpointsBetween(Position::BeforeNodeInParent(first_inserted), end)
                          : EndpointsBetween(end, end));
}

ApplyStyleEdit::ApplyStyleEdit(Document* document, const DisplaySelection& selection,
                               const StyleSnapshot* style, int32_t level, int32_t input_type)
    : CompoundEdit(document), level_(level), input_type_(input_type) {
  StartFrom(this, selection);
  if (style == nullptr) return;
  if (level == 1) {
    block_text_ = style->AsText();
  } else if (level == 0) {
    // The extraction takes the block properties out of its receiver, so it runs on a copy, and
    // what is left there becomes the inline text. A level other than 0 or 1 leaves both texts
    // empty and DoApply changes nothing.
    StyleSnapshot* rest = style->Copy();
    block_text_ = rest->ExtractBlockProperties()->AsText();
    inline_text_ = rest->AsText();
  }
}

void ApplyStyleEdit::DoApply(EditAbortFlag* abort) {
  // Kept as a copy, since the block step below sets the ending selection while the inline step
  // still needs the original one.
  const DisplaySelection selection = ending_selection();
  if (selection.IsNone()) return;
  BindingErrorState errors;
  if (!block_text_.IsEmpty()) {
    // The paragraph's block takes the declarations after its own.
    Node* block =
        NearestAncestorMatching(selection.start(), &IsEnclosingBlock, BoundaryCrossing::Never);
    if (block != nullptr && block->IsElementNode()) {
      Element* element = static_cast<Element*>(block);
      RefString old_style = element->GetAttributeByName(Name("style"));
      std::u16string combined;
      for (uint32_t i = 0; i < old_style.Length(); ++i) combined.push_back(old_style[i]);
      // Separates the old declarations from the new: "color:red" and "margin:0" give "color:red;
      // margin:0", while an old value already ending in ";" gets no second one.
      if (!combined.empty() && combined.back() != u';') combined += u"; ";
      for (uint32_t i = 0; i < block_text_.Length(); ++i) combined.push_back(block_text_[i]);
      SetAttribute(element, GetDomNames().style_attr,
                   MakeRefString16(combined.data(), static_cast<uint32_t>(combined.size())));
      SetEndingSelectionFromEndpoints(EndpointsBetween(selection.start(), selection.end()));
    }
  }
  if (inline_text_.IsEmpty()) return;
  if (!selection.IsRange()) return;
  // Inline: the selected part of each text node goes into a span of the style.
  const PositionRange range = selection.FirstRange();
  // Both ends are rewritten as container and offset so that they can be matched against text nodes
  // and used as character offsets below.
  const Position start =
      Position::Make(range.start.ContainerNode(), range.start.OffsetInContainer());
  const Position end = Position::Make(range.end.ContainerNode(), range.end.OffsetInContainer());
  // The nodes are collected before any change, because the wrapping adds spans and text nodes that
  // a running traversal could meet.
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
    // Only the boundary nodes are cut: with a selection from offset 2 of "hello" to offset 3 of
    // "world", the pieces are "llo" and "wor", and a node between them is taken whole.
    uint32_t from = text == start.AnchorNode() ? start.OffsetInContainer() : 0;
    uint32_t to = text == end.AnchorNode() ? end.OffsetInContainer() : text->length();
    // Skips a node the selection merely touches, such as a last node with end offset 0, so no
    // empty span is made.
    if (from >= to) continue;
    RefString piece = text->SubstringData(from, to - from, &errors);
    Element* span = document()->CreateElement(Name("span"), &errors);
    if (span == nullptr) return;
    span->SetAttributeByName(Name("style"), inline_text_, &errors);
    Text* moved = document()->CreateTextNode(piece);
    span->AppendChild(moved, &errors);
    // Deleting first makes `from` the place the piece left: for 1 to 3 of "hello", "hlo" remains
    // and the span with "el" goes in at offset 1.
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
  // Empty text gives a fragment without children, with which ReplaceSelectionEdit just deletes the
  // selection.
  if (!text.IsEmpty()) {
    BindingErrorState errors;
    fragment->AppendChild(document->CreateTextNode(text), &errors);
  }
  return fragment;
}

}  // namespace engine
