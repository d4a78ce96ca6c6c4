// DocumentMarkers and TextMarker: the stretches of text a document marks for painting (misspelled
// words, grammar problems, the matches of a find, one of them the active one, and the text an
// input method is composing), kept per text node in character offsets and moved as the text is
// edited. Markers never join the node tree and never reach scripts.
//
//   DocumentMarkers* markers = DocumentMarkers::Of(*document);       // null without a record
//   markers->MarkFoundText(match, /*active=*/true);
//   markers->MarkersFor(text, MarkerTypes::kTextMatch);               // sorted by start
//   markers->ClearMarkersOfTypes(MarkerTypes::kComposition);
//
// One per document, made with the document's editing record (editing_record.h), which also tells
// it of the document's tree changes: text replaced shifts the markers of its node (see
// ShiftMarkersForEdit: text inserted at a marker's start stays unmarked, a marker inside replaced
// text shrinks or goes), a split text node hands the markers of its tail to the new node,
// merged text nodes hand theirs to the node that took the text, and a node leaving the tree loses
// its markers. Changes ask the node's layout node for a paint check. Main thread only; callers
// that walk text (the adders, ClearMarkersInRange) bring style and layout up to date first.

#ifndef ENGINE_EDITING_MARKERS_DOCUMENT_MARKERS_H_
#define ENGINE_EDITING_MARKERS_DOCUMENT_MARKERS_H_

#include <stdint.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/nodes/tree_change_notifier.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class Node;

// Marker types are single bits; a set of types is their OR.
enum class MarkerType : uint32_t {
  Spelling = 1,
  Grammar = 2,
  TextMatch = 4,
  Composition = 8,
};

namespace MarkerTypes {
inline constexpr uint32_t kSpelling = 1;
inline constexpr uint32_t kGrammar = 2;
inline constexpr uint32_t kTextMatch = 4;
inline constexpr uint32_t kComposition = 8;
inline constexpr uint32_t kAll = 15;
}  // namespace MarkerTypes

// The look of a composition's marked text.
struct CompositionMarkerStyle {
  uint32_t underline_colour = 0;
  bool thick = false;
  uint32_t background_colour = 0;
};

// One marker. Its details are the type's: a description for spelling and grammar (empty when
// none was given), the active flag for a text match, the look for a composition.
class TextMarker {
 public:
  // What the rectangle of a text match is worth.
  enum RectState : uint32_t { kRectNeedsUpdate = 0, kNoRect = 1, kRectValid = 2 };

  TextMarker(MarkerType type, uint32_t start, uint32_t end)
      : type_(type), start_(start), end_(end) {}

  MarkerType type() const { return type_; }
  uint32_t start() const { return start_; }
  uint32_t end() const { return end_; }
  void SetStart(uint32_t start) { start_ = start; }
  void SetEnd(uint32_t end) { end_ = end; }

  const RefString& description() const { return description_; }
  void SetDescription(const RefString& description) { description_ = description; }
  bool active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  const CompositionMarkerStyle& composition_style() const { return composition_; }
  void SetCompositionStyle(const CompositionMarkerStyle& style) { composition_ = style; }

  // The bounding box of a text match in the document, in 1/64 pixel units.
  const IntRect& rendered_rect() const { return rect_; }
  RectState rect_state() const { return rect_state_; }
  void InvalidateRect() { rect_state_ = kRectNeedsUpdate; }
  void SetRect(const IntRect& rect) {
    rect_ = rect;
    rect_state_ = kRectValid;
  }
  void SetNoRect() { rect_state_ = kNoRect; }

  // A copy with the same type, offsets and details; rect to be computed.
  std::unique_ptr<TextMarker> CopyDetails(uint32_t start, uint32_t end) const;

 private:
  MarkerType type_;
  uint32_t start_;
  uint32_t end_;
  RefString description_;
  bool active_ = false;
  CompositionMarkerStyle composition_;
  IntRect rect_;
  RectState rect_state_ = kRectNeedsUpdate;
};

class DocumentMarkers final : public TreeChangeObserver {
 public:
  // Registers with `document`'s tree changes. `holder` is the collected object the markers are
  // part of (the document's editing record).
  DocumentMarkers(Document* document, const void* holder);
  ~DocumentMarkers() override;
  DocumentMarkers(const DocumentMarkers&) = delete;
  DocumentMarkers& operator=(const DocumentMarkers&) = delete;

  // The markers of `document`'s editing record, null when it has none (no editing layer).
  static DocumentMarkers* Of(const Document& document);

  void Trace(runtime_base::GcTracer* tracer) const;
  Document* document() const { return document_; }

  // --- Adding: one marker per text run of the range, in the run's text node ---
  // Spelling (1) or grammar (2) markers; additions that overlap or touch existing ones merge.
  void AddMarkerWithDescription(const Position& start, const Position& end, MarkerType type,
                                const RefString& description);
  void MarkFoundText(const PositionRange& range, bool active);
  void MarkCompositionText(const Position& start, const Position& end, uint32_t underline_colour,
                           bool thick, uint32_t background_colour);
  // The insertion step the adders share: nothing for an empty marker.
  void AttachMarkerToNode(Node* node, const TextMarker& marker);

  // --- Removing ---
  void ClearMarkersInRange(const PositionRange& range, uint32_t types);
  void RemoveMarkersInRange(const PositionRange& range, uint32_t types) {
    ClearMarkersInRange(range, types);
  }
  // Removes every marker of `types` in `node` that meets [start, start + length): a marker that
  // overlaps the stretch only in part goes whole.
  void RemoveMarkers(Node* node, uint32_t start, int32_t length, uint32_t types);
  void ClearMarkersOfNode(Node* node, uint32_t types);
  void ClearMarkersOfTypes(uint32_t types);
  // Removes the markers whose marked text is one of `words`.
  void ClearMarkersUnderWords(const std::vector<RefString>& words);

  // --- Editing support ---
  // The markers of `source` that begin in its first `length` characters go to `destination`
  // (clipped to `length`); the rest stay where they are.
  void MoveMarkers(Node* source, int32_t length, Node* destination);
  // `node`'s data between `offset` and `offset + old_length` was replaced by `new_length`
  // characters.
  void ShiftMarkersForEdit(Node* node, uint32_t offset, uint32_t old_length, uint32_t new_length);

  // --- Queries and painting ---
  std::vector<TextMarker*> MarkersFor(const Node* node, uint32_t types) const;
  std::vector<TextMarker*> AllMarkers() const;
  std::vector<TextMarker*> MarkersInRange(const PositionRange& range, uint32_t types) const;
  // The same, each with the node whose offsets it counts in.
  std::vector<std::pair<Node*, TextMarker*>> MarkersWithNodesInRange(const PositionRange& range,
                                                                     uint32_t types) const;
  // The rectangles of the text matches of connected nodes, in document coordinates.
  std::vector<FloatRect> TextMatchRects();
  void RepaintMarkersOfNode(Node* node);
  void RepaintAllMarkers();
  void RepaintMarkers(uint32_t types);
  // Sets the active flag of the text matches the range meets; whether any changed.
  bool ActivateTextMatchMarkers(const PositionRange& range, bool active);

  uint32_t possibly_present_types() const { return possibly_present_; }
  // Drops every marker (the document is torn down).
  void Clear();

  // Tree-change hooks (TreeChangeObserver).
  void CharacterDataUpdated(CharacterData* node, uint32_t offset, uint32_t old_length,
                            uint32_t new_length) override;
  void TextNodeSplit(Text* old_text) override;
  void TextNodesMerged(Text* merged_into, Node* removed, uint32_t removed_index,
                       uint32_t offset) override;
  void NodeWillBeRemoved(Node* node) override;
  void ChildrenWillBeRemoved(ParentNode* container) override;
  void DocumentGone(Document* document) override;

 private:
  using MarkerList = std::vector<std::unique_ptr<TextMarker>>;
  // The four lists of a node, by list index (spelling, grammar, text match, composition); a null
  // slot has no list.
  using MarkerLists = std::array<std::unique_ptr<MarkerList>, 4>;

  MarkerLists* ListsOf(const Node* node) const;
  // Removes the entry of `node` when all its slots are empty (and the possibly present types
  // with the last entry).
  void RemoveEntryIfEmpty(Node* node);
  void EraseEntry(Node* node);
  void Repaint(Node* node, uint32_t reason) const;
  void RepaintTickMarks() const;
  void UpdateRect(Node* node, TextMarker* marker);
  // Clears the markers of every node with an entry inside `root`'s subtree (inclusive or not).
  void ClearMarkersOfSubtree(Node* root, bool inclusive);
  void AddMarkersOverRuns(const Position& start, const Position& end, const TextMarker& marker);

  Document* document_;
  const void* holder_;
  std::unordered_map<Node*, MarkerLists> markers_;
  uint32_t possibly_present_ = 0;
};

}  // namespace engine

#endif  // ENGINE_EDITING_MARKERS_DOCUMENT_MARKERS_H_
