// Range and RangeBoundaryPoint: a live range of a document (the DOM Standard's Range as far as the
// node tree keeps it valid) and its two boundary points. The document holds its ranges weakly and
// moves their boundaries when nodes are removed, text is inserted, removed, split or merged, and
// moves a range to another document when its start container moves there.
//
//   engine::Range* range = engine::Range::Create(document);      // collapsed at (document, 0)
//   range->SetStart(parent, 3);
//   parent->RemoveChild(third_child, &errors);
//   range->start().Offset();                                     // 2
//
// A boundary point is a container, the child just before the boundary (null at the container's
// start and in character data), the tree version at which its offset was last known, and that
// offset (-1: to be recomputed from the child before). An offset is current when it is not -1 and
// the stamp equals the container's document's tree version, or the container is character data;
// reading one makes it current. The editing layer builds the script-facing Range over this record.
// Collected objects; main thread only.

#ifndef ENGINE_DOM_COLLECTIONS_RANGE_H_
#define ENGINE_DOM_COLLECTIONS_RANGE_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/names/float_quad.h"
#include "engine/dom/names/geometry_conversions.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class BindingErrorState;
class CharacterData;
class Document;
class DocumentFragment;
class Node;
class RefString;
class Text;

class RangeBoundaryPoint {
 public:
  // `holder` is the collected object the point is part of (its range).
  RangeBoundaryPoint(Node* container, const void* holder)
      : holder_(holder), container_(container) {}
  void Trace(runtime_base::GcTracer* tracer) const;

  Node* container() const { return container_; }
  Node* child_before() const { return child_before_; }
  // The offset, made current first.
  int32_t Offset();
  // The stored offset as it is (-1 when it must be recomputed).
  int32_t raw_offset() const { return offset_; }
  bool IsOffsetCurrent() const;
  void EnsureOffset();
  // Moves the boundary to (`container`, `offset`); a node offset past the children is clamped.
  void Set(Node* container, int32_t offset);

  // The fix-ups of tree mutations (before the mutation, unless said otherwise).
  void NodeWillBeRemoved(Node* node);
  void ChildrenWillBeRemoved(Node* container);
  void DidInsertText(Node* node, uint32_t offset, uint32_t length);
  void DidRemoveText(Node* node, uint32_t offset, uint32_t length);
  // `removed`'s text was appended to its previous sibling, whose length was `old_length`;
  // `removed_index` is the removed node's index.
  void DidMergeTextNodes(Node* removed, uint32_t removed_index, uint32_t old_length);
  // After the split: `old_node` was shortened and its new next sibling holds the rest.
  void DidSplitTextNode(Text* old_node);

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

class Range {
 public:
  // A collapsed range at (document, 0), registered with the document.
  static Range* Create(Document* document);
  explicit Range(Document* document);
  void Trace(runtime_base::GcTracer* tracer) const;

  Document* owner_document() const { return owner_; }
  RangeBoundaryPoint& start() { return start_; }
  RangeBoundaryPoint& end() { return end_; }
  void SetStart(Node* container, int32_t offset) { start_.Set(container, offset); }
  void SetEnd(Node* container, int32_t offset) { end_.Set(container, offset); }
  // Selects the contents of `node`: (node, 0) to (node, its length); false for a document type,
  // which has no contents to select (the range is left as it was).
  bool SelectNodeContents(Node* node);
  bool IsCollapsed();
  // The first node the range holds in tree order: a character-data start container itself, else
  // the child at the start offset, else the container at offset 0, else the node after it.
  Node* FirstNode();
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

  // Moves the range to `document`'s set (its start container moved there).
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
  Document* owner_;
  RangeBoundaryPoint start_;
  RangeBoundaryPoint end_;
};

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_RANGE_H_
