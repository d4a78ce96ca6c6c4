// SelectionCache: a frame's selection exactly as it was last set, kept valid while the document
// changes, and the shown selection worked out from it on demand. It hears the document's
// synchronous tree changes (removals, text replaced, split and merged) and moves its stored ends
// by the rules live ranges follow; the shown value is recomputed only after the stored selection
// changed or the document scheduled a frame update since it was computed.
//
//   cache->SetSelection(endpoints);
//   const engine::DisplaySelection& shown = cache->Refresh();   // computed once, then reused
//
// Owned by the frame's selection owner, which attaches it to each document the frame shows.
// Refresh needs an attached document. Main thread only.

#ifndef ENGINE_EDITING_SELECTION_SELECTION_CACHE_H_
#define ENGINE_EDITING_SELECTION_SELECTION_CACHE_H_

#include <stdint.h>

#include "engine/dom/nodes/tree_change_notifier.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class InProcessFrame;
class Range;

class SelectionCache final : public TreeChangeObserver {
 public:
  explicit SelectionCache(InProcessFrame* frame);
  ~SelectionCache() override;
  SelectionCache(const SelectionCache&) = delete;
  SelectionCache& operator=(const SelectionCache&) = delete;

  // Follows `document` (null: none) from now on; the versions start again, so the next refreshes
  // compute. The stored selection is not touched (Clear it first for a new document).
  void SetDocument(Document* document);
  Document* document() const { return document_; }

  // The empty selection, shown values empty.
  void Clear();
  // Empties each shown value not yet marked and marks it.
  void MarkStale();
  // Stores `endpoints` unless they equal the stored ones; a store forgets the script range.
  void SetSelection(const SelectionEndpoints& endpoints);
  // Stores new ends (keeping affinity, granularity, flags and the script range) when they differ.
  void SetEndpointsIfChanged(const Position& base, const Position& extent);
  const SelectionEndpoints& endpoints() const { return stored_; }

  // The shown node-tree selection, computed when it is not current.
  const DisplaySelection& Refresh();
  // The shown flat-tree selection, computed when it is not current.
  const FlatDisplaySelection& RefreshFlatTree();
  // How many times each refresh computed (for tests and benchmarks).
  int64_t computations() const { return computations_; }
  int64_t flat_tree_computations() const { return flat_computations_; }

  // The Range last handed to script for this selection.
  Range* script_range() const { return script_range_; }
  void set_script_range(Range* range);

  // Tree-change hooks (TreeChangeObserver).
  void ChildrenWillBeRemoved(ParentNode* container) override;
  void NodeWillBeRemoved(Node* node) override;
  void CharacterDataUpdated(CharacterData* node, uint32_t offset, uint32_t old_length,
                            uint32_t new_length) override;
  void TextNodesMerged(Text* merged_into, Node* removed, uint32_t removed_index,
                       uint32_t offset) override;
  void TextNodeSplit(Text* old_text) override;
  void DocumentGone(Document* document) override;

  // The fix-ups by name: text replaced at `offset` (`removed` characters by `inserted`), and the
  // data of `merged` (at sibling index `merged_index`, negative when not yet counted) appended to
  // `receiving`'s first `offset` characters.
  void OnTextReplaced(Node* node, uint32_t offset, uint32_t removed, uint32_t inserted);
  void OnTextNodesMerged(Node* merged, int32_t merged_index, Node* receiving, int32_t offset);
  // A tree change that carries no node.
  void OnDocumentChanged() { MarkStale(); }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  // Stores fixed-up ends after a removal: affinity downstream, character granularity, flags clear.
  void StoreAfterRemoval(const Position& base, const Position& extent);
  void StorePosition(Position* slot, const Position& value);

  Document* document_ = nullptr;
  InProcessFrame* frame_;
  SelectionEndpoints stored_;
  Range* script_range_ = nullptr;
  DisplaySelection shown_;
  FlatDisplaySelection flat_shown_;
  // The document's update counter when each value was computed; -1 never.
  int64_t version_ = -1;
  int64_t flat_version_ = -1;
  // The stored selection changed after each value was computed.
  bool stale_ = false;
  bool flat_stale_ = false;
  int64_t computations_ = 0;
  int64_t flat_computations_ = 0;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SELECTION_CACHE_H_
