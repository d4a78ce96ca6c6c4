/*
 * Holds the one pointer to the installed text input source, not owned and null until Install.
 */
#include "engine/frame/frame_text_input_source.h"

namespace engine {
namespace {

FrameTextInputSource* g_installed = nullptr;

}  // namespace

FrameTextInputSource* FrameTextInputSource::Current() { return g_installed; }

void FrameTextInputSource::Install(FrameTextInputSource* source) { g_installed = source; }

}  // namespace engine
