// Scrollbar: one scrollbar of a scrollable area (a frame view, or a box that scrolls its
// overflow): which way it scrolls, how thick it is drawn, and where it sits, as a rectangle in
// the coordinates of the view that shows it.
//
//   std::unique_ptr<engine::Scrollbar> bar = engine::CreateRegularScrollbar(
//       area, engine::ScrollbarOrientation::kVertical, engine::ScrollbarThickness::kRegular,
//       page_client);
//   bar->SetFrameRect({785, 0, 15, 600});
//
// The mouse works it: a press on the thumb drags it (each move scrolls the area to where the
// thumb is taken), a press on the track beside the thumb pages towards the press, a press on an
// arrow button at either end scrolls a line that way, and the
// scrollbar keeps whether the mouse is over it and which part is pressed for its drawing:
//
//   if (bar->AcceptsMousePress(button)) bar->MouseDown(point);   // point in the bar's space
//   bar->MouseMoved(point);                                      // drags the thumb
//   bar->MouseUp();
//
// A finger works it too (HandleGesture): dragged from the thumb it drags the thumb, and a tap
// on the track or an arrow button pages or scrolls a line once.
//
// The area and the page client are not owned and must outlive the scrollbar; whoever made the
// scrollbar owns it (a frame view owns its own two) and input state holds it through weak links
// (GetWeakLink). Where the parts lie comes from the native theme's scrollbar metrics, which also
// draw it (ThemeState); the view that shows it paints it. Main thread.

#ifndef ENGINE_FRAME_SCROLLING_SCROLLBAR_H_
#define ENGINE_FRAME_SCROLLING_SCROLLBAR_H_

#include <stdint.h>

#include <memory>

#include "base/memory/weak_link.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/nodes/hold_repeat_timer.h"
#include "runtime_base/layout/native_theme.h"

namespace engine {

class FrameView;
class PageClient;
class Scrollbar;

enum class ScrollbarOrientation : uint8_t { kHorizontal = 0, kVertical = 1 };
enum class ScrollbarThickness : uint8_t { kRegular = 0, kSmall = 1 };

// How wide a scrollbar of each thickness is drawn, in pixels; an overlay scrollbar floats over
// the contents and takes no room from them.
inline constexpr int32_t kRegularScrollbarThickness = 15;
inline constexpr int32_t kSmallScrollbarThickness = 11;

// The parts of a scrollbar the mouse can be over or press (the theme's values).
enum class ScrollbarPart : uint8_t {
  kNone = 0,
  kBackTrack = 1,
  kThumb = 2,
  kForwardTrack = 3,
  kBackButton = 4,
  kForwardButton = 5,
};

// How far a press on an arrow button scrolls, in pixels.
inline constexpr float kScrollbarLineStep = 40;

// What a scrollbar scrolls.
class ScrollableArea {
 public:
  virtual ~ScrollableArea() = default;
  // The user moved the scrollbar of `orientation` to `position` (pixels of the contents along
  // it): the area scrolls there, kept within its range. Nothing by default.
  virtual void ScrollFromScrollbar(ScrollbarOrientation orientation, float position) {}
  // What `scrollbar` shows changed (the part under the mouse or the one pressed): it needs
  // drawing again. Nothing by default.
  virtual void ScrollbarNeedsRepaint(const Scrollbar& scrollbar) {}
  // A scrollbar of `orientation` was given to the area, or is about to be taken from it; after
  // either, the area hears that its scrollbars changed. Nothing by default.
  virtual void DidAddScrollbar(Scrollbar& scrollbar, ScrollbarOrientation orientation) {}
  virtual void WillRemoveScrollbar(Scrollbar& scrollbar, ScrollbarOrientation orientation) {}
  virtual void ScrollbarExistenceDidChange() {}
  // The mouse moved over the area's contents (not over its scrollbars): counted, so the
  // scrollbar theme can show scrollbars that only appear while the mouse works the contents.
  void MouseMovedInContentArea() { ++content_area_mouse_moves_; }
  int32_t content_area_mouse_moves() const { return content_area_mouse_moves_; }
  // Whether the node under the mouse lies in the area's contents, as the mouse's hover changes
  // tell it.
  void SetMouseOverContents(bool over) { mouse_over_contents_ = over; }
  bool mouse_over_contents() const { return mouse_over_contents_; }

 private:
  int32_t content_area_mouse_moves_ = 0;
  bool mouse_over_contents_ = false;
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

  // The view the scrollbar is a child widget of (null: none, or disconnected).
  FrameView* parent_view() const { return parent_view_; }
  void SetParentView(FrameView* view) { parent_view_ = view; }
  // The scrollbar leaves its area and view for good: a held press stops repeating, the pressed
  // and hovered parts end, and it scrolls nothing any more.
  void Disconnect();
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
  // An overlay scrollbar faded out while nothing scrolls: its layer draws nothing.
  bool overlay_hidden() const { return overlay_ && overlay_hidden_; }
  void set_overlay_hidden(bool hidden) { overlay_hidden_ = hidden; }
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
  // The thumb, in the scrollbar's frame coordinates: a band on the track between the arrow
  // buttons proportional to the visible part, placed by the position (empty when everything is
  // visible, the scrollbar is disabled or its track is too short for the thumb).
  IntRect ThumbRect() const;
  // What the theme draws: the proportion, position, enabled state and hovered and pressed parts.
  runtime_base::ScrollbarState ThemeState() const;

  // --- The mouse ---
  // Points are in the scrollbar's own space (its frame rectangle's origin at 0, 0).
  // The part under `point` (none outside the scrollbar; no thumb while everything is visible).
  ScrollbarPart PartAt(IntPoint point) const;
  // The mouse came over the scrollbar, or left it (which ends the hover look, not a drag).
  void MouseEntered() { mouse_over_ = true; }
  void MouseExited();
  bool mouse_over() const { return mouse_over_; }
  ScrollbarPart hovered_part() const { return hovered_part_; }
  ScrollbarPart pressed_part() const { return pressed_part_; }
  // Whether a press of `button` (0 left, 1 middle, 2 right) works the scrollbar: the left button
  // on an enabled one.
  bool AcceptsMousePress(int32_t button) const { return enabled_ && button == 0; }
  // A press the scrollbar took: on the thumb it starts a drag from `point`; on the track it
  // pages towards the press, on an arrow button it scrolls a line, and held there it does so
  // again after HoldRepeatTimer's initial delay and then at its steady rate, on tasks of the
  // thread's runner, while the pointer stays on the pressed part (paging on the track stops
  // where the thumb reaches the pointer).
  void MouseDown(IntPoint point);
  // A move: drags the thumb while it is pressed (the area scrolls to the thumb's new place),
  // else the part under the mouse follows.
  void MouseMoved(IntPoint point);
  // The press ends: the thumb is let go, the repeats stop.
  void MouseUp();
  // --- Touch gestures ---
  // A gesture of `kind` (the gesture record's kinds) over the scrollbar or kept by it, at
  // `point` in its own space; `touchscreen` when a finger made it. A finger's scroll that begins
  // on the thumb takes hold of it, each update drags it as a mouse move would and the end lets go
  // (any other gesture during the drag lets go too, untaken); scrolls from a wheel or touchpad
  // are never taken, so they scroll the contents. A tap on the track pages towards it once, on an
  // arrow button it scrolls a line (no repeats: a tap is not held); a tap down, show press, tap
  // cancel or unconfirmed tap on a part is taken and does nothing else. True when the scrollbar
  // took the gesture; `*keep` then says whether the sequence's later gestures are to come to it.
  bool HandleGesture(int32_t kind, IntPoint point, bool touchscreen, bool* keep);
  bool gesture_dragging() const { return gesture_drag_; }

  // The scrollbar hands out weak links; those read as null once it is destroyed.
  base::WeakLink<Scrollbar> GetWeakLink() { return weak_links_.GetWeakLink(); }

 private:
  // The coordinate of `point` along the scrollbar, and the track length the thumb moves in.
  int32_t AlongTrack(IntPoint point) const;
  int32_t ThumbTravel() const;
  // Asks the area to scroll to `position` (nothing without an area).
  void ScrollTo(float position);
  // Sets the hovered and pressed parts, telling the area when either changed.
  void SetParts(ScrollbarPart hovered, ScrollbarPart pressed);
  // What a press on `part` does once: a line for an arrow, a page for the track, nothing else.
  void ScrollForPart(ScrollbarPart part);
  // The held press acts again (the repeat timer's action).
  void RepeatPress();

  ScrollableArea* area_;
  FrameView* parent_view_ = nullptr;
  ScrollbarOrientation orientation_;
  ScrollbarThickness thickness_;
  PageClient* page_client_;
  IntRect frame_rect_;
  bool overlay_ = false;
  bool overlay_hidden_ = false;
  bool enabled_ = true;
  int32_t visible_size_ = 0;
  int32_t total_size_ = 0;
  float current_position_ = 0;
  bool mouse_over_ = false;
  ScrollbarPart hovered_part_ = ScrollbarPart::kNone;
  ScrollbarPart pressed_part_ = ScrollbarPart::kNone;
  // Where a thumb drag took hold (along the track) and the position it started from.
  int32_t drag_origin_ = 0;
  float drag_start_position_ = 0;
  // Where the pointer was last seen while a press is held, in the scrollbar's space.
  IntPoint pointer_;
  // A finger holds the thumb (HandleGesture).
  bool gesture_drag_ = false;
  HoldRepeatTimer repeat_;
  // Last member: links are invalidated first.
  base::WeakLinkIssuerFor<Scrollbar> weak_links_{this};
};

// A scrollbar drawn the ordinary way (not an overlay, not styled by the page).
std::unique_ptr<Scrollbar> CreateRegularScrollbar(ScrollableArea* area,
                                                  ScrollbarOrientation orientation,
                                                  ScrollbarThickness thickness,
                                                  PageClient* page_client);

}  // namespace engine

#endif  // ENGINE_FRAME_SCROLLING_SCROLLBAR_H_
