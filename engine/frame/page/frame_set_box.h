// FrameSetBox: the box of a frameset element. It takes the whole viewport (or, inside another
// frameset, the cell that one gives it) and lays its child frames and framesets out in the grid
// its rows and cols describe, left to right and top to bottom, with the frameset's border width
// between neighbouring cells. Children past the grid's cells get no room.
//
//   engine::InstallFrameSetBoxes();   // once at start-up: frameset elements get this box
//
// Sizes share out as the HTML rules for frames say: fixed sizes first, then percentages of the
// room left after the borders, then relative sizes (a bare "*" counts 1) share the rest by
// weight; when fixed and percentage sizes do not fit they shrink in proportion, and when nothing
// is relative the room left goes to the other cells in proportion. Main thread only.

#ifndef ENGINE_FRAME_PAGE_FRAME_SET_BOX_H_
#define ENGINE_FRAME_PAGE_FRAME_SET_BOX_H_

#include <stdint.h>

#include <vector>

#include "engine/html/html_dimension.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {

class FrameSetElement;

class FrameSetBox final : public BlockFlowBox {
 public:
  explicit FrameSetBox(FrameSetElement* element);
  const char* Name() const override { return "FrameSetBox"; }
  void Layout() override;

 private:
  FrameSetElement* element_;
};

// The sizes of the cells of `lengths` (one cell of 100% when empty) sharing `available` pixels.
std::vector<int32_t> ShareFrameSetLengths(const std::vector<HtmlDimension>& lengths,
                                          int32_t available);

// Makes frameset elements of running pages take a FrameSetBox.
void InstallFrameSetBoxes();

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_FRAME_SET_BOX_H_
