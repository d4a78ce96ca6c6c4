// ScrollingAreaBase: something that scrolls its contents under a fixed visible size (a view's
// layout viewport, the magnified visual viewport, the root viewport that joins them), with the
// ScrollAnimator that carries its offset between scroll requests and the record of a scroll
// anchor that keeps content in place while it scrolls.
//
//   class BoxArea final : public engine::ScrollingAreaBase {
//     engine::IntPoint MaximumScrollOffsetInt() const override { return {0, 1400}; }
//     engine::FloatPoint GetScrollOffset() const override { return offset_; }
//     void UpdateScrollOffset(engine::FloatPoint offset, engine::ViewScrollType) override { ... }
//     ...
//   };
//   area.SetScrollOffset({0, 200}, engine::ViewScrollType::kProgrammatic,
//                        engine::ScrollBehavior::kInstant);
//   engine::ScrollResult rest = area.GetScrollAnimator().UserScroll(engine::FloatPoint{0, 5000});
//
// Offsets are float pairs in the area's pixels; the range runs from MinimumScrollOffsetInt to
// MaximumScrollOffsetInt on each axis. The animator keeps the offset with the fraction an area
// may drop from its own (an area whose offsets are whole pixels). Every scroll lands at once:
// a smooth behaviour has no animation of its own here. The area owns its animator; main thread
// only.

#ifndef ENGINE_FRAME_SCROLLING_AREA_BASE_H_
#define ENGINE_FRAME_SCROLLING_AREA_BASE_H_

#include <stdint.h>

#include "engine/dom/names/float_quad.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/scrolling/scrollbar.h"

namespace engine {

class LayoutNode;
class ScrollingAreaBase;

// What a scroll request did: whether it moved each axis, and the part of the requested delta no
// scroller took.
struct ScrollResult {
  uint8_t did_scroll_x = 0;
  uint8_t did_scroll_y = 0;
  float unused_delta_x = 0;
  float unused_delta_y = 0;
};

// The unit of a user's scroll delta.
enum class ScrollGranularity : int32_t { kLine = 0, kPage = 1, kDocument = 2, kPixel = 3 };

// How far one line of a line scroll moves, in pixels.
inline constexpr float kLineScrollStep = 40;

// The content a scroll anchor holds in place, and the scroller it belongs to.
class ScrollAnchor {
 public:
  ScrollingAreaBase* scroller() const { return scroller_; }
  LayoutNode* anchor_object() const { return anchor_object_; }
  void SetScroller(ScrollingAreaBase* scroller) { scroller_ = scroller; }
  void SetAnchorObject(LayoutNode* node) { anchor_object_ = node; }
  // Forgets the anchored content (it is chosen again at the next scroll).
  void ClearSelf() { anchor_object_ = nullptr; }

 private:
  ScrollingAreaBase* scroller_ = nullptr;
  LayoutNode* anchor_object_ = nullptr;
};

// Carries an area's offset: set by every scroll of the area, it keeps the offset in full float
// precision.
class ScrollAnimator {
 public:
  explicit ScrollAnimator(ScrollingAreaBase* area) : area_(area) {}

  FloatPoint CurrentOffset() const { return current_offset_; }
  void SetCurrentOffset(FloatPoint offset) { current_offset_ = offset; }
  // Moves to `offset` (already clamped) and tells the area.
  void ScrollToOffsetWithoutAnimation(FloatPoint offset, ViewScrollType type);
  // How much of `delta` (pixels) this area would take from where it stands, on each axis.
  FloatPoint ComputeDeltaToConsume(FloatPoint delta) const;
  // A user's scroll by `delta` pixels: the area moves as far as its range allows; the result
  // says which axes moved and what is left.
  ScrollResult UserScroll(FloatPoint delta);

 private:
  ScrollingAreaBase* area_;
  FloatPoint current_offset_;
};

class ScrollingAreaBase {
 public:
  ScrollingAreaBase() = default;
  virtual ~ScrollingAreaBase() = default;
  ScrollingAreaBase(const ScrollingAreaBase&) = delete;
  ScrollingAreaBase& operator=(const ScrollingAreaBase&) = delete;

  // --- Offsets ---
  virtual FloatPoint GetScrollOffset() const = 0;
  virtual IntPoint ScrollOffsetInt() const { return FloorPointToIntegers(GetScrollOffset()); }
  virtual IntPoint MinimumScrollOffsetInt() const { return {}; }
  virtual IntPoint MaximumScrollOffsetInt() const = 0;
  virtual FloatPoint MinimumScrollOffset() const;
  virtual FloatPoint MaximumScrollOffset() const;
  // `offset` kept within the range on each axis (NaN counts as the minimum).
  FloatPoint ClampScrollOffset(FloatPoint offset) const;
  // The visible part: its size, with or without the room scrollbars take.
  virtual ViewSize VisibleContentSize(bool include_scrollbars) const = 0;
  virtual IntRect VisibleContentRect(bool include_scrollbars) const;

  // --- Scrolling ---
  // Scrolls to the clamped `offset`: the animator moves and the area hears of the new offset
  // (UpdateScrollOffset) when it changed.
  virtual void SetScrollOffset(FloatPoint offset, ViewScrollType type, ScrollBehavior behavior);
  // The area's own reaction to a new offset (store it, repaint).
  virtual void UpdateScrollOffset(FloatPoint offset, ViewScrollType type) = 0;
  virtual bool UserInputScrollable(ScrollbarOrientation orientation) const = 0;
  virtual bool IsProgrammaticallyScrollable() const { return true; }
  // The behaviour an automatic one becomes (the scroll-behavior style of what scrolls).
  virtual ScrollBehavior ScrollBehaviorStyle() const { return ScrollBehavior::kInstant; }
  // How far one unit of `granularity` moves along `orientation`, in pixels.
  virtual float ScrollStep(ScrollGranularity granularity, ScrollbarOrientation orientation) const;
  virtual ScrollAnchor* GetScrollAnchor() { return nullptr; }

  // --- Mapping ---
  // `quad`, in the coordinates of the contents of `object` that this area scrolls, as it shows
  // in the visible part: moved back by the scroll offset. `flags` are the caller's mapping
  // flags; an area whose mapping depends on them reads them.
  virtual FloatQuad LocalToVisibleContentQuad(const FloatQuad& quad, const LayoutNode* object,
                                              uint32_t flags) const;
  // The view scroller this area is, when it is a frame view's own (null for any other area).
  virtual const ViewScrollArea* AsViewScrollArea() const { return nullptr; }

  // --- Animations (every scroll lands at once, so there is nothing to run) ---
  virtual void ServiceScrollAnimations(double monotonic_time) {}
  virtual void UpdateCompositorScrollAnimations() {}
  virtual void CancelProgrammaticScrollAnimation() {}
  virtual void ClearScrollableArea() {}

  ScrollAnimator& GetScrollAnimator() { return animator_; }
  const ScrollAnimator& GetScrollAnimator() const { return animator_; }

 private:
  ScrollAnimator animator_{this};
};

}  // namespace engine

#endif  // ENGINE_FRAME_SCROLLING_AREA_BASE_H_
