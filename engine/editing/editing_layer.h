// What the editing layer gives the layers below it, installed in one step by the page process at
// its start and by the page tests' set-ups:
//
//   engine::InstallEditingLayer();     // before the first frame and document are made
//   ...
//   engine::UninstallEditingLayer();
//
// Main thread only.

#ifndef ENGINE_EDITING_EDITING_LAYER_H_
#define ENGINE_EDITING_EDITING_LAYER_H_

namespace engine {

// Every frame made afterwards owns its selection, its editor and its input method composition;
// every document made afterwards keeps its editing record (its markers); live ranges widen
// through the editing layer and keep the selection's live range in step.
void InstallEditingLayer();

// Frames and documents made afterwards get none of it; documents that hold an editing record
// keep it, and live ranges keep widening through the editing layer.
void UninstallEditingLayer();

}  // namespace engine

#endif  // ENGINE_EDITING_EDITING_LAYER_H_
