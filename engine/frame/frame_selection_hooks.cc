#include "engine/frame/frame_selection_hooks.h"

namespace engine {
namespace {

// FIXME: the editing layer's selection owner replaces this with the frame's real selection.
class NothingSelected final : public FrameSelectionSource {
 public:
  FrameSelectionState SelectionOf(InProcessFrame&) override { return {}; }
};

FrameSelectionSource* g_installed = nullptr;

}  // namespace

FrameSelectionSource& FrameSelectionSource::Current() {
  static NothingSelected stand_in;
  return g_installed != nullptr ? *g_installed : stand_in;
}

void FrameSelectionSource::Install(FrameSelectionSource* source) { g_installed = source; }

}  // namespace engine
