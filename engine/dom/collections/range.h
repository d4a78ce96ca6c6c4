// Range and BoundaryPointRecord: the DOM Standard's live range (a script-visible object holding
// two boundary points in one document that stay valid while the tree changes) and its boundary
// points. The document holds its ranges weakly and moves their boundaries when nodes are removed,
// text is inserted, removed, split or merged, and moves a range to another document when its start
// container moves there.
//
//   engine::Range* range = engine::Range::Create(document);      // collapsed at (document, 0)
//   engine::BindingErrorState errors;
//   range->SetStart(parent, 3, &errors);                         // error 1 past the children
//   parent->RemoveChild(third_child, &errors);
//   range->start().Offset();                                     // 2
//
// A boundary point is a container, the child just before the boundary (null at the container's
// start and in character data), the tree version at which its offset was last known, and that
// offset (-1: to be recomputed from the child before). An offset is current when it is not -1 and
// the stamp equals the container's document's tree version, or the container is character data;
// reading one makes it current.
//
// Operations that can fail report into the BindingErrorState given (null: errors are swallowed)
// with the DOM exception codes 1 (index size), 2 (hierarchy request), 3 (wrong document),
// 7 (not supported), 9 (invalid state), 21 (invalid node type) and a type error for a null node;
// an operation that fails leaves the range as the steps before the failure left it. Every
// operation that moves boundaries runs inside one RangeMutationScope, so that a range serving as
// the selection's live range pushes into the selection once per outermost change.
// Collected objects; main thread only.

#ifndef ENGINE_DOM_COLLECTIONS_RANGE_H_
#define ENGINE_DOM_COLLECTIONS_RANGE_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/float_quad.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class BindingErrorState;
class CharacterData;
class Document;
class DocumentFragment;
class Node;
class Range;
class RefString;
class Text;

// The InvalidNodeTypeError's position in the DOM exception table.
inline constexpr int32_t kInvalidNodeTypeErrorCode = 21;

class BoundaryPointRecord {
 public:
  // `holder` is the collected object the point is part of (its range).
  BoundaryPointRecord(Node* container, const void* holder)
      : holder_(holder), container_(container) {}
  void Trace(runtime_base::GcTracer* tracer) const;

  Node* container() const { return container_; }
  Node* child_before() const { return child_before_; }
  // The offset, made current first.
  int32_t Offset();
  // The stored offset as it is (-1 when it must be recomputed).
  int32_t raw_offset() const { return offset_; }
  uint64_t version() const { return version_; }
  bool IsOffsetCurrent() const;
  void EnsureOffset();
  // Stores (`container`, `child_before`, `offset`) with the current tree version; `offset` -1
  // leaves the count to the next reader.
  void SetToChild(Node* container, Node* child_before, int32_t offset);
  // Moves the boundary to (`container`, `offset`); a node offset past the children is clamped.
  void Set(Node* container, int32_t offset);
  // Equality of boundary points: one container and either the same non-null child before or
  // both without one and equal offsets.
  bool Equals(BoundaryPointRecord& other);
  // Takes `other`'s container, child before, version and offset.
  void CopyFrom(const BoundaryPointRecord& other);

  // The fix-ups of tree mutations (before the mutation, unless said otherwise).
  void NodeWillBeRemoved(Node* node);
  // Before all children of `container` go: a boundary in or after one of them moves to
  // (container, 0).
  void ChildrenRemoved(Node* container);
  void DidInsertText(Node* node, uint32_t offset, uint32_t length);
  // After `length` characters at `offset` of `node` were removed: a boundary inside them moves to
  // `offset`, one after them moves back by `length`; offset and version are both written.
  void DidRemoveText(Node* node, uint32_t offset, uint32_t length);
  // `removed`'s text was appended to its previous sibling, whose length was `old_length`;
  // `removed_index` is the removed node's index.
  void TextNodesMerged(Node* removed, uint32_t removed_index, uint32_t old_length);
  // After the split: `old_node` was shortened and its new next sibling holds the rest.
  void TextNodeSplit(Text* old_node);

 private:
  // Stores the tree version of the container's document (and runs the write barrier of the
  // point's references).
  void RefreshStamp();
  void Barrier() const;

  const void* holder_;
  Node* container_;
  Node* child_before_ = nullptr;
  uint64_t version_ = 0;
  int32_t offset_ = 0;
};

// Counts the open boundary changes of ranges (a process-wide counter, main thread only). The
// outermost scope records its range and the range's document; when it closes, the editing layer
// is told, so that a selection whose live range this is follows it once.
class RangeMutationScope {
 public:
  explicit RangeMutationScope(Range* range);
  ~RangeMutationScope();
  RangeMutationScope(const RangeMutationScope&) = delete;
  RangeMutationScope& operator=(const RangeMutationScope&) = delete;
  // The number of open scopes.
  static uint32_t Depth();

 private:
  Range* range_ = nullptr;
  Document* recorded_document_ = nullptr;
};

class Range final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  // compareBoundaryPoints' kinds.
  enum CompareHow : uint32_t { kStartToStart = 0, kStartToEnd = 1, kEndToEnd = 2, kEndToStart = 3 };

  // A collapsed range at (document, 0), registered with the document.
  static Range* Create(Document* document);
  // A range set to the two boundaries, each applied only when valid (errors are swallowed).
  static Range* CreateWithBoundaries(Document* document, Node* start_container,
                                     uint32_t start_offset, Node* end_container,
                                     uint32_t end_offset);
  explicit Range(Document* document);
  // Sets the owner and registers with it, both boundaries at (document, 0).
  void Construct(Document* document);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(runtime_base::GcTracer* tracer) const override;

  Document* owner_document() const { return owner_; }
  BoundaryPointRecord& start() { return start_; }
  BoundaryPointRecord& end() { return end_; }

  // --- Boundary setting (each inside one RangeMutationScope) ---
  // setStart/setEnd: checks the node and offset (null node: a type error; a document type: 21;
  // an offset past the node's length or above 2147483647: 1), moves the range to the node's
  // document when it differs, stores the boundary and collapses the other one onto it when the
  // range moved, the two lie in different trees or the start would follow the end.
  void SetStart(Node* node, uint32_t offset, BindingErrorState* errors = nullptr);
  void SetEnd(Node* node, uint32_t offset, BindingErrorState* errors = nullptr);
  void SetStartBefore(Node* node, BindingErrorState* errors);
  void SetStartAfter(Node* node, BindingErrorState* errors);
  void SetEndBefore(Node* node, BindingErrorState* errors);
  void SetEndAfter(Node* node, BindingErrorState* errors);
  // collapse(to_start): one boundary copied over the other.
  void Collapse(bool to_start);
  // selectNode: (parent, index) to (parent, index + 1); 21 for a node without parent, a shadow
  // root, a document, an attribute or a fragment.
  void SelectNode(Node* node, BindingErrorState* errors);
  // selectNodeContents: (node, 0) to (node, its length); 21 for a document type or a node inside
  // one.
  void SelectNodeContents(Node* node, BindingErrorState* errors = nullptr);
  // Moves the range to `document`'s set, both boundaries reset to (document, 0).
  void SetDocument(Document* document);

  // --- Queries ---
  bool IsCollapsed();
  Node* CommonAncestorContainer();
  // The first node the range holds in tree order: a character-data start container itself, else
  // the child at the start offset, else the node after the container's subtree.
  Node* FirstNode();
  // The node after the last node the range holds (null: the end of the tree).
  Node* PastLastNode();
  // Same object, or the same containers and offsets.
  static bool Equals(Range* a, Range* b);
  Range* CloneRange();
  // Whether `node` lies in the range's document and tree.
  bool HasSameRoot(Node* node);
  // comparePoint: -1 before the start, 1 after the end, else 0; 3 for another tree.
  int32_t ComparePoint(Node* node, uint32_t offset, BindingErrorState* errors);
  bool IsPointInRange(Node* node, uint32_t offset, BindingErrorState* errors);
  // compareBoundaryPoints: 7 for a kind above 3 (before anything else), 3 for ranges of other
  // documents or trees.
  int32_t CompareBoundaryPoints(uint32_t how, Range* source, BindingErrorState* errors);
  bool IntersectsNode(Node* node, BindingErrorState* errors);
  // Whether the start does not lie after the end.
  bool IsOrdered();
  // Whether (start, end) must collapse: different trees, or the start after the end.
  static bool ShouldCollapse(BoundaryPointRecord& start, BoundaryPointRecord& end);
  // The validation of the DOM Standard's set-the-boundary steps; returns the child before the
  // boundary (null at offset 0 and in character data).
  static Node* CheckNodeAndOffset(Node* node, uint32_t offset, BindingErrorState* errors);
  // The before/after operations' check of `node` (null, no parent or shadow root, kinds 2, 9, 11).
  static bool CheckNodeForBeforeAfter(Node* node, BindingErrorState* errors);
  // The stringifier: the text and CDATA data between the boundaries, in tree order.
  RefString ToString();

  // --- Boundary updates the document makes for every live range ---
  void TextInserted(Node* node, uint32_t offset, uint32_t length);

  // --- Selection and expansion (through the editing layer's hooks) ---
  // Widens the range to whole words ("word"), sentences ("sentence"), blocks ("block") or the
  // document ("document"); another name, disconnected containers or no editing layer: nothing.
  void Expand(const RefString& unit);
  // Pushes the boundaries into the selection when this range is its live range.
  void SyncSelection();
  // The text between the boundaries as the editing layer's text walker builds it (flags: its
  // behaviour bits; by default replaced elements give U+FFFC); empty without an editing layer.
  RefString PlainText(uint16_t walker_flags = 0x20);

  // --- Geometry (engine/dom/rendering/range_geometry.cc) ---
  // The client rectangles of what the range covers, after bringing style and layout up to date:
  // the border boxes of each element it holds whose parent it does not hold (an element that is
  // one of the boundary containers or holds one counts only when both containers are one node),
  // and the parts of the lines of the text it covers, in the view's client coordinates.
  std::vector<FloatRect> GetClientRects();
  // Their union when it has an area; else the first one's; else the empty rectangle.
  FloatRect GetBoundingClientRect();
  // The quads behind both, in document coordinates: every quad, or those of the text alone.
  void CollectQuads(std::vector<FloatQuad>* quads);
  void CollectTextQuads(std::vector<FloatQuad>* quads);
  // The rectangles of the characters the range covers, in tree order, in document coordinates.
  void CollectTextRects(std::vector<FloatRect>* rects);

  // Moves the range to `document`'s set, keeping its boundaries (its start container moved there).
  void MoveToDocument(Document* document);
  // Leaves the owner's set: the range is no longer kept valid.
  void Detach();

  // --- Content operations (range_contents.cc) ---
  // The DOM Standard's operations on what the range covers. Each reports into `errors` (2
  // hierarchy request, 9 invalid state, 21 invalid node type, a type error for a null node) and
  // stops at the first error, leaving the range as the steps before it left it. The tree changes
  // go through the node tree's own insertion, removal and data operations, so live ranges,
  // mutation observers and the selection follow them; events they queue are held back until the
  // operation ends (not for cloning).
  // Removes the covered contents; the range collapses where they were.
  void DeleteContents(BindingErrorState* errors);
  // Moves the covered contents into a new fragment of the owner document (partially covered
  // ancestors as shallow clones holding the covered parts); null after an error. A document type
  // inside the range refuses the whole operation before anything moves (code 2).
  DocumentFragment* ExtractContents(BindingErrorState* errors);
  // A copy of the covered contents in a new fragment; the tree is left alone.
  DocumentFragment* CloneContents(BindingErrorState* errors);
  // Code 2 when a document type lies between the first node and the end.
  void ValidateForRemoval(BindingErrorState* errors);
  // Inserts `node` (a fragment's children) at the start; a text start container is split there.
  void InsertNode(Node* node, BindingErrorState* errors);
  // Moves the covered contents into `new_parent` (emptied first), puts it at the start and
  // selects it. Code 9 when the range partially covers a node other than text.
  void SurroundContents(Node* new_parent, BindingErrorState* errors);
  // `markup` parsed as a fragment in the context of the start container's element (the body, or
  // the document element of a vector-graphics document, where there is none); html, head and
  // body elements at the fragment's top level give way to their children
  // (engine/dom/documents/range_contextual_fragment.cc). Null after a failed parse.
  DocumentFragment* CreateContextualFragment(const RefString& markup, BindingErrorState* errors);

 private:
  enum class ContentAction : int32_t { kDelete = 0, kExtract = 1, kClone = 2 };
  // The child of `ancestor` on the parent chain from `node` (null when `node` is `ancestor`).
  static Node* ChildOfAncestorContaining(Node* node, Node* ancestor);
  // The child at `offset` when `container` is `ancestor`, the child of `ancestor` holding
  // `container` when it lies below it, else null.
  static Node* ChildAtOrAncestorBelow(Node* container, int32_t offset, Node* ancestor);
  // Children of elements, documents and fragments; data length of character data; else 0.
  static int32_t ContentLength(Node* node);
  DocumentFragment* RunContentAction(ContentAction action, BindingErrorState* errors);
  static Node* RunContentActionOnSpan(ContentAction action, DocumentFragment* fragment,
                                      Node* container, uint32_t start, uint32_t end,
                                      BindingErrorState* errors);
  static void RunContentActionOnNodes(ContentAction action, const std::vector<Node*>& nodes,
                                      Node* old_parent, Node* new_parent,
                                      BindingErrorState* errors);
  static Node* HandleAncestorSiblings(ContentAction action, Node* container, bool forward,
                                      Node* cloned_container, Node* common,
                                      BindingErrorState* errors);
  // --- End of content operations ---

 private:
  void SetBoundary(bool is_start, Node* node, uint32_t offset, BindingErrorState* errors);
  void SetBoundaryBeside(bool is_start, Node* node, bool after, BindingErrorState* errors);

  Document* owner_;
  BoundaryPointRecord start_;
  BoundaryPointRecord end_;
};

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_RANGE_H_
