// SelectionOwner: the one selection of a frame and the single door every selection change passes
// through. It keeps the selection as it was made in its SelectionCache, hands out the shown form
// after bringing style and layout up to date, and applies a change in two steps: the new ends are
// stored and the frame editor told (SetSelectionIfChanged), then the caret, painting, text
// control, node observers and the page's `selectionchange` listeners hear of it
// (DidChangeSelection; the event is queued on the window's event queue, never dispatched at once).
//
//   engine::SelectionOwner* owner = engine::SelectionOwner::Of(*frame);
//   owner->SetSelection(endpoints, engine::SelectionOptions::Programmatic, 0, 0);
//   const engine::DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
//
// One per frame, made with it by the source InstallFrameSelectionOwners installs; collected with
// the frame. Main thread only.

#ifndef ENGINE_EDITING_SELECTION_SELECTION_OWNER_H_
#define ENGINE_EDITING_SELECTION_SELECTION_OWNER_H_

#include <stdint.h>

#include <limits>

#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/frame_editor_link.h"
#include "engine/editing/selection/selection_cache.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/editing/selection/selection_owner_stand_ins.h"
#include "engine/frame/frame_selection_source.h"

namespace engine {

class Document;
class Element;
class InProcessFrame;

class SelectionOwner final : public FrameSelection, public TreeChangeObserver {
 public:
  explicit SelectionOwner(InProcessFrame* frame);
  ~SelectionOwner() override;

  // The owner of `frame`, null when the frame was made without one.
  static SelectionOwner* Of(InProcessFrame& frame);

  // The shown node-tree selection, after style and layout were brought up to date.
  const DisplaySelection& DisplaySelectionAfterUpdate();
  // The same without the update (the cache is refreshed only).
  const DisplaySelection& DisplaySelectionWithoutUpdate();
  const SelectionEndpoints& endpoints() const { return cache_->endpoints(); }
  bool HandleVisible() const { return endpoints().handle_visible != 0; }
  Element* EditableRootOrDocumentElement();

  // Stores `endpoints` and tells the frame editor; false when nothing changed. The granularity
  // and the typing side effects of `options` apply either way.
  bool SetSelectionIfChanged(const SelectionEndpoints& endpoints, uint32_t options,
                             int32_t granularity);
  // The notifications after a stored change. Cursor alignment 1: the reveal always scrolls.
  void DidChangeSelection(uint32_t options, int32_t cursor_alignment);
  // Both steps.
  void SetSelection(const SelectionEndpoints& endpoints, uint32_t options, int32_t cursor_alignment,
                    int32_t granularity);
  // A selection made over the flat tree (programmatic, its ends converted to the node tree).
  void SetSelectionFromFlatTree(const FlatSelectionEndpoints& endpoints, int32_t granularity);
  // From start to end of `range`; false (nothing set) when its start is null.
  bool SetSelectionToRange(const PositionRange& range, int32_t affinity, uint32_t options);
  // From `base` to `extent` (either null takes the other); nothing when both are null.
  void SetSelectionBetween(const DisplayPosition& base, const Position& extent,
                           int32_t granularity);
  void Clear();

  // Tree hooks of the owner itself: a removal while the user types ends the typing run; the
  // document going drops the owner's state of it.
  void BeforeNodeRemoval(Node* node);
  void DocumentDestroyed();
  // TreeChangeObserver.
  void ChildrenWillBeRemoved(ParentNode* container) override;
  void NodeWillBeRemoved(Node* node) override { BeforeNodeRemoval(node); }
  void DocumentGone(Document* document) override;

  int32_t granularity() const { return granularity_; }
  bool focused() const { return focused_; }
  void set_focused(bool focused) { focused_ = focused; }
  SelectionCache& cache() { return *cache_; }
  CaretController& caret() { return caret_; }
  SelectionPaintState& paint_state() { return paint_state_; }
  FrameEditorLink& editor() { return editor_; }
  InProcessFrame* frame() const { return frame_; }
  Document* document() const { return document_; }
  // The number of selectionchange events handed to the window's queue.
  int32_t queued_selectionchange_count() const { return queued_selectionchange_count_; }

  // FrameSelection.
  void Trace(runtime_base::GcTracer* tracer) const override;
  void DidAttachDocument(Document* document) override;
  void DidLayout() override;
  // A caret at the caret place under the point (nothing when the point hits none), as the user
  // placed it: options 7, the handle-visible flag set.
  void PlaceCaretAtPoint(IntPoint contents_point) override;

 private:
  static constexpr int32_t kNoCaretX = std::numeric_limits<int32_t>::min();

  void UpdateStyleAndLayout();
  void FocusSelectionNodeIfNeeded();
  void NotifyTextControl(bool by_user);
  void NotifyNodeObserverCache();
  void QueueSelectionChange();

  Document* document_ = nullptr;
  InProcessFrame* frame_;
  SelectionPaintState paint_state_;
  SelectionCache* cache_;
  int32_t granularity_ = kCharacterGranularity;
  int32_t remembered_caret_x_ = kNoCaretX;
  bool focused_ = false;
  CaretController caret_;
  FrameEditorLink editor_;
  int32_t queued_selectionchange_count_ = 0;
};

// Installs the selection source that makes every new frame's owner and answers the frame
// layer's selection queries from it (call once at start-up, before frames are made).
void InstallFrameSelectionOwners();
// The stand-in again (for tests that installed the owners).
void UninstallFrameSelectionOwners();

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SELECTION_OWNER_H_
