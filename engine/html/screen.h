// Screen and ScreenOrientation: a window's `screen` object (the size of the screen the window is
// shown on, the part of it applications may take and its colour depth) and its `orientation`
// (how far the screen is turned and its shape), read afresh from the page's host at each question.
//
//   Screen* screen = window->screen();
//   int32_t width = screen->Width();                     // 0 once the window lost its frame
//   screen->orientation()->DispatchChange();             // the screen turned: "change" fires
//
// Both are made on first request and kept by their window (the screen keeps its orientation), so
// scripts see one object each. Their members answer 0 (and the orientation a landscape type) once
// the window lost its frame; a frame whose host describes no screen reads the defaults of the
// screen record (sizes 0, a depth of 24). Where the page's settings
// report the screen in device pixels, the six sizes and places are scaled by the device scale
// factor; the depths never are. Collected; main thread only.

#ifndef ENGINE_HTML_SCREEN_H_
#define ENGINE_HTML_SCREEN_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/events/event_target.h"
#include "engine/heap/ref_string.h"

namespace runtime_base {
struct ScreenInfo;
}

namespace engine {

class ScreenOrientation;
class WindowObject;

class Screen final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  explicit Screen(WindowObject* window) : window_(window) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  int32_t Width() const;
  int32_t Height() const;
  int32_t AvailWidth() const;
  int32_t AvailHeight() const;
  int32_t AvailLeft() const;
  int32_t AvailTop() const;
  // colorDepth and pixelDepth.
  int32_t ColorDepth() const;
  // The screen's orientation object, made on first use.
  ScreenOrientation* orientation();
  // The orientation when it was made, else null.
  ScreenOrientation* orientation_if_made() const { return orientation_; }
  WindowObject* window() const { return window_; }

 private:
  // The screen as the window's scripts see it (the record's defaults when the host describes
  // none); false without a window in a frame.
  bool Read(runtime_base::ScreenInfo* screen) const;

  WindowObject* window_;
  ScreenOrientation* orientation_ = nullptr;
};

class ScreenOrientation final : public EventTargetWithStore {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  explicit ScreenOrientation(WindowObject* window) : window_(window) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "ScreenOrientation"; }
  ExecutionContext* GetExecutionContext() const override;
  void Trace(GcTracer* tracer) const override;

  // How far the screen is turned clockwise from its natural orientation: 0, 90, 180 or 270.
  int32_t Angle() const;
  // "landscape-primary", "landscape-secondary", "portrait-primary" or "portrait-secondary": the
  // shape by the screen's sides (a square screen is landscape), secondary once turned half way.
  RefString Type() const;
  // Fires a trusted "change" (neither bubbling nor cancelable) at the orientation; nothing once
  // the window lost its frame.
  void DispatchChange();

 private:
  WindowObject* window_;
};

// The type of the orientation's change event ("change").
const char* ScreenOrientationChangeEventType();

}  // namespace engine

#endif  // ENGINE_HTML_SCREEN_H_
