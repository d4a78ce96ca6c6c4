/*
 * Keeps one maker pointer for the program; installing another changes later calls only, not a
 * FrameInput already made.
 */
#include "engine/frame/frame_input.h"

namespace engine {
namespace {

FrameInputMaker g_maker = nullptr;

}  // namespace

std::unique_ptr<FrameInput> MakeFrameInput(InProcessFrame& frame) {
  return g_maker != nullptr ? g_maker(frame) : nullptr;
}

void InstallFrameInputMaker(FrameInputMaker maker) { g_maker = maker; }

}  // namespace engine
