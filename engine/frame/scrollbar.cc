/*
 * Derives a scrollbar's thumb on demand from its stored sizes and position, and makes scrollbars
 * that the caller owns.
 */
#include "engine/frame/scrollbar.h"

#include <algorithm>

namespace engine {

Scrollbar::Scrollbar(ScrollableArea* area, ScrollbarOrientation orientation,
                     ScrollbarThickness thickness, PageClient* page_client)
    : area_(area), orientation_(orientation), thickness_(thickness), page_client_(page_client) {}

IntRect Scrollbar::ThumbRect() const {
  const bool vertical = orientation_ == ScrollbarOrientation::kVertical;
  const int32_t track = vertical ? frame_rect_.height : frame_rect_.width;
  // Past this check total exceeds visible, so the division by range below never meets zero.
  if (total_size_ <= visible_size_ || total_size_ <= 0 || track <= 0) return {};
  // A thumb never shrinks below its own thickness, so it stays easy to take hold of.
  const double ratio = static_cast<double>(std::max(visible_size_, 0)) / total_size_;
  // std::clamp needs its lower bound no higher than its upper, hence the inner min: a 10-pixel
  // track with thickness 15 gives a 10-pixel thumb.
  const int32_t length =
      std::clamp(static_cast<int32_t>(track * ratio), std::min(Thickness(), track), track);
  const double range = static_cast<double>(total_size_) - visible_size_;
  const double at = std::clamp(static_cast<double>(current_position_) / range, 0.0, 1.0);
  // The thumb travels only the track it leaves free: with track 600, visible 600 and total 2400,
  // length is 150 and position 900 gives 450 * 0.5 = 225.
  const int32_t start = static_cast<int32_t>((track - length) * at);
  if (vertical) return {0, start, frame_rect_.width, length};
  return {start, 0, length, frame_rect_.height};
}

std::unique_ptr<Scrollbar> CreateRegularScrollbar(ScrollableArea* area,
                                                  ScrollbarOrientation orientation,
                                                  ScrollbarThickness thickness,
                                                  PageClient* page_client) {
  return std::make_unique<Scrollbar>(area, orientation, thickness, page_client);
}

}  // namespace engine
