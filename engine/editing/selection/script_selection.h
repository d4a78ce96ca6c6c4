// Selection: the object scripts receive for the Selection API (window.getSelection(),
// document.getSelection(), a shadow root's getSelection()). It keeps no selection of its own: the
// frame's SelectionOwner and its SelectionCache hold the stored base and extent and the shown
// selection made from them; this object translates between that state and the script's view (a
// Range, anchor and focus points, the base and extent nodes, a type word and a range count) and
// changes the selection on the script's behalf. It is bound to one tree scope (the document's own
// scope or a shadow root's): what it reports is retargeted into that scope, so that nodes of
// shadow trees below it are never exposed. Only the document's own scope's object shares the
// cache's script Range.
//
//   engine::Selection* selection = document->scope()->GetSelection();
//   selection->Collapse(text, 2, &errors);
//   int32_t offset = selection->FocusOffset();
//
// Made on first request by the scope (NodeScope::GetSelection) and kept there; it observes
// nothing, and looks its frame up again at each operation, so after the frame goes every
// operation answers its empty answer. Collected; main thread only.

#ifndef ENGINE_EDITING_SELECTION_SCRIPT_SELECTION_H_
#define ENGINE_EDITING_SELECTION_SCRIPT_SELECTION_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Document;
class InProcessFrame;
class Node;
class NodeScope;
class Range;
class SelectionOwner;

class Selection final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // `document` is the frame's current document when the object is made; `scope` the bound scope.
  Selection(Document* document, NodeScope* scope);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(runtime_base::GcTracer* tracer) const override;

  NodeScope* scope() const { return scope_; }

  // --- Shared steps.
  // The document exists, has a frame, and the frame's owner has a document.
  bool IsAttached() const;
  // The node-tree shown selection after bringing style and layout up to date.
  const DisplaySelection& DisplaySelectionAfterUpdate() const;
  // Whether the stored base does not come after the stored extent.
  bool BaseComesFirst() const;
  // A position as the bound scope sees it: its container, or the parent of the outermost host in
  // the scope of the shadow tree holding it, and the matching offset.
  Node* RetargetedNode(const Position& position) const;
  int32_t RetargetedOffset(const Position& position) const;
  // The shown selection's first range as the bound scope sees it.
  PositionRange RetargetedRange() const;
  // The host in the frame document's scope of the shadow tree holding the selection's base.
  static Node* ShadowHostOfSelection(InProcessFrame& frame);
  Range* CachedRange() const;
  void CacheRange(Range* range) const;
  void ForgetCachedRange() const;
  // getRangeAt(0) without raising, when there is a range.
  Range* FirstRange() const;

  // --- Reading.
  uint32_t RangeCount() const;
  Range* GetRangeAt(uint32_t index, BindingErrorState* errors) const;
  Node* AnchorNode() const;
  uint32_t AnchorOffset() const;
  Node* FocusNode() const;
  uint32_t FocusOffset() const;
  Node* BaseNode() const;
  uint32_t BaseOffset() const;
  Node* ExtentNode() const;
  uint32_t ExtentOffset() const;
  bool IsCollapsed() const;
  // "None", "Caret" or "Range"; the null text when unavailable.
  RefString Type() const;

  // --- Changing.
  void Collapse(Node* node, uint32_t offset, BindingErrorState* errors);
  void CollapseToStart(BindingErrorState* errors);
  void CollapseToEnd(BindingErrorState* errors);
  void Extend(Node* node, uint32_t offset, BindingErrorState* errors);
  void SetBaseAndExtent(Node* base, uint32_t base_offset, Node* extent, uint32_t extent_offset,
                        BindingErrorState* errors);
  void AddRange(Range* range);
  void RemoveRange(Range* range);
  void RemoveAllRanges();
  // The keywords of modify (alter, direction, granularity); an unknown one changes nothing.
  void Modify(const RefString& alter, const RefString& direction, const RefString& granularity);
  void DeleteFromDocument();
  bool ContainsNode(Node* node, bool allow_partial) const;
  // The selected text; the null text when unavailable.
  RefString ToString() const;

 private:
  InProcessFrame* Frame() const;
  SelectionOwner* Owner() const;
  Document* FrameDocument() const;
  bool IsDocumentScope() const;
  bool AcceptsNode(Node* node) const;
  void ApplyToFrame(const SelectionEndpoints& endpoints, Range* range);
  void CollapseToSide(bool to_start, BindingErrorState* errors);
  // The shown selection's normalised ends for containsNode and toString.
  PositionRange SelectedRangeForQueries() const;

  Document* document_;
  NodeScope* scope_;
};

// A new selection object bound to `scope`, for the frame's current document of the scope's
// document; null while that document has no frame.
Selection* CreateScriptSelection(NodeScope& scope);

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SCRIPT_SELECTION_H_
