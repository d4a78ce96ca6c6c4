#include "gfx2d/paint.h"

#include <algorithm>
#include <cmath>

namespace gfx2d {

bool Paint::IsSrcOverOpaqueFill() const {
  return blend_mode_ == BlendMode::kSrcOver && style_ == Style::kFill && alpha() == 255 &&
         !shader_ && !color_filter_ && !image_filter_;
}

bool Paint::CanComputeFastBounds() const {
  return !image_filter_ || image_filter_->CanComputeFastBounds();
}

Rect Paint::ComputeFastBounds(const Rect& shape) const {
  Rect r = shape.MakeSorted();
  if (style_ != Style::kFill) {
    // Half the width reaches past the outline; miter joins may reach further, square caps by
    // the half-width's diagonal. A hairline reaches half a device pixel, taken as one local unit.
    float radius = stroke_width_ > 0 ? stroke_width_ / 2 : 1;
    float factor = 1;
    if (join_ == Join::kMiter) factor = std::max(1.0f, stroke_miter_);
    if (cap_ == Cap::kSquare) factor = std::max(factor, std::sqrt(2.0f));
    r.Outset(radius * factor, radius * factor);
  }
  if (image_filter_) r = image_filter_->ComputeFastBounds(r);
  return r;
}

}  // namespace gfx2d
