// Views: a tree of rectangles inside a widget, with layout, visibility and solid backgrounds,
// painted into the widget's bitmap.
//
//   auto* root = new runtime_base::View;        // a delegate's contents view
//   root->SetSolidBackground(0xFFFF0000);       // opaque red
//   auto* child = new runtime_base::View;
//   root->AddChildView(child);                  // root now owns child
//   child->SetBoundsRect({10, 10, 50, 50});     // DIP, relative to root
//   child->SetSolidBackground(0xFF0000FF);
//   child->SchedulePaint();                     // the widget presents on its next paint
//
// Ownership: a parent owns its children unless a child was set_owned_by_client(); the client of
// such a view deletes it (after removing it, or after the parent went). RemoveChildView never
// deletes. Bounds are in DIP relative to the parent. A press of the primary mouse button goes to
// the deepest visible view under it, then up through its parents until one handles it
// (OnMousePressed). The view that took a press hears the pointer's moves and the release until
// that release; otherwise moves and releases go to the deepest visible view under the pointer,
// and a view the pointer left (for another, or out of the widget) hears OnMouseExited. Views
// belong to their widget's thread.

#ifndef RUNTIME_BASE_UI_VIEWS_VIEW_H_
#define RUNTIME_BASE_UI_VIEWS_VIEW_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "runtime_base/ui/views/ui_geometry.h"

namespace gfx2d {
class Canvas;
}

namespace runtime_base {

class WindowFocusKeeper;
class Widget;

class View {
 public:
  View();
  // Deletes the children not owned by their client; detaches the rest; leaves the parent.
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Appended (a child of another view is moved here); the view owns it unless
  // set_owned_by_client(). Adding null, itself or an ancestor does nothing.
  void AddChildView(View* child);
  // The same at `index` (clamped to the number of children).
  void AddChildViewAt(View* child, size_t index);
  // Never deletes; a view that is not a child is ignored.
  void RemoveChildView(View* child);
  const std::vector<View*>& children() const { return children_; }
  View* parent() const { return parent_; }
  // Itself or a descendant.
  bool Contains(const View* view) const;
  void set_owned_by_client() { owned_by_client_ = true; }
  bool owned_by_client() const { return owned_by_client_; }

  // Relative to the parent; Layout() runs when the size changed.
  void SetBoundsRect(const UiRect& bounds);
  const UiRect& bounds() const { return bounds_; }
  int32_t width() const { return bounds_.width; }
  int32_t height() const { return bounds_.height; }
  // DIP screen coordinates, through the widget's client area bounds; relative to the root when
  // the view is in no widget.
  UiRect GetBoundsInScreen() const;

  void SetVisible(bool visible);
  bool GetVisible() const { return visible_; }

  // Alpha in the top byte (unpremultiplied 0xAARRGGBB); replaces any.
  void SetSolidBackground(uint32_t argb);
  void ClearBackground();
  bool has_background() const { return has_background_; }
  uint32_t background_color() const { return background_color_; }

  // Default: nothing.
  virtual void Layout();
  // The next widget paint lays out first (the whole tree, from the root).
  void InvalidateLayout();
  bool needs_layout() const { return needs_layout_; }
  // Lays out this view when marked, then its children; clears the marks.
  void LayoutIfNeeded();

  // Defaults: 0 x 0 (0 for the maximum: no limit).
  virtual UiSize GetPreferredSize() const;
  virtual UiSize GetMinimumSize() const;
  virtual UiSize GetMaximumSize() const;

  // Paints the background, then OnPaint, then the visible children, clipped to the bounds, at the
  // canvas's current translation (the view's origin is the canvas origin). Invisible views paint
  // nothing.
  void Paint(gfx2d::Canvas* canvas);
  // Default: nothing.
  virtual void OnPaint(gfx2d::Canvas* canvas);
  // Marks the widget dirty; it presents on the next paint.
  void SchedulePaint();

  // The deepest visible view at `point` (DIP, relative to this view): the last-added child that
  // holds it, searched the same way, or this view; null when this view is hidden or the point
  // lies outside it.
  View* GetEventHandlerForPoint(const UiPoint& point);
  // False: the view and its children are never the pointer's target; its parent is, over it.
  void set_targets_events(bool targets) { targets_events_ = targets; }
  // A press of the primary mouse button at `point` (DIP, relative to this view): true when the
  // view took it. The default takes nothing, so the press goes on to the parent.
  virtual bool OnMousePressed(const UiPoint& point);
  // Offers a press at `point` (relative to this view) to the view under it and then to its
  // parents up to this view; true when one took it.
  bool DeliverMousePress(const UiPoint& point);
  // The same; the view that took it, or null.
  View* DeliverMousePressTo(const UiPoint& point);

  // The button bits of OnMouseReleased.
  static constexpr int32_t kLeftMouseButton = 0x400;
  static constexpr int32_t kMiddleMouseButton = 0x800;
  static constexpr int32_t kRightMouseButton = 0x1000;
  // The pointer moved to `point` (DIP, relative to this view); nothing by default.
  virtual void OnMouseMoved(const UiPoint& point) {}
  // A button (kLeftMouseButton...) was released at `point`; nothing by default.
  virtual void OnMouseReleased(const UiPoint& point, int32_t button_flags) {}
  // The pointer left the view; nothing by default.
  virtual void OnMouseExited() {}
  // A key message of the window (key down, key up or character: its native message and key or
  // character) while this view is the one that took the last press; true when the view took it.
  // The default takes nothing.
  virtual bool OnKeyMessage(uint32_t message, uint64_t key) { return false; }
  // True for a view that takes the window's keys while the focus is at or above it and no press
  // chose another (a page's view): the keys of a window just activated go to the innermost such
  // view under its focused view.
  virtual bool TakesKeyMessages() const { return false; }
  // True for a view that has its window's key presses before the window's accelerators and hands
  // back, later, the keys it did not use (a page's view: its page's unused keys reach the window's
  // key handler, which runs the accelerators then). Other views' presses meet the accelerators
  // first.
  virtual bool HandsBackUnusedKeys() const { return false; }
  // A wheel turn at `point` (DIP, relative to this view): `delta` in 120ths of a notch, positive
  // away from the user, with the widget's key state bits (kWheelKey...); true when the view took
  // it. The default takes nothing, so the turn goes on to the parent.
  static constexpr int32_t kWheelKeyShift = 0x4;
  static constexpr int32_t kWheelKeyControl = 0x8;
  virtual bool OnMouseWheel(const UiPoint& point, int32_t delta, int32_t key_state) {
    return false;
  }
  // Offers a wheel turn at `point` (relative to this view) as DeliverMousePress offers a press;
  // true when a view took it.
  bool DeliverMouseWheel(const UiPoint& point, int32_t delta, int32_t key_state);
  // A sideways tilt of the wheel, as OnMouseWheel but with `delta` positive to the right; offered
  // the same way.
  virtual bool OnMouseHorizontalWheel(const UiPoint& point, int32_t delta, int32_t key_state) {
    return false;
  }
  bool DeliverMouseHorizontalWheel(const UiPoint& point, int32_t delta, int32_t key_state);
  // A touch at `point` (DIP, relative to this view): one finger, known by `touch_id`, going down,
  // moving or lifting; `primary` for the first finger of a touch. The view that took the touch
  // going down (true) gets its moves and its lifting too, wherever they are; the default takes
  // nothing, so a touch going down goes on to the parent.
  enum class TouchPhase { kDown, kMove, kUp };
  virtual bool OnTouch(TouchPhase phase, uint32_t touch_id, const UiPoint& point, bool primary) {
    return false;
  }
  // Offers a touch going down at `point` (relative to this view) to the view under it and then to
  // its parents up to this view; the view that took it, or null.
  View* DeliverTouchDownTo(uint32_t touch_id, const UiPoint& point, bool primary);
  // `point`, relative to this view's root, relative to this view.
  UiPoint ConvertPointFromRoot(const UiPoint& point) const;

  // The root view's widget (the view itself or an ancestor holds it); null outside a widget.
  virtual Widget* GetWidget();
  const Widget* GetWidget() const;
  // The widget's focus keeper; null outside a widget.
  WindowFocusKeeper* GetWindowFocusKeeper();

 protected:
  // The root view of a widget names it.
  void set_widget(Widget* widget) { widget_ = widget; }

 private:
  // Offers something at `point` (relative to this view) to the view under it and then to its
  // parents up to this view, each with the point in its own coordinates; the first view `offer`
  // answers true for, or null.
  View* OfferFromPoint(const UiPoint& point,
                       const std::function<bool(View*, const UiPoint&)>& offer);
  View* parent_ = nullptr;
  std::vector<View*> children_;
  bool owned_by_client_ = false;
  UiRect bounds_;
  bool visible_ = true;
  bool targets_events_ = true;
  bool has_background_ = false;
  uint32_t background_color_ = 0;
  bool needs_layout_ = true;
  Widget* widget_ = nullptr;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_VIEW_H_
