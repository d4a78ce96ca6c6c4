// StylingEdit: the edit that applies a style to the selection (or to a range), or wraps with or
// removes one styled element. The composite commands reach it through CompoundEdit::ApplyStyle;
// the link and formatting commands make the element form with CreateForElement.
//
//   ApplyChild(StylingEdit::CreateForRange(document, style, start, end), &abort);
//
// How it works: the block-level part of the style goes to each paragraph's block (its style
// attribute), a font-size delta rescales the text of the range, and the inline part isolates
// the range (splitting text nodes and their styled parents at the ends), removes what in the
// range says something else (presentational elements and attributes, inline properties, the
// styled element's kind, bidirectional embeddings), pushes down styles that ancestors partly
// inside the range carry, merges split pieces back into identical neighbours, and finally wraps
// runs of sibling nodes in the style span, a font element and the presentational elements (or
// adds the style to a container that already holds the run alone). Every change is an edit
// step, so one undo takes back the whole application.
//
// The edit reads its current start and end through one rule: while the use-ending-selection
// flag is set they are its ending selection's start and end, otherwise the recorded pair;
// every step that moves nodes records the new pair (UpdateStartAndEnd). The record, the entry
// and the block and font-size parts are in styling_edit.cc, the inline application in
// styling_edit_inline.cc, removal and push-down in styling_edit_removal.cc and the runs in
// styling_edit_runs.cc. Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_STYLING_EDIT_H_
#define ENGINE_EDITING_EDITS_STYLING_EDIT_H_

#include <stdint.h>

#include <vector>

#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/style/style_equivalents.h"

namespace engine {

class EditStyle;
class Text;

// How RemoveStyleFromElement treats what an element says of the style's properties.
enum StyleRemovalMode : int32_t {
  // Every property the style names goes, even where the element already agrees.
  kRemoveAlways = 0,
  // Only what conflicts goes.
  kRemoveIfNeeded = 1,
  // Nothing changes; the answer says whether something would be removed.
  kRemoveInquire = 2,
};

// One run of sibling nodes the inline application styles.
struct StyledRun {
  Node* start = nullptr;
  Node* end = nullptr;
  // The node after the run: the next node in tree order not inside `end`.
  Node* past_end = nullptr;
  Position position_for_style;
  // The span put in before a text run to compute the style there, removed again afterwards.
  Element* placeholder = nullptr;
  StyleMarkupDelta change;
};

class StylingEdit final : public CompoundEdit {
 public:
  using ElementPredicate = bool (*)(const Element*);

  // Over the selection of `document`'s frame (a parent's ending selection once applied), with
  // `input_kind` and property level 0 (inline) or 1 (paragraph).
  static StylingEdit* CreateForSelection(Document* document, EditStyle* style,
                                         EditInputType input_kind, int32_t property_level);
  // The variant that removes (`remove_only`) or wraps with one styled element.
  static StylingEdit* CreateForElement(Element* element, bool remove_only);
  // The variant over the range from `start` to `end`.
  static StylingEdit* CreateForRange(Document* document, EditStyle* style, const Position& start,
                                     const Position& end);
  // The variant that removes every presentational formatting element of the selection while
  // applying `style` (the formatting-removal edit uses it).
  static StylingEdit* CreateForFormattingRemoval(Document* document, EditStyle* style,
                                                 EditInputType input_kind);

  explicit StylingEdit(Document* document) : CompoundEdit(document) {}
  EditInputType InputKind() const override { return input_kind_; }
  // A style applied at a caret leaves the typing style to the command that made it.
  bool PreservesTypingStyle() const override { return true; }
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

  bool has_style() const { return style_ != nullptr; }
  EditStyle* style() const { return style_; }
  Element* element() const { return styled_element_; }
  bool remove_only() const { return remove_only_ != 0; }
  int32_t property_level() const { return property_level_; }
  const Position& range_start() const { return start_; }
  const Position& range_end() const { return end_; }

  // --- Record, entry and block styles (styling_edit.cc).
  // The current start and end under the use-ending-selection rule.
  Position StartPosition() const;
  Position EndPosition() const;
  // Records a new start and end after a step moved nodes (and sets the ending selection).
  void UpdateStartAndEnd(const Position& start, const Position& end);
  void ApplyBlockStyle(EditStyle* style, EditAbortFlag* abort);
  void ApplyFontSizeDelta(EditStyle* style, EditAbortFlag* abort);
  void JoinChildTextNodes(Node* parent, const Position& start, const Position& end);
  void AddBlockStyle(const StyleMarkupDelta& change, Element* block);

  // --- Inline application (styling_edit_inline.cc).
  void ApplyInlineStyle(EditStyle* style, EditAbortFlag* abort);
  void SplitTextAtStart(const Position& start, const Position& end);
  void SplitTextAtEnd(const Position& start, const Position& end);
  void SplitTextElementAtStart(const Position& start, const Position& end);
  void SplitTextElementAtEnd(const Position& start, const Position& end);
  bool ShouldSplitElement(Element* element, EditStyle* style);
  bool JoinStartWithPreviousTwin(const Position& start, const Position& end);
  bool JoinEndWithNextTwin(const Position& start, const Position& end);
  Element* SplitAncestorsForBidi(Node* node, bool before, int32_t allowed_direction);
  void RemoveUnstyledSpanChildren(Node* node, EditAbortFlag* abort);

  // --- Removal and push-down (styling_edit_removal.cc).
  void RemoveInlineStyle(EditStyle* style, const Position& start, const Position& end,
                         EditAbortFlag* abort);
  void PushStyleDownAround(EditStyle* style, Node* target, EditAbortFlag* abort);
  void RemoveStyleFromRun(EditStyle* style, Node*& run_start, Node*& run_end, Node* past_end,
                          EditAbortFlag* abort);
  bool RemoveStyleFromElement(EditStyle* style, Element* element, EditAbortFlag* abort,
                              StyleRemovalMode mode, EditStyle* extracted);
  bool ShouldRemoveElementEntirely(const Element* element) const;
  bool RemovePresentationalEquivalents(EditStyle* style, Element* element, StyleRemovalMode mode,
                                       EditStyle* extracted, EditAbortFlag* abort);
  bool RemoveConflictingInlineProperties(EditStyle* style, Element* element, StyleRemovalMode mode,
                                         EditStyle* extracted, EditAbortFlag* abort);
  void ReplaceWithSpanOrUnwrap(Element* element, EditAbortFlag* abort);
  void ApplyInlineStyleToPushDown(Node* node, EditStyle* style, EditAbortFlag* abort);
  Element* HighestAncestorWithConflictingStyle(EditStyle* style, Node* node);
  void RemoveBidiEmbeddings(Node* node, Node* stop, EditAbortFlag* abort);

  // --- Runs of inline content (styling_edit_runs.cc).
  void ApplyInlineStyleToRange(EditStyle* style, const Position& start, const Position& end,
                               EditAbortFlag* abort);
  void StyleNodeRun(EditStyle* style, Node* start_node, Node* past_end, EditAbortFlag* abort);
  bool RunNeedsStyle(EditStyle* style, Node* start, Node* past_end);
  void AddInlineStyleIfNeeded(EditStyle* style, Node* start_node, Node* end_node,
                              EditAbortFlag* abort);
  // The position the style change of a run starting at `node` is computed at; for a node that
  // is no element a placeholder span goes in before it and is stored in `*placeholder`.
  Position PositionForStyleComputation(Node* node, Element** placeholder, EditAbortFlag* abort);
  void WriteStyleMarkup(Node* start_node, Node* end_node, const StyleMarkupDelta& change,
                        bool suppress_styled_element, EditAbortFlag* abort);
  void SurroundNodesWithElement(Node* start_node, Node* end_node, Element* element,
                                EditAbortFlag* abort);

 private:
  EditStyle* style_ = nullptr;
  EditInputType input_kind_ = 0;
  int32_t property_level_ = 0;
  Position start_;
  Position end_;
  uint8_t use_ending_selection_ = 0;
  Element* styled_element_ = nullptr;
  uint8_t remove_only_ = 0;
  ElementPredicate element_predicate_ = nullptr;
};

// --- Node questions of the styling edit.
// The resolved font size of the node in pixels (0 without a node or value).
float ComputedFontSize(Node* node);
// Offset-anchored in a text node strictly between its first and last caret offsets.
bool IsPositionInsideText(const Position& position);
// The keyword of the node's computed unicode-bidi (0 without a value).
int32_t ComputedBidiKeyword(Node* node);
// The parent of the nearest inclusive ancestor that is a span with no attribute but style.
Node* ParentOfPlainSpanAncestor(Node* node);
// The nearest inclusive ancestor below `block` that is an HTML element embedding its content
// (unicode-bidi embed or isolate).
Element* FindEmbeddingAncestor(Node* node, Node* block);
// The nearest inclusive ancestor that is a table cell, within the highest editable root; the
// editing root when none comes first.
Node* PushDownBoundary(const Position& position);
bool NodeFullyInRange(Node* node, const Position& start, const Position& end);
bool HasNoAttributesOrOnlyStyle(const Element* element, bool require_empty_style);
bool IsSpanWithOnlyStyleAttribute(const Node* node);
bool IsUnstyledSpan(const Node* node);
bool IsOffsetBeforeEndOfNode(int32_t offset, const Node* node);
// The node or a node inside it is not editable.
bool HasUneditableContent(Node* node);
// A new HTML element of `document` made by its local name through the document's element
// creation.
Element* CreateHtmlElementByName(Document* document, const char* local_name);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_STYLING_EDIT_H_
