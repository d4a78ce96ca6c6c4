// RangeDeletionEdit: the edit that deletes a range selection and merges what remains. The
// composite commands reach it through CompoundEdit::DeleteSelection and the editor's delete
// commands through CreateRangeDeletionEdit.
//
// The deletion widens the range over special elements whose edges it reaches (when asked),
// takes one neighbouring space along for a smart delete, removes the nodes and text between the
// ends (table structure and editing hosts are emptied, never removed; style sheets move to the
// end of the editing root), repairs spaces the removal made collapsible, joins the paragraph
// after the range onto the one before it, removes table rows it emptied and puts down a line
// break where an emptied paragraph would lose its height. Its ending selection is a caret where
// the range was.
//
//   EditAbortFlag abort = 0;
//   ApplyChild(RangeDeletionEdit::Create(document, options, kInputTypeNone, Position()), &abort);
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_RANGE_DELETION_EDIT_H_
#define ENGINE_EDITING_EDITS_RANGE_DELETION_EDIT_H_

#include <stdint.h>

#include "engine/editing/edits/compound_edit.h"

namespace engine {

struct RangeDeletionOptions {
  bool smart_delete = false;
  bool merge_blocks = true;
  bool expand_for_special_elements = false;
  bool prune_wrappers = true;
  bool sanitize_markup = true;
};

class Range;
class EditStyle;

class RangeDeletionEdit final : public CompoundEdit {
 public:
  // Over the current selection of `document`'s frame (a parent's ending selection once applied
  // as a child). The reference position, when given, is followed through the deletion and the
  // caret ends where it did.
  static RangeDeletionEdit* Create(Document* document, const RangeDeletionOptions& options,
                                   EditInputType input_kind, const Position& reference);
  // Over `selection`, merging, widening and pruning, input kind 0.
  static RangeDeletionEdit* CreateForSelection(Document* document,
                                               const DisplaySelection& selection,
                                               bool smart_delete);
  // The same for the document of `selection`'s start node (null without one; allocation never
  // answers null).
  static RangeDeletionEdit* CreateWithSelection(const DisplaySelection& selection,
                                                bool smart_delete);
  RangeDeletionEdit(Document* document, const RangeDeletionOptions& options,
                    EditInputType input_kind, const Position& reference);

  EditInputType InputKind() const override { return input_kind_; }
  // A deletion by drag takes the drop that follows into its entry.
  bool AcceptsCoalescing() const override { return drag_and_drop_; }
  void set_drag_and_drop(bool value) { drag_and_drop_ = value; }
  // The deletion hands the editor the style of the deleted content's start, to be typed with.
  bool PreservesTypingStyle() const override { return typing_style_ != nullptr; }
  void DoApply(EditAbortFlag* abort) override;
  // Every removal of this edit: content outside the common editable region is only searched
  // for editable children; table parts and editing hosts are emptied (a cell left without
  // height gets a line break); the tracked positions move out of the node first.
  void RemoveNode(Node* node, EditAbortFlag* abort,
                  EditabilityMode check = kParentMustBeEditable) override;
  // Keeps the tracked positions in `text` on the same characters.
  void DeleteTextFromNode(Text* text, int32_t offset, int32_t count) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  void ExpandToIncludeSpecialElements(Position* start, Position* end);
  void InitializePositionData(EditAbortFlag* abort);
  void SetStartingSelectionForSmartDelete(const Position& start, const Position& end);
  // The style of the content at the start (and of quoted content at the end) before it goes.
  void SaveTypingStyle();
  bool HandleLineBreakOnlyDelete(EditAbortFlag* abort);
  // The saved style, less what the ending position already shows, becomes the editor's typing
  // style (none when nothing was saved or nothing is left).
  void ComputeTypingStyleAfterDelete();
  void RemoveRedundantWrappers(EditAbortFlag* abort);
  void ClearTransientState();
  void MoveStyleSheetElementsOutOfRange(EditAbortFlag* abort);
  void DeleteContents(EditAbortFlag* abort);
  void FixUpWhitespace();
  void MergeParagraphs(EditAbortFlag* abort);
  void RemoveEmptyTableRows(EditAbortFlag* abort);
  // Moves each tracked position out of `node` before it goes.
  void PositionAfterNodeRemoval(Node* node);

  bool has_selection_ = false;
  RangeDeletionOptions options_;
  bool needs_placeholder_ = false;
  bool prune_start_block_ = false;
  bool starts_at_empty_line_ = false;
  EditInputType input_kind_;
  DisplaySelection selection_to_delete_;
  Position upstream_start_;
  Position downstream_start_;
  Position upstream_end_;
  Position downstream_end_;
  Position ending_position_;
  Position leading_whitespace_;
  Position trailing_whitespace_;
  Position reference_;
  Node* start_block_ = nullptr;
  Node* end_block_ = nullptr;
  Node* start_root_ = nullptr;
  Node* end_root_ = nullptr;
  Node* start_table_row_ = nullptr;
  Node* end_table_row_ = nullptr;
  EditStyle* typing_style_ = nullptr;
  EditStyle* quoted_typing_style_ = nullptr;
  bool drag_and_drop_ = false;
};

// The first editable place in `node`'s subtree, in tree order: before an atomic node, at offset
// 0 in a text, else before the children; null when none.
Position FirstEditablePositionInNode(Node* node);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_RANGE_DELETION_EDIT_H_
