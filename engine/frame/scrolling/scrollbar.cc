#include "engine/frame/scrolling/scrollbar.h"

#include <algorithm>

namespace engine {

Scrollbar::Scrollbar(ScrollableArea* area, ScrollbarOrientation orientation,
                     ScrollbarThickness thickness, PageClient* page_client)
    : area_(area), orientation_(orientation), thickness_(thickness), page_client_(page_client) {}

IntRect Scrollbar::ThumbRect() const {
  const bool vertical = orientation_ == ScrollbarOrientation::kVertical;
  const int32_t track = vertical ? frame_rect_.height : frame_rect_.width;
  if (total_size_ <= visible_size_ || total_size_ <= 0 || track <= 0) return {};
  // A thumb never shrinks below its own thickness, so it stays easy to take hold of.
  const double ratio = static_cast<double>(std::max(visible_size_, 0)) / total_size_;
  const int32_t length =
      std::clamp(static_cast<int32_t>(track * ratio), std::min(Thickness(), track), track);
  const double range = static_cast<double>(total_size_) - visible_size_;
  const double at = std::clamp(static_cast<double>(current_position_) / range, 0.0, 1.0);
  const int32_t start = static_cast<int32_t>((track - length) * at);
  if (vertical) return {0, start, frame_rect_.width, length};
  return {start, 0, length, frame_rect_.height};
}

int32_t Scrollbar::AlongTrack(IntPoint point) const {
  return orientation_ == ScrollbarOrientation::kVertical ? point.y : point.x;
}

int32_t Scrollbar::ThumbTravel() const {
  const IntRect thumb = ThumbRect();
  const bool vertical = orientation_ == ScrollbarOrientation::kVertical;
  const int32_t track = vertical ? frame_rect_.height : frame_rect_.width;
  return track - (vertical ? thumb.height : thumb.width);
}

ScrollbarPart Scrollbar::PartAt(IntPoint point) const {
  if (point.x < 0 || point.y < 0 || point.x >= frame_rect_.width || point.y >= frame_rect_.height) {
    return ScrollbarPart::kNone;
  }
  const IntRect thumb = ThumbRect();
  if (thumb.width <= 0 || thumb.height <= 0) return ScrollbarPart::kNone;
  const bool vertical = orientation_ == ScrollbarOrientation::kVertical;
  const int32_t at = AlongTrack(point);
  const int32_t start = vertical ? thumb.y : thumb.x;
  const int32_t length = vertical ? thumb.height : thumb.width;
  if (at < start) return ScrollbarPart::kBackTrack;
  if (at >= start + length) return ScrollbarPart::kForwardTrack;
  return ScrollbarPart::kThumb;
}

void Scrollbar::MouseExited() {
  mouse_over_ = false;
  hovered_part_ = ScrollbarPart::kNone;
}

void Scrollbar::MouseDown(IntPoint point) {
  pressed_part_ = PartAt(point);
  hovered_part_ = pressed_part_;
  switch (pressed_part_) {
    case ScrollbarPart::kNone:
      return;
    case ScrollbarPart::kThumb:
      drag_origin_ = AlongTrack(point);
      drag_start_position_ = current_position_;
      return;
    case ScrollbarPart::kBackTrack:
    case ScrollbarPart::kForwardTrack: {
      // A page keeps an eighth of the visible part in sight, at least one pixel.
      const float page = std::max(static_cast<float>(visible_size_) * 0.875f, 1.0f);
      ScrollTo(current_position_ + (pressed_part_ == ScrollbarPart::kBackTrack ? -page : page));
      return;
    }
  }
}

void Scrollbar::MouseMoved(IntPoint point) {
  if (pressed_part_ != ScrollbarPart::kThumb) {
    hovered_part_ = PartAt(point);
    return;
  }
  // The thumb travels the track less its own length while the contents move their whole range
  // less the visible part: a pixel of the thumb is that ratio of the contents.
  const int32_t travel = ThumbTravel();
  if (travel <= 0) return;
  const double range = static_cast<double>(total_size_) - visible_size_;
  const double moved = static_cast<double>(AlongTrack(point)) - drag_origin_;
  ScrollTo(static_cast<float>(drag_start_position_ + moved * range / travel));
}

void Scrollbar::MouseUp() { pressed_part_ = ScrollbarPart::kNone; }

void Scrollbar::ScrollTo(float position) {
  if (area_ != nullptr) area_->ScrollFromScrollbar(orientation_, position);
}

std::unique_ptr<Scrollbar> CreateRegularScrollbar(ScrollableArea* area,
                                                  ScrollbarOrientation orientation,
                                                  ScrollbarThickness thickness,
                                                  PageClient* page_client) {
  return std::make_unique<Scrollbar>(area, orientation, thickness, page_client);
}

}  // namespace engine
