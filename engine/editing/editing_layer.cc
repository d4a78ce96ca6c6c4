/*
 * Connects the editing code to the layers below it, which call it through function pointers and so
 * need not depend on it. Installing registers the sources for painted text markers and
 * misspellings, the focus notifier, the drag data hooks and the per-frame and per-document editing
 * objects; uninstalling clears the pointers again. The drag hooks see the transfer only as a
 * WrappableObject: one hook creates it, and the others cast it back to change its mode, fill it or
 * drop it.
 */
#include "engine/editing/editing_layer.h"

#include <vector>

#include "engine/dom/events/drag_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/clipboard_commands.h"
#include "engine/editing/data_transfer.h"
#include "engine/editing/drop_editing.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/editor_key_bindings.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/internal/script_text.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/markers/editing_record.h"
#include "engine/editing/selection/selection_live_range.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/serialization/range_markup.h"
#include "engine/editing/spellcheck/spell_checker.h"
#include "engine/editing/text_input/composition_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/drag_data_hooks.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/image_element.h"
#include "runtime_base/layout/box_tree_painter.h"

namespace engine {
namespace {

// The spelling and grammar markers of the position's container that hold its offset.
std::vector<MisspellingMarker> MisspellingMarkersAt(const Position& position) {
  std::vector<MisspellingMarker> found;
  Node* container = position.ContainerNode();
  Document* document = container != nullptr ? container->document() : nullptr;
  DocumentMarkers* markers = document != nullptr ? DocumentMarkers::Of(*document) : nullptr;
  // Covers a position without a container as well as a document without markers; both give an
  // empty list.
  if (markers == nullptr) return found;
  const int32_t offset = position.OffsetInContainer();
  for (TextMarker* marker :
       markers->MarkersFor(container, MarkerTypes::kSpelling | MarkerTypes::kGrammar)) {
    const int32_t start = static_cast<int32_t>(marker->start());
    const int32_t end = static_cast<int32_t>(marker->end());
    // Both ends count, so a marker from 4 to 9 is found with the caret just before the word at 4
    // and just after it at 9. Two markers that touch are both returned at their shared offset.
    if (start <= offset && offset <= end) found.push_back({container, start, end});
  }
  return found;
}

// An editing host took the focus: its frame's spell checker checks what it holds, once.
void TellSpellCheckerEditingBegan(Element& host) {
  Document* document = host.document();
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  SpellChecker* checker = frame != nullptr ? SpellChecker::Of(*frame) : nullptr;
  if (checker != nullptr) checker->DidBeginEditing(&host);
}

// The marks a text node's layout node paints: its misspellings and grammar problems, the active
// find match, and the other find matches while the frame's editor highlights them.
void TextMarkersOf(const runtime_base::LayoutNodeBase& text,
                   std::vector<runtime_base::PaintedTextMarker>* out) {
  // Anonymous layout nodes stand for no DOM node, so there are no markers to look up for them.
  if (text.IsAnonymous() || text.node_slot() == nullptr) return;
  const Node* node = static_cast<const Node*>(text.node_slot());
  Document* document = node->document();
  DocumentMarkers* markers = document != nullptr ? DocumentMarkers::Of(*document) : nullptr;
  constexpr uint32_t kPainted =
      MarkerTypes::kSpelling | MarkerTypes::kGrammar | MarkerTypes::kTextMatch;
  // The document's summary of marker types is tested first, so that text in a document without
  // such markers is painted without a lookup for each node.
  if (markers == nullptr || (markers->possibly_present_types() & kPainted) == 0) return;
  InProcessFrame* frame = document->frame();
  FrameEditor* editor = frame != nullptr ? FrameEditor::Of(*frame) : nullptr;
  // Without a frame or an editor only the active match is painted.
  const bool all_matches = editor != nullptr && editor->text_match_highlighting();
  for (TextMarker* marker : markers->MarkersFor(node, kPainted)) {
    runtime_base::PaintedTextMarker painted;
    painted.start = static_cast<int32_t>(marker->start());
    painted.end = static_cast<int32_t>(marker->end());
    switch (marker->type()) {
      case MarkerType::Spelling:
        painted.kind = runtime_base::PaintedTextMarker::kSpelling;
        break;
      case MarkerType::Grammar:
        painted.kind = runtime_base::PaintedTextMarker::kGrammar;
        break;
      case MarkerType::TextMatch:
        // This `continue` belongs to the loop, not the switch: the marker is left out altogether
        // and nothing is pushed for it.
        if (!marker->active() && !all_matches) continue;
        painted.kind = marker->active() ? runtime_base::PaintedTextMarker::kActiveFindMatch
                                        : runtime_base::PaintedTextMarker::kFindMatch;
        break;
      // The mask above does not ask for compositions; the case keeps the switch complete over the
      // marker types.
      case MarkerType::Composition:
        continue;
    }
    out->push_back(painted);
  }
}

// The drag's data transfer, for the frame's drag handling.
WrappableObject* CreateDragDataTransfer() {
  // Starts empty and writable, so that it can be filled. The frame's drag handling changes the
  // mode later through the hook below.
  return MakeGarbageCollected<DataTransfer>(kDragAndDrop, kDataTransferWritable,
                                            NativeDataObject::Create());
}

// The cast is unchecked here and in the hooks that follow, so they must be given a transfer made
// by CreateDragDataTransfer, or another DataTransfer.
void SetDragTransferAccessMode(WrappableObject* transfer, int32_t mode) {
  static_cast<DataTransfer*>(transfer)->set_access_mode(mode);
}

int32_t DragTransferAccessMode(const WrappableObject* transfer) {
  return static_cast<const DataTransfer*>(transfer)->access_mode();
}

void ClearDragTransferImage(WrappableObject* transfer) {
  static_cast<DataTransfer*>(transfer)->ClearDragImage();
}

// A dragged image carries its address (or that of the link around it) with its alternative
// text as the title, its bytes as a file and its markup; a dragged link carries its completed
// address, with its text as the title.
void FillDragTransferForSource(WrappableObject* transfer, Node* source) {
  if (source == nullptr || !source->IsElementNode()) return;
  auto* element = static_cast<Element*>(source);
  // Static, so the name is looked up on the first call only and kept from then on.
  static QualifiedName* const href_attr = AttributeName("href");
  if (ToImageElement(element) != nullptr) {
    static QualifiedName* const src_attr = AttributeName("src");
    static QualifiedName* const alt_attr = AttributeName("alt");
    runtime_base::ParsedUrl link;
    // Starts at the parent and stops at the nearest link, even if that link's address turns out to
    // be unusable; links further out are not tried.
    for (Node* n = element->parentNode(); n != nullptr; n = n->parentNode()) {
      if (n->IsElementNode() && n->HasFlag(kNodeIsLink)) {
        link = static_cast<Element*>(n)->ResolvedUrlAttribute(href_attr);
        break;
      }
    }
    const runtime_base::ParsedUrl image = element->ResolvedUrlAttribute(src_attr);
    // One usable address is enough. An image with a valid source and no link around it is written,
    // and so is one with a broken source inside a valid link. Only when both are invalid or empty
    // is the transfer left as it was.
    if ((!image.is_valid() || image.is_empty()) && (!link.is_valid() || link.is_empty())) return;
    static_cast<DataTransfer*>(transfer)->DeclareAndWriteDragImage(
        element, link, image, internal::WideTextOf(element->GetAttributeByQualifiedName(alt_attr)));
    // An image ends here, so the link handling below is for other elements.
    return;
  }
  // The source itself must be the link; unlike the image case, no ancestors are searched.
  if (!source->HasFlag(kNodeIsLink)) return;
  runtime_base::ParsedUrl href = element->ResolvedUrlAttribute(href_attr);
  if (!href.is_valid() || href.is_empty()) return;
  static_cast<DataTransfer*>(transfer)->WriteUrl(source, std::string(href.text()),
                                                 internal::WideTextOf(source->TextContent()));
}

void FillDragTransferForSelection(WrappableObject* transfer, InProcessFrame* frame) {
  WriteDraggedSelection(*static_cast<DataTransfer*>(transfer), *frame);
}

// Adapts the hook's pointers to the references DropIntoEditable takes. The frame and the transfer
// are dereferenced unconditionally, so neither may be null; `moved_source` may be, and then
// nothing is moved.
Element* DropIntoEditableOfFrame(InProcessFrame* frame, IntPoint contents_point,
                                 WrappableObject* transfer, Node* moved_source) {
  return DropIntoEditable(*frame, contents_point, *static_cast<DataTransfer*>(transfer),
                          moved_source);
}

void InstallDragDataHooks() {
  DragDataHooks hooks;
  hooks.create = &CreateDragDataTransfer;
  hooks.set_access_mode = &SetDragTransferAccessMode;
  hooks.access_mode = &DragTransferAccessMode;
  hooks.clear_drag_image = &ClearDragTransferImage;
  hooks.fill_for_source = &FillDragTransferForSource;
  hooks.fill_for_selection = &FillDragTransferForSelection;
  hooks.drop_into_editable = &DropIntoEditableOfFrame;
  // The table is handed over in one call once every entry is filled in, so the lower layer is not
  // given a half-filled set.
  SetDragDataHooks(hooks);
  // Lets code below this layer refer to the DataTransfer script interface without including its
  // class.
  SetDataTransferInterfaceRecord(&DataTransfer::kWrapperTypeRecord);
}

}  // namespace

// The calls only register functions and records, so frames and documents that exist already are
// not visited. That is why this has to run before the first of them is made.
void InstallEditingLayer() {
  InstallDragDataHooks();
  runtime_base::SetTextMarkerSource(&TextMarkersOf);
  SetMisspellingMarkerSource(&MisspellingMarkersAt);
  SetEditingBeganNotifier(&TellSpellCheckerEditingBegan);
  InstallFrameSelectionOwners();
  InstallFrameEditors();
  InstallEditingRecords();
  InstallRangeEditingHooks();
  InstallFrameCompositionControllers();
  InstallEditorKeyBindings();
  InstallDocumentCommandQueries();
  InstallEditorClipboardOperations();
  SetSelectedMarkupSerializer(&CreateMarkupForFlatTreeRange);
}

// Single pointers go back to null and the drag hooks to an empty table. InstallRangeEditingHooks
// has no counterpart here, so its hooks stay in place.
void UninstallEditingLayer() {
  SetDataTransferInterfaceRecord(nullptr);
  SetDragDataHooks(DragDataHooks());
  SetSelectedMarkupSerializer(nullptr);
  UninstallEditorClipboardOperations();
  UninstallDocumentCommandQueries();
  UninstallEditorKeyBindings();
  SetMisspellingMarkerSource(nullptr);
  SetEditingBeganNotifier(nullptr);
  runtime_base::SetTextMarkerSource(nullptr);
  // These four go in the reverse of the order they were installed in: composition controllers,
  // editing records, editors and last the selection owners.
  UninstallFrameCompositionControllers();
  UninstallEditingRecords();
  UninstallFrameEditors();
  UninstallFrameSelectionOwners();
}

}  // namespace engine
