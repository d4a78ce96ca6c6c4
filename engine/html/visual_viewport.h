// VisualViewport: the part of a window's page the user sees: where it is scrolled to, its size
// and its scale, as scripts read them (the "VisualViewport" interface, an event target).
//
//   engine::VisualViewport* viewport = window->visual_viewport();   // one per window
//   double width = viewport->Width();        // the page's visible width in CSS pixels
//
// A child frame's visual viewport is its own viewport: its scale is 1 and its size the window's
// viewport size in CSS pixels. Every member answers 0 without a frame. Collected; main thread
// only.

#ifndef ENGINE_HTML_VISUAL_VIEWPORT_H_
#define ENGINE_HTML_VISUAL_VIEWPORT_H_

#include "engine/dom/events/event_target.h"

namespace engine {

class WindowObject;

class VisualViewport final : public EventTargetWithStore {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  explicit VisualViewport(WindowObject* window) : window_(window) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "VisualViewport"; }
  ExecutionContext* GetExecutionContext() const override;
  void Trace(GcTracer* tracer) const override;

  // The root scroller's offset in CSS pixels, once style and layout are up to date.
  float ScrollX() const;
  float ScrollY() const;
  double Width() const;
  double Height() const;
  double Scale() const;

 private:
  double Size(bool width) const;

  WindowObject* window_;
};

}  // namespace engine

#endif  // ENGINE_HTML_VISUAL_VIEWPORT_H_
