// PaintedSelection: which layout objects of a frame paint as selected. The frame's SelectionOwner
// owns it and marks it for update after every selection change; the frame's paint commits it
// (Commit) before it draws. A commit reads the flat-tree selection, moves its ends to the rendered
// places that bound what is visibly selected, and writes the selection state (bits 22 to 24 of each
// layout object's second flag word: 0 none, 1 start, 2 inside, 3 end, 4 start and end) of every
// object from the start object to the end object, invalidating paint only where a state or an
// end offset changed.
//
//   engine::PaintedSelection& painted = owner->painted_selection();
//   painted.set_needs_update(true);
//   painted.Commit(document->layout_view());     // states written, changed objects invalidated
//   gfx2d::IntRect bounds = painted.AbsoluteBounds();
//
// The walk from the start object goes in pre-order up to, not including, ObjectAfterOffset (end
// object, end offset). Text paints the part of its text between the offsets of the ends (DOM
// offsets in the text node); other selection leaves paint whole.
//
// Held by value in its selection owner, traced through it. Main thread only.

#ifndef ENGINE_EDITING_SELECTION_PAINTED_SELECTION_H_
#define ENGINE_EDITING_SELECTION_PAINTED_SELECTION_H_

#include <stdint.h>

#include "engine/editing/selection/selection_endpoints.h"
#include "gfx2d/geometry.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class FlatDisplaySelection;
class LayoutNode;
class Node;
class SelectionOwner;

// The selection states a layout object carries.
enum SelectionState : uint32_t {
  kSelectionStateNone = 0,
  kSelectionStateStart = 1,
  kSelectionStateInside = 2,
  kSelectionStateEnd = 3,
  kSelectionStateStartAndEnd = 4,
};

// The whole-repaint reason of an object whose selection state or selected part changed.
inline constexpr uint32_t kPaintInvalidationForSelection = 20;

// The colours laid under selected text while its frame is focused and active, and otherwise.
inline constexpr uint32_t kActiveSelectionColor = 0xFFACCEF7u;
inline constexpr uint32_t kInactiveSelectionColor = 0xFFC8C8C8u;

// Objects painted as selected: text, atomic inline-level boxes (images, inline blocks) and line
// breaks.
bool IsSelectionLeaf(const LayoutNode& node);
// The first object the walk from a selection's start does not visit: `end`'s child at index
// `end_offset` when there is one, else the first object after `end`'s subtree (null at the end of
// the tree).
LayoutNode* ObjectAfterOffset(LayoutNode* end, int32_t end_offset);
// The last position of the line of `caret` inside its editing root, over the flat tree (the null
// position when the caret has no line).
FlatPosition EndOfLineInEditingRootInFlatTree(const FlatPosition& caret, int32_t affinity);

class PaintedSelection {
 public:
  static constexpr uint8_t kNeedsUpdate = 0x01;

  explicit PaintedSelection(SelectionOwner* owner) : owner_(owner) {}
  PaintedSelection(const PaintedSelection&) = delete;
  PaintedSelection& operator=(const PaintedSelection&) = delete;

  // The flat-tree ends to paint for `selection`: a range's canonical ends; a block caret (the
  // caret's block-caret bit, not at its line's end) as the one character after it; empty for a
  // thin caret's collapsed range or an end without a place. Granularity 0, clear flags.
  FlatSelectionEndpoints PaintRange(const FlatDisplaySelection& selection) const;
  // Applies the owner's current selection when marked for update. A selection whose nodes left
  // the document or lack layout objects leaves the painting as it is; one that shows nothing
  // selected clears it.
  void Commit(LayoutNode* layout_view);
  // Moves the painted selection (both objects null: none). Unchanged values do nothing.
  // `skip_blocks`: the containing blocks of the old objects are not recorded (they are gone).
  void SetSelection(LayoutNode* start, int32_t start_offset, LayoutNode* end, int32_t end_offset,
                    bool skip_blocks);
  // Nothing painted as selected.
  void Clear();
  // The union of the selected objects' rectangles in the document, pixel-snapped (committing
  // first).
  gfx2d::IntRect AbsoluteBounds();
  // Repaints every selected object (the selection's colours follow the frame's focused and active
  // state).
  void InvalidateSelectedObjects();
  // Forgets the stored objects without touching them (their document went away).
  void Reset();

  bool needs_update() const { return (flags_ & kNeedsUpdate) != 0; }
  void set_needs_update(bool on) {
    flags_ = on ? static_cast<uint8_t>(flags_ | kNeedsUpdate)
                : static_cast<uint8_t>(flags_ & ~kNeedsUpdate);
  }
  // The stored objects: the layout objects of the stored ends' nodes (null once a node lost its
  // layout object). The nodes are kept rather than their layout objects, which the layout tree
  // destroys and remakes without telling the selection.
  LayoutNode* start_object() const;
  LayoutNode* end_object() const;
  int32_t start_offset() const { return start_offset_; }
  int32_t end_offset() const { return end_offset_; }
  SelectionOwner* owner() const { return owner_; }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  SelectionOwner* owner_;
  uint8_t flags_ = 0;
  Node* start_ = nullptr;
  Node* end_ = nullptr;
  int32_t start_offset_ = -1;
  int32_t end_offset_ = -1;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_PAINTED_SELECTION_H_
