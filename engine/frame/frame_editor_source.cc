/*
 * Keeps one process-wide editor source pointer, unowned; Install overwrites it and Current returns
 * it.
 */
#include "engine/frame/frame_editor_source.h"

namespace engine {
namespace {

FrameEditorSource* g_installed = nullptr;

}  // namespace

FrameEditorSource* FrameEditorSource::Current() { return g_installed; }

void FrameEditorSource::Install(FrameEditorSource* source) { g_installed = source; }

}  // namespace engine
