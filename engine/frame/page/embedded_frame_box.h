// EmbeddedFrameBox: the box of an iframe element in a running page: a replaced box whose
// automatic size is the default object size (300 x 150 CSS pixels, zoomed) and which lays out no
// boxes for the element's children. Its content box is where the child frame's view is shown:
// after each layout of the parent document the frame's view takes the content box's place and
// size, so the child document lays out against (and its window reports) that size.
//
//   engine::InstallEmbeddedFrameBoxes();   // once at start-up: iframe elements get this box
//
// Main thread only.

#ifndef ENGINE_FRAME_PAGE_EMBEDDED_FRAME_BOX_H_
#define ENGINE_FRAME_PAGE_EMBEDDED_FRAME_BOX_H_

#include <stdint.h>

#include "engine/layout/layout_block_flow.h"

namespace engine {

class FrameElementBase;

class EmbeddedFrameBox final : public BlockFlowBox {
 public:
  explicit EmbeddedFrameBox(FrameElementBase* element);

  const char* Name() const override { return "EmbeddedFrameBox"; }
  bool IsOfKind(int32_t kind) const override {
    return kind == kLayoutKindEmbeddedFrame || BlockFlowBox::IsOfKind(kind);
  }
  bool CanHaveChildren() const override { return false; }
  bool ShouldSizeAsReplaced() const override { return true; }
  runtime_base::SubpixelPair IntrinsicSize() const override;
  // Replaced content on a line sits there whole, an inline display too.
  void ApplyStyleFlags() override;
};

// Makes iframe elements of running pages take an EmbeddedFrameBox.
void InstallEmbeddedFrameBoxes();

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_EMBEDDED_FRAME_BOX_H_
