// What a canvas rendering context asks of the canvas element or offscreen canvas that hosts it.
// The hosts implement these; until they exist, tests stand recording hosts behind them.

#ifndef ENGINE_HTML_CANVAS_CANVAS_CONTEXT_HOST_H_
#define ENGINE_HTML_CANVAS_CANVAS_CONTEXT_HOST_H_

#include <stdint.h>

#include "engine/heap/gc_trace_traits.h"
#include "gfx2d/geometry.h"

namespace engine {

class CanvasContextBase;

class CanvasContextHost : public GcMixin {
 public:
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  // Something was drawn into `rect` (canvas pixels); an empty rectangle changes nothing.
  virtual void DidDraw(const gfx2d::Rect& rect) = 0;
  // The drawing surface, when there is one, is told the frame ended.
  virtual bool HasDrawingSurface() const = 0;
  virtual void FinalizeSurfaceFrame() = 0;
  virtual void NotifyFrameListeners() = 0;
  // Set for one frame finish that must not notify the listeners; read and cleared by it.
  virtual bool TakeSuppressFrameNotification() = 0;
  // The context is going: the host forgets it.
  virtual void DetachContext(CanvasContextBase* context) = 0;

 protected:
  ~CanvasContextHost() = default;
};

class OffscreenCanvasContextHost : public GcMixin {
 public:
  virtual bool HasPendingFrame() const = 0;
  // Takes the pending frame and hands it, with its flag, to the host's frame dispatch.
  virtual void DispatchPendingFrame() = 0;
  virtual void DetachContext(CanvasContextBase* context) = 0;

 protected:
  ~OffscreenCanvasContextHost() = default;
};

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_CONTEXT_HOST_H_
