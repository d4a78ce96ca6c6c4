// OverlayProxy: a native overlay drawn over an off-screen page view: its bounds in the page's
// coordinates, its painting, and the input observer that receives the native events routed to it.
//
//   app::OverlayProxy overlay({100, 50, 20, 20});
//   overlay.set_input_observer(&handler);     // without one the overlay swallows its events
//   view->AddOverlayProxy(&overlay);          // the view observes it until either goes
//
// Main thread only. The proxy does not own its observers; whoever adds it to a view takes it out
// (RemoveOverlayProxy) before destroying it, or the view clears the proxy's observer first.

#ifndef APP_API_OFFSCREEN_OVERLAY_PROXY_H_
#define APP_API_OFFSCREEN_OVERLAY_PROXY_H_

#include "app/api/offscreen/native_input_event.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/geometry.h"

namespace app {

class OverlayProxy;

class OverlayProxyObserver {
 public:
  virtual void OnOverlayPainted(const gfx2d::IntRect& rect) = 0;
  virtual void OnOverlayDestroyed(OverlayProxy* proxy) = 0;

 protected:
  virtual ~OverlayProxyObserver() = default;
};

class OverlayInputObserver {
 public:
  virtual void OnMouseEvent(const NativeMouseEvent& event) = 0;
  virtual void OnWheelEvent(const NativeWheelEvent& event) = 0;

 protected:
  virtual ~OverlayInputObserver() = default;
};

class OverlayProxy {
 public:
  explicit OverlayProxy(const gfx2d::IntRect& bounds) : bounds_(bounds) {}
  OverlayProxy(const OverlayProxy&) = delete;
  OverlayProxy& operator=(const OverlayProxy&) = delete;
  // Tells the observing view, which forgets the proxy.
  ~OverlayProxy() {
    if (observer_ != nullptr) observer_->OnOverlayDestroyed(this);
  }

  const gfx2d::IntRect& bounds() const { return bounds_; }
  void set_bounds(const gfx2d::IntRect& bounds) { bounds_ = bounds; }
  const gfx2d::Bitmap& bitmap() const { return bitmap_; }
  // New pixels: the observing view repaints the overlay's bounds.
  void SetBitmap(const gfx2d::Bitmap& bitmap) {
    bitmap_ = bitmap;
    if (observer_ != nullptr) observer_->OnOverlayPainted(bounds_);
  }
  OverlayInputObserver* input_observer() const { return input_observer_; }
  void set_input_observer(OverlayInputObserver* observer) { input_observer_ = observer; }
  OverlayProxyObserver* observer() const { return observer_; }
  void set_observer(OverlayProxyObserver* observer) { observer_ = observer; }

 private:
  gfx2d::IntRect bounds_;
  gfx2d::Bitmap bitmap_;
  OverlayInputObserver* input_observer_ = nullptr;
  OverlayProxyObserver* observer_ = nullptr;
};

}  // namespace app

#endif  // APP_API_OFFSCREEN_OVERLAY_PROXY_H_
