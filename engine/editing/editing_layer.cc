#include "engine/editing/editing_layer.h"

#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/clipboard_commands.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/editor_key_bindings.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/markers/editing_record.h"
#include "engine/editing/selection/selection_live_range.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/serialization/range_markup.h"
#include "engine/editing/text_input/composition_controller.h"

namespace engine {
namespace {

// The spelling and grammar markers of the position's container that hold its offset.
std::vector<MisspellingMarker> MisspellingMarkersAt(const Position& position) {
  std::vector<MisspellingMarker> found;
  Node* container = position.ContainerNode();
  Document* document = container != nullptr ? container->document() : nullptr;
  DocumentMarkers* markers = document != nullptr ? DocumentMarkers::Of(*document) : nullptr;
  if (markers == nullptr) return found;
  const int32_t offset = position.OffsetInContainer();
  for (TextMarker* marker :
       markers->MarkersFor(container, MarkerTypes::kSpelling | MarkerTypes::kGrammar)) {
    const int32_t start = static_cast<int32_t>(marker->start());
    const int32_t end = static_cast<int32_t>(marker->end());
    if (start <= offset && offset <= end) found.push_back({container, start, end});
  }
  return found;
}

}  // namespace

void InstallEditingLayer() {
  SetMisspellingMarkerSource(&MisspellingMarkersAt);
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

void UninstallEditingLayer() {
  SetSelectedMarkupSerializer(nullptr);
  UninstallEditorClipboardOperations();
  UninstallDocumentCommandQueries();
  UninstallEditorKeyBindings();
  SetMisspellingMarkerSource(nullptr);
  UninstallFrameCompositionControllers();
  UninstallEditingRecords();
  UninstallFrameEditors();
  UninstallFrameSelectionOwners();
}

}  // namespace engine
