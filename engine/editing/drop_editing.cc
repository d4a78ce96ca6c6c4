/*
 * Carries out the editing side of dragging a selection and dropping content. A drop is resolved to
 * a caret position, its data is turned into a fragment, a dragged editable selection is removed if
 * this is a move, and the fragment is inserted at the place that is left. Everything that can
 * refuse the drop for want of a place or content is checked before the document is changed.
 * Removal can alter the tree around the drop place, so the place is held in a live range meanwhile
 * and checked again afterwards.
 */
#include "engine/editing/drop_editing.h"

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/data_transfer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/editing/edits/markup_fragment.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/native_data_object.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "win/desktop/drag_drop.h"

namespace engine {
namespace {

RefString RefStringOf(const std::u16string& text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

// Insert modes and source kinds of FrameEditor::InsertDroppedContent.
constexpr int32_t kInsertAsIs = 0;
constexpr int32_t kSourceMarkup = 0;
constexpr int32_t kSourcePlainText = 1;

}  // namespace

void WriteDraggedSelection(DataTransfer& transfer, InProcessFrame& frame) {
  if (SelectionOwner* owner = SelectionOwner::Of(frame)) transfer.WriteSelection(*owner);
}

Element* DropIntoEditable(InProcessFrame& frame, IntPoint contents_point, DataTransfer& transfer,
                          Node* moved_source) {
  Document* document = frame.document();
  FrameEditor* editor = FrameEditor::Of(frame);
  SelectionOwner* owner = SelectionOwner::Of(frame);
  NativeDataObject* data = transfer.data_object();
  if (document == nullptr || editor == nullptr || owner == nullptr || data == nullptr) {
    return nullptr;
  }
  // The caret lookup below reads layout, so it must be up to date first.
  document->RunStyleAndLayoutUpdate();
  const Position at = CaretPlaceForContentsPoint(contents_point, frame).position();
  if (at.IsNull() || !IsEditablePosition(at)) return nullptr;
  Element* root = EditingRootOfPosition(at);
  if (root == nullptr) return nullptr;

  // Markup where the place takes it, else the text.
  DocumentFragment* fragment = nullptr;
  int32_t source_kind = kSourcePlainText;
  const std::u16string markup = data->GetData(kMimeTypeTextHtml);
  // A place that is editable but not richly editable skips the markup and takes the plain text.
  if (IsRichlyEditablePosition(at) && !markup.empty()) {
    fragment = CreateFragmentFromMarkup(document, RefStringOf(markup));
    source_kind = kSourceMarkup;
  }
  // Reached without a fragment when the place is not rich, the markup is empty or no fragment came
  // of it. With no text either, the drop ends here with the document untouched.
  if (fragment == nullptr) {
    const std::u16string text = data->GetData(kMimeTypeTextPlain);
    if (text.empty()) return nullptr;
    fragment = FragmentFromPlainText(document, RefStringOf(text));
    source_kind = kSourcePlainText;
  }
  if (fragment == nullptr) return nullptr;

  // Only a selection in editable content moves; any other is copied.
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  const bool move = moved_source != nullptr && shown.IsRange() && shown.IsContentEditable();
  // The drop place, kept current while the dragged selection goes.
  Range* place = PositionRange::Collapsed(at).ToRange();
  if (move) {
    // A drop into the dragged selection itself leaves everything as it was.
    if (ComparePositions(shown.start(), at) < 0 && ComparePositions(at, shown.end()) < 0) {
      return nullptr;
    }
    // Opened before the removal so that the removal and the insertion fall into the same undo
    // step.
    editor->OpenDragStep();
    const bool same_document = editor->RemoveDraggedSelection(moved_source, false, Position());
    // The frame may show another document after the removal, and then the root and the fragment
    // belong to the old one.
    if (!same_document || frame.document() != document) {
      editor->CloseDragStep();
      return nullptr;
    }
  }
  // Read before the range is detached, since this is where the removal has left the drop place.
  const PositionRange kept = PositionRange::FromRange(place);
  if (place != nullptr) place->Detach();
  if (kept.start.IsNull() || !kept.start.IsConnected()) {
    editor->CloseDragStep();
    return nullptr;
  }
  (void)owner->SetSelectionToRange(PositionRange::Collapsed(kept.start), 0,
                                   SelectionOptions::Programmatic);
  // No position is passed in: the caret set just above marks where the content goes.
  const bool inserted =
      editor->InsertDroppedContent(root, data->ToDragData(), fragment, kInsertAsIs, source_kind);
  editor->CloseDragStep();
  // The insertion may itself have taken the root out of the document, and callers get null in that
  // case too.
  return inserted && root->IsConnected() ? root : nullptr;
}

}  // namespace engine
