// ViewHost: the windowless host of one widget of an off-screen page view. The page renders
// through a software compositor the host owns; every finished frame goes to the host's paint
// callback as (damaged rectangle, bitmap) instead of reaching a window, no faster than the host's
// frame rate (1 to 240 per second). The host keeps the widget's size, scale, visibility and
// background, knows the popup, child and guest views of its page and the overlays drawn over
// it, pastes popups and overlays into the frames it delivers, and routes pushed input to the
// overlay, popup or page under the point.
//
//   app::ViewHost* view = new app::ViewHost(/*transparent=*/false, /*painting=*/true,
//                                           /*frame_rate=*/60, paint_callback, widget,
//                                           /*parent=*/nullptr, owner_window);
//   view->SetSize({800, 600});
//   view->RouteMouseEvent(record, runtime_base::InputLatencyRecord());
//   widget->ShutdownAndDestroyWidget();          // ends in view->Destroy(), which deletes it
//
// A host owns itself: Destroy (reached through the widget's shutdown) deletes it once. It does
// not own its widget, parent, popup, child, guests, overlays or owner window; it observes the
// window and the overlays until they go. A main view (no parent) is registered as the page's
// runtime_base::ViewHost under the widget's ids while it lives. Main thread only: deferred work
// (a replayed resize, closing a popup, a retried copy, a paced delivery, the frame ticks) is
// posted to the host's task runner bound through its weak link.

#ifndef APP_API_OFFSCREEN_VIEW_HOST_H_
#define APP_API_OFFSCREEN_VIEW_HOST_H_

#include <stdint.h>

#include <memory>
#include <set>
#include <vector>

#include "app/api/offscreen/frame_readback.h"
#include "app/api/offscreen/native_input_event.h"
#include "app/api/offscreen/offscreen_paint_target.h"
#include "app/api/offscreen/overlay_proxy.h"
#include "app/graphics/page_frame_receiver.h"
#include "app/graphics/view_compositor.h"
#include "app/host/window_observer.h"
#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "base/tasks/loop_timer.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/geometry.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/view_host.h"
#include "runtime_base/page/widget_host.h"
#include "runtime_base/ui/input_event_records.h"
#include "runtime_base/ui/views/widget_view.h"

namespace app {

class WindowBase;
class ViewHost;

// What a view's environment gives it: where its deferred work runs (null: the current task
// runner), the clock it paces by (null: the monotonic clock) and whether its compositor draws
// into a paint target of the view's (else frames reach the view through copies of the output).
struct ViewHostEnvironment {
  base::RefPtr<base::TaskRunner> task_runner;
  const base::TickClock* clock = nullptr;
  bool software_output = true;
};

// The lock a view holds while its compositor resizes: size changes wait until it ends (when it
// is destroyed: the view's frame sink lets it go at the page's first frame of the new size, or
// after ViewCompositor::kLockTimeout).
class ResizeFrameWait final : public FrameSinkResizeLock {
 public:
  explicit ResizeFrameWait(base::WeakLink<ViewHost> view) : view_(std::move(view)) {}
  ResizeFrameWait(const ResizeFrameWait&) = delete;
  ResizeFrameWait& operator=(const ResizeFrameWait&) = delete;
  ~ResizeFrameWait() override { End(); }
  void End();

 private:
  base::WeakLink<ViewHost> view_;
};

// Told of every frame the view delivers (after its paint callback).
class ViewFrameSubscriber {
 public:
  // Whether the subscriber takes the frame itself (it asks the view for a copy instead).
  virtual bool ShouldCaptureFrame(const gfx2d::IntRect& repainted,
                                  base::MonotonicTime present_time) = 0;

 protected:
  virtual ~ViewFrameSubscriber() = default;
};

// The answer to a surface copy: the bitmap, and 0 or (the copy failed, no bitmap) 1.
using SurfaceCopyCallback = base::Callback<void(const gfx2d::Bitmap& bitmap, int32_t response)>;

class ViewHost final : public runtime_base::WidgetView,
                       public ViewCompositor::Delegate,
                       public FrameSinkHost::Client,
                       public WindowObserver,
                       public OverlayProxyObserver,
                       public runtime_base::ViewHost,
                       private runtime_base::WidgetHost::FrameSink {
  friend class ResizeFrameWait;

 public:
  static constexpr int32_t kMinFrameRate = 1;
  static constexpr int32_t kMaxFrameRate = 240;
  // The begin-frame deadline lies this far before the end of the frame.
  static constexpr base::Duration kDeadlineMargin = base::Duration::FromMicroseconds(5555);
  static constexpr uint32_t kOpaqueGutterColor = 0xFFFFFFFF;

  ViewHost(bool transparent, bool painting, int32_t frame_rate, PaintCallback paint_callback,
           runtime_base::WidgetHost* widget, ViewHost* parent, WindowBase* owner_window,
           ViewHostEnvironment environment = {});

  // Visibility.
  void Show();
  void Hide();
  bool is_showing() const { return showing_; }
  runtime_base::WidgetHost* widget_host() const { return widget_host_; }

  // Size in device-independent pixels; waits while a paint or a resize lock holds it.
  void SetSize(gfx2d::ISize size);
  gfx2d::ISize size() const { return size_; }
  // A popup's rectangle in its parent; (0, 0, size) for any other view.
  gfx2d::IntRect GetViewBounds() const;
  // The requested size scaled by the scale factor, each side rounded up.
  gfx2d::ISize GetCompositorViewportPixelSize() const;
  void SetScaleFactor(float scale);
  float scale_factor() const { return scale_factor_; }
  float last_scroll_x() const { return last_scroll_x_; }
  float last_scroll_y() const { return last_scroll_y_; }

  void SetBackgroundColor(uint32_t argb);
  uint32_t background_color() const { return background_color_; }
  // For a transparent view: background 0 and a transparent compositor host; false otherwise.
  bool InstallTransparency();
  bool transparent() const { return transparent_; }

  // Clamped to 1..240; a popup or guest takes its parent's rate whatever it is given.
  void SetFrameRate(int32_t rate);
  int32_t frame_rate() const { return frame_rate_; }
  // Microseconds between frames: 1,000,000 / rate, 0 until first set up.
  int32_t frame_interval() const { return frame_interval_; }
  void SetNeedsBeginFrames(bool needed);

  void StartPainting();
  void StopPainting();
  bool painting() const { return painting_; }

  void InitAsPopup(ViewHost* parent, const gfx2d::IntRect& rect);
  void InitAsChild();
  void InitAsGuest();
  // Loses the capture, hides, leaves the parent and shuts the widget down (once).
  void CancelWidget();
  // runtime_base::WidgetView: ends the view; it is deleted afterwards.
  void Destroy() override;

  // Frames of the page. A frame without passes is dropped.
  void SubmitCompositorFrame(uint64_t local_surface_id, PageSurfaceFrame frame,
                             const std::vector<gfx2d::IntRect>& hit_test_regions);
  void InvalidateBounds(const gfx2d::IntRect& rect);
  // A frame is delivered: popups and overlays are pasted in for the paint callback and taken
  // out again afterwards.
  void OnPaint(const gfx2d::IntRect& damage, const gfx2d::Bitmap& bitmap);
  void OnPopupPaint(const gfx2d::IntRect& damage, const gfx2d::Bitmap& bitmap);
  void OnGuestFrameSwapped(ViewHost* guest);
  // A guest's frame arrived: its frame-swapped callback runs (once per registration).
  void set_frame_swapped_callback(base::Callback<void()> callback) {
    frame_swapped_callback_ = std::move(callback);
  }
  // Applies a size that waited for a hold, in a later task; a paint's hold does not end a resize
  // lock's.
  void ReleaseResize();
  // FrameSinkHost::Client: a resize lock (null when the widget sizes itself) holds resizes until
  // it ends, at the latest after ViewCompositor::kLockTimeout.
  std::unique_ptr<FrameSinkResizeLock> CreateResizeLock() override;
  // The root layer's size in pixels (the size applied last), which the page's frames should have.
  gfx2d::ISize DesiredFrameSize() const override;
  bool resize_locked() const { return resize_locked_; }
  void SendBeginFrame(base::MonotonicTime frame_time, base::Duration interval);

  // Input pushed by scripts: to the first overlay under the point (ascending address), else to
  // the open popup under it, else to the page. A wheel outside an open popup closes the popup
  // in a later task and still reaches the page. Keys always go to the page.
  void RouteMouseEvent(const runtime_base::MouseEventRecord& event,
                       const runtime_base::InputLatencyRecord& latency);
  void RouteWheelEvent(const runtime_base::WheelEventRecord& event,
                       const runtime_base::InputLatencyRecord& latency);
  void RouteKeyboardEvent(const runtime_base::KeyEventRecord& event);

  // The page's begin-frame request (one boolean); false for other types. A request that does not
  // read is marked as a dispatch error.
  bool OnMessageReceived(const runtime_base::HostMessage& message);
  // A point in device-independent pixels through the frame sink's surface.
  [[nodiscard]] bool TransformPointToLocalSpace(float* x, float* y) const;
  // A point of this view, in device-independent pixels, as the same point of `target`: unchanged
  // for this view; moved by the popup's rectangle between a view and its open popup, and by a
  // guest's bounds between an embedder and its guest. False, the point untouched, for a view
  // that is none of those (null included).
  [[nodiscard]] bool TransformPointToCoordSpaceForView(float* x, float* y,
                                                       const ViewHost* target) const;

  // The frame subscriber (not owned; null for none) is told of each delivered frame.
  void set_frame_subscriber(ViewFrameSubscriber* subscriber) { frame_subscriber_ = subscriber; }
  ViewFrameSubscriber* frame_subscriber() const { return frame_subscriber_; }
  // Copies `rect` of the last frame (in its pixels; outside it transparent) into a bitmap of
  // `rect`'s size and `type`, answered in a later task (not at all once the view is gone).
  void CopyFromSurface(const gfx2d::IntRect& rect, gfx2d::ColorType type,
                       SurfaceCopyCallback callback);
  // The last frame's pixels: the paint target's, or the compositor's own.
  const gfx2d::Bitmap& last_frame() const;

  // Overlays drawn over the view (not owned; observed while in the set).
  void AddOverlayProxy(OverlayProxy* proxy);
  void RemoveOverlayProxy(OverlayProxy* proxy);

  // The view's relations.
  ViewHost* parent() const { return parent_; }
  ViewHost* popup_view() const { return popup_view_; }
  ViewHost* child_view() const { return child_view_; }
  const std::set<ViewHost*>& guest_views() const { return guest_views_; }
  const std::set<OverlayProxy*>& overlay_proxies() const { return overlay_proxies_; }
  const gfx2d::IntRect& popup_rect() const { return popup_rect_; }
  bool has_popup_bitmap() const { return popup_bitmap_ != nullptr; }
  WindowBase* owner_window() const { return owner_window_; }

  // The compositor side, for owners and tests.
  ViewRootLayer* root_layer() const { return root_layer_.get(); }
  ViewCompositor* compositor() const { return compositor_.get(); }
  FrameSinkHost* frame_sink_host() const { return frame_sink_host_.get(); }
  OffscreenPaintTarget* software_paint_target() const { return software_paint_target_; }
  FrameReadback* frame_readback() const { return frame_readback_.get(); }
  FramePacer* frame_pacer() const { return frame_pacer_.get(); }
  bool hold_resize() const { return hold_resize_; }
  bool pending_resize() const { return pending_resize_; }
  bool paint_callback_running() const { return paint_callback_running_; }
  uint64_t begin_frame_sequence_number() const { return begin_frame_sequence_number_; }
  int32_t begin_frame_source_id() const { return begin_frame_source_id_; }
  base::MonotonicTime Now() const;
  const base::RefPtr<base::TaskRunner>& task_runner() const { return task_runner_; }
  base::WeakLink<ViewHost> GetWeakLink() { return weak_links_.GetWeakLink(); }

  // ViewCompositor::Delegate.
  std::unique_ptr<CompositorPaintTarget> CreateSoftwareOutput(ViewCompositor* compositor) override;
  // FrameSinkHost::Client.
  bool IsVisible() const override;
  uint32_t GetGutterColor(uint32_t color) const;
  // WindowObserver.
  void OnResize() override;
  void OnClosed() override;
  // OverlayProxyObserver.
  void OnOverlayPainted(const gfx2d::IntRect& rect) override;
  void OnOverlayDestroyed(OverlayProxy* proxy) override;
  // runtime_base::ViewHost: the window's translucency reaches the view.
  void SetBackgroundOpaque(bool opaque) override;

 private:
  ~ViewHost() override;

  // runtime_base::WidgetHost::FrameSink: the stand-in page's frames and requests.
  void SubmitPageFrame(const gfx2d::Bitmap& pixels, const gfx2d::IntRect& damage) override;
  void RequestBeginFrames(bool needed) override;
  // The page process's own frames, checked by the receiver before the sink shows them.
  bool OnPageFrameMessage(const runtime_base::HostMessage& message,
                          gfx2d::ISize view_size) override;

  void SetupFrameInterval(bool force);
  void ResizeRootLayer();
  void ApplyPendingResize();
  // Resizes the root layer and tells the widget and the frame sink.
  void ApplyResize();
  void OnPacerTick();
  void DetachFromOwnerWindow();
  bool IsPopup() const { return popup_kind() != 0; }

  runtime_base::WidgetHost* widget_host_;
  ViewHost* parent_;
  ViewHost* popup_view_ = nullptr;
  std::unique_ptr<gfx2d::Bitmap> popup_bitmap_;
  ViewHost* child_view_ = nullptr;
  std::set<ViewHost*> guest_views_;
  std::set<OverlayProxy*> overlay_proxies_;
  WindowBase* owner_window_;
  OffscreenPaintTarget* software_paint_target_ = nullptr;
  bool transparent_;
  PaintCallback paint_callback_;
  PaintCallback parent_paint_callback_;
  base::Callback<void()> frame_swapped_callback_;
  ViewFrameSubscriber* frame_subscriber_ = nullptr;
  int32_t frame_rate_;
  int32_t frame_interval_ = 0;
  float scale_factor_ = 1.0f;
  float last_scroll_x_ = 0;
  float last_scroll_y_ = 0;
  gfx2d::ISize size_;
  bool painting_;
  bool showing_;
  bool destroyed_ = false;
  gfx2d::IntRect popup_rect_;
  bool hold_resize_ = false;
  bool pending_resize_ = false;
  // A resize lock is alive, and which one (its time-out ends only its own).
  bool resize_locked_ = false;
  uint64_t resize_lock_serial_ = 0;
  bool paint_callback_running_ = false;
  bool registered_ = false;
  uint64_t next_surface_id_ = 1;
  std::unique_ptr<ViewRootLayer> root_layer_;
  std::unique_ptr<ViewCompositor> compositor_;
  std::unique_ptr<FrameSinkHost> frame_sink_host_;
  std::unique_ptr<PageFrameReceiver> page_frames_;
  std::unique_ptr<FrameReadback> frame_readback_;
  std::unique_ptr<FramePacer> frame_pacer_;
  const int32_t begin_frame_source_id_;
  uint64_t begin_frame_sequence_number_ = 1;
  uint32_t background_color_ = 0;
  const base::RefPtr<base::TaskRunner> task_runner_;
  const base::TickClock* const clock_;
  const bool software_output_;
  base::WeakLinkIssuerFor<ViewHost> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_OFFSCREEN_VIEW_HOST_H_
