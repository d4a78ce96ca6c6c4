// The software compositor of a view that is not a window: ViewRootLayer (the solid-colour root
// layer with its bounds and the copies asked of its output), ViewCompositor (draws the root
// colour and the page's latest frame, into the delegate's paint target or into its own bitmap,
// and answers copies with the last drawn frame) and FrameSinkHost (takes the page's frames for
// the view and hands them to the compositor attached to it).
//
//   app::ViewRootLayer root;
//   app::ViewCompositor compositor(&delegate);       // delegate: makes the paint target
//   compositor.SetRootLayer(&root);
//   compositor.SetScaleAndSize(1.0f, {800, 600});
//   app::FrameSinkHost sink(frame_target_id, &client);
//   sink.AttachCompositor(&compositor);
//   sink.SubmitCompositorFrame(surface_id, std::move(frame));   // drawn at once
//
// Main thread only. The compositor owns the paint target its delegate made; the layer, the
// compositor and the sink are owned by their view, which keeps each alive while the others
// point at it.

#ifndef APP_GRAPHICS_VIEW_COMPOSITOR_H_
#define APP_GRAPHICS_VIEW_COMPOSITOR_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "app/graphics/composed_frame.h"
#include "app/graphics/output_copy_request.h"
#include "base/time/time_values.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/canvas.h"
#include "gfx2d/geometry.h"

namespace app {

// One frame of a page: its passes (the last is the root, with the damage and output size), the
// pixels the page drew and its root scroll offset.
struct PageSurfaceFrame {
  ComposedFrame frame;
  gfx2d::Bitmap contents;
  float scroll_x = 0;
  float scroll_y = 0;
};

// A frame sink's id: the page's (process id, routing id) for a main view, a fresh one otherwise.
struct FrameTargetId {
  int32_t client_id = 0;
  int32_t sink_id = 0;
  friend bool operator==(const FrameTargetId&, const FrameTargetId&) = default;
};

// A fresh id of the process-wide compositor context (client id 0, sink ids counting from 1).
FrameTargetId AllocateFrameTargetId();

// The software output a compositor draws into, made by its delegate.
class CompositorPaintTarget {
 public:
  virtual ~CompositorPaintTarget() = default;
  virtual void ResizeSurface(int32_t width, int32_t height) = 0;
  // The canvas for a frame damaged in `damage`; null when the target has no pixels.
  virtual gfx2d::Canvas* StartFrame(const gfx2d::IntRect& damage) = 0;
  virtual void FinishFrame() = 0;
};

class ViewRootLayer {
 public:
  uint32_t color() const { return color_; }
  void SetColor(uint32_t argb) { color_ = argb; }
  bool fills_bounds_opaquely() const { return fills_bounds_opaquely_; }
  void SetFillsBoundsOpaquely(bool opaque) { fills_bounds_opaquely_ = opaque; }
  const gfx2d::IntRect& bounds() const { return bounds_; }
  void SetBounds(const gfx2d::IntRect& bounds) { bounds_ = bounds; }

  // Asks for a copy of what the layer's compositor drew (answered by the compositor).
  void RequestCopyOfOutput(std::unique_ptr<OutputCopyRequest> request);
  std::vector<std::unique_ptr<OutputCopyRequest>> TakeCopyRequests();
  void set_compositor(class ViewCompositor* compositor) { compositor_ = compositor; }

 private:
  uint32_t color_ = 0xFFFFFFFF;
  bool fills_bounds_opaquely_ = true;
  gfx2d::IntRect bounds_;
  class ViewCompositor* compositor_ = nullptr;
  std::vector<std::unique_ptr<OutputCopyRequest>> copy_requests_;
};

class ViewCompositor {
 public:
  class Delegate {
   public:
    // The software output to draw into; null to draw into the compositor's own bitmap (frames
    // then reach the view only through copies).
    virtual std::unique_ptr<CompositorPaintTarget> CreateSoftwareOutput(
        ViewCompositor* compositor) = 0;

   protected:
    virtual ~Delegate() = default;
  };

  // The lock a view takes while it resizes: frames keep their old size until it ends, and it
  // ends by itself after its time-out.
  static constexpr base::Duration kLockTimeout = base::Duration::FromMicroseconds(67000);

  ViewCompositor() = default;
  ViewCompositor(const ViewCompositor&) = delete;
  ViewCompositor& operator=(const ViewCompositor&) = delete;
  ~ViewCompositor();

  void SetDelegate(Delegate* delegate) { delegate_ = delegate; }
  void SetRootLayer(ViewRootLayer* layer);
  ViewRootLayer* root_layer() const { return root_layer_; }
  void SetScaleAndSize(float scale, gfx2d::ISize pixel_size);
  float scale() const { return scale_; }
  gfx2d::ISize pixel_size() const { return pixel_size_; }
  void SetFrameInterval(base::Duration interval) { frame_interval_ = interval; }
  base::Duration frame_interval() const { return frame_interval_; }
  void SetHostHasTransparentBackground(bool transparent) { transparent_ = transparent; }
  bool host_has_transparent_background() const { return transparent_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool visible() const { return visible_; }

  // Draws the root colour and `contents` (the page's pixels, at the origin) for a frame damaged
  // in `damage`, then answers the root layer's copy requests with the drawn frame.
  void Draw(const gfx2d::Bitmap& contents, const gfx2d::IntRect& damage);
  // Answers the root layer's waiting copy requests with a copy of the last drawn frame (an empty
  // result before any frame).
  void ServeCopyRequests();
  CompositorPaintTarget* paint_target() const { return paint_target_.get(); }
  // Asks the delegate for its software output, once (later calls do nothing).
  void CreateOutput();
  // True once the delegate was asked for a software output (whether it gave one).
  bool output_created() const { return output_created_; }
  // The last frame drawn into the compositor's own bitmap.
  const gfx2d::Bitmap& last_frame() const { return last_frame_; }

 private:
  Delegate* delegate_ = nullptr;
  ViewRootLayer* root_layer_ = nullptr;
  float scale_ = 1.0f;
  gfx2d::ISize pixel_size_;
  base::Duration frame_interval_ = base::Duration::FromMicroseconds(16666);
  bool transparent_ = false;
  bool visible_ = false;
  bool output_created_ = false;
  std::unique_ptr<CompositorPaintTarget> paint_target_;
  gfx2d::Bitmap last_frame_;
};

// A lock a view holds while the page's frames are of another size than the view wants: the
// view's further resizes wait until the lock goes.
class FrameSinkResizeLock {
 public:
  virtual ~FrameSinkResizeLock() = default;
};

class FrameSinkHost {
 public:
  class Client {
   public:
    virtual bool IsVisible() const = 0;
    // The size in pixels the view wants its frames at.
    virtual gfx2d::ISize DesiredFrameSize() const { return {}; }
    // A lock holding the view's resizes until it is destroyed; null when the view takes none.
    virtual std::unique_ptr<FrameSinkResizeLock> CreateResizeLock() { return nullptr; }

   protected:
    virtual ~Client() = default;
  };

  FrameSinkHost(FrameTargetId id, Client* client) : id_(id), client_(client) {}
  FrameSinkHost(const FrameSinkHost&) = delete;
  FrameSinkHost& operator=(const FrameSinkHost&) = delete;

  const FrameTargetId& id() const { return id_; }
  void AttachCompositor(ViewCompositor* compositor) { compositor_ = compositor; }
  void DetachCompositor() { compositor_ = nullptr; }
  ViewCompositor* compositor() const { return compositor_; }
  void WasShown();
  void WasHidden();
  // The view changed its size. When the page's last frame is of another size than the view now
  // wants, the sink holds a resize lock of the client's until a frame of the wanted size arrives
  // (or DropResizeLock), so that a run of resizes waits for the page instead of outrunning it.
  void WasResized();
  int32_t resized_count() const { return resized_count_; }
  // Ends a held resize lock now (the view's time-out); nothing without one.
  void DropResizeLock() { resize_lock_.reset(); }
  bool holds_resize_lock() const { return resize_lock_ != nullptr; }

  // Takes a frame of the page: the attached compositor draws it at once. A frame without passes
  // is dropped.
  void SubmitCompositorFrame(uint64_t local_surface_id, PageSurfaceFrame frame);
  uint64_t last_surface_id() const { return last_surface_id_; }
  int32_t submitted_count() const { return submitted_count_; }

  // Points in the sink's surface: the surface is drawn at the origin, so a point stays where it
  // is; false without a compositor.
  [[nodiscard]] bool TransformPointToLocalSpace(float* x, float* y) const;

 private:
  const FrameTargetId id_;
  Client* const client_;
  ViewCompositor* compositor_ = nullptr;
  // The size of the page's last frame; empty before the first.
  gfx2d::ISize last_frame_size_;
  std::unique_ptr<FrameSinkResizeLock> resize_lock_;
  uint64_t last_surface_id_ = 0;
  int32_t submitted_count_ = 0;
  int32_t resized_count_ = 0;
};

}  // namespace app

#endif  // APP_GRAPHICS_VIEW_COMPOSITOR_H_
