// The styling edit's record, its entry, the block-level part and the font-size-delta pass.

#include "engine/editing/edits/styling_edit.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/iterators/text_offset_range.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/style/edit_style.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// The smallest size the font-size delta pass writes, in pixels.
constexpr float kSmallestDeltaFontSize = 1.0f;

// Answers null for a null node too, so callers can pass a sibling or child without testing it
// first.
Text* TextOf(Node* node) {
  return node != nullptr && node->IsTextNode() ? static_cast<Text*>(node) : nullptr;
}

// The first position inside `node`: offset 0 of a text, else before its children.
Position FirstPositionInside(Node* node) {
  return node->IsTextNode() ? Position::Make(node, 0)
                            : MakePositionWithKind(node, 0, AnchorKind::BeforeChildren);
}

// Always downstream, so two positions turned into display positions here compare without an
// affinity difference.
DisplayPosition Shown(const Position& position) {
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

// The characters from the start of `scope` to `position`, counted as the caret-keeping index is.
int32_t CharactersBefore(Node* scope, const Position& position) {
  // The lock is held through the whole walk, so layout has to be brought up to date beforehand;
  // ApplyBlockStyle does that before its calls.
  LifecycleTransitionLock lock(*scope->document());
  int32_t count = 0;
  for (RangeTextWalker walker(FirstPositionInside(scope), position.ToParentAnchored(),
                              RangeTextWalkerFlags(RangeTextWalkerFlags::kBetweenVisiblePositions |
                                                   RangeTextWalkerFlags::kObjectReplacement));
       !walker.AtEnd(); walker.Advance()) {
    // The index is the sum of the run lengths: runs of 5 and 3 characters before the position give
    // 8.
    count += walker.length();
  }
  return count;
}

// The way back from CharactersBefore. It must get the same scope the index was counted in, and
// asks for the empty range from index to index, of which the start is used. Null when the scope
// has no such place.
DisplayPosition PositionAtCharacter(Node* scope, int32_t index) {
  LifecycleTransitionLock lock(*scope->document());
  const PositionRange range =
      TextOffsetRange::CreateRangeForSelection(TextOffsetRange::Make(index, index), scope);
  if (range.start.IsNull()) return DisplayPosition();
  return Shown(range.start);
}

bool IsScopeRoot(const Node* node) { return node->IsShadowRoot(); }

RefString Text8(const char* text) {
  RefString made;
  MakeRefString(&made, text);
  return made;
}

}  // namespace

// --- Construction

StylingEdit* StylingEdit::CreateForSelection(Document* document, EditStyle* style,
                                             EditInputType input_kind, int32_t property_level) {
  auto* edit = MakeGarbageCollected<StylingEdit>(document);
  // The edit works on its own copy, so applying it leaves the caller's style object alone. A null
  // style becomes an empty one.
  edit->style_ = style != nullptr ? style->Copy() : EditStyle::Create();
  HeapWriteBarrier(edit, edit->style_);
  edit->input_kind_ = input_kind;
  edit->property_level_ = property_level;
  // The ends are moved towards each other, the start forwards and the end backwards. While
  // use_ending_selection_ is set, StartPosition and EndPosition read the ending selection and not
  // these two fields.
  edit->start_ =
      ForwardEquivalentPosition(edit->ending_selection().start(), BoundaryCrossing::StopAfter);
  edit->end_ =
      BackwardEquivalentPosition(edit->ending_selection().end(), BoundaryCrossing::StopAfter);
  edit->use_ending_selection_ = 1;
  return edit;
}

// Keeps the given positions as they are, without moving them to equivalents, and leaves the input
// kind, the property level and use_ending_selection_ at their defaults.
StylingEdit* StylingEdit::CreateForRange(Document* document, EditStyle* style,
                                         const Position& start, const Position& end) {
  auto* edit = MakeGarbageCollected<StylingEdit>(document);
  edit->style_ = style != nullptr ? style->Copy() : EditStyle::Create();
  HeapWriteBarrier(edit, edit->style_);
  edit->start_ = start;
  edit->end_ = end;
  return edit;
}

StylingEdit* StylingEdit::CreateForFormattingRemoval(Document* document, EditStyle* style,
                                                     EditInputType input_kind) {
  StylingEdit* edit = CreateForSelection(document, style, input_kind, 0);
  edit->remove_only_ = 1;
  // With a predicate set, DoApply goes on to the inline pass even when the style has no
  // properties, since there may still be elements to remove.
  edit->element_predicate_ = &IsPresentationalFormattingElement;
  return edit;
}

StylingEdit* StylingEdit::CreateForElement(Element* element, bool remove_only) {
  // The style is empty here, and it is styled_element_ that keeps DoApply from returning early.
  StylingEdit* edit = CreateForSelection(element->document(), EditStyle::Create(), 0, 0);
  edit->styled_element_ = element;
  HeapWriteBarrier(edit, element);
  edit->remove_only_ = remove_only ? 1 : 0;
  return edit;
}

// The positions hold node pointers, so their anchors are traced one by one. The element predicate
// is a plain function pointer and needs no tracing.
void StylingEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(style_);
  tracer->TraceMember(start_.AnchorNode());
  tracer->TraceMember(end_.AnchorNode());
  tracer->TraceMember(styled_element_);
  CompoundEdit::Trace(tracer);
}

// --- Start and end

Position StylingEdit::StartPosition() const {
  // The flag picks the source on each call, so a caller that has changed the tree must call again
  // and not keep an earlier answer.
  return use_ending_selection_ != 0 ? ending_selection().start() : start_;
}

Position StylingEdit::EndPosition() const {
  return use_ending_selection_ != 0 ? ending_selection().end() : end_;
}

void StylingEdit::UpdateStartAndEnd(const Position& start, const Position& end) {
  // An edit made for a fixed range goes over to the ending selection the first time its ends
  // really change. From then on StartPosition and EndPosition follow what is set below; equal ends
  // leave the mode as it was.
  if (use_ending_selection_ == 0 &&
      (!Position::Equals(start, start_) || !Position::Equals(end, end_))) {
    use_ending_selection_ = 1;
  }
  SelectionEndpoints endpoints;
  endpoints.base = start;
  endpoints.extent = end;
  endpoints.affinity = 1;
  // Directionality is carried over from the old ending selection, which therefore has to be read
  // before it is replaced.
  endpoints.directional = ending_selection().directional() ? 1 : 0;
  SetEndingSelectionFromEndpoints(endpoints);
  start_ = start;
  end_ = end;
  // The edit already exists on the collected heap, so the collector is told about the nodes newly
  // stored in it.
  HeapWriteBarrier(this, start.AnchorNode());
  HeapWriteBarrier(this, end.AnchorNode());
}

// --- The entry

void StylingEdit::DoApply(EditAbortFlag* abort) {
  // Level 0 applies the block part first and the rest inline; level 1 treats the whole style as
  // block style. Any other level changes nothing.
  if (property_level_ == 0) {
    EditStyle* block = style_->ExtractBlockProperties();
    if (block->properties() != nullptr && block->properties()->size() != 0) {
      ApplyBlockStyle(block, abort);
      if (*abort != 0) return;
    }
    // Nothing is left for the inline passes when there are no properties, no size delta, no
    // element to style and no predicate. All four are tested because each alone gives those passes
    // work.
    const bool no_properties = style_->properties() == nullptr || style_->properties()->size() == 0;
    if (no_properties && style_->font_size_delta() == kNoFontSizeDelta &&
        styled_element_ == nullptr && element_predicate_ == nullptr) {
      return;
    }
    // The delta pass may split texts, add spans and move the ends, so the inline pass after it has
    // to take its positions afresh.
    ApplyFontSizeDelta(style_, abort);
    if (*abort != 0) return;
    ApplyInlineStyle(style_, abort);
  } else if (property_level_ == 1) {
    ApplyBlockStyle(style_, abort);
  }
}

// --- Block styles

void StylingEdit::AddBlockStyle(const StyleMarkupDelta& change, Element* block) {
  if (block == nullptr || change.css_text.IsEmpty()) return;
  // An element without inline style gives an empty string here, and then no separating space is
  // added.
  const PropertySet* inline_style = block->InlineStyle();
  const RefString current = inline_style != nullptr ? inline_style->AsText() : RefString();
  std::u16string text;
  for (uint32_t i = 0; i < current.Length(); ++i) text.push_back(current[i]);
  if (!text.empty()) text.push_back(u' ');
  // The new text goes last because a later declaration wins over an earlier one of equal
  // importance. For example "color: red;" and "text-align: center;" become "color: red;
  // text-align: center;".
  for (uint32_t i = 0; i < change.css_text.Length(); ++i) text.push_back(change.css_text[i]);
  // Written through the composite's own SetAttribute, not the element's, so the change is a step
  // that undo can take back.
  SetAttribute(block, GetDomNames().style_attr,
               MakeRefString16(text.data(), static_cast<uint32_t>(text.size())));
}

void StylingEdit::ApplyBlockStyle(EditStyle* style, EditAbortFlag* abort) {
  // Layout must be current before the ends are turned into display positions and counted.
  StyleAndLayoutUpdate();
  Position start = StartPosition();
  Position end = EndPosition();
  // The ends may come in reverse order; the walk below only goes forwards.
  if (ComparePositions(end, start) < 0) std::swap(start, end);
  const DisplayPosition shown_start = Shown(start);
  const DisplayPosition shown_end = Shown(end);
  Node* start_node = shown_start.position().AnchorNode();
  Node* end_node = shown_end.position().AnchorNode();
  if (start_node == nullptr || end_node == nullptr || !start_node->IsConnected() ||
      !end_node->IsConnected()) {
    return;
  }
  // The selection is kept as character indices in the scope: the paragraphs may be rebuilt.
  Node* scope = start_node->TreeRoot();
  // Both indices are counted before the first change and from the same scope, which is also the
  // scope they are resolved in at the end.
  const int32_t start_index = CharactersBefore(scope, shown_start.position());
  const int32_t end_index = CharactersBefore(scope, shown_end.position());

  DisplayPosition paragraph_start = ParagraphStartOf(shown_start, BoundaryCrossing::Never);
  // The walk is half open: `beyond` is the first caret place after the paragraph holding the end,
  // so that last paragraph is still styled. It can be null at the end of the content, and then the
  // check for a paragraph that does not advance stops the loop.
  DisplayPosition beyond = NextCaretPlace(ParagraphEndOf(shown_end, BoundaryCrossing::Never),
                                          BoundaryCrossing::StopAfter);
  while (!paragraph_start.IsNull() && !(paragraph_start == beyond)) {
    const StyleMarkupDelta change = StyleMarkupDelta::Construct(style, paragraph_start.position());
    // An empty change means the paragraph needs no new declarations and is skipped, except when
    // only removing, where the conflicting properties still have to go.
    if (!change.css_text.IsEmpty() || remove_only_ != 0) {
      Node* paragraph_node = paragraph_start.position().AnchorNode();
      Node* block = EnclosingBlock(paragraph_node, BoundaryCrossing::Never);
      if (remove_only_ == 0 && IsEditablePosition(paragraph_start.position())) {
        Element* own = EnsureOwnBlockForParagraph(paragraph_start.position(), abort);
        if (*abort != 0) return;
        if (own != nullptr) {
          block = own;
          // Giving the paragraph its own block may have taken its old node out of the tree. The
          // walk then goes on from the start of the new block, as a detached position could not be
          // advanced.
          if (!paragraph_node->IsConnected()) {
            StyleAndLayoutUpdate();
            paragraph_start = Shown(FirstPositionInside(own));
          }
        }
      }
      if (block != nullptr && block->IsHtmlElement()) {
        Element* element = static_cast<Element*>(block);
        // Conflicting declarations go before the new ones are added, as otherwise the new text
        // would be removed with them. When only removing, the work on this block ends here.
        RemoveConflictingInlineProperties(style, element, kRemoveAlways, nullptr, abort);
        if (*abort != 0) return;
        if (remove_only_ == 0) AddBlockStyle(change, element);
      }
    }
    StyleAndLayoutUpdate();
    Node* beyond_node = beyond.position().AnchorNode();
    // A detached node would never equal a later paragraph start, so the stop is taken again from
    // the current paragraph.
    if (beyond_node != nullptr && !beyond_node->IsConnected()) {
      beyond = NextCaretPlace(ParagraphEndOf(paragraph_start, BoundaryCrossing::Never),
                              BoundaryCrossing::StopAfter);
    }
    const DisplayPosition next = NextCaretPlace(
        ParagraphEndOf(paragraph_start, BoundaryCrossing::Never), BoundaryCrossing::StopAfter);
    // A paragraph that does not advance ends the walk (the last one of the tree).
    if (next.IsNull() || ComparePositions(next.position(), paragraph_start.position()) <= 0) break;
    paragraph_start = next;
  }

  StyleAndLayoutUpdate();
  const DisplayPosition new_start = PositionAtCharacter(scope, start_index);
  // If either index no longer has a place, the selection is left as it is and not half updated.
  if (new_start.IsNull()) return;
  const DisplayPosition new_end = PositionAtCharacter(scope, end_index);
  if (new_end.IsNull()) return;
  UpdateStartAndEnd(new_start.position(), new_end.position());
}

// --- Font-size delta

float ComputedFontSize(Node* node) {
  // Zero stands for no known size: a null node, no computed declaration or a value that is not
  // numeric.
  if (node == nullptr) return 0;
  ComputedStyleDeclaration* declaration = ComputedDeclarationOfNode(node);
  if (declaration == nullptr) return 0;
  const StyleValue* value = declaration->GetPropertyValue(kPropertyFontSize);
  if (value == nullptr || !value->IsA(StyleValueClass::kNumeric)) return 0;
  return To<NumericStyleValue>(*value).FloatValueClamped();
}

void StylingEdit::JoinChildTextNodes(Node* parent, const Position& start, const Position& end) {
  if (parent == nullptr) return;
  Position new_start = start;
  Position new_end = end;
  std::vector<Text*> texts;
  for (Node* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
    // The texts are gathered first because the loop below removes siblings while it runs.
    if (Text* text = TextOf(child)) texts.push_back(text);
  }
  Text* merged_away = nullptr;
  for (Text* text : texts) {
    // A text just merged into its predecessor is still in the list, but its characters have moved,
    // so it is passed over.
    if (text == merged_away) continue;
    Text* next = TextOf(text->nextSibling());
    if (next == nullptr) continue;
    const int32_t length = static_cast<int32_t>(text->length());
    if (new_start.Kind() == AnchorKind::Offset && new_start.AnchorNode() == next) {
      // The ends are moved by the length before the insertion. With "ab" followed by "cd", offset
      // 1 in "cd" becomes offset 3 in the joined "abcd".
      new_start = Position::Make(text, new_start.StoredOffset() + length);
    }
    if (new_end.Kind() == AnchorKind::Offset && new_end.AnchorNode() == next) {
      new_end = Position::Make(text, new_end.StoredOffset() + length);
    }
    if (next->length() != 0) InsertText(text, length, next->data());
    Node* next_parent = next->parentNode();
    if (!IsScopeRoot(next) && next_parent != nullptr && !IsScopeRoot(next_parent) &&
        document()->frame() != nullptr) {
      EditAbortFlag ignored = 0;
      RemoveNode(next, &ignored);
    }
    merged_away = next;
  }
  // Stores the moved ends, which the caller must read again through StartPosition and EndPosition.
  UpdateStartAndEnd(new_start, new_end);
}

void StylingEdit::ApplyFontSizeDelta(EditStyle* style, EditAbortFlag* abort) {
  if (style->font_size_delta() == kNoFontSizeDelta) return;
  Position start = StartPosition();
  Position end = EndPosition();
  if (ComparePositions(end, start) < 0) std::swap(start, end);
  if (start.IsNull() || end.IsNull()) return;

  Node* start_anchor = start.AnchorNode();
  if (start_anchor->IsTextNode() && !IsScopeRoot(start_anchor) &&
      start_anchor->parentNode() != nullptr) {
    Node* start_parent = start_anchor->parentNode();
    JoinChildTextNodes(start_parent, start, end);
    // The join may have moved both ends into another text, so the old copies are dropped. The same
    // is done after every join and split below.
    start = StartPosition();
    end = EndPosition();
    Node* end_anchor = end.AnchorNode();
    // Only an end text under a different parent needs its own join; under the same parent the
    // first call has dealt with it.
    if (end_anchor != nullptr && end_anchor->IsTextNode() &&
        end_anchor->parentNode() != start.AnchorNode()->parentNode()) {
      JoinChildTextNodes(end_anchor->parentNode(), start, end);
      start = StartPosition();
      end = EndPosition();
    }
  }
  // The pass styles whole nodes, so an end inside a text is first made to fall between two nodes.
  // The start is split first, and the end is read again since both may lie in one text.
  if (IsPositionInsideText(start)) {
    SplitTextAtStart(start, end);
    start = StartPosition();
    end = EndPosition();
  }
  if (IsPositionInsideText(end)) {
    SplitTextAtEnd(start, end);
    start = StartPosition();
    end = EndPosition();
  }
  if (start.IsNull() || end.IsNull()) return;

  // Taken after the splits, so that the node past the range is the one in the final tree.
  Node* beyond = end.RangePastLastNode();
  Node* start_node = BackwardEquivalentPosition(start, BoundaryCrossing::StopAfter).AnchorNode();
  if (start_node == nullptr || start_node == beyond) return;
  // A start at the very end of a text covers none of its characters, so the walk begins at the
  // next node and that text keeps its size.
  if (start_node->IsTextNode() &&
      BackwardEquivalentPosition(start, BoundaryCrossing::StopAfter).OffsetInContainer() >=
          CaretMaxOffsetOf(start_node)) {
    start_node = TreeTraversal::Next(start_node);
    if (start_node == nullptr) return;
  }

  // All sizes are read before the first change. Otherwise a child that inherits would be raised
  // twice: with 16 pixels and a delta of 2, the parent becomes 18 and the child would be measured
  // at 18 and go to 20.
  std::unordered_map<Node*, float> starting_sizes;
  for (Node* node = start_node; node != nullptr && node != beyond;
       node = TreeTraversal::Next(node)) {
    starting_sizes[node] = ComputedFontSize(node);
  }

  std::vector<Element*> unstyled_spans;
  Node* last_styled = nullptr;
  for (Node* node = start_node; node != nullptr && node != beyond;
       node = TreeTraversal::Next(node)) {
    Element* element = nullptr;
    if (node->IsHtmlElement()) {
      // An element only partly in the range is not styled itself, but the walk still goes down
      // into its children.
      if (!NodeFullyInRange(node, start, end)) continue;
      element = static_cast<Element*>(node);
    } else if (node->IsTextNode() && node->GetLayoutNode() != nullptr) {
      // A text directly under the element styled last gets its size by inheritance and needs no
      // span. A later text after a nested element does get one, which is dropped at the end if it
      // turns out to need no size.
      if (node->parentNode() == last_styled) continue;
      SurroundNodesWithElement(node, node, CreateHtmlElementByName(document(), "span"), abort);
      if (*abort != 0) return;
      // The new span may have merged into an identical neighbour: the text's parent is the
      // element that now holds it.
      Node* holder = node->parentNode();
      if (holder == nullptr || !holder->IsHtmlElement()) continue;
      element = static_cast<Element*>(holder);
    } else {
      continue;
    }
    last_styled = node;
    const PropertySet* own = element->InlineStyle();
    // Changes go to a copy, and the attribute is written once at the end, only if something
    // changed or no property is left.
    MutablePropertySet* properties =
        own != nullptr ? MutablePropertySet::CreateCopy(*own) : MutablePropertySet::Create(1);
    float computed = ComputedFontSize(node);
    const float current = starting_sizes[node];
    bool changed = false;
    if (properties->GetPropertyValue(kPropertyFontSize) != nullptr) {
      // The size the element shows without its own is read with the property dropped for a
      // moment; the attribute is put back as it was before the change is written as a step,
      // so that undo restores its exact text (the dropping alone would not be undone).
      const RefString original = element->GetStoredAttribute(GetDomNames().style_attr);
      element->RemoveInlineStyleProperty(kPropertyFontSize);
      properties->RemoveProperty(kPropertyFontSize, nullptr);
      StyleAndLayoutUpdate();
      computed = ComputedFontSize(node);
      element->SetAttribute(GetDomNames().style_attr, original);
      changed = true;
    }
    // The target comes from the size recorded before the pass: 16 with a delta of 3 gives 19,
    // while 2 with a delta of -5 is held at 1.
    const float desired = std::max(kSmallestDeltaFontSize, current + style->font_size_delta());
    // When the element already shows the target size through its parent, no declaration is
    // written.
    if (desired != computed) {
      char text[48];
      // The %g format drops trailing zeros, so 19 is written as "19px" and 13.6 as "13.6px".
      std::snprintf(text, sizeof(text), "%gpx", static_cast<double>(desired));
      properties->ParseAndSetProperty(kPropertyFontSize, Text8(text), false, nullptr);
      changed = true;
    }
    if (properties->size() == 0) {
      SetAttribute(element, GetDomNames().style_attr, RefString());
      // Such spans are only collected here. Taking one out now would change the tree under the
      // walk.
      if (IsUnstyledSpan(element)) unstyled_spans.push_back(element);
    } else if (changed) {
      SetAttribute(element, GetDomNames().style_attr, properties->AsText());
    }
  }
  for (Element* span : unstyled_spans) {
    RemoveKeepingChildren(span, abort);
    if (*abort != 0) return;
  }
}

}  // namespace engine
