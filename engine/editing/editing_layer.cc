#include "engine/editing/editing_layer.h"

#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/editor_key_bindings.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/markers/editing_record.h"
#include "engine/editing/selection/selection_live_range.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/text_input/composition_controller.h"

namespace engine {

void InstallEditingLayer() {
  InstallFrameSelectionOwners();
  InstallFrameEditors();
  InstallEditingRecords();
  InstallRangeEditingHooks();
  InstallFrameCompositionControllers();
  InstallEditorKeyBindings();
  InstallDocumentCommandQueries();
}

void UninstallEditingLayer() {
  UninstallDocumentCommandQueries();
  UninstallEditorKeyBindings();
  UninstallFrameCompositionControllers();
  UninstallEditingRecords();
  UninstallFrameEditors();
  UninstallFrameSelectionOwners();
}

}  // namespace engine
