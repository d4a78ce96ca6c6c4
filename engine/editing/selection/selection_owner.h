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
#include <memory>

#include "engine/dom/names/scroll_to_options.h"
#include "engine/editing/iterators/range_text_run.h"
#include "engine/editing/selection/caret_keeper.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/extent_update_strategy.h"
#include "engine/editing/selection/frame_editor_link.h"
#include "engine/editing/selection/painted_selection.h"
#include "engine/editing/selection/pointer_selection_controller.h"
#include "engine/editing/selection/selection_cache.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/editing/selection/text_control_selection_link.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/heap/ref_string.h"
#include "gfx2d/geometry.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class Document;
class Element;
class Event;
class FormElement;
class InProcessFrame;

class SelectionOwner final : public FrameSelectionHooks, public TreeChangeObserver {
 public:
  explicit SelectionOwner(InProcessFrame* frame);
  bool SelectedRangeContains(Node* node) override;
  bool RangeContainsPoint(IntPoint contents_point) override { return Contains(contents_point); }
  Range* SelectionAsRange() override;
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

  // --- Reveal, bounds, text and form queries (selection_queries.cc) ---
  // Scrolls the selection into view with `alignment` on both axes: reveal mode 0 the extent's
  // caret, 1 the whole selection. Nothing for no selection or when its start has no box.
  void RevealSelection(ScrollAlignment alignment, int32_t reveal_mode);
  // The caret's rectangle in the document (empty unless the selection is a caret).
  gfx2d::IntRect CaretBoundsInDocument();
  // The selection's rectangle in the document, whether or not it shows; zero without a view.
  runtime_base::SubpixelRect UnclippedBounds();
  // The part of UnclippedBounds inside the view's visible content; zero without a view.
  runtime_base::SubpixelRect Bounds();
  // Whether the caret place under `contents_point` (whole pixels in the frame's contents) lies
  // inside a range selection, its two ends included; false for a caret.
  bool Contains(IntPoint contents_point);
  // The selected text over the flat tree with `flags`, every U+0000 removed; empty without a
  // selection.
  RefString SelectedText(RangeTextWalkerFlags flags);
  // The same with the walker's flags given as their bits.
  RefString SelectedTextWithFlags(uint16_t flag_bits);
  // The selected text as the clipboard takes it (alternative text of replaced elements when the
  // frame's settings ask for it).
  RefString SelectedTextForClipboard();
  // The selected markup as the clipboard takes it.
  RefString SelectedMarkupForClipboard();
  // The form the user works in: that of the focused element or of the selection's start, else
  // the first form found after it in tree order (child frames' documents searched); null when
  // there is none.
  FormElement* CurrentForm();

  // --- User operations and frame focus (selection_user_operations.cc) ---
  // Alterations, set-by values and directions of Modify.
  static constexpr int32_t kAlterationMove = 0;
  static constexpr int32_t kAlterationExtend = 1;
  static constexpr int32_t kSetProgrammatically = 0;
  static constexpr int32_t kSetByUser = 1;
  // Moves or extends the selection by `granularity` towards `direction` (SelectionMover's
  // directions). A user's extension of a caret into a range first fires a cancelable
  // `selectstart` at the extent's container; cancelled, nothing changes and the answer is false.
  // Otherwise whether the selection changed (a user's change that could not move answers true
  // unless the page settings say otherwise).
  bool Modify(int32_t alteration, int32_t direction, int32_t granularity, int32_t set_by);
  // The same by a vertical distance in pixels (0: false).
  bool ModifyByDistance(int32_t alteration, int32_t distance, int32_t direction);
  // A caret at the place under the point, when the selection starts in an editable region.
  void MoveCaretToPoint(IntPoint contents_point);
  // Drags a range's extent to the point, as the extent-update strategy places it.
  void MoveRangeExtent(IntPoint contents_point);
  // The strategy the frame's settings choose, made on first use and again when they change.
  ExtentUpdateStrategy& ExtentStrategy();
  // Selects the word at `position` (the word after it, else the one before); false when neither
  // side gives a word that starts with something other than a separator.
  bool SelectWordAt(const DisplayPosition& position);
  // Selects all of the editable region that holds the selection, else of the shadow tree or the
  // document; a cancelled `selectstart` at the region's host (or the body) stops it, and so does
  // a listener that took the region out of the document.
  void SelectAll();
  // When the whole document of a child frame is selected and its owner element sits in an
  // editable parent, the parent frame takes the focus and selects the owner element.
  void SelectOwnerElementIfAllSelected();
  // An editable document without a selection gets a caret at the start of its body.
  void SetSelectionFromNone();
  // The frame's focused bit; a change runs OnFocusOrActiveChange (FrameSelectionHooks).
  void SetFocused(bool focused) override;
  bool IsFocusedAndActive() const;
  void OnFocusOrActiveChange();
  // The caret shows (or not); hiding it stops its blinking.
  void SetCaretVisible(bool visible);
  void SuspendCaretBlinking(bool suspended);

  int32_t granularity() const { return granularity_; }
  bool focused() const { return focused_; }
  void set_focused(bool focused) { focused_ = focused; }
  SelectionCache& cache() { return *cache_; }
  CaretKeeper& caret() { return *caret_; }
  PointerSelectionController& pointer_selection() { return *pointer_selection_; }
  PaintedSelection& painted_selection() { return painted_selection_; }
  FrameEditorLink& editor() { return editor_; }
  // The owner as the text controls reach it through their hooks.
  TextControlSelectionLink& text_control_link() { return text_control_link_; }
  InProcessFrame* frame() const { return frame_; }
  Document* document() const { return document_; }
  // The number of selectionchange events handed to the window's queue.
  int32_t queued_selectionchange_count() const { return queued_selectionchange_count_; }

  // FrameSelectionHooks.
  void Trace(runtime_base::GcTracer* tracer) const override;
  void DidAttachDocument(Document* document) override;
  void DidLayout() override;
  // A caret at the caret place under the point (nothing when the point hits none), as the user
  // placed it: options 7, the handle-visible flag set.
  void PlaceCaretAtPoint(IntPoint contents_point) override;
  // The pointer selection controller's share of mouse input, and the caret's painting.
  bool HandleMousePress(const MouseEventHitRecord& record) override;
  bool MayStartSelect() const override;
  void HandleMouseDrag(const MouseEventHitRecord& record, IntPoint press_point,
                       Node* press_node) override;
  bool HandleMouseRelease(const MouseEventHitRecord& record, IntPoint press_point) override;
  void PrepareForContextMenu(const MouseEventHitRecord& record) override;
  void HandlePressForSubframe(const MouseEventHitRecord& record) override;
  bool HandleGestureLongPress(const MouseEventHitRecord& record) override;
  void HandleGestureLongTap(const MouseEventHitRecord& record) override;
  void PaintCaret(gfx2d::DisplayList* list, IntPoint scroll) override;
  // Commits the painted selection to the document's layout view; the highlight takes the active
  // colour while the frame is focused and active, the inactive one otherwise.
  void CommitPaintedSelection(runtime_base::PaintedSelectionEnds* ends) override;

 private:
  static constexpr int32_t kNoCaretX = std::numeric_limits<int32_t>::min();

  // The flat-tree range the text and markup queries read.
  FlatPositionRange SelectedFlatRange();

  void UpdateStyleAndLayout();
  void FocusSelectionNodeIfNeeded();
  void NotifyTextControl(bool by_user);
  void NotifyNodeObserverCache();
  void QueueSelectionChange();

  Document* document_ = nullptr;
  InProcessFrame* frame_;
  PaintedSelection painted_selection_;
  SelectionCache* cache_;
  int32_t granularity_ = kCharacterGranularity;
  int32_t remembered_caret_x_ = kNoCaretX;
  bool focused_ = false;
  CaretKeeper* caret_;
  PointerSelectionController* pointer_selection_;
  FrameEditorLink editor_;
  TextControlSelectionLink text_control_link_{this};
  int32_t queued_selectionchange_count_ = 0;
  std::unique_ptr<ExtentUpdateStrategy> extent_strategy_;
};

// The smallest rectangle holding `shown` in its document's coordinates: a caret's rectangle, or
// the union of the boxes a range covers; empty without a selection.
FloatRect SelectionBoundsInDocument(const DisplaySelection& shown);
// A bubbling, cancelable, not composed `selectstart` event.
Event* CreateSelectStartEvent();
// The node just below the shadow root that holds `node` (null for a null node, a shadow root, or
// a node in no shadow tree).
Node* TopmostNodeBelowShadowRoot(Node* node);

// Installs the selection source that makes every new frame's owner and answers the frame
// layer's selection queries from it, and the text controls' hooks that reach the owners (call
// once at start-up, before frames are made).
void InstallFrameSelectionOwners();

// The styled serializer the selected markup is written with: it sits above the selection in the
// editing layer, which installs it (null: the plain walk of the selected nodes).
using SelectedMarkupSerializer = RefString (*)(const FlatPosition& start, const FlatPosition& end);
void SetSelectedMarkupSerializer(SelectedMarkupSerializer serializer);
// The stand-in again (for tests that installed the owners).
void UninstallFrameSelectionOwners();

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SELECTION_OWNER_H_
