// FrameView: laying the document out for printing, on pages of a given size, widened (up to a
// limit) for a document that does not fit a page's width.

#include <stdint.h>

#include <algorithm>
#include <cmath>

#include "engine/frame/frame_view.h"
#include "engine/layout/layout_invalidation.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/layout/subpixel_length.h"

namespace engine {
namespace {

using runtime_base::ClampFloatToInt;
using runtime_base::SubpixelRect;

SubpixelLength FromPixels(float pixels) {
  return SubpixelLength::FromRaw(ClampFloatToInt(pixels * 64));
}

// The page the layout root is laid out on: its box takes the page's logical size, and its content
// breaks into pages of the page's logical height.
void SetPageLogicalSize(LayoutView& root, float logical_width, float logical_height) {
  root.SetPrintingLogicalSize(FromPixels(logical_width), FromPixels(logical_height));
  root.SetPageLogicalHeight(FromPixels(logical_height));
  root.MarkNeedsLayout(layout_reason::kViewportResized);
}

// The document's rectangle at the last layout: the root's box grown by the overflow of its
// content, enclosed in whole pixels.
SubpixelRect DocumentRect(const LayoutView& root) {
  const SubpixelRect overflow = root.ScrollableOverflowRect();
  const int32_t x = ClampFloatToInt(std::floor(overflow.x().ToFloat()));
  const int32_t y = ClampFloatToInt(std::floor(overflow.y().ToFloat()));
  const int32_t max_x = ClampFloatToInt(std::ceil(overflow.MaxX().ToFloat()));
  const int32_t max_y = ClampFloatToInt(std::ceil(overflow.MaxY().ToFloat()));
  return SubpixelRect::FromIntRect(
      {x, y, SubpixelLength::Sub(max_x, x), SubpixelLength::Sub(max_y, y)});
}

}  // namespace

void FrameView::LayoutForPrinting(float page_width, float page_height, float reference_width,
                                  float reference_height, float maximum_shrink_factor) {
  LayoutView* root = LayoutRootView();
  if (root == nullptr) return AdjustViewSizeAndLayout();
  // The sizes come from the embedder's print settings: a page that is not a positive finite size
  // is refused (the document keeps its screen layout), a reference page that is not one takes
  // the page's shape, and the document is never laid out narrower than the page.
  auto positive = [](float value) { return std::isfinite(value) && value > 0; };
  if (!positive(page_width) || !positive(page_height)) return AdjustViewSizeAndLayout();
  if (!positive(reference_width) || !positive(reference_height)) {
    reference_width = page_width;
    reference_height = page_height;
  }
  if (!std::isfinite(maximum_shrink_factor) || maximum_shrink_factor < 1) {
    maximum_shrink_factor = 1;
  }
  const bool horizontal = root->IsHorizontal();
  float logical_width = horizontal ? page_width : page_height;
  float logical_height = horizontal ? page_height : page_width;
  SetPageLogicalSize(*root, logical_width, logical_height);
  UpdateLayoutIfNeeded();

  const SubpixelRect document = DocumentRect(*root);
  const SubpixelLength document_logical_width = horizontal ? document.width() : document.height();
  if (logical_width >= document_logical_width.ToFloat()) return AdjustViewSizeAndLayout();

  // The document is wider than the page: it is laid out on a page widened up to the shrink
  // factor (no wider than the document), of the reference page's shape. A shrink factor of 1
  // keeps the page as it is.
  const float expected_width =
      std::min(maximum_shrink_factor * page_width, document.MaxX().ToFloat());
  const float expected_height =
      std::min(maximum_shrink_factor * page_height, document.MaxY().ToFloat());
  float widened_width = 0;
  float widened_height = 0;
  if (horizontal) {
    widened_width = std::floor(expected_width);
    widened_height = std::floor(reference_height / reference_width * widened_width);
  } else {
    widened_height = std::floor(expected_height);
    widened_width = std::floor(reference_width / reference_height * widened_height);
  }
  logical_width = horizontal ? widened_width : widened_height;
  logical_height = horizontal ? widened_height : widened_width;
  SetPageLogicalSize(*root, logical_width, logical_height);
  UpdateLayoutIfNeeded();

  // What still reaches past the widened page is cut off: the root's overflow becomes the page's
  // logical width, at the start of the document's inline axis (its end for right-to-left text,
  // whose overflow grows to the left).
  const SubpixelRect updated = DocumentRect(*root);
  const SubpixelLength logical_end = horizontal ? updated.MaxX() : updated.MaxY();
  const SubpixelLength logical_top = horizontal ? updated.y() : updated.x();
  const SubpixelLength extent = horizontal ? updated.height() : updated.width();
  const SubpixelLength width_units = FromPixels(logical_width);
  const SubpixelLength clipped_start =
      root->IsLeftToRight() ? SubpixelLength() : logical_end - width_units;
  SubpixelRect clip{{clipped_start, logical_top}, {width_units, extent}};
  if (!horizontal) clip = {{logical_top, clipped_start}, {extent, width_units}};
  AdjustViewSizeAndLayout();
  root->ClearScrollableOverflow();
  root->AddScrollableOverflow(clip);
}

void FrameView::EndLayoutForPrinting() {
  LayoutView* root = LayoutRootView();
  if (root == nullptr) return;
  root->ClearPrintingLogicalSize();
  root->SetPageLogicalHeight(SubpixelLength());
}

}  // namespace engine
