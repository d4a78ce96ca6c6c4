#include "engine/frame/scrolling/scrollbar.h"

#include <algorithm>

#include "runtime_base/ui/gesture_event_record.h"

namespace engine {

Scrollbar::Scrollbar(ScrollableArea* area, ScrollbarOrientation orientation,
                     ScrollbarThickness thickness, PageClient* page_client)
    : area_(area), orientation_(orientation), thickness_(thickness), page_client_(page_client) {}

runtime_base::ScrollbarState Scrollbar::ThemeState() const {
  runtime_base::ScrollbarState state;
  state.vertical = orientation_ == ScrollbarOrientation::kVertical;
  state.enabled = enabled_;
  state.visible_size = visible_size_;
  state.total_size = total_size_;
  state.position = current_position_;
  state.hovered = static_cast<runtime_base::ThemeScrollbarPart>(hovered_part_);
  state.pressed = static_cast<runtime_base::ThemeScrollbarPart>(pressed_part_);
  return state;
}

IntRect Scrollbar::ThumbRect() const {
  runtime_base::ScrollbarState state = ThemeState();
  // Where the thumb lies does not depend on whether the bar answers the pointer.
  state.enabled = true;
  const gfx2d::IntRect thumb = runtime_base::NativeTheme::Get()
                                   .ScrollbarLayout(state, frame_rect_.width, frame_rect_.height)
                                   .thumb;
  if (thumb.IsEmpty()) return {};
  return {thumb.x, thumb.y, thumb.width, thumb.height};
}

int32_t Scrollbar::AlongTrack(IntPoint point) const {
  return orientation_ == ScrollbarOrientation::kVertical ? point.y : point.x;
}

int32_t Scrollbar::ThumbTravel() const {
  runtime_base::ScrollbarState state = ThemeState();
  state.enabled = true;
  const runtime_base::ScrollbarParts parts = runtime_base::NativeTheme::Get().ScrollbarLayout(
      state, frame_rect_.width, frame_rect_.height);
  const bool vertical = orientation_ == ScrollbarOrientation::kVertical;
  if (parts.thumb.IsEmpty()) return 0;
  return vertical ? parts.track.height - parts.thumb.height : parts.track.width - parts.thumb.width;
}

ScrollbarPart Scrollbar::PartAt(IntPoint point) const {
  runtime_base::ScrollbarState state = ThemeState();
  state.enabled = true;
  return static_cast<ScrollbarPart>(runtime_base::NativeTheme::Get().ScrollbarPartAt(
      state, frame_rect_.width, frame_rect_.height, point.x, point.y));
}

void Scrollbar::SetParts(ScrollbarPart hovered, ScrollbarPart pressed) {
  if (hovered == hovered_part_ && pressed == pressed_part_) return;
  hovered_part_ = hovered;
  pressed_part_ = pressed;
  if (area_ != nullptr) area_->ScrollbarNeedsRepaint(*this);
}

void Scrollbar::MouseExited() {
  mouse_over_ = false;
  SetParts(ScrollbarPart::kNone, pressed_part_);
}

void Scrollbar::ScrollForPart(ScrollbarPart part) {
  switch (part) {
    case ScrollbarPart::kNone:
    case ScrollbarPart::kThumb:
      return;
    case ScrollbarPart::kBackButton:
    case ScrollbarPart::kForwardButton:
      ScrollTo(current_position_ +
               (part == ScrollbarPart::kBackButton ? -kScrollbarLineStep : kScrollbarLineStep));
      return;
    case ScrollbarPart::kBackTrack:
    case ScrollbarPart::kForwardTrack: {
      // A page keeps an eighth of the visible part in sight, at least one pixel.
      const float page = std::max(static_cast<float>(visible_size_) * 0.875f, 1.0f);
      ScrollTo(current_position_ + (part == ScrollbarPart::kBackTrack ? -page : page));
      return;
    }
  }
}

void Scrollbar::MouseDown(IntPoint point) {
  const ScrollbarPart part = PartAt(point);
  SetParts(part, part);
  pointer_ = point;
  repeat_.Stop();
  if (part == ScrollbarPart::kThumb) {
    drag_origin_ = AlongTrack(point);
    drag_start_position_ = current_position_;
    return;
  }
  if (part == ScrollbarPart::kNone) return;
  ScrollForPart(part);
  // Held, an arrow scrolls again and the track pages again, after a delay and then at a steady
  // rate (RepeatPress).
  if (!repeat_.IsBound()) repeat_.Bind([this] { RepeatPress(); }, nullptr);
  repeat_.Start();
}

void Scrollbar::RepeatPress() {
  // The part under the pointer is found again: the contents moved, so the thumb may have come
  // under it (paging stops there). Only the pressed part under the pointer acts; the press goes
  // on while the pointer is elsewhere and acts again when it comes back.
  const ScrollbarPart under = PartAt(pointer_);
  SetParts(under, pressed_part_);
  if (pressed_part_ == ScrollbarPart::kNone || pressed_part_ == ScrollbarPart::kThumb) {
    repeat_.Stop();
    return;
  }
  if (under == pressed_part_ && enabled_) ScrollForPart(pressed_part_);
}

void Scrollbar::MouseMoved(IntPoint point) {
  if (pressed_part_ != ScrollbarPart::kThumb) {
    pointer_ = point;
    SetParts(PartAt(point), pressed_part_);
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

void Scrollbar::MouseUp() {
  repeat_.Stop();
  SetParts(hovered_part_, ScrollbarPart::kNone);
}

bool Scrollbar::HandleGesture(int32_t kind, IntPoint point, bool touchscreen, bool* keep) {
  *keep = false;
  if (gesture_drag_ && kind != runtime_base::kGestureScrollUpdate &&
      kind != runtime_base::kGestureScrollEnd) {
    // The drag was not ended by its own end record: the thumb is let go first.
    gesture_drag_ = false;
    MouseUp();
  }
  if (area_ == nullptr || !enabled_) return false;
  const ScrollbarPart part = PartAt(point);
  switch (kind) {
    case runtime_base::kGestureScrollBegin:
      if (!touchscreen || part != ScrollbarPart::kThumb) return false;
      MouseDown(point);
      gesture_drag_ = true;
      *keep = true;
      return true;
    case runtime_base::kGestureScrollUpdate:
      if (!gesture_drag_) return false;
      MouseMoved(point);
      *keep = true;
      return true;
    case runtime_base::kGestureScrollEnd:
      if (!gesture_drag_) return false;
      gesture_drag_ = false;
      MouseUp();
      return true;
    case runtime_base::kGestureTap:
      if (part == ScrollbarPart::kNone) return false;
      ScrollForPart(part);
      return true;
    case runtime_base::kGestureTapDown:
    case runtime_base::kGestureShowPress:
    case runtime_base::kGestureTapCancel:
    case runtime_base::kGestureTapUnconfirmed:
      return part != ScrollbarPart::kNone;
    default:
      return false;
  }
}

void Scrollbar::Disconnect() {
  repeat_.Stop();
  gesture_drag_ = false;
  // The parts end without a repaint request: the area is being left.
  area_ = nullptr;
  parent_view_ = nullptr;
  mouse_over_ = false;
  hovered_part_ = ScrollbarPart::kNone;
  pressed_part_ = ScrollbarPart::kNone;
}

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
