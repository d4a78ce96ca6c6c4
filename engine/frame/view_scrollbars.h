// ViewScrollbars: the part of a frame view that owns its two scrollbars. Giving the view a
// scrollbar makes it (a regular one, drawn as the theme says), parents it to the view as a child
// widget and tells the view's scrollable area; taking it away tells the area first, then removes
// it from the view's child widgets and disconnects it.
//
//   view->scrollbars().SetHasVerticalScrollbar(true);
//   Scrollbar* bar = view->scrollbars().VerticalScrollbar();   // null while absent
//
// A scrollbar is read only while its presence bit is set. Main thread only.

#ifndef ENGINE_FRAME_VIEW_SCROLLBARS_H_
#define ENGINE_FRAME_VIEW_SCROLLBARS_H_

#include <stdint.h>

#include <memory>

#include "engine/frame/scrolling/scrollbar.h"

namespace engine {

class FrameView;

class ViewScrollbars {
 public:
  // The presence bits.
  static constexpr uint8_t kHorizontalPresent = 1;
  static constexpr uint8_t kVerticalPresent = 2;

  // `owner` is the view's scrollable area, which the scrollbars scroll; `view` the view they are
  // child widgets of.
  ViewScrollbars(FrameView* view, ScrollableArea* owner) : view_(view), owner_(owner) {}
  ViewScrollbars(const ViewScrollbars&) = delete;
  ViewScrollbars& operator=(const ViewScrollbars&) = delete;
  ~ViewScrollbars();

  ScrollableArea* owner() const { return owner_; }
  uint8_t presence() const { return presence_; }
  Scrollbar* HorizontalScrollbar() const {
    return (presence_ & kHorizontalPresent) != 0 ? horizontal_.get() : nullptr;
  }
  Scrollbar* VerticalScrollbar() const {
    return (presence_ & kVerticalPresent) != 0 ? vertical_.get() : nullptr;
  }

  // Makes or destroys the scrollbar of that direction; nothing when it already is as asked.
  // Either change ends by telling the owner that its scrollbars changed.
  void SetHasHorizontalScrollbar(bool has);
  void SetHasVerticalScrollbar(bool has);
  // A new scrollbar of `orientation` for the owner, made through the view's page client.
  std::unique_ptr<Scrollbar> CreateScrollbar(ScrollbarOrientation orientation);
  // Takes the scrollbar of `orientation` away (nothing without one): the owner hears first, the
  // view lets it go as a child widget, then it is disconnected and destroyed.
  void DestroyScrollbar(ScrollbarOrientation orientation);
  // Puts `scrollbar` in place of the one of its direction (null: none), with the same steps as
  // the setters; for a scrollbar made elsewhere.
  void SetScrollbar(ScrollbarOrientation orientation, std::unique_ptr<Scrollbar> scrollbar);
  // Clears both presence bits and destroys both scrollbars, horizontal first.
  void DestroyAll();

 private:
  void Attach(ScrollbarOrientation orientation, std::unique_ptr<Scrollbar> scrollbar);

  FrameView* view_;
  ScrollableArea* owner_;
  std::unique_ptr<Scrollbar> horizontal_;
  std::unique_ptr<Scrollbar> vertical_;
  uint8_t presence_ = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_VIEW_SCROLLBARS_H_
