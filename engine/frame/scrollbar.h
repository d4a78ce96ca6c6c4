// Scrollbar: one scrollbar of a scrollable area (a frame view, or a box that scrolls its
// overflow): which way it scrolls, how thick it is drawn, and where it sits, as a rectangle in
// the coordinates of the view that shows it.
//
//   std::unique_ptr<engine::Scrollbar> bar = engine::CreateRegularScrollbar(
//       area, engine::ScrollbarOrientation::kVertical, engine::ScrollbarThickness::kRegular,
//       page_client);
//   bar->SetFrameRect({785, 0, 15, 600});
//
// The area and the page client are not owned and must outlive the scrollbar; whoever made the
// scrollbar owns it (a frame view owns its own two). Drawing, dragging and themes belong to the
// view's scrollbar handling, which builds on this record. Main thread.

#ifndef ENGINE_FRAME_SCROLLBAR_H_
#define ENGINE_FRAME_SCROLLBAR_H_

#include <stdint.h>

#include <memory>

#include "engine/dom/names/geometry_conversions.h"

namespace engine {

class PageClient;

enum class ScrollbarOrientation : uint8_t { kHorizontal = 0, kVertical = 1 };
enum class ScrollbarThickness : uint8_t { kRegular = 0, kSmall = 1 };

// How wide a scrollbar of each thickness is drawn, in pixels; an overlay scrollbar floats over
// the contents and takes no room from them.
inline constexpr int32_t kRegularScrollbarThickness = 15;
inline constexpr int32_t kSmallScrollbarThickness = 11;

// What a scrollbar scrolls. Only its identity is used so far.
class ScrollableArea {
 public:
  virtual ~ScrollableArea() = default;
};

class Scrollbar {
 public:
  Scrollbar(ScrollableArea* area, ScrollbarOrientation orientation, ScrollbarThickness thickness,
            PageClient* page_client);
  Scrollbar(const Scrollbar&) = delete;
  Scrollbar& operator=(const Scrollbar&) = delete;

  ScrollableArea* scrollable_area() const { return area_; }
  ScrollbarOrientation orientation() const { return orientation_; }
  ScrollbarThickness thickness() const { return thickness_; }
  PageClient* page_client() const { return page_client_; }

  // Where the scrollbar sits in its view, in whole pixels (empty at first).
  const IntRect& frame_rect() const { return frame_rect_; }
  void SetFrameRect(const IntRect& rect) { frame_rect_ = rect; }
  IntPoint Location() const { return {frame_rect_.x, frame_rect_.y}; }

  // How wide the scrollbar is drawn across its direction, in pixels.
  int32_t Thickness() const {
    return thickness_ == ScrollbarThickness::kSmall ? kSmallScrollbarThickness
                                                    : kRegularScrollbarThickness;
  }
  // An overlay scrollbar is drawn over the contents and leaves them their room; it takes part in
  // hit testing like any other.
  bool IsOverlayScrollbar() const { return overlay_; }
  void set_overlay(bool overlay) { overlay_ = overlay; }
  // Whether the scrollbar answers the pointer (false while there is nothing to scroll).
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // The part of the contents shown and their whole length along the scrollbar, in pixels; the
  // thumb's length is their ratio.
  int32_t visible_size() const { return visible_size_; }
  int32_t total_size() const { return total_size_; }
  void SetProportion(int32_t visible, int32_t total) {
    visible_size_ = visible;
    total_size_ = total;
  }
  // The scroll position it shows along its direction, told by its area after each scroll.
  float current_position() const { return current_position_; }
  void OffsetDidChange(float position) { current_position_ = position; }
  // The thumb, in the scrollbar's frame coordinates: a band proportional to the visible part,
  // placed by the position (empty when everything is visible).
  IntRect ThumbRect() const;

 private:
  ScrollableArea* area_;
  ScrollbarOrientation orientation_;
  ScrollbarThickness thickness_;
  PageClient* page_client_;
  IntRect frame_rect_;
  bool overlay_ = false;
  bool enabled_ = true;
  int32_t visible_size_ = 0;
  int32_t total_size_ = 0;
  float current_position_ = 0;
};

// A scrollbar drawn the ordinary way (not an overlay, not styled by the page).
std::unique_ptr<Scrollbar> CreateRegularScrollbar(ScrollableArea* area,
                                                  ScrollbarOrientation orientation,
                                                  ScrollbarThickness thickness,
                                                  PageClient* page_client);

}  // namespace engine

#endif  // ENGINE_FRAME_SCROLLBAR_H_
