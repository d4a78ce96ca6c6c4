#include "engine/layout/layout_view.h"

#include "engine/dom/nodes/document.h"

namespace engine {

LayoutView::LayoutView(Document* document) : BlockFlowBox(document), document_(document) {
  SetFlagA(kCanContainFixedPosition);
}

void LayoutView::SetViewportSize(int32_t width, int32_t height) {
  if (width == viewport_width_ && height == viewport_height_) return;
  viewport_width_ = width;
  viewport_height_ = height;
  // Percentage heights of the children resolve against the viewport: a new height reaches them
  // even when the width stays.
  MarkAvailableSizesChanged(true, true);
  MarkNeedsLayout();
}

void LayoutView::UpdateLogicalWidth() {
  SetLogicalWidth(SubpixelLength::FromInt(IsHorizontal() ? viewport_width_ : viewport_height_));
  SetLogicalLeft(SubpixelLength());
  geometry().margins = runtime_base::BoxOutsets();
}

void LayoutView::UpdateLogicalHeight() {
  SetLogicalHeight(SubpixelLength::FromInt(IsHorizontal() ? viewport_height_ : viewport_width_));
  SetLogicalTop(SubpixelLength());
}

}  // namespace engine
